// The exchange with the club's results pages: form bodies, the calendar's answer, and uploads to a
// local server that keeps what it was sent.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Settings.h"
#include "publish/BridgeWebs.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::publish;
namespace fs = std::filesystem;

// urlEncode keeps only ASCII letters and digits; every other byte, including '.', '%' and a byte
// above 0x7F, becomes '%' and two uppercase hex digits, so the single byte "\xE9" gives "%E9" and
// the CRLF pair gives "%0D%0A".
TEST(BridgeWebs, FormBodiesEncodeEveryByteButLettersAndDigits) {
    struct Case {
        std::string text, encoded;
    };
    for (const auto& c : std::vector<Case>{{"Abc123", "Abc123"},
                                           {"a b", "a%20b"},
                                           {"x&y=z", "x%26y%3Dz"},
                                           {"50%;50%", "50%25%3B50%25"},
                                           {"C:\\Wex\\a.csv", "C%3A%5CWex%5Ca%2Ecsv"},
                                           {"\r\n", "%0D%0A"},
                                           {"\xE9", "%E9"}})
        EXPECT_EQ(urlEncode(c.text), c.encoded) << c.text;

    // With a calendar event id of 0, no event_id field is added. The body keeps the order the
    // fields were added: club, password, filename, data, then the deal fields.
    FormFields f = resultsUploadForm({"myclub", "p w"}, "Wex.csv", "a;b", 0);
    EXPECT_FALSE(f.get("event_id")) << "no calendar entry chosen";
    // set matches "PASSWORD" to the existing lowercase "password" field and overwrites its value
    // without moving it, so the body below still has it second.
    f.set("PASSWORD", "new");  // replaced in place, whatever its case
    // Session 1 names its fields dealname and dealdata, while session 2 puts "deal2" in front of
    // the same names; each call appends after what is already there.
    addSessionDeals(f, 1, "s1.pbn", "d1");
    addSessionDeals(f, 2, "s2.pbn", "d2");
    EXPECT_EQ(f.body(),
              "club=myclub&password=new&filename=Wex%2Ecsv&data=a%3Bb&dealname=s1%2Epbn&dealdata=d1&"
              "deal2name=s2%2Epbn&deal2data=d2");
    // The calendar form turns the dd/mm/yyyy date into yyyymmdd, so "07/03/2025" is sent as
    // date=20250307.
    EXPECT_EQ(calendarForm({"c", "p"}, "07/03/2025").body(),
              "club=c&password=p&type=upload&transfer=events&date=20250307");
    // A day or month of one digit is padded ("7/3/2025" also gives "20250307"); a date not written
    // with slashes gives an empty string.
    EXPECT_EQ(calendarDate("7/3/2025"), "20250307");
    EXPECT_EQ(calendarDate("2025-03-07"), "");
}

// Entries are read as event_id_<number>=<title> ending at '~'. The entry with a non-numeric id is
// dropped, which leaves ids 2, 5 and 3 in the order they appear. Text after the '~' (the "x") is
// not part of the title.
TEST(BridgeWebs, CalendarEntriesComeOnlyFromASuccessfulAnswer) {
    const std::string answer =
        "message = Successful event_id_2=Club Pairs~x event_id_5=~ event_id_junk=bad~ event_id_3=Swiss "
        "Teams~";
    const auto events = parseCalendar(answer);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, 2);
    EXPECT_EQ(events[0].title, "Club Pairs");
    // calendarLines writes one line for each id from 1 up to the highest (5), with the number
    // right-aligned in four columns. Ids with no entry, and entry 5 with its empty title, read "
    // Untitled Event".
    EXPECT_EQ(calendarLines(events),
              (std::vector<std::string>{"   1  Untitled Event", "   2 Club Pairs", "   3 Swiss Teams",
                                        "   4  Untitled Event", "   5  Untitled Event"}));
    // Without the success text, well-formed entries are ignored and the list is empty.
    EXPECT_TRUE(parseCalendar("message = Failed event_id_2=Club Pairs~").empty());
}

// The upload against a local server: what it received, success only on the service's success text,
// and a failed transfer reported with the reason, never with the password.
TEST(BridgeWebs, UploadsSayWhatTheServiceAnsweredAndNeverSucceedSilently) {
    test::TempDir dir;
    const fs::path site = dir.path() / "site";
    test::LocalServer server(site, true);  // the password goes only over TLS
    // A port of 0 means the local server could not be started.
    ASSERT_GT(server.port(), 0) << "python3 and openssl must be installed";
    app::MemorySettingsStore settings;
    // The upload address is read from the settings under kWex, BridgeWebs, Address, so pointing
    // that key at the local server redirects every call below.
    settings.save(app::kWex, "BridgeWebs", "Address", server.url("cgi-bin/bwx/api.cgi"));
    net::Options o;
    // Trust the local server's own certificate. The total timeout bounds each request, so the
    // unreachable address at the end fails quickly.
    o.caFile = server.certificate();
    o.totalTimeout = std::chrono::seconds(5);
    net::Client client(o);
    const BridgeWebsAccount account{"myclub", "s3cret pw"};
    // The server sends the contents of answer.txt back as its reply; posted reads what the server
    // recorded and then deletes it, so each check sees only the latest request.
    auto answer = [&](const std::string& text) {
        std::ofstream(site / "answer.txt", std::ios::binary) << text;
    };
    auto posted = [&] {
        const std::string s = test::fileBytes(site / "posted.txt");
        fs::remove(site / "posted.txt");
        return s;
    };

    answer("<html>Upload Successful</html>");
    // The second deal pair has an empty name and is not sent; the body below carries only one
    // dealname/dealdata pair.
    auto r = uploadResults(client, settings, account, "/tmp/Wex.csv", "#Title;Swiss & Co", 4,
                           {{"s1.pbn", "[Board \"1\"]"}, {"", ""}});
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "Uploaded BridgeWebs file /tmp/Wex.csv");
    // The record holds the request path with the club as a query, then the body. Event id 4
    // appears as "event%5Fid=4", which shows that field names are encoded as well as values.
    EXPECT_EQ(posted(),
              "/cgi-bin/bwx/api.cgi?club=myclub\n"
              "club=myclub&password=s3cret%20pw&filename=%2Ftmp%2FWex%2Ecsv&data=%23Title%3BSwiss%20%26%20Co&"
              "event%5Fid=4&dealname=s1%2Epbn&dealdata=%5BBoard%20%221%22%5D\n");

    // A reply without the success text is a failure. The message is the fixed prefix, a CRLF, and
    // the server's text unchanged.
    answer("message = Failed: bad password");
    r = uploadResults(client, settings, account, "/tmp/Wex.csv", "x", 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              "HTTP Post operation failed while uploading results \r\nmessage = Failed: bad password");

    fs::remove(site / "answer.txt");  // the server answers 404
    r = uploadResults(client, settings, account, "/tmp/Wex.csv", "x", 0);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("HTTP status 404"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("s3cret"), std::string::npos);

    // An empty password gives the request to set Club and Password in place of an upload result.
    EXPECT_EQ(uploadResults(client, settings, {"myclub", ""}, "p", "x", 0).message,
              "Please set BridgeWebs Club and Password in Event Details to do the Upload");

    // downloadCalendar posts the calendar form and parses the reply with the same rules as
    // parseCalendar above.
    answer("message = Successful event_id_1=Friday Swiss~");
    auto events = downloadCalendar(client, settings, account, "07/03/2025");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "Friday Swiss");
    EXPECT_NE(posted().find("transfer=events&date=20250307"), std::string::npos);

    // Nothing listens on port 1 of the loopback address, so the calendar comes back empty and the
    // upload fails with a message that names the address.
    settings.save(app::kWex, "BridgeWebs", "Address", "http://127.0.0.1:1/api.cgi");  // nobody there
    EXPECT_TRUE(downloadCalendar(client, settings, account, "07/03/2025").empty());
    r = uploadResults(client, settings, account, "p", "x", 0);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("127.0.0.1:1"), std::string::npos) << r.message;
}

// The player database and the live ranks against a local server that keeps what it was sent.
TEST(BridgeWebs, PlayerDatabaseAndLiveRanks) {
    test::TempDir dir;
    const fs::path site = dir.path() / "site";
    test::LocalServer server(site, true);  // the password goes only over TLS
    ASSERT_GT(server.port(), 0) << "python3 and openssl must be installed";
    app::MemorySettingsStore settings;
    settings.save(app::kWex, "BridgeWebs", "Address", server.url("api.cgi"));
    net::Options o;
    o.caFile = server.certificate();
    o.totalTimeout = std::chrono::seconds(5);
    net::Client client(o);
    // The '&' in the password lets the test check that it is sent encoded as %26, and that neither
    // form appears in a failure message.
    const BridgeWebsAccount account{"myclub", "pw&1"};
    auto answer = [&](const std::string& text) {
        std::ofstream(site / "answer.txt", std::ios::binary) << text;
    };
    auto posted = [&] {
        const std::string s = test::fileBytes(site / "posted.txt");
        fs::remove(site / "posted.txt");
        return s;
    };

    players::MemoryPlayerLookup db;
    players::MemberRecord m = players::initialiseMember();
    m.FirstName = "Ann";
    m.Surname = "O\"Neill";
    m.NBONumber = "1234";
    // The member's Partner field holds "Bob" followed by a NUL byte; the CSV below shows only
    // "Bob".
    m.Partner = std::string("Bob\0", 4);
    db.addMember(m);
    const std::string csv = playerDatabaseCsv(db);
    // Each field is quoted, with an embedded quote doubled ("O""Neill"), and each line ends with
    // CRLF. Fields that were not set keep the values initialiseMember gave them.
    EXPECT_EQ(
        csv,
        std::string(kPlayerDatabaseCsvHeader) +
            "\r\n\"1234\",\"Ann\",\"O\"\"Neill\",\"\",\"\",\"\",\"\",\"\",\"\",\"N\",\"0\",\"0\",\"A\",\"\","
            "\"Bob\",\"\",\"1\"\r\n");

    answer("message = Upload Successful");
    auto r = uploadPlayerDatabase(client, settings, account, "Members.csv", csv);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Bridgewebs File Upload Successful");
    const std::string sent = posted();
    // The encoded data starts with "EBU%2C", so the header line is sent first.
    EXPECT_NE(sent.find("club=myclub&type=upload&username="), std::string::npos) << sent;
    EXPECT_NE(sent.find("&transfer=pdb&password=pw%261&filename=Members%2Ecsv&data=EBU%2C"),
              std::string::npos)
        << sent;

    // Unlike a results upload, a failed player-database upload reports the server's text alone,
    // with no prefix.
    answer("Not today");
    r = uploadPlayerDatabase(client, settings, account, "Members.csv", csv);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Not today");

    // The text after "data = " up to "message" is returned with each '~' turned into a newline;
    // the trailing space is kept.
    answer("Download Successful data = EBU,FIRSTNAME~\"1\",\"Ann\"~ message = done");
    auto list = downloadPlayerDatabase(client, settings, account);
    ASSERT_TRUE(list) << list.refusal().message;
    EXPECT_EQ(*list, "EBU,FIRSTNAME\n\"1\",\"Ann\"\n ");
    EXPECT_NE(posted().find("type=download"), std::string::npos);
    // A data part holding only the separator counts as no data.
    answer("Download Successful data = ~message = done");
    EXPECT_EQ(downloadPlayerDatabase(client, settings, account).refusal().message,
              "No Member Data returned?");
    answer("message = wrong password");
    EXPECT_EQ(downloadPlayerDatabase(client, settings, account).refusal().message,
              "HTTP Post operation failed while downloading memberfile \r\nmessage = wrong password");

    // Live ranks always go under the fixed filename LiveRanks.html with transfer=doc. Only the
    // start of the success message is checked.
    answer("message = Successful");
    r = uploadLiveRanks(client, settings, account, "<html>Ranks</html>");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message.rfind("Uploaded to Bridgewebs in ", 0), 0u) << r.message;
    EXPECT_NE(
        posted().find("club=myclub&type=upload&transfer=doc&password=pw%261&filename=LiveRanks%2Ehtml&data="),
        std::string::npos);

    // Nobody there: the address and the reason, never the password.
    settings.save(app::kWex, "BridgeWebs", "Address", "http://127.0.0.1:1/api.cgi");
    // Each call's failure message is checked the same way: the address is named, and the password
    // appears in neither raw nor encoded form.
    for (const auto& failed : {uploadLiveRanks(client, settings, account, "x").message,
                               uploadPlayerDatabase(client, settings, account, "Members.csv", csv).message,
                               downloadPlayerDatabase(client, settings, account).refusal().message}) {
        EXPECT_NE(failed.find("127.0.0.1:1"), std::string::npos) << failed;
        EXPECT_EQ(failed.find("pw&1"), std::string::npos) << failed;
        EXPECT_EQ(failed.find("pw%261"), std::string::npos) << failed;
    }
}
