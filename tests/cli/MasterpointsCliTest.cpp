// Masterpoints from the command line: the scale set by name, each team's and player's award, a
// credit file built, finalised and shown, and certificates for the players without a number.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "masterpoints/CreditFiles.h"
#include "support/CliRun.h"
#include "support/ResultsWorld.h"
#include "support/TestSupport.h"

using namespace kestrova;
using kestrova::test::CliResult;
using kestrova::test::fileBytes;
using kestrova::test::ResultsWorld;

namespace {

/// Four teams, two rounds of six boards: team 1 beats teams 2 and 3, team 4 beats team 2, teams 3
/// and 4 draw. Team 1's squad: one player found in no database with a number, two typed names.
struct MpEvent : ResultsWorld {
    std::filesystem::path home;
    MpEvent() {
        // Home folder handed to every run() below; it sits under the fixture's temporary dir.
        home = dir.path() / "data";
        playFourTeamsTwoRounds();
        // Only team 1's squad is renamed, which is why later outputs show blank Names for the
        // other teams.
        for (const auto& p : players::eventTeamPlaces(store(), event)) {
            if (p.team != 1) continue;
            auto& n = store().slot(p.slot).names;
            // A name made only of digits: the masterpoints output files it under Number as well,
            // while the two typed names get no number.
            n.PlayerName(p.t, 1) = "4321";
            n.PlayerName(p.t, 2) = "Ann Lee";
            n.PlayerName(p.t, 3) = "Bob Hart";
        }
        // The event and each component, indexed 1 to NumComponents, are saved together so the
        // commands run against home see the names just set.
        std::vector<int> slots{event};
        for (int k = 1; k <= ev().NumComponents; ++k) slots.push_back(ev().Components[k]);
        store().saveSlots(slots);
    }
    // Runs one CLI command with home as its data folder and returns its exit code, stdout and
    // stderr.
    CliResult run(std::vector<std::string> args) { return test::runCli(home, std::move(args)); }
};

}  // namespace

TEST(MasterpointsCli, ScaleAwardsCreditFileAndCertificates) {
    MpEvent me;
    const std::string slot = std::to_string(me.event);
    // Scale and DeductGreen are set in one call; exit 0 is required before any award below can be
    // checked.
    auto r = me.run({"mpscale", slot, "--set", "Scale=A", "DeductGreen=N"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The first two values are the top and low green awards (EBU.A=3,1,75 later gives 3.00 down to
    // 1.00), so a top of 1 under a low of 2 is refused with exit 1.
    r = me.run({"mpscale", slot, "--set", "EBU.A=1,2,50"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error - Top Award less than Low Award?\n");
    // Without --set the command prints the stored scale; the padded Scale line shows the first
    // call was kept and the refused one changed nothing.
    r = me.run({"mpscale", slot});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Scale             A"), std::string::npos) << r.out;

    // The club scale at 12 boards and 4 tables: one place of 10 local points.
    r = me.run({"masterpoints", slot, "--format", "csv"});
    // Rows exist only for placed teams, and each member of the one placed team gets the whole 10
    // local points rather than a share.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Place,Team,Member,Name,Number,GPs,LPs\n"
              "1,1,1,4321,4321,0.00,10\n"
              "1,1,2,Ann Lee,,0.00,10\n"
              "1,1,3,Bob Hart,,0.00,10\n");

    // The created file's path is the first line of stdout, and its name carries the club number 77
    // padded to six digits.
    r = me.run({"dc-file", "create", "--club-number", "77", "--club-name", "Riverside BC"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Zo000077-0001ARiverside.csv"), std::string::npos) << r.out;
    const std::string creditFile = r.out.substr(0, r.out.find('\n'));
    // --yes answers the confirmation; the numbered player becomes one award in the file and the
    // two unnumbered players are left for certificates.
    r = me.run({"--yes", "dc-file", "add", slot});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Direct Credit File updated with 1 new awards and 2 awards to be printed\n");
    // A file without its totals is not yet the office's: mailing it is refused, as on the screen.
    r = me.run({"publish", "mail", slot, "dc-file", "--file", creditFile, "--to", "office@nbo.example"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Please finalise the Direct Credit File\n");
    // Adding the same event again is refused on its date and name, leaving the file with its one
    // award.
    EXPECT_EQ(me.run({"--yes", "dc-file", "add", slot}).err,
              "Direct Credit File already includes an Event with this Date and Name?\n");
    // Finalising is what the mail command above was waiting for.
    r = me.run({"--yes", "dc-file", "finalise"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = me.run({"dc-file", "list"});
    EXPECT_EQ(r.out, "Zo000077-0001ARiverside.csv\n");
    // show takes a bare file name from the credit-file folder.
    r = me.run({"dc-file", "show", "Zo000077-0001ARiverside.csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The award record for the numbered player, with club number 77 and 10 local points.
    EXPECT_NE(r.out.find("\nA,01/06/2024,Test Swiss,77,4321,,4321, 10 , 0 ,0,0,0,2024\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nT, 3 , 1 , 2 \n"), std::string::npos) << r.out;
    // A relative path that climbs out of the credit-file folder is refused with exit 1.
    EXPECT_EQ(me.run({"dc-file", "show", "../kestrova.lock"}).code, 1) << "only files of the folder";

    const auto out = me.dir.path() / "certs.txt";
    // --start 100 sets the first certificate number, which prints as six digits.
    r = me.run({"certificates", slot, "--start", "100", "--out", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string certs = fileBytes(out);
    EXPECT_NE(certs.find("No. 000100"), std::string::npos) << certs;
    EXPECT_NE(certs.find("Player: Ann Lee\nPlayer: Bob Hart\n"), std::string::npos)
        << "the two players without a number share one certificate\n"
        << certs;
    // Only one certificate is printed, because the numbered player's award went into the credit
    // file instead.
    EXPECT_EQ(certs.find("No. 000101"), std::string::npos) << "the player with a number gets none";

    // A rejects file sent back by the office: neighbouring records of one event and award share a
    // certificate; other records are passed over.
    const auto rejects = me.dir.path() / "rejects.csv";
    // The file opens with the heading the credit-file code itself uses, then three award records
    // and a T line.
    std::ofstream(rejects) << std::string(masterpoints::kAwardHeading) + "\n"
                           << "A,01/06/2024,Test Swiss,77,4321,Cy,Dee, 10 , 0 ,0,0,0,2024\n"
                              "A,01/06/2024,Test Swiss,77,4322,Eve,Fox, 10 , 0 ,0,0,0,2024\n"
                              "A,01/06/2024,Test Swiss,77,4323,Gil,Hay, 0 , 7 ,125,0,0,2024\n"
                              "T, 3 , 3 , 0 \n";
    // No --start here: numbering carries on from the previous run, so the first certificate is
    // 000101.
    r = me.run({"certificates", slot, "--rejects", rejects.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("No. 000101\n\nEvent:  Test Swiss  01/06/2024\nPlayer: Cy Dee\nPlayer: Eve Fox\n\n"
                         "Local Points 10\n"),
              std::string::npos)
        << r.out;
    // The third record's awards differ, so it gets its own certificate: its third award field 125
    // prints as 1.25 green points, the 7 as blue points, and its zero local field prints no local
    // line.
    EXPECT_NE(r.out.find("No. 000102\n\nEvent:  Test Swiss  01/06/2024\nPlayer: Gil Hay\n\n"
                         "Green Points 1.25\nBlue Points 7\n"),
              std::string::npos)
        << r.out;
    // Certificates are separated by a row of 80 dots.
    EXPECT_NE(r.out.find("\n" + std::string(80, '.') + "\n"), std::string::npos) << "a page each";
    // Exactly two certificates come from the rejects: the T line yields none.
    EXPECT_EQ(r.out.find("No. 000103"), std::string::npos);
}

TEST(MasterpointsCli, TotalScoresOfAResultFileBecomeTheAdjustments) {
    MpEvent me;
    const std::string slot = std::to_string(me.event);
    const auto file = me.dir.path() / "results.xml";
    std::vector<int> slots{me.event};
    // Every event gets a club number before publishing, and the event and its components are saved
    // so the CLI sees it.
    for (auto* e : me.all()) e->ClubNumber = "77";
    for (int k = 1; k <= me.ev().NumComponents; ++k) slots.push_back(me.ev().Components[k]);
    me.store().saveSlots(slots);
    // The results file written here is the input of each --carry-from below.
    auto r = me.run({"publish", "usebio", slot, "--out", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    r = me.run({"properties", slot, "--carry-from", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The totals of the file (40, 0, 10 and 30 VPs) land in the "Adj" column; 0 shows blank.
    for (const char* row : {"1 +40.00 +A", "2 +A", "3 +10.00 +A", "4 +30.00 +A"})
        EXPECT_TRUE(std::regex_search(r.out, std::regex(std::string("\n +") + row + "\n"))) << row << "\n"
                                                                                            << r.out;
    // With a team number given, --carry-from is refused with exit 2 rather than the exit 1 of a
    // bad file.
    EXPECT_EQ(me.run({"properties", slot, "1", "--carry-from", file.string()}).code, 2) << "no TEAM with it";

    std::string text = fileBytes(file);
    // 11 is the length of TEAM_ID="4" (seven letters, the equals sign, two quotes and the digit),
    // so only that attribute changes to team 9.
    text.replace(text.find("TEAM_ID=\"4\""), 11, "TEAM_ID=\"9\"");
    std::ofstream(file) << text;
    r = me.run({"properties", slot, "--carry-from", file.string()});
    // A team number beyond the event's four teams stops the whole read with exit 1.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Team Number 9 too large\n");
}

TEST(MasterpointsCli, TheRanksReportCarriesTheAwards) {
    MpEvent me;
    const std::string slot = std::to_string(me.event);
    ASSERT_EQ(me.run({"mpscale", slot, "--set", "Scale=CG", "DeductGreen=N"}).code, 0);
    // County one-day green scale, 6 boards a match: roundUp(6 / 29) = 0.21 a win, roundUp(0.105) = 0.11
    // a draw; places Int(9 / 6) = 1 of roundUp(4 / 24 + 0.5, 0.5) = 1.00.
    auto r = me.run({"report", slot, "ranks", "--masterpoints", "--format", "csv", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Rank,Team,Names,VPs,GPs,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n1,1,4321;Ann Lee;Bob Hart,40,1.42,\n"), std::string::npos) << "1.00 + 2 x 0.21\n"
                                                                                       << r.out;
    // Team 4 has no place award: 0.21 for its win plus 0.11 for its draw gives 0.32.
    EXPECT_NE(r.out.find("\n2,4,,30,0.32,\n"), std::string::npos) << "a win and a draw\n" << r.out;
    // Team 2 won nothing, so its GPs cell is empty rather than 0.00.
    EXPECT_NE(r.out.find("\n4,2,,0,,\n"), std::string::npos) << "nothing: blank\n" << r.out;
    EXPECT_EQ(r.out.find("LPs"), std::string::npos) << "no local awards, no column";

    // In Australia a red-points event (charge code B4 or B5) heads the green awards "Red".
    me.store().clearMemory();
    me.store().load(me.event);
    for (int k = 1; k <= me.ev().NumComponents; ++k) me.store().load(me.ev().Components[k]);
    for (auto* e : me.all()) {
        e->Country = "Australia";
        e->P2PEventCode = "B4";
    }
    std::vector<int> slots{me.event};
    for (int k = 1; k <= me.ev().NumComponents; ++k) slots.push_back(me.ev().Components[k]);
    me.store().saveSlots(slots);
    r = me.run({"report", slot, "ranks", "--masterpoints", "--format", "csv", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Rank,Team,Names,VPs,Red,"), std::string::npos) << r.out << r.err;
    // The awards are unchanged; only the heading follows the country and charge code.
    EXPECT_NE(r.out.find("\n1,1,4321;Ann Lee;Bob Hart,40,1.42,\n"), std::string::npos) << r.out;

    ASSERT_EQ(me.run({"mpscale", slot, "--set", "Scale=No"}).code, 0);
    r = me.run({"report", slot, "ranks", "--masterpoints", "--format", "csv", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Without a scale the report still exits 0, warns on stderr and drops the GPs column.
    EXPECT_NE(r.err.find("Warning - No MP Scale specified"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("GPs"), std::string::npos);
}

TEST(MasterpointsCli, TheScaleListsByPlace) {
    MpEvent me;
    const std::string slot = std::to_string(me.event);
    // Four tables. EBU scale: roundUp(4 x 75%) = 3 green places from 3.00 to 1.00 (1.36 between), and
    // 4 local places from 50: 50 - (i - 1) x 12.5 rounded up, at least 12.
    auto r = me.run({"mpscale", slot, "--set", "Scale=EB", "EBU.A=3,1,75", "TopLocalAward=50",
                     "LowestLocalAward=12", "NumberOfAwards=4", "SP.1=2,3,1", "SP.2=4,1.5,0.25"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The table heading that every case's rows must follow directly.
    const std::string head =
        "===========================\n"
        "Place  Green Pts  Local Pts\n"
        "===========================\n";
    struct Case {
        const char* code;
        std::string rows;
    };
    // EB case: local 50 - 12.5 = 37.5 rounds up to 38 and 50 - 37.5 = 12.5 rounds up to 13, above
    // the floor of 12; place 4 lies past the 3 green places, so its green cell is blank; the sp
    // case keeps the same local column with green from the SP settings.
    const Case cases[] = {
        {"EB",
         "    1       3.00         50\n    2       1.36         38\n    3       1.00         25\n"
         "    4                    13\n"},
        {"sp",
         "    1       3.00         50\n    2       2.00         38\n    3       1.50         25\n"
         "    4       1.25         13\n"},
        // County one-day Swiss: Int(9 / 6) = 1 place of roundUp(4 / 24 + 0.5, 0.5) = 1.00; 6 boards a
        // match: roundUp(6 / 29) = 0.21 a win, 0.11 a draw.
        {"CG", "    1       1.00           \n\nGreen Pts per Match Won 0.21, per Match Drawn 0.11\n"},
    };
    for (const auto& c : cases) {
        // --print takes a scale code and prints its table for this event's 4 tables.
        r = me.run({"mpscale", slot, "--print", c.code});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(" - 4 Tables\n\n" + head + c.rows), std::string::npos) << c.code << "\n"
                                                                                    << r.out;
    }
    // Five awards for four tables is accepted when stored, yet --print refuses it with exit 1.
    ASSERT_EQ(me.run({"mpscale", slot, "--set", "NumberOfAwards=5", "TopLocalAward=50"}).code, 0);
    r = me.run({"mpscale", slot, "--print", "EB"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Invalid Masterpoint Scale - NumPlaces too large\n");
    // An unknown scale code ends with a nonzero exit.
    EXPECT_NE(me.run({"mpscale", slot, "--print", "XX"}).code, 0);
}
