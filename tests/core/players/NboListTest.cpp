// The player database brought up to date from the NBO's member list and the grading service, and the
// transfers behind them against a web server the test starts on 127.0.0.1.
#include <gtest/gtest.h>
#include <utime.h>

#include <fstream>

#include "app/Settings.h"
#include "players/NboList.h"
#include "players/PlayerDatabase.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::players;
using kestrova::test::fileBytes;
using kestrova::test::LocalServer;
using kestrova::test::ScriptedPrompter;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The parent folders are created first, and the binary mode writes line ends exactly as given.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

MemberRecord player(const std::string& first, const std::string& surname, const std::string& number = "") {
    MemberRecord r = initialiseMember();
    r.FirstName = first;
    r.Surname = surname;
    r.NBONumber = number;
    return r;
}

// A temporary folder serves as the program folder, with Reports under it and the players file in
// it. The NBO code is fixed so messages and layouts use its names.
struct Fixture {
    TempDir dir;
    ScriptedPrompter prompter;
    app::MemorySettingsStore settings;
    app::Context ctx{settings};
    MembersFile file{dir / "Members.dat"};
    Fixture() {
        ctx.programFolder = dir.path();
        ctx.reportsFolder = dir / "Reports";
        ctx.nbo = "EBU";
    }
};

// Builds the XML body the grade service returns for one member, carrying a GradeBand and a Grade
// element.
std::string grade(const std::string& band, const std::string& g) {
    return "<?xml version=\"1.0\"?><response><GradeBand>" + band + "</GradeBand><Grade>" + g +
           "</Grade></response>";
}

}  // namespace

TEST(NboList, CandidatesComeBestMatchFirst) {
    const std::string list =
        "100,Jo,Smith\n"
        "200,Johnny,Smith\n"
        "300,John,Smith\n"
        "400,Joh,Smith\n"
        "500,Jane,Smith\n"
        "600,Bill,Smith\n"
        "12345,Someone,Else\n"
        "700,John,Jones\n";
    // Each candidate is listed as number:matchType, where lower is better. The player's "012345"
    // matches the list's "12345" without its zero and comes first. The Smiths follow in the order
    // shown, and John Jones, with another surname and number, is not a candidate.
    const auto c = matchCandidates("EBU", player("John", "SMITH", "012345"), list);
    std::vector<std::string> order;
    for (auto& x : c) order.push_back(x.number + ":" + std::to_string(x.matchType));
    EXPECT_EQ(order,
              (std::vector<std::string>{"12345:0", "300:1", "200:2", "400:3", "100:4", "500:5", "600:6"}));
    // Without a number and with no surname in the list, there are no candidates.
    EXPECT_TRUE(matchCandidates("EBU", player("John", "Brown"), list).empty());
}

TEST(NboList, EachNboLayoutFillsItsColumns) {
    const MemberRecord p = player("Ann", "Able");
    auto ebu = matchCandidates("EBU", p, "0042,Ann,Able,YOR,York,9199\n");
    ASSERT_EQ(ebu.size(), 1u);
    // Leading zeros are dropped from the number, the county code is expanded to a county name, and
    // the last field gives both a rank code and a title.
    EXPECT_EQ(ebu[0].number, "42");
    EXPECT_EQ(ebu[0].county, "Yorkshire");
    EXPECT_EQ(ebu[0].town, "York");
    EXPECT_EQ(ebu[0].rankTitle, "1* Premier Tourn Master");
    EXPECT_EQ(ebu[0].rankCode, 9199);
    // In this layout the fifth field holds the town as its first word and the rank title after the
    // spaces.
    auto sbu = matchCandidates("SBU", p, "42,Ann,Able,Lothian,EDI   Senior Master\n");
    EXPECT_EQ(sbu[0].county, "Lothian");
    EXPECT_EQ(sbu[0].town, "EDI");
    EXPECT_EQ(sbu[0].rankTitle, "Senior Master");
    auto wbu = matchCandidates("WBU", p, "42,Ann,Able,Gwent,,Cardiff\n");
    EXPECT_EQ(wbu[0].county, "Gwent");
    EXPECT_EQ(wbu[0].town, "Cardiff");
    // In this layout the sixth field is taken as the town only when a seventh field follows it.
    EXPECT_EQ(matchCandidates("SCBA", p, "42,Ann,Able,,,Town\n")[0].town, "");
    EXPECT_EQ(matchCandidates("SCBA", p, "42,Ann,Able,,,Town,x\n")[0].town, "Town");
}

// Record 1, "Jon Smith", has no number; record 2 holds number 42. The candidate is saved onto
// record 1.
TEST(NboList, SavingACandidateAsksWhichNameAndWhichRecordKeepsANumber) {
    Fixture f;
    f.file.addMember(player("Jon", "Smith"));
    f.file.addMember(player("Other", "Holder", "42"));
    Candidate c;
    c.first = "John";
    c.surname = "Smith";
    c.number = "0099";
    c.county = "Kent";
    c.rankCode = 13000;
    c.rankNumeric = true;
    auto save = [&f, &c](const OptionChoice& choose) {
        return app::runAsking(f.prompter,
                              [&](const app::Answers& a) {
                                  return saveCandidate(f.ctx, f.file, 1, c, nullptr, choose, a);
                              })
            .outcome;
    };
    // Cancel changes nothing.
    const std::string untouched = fileBytes(f.file.path());
    // Cancel on the name question declines the save and leaves the file byte for byte as before.
    f.prompter.answer(app::Answer::Cancel);
    EXPECT_TRUE(save({}).wasDeclined());
    EXPECT_EQ(fileBytes(f.file.path()), untouched);
    // No keeps "Jon" but still writes the candidate's number without its leading zeros, its county
    // and its rank.
    f.prompter.no();  // keep the record's own name
    ASSERT_TRUE(save({}));
    EXPECT_EQ(f.prompter.questions().back(),
              "Set \"John Smith\" rather than \"Jon Smith\" as the player name ?");
    // Yes, No and Cancel, Yes preselected.
    EXPECT_EQ(f.prompter.shown.back().buttons, app::Buttons::YesNoCancel);
    EXPECT_EQ(f.prompter.shown.back().preselected, app::Answer::Yes);
    MemberRecord r = *f.file.readRecord(1);
    EXPECT_EQ(r.FirstName, "Jon");
    EXPECT_EQ(r.NBONumber, "99");
    EXPECT_EQ(r.County, "Kent");
    EXPECT_EQ(r.MPRank, 7);
    EXPECT_EQ(r.StratLevel, "D");  // position 7 is below StratD (13)

    // The number belongs to record 2: option 3 moves the player there with the list's name.
    c.number = "42";
    std::string heading;
    // The chooser gets the heading and four option texts. Returning 3 takes the third, which
    // overwrites record 2 with the list's name and removes record 1.
    auto choose = [&](const std::string&, const std::string& h, const std::array<std::string, 4>& o) {
        heading = h + " | " + o[2];
        return 3;
    };
    app::Outcome o = save(choose);
    ASSERT_TRUE(o) << o.message;
    EXPECT_EQ(heading,
              "EBU Number 42 is already allocated to Other Holder (Record 2) in the Player Database | "
              "Overwrite Record 2 details for John Smith (Name in EBU File)");
    EXPECT_FALSE(f.file.readRecord(1));
    EXPECT_EQ(f.file.readRecord(2)->fullName(), "John Smith");
    // Closing the choice changes nothing.
    f.file.addMember(player("Third", "Smith"));
    const std::string before = fileBytes(f.file.path());
    // A chooser returning 0, as when it is closed, declines the save and writes nothing.
    EXPECT_TRUE(save([](auto&&...) { return 0; }).wasDeclined());
    EXPECT_EQ(fileBytes(f.file.path()), before);
}

TEST(NboList, UpdatingEveryPlayerReportsThoseNotInTheList) {
    Fixture f;
    f.file.addMember(player("Ann", "Able", "42"));
    MemberRecord kept = player("Bob", "Baker", "43");
    kept.County = "Devon";
    kept.MPRank = 20;
    f.file.addMember(kept);
    f.file.addMember(player("Cat", "Cole", "44"));
    UpdateAllOptions o;
    o.strat.setHandicaps = false;
    std::vector<std::string> log;
    app::Outcome out =
        updateAllPlayers(f.ctx, f.file, "42,Ann,Able,YOR,York,9500\r\n43,Bob,Baker,,,\r\n", o, nullptr, log);
    ASSERT_TRUE(out) << out.message;
    EXPECT_EQ(f.file.readRecord(1)->County, "Yorkshire");
    EXPECT_EQ(f.file.readRecord(1)->MPRank, 19);
    EXPECT_EQ(f.file.readRecord(1)->StratLevel, "C");
    // A line without county or rank keeps what the record held.
    EXPECT_EQ(f.file.readRecord(2)->County, "Devon");
    EXPECT_EQ(f.file.readRecord(2)->MPRank, 20);
    // The missing player is logged with the name padded to a fixed width, and the same text is
    // also written to Reports/Temp.tmp.
    EXPECT_EQ(
        log,
        (std::vector<std::string>{"Cat Cole                   EBU No 44 not in downloaded EBU Database"}));
    EXPECT_NE(fileBytes(f.dir / "Reports" / "Temp.tmp").find("Cat Cole"), std::string::npos);
    // Raising the C threshold makes the strat ranks inconsistent, and the update returns this
    // error.
    o.strat.stratC = 60;
    EXPECT_EQ(updateAllPlayers(f.ctx, f.file, "", o, nullptr, log).message,
              "Error: Strat Level B MP Rank less than C");
}

namespace {
// An HTTPS server on a temporary folder, with the settings pointing the grade service at it,
// trusting its certificate and timing out after one second. The files below are what it serves.
struct Site {
    TempDir dir;
    LocalServer server{dir / "site", true};
    ScriptedPrompter prompter;
    app::MemorySettingsStore settings;
    app::Context ctx{settings};
    Site() {
        ctx.nbo = "EBU";
        settings.save(app::kVortell, "Members", "GradeServiceAddress", server.url(""));
        settings.save(app::kVortell, "Members", "CAFile", server.certificate());
        settings.saveInt(app::kVortell, "Members", "ServiceTimeoutSeconds", 1);
        // Grade paths carry the member number padded to eight digits, so readGrade("12345")
        // fetches .../ngs/00012345.
        write(dir / "site" / "members" / "api-3.1" / "ngs" / "00012345", grade("Queen", "57"));
        write(dir / "site" / "members" / "api-3.1" / "ngs" / "00000009",
              "<response><error>Member not found</error></response>");
        write(dir / "site" / "members" / "api-3.1" / "members",
              "<response><Members><EBU>00012345</EBU><Grade>61</Grade><GradeBand>Jack</GradeBand></Members>"
              "</response>");
        // The batch request must carry this club number and password; the wrong password below
        // gets HTTP 401.
        write(dir / "site" / "private.login", "1234:secret");
        write(dir / "site" / "list.csv", "12345,Ann,Able,YOR,York,9500\n");
    }
};
}  // namespace

TEST(GradeService, ReadsGradesOverHttpsWithTheCertificateChecked) {
    Site site;
    ASSERT_NE(site.server.port(), 0);
    GradeService service(site.settings);
    std::string error;
    auto g = service.readGrade("12345", error);
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(g->band, 6);
    EXPECT_EQ(g->grade, "57");
    // The text of a response's error element becomes the error message, and no grade is returned.
    EXPECT_FALSE(service.readGrade("9", error));
    EXPECT_EQ(error, "Member not found");
    auto all = service.readGrades("1234", "secret", error);
    ASSERT_TRUE(all) << error;
    // The batch's grades are keyed by the padded number as the response gives it.
    EXPECT_EQ(all->at("00012345").grade, "61");

    // Each failure names the address and the reason, and is never taken for a grade.
    struct Case {
        std::function<bool(std::string&)> call;
        std::string expect;
    };
    const std::string base = site.server.url("");
    // Each failure returns no value and fills the error: an HTTP failure as the address followed
    // by its status, and an empty password as a note asking for the login details.
    const std::vector<Case> failures = {
        {[&](std::string& e) { return service.readGrades("1234", "wrong", e).has_value(); },
         base + "members/api-3.1/members: HTTP status 401"},
        {[&](std::string& e) { return service.readGrades("1234", "", e).has_value(); },
         "Please set Club Number & Password above"},
        {[&](std::string& e) { return service.readGrade("777", e).has_value(); },
         base + "members/api-3.1/ngs/00000777: HTTP status 404"},
    };
    for (const auto& c : failures) {
        std::string e;
        EXPECT_FALSE(c.call(e));
        EXPECT_EQ(e, c.expect);
    }
    // Without the test's certificate trusted, the server is refused.
    app::MemorySettingsStore untrusting;
    // Without CAFile the test server's certificate is not trusted. The refusal still gives no
    // grade, and its message starts with the address.
    untrusting.save(app::kVortell, "Members", "GradeServiceAddress", base);
    EXPECT_FALSE(GradeService(untrusting).readGrade("12345", error));
    EXPECT_EQ(error.rfind(base, 0), 0u) << error;
}

TEST(DownloadNBOList, WarnsOnlyWhenTheListPublishedIsLater) {
    struct Case {
        std::string downloaded, published;
        bool warns;
    };
    for (const auto& c : std::vector<Case>{{"2012-01-01", "2026-03-04 05:06:07", true},
                                           {"2026-03-04 05:06:07", "2026-03-04 05:06:07", false},
                                           {"2026-03-05 00:00:00", "2026-03-04 05:06:07", false},
                                           {"2026-03-04 05:06:07", "", false}}) {
        // The warning has four lines only when the published time is later than the download. An
        // equal or earlier time, or an empty published time, gives none.
        const auto lines = listOutOfDateWarning(c.downloaded, c.published);
        if (!c.warns) {
            EXPECT_TRUE(lines.empty()) << c.downloaded << " / " << c.published;
            continue;
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"Warning:", "EBU Member List out of date ",
                                                   "Downloaded " + c.downloaded, " Updated " + c.published}));
    }
}

TEST(DownloadNBOList, KeepsTheOldListUnlessTheWholeNewOneArrived) {
    Site site;
    ASSERT_NE(site.server.port(), 0);
    const fs::path target = site.dir / "temp" / "EBUMembersList.csv";
    write(target, "old list\n");
    struct Case {
        std::string path, reason;
    };
    for (const auto& c :
         std::vector<Case>{{"nothing.csv", "HTTP status 404"}, {"truncated", ""}, {"slow/5", ""}}) {
        const std::string address = site.server.url(c.path);
        site.settings.save(app::kVortell, "Members", memberListKey("EBU"), address);
        app::Outcome o = app::runAsking(
            site.prompter, [&](const app::Answers& a) { return downloadNBOList(site.ctx, "EBU", target, a); },
            app::Answers{{"wbu", false}});
        EXPECT_FALSE(o.ok) << c.path;
        // Every failure message starts with the NBO's failure line and the address, and then gives
        // the reason.
        EXPECT_EQ(o.message.rfind("EBU Members File failed to download?\n" + address + ": ", 0), 0u)
            << o.message;
        if (!c.reason.empty()) {
            EXPECT_NE(o.message.find(c.reason), std::string::npos) << o.message;
        }
        EXPECT_EQ(fileBytes(target), "old list\n") << c.path;
    }
    site.settings.save(app::kVortell, "Members", memberListKey("EBU"), site.server.url("list.csv"));
    // The list's publication time is the time its file last changed on the server.
    const std::time_t published = 1772600767;  // 2026-03-04 05:06:07 UTC
    const std::string listFile = (site.dir / "site" / "list.csv").string();
    ASSERT_TRUE(fs::exists(listFile));
    struct utimbuf times {
        published, published
    };
    // The download records this modification time as the list's publication time under the EBUTime
    // setting.
    ASSERT_EQ(utime(listFile.c_str(), &times), 0);
    auto download = [&](std::string_view nbo) {
        return app::runAsking(
            site.prompter, [&](const app::Answers& a) { return downloadNBOList(site.ctx, nbo, target, a); });
    };
    // Whether to append the WBU's list is asked before anything is downloaded.
    const auto asked = downloadNBOList(site.ctx, "EBU", target, {});
    // Run with no answers, the call stops at the WBU question and downloads nothing.
    ASSERT_TRUE(std::holds_alternative<app::Question>(asked));
    EXPECT_EQ(std::get<app::Question>(asked).text, "Append WBU Database to EBU Database?");
    EXPECT_EQ(fileBytes(target), "old list\n");
    site.prompter.no();  // no WBU list appended
    ASSERT_TRUE(download("EBU"));
    EXPECT_EQ(fileBytes(target), "12345,Ann,Able,YOR,York,9500\n");
    EXPECT_EQ(site.settings.get(app::kVortell, "Members", "EBUTime", ""), "2026-03-04 05:06:07");
    // A WBU list that fails to download is told, the EBU's kept.
    site.settings.save(app::kVortell, "Members", memberListKey("WBU"), site.server.url("nothing.csv"));
    // With Yes, a WBU download that fails is reported as a warning, but the outcome still succeeds
    // and the EBU list is kept alone.
    site.prompter.yes();
    const app::Outcome told = download("EBU");
    ASSERT_TRUE(told);
    EXPECT_EQ(told.message.rfind("Warning - WBU File failed to download\n", 0), 0u) << told.message;
    EXPECT_EQ(told.icon, app::Icon::Warning);
    EXPECT_EQ(fileBytes(target), "12345,Ann,Able,YOR,York,9500\n");
    // A WBU list appended to the EBU's.
    write(site.dir / "site" / "wbu.csv", "678,Wyn,Jones,,Cardiff\n");
    site.settings.save(app::kVortell, "Members", memberListKey("WBU"), site.server.url("wbu.csv"));
    site.prompter.yes();
    // Yes with a working WBU address appends its lines after the EBU list in the same file.
    ASSERT_TRUE(download("EBU"));
    EXPECT_EQ(fileBytes(target), "12345,Ann,Able,YOR,York,9500\n678,Wyn,Jones,,Cardiff\n");
    // An NBO without a download gets this message as its outcome.
    EXPECT_EQ(download("ABF").message, "ABF Members File Download not yet supported");
}
