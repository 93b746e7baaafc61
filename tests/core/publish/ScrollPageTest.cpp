// The self-scrolling results page: what goes into it, the file work, its movement in the program's
// own scroll window, and the page itself running in a real browser.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "publish/ScrollPage.h"
#include "support/TestSupport.h"
#include "support/TestWorld.h"
#include "support/Tools.h"

using namespace kestrova;
using namespace kestrova::publish;
using kestrova::test::fileBytes;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

}  // namespace

TEST(ScrollPage, LongestLineCountsTrimmedButKeepsTheLineWhole) {
    struct Case {
        std::string text;
        int expected;
    };
    for (const auto& c : std::vector<Case>{{"", 0},
                                           {"abc", 3},
                                           {"ab\n      a     \nabcd", 4},  // trimmed 1, then 4
                                           {"  abc  \nabc", 7},            // the first of equal lines
                                           {"x\r\nabcdef\r\n", 6}}) {
        EXPECT_EQ(longestLine(c.text), c.expected) << c.text;
    }
}

TEST(ScrollPage, TheTextGoesInAsOneQuotedStringAndComesBackAsTyped) {
    const std::string text = "RANKINGS\r\nO'Brien & <Smith> \\ Jones\n";
    ScrollSettings s;
    s.waitS = 20;
    const std::string page = scrollPage(text, s, true);
    EXPECT_NE(page.find("var linelens = [26];\n"), std::string::npos);
    EXPECT_NE(page.find("var nWaitS = 2000\nvar nWaitE = 2000\n"), std::string::npos);
    EXPECT_NE(page.find("RANKINGS\\nO\\'Brien &amp; &lt;Smith&gt; \\\\ Jones\\n"), std::string::npos);
    EXPECT_EQ(page.find("Refresh"), std::string::npos) << "a scrolling page reloads itself";
    EXPECT_TRUE(page.ends_with("</html>\n"));
    auto back = readScrollPage(page);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "RANKINGS\nO'Brien & <Smith> \\ Jones\n");
    EXPECT_EQ(back->settings.waitS, 20);
    EXPECT_TRUE(back->scrolling);

    // A still page carries the 20-second refresh and an empty start; an empty text is one empty page.
    const std::string still = scrollPage("", {}, false);
    EXPECT_NE(still.find("<meta http-equiv=\"Refresh\" content=\"20\" /> \n"), std::string::npos);
    EXPECT_NE(still.find("function startscroll() {\n}\n"), std::string::npos);
    EXPECT_NE(still.find("var linelens = [1];"), std::string::npos);
    EXPECT_NE(still.find("var nWaitS = 1500\n"), std::string::npos) << "ScrollWaitS is 15 when unset";
    EXPECT_FALSE(readScrollPage(still)->scrolling);
    EXPECT_FALSE(readScrollPage("<html>not ours</html>"));
}

TEST(ScrollPage, WriteJavaScriptReplacesTheReportThroughTheWorkFile) {
    test::TestWorld tw;
    tw.world->settings().saveInt(app::kVortell, "Printer", "ScrollSpeed", 35);
    fs::create_directories(tw.ctx().reportsFolder);
    const fs::path report = tw.ctx().reportsFolder / "Ranks.htm";
    writeFile(report, "RANKINGS\n");
    ASSERT_TRUE(writeJavaScript(tw.ctx(), report, true).ok);
    EXPECT_EQ(fileBytes(report), fileBytes(tw.ctx().reportsFolder / kScrollFile));
    EXPECT_NE(fileBytes(report).find("var nSpeed = 35\n"), std::string::npos);

    auto missing = writeJavaScript(tw.ctx(), tw.ctx().reportsFolder / "None.txt", true);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("WriteJavaScript"), std::string::npos) << missing.message;
    EXPECT_FALSE(fs::exists(tw.ctx().reportsFolder / "None.txt"));

    // Beside the text: the text stays, the page takes its name with ".htm".
    writeFile(tw.ctx().reportsFolder / "Match.txt", "MATCH SCORES\n");
    auto page = writeScrollPageBeside(tw.ctx(), tw.ctx().reportsFolder / "Match.txt", false);
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, tw.ctx().reportsFolder / "Match.htm");
    EXPECT_EQ(fileBytes(tw.ctx().reportsFolder / "Match.txt"), "MATCH SCORES\n");
    EXPECT_EQ(readScrollPage(fileBytes(*page))->text, "MATCH SCORES\n");
}

// The program's own scroll window: down a step at a time, a pause at the bottom, up in large steps,
// then the page is read again. A still page only reloads.
TEST(ScrollPage, TheScrollWindowMovesAsThePageDoes) {
    ScrollSettings s{20, 50, 10};
    Scroller sc(s, true);
    EXPECT_EQ(sc.start().delayMs, 2000);
    std::vector<int> path;
    Scroller::Step step;
    int pos = 0, guard = 0;
    do {
        step = sc.next(pos, 120);
        pos = step.position;
        path.push_back(pos);
    } while (!step.reload && ++guard < 50);
    EXPECT_EQ(path, (std::vector<int>{50, 100, 120, 120, 0, 0, 0}));
    Scroller still(s, false);
    still.start();
    EXPECT_TRUE(still.next(0, 500).reload);
    EXPECT_EQ(still.next(0, 500).delayMs, 20000);
}

// The page in headless Chromium: after its pause it scrolls, and the apostrophe and the "&" of a
// team name show as typed.
TEST(ScrollPage, ThePageScrollsInARealBrowser) {
    test::TempDir dir;
    std::string text = "RANKINGS AFTER ROUND 5\n";
    for (int i = 1; i <= 200; ++i)
        text += std::to_string(i) + "  O'Brien & Smith's Team   " + std::to_string(300 - i) + "\n";
    ScrollSettings s{20, 2, 5};
    // A watcher added after the page records where the window is at four moments.
    const std::string hook =
        "<script>var ys=[];[300,900,2500,4000].forEach(function(t){setTimeout(function(){"
        "ys.push(Math.round(window.pageYOffset));document.title=ys.join(' ')+' '+"
        "(document.body.innerText.indexOf(\"O'Brien & Smith's\")>=0);},t)});</script>\n";
    const fs::path page = dir.path() / "scroll.htm";
    writeFile(page, scrollPage(text, s, true) + hook);
    const auto dom = test::runTool(
        "chromium --headless --no-sandbox --disable-gpu --window-size=800,600 --virtual-time-budget=5000 "
        "--dump-dom " +
        test::quoted(fs::path("file://" + page.string())) + " 2>/dev/null");
    ASSERT_EQ(dom.code, 0) << "chromium must be installed (scripts/install-deps)";
    const size_t at = dom.out.find("<title>");
    ASSERT_NE(at, std::string::npos) << dom.out.substr(0, 300);
    std::istringstream in(dom.out.substr(at + 7));
    int y300 = -1, y900 = -1, y2500 = -1, y4000 = -1;
    std::string found;
    in >> y300 >> y900 >> y2500 >> y4000 >> found;
    EXPECT_EQ(y300, 0);
    EXPECT_EQ(y900, 0) << "it waits before scrolling";
    EXPECT_GT(y2500, 100);
    EXPECT_GT(y4000, y2500 + 100) << "it keeps moving";
    EXPECT_EQ(found.substr(0, 4), "true");

    const fs::path png = dir.path() / "scroll.png";
    writeFile(page, scrollPage(text, s, true));
    const auto shot = test::runTool(
        "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=800,600 "
        "--virtual-time-budget=3000 --screenshot=" +
        test::quoted(png) + " " + test::quoted(fs::path("file://" + page.string())) + " 2>/dev/null");
    ASSERT_EQ(shot.code, 0);
    EXPECT_GT(fs::file_size(png), 5000u);
}
