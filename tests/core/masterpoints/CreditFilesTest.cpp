// Credit files of a small scored event: the records line by line, refusals, finalising, the counters,
// certificates, and writes cut short.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "masterpoints/CreditFiles.h"
#include "support/ResultsWorld.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::masterpoints;
using kestrova::test::fileBytes;
using kestrova::test::ResultsWorld;
namespace fs = std::filesystem;

namespace {

/// Four teams, two rounds of six boards on the club scale. Team 1 wins both its matches and alone
/// earns the one place of the scale: 10 local points.
struct CreditWorld : ResultsWorld {
    // The member lookup is shared with the world's names through setDatabase in the constructor.
    std::shared_ptr<players::MemoryPlayerLookup> db = std::make_shared<players::MemoryPlayerLookup>();
    CreditSettings settings;

    CreditWorld() {
        playFourTeamsTwoRounds();
        for (auto* e : all()) {
            e->MPScale = "A";
            e->Country = "England";
        }
        auto add = [&](const char* first, const char* surname, const char* number) {
            auto r = players::initialiseMember();
            r.FirstName = first;
            r.Surname = surname;
            r.NBONumber = number;
            db->addMember(r);
        };
        // John Smith has number 12345. Mary Jones has an empty number, so she can only be matched
        // by name.
        add("John", "Smith", "12345");
        add("Mary", "Jones", "");
        w().names().setDatabase(db);
        // Team 1's four seats are filled four ways: by a known number, by a known name, by an
        // unknown name, and by an unknown number (678). The first and last of these become the
        // file's two new awards with numbers. Mary and Fred become the two awards to be printed.
        for (const auto& p : players::eventTeamPlaces(store(), event)) {
            if (p.team != 1) continue;
            auto& n = store().slot(p.slot).names;
            n.PlayerName(p.t, 1) = "12345";
            n.PlayerName(p.t, 2) = "Mary Jones";
            n.PlayerName(p.t, 3) = "Fred Bloggs";
            n.PlayerName(p.t, 4) = "678";
        }
        // The event slot and every component slot are saved, so the names written above are the
        // ones the credit code reads back.
        std::vector<int> slots{event};
        for (int k = 1; k <= ev().NumComponents; ++k) slots.push_back(ev().Components[k]);
        store().saveSlots(slots);
        w().names().invalidate();
        settings.folder = dir.path() / "Masterpoints";
        settings.clubNumber = "1234";
        settings.clubName = "Hometown Bridge Club";
        settings.officeAddress = "Masterpoint Office|1 High Street";
    }
    app::Outcome add(events::FileIo& io) {
        // Queues a yes to the question the operation asks before it writes.
        prompter.yes();
        return app::runAsking(prompter, [&](const app::Answers& a) {
            return addToDCFile(store(), event, w().standings(), w().names(), settings, io, a);
        });
    }
    fs::path file(int serial) { return settings.folder / creditFileName(settings, serial); }
};

/// Writes the first half of a new file's bytes and then dies, as a program killed mid-write does.
class DyingIo : public events::FileIo {
  public:
    std::unique_ptr<NewFile> create(const fs::path& file) override {
        struct Half : NewFile {
            std::unique_ptr<NewFile> real;
            void write(std::span<const uint8_t> bytes) override {
                // Only half of the bytes reach the real file, and it is finished before the
                // process kills itself. This makes a cut-short write happen at a known point.
                real->write(bytes.first(bytes.size() / 2));
                real->finish();
                raise(SIGKILL);
            }
            void finish() override { real->finish(); }
        };
        auto h = std::make_unique<Half>();
        h->real = FileIo::create(file);
        return h;
    }
};

/// Fails the second whole-file replacement, as a full disk would.
class FailingIo : public events::FileIo {
  public:
    int replacements = 0, failAt = 2;
    void replaceWhole(const fs::path& file, std::span<const uint8_t> bytes) override {
        // The failAt-th call (the second by default) throws before anything is written. Every
        // other call is passed through.
        if (++replacements == failAt) throw std::runtime_error("disk full");
        FileIo::replaceWhole(file, bytes);
    }
};

}  // namespace

TEST(CreditFiles, AnEventsAwardsRecordByRecord) {
    CreditWorld cw;
    events::FileIo io;
    // The serial is written as four digits in the name: 7 becomes 0007.
    EXPECT_EQ(creditFileName(cw.settings, 7), "Zo001234-0007AHometown.csv");
    auto o = cw.add(io);
    ASSERT_TRUE(o) << o.message;
    EXPECT_EQ(o.message, "Direct Credit File updated with 2 new awards and 2 awards to be printed");
    EXPECT_EQ(fileBytes(cw.settings.folder / "MPSerialNo.txt"), "1\n") << "created holding 1";
    const std::string tables = std::to_string(cw.ev().NumTables);
    // The unknown number 678 is written with an empty forename and the number as its surname. The
    // event line counts 4 awards, 2 sent and 2 to be printed.
    EXPECT_EQ(fileBytes(cw.file(1)),
              "C,Date,Description,Club No,EBU No,Forename,Surname,Local,Blue,Green,Gold,Net,MPYear\n"
              "A,01/06/2024,Test Swiss,1234,12345,John,Smith, 10 , 0 ,0,0,0,2024\n"
              "A,01/06/2024,Test Swiss,1234,678,,678, 10 , 0 ,0,0,0,2024\n"
              "C,Date,Description,All Awards,Awards Sent,Awards Pnted,Tables,Winners,Scale,Event Type\n"
              "E,01/06/2024,Test Swiss,4,2,2," +
                  tables + ",1,A,P\n");

    // The same date and name again are refused rather than being added twice.
    o = cw.add(io);
    EXPECT_EQ(o.message, "Direct Credit File already includes an Event with this Date and Name?");

    cw.prompter.yes();
    o = app::runAsking(cw.prompter,
                       [&](const app::Answers& a) { return finaliseDCFile(cw.settings, io, a); });
    ASSERT_TRUE(o) << o.message;
    const std::string text = fileBytes(cw.file(1));
    // Finalising appends the totals of all awards, and it moves the serial file on from 1 to 2.
    EXPECT_EQ(text.substr(text.find("C,Total")), "C,Total Awards,Total Sent,Total Printed\nT, 4 , 2 , 2 \n");
    EXPECT_EQ(fileBytes(cw.settings.folder / "MPSerialNo.txt"), "2\n");
    // The next serial's file is not created by finalising, so only file 0001 is listed.
    EXPECT_EQ(listDCFiles(cw.settings), (std::vector<std::string>{"Zo001234-0001AHometown.csv"}));

    // Back on the finalised file: neither another finalising nor another event.
    Counters counters(cw.settings.folder, io);
    // Setting the serial back to 1 points the counters at the finalised file. Both finalising
    // again and adding another event are then refused.
    EXPECT_EQ(counters.setSerial("1").message, "Requested Serial Number changed to 1");
    cw.prompter.yes();
    EXPECT_EQ(
        app::runAsking(cw.prompter, [&](const app::Answers& a) { return finaliseDCFile(cw.settings, io, a); })
            .message,
        "Direct Credit File already finalised? Reset mpserialno.txt to the next (unused) value!");
    cw.ev().EventName = "Another Swiss";
    EXPECT_EQ(cw.add(io).message,
              "Direct Credit File is already finalised? Reset MPSerialno.txt to the next (unused) value!");
    // The serial must be numeric and within 0 to 9999. Here, 10000, -1 and x are all refused with
    // the same message.
    for (const char* typed : {"10000", "-1", "x"})
        EXPECT_EQ(counters.setSerial(typed).message,
                  "Requested Serial Number is Non-Numeric or not in range 0 - 9999!");
}

TEST(CreditFiles, PointFieldsGreenInHundredthsAndBluePoints) {
    events::EventRecord ev;
    ev.EventDate = "12/03/2025";
    ev.EventName = "Spring, Swiss";
    ev.MPScale = "EB";
    ev.NumTables = 6;
    ev.BluePointed = events::kTrue;
    std::vector<PlayerAward> players = {{1, 1, "111", "Ann", "Lee", 1.25, 30},
                                        {1, 2, "222", "Bob", "O\"Hara", 5.001, 0}};
    // Green points are written in hundredths: 1.25 becomes 125, and 5.001 is written as 501. A
    // description with a comma is quoted, and a quote inside a field is doubled.
    const auto b = writeAwards(ev, "42", players);
    EXPECT_EQ(b.text, std::string(kAwardHeading) + "\n" +
                          "A,12/03/2025,\"Spring, Swiss\",42,111,Ann,Lee, 0 , 30 ,125,0,0,2025\n"
                          "A,12/03/2025,\"Spring, Swiss\",42,222,Bob,\"O\"\"Hara\", 0 , 0 ,501,501,0,2025\n" +
                          kEventHeading + "\n" + "E,12/03/2025,\"Spring, Swiss\",2,2,0,6,1,EB,P\n");
    // splitRecord undoes that quoting, so the third field reads back as O"Hara.
    EXPECT_EQ(splitRecord("A,\"Spring, Swiss\",\"O\"\"Hara\"")[2], "O\"Hara");
    // A negative value keeps only the trailing space of the padded " 10 " form.
    EXPECT_EQ(pointsField(-3), "-3 ");
}

TEST(CreditFiles, AWriteKilledHalfWayLeavesTheFileAsItWas) {
    CreditWorld cw;
    events::FileIo io;
    ASSERT_TRUE(cw.add(io));
    const std::string before = fileBytes(cw.file(1));

    cw.prompter.yes();
    // The child finalises through DyingIo and is killed during its write. The parent then checks
    // what a later run would find on disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DyingIo dying;
        app::runAsking(cw.prompter,
                       [&](const app::Answers& a) { return finaliseDCFile(cw.settings, dying, a); });
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child died in the middle of its write";
    // The file, the serial and the list of credit files are all unchanged, and the half-written
    // temporary file is not counted as a credit file.
    EXPECT_EQ(fileBytes(cw.file(1)), before) << "the credit file reads as before the cut";
    EXPECT_EQ(fileBytes(cw.settings.folder / "MPSerialNo.txt"), "1\n");
    EXPECT_EQ(listDCFiles(cw.settings).size(), 1u) << "the half-written temporary file is no credit file";

    // A failure between the two steps of finalising: the file is finalised, the serial is not moved
    // on, and the next addition says so rather than writing into a finalised file.
    FailingIo failing;
    cw.prompter.yes();
    // The first replacement, which finalises the file, goes through. The second, which moves the
    // serial on, throws, so the serial stays at 1.
    EXPECT_THROW(
        app::runAsking(cw.prompter,
                       [&](const app::Answers& a) { return finaliseDCFile(cw.settings, failing, a); }),
        std::runtime_error);
    EXPECT_NE(fileBytes(cw.file(1)).find("\nT, 4 , 2 , 2 \n"), std::string::npos);
    EXPECT_EQ(fileBytes(cw.settings.folder / "MPSerialNo.txt"), "1\n");
    cw.ev().EventName = "Another Swiss";
    EXPECT_EQ(cw.add(io).message,
              "Direct Credit File is already finalised? Reset MPSerialno.txt to the next (unused) value!");
}

TEST(CreditFiles, CertificatesNeverReuseANumber) {
    CreditWorld cw;
    events::FileIo io;
    Counters counters(cw.settings.folder, io);
    EXPECT_EQ(counters.setNextCertificate("41").message, "Next Certificate Number changed to 41");
    // The certificate number must be within 0 to 32767, so 40000 is refused and the counter stays
    // at 41.
    EXPECT_EQ(counters.setNextCertificate("40000").message,
              "Requested Next Certificate Number is Non-Numeric or not in range 0 - 32767!");
    cw.settings.certificatePrefix = "K";
    std::vector<PlayerAward> players = {{3, 1, "", "Fred", "Bloggs", 1.5, 12},
                                        {3, 2, "99", "Ann", "Lee", 1.5, 12},
                                        {3, 3, "", "Mary", "Jones", 1.5, 12}};
    events::EventRecord ev;
    ev.EventName = "Test Swiss";
    ev.Country = "Wales";
    // With false, only players without a number get a certificate. Fred and Mary share number 41,
    // and the counter moves to 42.
    auto text = writeMasterPoints(ev, players, cw.settings, counters, false);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("WELSH BRIDGE UNION MPs"), std::string::npos);
    EXPECT_NE(text->find("No. K000041"), std::string::npos);
    EXPECT_NE(text->find("Player: Fred Bloggs\nPlayer: Mary Jones\n"), std::string::npos)
        << "the team's two players without a number share a certificate";
    EXPECT_EQ(text->find("No. K000042"), std::string::npos);
    EXPECT_EQ(text->find("Ann Lee"), std::string::npos) << "a player with a number gets no certificate";
    EXPECT_NE(text->find("Green Points 1.50\nLocal Points 12\n"), std::string::npos);
    EXPECT_NE(text->find("    1 High Street\n"), std::string::npos);
    EXPECT_NE(text->find("Provided you are an individual member of the EBU,these points will\n"),
              std::string::npos);
    EXPECT_EQ(counters.nextCertificate(), 42);

    // Killed while storing the counter: the counter reads as before or after, and the next run goes on
    // from there.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DyingIo dying;
        Counters c(cw.settings.folder, dying);
        c.takeCertificates(5);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(counters.nextCertificate(), 42);
    // With true, every player is included, two to a certificate: Fred and Ann take 42, Mary takes
    // 43, and the counter ends at 44.
    text = writeMasterPoints(ev, players, cw.settings, counters, true);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("No. K000042\n\nEvent:  Test Swiss  \nPlayer: Fred Bloggs\nPlayer: Ann Lee\n"),
              std::string::npos)
        << "every player, two to a certificate from 42\n"
        << *text;
    EXPECT_NE(text->find("No. K000043\n\nEvent:  Test Swiss  \nPlayer: Mary Jones\n\n"), std::string::npos);
    EXPECT_EQ(text->find("No. K000041"), std::string::npos);
    EXPECT_EQ(counters.nextCertificate(), 44);

    // Players of different teams or awards never share a certificate.
    const std::vector<PlayerAward> mixed = {
        {3, 1, "", "A", "One", 1.5, 12}, {4, 1, "", "B", "Two", 1.5, 12}, {4, 2, "", "C", "Three", 1.0, 12}};
    // Players differ by team or by green award, so none of the three can share a certificate.
    EXPECT_EQ(eventCertificates(ev, mixed, false).size(), 3u);
}
