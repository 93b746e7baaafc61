/*
 * Shows a text file a tab wrote in the report text viewer, captioned by its file name.
 */
#include "ScreenTab.h"

#include "ReportViewers.h"

namespace kestrova::ui {

void ScreenTab::openTextFile(const std::filesystem::path& p) {
    showTextFile(shell(), q(p.string()), reports::PrintFont{"Courier New", 10, true},
                 q(p.filename().string()));
}

}  // namespace kestrova::ui
