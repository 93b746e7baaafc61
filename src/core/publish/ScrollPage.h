#pragma once
// Results pages for a screen in the playing room: any text report turned into a page that scrolls
// through the text by itself, pauses at the bottom, climbs back and reloads itself (so it shows what
// the program has written since), or into a still page that the browser reloads every 20 seconds.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/Context.h"
#include "app/Outcome.h"
#include "app/Settings.h"

namespace kestrova::publish {

/// How the page moves (application Vortell, section "Printer").
struct ScrollSettings {
    int speed = 20;  ///< ScrollSpeed: milliseconds between two scrolling steps
    int lines = 2;   ///< ScrollLines: pixels a step
    int waitS =
        15;  ///< ScrollWaitS: tenths of a second paused before scrolling, at the bottom and before the reload

    static ScrollSettings load(const app::SettingsStore& settings);
};

/// The work file every page is made in, in the reports folder.
inline constexpr const char* kScrollFile = "ScrollFile.htm";

/// The length the page's font is fitted to: the untrimmed length of the line whose trimmed length is
/// the longest (the first such line), 0 for an empty text.
int longestLine(std::string_view text);

/// The page of a text report: the whole text as one page of a script, shown in bold black
/// preformatted type whose size makes the longest line fill the window. With `scrolling` off the
/// page stays still and carries a 20-second refresh.
std::string scrollPage(std::string_view text, const ScrollSettings& settings, bool scrolling);

/// `writeJavaScript`: turns the text report at `textFile` into its page (made as kScrollFile in the
/// reports folder, then copied over `textFile`, which keeps its name). Refused, with the standard
/// error report, when the text cannot be read or the page written; `textFile` is then as it was.
app::Outcome writeJavaScript(const app::Context& ctx, const std::filesystem::path& textFile, bool scrolling);

/// The page of the text report at `textFile` written beside it under the same name with ".htm", the
/// text file left as it is. Gives the page's path, or the refusal.
app::Expected<std::filesystem::path> writeScrollPageBeside(const app::Context& ctx,
                                                           const std::filesystem::path& textFile,
                                                           bool scrolling);

/// What a page made by scrollPage holds, read back: the text, the length its font is fitted to, its
/// timing and whether it scrolls. nullopt for a file that is not such a page.
struct ScrollPageContent {
    std::string text;
    int lineLength = 1;  ///< the longest line plus one
    ScrollSettings settings;
    bool scrolling = true;
};
std::optional<ScrollPageContent> readScrollPage(std::string_view page);

/// The page's movement as the program's own scroll window runs it, one step at a time: down by the
/// step every `speed` ms until a step no longer moves the view, a pause, back up 1000 pixels a step,
/// then the top and, after a pause, the page read again.
class Scroller {
  public:
    struct Step {
        int position = 0;     ///< where the view goes now
        int delayMs = 0;      ///< until the next step
        bool reload = false;  ///< read the page again (then start again)
    };
    Scroller(const ScrollSettings& settings, bool scrolling) : s_(settings), scrolling_(scrolling) {}
    /// The first step after the page is shown: the top, then the waits of the page's start.
    Step start();
    /// The step after the view has reached `position` (0..`bottom`).
    Step next(int position, int bottom);

  private:
    enum class Phase { Waiting, Down, Up, Reload };
    ScrollSettings s_;
    bool scrolling_;
    Phase phase_ = Phase::Waiting;
};

/// Where pages are shown: the program's own browser window, or the PC's browser when the setting
/// "PC Browser" (application Vortell, section "Admin") is not 0. Read at every opening.
bool usePcBrowser(const app::SettingsStore& settings);

/// The message of a failed opening in the PC's browser: the reason for the system's result code, " (",
/// the target and ")". Codes: 2 file not found, 3 path not found, 11 executable file invalid, 14 type of
/// executable file unknown, 31 no application for the extension; any other code below 32 has no reason.
std::string openFailureMessage(int code, const std::string& target);

}  // namespace kestrova::publish
