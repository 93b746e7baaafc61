// The report writers: one grid written as text, CSV and HTML, and report files replaced whole.
#include <gtest/gtest.h>

#include "app/Errors.h"
#include "events/FileIo.h"
#include "reports/GridWriters.h"
#include "support/TestSupport.h"

using namespace kestrova::reports;
using kestrova::test::fileBytes;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {
/// A title, a heading row and rows of every alignment, with blanks and characters that need care.
Grid sample() {
    Grid g;
    g.title = "Scores <A&B>";
    g.saveName = "Sample";
    // The trailing blank of this title is dropped by the text writer but kept by the HTML writer.
    g.addTitle("Scores: A & B ");
    g.addRow({{"Team", Align::Left, true}, {"Score", Align::Right, true}, {"Mid", Align::Centre, true}},
             true);
    g.addRow({{" Smith, J", Align::Left}, {"120", Align::Right}, {"x", Align::Centre}});
    // The empty third cell takes the default alignment, which the HTML writer marks as left and
    // fills with a non-breaking space.
    g.addRow({{"O'Neill \"Jo\"", Align::Left}, {"-5 ", Align::Right}, {""}});
    g.addTitle("Second <part>");
    g.addRow({{"a<b", Align::Left}, {"7", Align::Right}});
    return g;
}

}  // namespace

// Each column is as wide as its widest cell (the first is 12, from O'Neill "Jo") and columns are
// two spaces apart, so "Smith, J" is padded by 4 and followed by 2 before the right-aligned "
// 120"; blanks at the ends of lines are dropped.
TEST(GridWriters, TextLinesUpColumnsWithOrWithoutTheCellsBlanks) {
    Grid g = sample();
    EXPECT_EQ(gridText(g),
              "Scores: A & B\n"
              "Team          Score  Mid\n"
              "Smith, J        120   x\n"
              "O'Neill \"Jo\"     -5\n"
              "Second <part>\n"
              "a<b               7\n");
    // TextOptions{1, false} puts columns one space apart and keeps the cells' own blanks, so "
    // Smith, J" keeps its leading space and "Team" is followed by 9 spaces rather than 10.
    EXPECT_EQ(gridText(g, TextOptions{1, false}),
              "Scores: A & B\n"
              "Team         Score Mid\n"
              " Smith, J      120  x\n"
              "O'Neill \"Jo\"   -5\n"
              "Second <part>\n"
              "a<b              7\n");
}

// A cell is quoted only when it holds a comma, a double quote, a newline or a carriage return;
// quotes inside are doubled, and an empty cell writes nothing.
TEST(GridWriters, CsvQuotesOnlyTheCellsThatNeedIt) {
    struct Case {
        std::string cell, written;
    } cases[] = {
        {"plain text", "plain text"},     {"Smith, J", "\"Smith, J\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"cr\rhere", "\"cr\rhere\""}, {"", ""},
    };
    for (const auto& c : cases) {
        Grid g;
        g.addRow({{c.cell}, {"next"}});
        EXPECT_EQ(gridCsv(g), c.written + ",next\n") << c.cell;
    }
    // A merged row writes its first cell only; blanks are kept as they are.
    Grid g;
    // A title row is merged, so its extra cell is not written.
    g.addTitle("Title, with comma").cells.push_back({"ignored"});
    g.addRow({{" a "}, {"b"}});
    // Unlike the text form, CSV keeps " a " with both blanks.
    EXPECT_EQ(gridCsv(g), "\"Title, with comma\"\n a ,b\n");
}

// A cell starting with =, @, + or - gets a leading apostrophe unless the whole cell reads as a
// number; "-1e" does not, "4S=" starts with a digit, and "'=1" already starts with an apostrophe.
TEST(GridWriters, CellsASpreadsheetWouldEvaluateStayText) {
    struct Case {
        std::string cell, kept;
    } cases[] = {
        {"=1+1", "'=1+1"},  {"@SUM(A1)", "'@SUM(A1)"},
        {"+Ann", "'+Ann"},  {"-x", "'-x"},
        {"-2+3", "'-2+3"},  {"--", "'--"},
        {"=", "'="},        {"-1", "-1"},
        {"-0.5", "-0.5"},   {"+3", "+3"},
        {"1.5E3", "1.5E3"}, {"4S=", "4S="},
        {"Smith", "Smith"}, {"", ""},
        {"'=1", "'=1"},     {"-1e", "'-1e"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spreadsheetText(c.cell), c.kept) << c.cell;
        Grid g;
        g.addRow({{c.cell}, {"next"}});
        EXPECT_EQ(gridCsv(g), c.kept + ",next\n") << c.cell;
        // The spreadsheet form of the HTML writes the same guarded text, escaped, and an empty
        // cell as a non-breaking space.
        const std::string excel = gridHtml(g, true);
        EXPECT_NE(excel.find(">" + (c.kept.empty() ? "&nbsp;" : htmlEscape(c.kept)) + "</td>"),
                  std::string::npos)
            << excel;
    }
    // Quoted after the apostrophe when it holds quotes or commas; the web table is left as typed.
    Grid g;
    // The guard is applied before CSV quoting, so the apostrophe ends up inside the quotes.
    g.addRow({{"=HYPERLINK(\"http://e.com\",\"x\")"}});
    EXPECT_EQ(gridCsv(g), "\"'=HYPERLINK(\"\"http://e.com\"\",\"\"x\"\")\"\n");
    // The plain web table applies no guard.
    EXPECT_NE(gridHtml(g).find(">=HYPERLINK("), std::string::npos);
}

TEST(GridWriters, HtmlEscapesEveryTextAndSpansTitlesAcrossTheTable) {
    const std::string html = gridHtml(sample());
    EXPECT_NE(html.find("<title>Scores &lt;A&amp;B&gt;</title>"), std::string::npos);
    // Titles span the table with colspan=100%, the heading row uses th cells and no class, body
    // rows carry odd and even classes, and apostrophes and double quotes are escaped as character
    // references.
    EXPECT_NE(html.find("<table>\n<tr><th colspan=100%>Scores: A &amp; B </th></tr>\n"
                        "<tr><th>Team</th><th>Score</th><th>Mid</th></tr>\n"
                        "<tr class=\"odd\"><td class=\"left\"> Smith, J</td><td class=\"right\">120</td>"
                        "<td class=\"centre\">x</td></tr>\n"
                        "<tr class=\"even\"><td class=\"left\">O&#39;Neill &quot;Jo&quot;</td>"
                        "<td class=\"right\">-5 </td><td class=\"left\">&nbsp;</td></tr>\n"
                        "<tr><th colspan=100%>Second &lt;part&gt;</th></tr>\n"
                        "<tr class=\"odd\"><td class=\"left\">a&lt;b</td><td class=\"right\">7</td></tr>\n"
                        "</table>\n</body>\n</html>\n"),
              std::string::npos)
        << html;
}

TEST(GridWriters, WebTextScrollsTheWebTable) {
    const std::string table = gridHtml(sample());
    const std::string page = gridWebText(sample(), 7);
    const std::string marquee = "<MARQUEE SCROLLAMOUNT=\"7\">\n";
    const size_t open = page.find(marquee + "<table>");
    const size_t close = page.find("</table>\n</MARQUEE>\n</body>");
    ASSERT_NE(open, std::string::npos) << page;
    ASSERT_NE(close, std::string::npos) << page;
    // The 9 added to each end position is the length of "</table>\n", so both slices run from the
    // table's opening tag through its closing line.
    EXPECT_EQ(page.substr(open + marquee.size(), close + 9 - open - marquee.size()),
              table.substr(table.find("<table>"), table.rfind("</table>") + 9 - table.find("<table>")));
}

// After two writes only one file is in the folder, so no temporary file is left beside the report.
TEST(GridWriters, AReportFileIsReplacedWholeOrLeftAsItWas) {
    TempDir dir;
    const fs::path target = dir / "reports" / "Sample.csv";
    writeGridFile(sample(), Format::Csv, target);
    EXPECT_EQ(fileBytes(target), gridCsv(sample()));
    writeReportFile(target, "second");
    EXPECT_EQ(fileBytes(target), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "reports"), fs::directory_iterator()), 1);

    // The temporary file cannot be made: the failure names the report and the old file stays whole.
    // (The temporary names beside a file count up: the next one after this is blocked.)
    const std::string taken = kestrova::events::FileIo::temporaryName(target).string();
    // The temporary name ends in ".<number>.tmp"; searching back from the character before ".tmp"
    // finds the dot before the number, and count is where the number starts.
    const size_t count = taken.rfind('.', taken.size() - 5) + 1;
    const fs::path part =
        taken.substr(0, count) + std::to_string(std::stoul(taken.substr(count)) + 1) + ".tmp";
    // A folder with something inside it stands at the next temporary name, so the writer cannot
    // make its file there.
    fs::create_directories(part / "blocked");
    try {
        writeReportFile(target, "third");
        ADD_FAILURE() << "the write should fail";
    } catch (const kestrova::app::FileError& e) {
        // The error names the report, not the temporary file.
        EXPECT_EQ(std::string(e.what()), "Cannot write " + target.string());
    }
    EXPECT_EQ(fileBytes(target), "second");

    // A folder where the file should be: nothing is written and nothing is left beside it.
    const fs::path folder = dir / "reports" / "IsAFolder.txt";
    // The folder has content, so the write cannot replace it with a file.
    fs::create_directories(folder / "inside");
    EXPECT_THROW(writeReportFile(folder, "x"), kestrova::app::FileError);
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    // Any temporary file would be named after the target plus a dot; none may remain.
    for (const auto& e : fs::directory_iterator(dir / "reports"))
        EXPECT_FALSE(e.path().filename().string().starts_with("IsAFolder.txt.")) << e.path();
}
