/*
 * Turns a plain text report into a self-contained HTML page whose script shows the text with the
 * font sized to its longest line. Depending on the scrolling flag, the page either scrolls down,
 * climbs back and reloads itself, or stays still under a 20-second refresh. writeJavaScript
 * replaces a text file with that page and writeScrollPageBeside does so on an .htm copy.
 * readScrollPage recovers the text and settings from such a page. Scroller reproduces the script's
 * timing step by step outside the browser, and openFailureMessage words a numbered open failure.
 */
#include "publish/ScrollPage.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "reports/GridWriters.h"

namespace kestrova::publish {

namespace {

/// The text as one quoted script string of HTML: line feeds as "\n", carriage returns dropped, and
/// what the script or the page would read otherwise escaped (backslash and apostrophe for the
/// script; "&", "<" and ">" for the page, so that a name holding them shows as typed).
std::string quotedText(std::string_view text) {
    std::string out;
    // One eighth is added for escapes, so a 800-character text reserves 900.
    out.reserve(text.size() + text.size() / 8);
    // "O'Neil & Co" becomes "O\'Neil &amp; Co", which readScrollPage turns back into the original
    // text.
    for (char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                break;
            case '\'':
                out += "\\'";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The script's behaviour: fit the font to the longest line, wait, scroll down a step at a time until
// a step no longer moves the window, wait, climb back in large steps, then show the page again and
// reload it so that the latest results come in.
constexpr const char* kBeginScroll = R"(function pageWidth() {
   return window.innerWidth || document.documentElement.clientWidth || document.body.clientWidth;
}
function pageHeight() {
   return window.innerHeight || document.documentElement.clientHeight || document.body.clientHeight;
}
function currentY() {
   return window.pageYOffset || document.documentElement.scrollTop || document.body.scrollTop || 0;
}
function showPage(n) {
   var inner = document.getElementById('Frame1');
   document.body.style.backgroundColor = colour[n];
   inner.style.backgroundColor = colour[n];
   inner.style.fontSize = Math.round(pageWidth() / linelens[n] * 1.6) + 'px';
   inner.innerHTML = pages[n];
}
function beginscroll() {
   var outer = document.getElementById('Frame');
   var inner = document.getElementById('Frame1');
   outer.style.height = pageHeight() + 'px';
   outer.style.width = (pageWidth() - 2) + 'px';
   inner.style.height = pageHeight() + 'px';
   inner.style.width = (pageWidth() - 2) + 'px';
   showPage(page_curr);
   var agent = navigator.userAgent.toLowerCase();
   isIE = (agent.indexOf('msie') != -1 && agent.indexOf('opera') == -1 && agent.indexOf('webtv') == -1) ? 1 : 0;
   setTimeout('startscroll()', nWaitS);
}
)";

// When scrolling is off this body is omitted, so startscroll does nothing and the meta refresh
// alone renews the page.
constexpr const char* kStartScrollBody = R"(   window.scrollTo(0, 0);
   yPosition = 0;
   yStart = 0;
   yDir = nScroll;
   setTimeout('scrolldown()', nWaitS);
)";

// Scrolling down stops when a step no longer changes the offset; the script then climbs by
// nScrollup per step after nWaitE and finally moves to the next page, wrapping to 0 with the
// single page here, before reloading.
constexpr const char* kScrollDown = R"(function scrolldown() {
   window.scrollBy(0, yDir);
   var y = currentY();
   if (y != yPosition) {
      yPosition = y;
      setTimeout('scrolldown()', nSpeed);
   } else if (yDir > 0) {
      yDir = -nScrollup;
      setTimeout('scrolldown()', nWaitE);
   } else {
      window.scrollTo(0, YTop);
      yPosition = YTop;
      setTimeout('endscroll()', 1);
   }
}
function endscroll() {
   var outer = document.getElementById('Frame');
   page_curr = page_curr + 1;
   if (isIE && outer.filters && outer.filters.length > 0) outer.filters[0].apply();
   if (page_curr >= pages.length) page_curr = 0;
   showPage(page_curr);
   if (isIE && outer.filters && outer.filters.length > 0) outer.filters[0].play();
   setTimeout('winreload()', nWaitS);
}
function winreload() {
   window.location.reload();
}
)";

}  // namespace

ScrollSettings ScrollSettings::load(const app::SettingsStore& settings) {
    ScrollSettings s;
    // Each value falls back to the struct's own default when its setting is absent.
    s.speed = app::read(settings, app::settings::kScrollSpeed, s.speed);
    s.lines = app::read(settings, app::settings::kScrollLines, s.lines);
    s.waitS = app::read(settings, app::settings::kScrollWaitSeconds, s.waitS);
    return s;
}

int longestLine(std::string_view text) {
    size_t longestTrimmed = 0, kept = 0;
    size_t start = 0;
    // The loop runs at least once, so an empty text or a trailing newline yields an empty last
    // line that is still compared.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t trimmed = app::trim(std::string(line)).size();
        // Lines are ranked by trimmed length but the untrimmed length is kept: "  abc  " ranks as
        // 3 and returns 7. On a tie the first line stays.
        if (trimmed > longestTrimmed) {
            longestTrimmed = trimmed;
            kept = line.size();
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return static_cast<int>(kept);
}

std::string scrollPage(std::string_view text, const ScrollSettings& s, bool scrolling) {
    std::ostringstream o;
    o << "<SCRIPT Language=\"JavaScript\">\n";
    o << "var colour = [  '#FFFFFF'];\n";
    // One is added so linelens is at least 1; the script divides the window width by it. Width
    // 1200 and linelens 81 give round(1200/81*1.6) = 24px.
    o << "var linelens = [" << longestLine(text) + 1 << "];\n";
    o << "var nSpeed = " << s.speed << "\n";
    o << "var nScroll = " << s.lines << "\n";
    // Both waits are written as waitS times 100, and readScrollPage divides nWaitS by 100 to
    // recover waitS.
    o << "var nWaitS = " << s.waitS * 100 << "\n";
    o << "var nWaitE = " << s.waitS * 100 << "\n";
    o << "var nScrollup = 1000\n";
    o << "var yPosition = 0;\nvar yDir = 0;\nvar YTop = 0;\nvar yStart = 0;\nvar page_curr = 0\nvar isIE = "
         "0;\n";
    o << "var pages = [\n";
    // The whole text is one script string inside the pages array, which readScrollPage later finds
    // by these exact surrounding markers.
    o << "'<pre><b><font color=\"black\">" << quotedText(text) << "</font></b></pre>'\n";
    o << "];\n";
    o << kBeginScroll;
    o << "function startscroll() {\n" << (scrolling ? kStartScrollBody : "") << "}\n";
    o << kScrollDown;
    o << "</SCRIPT>\n<HTML>\n";
    // Only the still page gets the 20-second refresh; readScrollPage treats its absence as
    // scrolling.
    if (!scrolling) o << "<meta http-equiv=\"Refresh\" content=\"20\" /> \n";
    // The placeholder inside Frame1 shows only until beginscroll runs showPage and replaces its
    // contents.
    o << "<BODY onLoad=\"beginscroll()\">\n"
         "<DIV id=\"Frame\" style=\"position:absolute; left:0px; top:0px; width:200px; height:200px; "
         "filter:progid:DXImageTransform.Microsoft.RandomDissolve(duration=1)\">\n"
         "<DIV id=\"Frame1\" style=\"position:absolute; left:0px; top:0px; width:200px; height:200px; "
         "text-align:left\">\n"
         "<b><font color=\"black\"><pre id=\"Frame1x\"> Error Loading Text</pre></font></b>\n"
         "</DIV>\n</DIV>\n</BODY>\n</html>\n";
    return o.str();
}

app::Outcome writeJavaScript(const app::Context& ctx, const std::filesystem::path& textFile, bool scrolling) {
    auto fail = [&](int number, const std::string& why) {
        return app::Outcome::refused(app::Reason::Failed,
                                     app::errorReport(number, why, "WriteJavaScript", "ScrollPage"),
                                     app::Icon::Critical);
    };
    std::ifstream in(textFile, std::ios::binary);
    // The numbers 53 and 57 go to errorReport together with the routine and module names.
    if (!in) return fail(53, "File not found: " + textFile.string());
    std::ostringstream text;
    text << in.rdbuf();
    // bad() is checked rather than fail(), so reading an empty file still succeeds and yields a
    // page with empty text.
    if (in.bad()) return fail(57, "Cannot read " + textFile.string());
    in.close();
    const std::string page = scrollPage(text.str(), ScrollSettings::load(ctx.settings), scrolling);
    const std::filesystem::path work = ctx.reportsFolder / kScrollFile;
    try {
        // The page is written to the work file in the reports folder first, then over the text
        // file itself, so the original text survives only inside the page.
        reports::writeReportFile(work, page);
        reports::writeReportFile(textFile, page);
    } catch (const app::KestrovaError& e) {
        return fail(e.number(), e.what());
    }
    return app::Outcome::done();
}

app::Expected<std::filesystem::path> writeScrollPageBeside(const app::Context& ctx,
                                                           const std::filesystem::path& textFile,
                                                           bool scrolling) {
    std::filesystem::path page = textFile;
    // "Ranks.txt" gives "Ranks.htm"; the text is copied there so the conversion replaces the copy,
    // not the source.
    page.replace_extension(".htm");
    std::error_code ec;
    std::filesystem::copy_file(textFile, page, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return app::Outcome::refused(
            app::Reason::Failed,
            app::errorReport(75, ec.message() + ": " + page.string(), "WriteJavaScript", "ScrollPage"),
            app::Icon::Critical);
    if (auto o = writeJavaScript(ctx, page, scrolling); !o.ok) {
        // A failed conversion removes the half-made copy; the same error_code absorbs any failure
        // to remove it.
        std::filesystem::remove(page, ec);
        return o;
    }
    return page;
}

std::optional<ScrollPageContent> readScrollPage(std::string_view page) {
    auto number = [&](std::string_view key) -> std::optional<int> {
        // Each key is found at its first occurrence and must be followed by at least one digit.
        const size_t at = page.find(key);
        if (at == std::string_view::npos) return std::nullopt;
        size_t p = at + key.size();
        int v = 0;
        bool any = false;
        while (p < page.size() && page[p] >= '0' && page[p] <= '9') {
            v = v * 10 + (page[p++] - '0');
            any = true;
            // Reading stops with no value once it passes 100000000, which keeps v within int
            // range.
            if (v > 100000000) return std::nullopt;
        }
        return any ? std::optional<int>(v) : std::nullopt;
    };
    const std::string_view open = "'<pre><b><font color=\"black\">", close = "</font></b></pre>'\n];";
    const size_t from = page.find(open);
    // The closing marker is searched from the opening one, so a similar text earlier in the page
    // cannot end the text.
    const size_t to = page.find(close, from == std::string_view::npos ? 0 : from);
    auto lens = number("var linelens = [");
    auto speed = number("var nSpeed = ");
    auto lines = number("var nScroll = ");
    auto wait = number("var nWaitS = ");
    if (from == std::string_view::npos || to == std::string_view::npos || !lens || !speed || !lines || !wait)
        return std::nullopt;
    ScrollPageContent c;
    // lineLength is the value as written (the longest line plus one), with 1 as its floor.
    c.lineLength = std::max(1, *lens);
    c.settings = {*speed, *lines, *wait / 100};
    c.scrolling = page.find("<meta http-equiv=\"Refresh\"") == std::string_view::npos;
    const std::string_view quoted = page.substr(from + open.size(), to - from - open.size());
    for (size_t i = 0; i < quoted.size(); ++i) {
        const char ch = quoted[i];
        if (ch == '\\' && i + 1 < quoted.size()) {
            const char e = quoted[++i];
            // A backslash followed by n restores a newline; any other escaped character is kept as
            // itself, undoing the backslash and apostrophe escapes.
            c.text += e == 'n' ? '\n' : e;
        } else if (ch == '&') {
            // Each "&" written by quotedText begins one of these three entities, and i skips the
            // rest of the matched entity.
            for (auto [entity, plain] : {std::pair{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}}) {
                if (quoted.substr(i).starts_with(entity)) {
                    c.text += plain;
                    i += std::string_view(entity).size() - 1;
                    break;
                }
            }
        } else {
            c.text += ch;
        }
    }
    return c;
}

Scroller::Step Scroller::start() {
    // The start delay is doubled because beginscroll and startscroll each wait nWaitS; a still
    // page also begins with this delay.
    phase_ = scrolling_ ? Phase::Down : Phase::Waiting;
    // The page waits once when it is shown and once more when its scrolling starts.
    return {0, 2 * s_.waitS * 100, false};
}

Scroller::Step Scroller::next(int position, int bottom) {
    switch (phase_) {
        case Phase::Waiting:
            // A still page: the browser's refresh reads it again every 20 seconds.
            return {0, 20000, true};
        case Phase::Down: {
            const int to = std::min(bottom, position + std::max(1, s_.lines));
            // Each step moves by at least one line, capped at bottom. At position 95 with bottom
            // 100 and 10 lines it goes to 100; the next call finds no move and turns upward after
            // a waitS*100 pause.
            if (to != position) return {to, s_.speed, false};
            phase_ = Phase::Up;
            return {position, s_.waitS * 100, false};
        }
        case Phase::Up: {
            // The climb uses the script's fixed 1000 per step, never going below 0.
            const int to = std::max(0, position - 1000);
            if (to != position) return {to, s_.speed, false};
            phase_ = Phase::Reload;
            // The 1 plus waitS*100 mirrors the script's 1 ms before endscroll and nWaitS before
            // the reload.
            return {0, 1 + s_.waitS * 100, false};
        }
        case Phase::Reload:
            phase_ = Phase::Waiting;
            // After the reload the scroller stays in Waiting, returning a 20000 ms reload each
            // call until start is called again.
            return {0, 0, true};
    }
    return {0, 0, true};
}

bool usePcBrowser(const app::SettingsStore& settings) {
    return app::read(settings, app::settings::kOpenPagesInBrowser);
}

std::string openFailureMessage(int code, const std::string& target) {
    std::string reason;
    // Only codes 2, 3, 11, 14 and 31 get a reason; any other code gives just " (" + target + ")".
    // Code 2 for "x.htm" gives "File not found -  (x.htm)" with two spaces.
    switch (code) {
        case 2:
            reason = "File not found - ";
            break;
        case 3:
            reason = "Path not found -";
            break;
        case 11:
            reason = "Executable file invalid";
            break;
        case 14:
            reason = "Type of executable file unknown";
            break;
        case 31:
            reason = "No Application associated with given file name extension";
            break;
        default:
            break;
    }
    return reason + " (" + target + ")";
}

}  // namespace kestrova::publish
