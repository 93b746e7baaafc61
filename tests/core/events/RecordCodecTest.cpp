/*
 * Checks the fixed binary layout of the four event records and the CP1252 text page: byte offsets
 * and record lengths, the raw accessors that read and patch an encoded buffer in place, exact
 * round trips of random and fully filled records, and how text is cut, trimmed and converted
 * between UTF-8 and CP1252.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "events/Cp1252.h"
#include "events/RecordCodec.h"

using namespace kestrova::events;

TEST(RecordLayout, EveryRecordIsCoveredOnceWithNoGap) {
    auto problems = checkLayouts();
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(RecordLayout, RecordLengths) {
    EXPECT_EQ(encode(EventRecord{}).size(), 32690u);
    EXPECT_EQ(encode(BoardsRecord{}).size(), 28785u);
    EXPECT_EQ(encode(ContractsRecord{}).size(), 28785u);
    EXPECT_EQ(encode(NamesRecord{}).size(), 32767u);
}

// Each expected offset follows the shown formula, and multi-byte integers are little-endian. For
// example, -2 in TableAssign(3, 2, 2) lands at 328 + 3204 as 0xFE, 0xFF, and NumTables 0x1234 is
// stored at 315 as 0x34 then 0x12.
TEST(RecordLayout, SampleOffsets) {
    EventRecord e;
    e.SlotNo = 7;
    e.NumTables = 0x1234;
    e.TableAssign(3, 2, 2) = -2;    // 328 + 2 x (2 + 100 + 1500)
    e.TeamVPResult(5, 4) = 0x0102;  // 10024 + 2 x (5 + 404)
    e.lineup(2, 3, 4) = 9;          // 16718 + 60 + 8 + 3
    e.Components[1] = 42;
    e.VPScale = 5;
    e.EventName = "Club";
    e.CarryForwardVPs[1] = 1.5f;
    auto b = encode(e);
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[315], 0x34);
    EXPECT_EQ(b[316], 0x12);
    EXPECT_EQ(b[328 + 2 * 1602], 0xFE);
    EXPECT_EQ(b[328 + 2 * 1602 + 1], 0xFF);
    EXPECT_EQ(b[10024 + 2 * 409], 0x02);
    EXPECT_EQ(b[16718 + 60 + 8 + 3], 9);
    EXPECT_EQ(b[31941], 42);
    EXPECT_EQ(b[32596], 5);
    // EventName starts at byte 1 and is padded with blanks, so "Club" reads back as four letters
    // and two spaces.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[1]), 6), "Club  ");
    float f;
    std::memcpy(&f, &b[22718 + 4], 4);
    EXPECT_EQ(f, 1.5f);

    BoardsRecord br;
    br.at(3, 7).EWTeam = 11;  // (3 x 101 + 7) x 5 + 2
    // Cells here are 5 bytes, 101 to a row. Contract cell (56, 100) covers bytes 28780 to 28784,
    // the last five of the 28785-byte record, with NSScore in its final two bytes.
    EXPECT_EQ(encode(br)[(3 * 101 + 7) * 5 + 2], 11);
    ContractsRecord cr;
    cr.at(56, 100).NSScore = 620;
    auto cb = encode(cr);
    EXPECT_EQ(cb[(56 * 101 + 100) * 5 + 3] | (cb[(56 * 101 + 100) * 5 + 4] << 8), 620);
    NamesRecord nr;
    nr.PlayerName(4, 2) = "Ann";  // 2525 + 28 x (4 + 202)
    EXPECT_EQ(encode(nr)[2525 + 28 * 206], 'A');
}

TEST(RecordCodec, RawFieldsAreTheDecodedOnesAndChangeNothingElse) {
    EventRecord e;
    e.SlotNo = 12;
    e.EventDate = "03/11/2024";
    e.Components[0] = 9;
    e.Components[1] = 12;
    e.Components[kMaxComponents] = 77;
    e.EventName = "Swiss";
    auto b = encode(e);
    EXPECT_EQ(rawSlotNo(b), 12);
    EXPECT_EQ(rawEventDate(b), "03/11/2024");
    // The value returned by rawComponents writes through to b: after c[1] = 4, decodeEvent(b) sees
    // the new component.
    auto c = rawComponents(b);
    EXPECT_EQ(c[0], 9);
    EXPECT_EQ(c[1], 12);
    EXPECT_EQ(c[kMaxComponents], 77);

    setRawSlotNo(b, 3);
    c[1] = 4;
    EventRecord changed = e;
    changed.SlotNo = 3;
    changed.Components[1] = 4;
    EXPECT_EQ(decodeEvent(b), changed);
    // A buffer shorter than the record is refused with invalid_argument rather than being read
    // past its end.
    EXPECT_THROW(rawSlotNo(std::span<const uint8_t>(b).first(100)), std::invalid_argument);
}

TEST(RecordCodec, RandomBytesRoundTripExactly) {
    // Any bytes decoded and encoded again come back the same, reserved areas included, as long as text
    // fields hold text without trailing blanks (trailing spaces are trimmed by design).
    std::mt19937 rng(7);
    auto check = [&](size_t len, auto decode) {
        std::vector<uint8_t> bytes(len);
        // The bytes are capital letters only, so every text field holds text with no trailing
        // blanks and so survives trimming.
        for (auto& b : bytes) b = static_cast<uint8_t>('A' + rng() % 26);
        auto again = encode(decode(bytes));
        EXPECT_EQ(again, bytes);
    };
    for (int i = 0; i < 3; ++i) {
        check(kEventRecordLength, [](auto& b) { return decodeEvent(b); });
        check(kBoardsRecordLength, [](auto& b) { return decodeBoards(b); });
        check(kContractsRecordLength, [](auto& b) { return decodeContracts(b); });
        check(kNamesRecordLength, [](auto& b) { return decodeNames(b); });
    }
}

TEST(RecordCodec, FullyPopulatedRecordRoundTrips) {
    EventRecord e;
    std::mt19937 rng(3);
    // Values fall in -30000 to 29999, inside int16_t. Dividing by 4 gives quarters, which a float
    // holds exactly, so the equality below is exact.
    auto rnd = [&] { return static_cast<int16_t>(rng() % 60000 - 30000); };
    e.SlotNo = 12;
    e.EventName = "Swiss Teams Championship Final";
    e.EventDate = "13/12/2026";
    e.ClubName = "Bridge Club";
    e.Country = "England";
    e.ContactEmail = std::string(50, 'x');
    for (auto& v : e.TableAssign.a) v = rnd();
    for (auto& v : e.TeamVPResult.a) v = rnd();
    for (auto& v : e.Lineup.a) v = static_cast<uint8_t>(rng());
    for (auto& v : e.CarryForwardVPs.a) v = static_cast<float>(rnd()) / 4;
    for (auto& v : e.Reserved23122) v = static_cast<uint8_t>(rng());
    e.SplitScores[2] = {-1, 9, 4, {}};
    e.SplitScores[2].Parts[1] = {50, 620, "Both"};
    e.MatchAdjusts[3] = {-1, 5, 2, 1.5f, -1.5f};
    e.TeamStrat[4] = "B";
    e.TeamCategory[9] = "SEN";
    e.P2PEventCode = "FFFF";
    EventRecord back = decodeEvent(encode(e));
    EXPECT_TRUE(back == e);
    // Besides comparing fields, this checks that re-encoding the decoded record gives the same
    // bytes.
    EXPECT_EQ(encode(back), encode(e));
}

TEST(RecordCodec, TextIsCutOnWritingAndTrimmedOnReading) {
    EventRecord e;
    e.EventName = std::string(40, 'N');
    e.EventDate = "1/2/2026   ";
    EventRecord back = decodeEvent(encode(e));
    // A 40-character name is cut to its 30-byte field, and the trailing blanks of the date are
    // dropped on reading.
    EXPECT_EQ(back.EventName, std::string(30, 'N'));
    EXPECT_EQ(back.EventDate, "1/2/2026");
}

TEST(Cp1252, RoundTripsTheWholePageAndReplacesWhatItCannotHold) {
    std::string all;
    // The loop starts at 1, so the byte 0 is not in the string.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");      // euro sign
    EXPECT_EQ(utf8ToCp1252("Bj\xC3\xB6rn"), "Bj\xF6rn");  // o with diaeresis
    EXPECT_EQ(utf8ToCp1252("\xE4\xB8\xAD"), "?");         // a character outside the page
    EXPECT_EQ(utf8ToCp1252("\xC3"), "?");                 // broken UTF-8

    NamesRecord n;
    n.TeamName[1] = "Zo\xC3\xAB \xE2\x82\xAC";
    // Both the e with diaeresis and the euro sign are on the page, so the UTF-8 name survives
    // storage as CP1252.
    EXPECT_EQ(decodeNames(encode(n)).TeamName[1], n.TeamName[1]);
}
