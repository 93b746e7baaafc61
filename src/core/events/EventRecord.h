#pragma once
// The four fixed-length records of one event slot, as plain data. The byte layout lives in
// RecordLayout.h; RecordCodec.h turns bytes into these structs and back.
#include <array>
#include <cstdint>
#include <string>

#include "events/Arrays.h"
#include "events/Limits.h"

namespace kestrova::events {

inline constexpr size_t kEventRecordLength = 32690;
inline constexpr size_t kBoardsRecordLength = 28785;
inline constexpr size_t kContractsRecordLength = 28785;
inline constexpr size_t kNamesRecordLength = 32767;

/// Yes/no values in records: -1 yes, 0 no.
inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;

/// "No result" as the records keep it, and as every figure computed from them carries it on.
/// `NSScore` of a board not yet scored.
inline constexpr int kUnscored = 1;
/// `TeamVPResult` of a match without a result (VPs are kept in hundredths: 0.99 VPs are never stored).
inline constexpr int kNoVPs = 99;
/// `TeamIMPResult` of a match without a result; also an IMP or point figure that cannot be computed.
inline constexpr int kNoResult = 29999;

/// Values of `EventKind`.
enum EventKindCode : uint8_t {
    kKindComponent = 1,
    kKindMultiSection = 9,
    kKindMultiSession = 10,
    kKindCreated = 99,
};

/// Values of `ResultsMode`: how the results of the event's matches are entered.
enum class ResultsMode : uint8_t {
    Boards = 0,     ///< board by board: the score of each board at each table
    MatchImps = 1,  ///< one IMP margin per match, converted by the event's scale
    MatchVPs = 2,   ///< one VP (or board-point) result per match, as entered
};

struct SPScaleRow {
    int16_t LowPlace = 0;
    float Top = 0;
    float Decrement = 0;
    bool operator==(const SPScaleRow&) const = default;
};

struct EBUScaleRow {
    float LowestAward = 0;
    float PercentOfField = 0;
    float TopAward = 0;
    bool operator==(const EBUScaleRow&) const = default;
};

struct PrizeEntry {
    std::string Kind;  ///< Text 1
    uint8_t Value = 0;
    bool operator==(const PrizeEntry&) const = default;
};

struct SplitPart {
    uint8_t Pct = 0;    ///< weight in percent; 0 = empty row
    int16_t Score = 0;  ///< a legal score
    std::string Side;   ///< "Both", "NS" or "EW" (Text 4)
    bool operator==(const SplitPart&) const = default;
};

struct SplitScoreEntry {
    int16_t InUse = 0;
    uint8_t Board = 0;
    uint8_t Table = 0;
    Vec<SplitPart, 0, 5> Parts;  ///< sub-scores 1..5 used
    bool operator==(const SplitScoreEntry&) const = default;
};

struct MatchAdjustEntry {
    int16_t InUse = 0;
    int16_t Table = 0;
    uint8_t Round = 0;
    float NSAdj = 0;
    float EWAdj = 0;
    bool operator==(const MatchAdjustEntry&) const = default;
};

/// The events-file record of one slot (32690 bytes on disk).
struct EventRecord {
    uint8_t SlotNo = 0;
    std::string EventName;  // Text 30
    std::string EventDate;  // Text 10
    int16_t SessionNo = 0;
    std::string SectionName;   // Text 30
    std::string ClubName;      // Text 30
    std::string Country;       // Text 30
    std::string ClubNumber;    // Text 6
    std::string ContactName;   // Text 30
    std::string MPScale;       // Text 2
    std::string ContactPhone;  // Text 30
    std::string ContactEmail;  // Text 50
    std::string Director;      // Text 30
    std::string Scorer;        // Text 30
    uint8_t EventKind = 0;
    uint8_t NumSessions = 0;
    uint8_t NumComponents = 0;
    uint8_t NumBoards = 0;
    int16_t NumTables = 0;
    int16_t NumTeams = 0;
    uint8_t NumRounds = 0;
    uint8_t FirstRound = 0;
    uint8_t LastRound = 0;
    uint8_t FirstBoard = 0;
    uint8_t BoardsPerRound = 0;
    int16_t FirstTableNo = 0;
    int16_t FirstTeamNo = 0;
    /// (table 1..100, round 1..15, item 1..3): 1 NS team, 2 EW team, 3 first board (0 = not in play).
    Cube<int16_t, 1, kMaxTables, 1, kMaxRounds, 1, 3> TableAssign;
    Vec<SPScaleRow, 0, 20> SPScale;
    float MatchWonGreen = 0;
    float MatchDrawnGreen = 0;
    int16_t MatchWonLocal = 0;
    int16_t MatchDrawnLocal = 0;
    int16_t LowestLocalAward = 0;
    int16_t TopLocalAward = 0;
    int16_t NumberOfAwards = 0;
    int16_t DeductGreen = 0;
    uint8_t GreenAfterMatch = 0;
    std::string BWClub;      // Text 25
    std::string BWPassword;  // Text 15
    std::string DealFile;    // Text 34
    int16_t CompCode = 0;
    uint8_t NGSExempt1 = 0;
    uint8_t NGSExempt2 = 0;
    std::array<uint8_t, 97> Reserved9637{};
    Vec<std::string, 0, kMaxTables> TeamStrat;  // Text 1 each
    Vec<EBUScaleRow, 0, 3> EBUScale;            // rows A..D
    std::array<uint8_t, 16> Reserved9883{};
    Vec<int16_t, 0, kMaxRounds> TripleTable;
    Vec<PrizeEntry, 0, 12> Prizes;
    std::array<uint8_t, 67> Reserved9957{};
    /// (table 0..100, round 0..15): VPs x 100 of the NS team; kNoVPs = none.
    Grid<int16_t, 0, kMaxTables, 0, kMaxRounds> TeamVPResult;
    /// (table 0..100, round 0..15): IMPs of the NS team entered as match results; kNoResult = none.
    Grid<int16_t, 0, kMaxTables, 0, kMaxRounds> TeamIMPResult;
    Vec<int16_t, 0, kMaxBoards> BoardReceived;
    Vec<int16_t, 0, kMaxBoards> BoardScoredCount;
    std::array<uint8_t, 2> Reserved16716{};
    /// Stored seat fastest: (seat 1..4, round 1..15, team 1..100). Use lineup(team, round, seat).
    Cube<uint8_t, 1, 4, 1, kMaxRounds, 1, kMaxTables> Lineup;
    Vec<float, 0, kMaxTables> CarryForwardVPs;
    std::array<uint8_t, 7734> Reserved23122{};
    Vec<SplitScoreEntry, 0, 5> SplitScores;
    Vec<std::string, 0, kMaxTables> TeamCategory;  // Text 4 each
    Vec<float, 0, kMaxTables> TeamAdjustVPs;
    Vec<uint8_t, 0, kMaxComponents> Components;
    uint8_t CurrentRound = 0;
    Vec<uint8_t, 0, kMaxRounds> RoundDrawn;
    int16_t Stratified = 0;
    Vec<int16_t, 0, kMaxSitters> SitterTeam;
    Vec<int16_t, 0, kMaxSitters> SitterSetting;
    uint8_t T1LowBoard = 0;
    uint8_t MPWinAward = 0;
    Vec<int16_t, 0, kMaxMissingTeams> MissingTeams;
    int16_t P2PSent = 0;
    Vec<uint8_t, 0, kMaxRounds> RoundTriple;
    uint8_t ShortSetBoards = 0;
    events::ResultsMode ResultsMode = events::ResultsMode::Boards;
    uint8_t UnitsRound = 0;
    uint8_t ScoringMethod = 0;
    std::array<uint8_t, 2> Reserved32390{};
    uint8_t T3LowBoard = 0;
    int16_t USAStyle = 0;
    Vec<MatchAdjustEntry, 0, 14> MatchAdjusts;
    int16_t LongTriple = 0;
    uint8_t MPEventType = 0;
    int16_t MPOriginalTables = 0;
    uint8_t MPNumBoards = 0;  ///< "Total Boards Played (Override)": 0 unused, 1 "1-11" .. 4 "36+"
    uint8_t VPScale = 0;
    uint8_t EventCode = 0;
    int16_t Australian = 0;
    std::string RanksNote;  // Text 54
    uint8_t ClubFactor = 0;
    uint8_t HighBoard = 0;
    int16_t AustMulti = 0;
    int16_t BluePointed = 0;
    int16_t StratLevelSet = 0;
    std::array<uint8_t, 4> Reserved32662{};
    int16_t AllowTeamNames = 0;
    uint8_t MaxPlayers = 0;
    uint8_t LinePart = 0;
    std::string P2PEventCode;  // Text 6
    int16_t MPSmallStep = 0;   ///< the smaller local step per place, True -1
    std::array<uint8_t, 6> Reserved32678{};
    int16_t RoundUpQuarter = 0;
    int16_t BWUploaded = 0;
    int16_t Reserved32688 = 0;

    uint8_t& lineup(int team, int round, int seat) { return Lineup(seat, round, team); }
    uint8_t lineup(int team, int round, int seat) const { return Lineup(seat, round, team); }
    bool isControl() const { return EventKind == kKindMultiSection || EventKind == kKindMultiSession; }

    bool operator==(const EventRecord&) const = default;
};

/// Who sat where on a board at a table.
struct BoardCell {
    int16_t NSTeam = 0;
    int16_t EWTeam = 0;
    uint8_t ResultFlag = 0;
    bool operator==(const BoardCell&) const = default;
};

/// The result of a board at a table.
struct ContractCell {
    uint8_t Contract = 0;
    char Declarer = ' ';  ///< Text 1: 'N', 'S', 'E' or 'W'; a blank or zero byte when none
    uint8_t Lead = 0;
    int16_t NSScore = 0;  ///< kUnscored = not scored
    bool operator==(const ContractCell&) const = default;
};

/// Boards-file record: cell (table 0..100, board 0..56), table fastest.
struct BoardsRecord {
    Grid<BoardCell, 0, kMaxTables, 0, kMaxBoards> Cells;
    BoardCell& at(int board, int table) { return Cells(table, board); }
    const BoardCell& at(int board, int table) const { return Cells(table, board); }
    bool operator==(const BoardsRecord&) const = default;
};

/// Contracts-file record: cell (table 0..100, board 0..56), table fastest.
struct ContractsRecord {
    Grid<ContractCell, 0, kMaxTables, 0, kMaxBoards> Cells;
    ContractCell& at(int board, int table) { return Cells(table, board); }
    const ContractCell& at(int board, int table) const { return Cells(table, board); }
    bool operator==(const ContractsRecord&) const = default;
};

/// Names-file record.
struct NamesRecord {
    Vec<std::string, 0, kMaxTables> TeamName;                     // Text 25 each
    Grid<std::string, 0, kMaxTables, 0, kMaxPlayers> PlayerName;  // (team, member), Text 28 each
    std::array<uint8_t, 4790> Reserved27977{};
    bool operator==(const NamesRecord&) const = default;
};

/// The four records of one slot.
struct SlotRecords {
    EventRecord event;
    BoardsRecord boards;
    ContractsRecord contracts;
    NamesRecord names;
    bool operator==(const SlotRecords&) const = default;
};

}  // namespace kestrova::events
