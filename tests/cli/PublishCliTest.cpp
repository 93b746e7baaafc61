// publish from the command line: the files written from a finished demonstration event agree with what
// the standings and the reports show.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "app/TextUtil.h"
#include "support/CliRun.h"
#include "support/LocalServer.h"
#include "support/LocalServices.h"

using namespace kestrova;
using kestrova::test::runCli;
namespace fs = std::filesystem;

namespace {
/// A finished demonstration event of nine teams (a triple every round) with a club number; gives its
/// slot.
std::string demo(const fs::path& home, const std::string& boards = "2") {
    // The club number is stored under a section named after the home path before the demo event is
    // created.
    EXPECT_EQ(runCli(home, {"settings", "set", home.string(), "Event Details", "ClubEBUNumber", "4321"}).code,
              0);
    const auto r = runCli(home, {"demo", "--teams", "9", "--rounds", "3", "--boards", boards});
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    // The slot comes from the demo's "Event N:" line; if the line is missing, m[1] is unmatched
    // and an empty string is returned after the failed EXPECT.
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Event (\\d+):")));
    return m[1];
}
}  // namespace

TEST(PublishCli, TheResultsFileCarriesTheStandingsAndEveryMatch) {
    test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = demo(home);
    const fs::path file = dir / "event.xml";
    auto r = runCli(home, {"publish", "usebio", slot, "--out", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // rfind at position 0 is a starts-with test: the output must open by naming the file written.
    EXPECT_EQ(r.out.rfind("Wrote " + file.string() + "\n", 0), 0u) << r.out;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const auto session = doc.child("USEBIO").child("EVENT").child("SESSION");

    // Place and VPs of every team, as the standings give them.
    std::map<std::string, std::pair<std::string, std::string>> fromStandings, fromFile;
    // Rows with more than 3 cells other than the heading give team to (place, VPs): cell 0 is the
    // place, 1 the team, 2 the VPs.
    for (const auto& line : app::split(runCli(home, {"standings", slot, "--format", "csv"}).out, '\n')) {
        const auto f = app::split(line, ',');
        // A shared place is kept text in CSV by an apostrophe before it.
        if (f.size() > 3 && f[0] != "Place")
            fromStandings[f[1]] = {f[0].substr(f[0][0] == '\'' ? 1 : 0), f[2]};
    }
    // The file's TEAM_ID, PLACE and TOTAL_SCORE give the same map for comparison.
    for (auto team : session.child("PARTICIPANTS").children("TEAM"))
        fromFile[team.attribute("TEAM_ID").value()] = {team.child_value("PLACE"),
                                                       team.child_value("TOTAL_SCORE")};
    EXPECT_EQ(fromFile, fromStandings);
    EXPECT_EQ(fromFile.size(), 9u);

    // Every match result of the match scores report, each pairing of a triple once.
    std::set<std::string> fromReport, matches;
    // A row holds a table number, two teams and a score "x - y"; ROUND lines set the round for the
    // rows below them.
    const std::regex row(R"(^\s+\d+\s+(\d+)\s+(\d+)\s+(\d+) - (\d+)\s*$)");
    int round = 0;
    for (const auto& line : app::split(
             runCli(home, {"report", slot, "match-scores", "--results-only", "--out", "-"}).out, '\n')) {
        std::smatch m;
        if (line.rfind("ROUND ", 0) == 0) round = std::stoi(line.substr(6));
        if (!std::regex_match(line, m, row)) continue;
        const int a = std::stoi(m[1]), b = std::stoi(m[2]);
        const std::string va = m[3], vb = m[4];
        // Keys put the lower team first and swap the scores with it, so a match printed from
        // either side gives one key and the set holds it once.
        fromReport.insert(std::to_string(round) + ":" +
                          (a < b ? m[1].str() + "-" + m[2].str() + " " + va + "-" + vb
                                 : m[2].str() + "-" + m[1].str() + " " + vb + "-" + va));
    }
    for (auto match : session.children("MATCH")) {
        const int a = std::stoi(match.child_value("TEAM")), b = std::stoi(match.child_value("OPPOSING_TEAM"));
        const std::string va = match.child_value("TEAM_SCORE"), vb = match.child_value("OPPOSING_TEAM_SCORE");
        // The file's matches are keyed exactly as the report's rows are.
        matches.insert(std::string(match.child_value("ROUND_NUMBER")) + ":" +
                       (a < b ? std::to_string(a) + "-" + std::to_string(b) + " " + va + "-" + vb
                              : std::to_string(b) + "-" + std::to_string(a) + " " + vb + "-" + va));
        // Every board of the match with both rooms' results.
        for (auto board : match.children("BOARD"))
            EXPECT_EQ(std::distance(board.children("TRAVELLER_LINE").begin(),
                                    board.children("TRAVELLER_LINE").end()),
                      2);
    }
    EXPECT_EQ(matches, fromReport);
    // At least 12 distinct matches across the three rounds.
    EXPECT_GE(matches.size(), 12u);
}

TEST(PublishCli, TheNationalFileGoesToTheXmlFolderWithItsReport) {
    test::TempDir dir;
    const auto home = dir / "data";
    const std::string slot = demo(home);
    // publish nbo picks its own file name, prints it with a report, and saves that report under
    // P2P.
    auto r = runCli(home, {"publish", "nbo", slot});
    ASSERT_EQ(r.code, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("Wrote (.*\\.xml)\n")));
    EXPECT_TRUE(fs::exists(m[1].str()));
    EXPECT_TRUE(fs::exists(home / "P2P" / "UMSReport.txt"));
    // The report echoes the club number that demo() stored.
    EXPECT_NE(r.out.find("CLUB NUMBER        4321"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EBU CHARGE CODE    "), std::string::npos);

    // Refusals: no such event, and a version that does not exist.
    EXPECT_EQ(runCli(home, {"publish", "usebio", "77"}).code, 1);
    EXPECT_NE(runCli(home, {"publish", "usebio", slot, "--version", "2.0"}).code, 0);
}

// Twelve boards earn masterpoints: the file carries each team's award as the masterpoints command
// shows it, green points in hundredths and local points as the rank award.
TEST(PublishCli, TheNationalFileCarriesEachTeamsMasterpoints) {
    test::TempDir dir;
    const auto home = dir / "data";
    // Four boards a round over three rounds gives the twelve boards the awards need.
    const std::string slot = demo(home, "4");
    // Two scales in turn: each is set, then the command's table and the results file are compared.
    for (const char* scale : {"CG", "A"}) {
        ASSERT_EQ(runCli(home, {"mpscale", slot, "--set", std::string("Scale=") + scale}).code, 0);
        std::map<std::string, std::pair<std::string, std::string>> fromCommand, fromFile;
        // A row of place (a shared place may start with "="), team, green points with two decimals
        // and local points.
        const std::regex row(R"(^\s*=?\d+\s+(\d+)\s+(\d+)\.(\d\d)\s+(\d+)\s*$)");
        for (const auto& line : app::split(runCli(home, {"masterpoints", slot}).out, '\n')) {
            std::smatch m;
            if (!std::regex_match(line, m, row)) continue;
            // Green points become hundredths by joining the digits: 1.42 gives 142 and 0.21 gives
            // 21; a zero award becomes an empty string, as does a local award of 0.
            const int green = std::stoi(m[2].str() + m[3].str());
            fromCommand[m[1]] = {green > 0 ? std::to_string(green) : "", m[4] != "0" ? m[4].str() : ""};
        }
        const fs::path file = dir / (std::string(scale) + ".xml");
        auto r = runCli(home, {"publish", "usebio", slot, "--out", file.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str()));
        const auto event = doc.child("USEBIO").child("EVENT");
        EXPECT_STREQ(event.child_value("MPS_AWARDED_FLAG"), "Y");
        // The command lists the teams with an award; the file gives the others none.
        for (auto team : event.child("SESSION").child("PARTICIPANTS").children("TEAM")) {
            std::pair<std::string, std::string> awards;
            // A MASTER_POINTS element of type GREEN fills the first of the pair, any other type
            // the second.
            for (auto mp : team.children("MASTER_POINTS"))
                (std::string(mp.child_value("MASTER_POINT_TYPE")) == "GREEN" ? awards.first : awards.second) =
                    mp.child_value("MASTER_POINTS_AWARDED");
            // Teams with neither award are left out, just as the command's table leaves them out.
            if (!awards.first.empty() || !awards.second.empty())
                fromFile[team.attribute("TEAM_ID").value()] = awards;
        }
        EXPECT_EQ(fromFile, fromCommand) << scale;
        EXPECT_GE(fromCommand.size(), 3u) << scale;
        // With a scale set, the national report never says that nothing was awarded.
        EXPECT_EQ(runCli(home, {"publish", "nbo", slot}).out.find("No Masterpoints Awarded"),
                  std::string::npos);
    }
    // Without a scale nothing is awarded and the file says so.
    ASSERT_EQ(runCli(home, {"mpscale", slot, "--set", "Scale=No"}).code, 0);
    const fs::path file = dir / "none.xml";
    auto r = runCli(home, {"publish", "usebio", slot, "--out", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    EXPECT_STREQ(doc.child("USEBIO").child("EVENT").child_value("MPS_AWARDED_FLAG"), "N");
    // The XPath //MASTER_POINTS searches the whole document, not only the teams.
    EXPECT_TRUE(doc.select_node("//MASTER_POINTS").node().empty());
    EXPECT_NE(runCli(home, {"publish", "nbo", slot}).out.find("No Masterpoints Awarded"), std::string::npos);
}

// The results file and the live ranks sent to a local server standing in for the results pages service.
TEST(PublishCli, ResultsPagesUploadsSayWhatWasSentAndWhere) {
    test::TempDir dir;
    const auto home = dir / "data";
    const fs::path site = dir / "site";
    // The server saves each request body in site/posted.txt and replies with the text of
    // site/answer.txt.
    test::LocalServer server(site, true);
    // port() is 0 when the server could not start.
    ASSERT_GT(server.port(), 0) << "python3 and openssl must be installed";
    // The CLI is told to trust the server's certificate through the CA file setting.
    ASSERT_EQ(runCli(home, {"settings", "set", "Vortell", "Internet", "CAFile", server.certificate()}).code,
              0);
    // Club and password go in the section named after home; the password must never appear in any
    // output.
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"BridgeWebsClub", "myclub"}, {"BridgeWebsCode", "s3cret"}})
        ASSERT_EQ(runCli(home, {"settings", "set", home.string(), "Event Details", key, value}).code, 0);
    ASSERT_EQ(runCli(home, {"settings", "set", "Wex", "BridgeWebs", "Address", server.url("api.cgi")}).code,
              0);
    const std::string slot = demo(home);
    // Reads the last request and deletes it, so each check sees only the request just made.
    auto posted = [&] {
        const std::string s = test::fileBytes(site / "posted.txt");
        fs::remove(site / "posted.txt");
        return s;
    };

    std::ofstream(site / "answer.txt") << "Upload Successful";
    // --calendar 7 becomes the event id field of the posted form.
    auto r = runCli(home, {"publish", "bridgewebs", slot, "--calendar", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Sent the results to " + server.url("api.cgi?club=myclub") + " (calendar entry 7)"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("s3cret"), std::string::npos);
    std::string body = posted();
    // The form body is percent-encoded, which is why the checks below search for encoded text.
    EXPECT_NE(body.find("club=myclub&password=s3cret&filename="), std::string::npos);
    EXPECT_NE(body.find("&event%5Fid=7"), std::string::npos);
    EXPECT_NE(body.find("%23Travellers"), std::string::npos) << "the boards go with the results";
    // After a successful upload, the events list marks the event as uploaded.
    EXPECT_NE(runCli(home, {"events", "list"}).out.find(" B "), std::string::npos) << "marked as uploaded";

    // --xml sends the results as an XML document in the data field.
    r = runCli(home, {"publish", "bridgewebs", slot, "--xml"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(posted().find("data=%3C%3Fxml"), std::string::npos);

    std::ofstream(site / "answer.txt") << "message = Successful";
    // Live ranks go up as an HTML page named in the form.
    r = runCli(home, {"publish", "live-ranks", slot});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Uploaded to Bridgewebs in "), std::string::npos);
    EXPECT_NE(posted().find("filename=LiveRanks%2Ehtml&data=%3C"), std::string::npos);

    // Refused by the service, and nobody there: exit 1 with the reason, never the password.
    std::ofstream(site / "answer.txt") << "message = Failed: wrong password";
    // A reply reporting a failure fails the command, and the reply is shown on stderr.
    r = runCli(home, {"publish", "bridgewebs", slot});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("message = Failed: wrong password"), std::string::npos) << r.err;
    ASSERT_EQ(
        runCli(home, {"settings", "set", "Wex", "BridgeWebs", "Address", "http://127.0.0.1:1/api.cgi"}).code,
        0);
    // With nothing answering at the new address, the command names the host and port it tried.
    r = runCli(home, {"publish", "live-ranks", slot});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("127.0.0.1:1"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);

    // The scrolling page under its own spelling.
    r = runCli(home, {"publish", "scroll", slot, "ranks", "--out", (dir / "ranks.htm").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream page(dir / "ranks.htm");
    std::stringstream p;
    p << page.rdbuf();
    EXPECT_NE(p.str().find("beginscroll"), std::string::npos);
}

// A file by FTP and the event's data by mail, to servers started here; their failures exit 1 with the
// reason and never show a password.
TEST(PublishCli, FtpAndMailSayWhatWasSentAndWhere) {
    test::TempDir dir;
    const auto home = dir / "data";
    // One certificate serves both servers, and its file is also set as the CA file below.
    test::TestCertificate cert(dir / "cert");
    ASSERT_FALSE(cert.cert.empty());
    // An FTP server rooted at dir/ftp for user club, with the permission string shown.
    test::FtpServer ftp(dir / "ftp", "club", "ftp-secret", "elradfmw", cert.both);
    // The SMTP server saves each message it receives as mailN.eml under dir/box, counting from 0,
    // so the order of the sends below matters.
    test::SmtpServer smtp(dir / "box", cert, "club", "smtp-secret");
    ASSERT_GT(ftp.port(), 0) << "python3-pyftpdlib must be installed";
    ASSERT_GT(smtp.port(), 0) << "python3-aiosmtpd must be installed";
    // Writes one setting to the Vortell file; each must be stored with exit 0.
    auto set = [&](const std::string& section, const std::string& key, const std::string& value) {
        ASSERT_EQ(runCli(home, {"settings", "set", "Vortell", section, key, value}).code, 0);
    };
    const std::string slot = demo(home);
    set("Internet", "CAFile", cert.cert);
    set("FTP", "Server", "127.0.0.1:" + std::to_string(ftp.port()));
    set("FTP", "User", "club");
    set("Email", "SMTP", "127.0.0.1");
    set("Email", "Port", std::to_string(smtp.port()));
    set("Email", "UserName", "club");
    set("Email", "FromAddress", "scorer@club.example");
    set("Email", "chkRemoteServer", "1");
    set("Email", "chkAuthorisation", "1");
    const fs::path page = dir / "Ranks 1.htm";
    std::ofstream(page) << "<html>ranks</html>";

    // The FTP password comes from the environment, not from the settings.
    setenv("KESTROVA_FTP_PASSWORD", "ftp-secret", 1);
    // --to gives the remote path, and its missing folder is created on the way.
    auto r = runCli(home, {"publish", "ftp", page.string(), "--to", "results/ranks.htm"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Sent " + page.string() + " to ftp://127.0.0.1:" + std::to_string(ftp.port()) +
                         "/results/ranks.htm\n");
    EXPECT_TRUE(fs::exists(dir / "ftp" / "results" / "ranks.htm")) << "the folder made on the way";
    // Without --to the file keeps its own name at the FTP root.
    r = runCli(home, {"publish", "ftp", page.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "ftp" / "Ranks 1.htm"));
    setenv("KESTROVA_FTP_PASSWORD", "wrong-secret", 1);
    r = runCli(home, {"publish", "ftp", page.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("127.0.0.1:" + std::to_string(ftp.port())), std::string::npos) << r.err;
    // Searching for "secret" covers both the right and the wrong password.
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
    // Unset so later runs do not inherit the password.
    unsetenv("KESTROVA_FTP_PASSWORD");

    setenv("KESTROVA_SMTP_PASSWORD", "smtp-secret", 1);
    // data mails the event's data file as an attachment to the given address.
    r = runCli(home, {"publish", "mail", slot, "data", "--to", "county@club.example"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Sent \"Demonstration Swiss Single Swiss Teams Event\" to county@club.example "
                         "through smtp://127.0.0.1:"),
              std::string::npos)
        << r.out;
    std::ifstream in(dir / "box" / "mail0.eml", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_NE(got.str().find("RCPT county@club.example"), std::string::npos);
    EXPECT_NE(got.str().find("filename=\"WexEvents" + slot + ".dat\""), std::string::npos);
    // Without --to and with no player who takes the results, there is no recipient and the command
    // exits 1.
    r = runCli(home, {"publish", "mail", slot, "results"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No valid Recipient Email Address found?"), std::string::npos) << r.err;
    // A player who always takes the results; the page without the match scores when they are unticked.
    ASSERT_EQ(runCli(home, {"players", "add", "FirstName=Ann", "Surname=Able", "Email=ann@club.example",
                            "EmailResults=2"})
                  .code,
              0);
    ASSERT_EQ(runCli(home, {"settings", "set", "Wex", "EmailResults", "chkScorecards", "0"}).code, 0);
    r = runCli(home, {"publish", "mail", slot, "results"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::smatch pageMatch;
    // The path of the results page that was sent is printed on its own indented line.
    ASSERT_TRUE(std::regex_search(r.out, pageMatch, std::regex("  (.*Results" + slot + "-.*\\.htm)\n")))
        << r.out;
    std::ifstream pageIn(pageMatch[1].str());
    std::stringstream pageText;
    pageText << pageIn.rdbuf();
    EXPECT_NE(pageText.str().find("name=Travellers"), std::string::npos);
    EXPECT_EQ(pageText.str().find("name=MatchScores"), std::string::npos);
    // The second message the server received, after the data mail.
    std::ifstream mail1(dir / "box" / "mail1.eml", std::ios::binary);
    std::stringstream mail1Text;
    mail1Text << mail1.rdbuf();
    EXPECT_NE(mail1Text.str().find("RCPT ann@club.example"), std::string::npos);
    EXPECT_NE(mail1Text.str().find("Subject: Demonstration Swiss Results "), std::string::npos);

    // The SBU's MEMPAD file of a Scottish event: only for the SBU, once written, to the masterpoint
    // mailbox.
    r = runCli(home, {"events", "create", "--country", "Scotland", "--teams", "8", "--rounds", "3"});
    std::smatch created;
    ASSERT_TRUE(std::regex_search(r.out, created, std::regex("Multi Event (\\d+)"))) << r.out << r.err;
    const std::string scottish = created[1];
    // Refused with exit 1 while the national body setting is not the one the file is for.
    r = runCli(home, {"publish", "mail", scottish, "mempad"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "The MEMPAD file is the SBU's: the NBO setting is EBU\n");
    set("Members", "NBO", "SBU");
    set("Email", "MPMailbox", "mempad@sbu.example");
    // With the setting and the mailbox in place, the mail still needs the file that publish nbo
    // writes.
    r = runCli(home, {"publish", "mail", scottish, "mempad"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Masterpoint File does not exist?\n");
    // Writing the national file for the Scottish event creates the MEMPAD file the next mail
    // sends.
    r = runCli(home, {"publish", "nbo", scottish});
    ASSERT_EQ(r.code, 0) << r.err;
    std::smatch written;
    ASSERT_TRUE(std::regex_search(r.out, written, std::regex("Wrote (.*WexXML-[^\n]*\\.xml)\n"))) << r.out;
    r = runCli(home, {"publish", "mail", scottish, "mempad"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(" MEMPAD File\" to mempad@sbu.example through smtp://127.0.0.1:"), std::string::npos)
        << r.out;
    std::ifstream mail2(dir / "box" / "mail2.eml", std::ios::binary);
    std::stringstream mail2Text;
    mail2Text << mail2.rdbuf();
    EXPECT_NE(mail2Text.str().find("RCPT mempad@sbu.example"), std::string::npos);
    EXPECT_NE(mail2Text.str().find("Subject: Wex"), std::string::npos);
    // The attachment is the very file publish nbo just wrote.
    EXPECT_NE(mail2Text.str().find("filename=\"" + fs::path(written[1].str()).filename().string() + "\""),
              std::string::npos)
        << mail2Text.str().substr(0, 2000);

    // A wrong SMTP password fails the send without echoing either password.
    setenv("KESTROVA_SMTP_PASSWORD", "wrong-secret", 1);
    r = runCli(home, {"publish", "mail", slot, "data", "--to", "county@club.example"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
    unsetenv("KESTROVA_SMTP_PASSWORD");
}

// The player database to and from the results pages service.
TEST(PublishCli, PlayerDatabaseUpAndDown) {
    test::TempDir dir;
    const auto home = dir / "data";
    const fs::path site = dir / "site";
    test::LocalServer server(site, true);
    ASSERT_GT(server.port(), 0);
    ASSERT_EQ(runCli(home, {"settings", "set", "Vortell", "Internet", "CAFile", server.certificate()}).code,
              0);
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"BridgeWebsClub", "myclub"}, {"BridgeWebsCode", "s3cret"}})
        ASSERT_EQ(runCli(home, {"settings", "set", home.string(), "Event Details", key, value}).code, 0);
    ASSERT_EQ(runCli(home, {"settings", "set", "Wex", "BridgeWebs", "Address", server.url("api.cgi")}).code,
              0);
    const std::string slot = demo(home);

    std::ofstream(site / "answer.txt") << "message = Upload Successful";
    auto r = runCli(home, {"publish", "players", slot, "upload"});
    // Nothing is sent while the database is empty.
    EXPECT_EQ(r.code, 1) << "an empty database is not sent";
    EXPECT_NE(r.err.find("Player Database Empty!"), std::string::npos) << r.err;
    ASSERT_EQ(runCli(home, {"players", "add", "FirstName=Ann", "Surname=Able", "NBONumber=1234"}).code, 0);
    r = runCli(home, {"publish", "players", slot, "upload"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Bridgewebs File Upload Successful"), std::string::npos) << r.out;
    std::ifstream in(site / "posted.txt", std::ios::binary);
    std::stringstream posted;
    posted << in.rdbuf();
    // The posted database is CSV with quoted fields and CRLF line ends, percent-encoded within the
    // form.
    EXPECT_NE(posted.str().find("%0D%0A%221234%22%2C%22Ann%22%2C%22Able%22"), std::string::npos)
        << posted.str();

    // The reply's data holds comma-separated rows split by ~, a heading row first.
    std::ofstream(site / "answer.txt")
        << "Download Successful data = FIRSTNAME,SURNAME,EBU~Bob,Baker,777~Cy,Cole,888~ message = done";
    r = runCli(home, {"publish", "players", slot, "download"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto list = runCli(home, {"players", "list"});
    EXPECT_NE(list.out.find("Baker"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("Able"), std::string::npos) << "the list replaces the database";
    // The replaced database is kept as OldWexMembers.dat beside the new one.
    EXPECT_TRUE(fs::exists(home / "OldWexMembers.dat"));

    std::ofstream(site / "answer.txt") << "message = Bad password";
    // A failed reply ends with exit 1 and leaves the database as it was.
    r = runCli(home, {"publish", "players", slot, "download"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(runCli(home, {"players", "list"}).out.find("Baker"), std::string::npos) << "kept as it was";
}

// An http address for the results pages: the club's password is not sent until the setting allows
// it, and then the command says it went unencrypted.
TEST(PublishCli, APasswordGoesOverHttpOnlyWhenTheSettingSaysSo) {
    test::TempDir dir;
    const auto home = dir / "data";
    const fs::path site = dir / "site";
    // This server is reached over plain http, and no CA file is set.
    test::LocalServer server(site);
    ASSERT_GT(server.port(), 0);
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"BridgeWebsClub", "myclub"}, {"BridgeWebsCode", "s3cret"}})
        ASSERT_EQ(runCli(home, {"settings", "set", home.string(), "Event Details", key, value}).code, 0);
    ASSERT_EQ(runCli(home, {"settings", "set", "Wex", "BridgeWebs", "Address", server.url("api.cgi")}).code,
              0);
    const std::string slot = demo(home);
    std::ofstream(site / "answer.txt")
        << "Download Successful data = FIRSTNAME,SURNAME,EBU~Bob,Baker,777~ message = done";

    // Refused before anything is sent, with exit 1 and the name of the setting that allows it.
    auto r = runCli(home, {"publish", "players", slot, "download"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the password would be sent unencrypted; it is sent so only when the setting "
                         "Vortell/Internet/PlainHTTP is 1"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
    EXPECT_FALSE(fs::exists(site / "posted.txt")) << "nothing was sent";

    // Turning on PlainHTTP is the only change between the refused run and the one that sends.
    ASSERT_EQ(runCli(home, {"settings", "set", "Vortell", "Internet", "PlainHTTP", "1"}).code, 0);
    r = runCli(home, {"publish", "players", slot, "download"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Once allowed, the command warns on stderr naming the address and still exits 0.
    EXPECT_EQ(r.err, "Warning: the password for " + server.url("api.cgi?club=myclub") +
                         " is sent unencrypted (allowed by Vortell/Internet/PlainHTTP)\n");
    EXPECT_NE(test::fileBytes(site / "posted.txt").find("password=s3cret"), std::string::npos);
}
