// The report file: the cell writers in the three output modes, the HTML page head, side-by-side
// tables, and the paging of text for the printer.
#include <gtest/gtest.h>

#include "reports/ReportWriter.h"

using namespace kestrova::reports;

namespace {
/// A heading and two rows of the same cells in a mode.
std::string sampleIn(OutputMode mode) {
    ReportWriter w(mode);
    w.printTitle("Club Swiss");
    w.endLine();
    w.rowStart("#FFB0B0");
    w.printHeadCell("Rank");
    w.printHeadCellLeft(" Name      ");
    w.printHeadCell("   VPs");
    if (mode == OutputMode::HTMLTable)
        w.rowEnd();
    else
        w.printHeaderLine();
    for (auto [place, name, vps] :
         {std::tuple{" =1", " Smith, A&B", "    31"}, std::tuple{"  3", "  ", "    29"}}) {
        w.rowStart("#CFCFCF");
        w.printCell(place, CellData::Text);
        w.printCellLeft(name);
        w.printCell(vps);
        w.rowEnd();
        w.endLine();
    }
    return w.text();
}
}  // namespace

TEST(ReportWriter, OneStreamOfCellsInEachMode) {
    // Text: the cells as given, the heading between rules as long as it.
    EXPECT_EQ(sampleIn(OutputMode::Text),
              "Club Swiss\n"
              "=====================\n"
              "Rank Name         VPs\n"
              "=====================\n"
              " =1 Smith, A&B    31\n"
              "  3      29\n");
    // CSV: every cell trimmed and followed by a comma, so each row ends in one; a comma inside a
    // cell is quoted rather than splitting it.
    EXPECT_EQ(sampleIn(OutputMode::CSV),
              "Club Swiss,\n"
              "'==============\n"
              "Rank,Name,VPs,\n"
              "'==============\n"
              "'=1,\"Smith, A&B\",31,\n"
              "3,,29,\n");
    // HTML: a blank cell is "&nbsp;", every text escaped, rows in the caller's colours.
    EXPECT_EQ(sampleIn(OutputMode::HTMLTable),
              "<H1>Club Swiss</H1>\n"
              "<TR BGCOLOR=\"#FFB0B0\"><TH ALIGN=CENTER>Rank</TH><TH ALIGN=LEFT> Name      </TH>"
              "<TH ALIGN=CENTER>   VPs</TH></TR>\n"
              "<TR BGCOLOR=\"#CFCFCF\"><TD ALIGN=CENTER> =1</TD><TD ALIGN=LEFT> Smith, A&amp;B</TD>"
              "<TD ALIGN=CENTER>    31</TD></TR>\n"
              "<TR BGCOLOR=\"#CFCFCF\"><TD ALIGN=CENTER>  3</TD><TD ALIGN=LEFT>&nbsp;</TD>"
              "<TD ALIGN=CENTER>    29</TD></TR>\n");
}

TEST(ReportWriter, TheCellsAreKeptForASpreadsheet) {
    ReportWriter w(OutputMode::CSV);
    w.printTitle("Club Swiss");
    w.endLine();
    w.printHeadCell("Rank");
    w.printHeadCell("VPs");
    w.printHeaderLine();
    w.printCell("  1", CellData::Text);
    w.printCell(" 31.50");
    w.endLine();
    w.printCellSpan("", 2);
    w.printCellLeft("Jones");
    w.endLine();
    const Grid& g = w.cells();
    ASSERT_EQ(g.rows.size(), 4u);
    EXPECT_TRUE(g.rows[0].merged);
    EXPECT_TRUE(g.rows[1].heading);
    EXPECT_EQ(g.rows[2].cells[0], (GridCell{"1", Align::Right, false, true}));
    EXPECT_EQ(g.rows[2].cells[1], (GridCell{"31.50", Align::Right, false, false}));
    // A span takes its columns, so the text after it stays in its own column.
    ASSERT_EQ(g.rows[3].cells.size(), 3u);
    EXPECT_EQ(g.rows[3].cells[2].text, "Jones");
}

TEST(ReportWriter, ThePageHeadDeclaresTheCharacterSetOfTheEventsCountry) {
    for (auto [country, charset] :
         {std::pair{"England", "iso-8859-1"}, std::pair{"China", "gb2312"},
          std::pair{"Chinese Taipei", "gb2312"}, std::pair{"chinese taipei ", "gb2312"}}) {
        ReportWriter w(OutputMode::HTMLTable);
        w.printHTMHeader("Ranks", false, country);
        EXPECT_NE(
            w.text().find(std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                          charset + "\" >\n"),
            std::string::npos)
            << country;
        EXPECT_EQ(w.text().find("Refresh"), std::string::npos);
    }
    ReportWriter w(OutputMode::HTMLTable);
    w.printHTMHeader("Ranks", true, "England");
    const std::string& h = w.text();
    EXPECT_EQ(
        h.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n<HEAD>\n", 0), 0u);
    EXPECT_NE(h.find("<meta http-equiv=\"Refresh\" content=\"5\" /> \n<TITLE>Ranks</TITLE>\n"),
              std::string::npos);
    // The style sheet as the program has always written it, spaces and all.
    EXPECT_NE(
        h.find("\nH1 {text-align:center; font-family:Arial;            font-weight:bold; font-size:16pt; "
               "color:#0000A0}\n"),
        std::string::npos);
    EXPECT_TRUE(h.ends_with("</STYLE>\n</HEAD> \n<BODY BGCOLOR=\"#FFFFFF\">\n"));
    // Nothing of the page reaches a text or CSV report.
    ReportWriter t(OutputMode::Text);
    t.printHTMHeader("Ranks", true, "England");
    t.printTableStart(true);
    t.printHTMFooter();
    EXPECT_EQ(t.text(), "");
}

TEST(ReportWriter, SideBySideTablesNarrowTheirLastShortRow) {
    struct Case {
        int first, last, perRow;
        std::vector<std::string> widths;  ///< of each table opened, in order
    } cases[] = {
        {1, 5, 3, {"100%", "66.666666666%"}}, {1, 4, 3, {"100%", "33.333333333%"}},
        {1, 6, 3, {"100%", "100%"}},          {3, 4, 3, {"66.666666666%"}},
        {1, 2, 1, {"100%", "100%"}},
    };
    for (const auto& c : cases) {
        ReportWriter w(OutputMode::HTMLTable);
        for (int item = c.first; item <= c.last; ++item) w.printTrHTMTable(item, c.first, c.last, c.perRow);
        std::vector<std::string> widths;
        const std::string& h = w.text();
        for (size_t at = h.find(";Width:"); at != std::string::npos; at = h.find(";Width:", at + 1))
            widths.push_back(h.substr(at + 7, h.find('"', at) - at - 7));
        EXPECT_EQ(widths, c.widths) << c.first << ".." << c.last << " by " << c.perRow;
        // Every table but the first closes the one before it.
        size_t closes = 0;
        for (size_t at = h.find("</TR></TABLE>"); at != std::string::npos;
             at = h.find("</TR></TABLE>", at + 1))
            ++closes;
        EXPECT_EQ(closes, c.widths.size() - 1);
    }
}

namespace {
std::string lines(int n, const std::string& prefix) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += prefix + std::to_string(i) + "\n";
    return out;
}
const std::string hint = kPageBreakHint + "\n", forced = kForcedPageBreak + "\n";
}  // namespace

TEST(FilePaginate, KeepsOnlyTheMarkersWherePagesBreak) {
    // Three tables that fit on one page of 60 lines: no marker is kept; the forced one always is, as a
    // dotted line.
    const std::string fits =
        lines(5, "a") + hint + lines(5, "b") + forced + lines(5, "c") + hint + lines(5, "d");
    EXPECT_EQ(filePaginate(fits, 60), lines(5, "a") + lines(5, "b") + hint + lines(5, "c") + lines(5, "d"));

    // Blocks of 20 lines on pages of 50 (46 lines of text): the page breaks before the block that
    // would overflow it, and the markers dropped count against the page.
    std::string blocks;
    for (char b : std::string("abcde")) blocks += hint + lines(20, std::string(1, b));
    const std::string paged = filePaginate(blocks, 50);
    std::string expected =
        lines(20, "a") + lines(20, "b") + hint + lines(20, "c") + lines(20, "d") + hint + lines(20, "e");
    EXPECT_EQ(paged, expected);
    // A page holds 46 lines at most.
    size_t run = 0, longest = 0;
    for (size_t at = 0, next; at < paged.size(); at = next + 1) {
        next = paged.find('\n', at);
        run = paged.compare(at, next - at, kPageBreakHint) == 0 ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 46u);

    // The last line is never a marker; an empty text is left alone; no marker leaves the text as it is.
    EXPECT_EQ(filePaginate(lines(3, "x") + hint, 60), lines(3, "x") + hint);
    EXPECT_EQ(filePaginate("", 60), "");
    EXPECT_EQ(filePaginate(lines(200, "y"), 60), lines(200, "y"));
}

TEST(ReportWriter, FixedWidthFieldsCountCharactersNotBytes) {
    EXPECT_EQ(rightIn("Zoë", 5), "  Zoë");
    EXPECT_EQ(leftIn("Zoë", 5), "Zoë  ");
    EXPECT_EQ(rightIn("toolong", 3), "toolong");
    EXPECT_EQ(cutTo("Zoë Smith", 3), "Zoë");
    EXPECT_EQ(textWidth("Zoë"), 3u);
}
