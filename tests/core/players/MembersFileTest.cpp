// The members file: its record byte for byte, crash-safe saves, free records, and the commands of
// the player database that work on the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <type_traits>

#include "app/Errors.h"
#include "app/Settings.h"
#include "app/TextUtil.h"
#include "players/MemberCodec.h"
#include "players/MembersFile.h"
#include "players/PlayerDatabase.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::players;
using kestrova::test::fileBytes;
using kestrova::test::ScriptedPrompter;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {

MemberRecord player(const std::string& first, const std::string& surname, const std::string& number = "",
                    const std::string& tag = "") {
    MemberRecord r = initialiseMember();
    r.FirstName = first;
    r.Surname = surname;
    r.NBONumber = number;
    r.Tag = tag;
    return r;
}

// Simulates the program dying after `budget` more bytes reach the disk.
struct Crash {};
// Stands in for the real file I/O and lets writes through until a byte budget runs out. The write
// that crosses the budget reaches the disk only up to the budget, and then Crash is thrown. The
// disk is left holding exactly the torn prefix that a killed process would leave.
class CrashingIo : public events::FileIo {
  public:
    explicit CrashingIo(long long budget) : budget_(budget) { sync = false; }
    // The allowed prefix is written before the check, so a torn write still lands. For example, a
    // budget of 100 against a 263-byte write puts 100 bytes on disk and then throws.
    void writeAt(const fs::path& file, uint64_t offset, std::span<const uint8_t> bytes) override {
        FileIo::writeAt(file, offset, bytes.first(take(bytes.size())));
        if (crashed_) throw Crash{};
    }
    // Each piece goes through writeAt in list order, so the budget is shared across pieces. A
    // crash part-way through leaves the later pieces unwritten.
    void writePieces(const fs::path& file, const std::vector<Piece>& pieces) override {
        for (auto& p : pieces) writeAt(file, p.offset, p.bytes);
    }
    // If the whole replacement fits in the budget, the base class does the replace. Otherwise only
    // the granted prefix goes into a temporary file beside the target, and the target itself is
    // never touched.
    void replaceWhole(const fs::path& file, std::span<const uint8_t> bytes) override {
        size_t n = take(bytes.size());
        if (!crashed_) return FileIo::replaceWhole(file, bytes);
        fs::path tmp = file;
        tmp += ".1.1.tmp";
        FileIo::writeAt(tmp, 0, bytes.first(n));
        throw Crash{};
    }

  private:
    // Grants the whole request while the budget covers it. Otherwise it grants what is left (never
    // negative), empties the budget and marks the crash. A budget of exactly 263 grants a 263-byte
    // write without crashing, leaving 0. The next non-empty request then gets 0 bytes and sets
    // crashed_.
    size_t take(size_t want) {
        if (budget_ >= static_cast<long long>(want)) {
            budget_ -= static_cast<long long>(want);
            return want;
        }
        size_t n = budget_ > 0 ? static_cast<size_t>(budget_) : 0;
        budget_ = 0;
        crashed_ = true;
        return n;
    }
    // Signed, so the cast comparison in take stays meaningful once the budget reaches zero.
    long long budget_;
    // Once set it stays set, so every later write throws after its (empty) prefix.
    bool crashed_ = false;
};

}  // namespace

TEST(MemberRecord, TheLayoutCoversEveryByteOnce) {
    // checkMemberLayout reports layout problems as strings, and an empty list is the pass
    // condition.
    EXPECT_EQ(checkMemberLayout(), std::vector<std::string>{});
}

TEST(MemberRecord, FieldsSitAtTheirOffsetsAndCp1252NamesRoundTrip) {
    // The accented names exercise the Windows-1252 conversion in both directions. The long partner
    // name exercises truncation to its field.
    MemberRecord r = player("Renée", "Weiß-Søndergård", "0123");
    r.PID = 0x01020304;
    r.Handicap = -5;
    r.MPRank = 52;
    r.GradeBand = 16;
    r.EmailResults = 2;
    r.ClubMember = "Y";
    r.StratLevel = "C";
    r.County = "Yorkshire";
    r.Partner = "A very long partner name that will not fit";
    MemberBytes b = encodeMember(r);
    // Every member record is 263 bytes, and the offsets below index into that buffer.
    ASSERT_EQ(b.size(), 263u);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[2], 'N');
    // The first name sits in bytes 3 to 13, space-padded. Here é is the single Windows-1252 byte
    // 0xE9.
    EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 14),
              "Ren\xE9"
              "e      ");
    // "Weiß-Søndergård" is 15 bytes in Windows-1252 (ß, ø and å one byte each).
    EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 36), "Wei\xDF-S\xF8nderg\xE5rd ");
    EXPECT_EQ(b[44], 0xFB);  // -5, little-endian
    EXPECT_EQ(b[45], 0xFF);
    EXPECT_EQ(b[175], 'Y');
    EXPECT_EQ(b[176], ' ');
    // PID 0x01020304 is stored little-endian in bytes 177 to 180, so the low byte 04 comes first.
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + 177, b.begin() + 181)), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(b[181], 16);
    EXPECT_EQ(b[212], 2);
    EXPECT_EQ(b[214], 52);
    EXPECT_EQ(b[216], 'C');
    // The partner field spans bytes 217 to 243, so the name is cut to its first 27 bytes.
    EXPECT_EQ(std::string(b.begin() + 217, b.begin() + 244), "A very long partner name th");
    // The county fills the last 19 bytes, 244 to 262, padded with spaces.
    EXPECT_EQ(std::string(b.begin() + 244, b.end()), "Yorkshire          ");
    MemberRecord back = decodeMember(b);
    EXPECT_EQ(back.FirstName, "Renée");
    EXPECT_EQ(back.Surname, "Weiß-Søndergård");
    EXPECT_EQ(back.Partner, "A very long partner name th");
    EXPECT_EQ(back.PID, 0x01020304);
    EXPECT_EQ(back.Handicap, -5);
    // Re-encoding the decoded record must reproduce the same bytes, so decoding keeps padding and
    // truncation stable.
    EXPECT_EQ(encodeMember(back), b);
}

TEST(MembersFile, FreeRecordsAreReusedAndTheFileGrowsByOnePlaceholder) {
    TempDir dir;
    MembersFile file(dir / "Members.dat");
    EXPECT_EQ(file.addMember(player("Ann", "Able")), 1);
    EXPECT_EQ(file.addMember(player("Bob", "Baker")), 2);
    EXPECT_EQ(file.addMember(player("Cat", "Cole")), 3);
    // Deleting only marks the record free. readRecord then returns nothing, while getMember still
    // reads the raw fields.
    file.deleteMember(2);
    EXPECT_FALSE(file.readRecord(2));
    EXPECT_EQ(file.getMember(2).Surname, "Baker");  // a deleted player keeps its fields
    // The lowest free id is offered first. Asking does not claim it, since addMember then returns
    // the same id.
    EXPECT_EQ(file.allocatePid(), 2);
    EXPECT_EQ(file.addMember(player("Dan", "Dove")), 2);
    // Reusing record 2 does not grow the file past its three records.
    EXPECT_EQ(fs::file_size(dir / "Members.dat"), 3 * 263u);
    // With no free record left, allocatePid appends one placeholder record, growing the file by
    // one 263-byte record.
    EXPECT_EQ(file.allocatePid(), 4);
    EXPECT_EQ(fs::file_size(dir / "Members.dat"), 4 * 263u);
    // The placeholder carries status "Y" and its own PID. It is not counted among the players
    // below.
    EXPECT_EQ(file.getMember(4).RecordStatus, "Y");
    EXPECT_EQ(file.getMember(4).PID, 4);
    // A record written beyond the end leaves a gap that reads as free.
    MemberRecord far = player("Eve", "Evans");
    // PID 10 lies past the end of a four-record file, so records 5 to 9 become a gap.
    far.PID = 10;
    file.saveMember(far);
    EXPECT_FALSE(file.readRecord(7));
    // Four players remain: Ann, Dan in record 2, Cat and Eve. The placeholder at 4 and the gap are
    // left out.
    EXPECT_EQ(file.players().size(), 4u);
    // A finished save leaves no journal behind.
    EXPECT_FALSE(fs::exists(file.journalPath()));
}

TEST(MembersFile, TheFileIsFullAtTheLastIdAPlayerCanBeGiven) {
    TempDir dir;
    {
        std::ofstream out(dir / "Members.dat", std::ios::binary);
        MemberBytes used = encodeMember(player("A", "B"));
        // Fills the file with kMaxAddedPlayerId used records, so no id remains to hand out.
        for (int i = 0; i < kMaxAddedPlayerId; ++i)
            out.write(reinterpret_cast<const char*>(used.data()), 263);
    }
    MembersFile file(dir / "Members.dat");
    // The two calls signal a full file differently: allocatePid gives -1 and addMember gives 0.
    EXPECT_EQ(file.allocatePid(), -1);
    EXPECT_EQ(file.addMember(player("C", "D")), 0);
}

TEST(MembersFile, ASaveKilledAnywhereLeavesTheRecordWhollyOldOrWhollyNewAndTheOthersUntouched) {
    TempDir dir;
    const fs::path path = dir / "Members.dat";
    {
        MembersFile file(path);
        // The old records carry tag "T" so an old record can be told from the new one, whose tag
        // is empty.
        for (auto name : {"Able", "Baker", "Cole"}) file.addMember(player("Old", name, "", "T"));
    }
    const std::string before = fileBytes(path);
    MemberRecord changed = player("New", "Newman", "777");
    changed.PID = 2;
    // The journal of one record is 8 + 4 + 263 + 12 bytes, then 263 bytes in place.
    for (long long budget : {0LL, 1LL, 100LL, 286LL, 287LL, 288LL, 400LL, 287LL + 262, 287LL + 263}) {
        // Each round starts from the same file bytes and no journal, so rounds cannot affect one
        // another.
        fs::remove(dir / "Members.dat.journal");
        { std::ofstream(path, std::ios::binary | std::ios::trunc) << before; }
        {
            // The dying object goes out of scope before the file is reopened, as a killed process
            // would release it.
            MembersFile dying(path, std::make_shared<CrashingIo>(budget));
            try {
                dying.saveMember(changed);
            } catch (const Crash&) {
            }
        }
        // Opening with the default I/O settles any leftover journal before the record is read.
        MembersFile reopened(path);
        const MemberRecord r2 = reopened.getMember(2);
        EXPECT_TRUE(
            (r2.FirstName == "Old" && r2.Surname == "Baker" && r2.Tag == "T") ||
            (r2.FirstName == "New" && r2.Surname == "Newman" && r2.NBONumber == "777" && r2.Tag.empty()))
            << "budget " << budget << ": " << r2.FirstName << " " << r2.Surname;
        const std::string after = fileBytes(path);
        // Records 1 and 3 occupy bytes 0 to 262 and 526 onward, and must match byte for byte.
        ASSERT_EQ(after.size(), before.size()) << budget;
        EXPECT_EQ(after.substr(0, 263), before.substr(0, 263)) << budget;
        EXPECT_EQ(after.substr(526), before.substr(526)) << budget;
        EXPECT_FALSE(fs::exists(reopened.journalPath())) << budget;
        // A journal whole on disk means the save stands.
        if (budget >= 287) {
            EXPECT_EQ(r2.Surname, "Newman") << budget;
        }
    }
}

TEST(MembersFile, AReaderSeesAnUnfinishedSaveAsItWillStandWithoutWriting) {
    TempDir dir;
    const fs::path path = dir / "Members.dat";
    MembersFile(path).addMember(player("Old", "Able"));
    MemberRecord changed = player("New", "Able");
    changed.PID = 1;
    try {
        // A budget of 297 completes the journal plus 10 bytes of the in-place record, so the file
        // holds a torn record 1.
        MembersFile(path, std::make_shared<CrashingIo>(287 + 10)).saveMember(changed);
    } catch (const Crash&) {
    }
    const std::string torn = fileBytes(path);
    // The false flag opens the file for reading only.
    MembersFile reader(path, nullptr, false);
    // The reader applies the journal in memory and sees the new name, while the torn file bytes
    // and the journal stay on disk.
    EXPECT_EQ(reader.getMember(1).FirstName, "New");
    EXPECT_EQ(reader.players().at(0).FirstName, "New");
    EXPECT_EQ(fileBytes(path), torn);
    EXPECT_TRUE(fs::exists(reader.journalPath()));
}

TEST(MembersFile, EveryWriteMakesTheLookUpsStale) {
    TempDir dir;
    MembersFile file(dir / "Members.dat");
    uint64_t r0 = file.revision();
    int pid = file.addMember(player("Ann", "Able"));
    uint64_t r1 = file.revision();
    // Each write by this object raises the revision.
    EXPECT_GT(r1, r0);
    file.deleteMember(pid);
    EXPECT_GT(file.revision(), r1);
    // Another program's write is noticed too.
    uint64_t r2 = file.revision();
    // A second object on the same path writes here. The first object's revision still rises, so
    // the revision follows the file on disk, not only its own writes.
    MembersFile(dir / "Members.dat").addMember(player("Bob", "Baker"));
    EXPECT_GT(file.revision(), r2);
}

TEST(PlayerDatabase, ValidDetails) {
    std::vector<MemberRecord> players = {player("Ann", "Able", "7", "AA"),
                                         player("Bob", "Baker", "88888888", "bb")};
    players[0].PID = 1;
    players[1].PID = 2;
    struct Case {
        const char *first, *surname, *tag, *number;
        int pid, code, other;
    };
    // Codes seen here: -1 for a missing first name or a blank surname, 1 for a number held by
    // another player, and 3 for a tag held by another player. 0 means the details are valid, and
    // otherPid names the player clashed with.
    for (auto c : std::vector<Case>{{"", "X", "", "", 3, -1, 0},
                                    {"X", " ", "", "", 3, -1, 0},
                                    {"X", "Y", "", "007", 3, 1, 1},       // leading zeros
                                    {"X", "Y", "", "7", 1, 0, 0},         // its own record
                                    {"X", "Y", "", "88888888", 3, 0, 0},  // never a duplicate
                                    {"X", "Y", "BB", "", 3, 3, 2},        // tags in any case
                                    {"X", "Y", "", "", 3, 0, 0}}) {
        Validity v = validDetails(players, c.first, c.surname, c.tag, c.number, c.pid);
        EXPECT_EQ(v.code, c.code) << c.first << "|" << c.surname << "|" << c.tag << "|" << c.number;
        EXPECT_EQ(v.otherPid, c.other) << c.number << c.tag;
    }
}

TEST(Ranks, CodesOfTheEbuListReadBackToTheirPositions) {
    // The EBU list has 53 titles, numbered by positions 0 to 52.
    ASSERT_EQ(rankTitles("EBU").size(), 53u);
    for (auto [nbo, size] : std::vector<std::pair<const char*, size_t>>{{"WBU", 53},
                                                                        {"SBU", 23},
                                                                        {"ACBL", 17},
                                                                        {"CBF", 15},
                                                                        {"FSB", 4},
                                                                        {"FVB", 7},
                                                                        {"PBF", 13},
                                                                        {"SAF", 11},
                                                                        {"ABF", 21},
                                                                        {"CBAI", 11},
                                                                        {"SCBA", 12}})
        EXPECT_EQ(rankTitles(nbo).size(), size) << nbo;
    EXPECT_EQ(rankTitle("EBU", 18), "5+* Tournament Master");
    EXPECT_EQ(rankTitle("EBU", 52), "Premier Grand Master");
    EXPECT_EQ(rankTitle("SBU", 22), "Grand Master");
    // mpCode gives the code for a rank position, and one past the last EBU position gives "0".
    EXPECT_EQ(mpCode("EBU", 26), "9199");
    EXPECT_EQ(mpCode("EBU", 29), "9196");
    EXPECT_EQ(mpCode("EBU", 53), "0");
    // mplIndex turns a code back into a position. 9200 and 850 both give 0 here.
    EXPECT_EQ(mplIndex("EBU", 9200), 0);
    EXPECT_EQ(mplIndex("EBU", 9150), 30);
    EXPECT_EQ(mplIndex("EBU", 850), 0);
    // Every WBU position survives the round trip through its code and back.
    for (int p = 0; p < 53; ++p) EXPECT_EQ(mplIndex("WBU", std::stol(mpCode("WBU", p))), p) << p;
    // For SBU, the code of a position is the position itself.
    EXPECT_EQ(mpCode("SBU", 7), "7");
    EXPECT_EQ(mplIndex("SBU", 7), 7);
    EXPECT_EQ(mplIndex("ACBL", 500), 0);
}

TEST(Ranks, GradeBandsCountiesStratificationAndHandicaps) {
    EXPECT_EQ(gradeBandLabel(1), "Ace-S");
    EXPECT_EQ(gradeBandLabel(17), "None");
    // Matching band names ignores case, and an unknown name gives 0.
    EXPECT_EQ(gradeBandNumber("queen"), 6);
    EXPECT_EQ(gradeBandNumber("AceH"), 2);
    EXPECT_EQ(gradeBandNumber("Joker"), 0);
    // A padded upper-case code yields the full county name, and a full name passes through
    // unchanged.
    EXPECT_EQ(countyName(" YOR "), "Yorkshire");
    EXPECT_EQ(countyName("Kent"), "Kent");
    // The literal is split so that the \0 escape cannot absorb the following zeros as octal
    // digits. The 7 bytes are a zero byte, "00120" and a space, and cleaning drops the zero byte,
    // the leading zeros and the space to leave "120".
    EXPECT_EQ(cleanNumber(std::string("\0"
                                      "00120 ",
                                      7)),
              "120");
    for (auto [band, handicap] :
         std::vector<std::pair<int, int>>{{5, -5}, {16, 6}, {1, -6}, {0, -6}, {4, -6}})
        EXPECT_EQ(handicapForBand(band), handicap) << band;
    StratSettings s;  // by rank 48, 31, 13; by grade 4, 7, 10
    for (auto [pos, level] :
         std::vector<std::pair<int, const char*>>{{0, "D"}, {12, "D"}, {13, "C"}, {31, "B"}, {48, "A"}})
        EXPECT_EQ(s.levelByRank(pos), level) << pos;
    for (auto [band, level] :
         std::vector<std::pair<int, const char*>>{{1, "A"}, {5, "A"}, {6, "B"}, {9, "C"}, {12, "D"}})
        EXPECT_EQ(s.levelByGrade(band), level) << band;
    // Raising C to 50 puts it above B's default of 31, which orderError reports.
    s.stratC = 50;
    EXPECT_EQ(s.orderError(), "Error: Strat Level B MP Rank less than C");
    app::MemorySettingsStore settings;
    // Loading from an empty store gives each NBO its own default: 0 for SBU and 48 for WBU.
    EXPECT_EQ(StratSettings::load(settings, "SBU").stratB, 0);
    EXPECT_EQ(StratSettings::load(settings, "WBU").stratB, 48);
}

namespace {
// Members are built in declaration order. dir exists before file is opened inside it, and settings
// exists before ctx refers to it.
struct DbFixture {
    TempDir dir;
    ScriptedPrompter prompter;
    app::MemorySettingsStore settings;
    app::Context ctx{settings};
    MembersFile file{dir / "Members.dat"};
    DbFixture() {
        // Points the context at the temporary folder so backups and the members file path land
        // there.
        ctx.programFolder = dir.path();
        ctx.backupsFolder = dir / "Backups";
        ctx.membersFileName = file.path();
    }
};
}  // namespace

TEST(PlayerDatabase, SavePlayerRefusesASharedNumberAndAsksAboutASharedTag) {
    DbFixture f;
    // Saved as the front ends save: asking through the prompter, then showing what was told.
    auto savePlayer = [&f](const MemberRecord& r, const std::string& handicap) {
        // runAsking routes questions to the prompter. The collected messages and then the outcome
        // are shown so that prompter.messages() records them.
        const app::Told told = app::runAsking(f.prompter, [&](const app::Answers& a) {
            return players::savePlayer(f.ctx, f.file, r, handicap, false, a);
        });
        for (const app::Outcome& m : (told).messages) m.show(f.prompter);
        (told).outcome.show(f.prompter);
        return told.outcome;
    };
    f.file.addMember(player("Ann", "Able", "7", "AA"));
    MemberRecord r = player("Bob", "Baker", "007");
    r.PID = 2;
    // "007" matches Ann's "7" once leading zeros are dropped, so the save is refused and record 2
    // stays free.
    app::Outcome o = savePlayer(r, "0");
    EXPECT_EQ(o.message, "Player 1 Ann Able already has EBU No 7");
    EXPECT_FALSE(f.file.readRecord(2));
    r.NBONumber = "8";
    // Tag "aa" matches "AA" regardless of case, which leads to a question rather than a refusal.
    r.Tag = "aa";
    r.Email = "nowhere";
    f.prompter.no();
    // Answering no declines the save and adds no message.
    EXPECT_TRUE(savePlayer(r, "0").wasDeclined());
    f.prompter.yes();
    EXPECT_TRUE(savePlayer(r, "3x"));
    auto saved = f.file.readRecord(2);
    ASSERT_TRUE(saved);
    // The invalid email is saved as empty, after a warning.
    EXPECT_EQ(saved->Email, "");
    EXPECT_EQ(saved->Handicap, 3);
    // Only the refusal and the two warnings reach the prompter, in the order they occurred.
    EXPECT_EQ(f.prompter.messages(),
              (std::vector<std::string>{"Player 1 Ann Able already has EBU No 7",
                                        "Warning - Invalid Email Address (must have an @ and .)",
                                        "Warning - Invalid Handicap - will be set to 0"}));
}

TEST(PlayerDatabase, ChangePidOverwritesOnlyAfterYesAndFreesTheOldRecord) {
    DbFixture f;
    f.file.addMember(player("Ann", "Able"));
    f.file.addMember(player("Bob", "Baker"));
    auto changePid = [&f](int pid, const std::string& typed) {
        return app::runAsking(
            f.prompter, [&](const app::Answers& a) { return players::changePid(f.file, pid, typed, a); });
    };
    // Non-numeric text, an id out of range, and the player's own id are each rejected before any
    // question is asked.
    EXPECT_EQ(changePid(1, "x").message, "Please enter a numeric PID number");
    EXPECT_EQ(changePid(1, "350001").message, "Please enter a valid new PID number");
    EXPECT_EQ(changePid(1, "1").message, "Please enter a valid new PID number");
    f.prompter.no();
    EXPECT_TRUE(changePid(1, "2").wasDeclined());
    // The target record is occupied, so the prompter is asked before anything is overwritten.
    EXPECT_EQ(f.prompter.questions().back(), "Bob Baker already has this PID - Overwrite?");
    EXPECT_EQ(f.file.readRecord(2)->FirstName, "Bob");
    f.prompter.yes();
    EXPECT_TRUE(changePid(1, "2"));
    // After yes, Ann's fields are written into record 2 with PID 2.
    EXPECT_EQ(f.file.readRecord(2)->FirstName, "Ann");
    EXPECT_EQ(f.file.readRecord(2)->PID, 2);
    // The old record is freed but keeps Ann's fields, as any deleted record does.
    EXPECT_FALSE(f.file.readRecord(1));
    EXPECT_EQ(f.file.getMember(1).FirstName, "Ann");
}

TEST(PlayerDatabase, AssignPidsOnSurnameKeepsOnlyThePlayersInOrder) {
    DbFixture f;
    f.file.addMember(player("Zoe", "Young"));
    f.file.addMember(player("Gone", "Away"));
    f.file.addMember(player("Bob", "Able"));
    f.file.addMember(player("Ann", "Able"));
    f.file.deleteMember(2);
    f.prompter.yes();
    app::Outcome o = app::runAsking(
        f.prompter, [&](const app::Answers& a) { return assignPidsOnSurname(f.ctx, f.file, a); });
    EXPECT_EQ(f.prompter.questions(),
              (std::vector<std::string>{"Reassign Player Ids in alphabetic surname order?"}));
    ASSERT_TRUE(o) << o.message;
    // Only players in use survive the reassignment, renumbered from 1 in surname then first-name
    // order. The deleted Gone Away is dropped.
    auto all = f.file.readAll();
    ASSERT_EQ(all.size(), 3u);
    std::vector<std::string> order;
    for (auto& r : all) order.push_back(std::to_string(r.PID) + " " + r.FirstName + " " + r.Surname);
    EXPECT_EQ(order, (std::vector<std::string>{"1 Ann Able", "2 Bob Able", "3 Zoe Young"}));
    // The reassignment leaves exactly one backup in the Backups folder.
    ASSERT_EQ(std::distance(fs::directory_iterator(f.dir / "Backups"), fs::directory_iterator()), 1);
}

TEST(PlayerDatabase, ChangeDatabaseTakesOnlyAFileWhoseRecordsHoldTheirOwnNumbers) {
    DbFixture f;
    {
        MembersFile other(f.dir / "Other.dat");
        other.addMember(player("Ann", "Able"));
        // Adds a free placeholder as record 2, so the file holds a free record alongside a used
        // one.
        other.allocatePid();
    }
    fs::copy_file(f.dir / "Other.dat", f.dir / "Bad.dat");
    { std::ofstream(f.dir / "Bad.dat", std::ios::binary | std::ios::app) << "short"; }
    EXPECT_EQ(changeDatabase(f.ctx, f.file, f.dir / "Bad.dat").message,
              "Error: This does not have correct structure for a valid Members File!");
    // A refused file leaves the open file unchanged.
    EXPECT_EQ(f.file.path(), f.dir / "Members.dat");
    ASSERT_TRUE(changeDatabase(f.ctx, f.file, f.dir / "Other.dat"));
    EXPECT_EQ(f.file.path(), f.dir / "Other.dat");
    // The accepted path is stored under Members/MembersFile in the program's settings.
    EXPECT_EQ(f.settings.get(f.ctx.programApp(), "Members", "MembersFile"), (f.dir / "Other.dat").string());
    EXPECT_EQ(f.file.readRecord(1)->Surname, "Able");
}

TEST(PlayerIndex, FindsBySurnameFirstNameTagAndNumberInSurnameOrder) {
    std::vector<MemberRecord> players = {player("Ann", "Smith", "00123", "ZZ"),
                                         player("Bob", "Smithson", "456"), player("Smi", "Jones", "789"),
                                         player("Cat", "Brown", "1234", "SMI")};
    for (size_t i = 0; i < players.size(); ++i) players[i].PID = static_cast<int>(i + 1);
    PlayerIndex index(players);
    auto names = [&](const std::string& text) {
        std::string out;
        for (auto* r : index.search(text)) out += r->FirstName + " ";
        return out;
    };
    // "smi" finds Brown by tag, Jones by first name, and Smith and Smithson by surname. They come
    // out in surname order: Brown, Jones, Smith, Smithson.
    EXPECT_EQ(names("smi"), "Cat Smi Ann Bob ");  // Brown by tag, Jones by first name
    EXPECT_EQ(names("smiths"), "Bob ");
    // Leading zeros are dropped from both the text and the numbers, so "123" and "0123" both match
    // 00123 and 1234.
    EXPECT_EQ(names("123"), "Cat Ann ");  // numbers without their leading zeros
    EXPECT_EQ(names("0123"), "Cat Ann ");
    EXPECT_EQ(names("zz"), "Ann ");
    EXPECT_EQ(names("q"), "");
    // Empty text lists every player.
    EXPECT_EQ(names(""), "Cat Smi Ann Bob ");
    // byLetter looks only at surnames, so only Smith and Smithson start with S.
    EXPECT_EQ(index.byLetter("S").size(), 2u);
}

TEST(MembersFile, AnImportKilledOnItsWayLeavesATemporaryFileTheNextWriterRemoves) {
    TempDir dir;
    const fs::path file = dir / "WexMembers.dat";
    {
        MembersFile members(file);
        members.addMember(player("Ann", "Lee"));
    }
    const std::string before = fileBytes(file);
    const pid_t killed = fork();
    // The child starts a rewrite, writes 5000 records' worth of bytes to it, and is killed before
    // finishing. _exit runs only if raise returns.
    if (killed == 0) {
        MembersFile members(file);
        auto rewrite = members.rewrite();
        rewrite->write(std::vector<uint8_t>(layout::kMemberRecordLength * 5000, 'x'));
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    // The child must have died from the signal, not from exiting.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Counts the temporaries named after the killed child's process id.
    auto temporaries = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir.path()))
            n += e.path().filename().string().starts_with("WexMembers.dat." + std::to_string(killed) + ".");
        return n;
    };
    ASSERT_EQ(temporaries(), 1);
    MembersFile reader(file, nullptr, false);
    // A read-only open still reads the one original player and leaves the temporary in place.
    EXPECT_EQ(reader.players().size(), 1u);
    EXPECT_EQ(temporaries(), 1);  // a reader removes nothing
    MembersFile writer(file);
    // Opening as a writer removes the dead process's temporary, and the members file keeps its
    // bytes from before.
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(fileBytes(file), before);
}

TEST(MembersFile, AFileOpenForReadingWritesOnlyOnceItsGateLetsIt) {
    TempDir dir;
    const fs::path file = dir / "WexMembers.dat";
    MembersFile members(file, nullptr, false);
    EXPECT_FALSE(members.writable());
    // A read-only file refuses to add, returning 0 without throwing.
    EXPECT_EQ(members.addMember(player("Ann", "Lee")), 0);
    bool free = false;
    // Installing a gate makes the file writable. The gate runs before a write and throws
    // WriteRefused while free is false.
    members.setWriterGate([&] {
        if (!free) throw app::WriteRefused("The data folder is in use by kestrova-cli (process 4242)");
    });
    EXPECT_TRUE(members.writable());
    EXPECT_THROW(members.addMember(player("Ann", "Lee")), app::WriteRefused);
    // The refused add created nothing on disk.
    EXPECT_FALSE(fs::exists(file));
    free = true;
    // Once the gate lets the write through, the first player gets id 1.
    EXPECT_EQ(members.addMember(player("Ann", "Lee")), 1);
    EXPECT_EQ(members.players().size(), 1u);
}

// The search made once straight from the file's records, the index built from them, and the screen's
// look-up before and after its index is there all find what a plain filter of the decoded players
// finds, in surname then first-name order: names with odd bytes (tabs, zero bytes, accents in the
// file's code page, leading spaces and zeros) included.
TEST(PlayerIndex, EveryWayOfSearchingFindsWhatAPlainFilterFinds) {
    DbFixture f;
    // The fixed seed makes the random names repeatable between runs.
    std::mt19937 rng(5);
    const std::vector<std::string> pieces = {"Smith", "smi", "Able",   "a",   "Ødegård",
                                             "Weiß",  "é",   "O'Neil", "van", " ",
                                             "\t",    "0",   "12",     "T",   "Walker"};
    // Joins one to three pieces, since k starts at 0 to 2 and the loop runs k + 1 times.
    auto word = [&] {
        std::string w;
        for (int k = std::uniform_int_distribution<int>(0, 2)(rng); k >= 0; --k)
            w += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
        return w;
    };
    std::vector<MemberRecord> records;
    for (int pid = 1; pid <= 600; ++pid) {
        MemberRecord r = player(
            word(), word(),
            std::to_string(std::uniform_int_distribution<int>(0, 3)(rng)) + std::to_string(rng() % 5000),
            word());
        r.PID = pid;
        // Every 17th record is written free, with status "Y".
        r.RecordStatus = pid % 17 == 0 ? "Y" : "N";  // some free records
        records.push_back(r);
    }
    f.file.replaceAll(records);
    {  // A few names with a zero byte or a tab in them, written straight into the file.
        std::fstream io(f.file.path(), std::ios::in | std::ios::out | std::ios::binary);
        for (int pid : {3, 40, 41, 200}) {
            // Surnames start at byte 20, so this overwrites the third and fourth surname bytes.
            // Odd PIDs 3 and 41 get a tab and a zero byte, and even PIDs 40 and 200 get "a" and a
            // zero byte.
            io.seekp((pid - 1) * 263 + 20 + 2);
            io.write(pid % 2 ? "\t\0" : "a\0", 2);
        }
        // Numbers with zero bytes, zeros and spaces before or inside them, and a tag after a tab.
        const MemberKeyFields& at = memberKeyFields();
        // (A zero byte is written "\000": the escape ends after three digits.)
        const std::pair<int, std::string> numbers[] = {{5, std::string("0 12", 4)},
                                                       {6, std::string("\000012", 4)},
                                                       {7, std::string("1\0002", 3)},
                                                       {8, std::string(" 00\t12", 6)},
                                                       {9, std::string("  0", 3)}};
        for (auto [pid, bytes] : numbers) {
            // Pads with spaces to the number field's width, so no stale bytes remain in the field.
            bytes.resize(at.number.width, ' ');
            io.seekp(static_cast<std::streamoff>((pid - 1) * 263 + at.number.at));
            io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        // Record 10 starts at byte 9 * 263, and its tag now begins with a tab before T1.
        io.seekp(static_cast<std::streamoff>(9 * 263 + at.tag.at));
        io.write("\tT1", 3);
    }
    // The players are decoded after the raw writes, so the reference filter sees the same odd
    // bytes as the searches.
    const std::vector<MemberRecord> players = f.file.players();

    auto up = [](std::string s) {
        s = app::trim(s);
        // Casting to unsigned char before std::toupper keeps bytes above 127 out of the negative
        // range.
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // For example, the four bytes {0, '0', '1', '2'} lose the zero byte to become "012" and then
    // the leading zero to become "12".
    auto clean = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
        // The min covers an all-zero string, where find_first_not_of gives npos: "000" is erased
        // entirely.
        s.erase(0, std::min(s.find_first_not_of('0'), s.size()));
        return app::trim(s);
    };
    auto starts = [](const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; };
    // Empty text matches every player, and otherwise surnames are matched by prefix. Unless
    // surnameOnly, first names, tags and cleaned numbers are matched too. Numbers take part only
    // when the cleaned text is non-empty, so "00" never matches by number.
    auto expected = [&](const std::string& text, bool surnameOnly) {
        const std::string w = up(text), n = clean(w);
        std::vector<const MemberRecord*> found;
        for (const auto& r : players)
            if (w.empty() || starts(up(r.Surname), w) ||
                (!surnameOnly && (starts(up(r.FirstName), w) || starts(up(r.Tag), w) ||
                                  (!n.empty() && starts(up(clean(r.NBONumber)), n)))))
                found.push_back(&r);
        // The \x01 separator sorts below every printable byte, so "ABLE\x01ZOE" sorts before
        // "ABLER\x01ANN". stable_sort keeps file order between equal names.
        std::stable_sort(found.begin(), found.end(), [&](auto* a, auto* b) {
            return up(a->Surname) + '\x01' + up(a->FirstName) < up(b->Surname) + '\x01' + up(b->FirstName);
        });
        std::vector<int> pids;
        for (auto* r : found) pids.push_back(r->PID);
        return pids;
    };
    // Accepts lists of records or of pointers, choosing the access at compile time.
    auto pidsOf = [](const auto& list) {
        std::vector<int> pids;
        for (const auto& r : list) {
            if constexpr (std::is_pointer_v<std::decay_t<decltype(r)>>)
                pids.push_back(r->PID);
            else
                pids.push_back(r.PID);
        }
        return pids;
    };

    std::vector<std::string> texts = {"",  " ", "s", "SM", "smi", "0",      "00",  "012", "1",    "é",
                                      "Ø", "t", "a", "\t", "o'",  "walker", "zzz", "12",  " 012", "T1"};
    for (int k = 0; k < 60; ++k) texts.push_back(word().substr(0, 1 + rng() % 4));
    const PlayerIndex index(players);
    PlayerSearch search(f.file);
    for (const auto& text : texts) {
        SCOPED_TRACE("search '" + text + "'");
        const auto want = expected(text, false);
        EXPECT_EQ(pidsOf(index.search(text)), want);
        EXPECT_EQ(pidsOf(findPlayers(f.file, text).players), want);
        // No index has been adopted yet, so the list is searched directly. When the text is blank,
        // the "W" argument lists surnames starting with W instead.
        auto listed = search.list(text, "W");
        EXPECT_FALSE(listed.fromIndex);
        EXPECT_EQ(pidsOf(listed.players), app::trim(text).empty() ? expected("W", true) : want);
        const auto byLetter = expected(text, true);
        EXPECT_EQ(pidsOf(index.byLetter(text)), byLetter);
        EXPECT_EQ(pidsOf(findPlayers(f.file, text, true).players), byLetter);
    }
    EXPECT_EQ(findPlayers(f.file, "").inUse, players.size());

    // Built on the side and kept while the file stands as it was; a build of an older file is not.
    auto build = search.pendingBuild();
    ASSERT_TRUE(build.run);
    EXPECT_FALSE(search.pendingBuild().run);  // handed out once
    auto built = build.run();
    // A build whose revision matches the file is adopted, and later lists come from the index.
    EXPECT_TRUE(search.adopt(built, build.revision));
    EXPECT_TRUE(search.list("smi", "").fromIndex);
    EXPECT_EQ(pidsOf(search.list("smi", "").players), expected("smi", false));
    // Deleting raises the revision, so the index is no longer current and the same build is
    // refused.
    f.file.deleteMember(1);
    EXPECT_FALSE(search.current());
    EXPECT_FALSE(search.adopt(built, build.revision));
    // index() counts one player fewer, so it follows the file as it now stands, not the refused
    // build.
    EXPECT_EQ(search.index()->size(), players.size() - 1);
}
