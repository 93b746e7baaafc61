/*
 * Holds the byte offsets of every field of the four slot records as template functions over a
 * visitor and a record, so decoding, encoding, dumping and the coverage check in RecordCodec.cpp
 * all walk one field list. R may be const, for encoding and dumping, or not, for decoding. Each
 * field's size comes from its C++ type through the visitor, so the offsets here and the types in
 * EventRecord.h must agree; checkLayouts reports a gap or overlap when they do not. Arrays are
 * laid out by computed offsets in a fixed index order.
 */
#pragma once
// The byte layout of the four slot records, in one place. Each describe function walks every field
// of a record in file order, telling the visitor its offset, its type and a name for dumps:
//   v.num(offset, field, name)            8/16-bit integers and 32-bit floats, little-endian
//   v.text(offset, width, field, name)    fixed-width Windows-1252 text
//   v.letter(offset, field, name)         a one-character text kept as its byte
//   v.raw(offset, size, bytes, name)      reserved bytes, kept as found
// `name` is a callable giving the field's name; visitors that only move bytes never call it.
#include <string>

#include "events/EventRecord.h"

namespace kestrova::events::layout {

// Builds dump names such as idx("SPScale", 4) giving SPScale(4), or with three indices
// TableAssign(2,1,3).
inline std::string idx(const char* base, int i) { return std::string(base) + "(" + std::to_string(i) + ")"; }
inline std::string idx(const char* base, int i, int j) {
    return std::string(base) + "(" + std::to_string(i) + "," + std::to_string(j) + ")";
}
inline std::string idx(const char* base, int i, int j, int k) {
    return std::string(base) + "(" + std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k) +
           ")";
}

/// Where the event-record fields that are read or changed in place, without decoding the record,
/// lie (see the raw accessors of RecordCodec.h); describeEvent lays the same fields there.
inline constexpr size_t kSlotNoAt = 0;
// EventDate follows the 30-byte EventName that starts at byte 1.
inline constexpr size_t kEventDateAt = 31;
inline constexpr size_t kEventDateWidth = 10;
// Start of Components, read and written in place by rawComponents.
inline constexpr size_t kComponentsAt = 31940;

// A capture-free lambda, so a name string is made only when a visitor calls it; the macro is
// undefined at the end of the header.
#define KV_NAME(s) [] { return std::string(s); }

// Entry i of a bounded array lies at off + stride * (i - lo): with lo 1 and stride 2, entry 3 sits
// at off + 4.
template <class V, class A>
void vecNums(V& v, size_t off, A& arr, const char* name, size_t stride) {
    using Arr = std::remove_const_t<A>;
    // The name lambda captures i by reference, so a visitor must call it before returning, as
    // Dumper and Coverage do.
    for (int i = Arr::lo; i <= Arr::hi; ++i)
        v.num(off + stride * static_cast<size_t>(i - Arr::lo), arr[i], [&] { return idx(name, i); });
}

template <class V, class R>
void describeEvent(V& v, R& r) {
    // SlotNo sits at kSlotNoAt so that rawSlotNo and setRawSlotNo find it without decoding.
    v.num(kSlotNoAt, r.SlotNo, KV_NAME("SlotNo"));
    v.text(1, 30, r.EventName, KV_NAME("EventName"));
    v.text(kEventDateAt, kEventDateWidth, r.EventDate, KV_NAME("EventDate"));
    v.num(41, r.SessionNo, KV_NAME("SessionNo"));
    v.text(43, 30, r.SectionName, KV_NAME("SectionName"));
    v.text(73, 30, r.ClubName, KV_NAME("ClubName"));
    v.text(103, 30, r.Country, KV_NAME("Country"));
    v.text(133, 6, r.ClubNumber, KV_NAME("ClubNumber"));
    v.text(139, 30, r.ContactName, KV_NAME("ContactName"));
    v.text(169, 2, r.MPScale, KV_NAME("MPScale"));
    v.text(171, 30, r.ContactPhone, KV_NAME("ContactPhone"));
    v.text(201, 50, r.ContactEmail, KV_NAME("ContactEmail"));
    v.text(251, 30, r.Director, KV_NAME("Director"));
    v.text(281, 30, r.Scorer, KV_NAME("Scorer"));
    // The gaps between offsets follow the field types: NumTables at 315 is followed by NumTeams at
    // 317, so it takes two bytes.
    v.num(311, r.EventKind, KV_NAME("EventKind"));
    v.num(312, r.NumSessions, KV_NAME("NumSessions"));
    v.num(313, r.NumComponents, KV_NAME("NumComponents"));
    v.num(314, r.NumBoards, KV_NAME("NumBoards"));
    v.num(315, r.NumTables, KV_NAME("NumTables"));
    v.num(317, r.NumTeams, KV_NAME("NumTeams"));
    v.num(319, r.NumRounds, KV_NAME("NumRounds"));
    v.num(320, r.FirstRound, KV_NAME("FirstRound"));
    v.num(321, r.LastRound, KV_NAME("LastRound"));
    v.num(322, r.FirstBoard, KV_NAME("FirstBoard"));
    v.num(323, r.BoardsPerRound, KV_NAME("BoardsPerRound"));
    v.num(324, r.FirstTableNo, KV_NAME("FirstTableNo"));
    v.num(326, r.FirstTeamNo, KV_NAME("FirstTeamNo"));
    // TableAssign entries are two bytes, with the table index varying fastest, then the round,
    // then k from 1 to 3; e.g. table 2, round 1, k 1 lies at 328 + 2 = 330.
    for (int k = 1; k <= 3; ++k)
        for (int rd = 1; rd <= kMaxRounds; ++rd)
            for (int t = 1; t <= kMaxTables; ++t)
                v.num(328 + 2 * ((t - 1) + kMaxTables * ((rd - 1) + kMaxRounds * (k - 1))),
                      r.TableAssign(t, rd, k), [&] { return idx("TableAssign", t, rd, k); });
    // 21 entries of 10 bytes: LowPlace at +0, Top at +2 and Decrement at +6; entry 3 starts at
    // 9358.
    for (int i = 0; i <= 20; ++i) {
        size_t o = 9328 + 10 * static_cast<size_t>(i);
        v.num(o, r.SPScale[i].LowPlace, [&] { return idx("SPScale", i) + ".LowPlace"; });
        v.num(o + 2, r.SPScale[i].Top, [&] { return idx("SPScale", i) + ".Top"; });
        v.num(o + 6, r.SPScale[i].Decrement, [&] { return idx("SPScale", i) + ".Decrement"; });
    }
    v.num(9538, r.MatchWonGreen, KV_NAME("MatchWonGreen"));
    v.num(9542, r.MatchDrawnGreen, KV_NAME("MatchDrawnGreen"));
    v.num(9546, r.MatchWonLocal, KV_NAME("MatchWonLocal"));
    v.num(9548, r.MatchDrawnLocal, KV_NAME("MatchDrawnLocal"));
    v.num(9550, r.LowestLocalAward, KV_NAME("LowestLocalAward"));
    v.num(9552, r.TopLocalAward, KV_NAME("TopLocalAward"));
    v.num(9554, r.NumberOfAwards, KV_NAME("NumberOfAwards"));
    v.num(9556, r.DeductGreen, KV_NAME("DeductGreen"));
    v.num(9558, r.GreenAfterMatch, KV_NAME("GreenAfterMatch"));
    v.text(9559, 25, r.BWClub, KV_NAME("BWClub"));
    v.text(9584, 15, r.BWPassword, KV_NAME("BWPassword"));
    v.text(9599, 34, r.DealFile, KV_NAME("DealFile"));
    v.num(9633, r.CompCode, KV_NAME("CompCode"));
    v.num(9635, r.NGSExempt1, KV_NAME("NGSExempt1"));
    v.num(9636, r.NGSExempt2, KV_NAME("NGSExempt2"));
    // Reserved areas keep unknown bytes as found through a decode and encode.
    v.raw(9637, r.Reserved9637, KV_NAME("Reserved9637"));
    // One-character texts, one byte per team: a blank or NUL byte decodes to "" and is written
    // back as a space.
    for (int i = 0; i <= kMaxTables; ++i)
        v.text(9734 + i, 1, r.TeamStrat[i], [&] { return idx("TeamStrat", i); });
    // Four entries of 12 bytes, each holding three fields of four bytes.
    for (int i = 0; i <= 3; ++i) {
        size_t o = 9835 + 12 * static_cast<size_t>(i);
        v.num(o, r.EBUScale[i].LowestAward, [&] { return idx("EBUScale", i) + ".LowestAward"; });
        v.num(o + 4, r.EBUScale[i].PercentOfField, [&] { return idx("EBUScale", i) + ".PercentOfField"; });
        v.num(o + 8, r.EBUScale[i].TopAward, [&] { return idx("EBUScale", i) + ".TopAward"; });
    }
    v.raw(9883, r.Reserved9883, KV_NAME("Reserved9883"));
    vecNums(v, 9899, r.TripleTable, "TripleTable", 2);
    // 13 entries of 2 bytes: a one-character Kind text, then a one-byte Value.
    for (int i = 0; i <= 12; ++i) {
        size_t o = 9931 + 2 * static_cast<size_t>(i);
        v.text(o, 1, r.Prizes[i].Kind, [&] { return idx("Prizes", i) + ".Kind"; });
        v.num(o + 1, r.Prizes[i].Value, [&] { return idx("Prizes", i) + ".Value"; });
    }
    v.raw(9957, r.Reserved9957, KV_NAME("Reserved9957"));
    // Rows include round 0 and table 0; each row holds kMaxTables + 1 two-byte entries with the
    // table fastest, so table 1 of round 0 lies at 10026.
    for (int rd = 0; rd <= kMaxRounds; ++rd)
        for (int t = 0; t <= kMaxTables; ++t)
            v.num(10024 + 2 * (t + (kMaxTables + 1) * rd), r.TeamVPResult(t, rd),
                  [&] { return idx("TeamVPResult", t, rd); });
    for (int rd = 0; rd <= kMaxRounds; ++rd)
        for (int t = 0; t <= kMaxTables; ++t)
            v.num(13256 + 2 * (t + (kMaxTables + 1) * rd), r.TeamIMPResult(t, rd),
                  [&] { return idx("TeamIMPResult", t, rd); });
    vecNums(v, 16488, r.BoardReceived, "BoardReceived", 2);
    vecNums(v, 16602, r.BoardScoredCount, "BoardScoredCount", 2);
    v.raw(16716, r.Reserved16716, KV_NAME("Reserved16716"));
    // One byte per player, four to a round, with the table varying slowest; table 1, round 2,
    // player 3 is at 16718 + 4 + 2 = 16724. The name lists table, round, player, while Lineup
    // takes player, round, table.
    for (int t = 1; t <= kMaxTables; ++t)
        for (int rd = 1; rd <= kMaxRounds; ++rd)
            for (int p = 1; p <= 4; ++p)
                v.num(16718 + 4 * kMaxRounds * (t - 1) + 4 * (rd - 1) + (p - 1), r.Lineup(p, rd, t),
                      [&] { return idx("Lineup", t, rd, p); });
    vecNums(v, 22718, r.CarryForwardVPs, "CarryForwardVPs", 4);
    v.raw(23122, r.Reserved23122, KV_NAME("Reserved23122"));
    // Six entries of 46 bytes: InUse (2), Board (1), Table (1), then six parts of 7 bytes, Pct
    // (1), Score (2) and a 4-byte Side text; part 2 of entry 1 starts at 30856 + 46 + 4 + 14 =
    // 30920.
    for (int e = 0; e <= 5; ++e) {
        size_t o = 30856 + 46 * static_cast<size_t>(e);
        auto& s = r.SplitScores[e];
        v.num(o, s.InUse, [&] { return idx("SplitScores", e) + ".InUse"; });
        v.num(o + 2, s.Board, [&] { return idx("SplitScores", e) + ".Board"; });
        v.num(o + 3, s.Table, [&] { return idx("SplitScores", e) + ".Table"; });
        for (int p = 0; p <= 5; ++p) {
            size_t po = o + 4 + 7 * static_cast<size_t>(p);
            v.num(po, s.Parts[p].Pct, [&] { return idx("SplitScores", e) + idx(".Parts", p) + ".Pct"; });
            v.num(po + 1, s.Parts[p].Score,
                  [&] { return idx("SplitScores", e) + idx(".Parts", p) + ".Score"; });
            v.text(po + 3, 4, s.Parts[p].Side,
                   [&] { return idx("SplitScores", e) + idx(".Parts", p) + ".Side"; });
        }
    }
    for (int i = 0; i <= kMaxTables; ++i)
        v.text(31132 + 4 * i, 4, r.TeamCategory[i], [&] { return idx("TeamCategory", i); });
    vecNums(v, 31536, r.TeamAdjustVPs, "TeamAdjustVPs", 4);
    // Components at stride 1 from kComponentsAt, the same bytes rawComponents exposes.
    vecNums(v, kComponentsAt, r.Components, "Components", 1);
    v.num(31981, r.CurrentRound, KV_NAME("CurrentRound"));
    vecNums(v, 31982, r.RoundDrawn, "RoundDrawn", 1);
    v.num(31998, r.Stratified, KV_NAME("Stratified"));
    vecNums(v, 32000, r.SitterTeam, "SitterTeam", 2);
    vecNums(v, 32082, r.SitterSetting, "SitterSetting", 2);
    v.num(32164, r.T1LowBoard, KV_NAME("T1LowBoard"));
    v.num(32165, r.MPWinAward, KV_NAME("MPWinAward"));
    vecNums(v, 32166, r.MissingTeams, "MissingTeams", 2);
    v.num(32368, r.P2PSent, KV_NAME("P2PSent"));
    vecNums(v, 32370, r.RoundTriple, "RoundTriple", 1);
    v.num(32386, r.ShortSetBoards, KV_NAME("ShortSetBoards"));
    v.num(32387, r.ResultsMode, KV_NAME("ResultsMode"));
    v.num(32388, r.UnitsRound, KV_NAME("UnitsRound"));
    v.num(32389, r.ScoringMethod, KV_NAME("ScoringMethod"));
    v.raw(32390, r.Reserved32390, KV_NAME("Reserved32390"));
    v.num(32392, r.T3LowBoard, KV_NAME("T3LowBoard"));
    v.num(32393, r.USAStyle, KV_NAME("USAStyle"));
    // 15 entries of 13 bytes: InUse and Table of two bytes, Round of one, NSAdj and EWAdj of four;
    // the last entry ends at 32590, where LongTriple starts.
    for (int e = 0; e <= 14; ++e) {
        size_t o = 32395 + 13 * static_cast<size_t>(e);
        auto& m = r.MatchAdjusts[e];
        v.num(o, m.InUse, [&] { return idx("MatchAdjusts", e) + ".InUse"; });
        v.num(o + 2, m.Table, [&] { return idx("MatchAdjusts", e) + ".Table"; });
        v.num(o + 4, m.Round, [&] { return idx("MatchAdjusts", e) + ".Round"; });
        v.num(o + 5, m.NSAdj, [&] { return idx("MatchAdjusts", e) + ".NSAdj"; });
        v.num(o + 9, m.EWAdj, [&] { return idx("MatchAdjusts", e) + ".EWAdj"; });
    }
    v.num(32590, r.LongTriple, KV_NAME("LongTriple"));
    v.num(32592, r.MPEventType, KV_NAME("MPEventType"));
    v.num(32593, r.MPOriginalTables, KV_NAME("MPOriginalTables"));
    v.num(32595, r.MPNumBoards, KV_NAME("MPNumBoards"));
    v.num(32596, r.VPScale, KV_NAME("VPScale"));
    v.num(32597, r.EventCode, KV_NAME("EventCode"));
    v.num(32598, r.Australian, KV_NAME("Australian"));
    v.text(32600, 54, r.RanksNote, KV_NAME("RanksNote"));
    v.num(32654, r.ClubFactor, KV_NAME("ClubFactor"));
    v.num(32655, r.HighBoard, KV_NAME("HighBoard"));
    v.num(32656, r.AustMulti, KV_NAME("AustMulti"));
    v.num(32658, r.BluePointed, KV_NAME("BluePointed"));
    v.num(32660, r.StratLevelSet, KV_NAME("StratLevelSet"));
    v.raw(32662, r.Reserved32662, KV_NAME("Reserved32662"));
    v.num(32666, r.AllowTeamNames, KV_NAME("AllowTeamNames"));
    v.num(32668, r.MaxPlayers, KV_NAME("MaxPlayers"));
    v.num(32669, r.LinePart, KV_NAME("LinePart"));
    v.text(32670, 6, r.P2PEventCode, KV_NAME("P2PEventCode"));
    v.num(32676, r.MPSmallStep, KV_NAME("MPSmallStep"));
    v.raw(32678, r.Reserved32678, KV_NAME("Reserved32678"));
    v.num(32684, r.RoundUpQuarter, KV_NAME("RoundUpQuarter"));
    v.num(32686, r.BWUploaded, KV_NAME("BWUploaded"));
    // The last field; its end must equal kEventRecordLength for checkLayouts to find no gap.
    v.num(32688, r.Reserved32688, KV_NAME("Reserved32688"));
}

// Cells for boards 0..kMaxBoards by tables 0..kMaxTables, five bytes each with the table fastest:
// NSTeam (2), EWTeam (2), ResultFlag (1); board 0, table 2 starts at 10.
template <class V, class R>
void describeBoards(V& v, R& r) {
    for (int b = 0; b <= kMaxBoards; ++b)
        for (int t = 0; t <= kMaxTables; ++t) {
            size_t o = static_cast<size_t>(b * (kMaxTables + 1) + t) * 5;
            auto& c = r.at(b, t);
            v.num(o, c.NSTeam, [&] { return idx("Cell", b, t) + ".NSTeam"; });
            v.num(o + 2, c.EWTeam, [&] { return idx("Cell", b, t) + ".EWTeam"; });
            v.num(o + 4, c.ResultFlag, [&] { return idx("Cell", b, t) + ".ResultFlag"; });
        }
}

// Same five-byte cell grid as describeBoards: Contract, Declarer and Lead of one byte each, then a
// two-byte NSScore.
template <class V, class R>
void describeContracts(V& v, R& r) {
    for (int b = 0; b <= kMaxBoards; ++b)
        for (int t = 0; t <= kMaxTables; ++t) {
            size_t o = static_cast<size_t>(b * (kMaxTables + 1) + t) * 5;
            auto& c = r.at(b, t);
            v.num(o, c.Contract, [&] { return idx("Cell", b, t) + ".Contract"; });
            // Declarer goes through letter, so its byte is kept exactly, with no trimming or code
            // page conversion.
            v.letter(o + 1, c.Declarer, [&] { return idx("Cell", b, t) + ".Declarer"; });
            v.num(o + 2, c.Lead, [&] { return idx("Cell", b, t) + ".Lead"; });
            v.num(o + 3, c.NSScore, [&] { return idx("Cell", b, t) + ".NSScore"; });
        }
}

// Team names of 25 bytes from offset 0, then PlayerName(t, m) entries of 28 bytes with the team
// fastest, so t 1, m 0 lies at 2553; reserved bytes close the record.
template <class V, class R>
void describeNames(V& v, R& r) {
    for (int t = 0; t <= kMaxTables; ++t)
        v.text(25 * t, 25, r.TeamName[t], [&] { return idx("TeamName", t); });
    for (int m = 0; m <= kMaxPlayers; ++m)
        for (int t = 0; t <= kMaxTables; ++t)
            v.text(2525 + 28 * (t + (kMaxTables + 1) * m), 28, r.PlayerName(t, m),
                   [&] { return idx("PlayerName", t, m); });
    v.raw(27977, r.Reserved27977, KV_NAME("Reserved27977"));
}

#undef KV_NAME

}  // namespace kestrova::events::layout
