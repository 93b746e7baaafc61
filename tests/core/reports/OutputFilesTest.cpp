// The binary outputs read back by the tools a reader would use: PDF through poppler, spreadsheets
// through openpyxl; and the grid exports of the grid viewer.
#include <gtest/gtest.h>

#include <fstream>

#include "reports/GridWriters.h"
#include "reports/PdfWriter.h"
#include "reports/XlsxWriter.h"
#include "support/TestSupport.h"
#include "support/Tools.h"

using namespace kestrova::reports;
using namespace kestrova::test;
namespace fs = std::filesystem;

namespace {
fs::path saved(const TempDir& dir, const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string numbered(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

/// A grid with a title, a heading row, places (one shared) and figures with and without decimals.
Grid ranking() {
    Grid g;
    g.title = "Ranks";
    g.addTitle("Club Swiss: Ranks");
    g.addRow({{"Place", Align::Left, true},
              {"Team", Align::Right, true},
              {"Name", Align::Left, true},
              {"VPs", Align::Right, true}},
             true);
    g.addRow({{"=1", Align::Left, false, true},
              {"3", Align::Right},
              {"Zoë Smith, Ann Jones"},
              {"31.50", Align::Right}});
    g.addRow({{"=1", Align::Left, false, true}, {"7", Align::Right}, {"1066"}, {"31.50", Align::Right}});
    g.addRow({{"3", Align::Left, false, true}, {"1", Align::Right}, {""}, {"-2", Align::Right}});
    return g;
}
}  // namespace

TEST(PdfWriter, SixtyLinesAPageAndTheLineCountRule) {
    TempDir dir;
    // Lines / 60 rounded down, plus one: 59 lines fill one page, 60 lines make two.
    for (auto [lines, pages] : {std::pair{59, 1}, std::pair{60, 2}, std::pair{121, 3}}) {
        EXPECT_EQ(pdfPageCount(lines), pages);
        const fs::path pdf = saved(dir, "t" + std::to_string(lines) + ".pdf", textToPdf(numbered(lines), 10));
        const auto info = runTool("pdfinfo " + quoted(pdf));
        ASSERT_EQ(info.code, 0) << "pdfinfo must accept the file";
        EXPECT_NE(info.out.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos)
            << info.out;
        EXPECT_NE(info.out.find("595 x 842 pts (A4)"), std::string::npos) << info.out;
    }
    // Page two starts with line 61; a Windows-1252 letter prints as itself.
    const fs::path pdf = saved(dir, "text.pdf", textToPdf(numbered(60) + "Zoë £5\n", 11, "Ranks"));
    const auto second = runTool("pdftotext -f 2 -l 2 -layout " + quoted(pdf) + " -");
    ASSERT_EQ(second.code, 0);
    EXPECT_EQ(second.out.find("line 60"), std::string::npos);
    EXPECT_NE(second.out.find("Zoë £5"), std::string::npos) << second.out;
    const auto first = runTool("pdftotext -f 1 -l 1 -layout " + quoted(pdf) + " -");
    EXPECT_NE(first.out.find("line 1\n"), std::string::npos);
    EXPECT_NE(first.out.find("line 60"), std::string::npos);

    // A line wider than the page at the report's size is set smaller rather than cut off.
    const fs::path wide = saved(dir, "wide.pdf", textToPdf("Rank" + std::string(126, ' ') + "VPs\n", 11));
    const auto all = runTool("pdftotext -layout " + quoted(wide) + " -");
    EXPECT_NE(all.out.find("VPs"), std::string::npos) << all.out;
}

TEST(XlsxWriter, NumbersAsNumbersPlacesAsTextAndTheHeadingFrozen) {
    TempDir dir;
    const fs::path xlsx = saved(dir, "ranks.xlsx", gridXlsx(ranking()));
    const auto read = runPython("read_xlsx.py", xlsx);
    ASSERT_EQ(read.code, 0) << "openpyxl must read the workbook";
    EXPECT_EQ(read.out,
              "sheet\tRanks\n"
              "row\ts:Club Swiss: Ranks\t-\t-\t-\n"
              "row\ts:Place\ts:Team\ts:Name\ts:VPs\n"
              "row\ts:=1\tn:3:0\ts:Zoë Smith, Ann Jones\tn:31.5:0.00\n"
              "row\ts:=1\tn:7:0\ts:1066\tn:31.5:0.00\n"
              "row\ts:3\tn:1:0\t-\tn:-2:0\n"
              "freeze\tA3\n"
              "widths\tA=7.7109375 B=6.7109375 C=22.7109375 D=7.7109375\n"
              "merged\tA1:D1\n");
}

TEST(GridExports, WebTableAndExcelHtml) {
    const Grid g = ranking();
    const std::string web = gridHtml(g);
    EXPECT_NE(web.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
              std::string::npos);
    EXPECT_NE(web.find("<title>Ranks</title>"), std::string::npos);
    EXPECT_NE(web.find("<table>\n<tr><th colspan=100%>Club Swiss: Ranks</th></tr>\n"
                       "<tr><th>Place</th><th>Team</th><th>Name</th><th>VPs</th></tr>\n"
                       "<tr class=\"odd\"><td class=\"left\">=1</td><td class=\"right\">3</td>"
                       "<td class=\"left\">Zoë Smith, Ann Jones</td><td class=\"right\">31.50</td></tr>\n"
                       "<tr class=\"even\">"),
              std::string::npos)
        << web;
    EXPECT_NE(web.find("<td class=\"left\">&nbsp;</td>"), std::string::npos) << "an empty cell";
    const std::string excel = gridHtml(g, true);
    EXPECT_NE(excel.find("<table border=1>\n<tr><th colspan=4>Club Swiss: Ranks</th></tr>"),
              std::string::npos);
    EXPECT_EQ(renderGrid(g, Format::Xls), excel);
    EXPECT_EQ(extensionOf(Format::Xls), ".xls");
    // CSV has no comma after the last cell, and keeps the shared places text; the text lines up
    // accented names by characters.
    EXPECT_EQ(gridCsv(g),
              "Club Swiss: Ranks\nPlace,Team,Name,VPs\n'=1,3,\"Zoë Smith, Ann "
              "Jones\",31.50\n'=1,7,1066,31.50\n3,1,,-2\n");
    EXPECT_EQ(gridText(g),
              "Club Swiss: Ranks\n"
              "Place  Team  Name                    VPs\n"
              "=1        3  Zoë Smith, Ann Jones  31.50\n"
              "=1        7  1066                  31.50\n"
              "3         1                           -2\n");
}

TEST(GridExports, PdfAndSpreadsheetThroughTheSameWriters) {
    TempDir dir;
    const Grid g = ranking();
    writeGridFile(g, Format::Pdf, dir / "grid.pdf");
    const auto text = runTool("pdftotext -layout " + quoted(dir / "grid.pdf") + " -");
    ASSERT_EQ(text.code, 0);
    // The text form's columns survive (the reader may close up runs of blanks).
    const size_t row = text.out.find("1066");
    ASSERT_NE(row, std::string::npos) << text.out;
    const std::string line = text.out.substr(text.out.rfind('\n', row) + 1,
                                             text.out.find('\n', row) - text.out.rfind('\n', row) - 1);
    EXPECT_EQ(line.find("=1"), 0u) << line;
    EXPECT_NE(line.find("31.50"), std::string::npos) << line;
    writeGridFile(g, Format::Xlsx, dir / "grid.xlsx");
    EXPECT_EQ(runPython("read_xlsx.py", dir / "grid.xlsx").code, 0);
}
