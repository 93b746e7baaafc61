// The printed forms of the entry screens.
#include <gtest/gtest.h>

#include <fstream>

#include "EntryAsking.h"
#include "entry/BoardEditor.h"
#include "entry/TableView.h"
#include "reports/EntryReports.h"
#include "support/ResultsWorld.h"
#include "support/TestSupport.h"

using namespace kestrova;
using kestrova::test::fileBytes;
using kestrova::test::ResultsWorld;
namespace fs = std::filesystem;

// Two contracts are entered through the board editor on the first and third rows, then the score
// text is written over an older, longer file of the same name.
TEST(EntryReports, TheScoreTextFileIsTheTableShownAndReplacesTheLastOne) {
    ResultsWorld t;
    t.build(4, 2, 3);
    t.assign(1, {{1, 2}, {3, 4}});
    entry::TableView se(t.ctx(), t.open(), t.w().standings());
    entry::BoardEditor editor(t.ctx(), t.open(), se);
    // The save callback ignores the boards it is given, so the test looks only at what the table
    // view holds.
    editor.save = [](const std::vector<int>&) {};
    se.setCursorRow(0);
    ASSERT_TRUE(entry::enterAsking(t.prompter, editor, "4S=N").stored);
    se.setCursorRow(2);
    // Row 2 is board 3; board 2 gets no entry and prints as its number and vulnerability alone.
    ASSERT_TRUE(entry::enterAsking(t.prompter, editor, "3NX-2E").stored);

    const fs::path folder = t.dir / "reports";
    fs::create_directories(folder);
    // The old text is longer than the new, so any tail left from it would show in the bytes read
    // back.
    std::ofstream(folder / "Scores.txt") << "an older print that runs on and on\n";
    const std::string file = reports::writeScoresText(se, folder);
    EXPECT_EQ(file, (folder / "Scores.txt").string());
    EXPECT_EQ(fileBytes(file),
              "Scores: A Round 1 Table 1\n"
              "Bd  Vul  Contract  By  Lead  NS+  NS-  NSIMPs  EWIMPs  Score\n"
              " 1  -    4S=       N         420                         420\n"
              " 2  NS\n"
              " 3  EW   3NTx-2    E         500                         500\n");
}
