// The reports screen's choices: its figures and lists for an event part-way through, the questions
// before a command, and the request a command makes.
#include <gtest/gtest.h>

#include "reports/ReportsMenu.h"
#include "support/DrawWorld.h"

using namespace kestrova;
using namespace kestrova::reports;
using namespace kestrova::test;

// After round 1 is fully scored and one board of round 2 is missing, the last assigned and last
// complete rounds differ. The round list also stops at the last assigned round, not the event's
// four.
TEST(ReportsMenu, ShowsTheRoundsSectionsAndTeamsOfAnEventPartWayThrough) {
    DrawWorld dw;
    dw.build(8, 4, 2);
    dw.draw(1);
    dw.scoreLowerWins(1);
    dw.draw(2);
    dw.scoreLowerWins(2, 1);  // one board of round 2 still to come
    const auto f = reportsScreenFigures(dw.open(), dw.w().names());
    EXPECT_EQ(f.numberOfRounds, 4);
    EXPECT_EQ(f.lastAssignedRound, 2);
    EXPECT_EQ(f.lastCompleteRound, 1);
    EXPECT_EQ(f.rounds, (std::vector<std::string>{"All", "1", "2"}));
    EXPECT_EQ(f.sections, (std::vector<std::string>{"All", "A/B"}));
    EXPECT_TRUE(f.sessions.empty());  // one session: no session list
    // The team list is "All" followed by one entry per team. Each entry begins with the team
    // number padded to three characters, and ends in "..." once cut short.
    ASSERT_EQ(f.teams.size(), 9u);
    EXPECT_EQ(f.teams[0], "All");
    EXPECT_EQ(f.teams[3].substr(0, 3), "3  ");
    EXPECT_EQ(f.teams[3].substr(f.teams[3].size() - 3), "...");
    EXPECT_EQ(f.masterpointsCaption.substr(0, 12), "Masterpoints");
}

// Only printing a whole event (round 0) of match scores, table scores or the club print asks about
// all rounds. Naming a round, choosing ranks or showing on screen asks nothing. A preview asks its
// own question whatever the round.
TEST(ReportsMenu, AsksBeforePrintingEveryRoundAndBeforeAPreview) {
    struct Case {
        OutputCommand command;
        MenuItem item;
        int round;
        std::string question;
    } cases[] = {
        {OutputCommand::SendToPrinter, MenuItem::MatchScores, 0, kAllRoundsQuestion},
        {OutputCommand::SendToPrinter, MenuItem::TableScores, 0, kAllRoundsQuestion},
        {OutputCommand::SendToPrinter, MenuItem::ClubPrint, 0, kAllRoundsQuestion},
        {OutputCommand::SendToPrinter, MenuItem::MatchScores, 2, ""},
        {OutputCommand::SendToPrinter, MenuItem::Ranks, 0, ""},
        {OutputCommand::DisplayOnScreen, MenuItem::MatchScores, 0, ""},
        {OutputCommand::PrinterPreview, MenuItem::Ranks, 3, kPreviewQuestion},
    };
    // The menu caption is streamed only to name the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(questionBefore(c.command, c.item, c.round), c.question) << menuCaption(c.item);
    // The preview question is a question followed by a line that explains it.
    EXPECT_NE(std::string(kPreviewQuestion).find("?\nThis shows"), std::string::npos);
}

TEST(ReportsMenu, ACommandAsksForItsDestinationAndOptions) {
    ReportChoices c;
    c.item = MenuItem::TableScores;
    c.round = 2;
    c.team = 5;
    c.tableOmitLongTriples = true;
    c.matchResultsOnly = true;  // a match-scores option: not the table scores'
    c.printTo = PrintTo::WebText;
    // Displaying on screen keeps the destination chosen in printTo. Only table-score options reach
    // r.match, so vpsOnly stays false.
    auto r = requestFor(c, OutputCommand::DisplayOnScreen);
    EXPECT_EQ(r.kind, ReportKind::TableScores);
    EXPECT_EQ(r.destination, Destination::WebText);
    EXPECT_EQ(r.round, 2);
    EXPECT_EQ(r.match.team, 5);
    EXPECT_TRUE(r.match.omitLongTriples);
    EXPECT_FALSE(r.match.vpsOnly);
    // Sending to the printer overrides printTo, and the third argument becomes the request's page
    // length.
    EXPECT_EQ(requestFor(c, OutputCommand::SendToPrinter, 40).destination, Destination::Printer);
    EXPECT_EQ(requestFor(c, OutputCommand::SendToPrinter, 40).linesPerPage, 40);
    EXPECT_EQ(requestFor(c, OutputCommand::PrinterPreview).destination, Destination::Preview);

    events::EventRecord ev;
    ev.ResultsMode = events::ResultsMode::MatchVPs;
    // In match-VPs results mode, items that need board results are disabled.
    EXPECT_FALSE(menuItemEnabled(MenuItem::TableScores, ev));
    EXPECT_TRUE(menuItemEnabled(MenuItem::MatchScores, ev));
    EXPECT_FALSE(menuItemEnabled(MenuItem::Travellers, ev));  // needs the board results
    EXPECT_TRUE(menuItemEnabled(MenuItem::History, ev));
    // The club print has a fixed font, while the VP scale borrows the history font.
    EXPECT_EQ(printFontFor(MenuItem::ClubPrint, screenDefaults()), (PrintFont{"Courier New", 10, true}));
    EXPECT_EQ(printFontFor(MenuItem::VPScale, screenDefaults()), screenDefaults().font(PrintKind::History));
}

TEST(ReportsMenu, ThePrintersOwnPageLengthDecidesWherePagesBreak) {
    DrawWorld dw;
    dw.build(16, 2, 4);
    dw.draw(1);
    dw.scoreLowerWins(1);
    ReportSources src{dw.w().ctx(), dw.store(), dw.w().standings(), dw.w().names(), dw.event};
    ReportChoices c;
    c.item = MenuItem::MatchScores;
    // Counts the page-break hints in a printed match-scores report for a given page length.
    auto breaks = [&](int lines) {
        auto out = produceReport(src, requestFor(c, OutputCommand::SendToPrinter, lines));
        EXPECT_TRUE(out.ok) << out.message;
        size_t n = 0;
        // After each hit the search resumes 80 characters later, so hints closer together than
        // that count once.
        for (size_t at = 0; (at = out.text.find(kPageBreakHint, at)) != std::string::npos; at += 80) ++n;
        return n;
    };
    // A shorter page must break more often than a long one.
    EXPECT_GT(breaks(20), breaks(200));
}
