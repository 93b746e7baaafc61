#pragma once
// The club's player database as the names of an event see it: records by player id, the records in
// use, and adding a player. The members file itself is read and written elsewhere; until it is
// connected the program runs with an empty database (MemoryPlayerLookup with no records).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::players {

/// One player of the database (the fields of the members-file record).
struct MemberRecord {
    std::string RecordStatus = "N";  ///< "N" in use, anything else free
    std::string FirstName;           ///< Text 11
    std::string Surname;             ///< Text 16
    std::string Tag;                 ///< Text 4
    int16_t Handicap = 0;
    std::string NBONumber;  ///< Text 8
    std::string House, PostCode, TelHome, TelMobile, Email;
    std::string NGSGrade;          ///< Text 8
    std::string ClubMember = "N";  ///< "Y" club member
    int32_t PID = 0;               ///< the record number; 0 = not in the database
    uint8_t GradeBand = 0;
    std::string Notes;
    uint8_t EmailResults = 0;
    int16_t MPRank = 0;
    std::string StratLevel = "A";
    std::string Partner;  ///< Text 27
    std::string County;   ///< Text 19

    bool inUse() const { return RecordStatus == "N"; }
    /// First name, a space and surname.
    std::string fullName() const;
};

/// A new, empty record: texts empty, numbers 0, not a club member, level "A".
MemberRecord initialiseMember();

class PlayerLookup {
  public:
    virtual ~PlayerLookup() = default;
    /// Number of records in the database (the highest player id).
    virtual int recordCount() const = 0;
    /// The record of player id `pid` when it exists and is in use.
    virtual std::optional<MemberRecord> readRecord(int pid) const = 0;
    /// Visits every record in use, in player-id order.
    virtual void forEachInUse(const std::function<void(const MemberRecord&)>& each) const = 0;
    /// Adds a player and gives the new player id; 0 when the database cannot take it.
    virtual int addMember(const MemberRecord& record) = 0;
    /// Grows whenever the database changes, so name tables built from it know to rebuild.
    virtual uint64_t revision() const = 0;
    /// The masterpoint rank title of a rank position for the chosen NBO (empty when unknown).
    virtual std::string rankTitle(int /*mpRank*/) const { return {}; }
    /// The name of a grade band (empty when unknown).
    virtual std::string gradeBandName(int /*band*/) const { return {}; }
};

/// A player database held in memory: the empty default of a run, and the fixture of tests.
class MemoryPlayerLookup : public PlayerLookup {
  public:
    int recordCount() const override { return static_cast<int>(records_.size()); }
    std::optional<MemberRecord> readRecord(int pid) const override;
    void forEachInUse(const std::function<void(const MemberRecord&)>& each) const override;
    /// Stores the record at the next player id (its PID is set) and gives that id.
    int addMember(const MemberRecord& record) override;
    uint64_t revision() const override { return revision_; }

  private:
    std::vector<MemberRecord> records_;
    uint64_t revision_ = 0;
};

}  // namespace kestrova::players
