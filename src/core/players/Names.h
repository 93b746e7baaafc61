#pragma once
// Team and player names: the stored form of a squad member (an NBO number or a typed name), turning
// numbers into names through the player database and the NBO member list, capitalisation, and the
// event-wide name tables that reports, the draw and the exports read.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/Context.h"
#include "events/EventStore.h"
#include "players/PlayerLookup.h"

namespace kestrova::players {

/// Splits a full name into first name and surname. Runs of spaces count as one. One word: empty first
/// name. Otherwise the first name is word 1 plus each next word up to the last word or up to a
/// particle ("DE", "DEL", "DELLA", "VAN", "LE", "LA", "VON", "DI", any case) that starts the surname.
std::pair<std::string, std::string> splitName(const std::string& fullName);
/// The first name and the surname of a full name (by splitName).
std::string firstNameOf(const std::string& fullName);
std::string surnameOf(const std::string& fullName);
/// Proper case ("JOHN MCDONALD" -> "John McDonald", "mary o'brien-smith" -> "Mary O'Brien-Smith").
std::string properCelt(const std::string& name);
/// True for a stored entry that is a membership number: digits only.
bool isNumberEntry(const std::string& text);

/// The event-wide name tables, by event team number t (1..) and squad member m (1..8).
struct EventNames {
    int teams = 0;
    std::vector<std::string> teamNames;                    ///< [t]
    std::vector<std::array<std::string, 9>> entries;       ///< [t][m] stored entry, NULs removed, trimmed
    std::vector<std::array<long, 9>> numbers;              ///< [t][m] the entry as a number, else 0
    std::vector<std::array<std::string, 9>> displayNames;  ///< [t][m] decodeNumber of the entry

    const std::string& eventTeamNames(int t) const { return teamNames.at(static_cast<size_t>(t)); }
    const std::string& eventPlayerEntries(int m, int t) const {
        return entries.at(static_cast<size_t>(t)).at(m);
    }
    long eventPlayerNumbers(int m, int t) const { return numbers.at(static_cast<size_t>(t)).at(m); }
    const std::string& eventPlayerNames(int m, int t) const {
        return displayNames.at(static_cast<size_t>(t)).at(m);
    }
    /// The team's name, or empty for a team number outside the tables.
    std::string teamName(int t) const;
    /// The display name of a member, or empty outside the tables.
    std::string playerName(int t, int m) const;
};

/// What decodeName resolved a text to.
struct DecodedName {
    std::string name;
    std::string number;  ///< the NBO number found, empty when none
};

/// The components that hold the names of the open event `eventSlot`, in list order: every component,
/// or for a multi-session event those of session 1.
std::vector<int> nameComponents(events::EventStore& store, int eventSlot);

/// Where an event team's names and properties are held: team t of component `slot`.
struct TeamPlace {
    int slot = 0;
    int t = 0;
    int team = 0;  ///< the event team number
};
/// Every team of the name components in order. The teams of a later component are numbered after
/// those of the earlier ones (offset by their tables), so the numbering holds for sections merged
/// from separately created events too.
std::vector<TeamPlace> eventTeamPlaces(events::EventStore& store, int eventSlot);

class Names {
  public:
    explicit Names(app::Context& ctx);

    /// The player database the look-ups read (an empty in-memory one until another is set).
    void setDatabase(std::shared_ptr<PlayerLookup> db);
    PlayerLookup& database() { return *db_; }
    /// Looks a number up in the scoring units' player-name table (ACBL clubs); unset = no such table.
    std::function<std::optional<std::string>(const std::string&)> unitPlayerName;

    /// The display name of a stored entry: numbers through the database, then the NBO list; in proper
    /// case when `Vortell`/"Names"/"chkConvertPC" is 1 (the default).
    std::string decodeNumber(const std::string& entry);
    /// Resolves a typed or stored text to a name and an NBO number (player id first unless
    /// `Wex`/"Names"/"chkNBOInput" is set, then the database, the NBO list, the units' table). A number
    /// found only in the NBO list or the units' table is added to the database with `addToDatabase`.
    DecodedName decodeName(const std::string& text, bool properCase, bool addToDatabase);
    /// The database record for a display text or a number; PID 0 (and the text as surname or the number
    /// as NBONumber) when none is found.
    MemberRecord getNameDetails(const std::string& text);

    /// Builds the four database tables now (they are otherwise built on first use and rebuilt whenever
    /// the database changes).
    void setDictPDList();
    /// Builds the two NBO member-list tables from `NBOListFile` when it exists.
    void setDictNBOList();
    /// Drops every look-up table.
    void invalidate();

    /// While one lives, the look-ups are a batch (the player numbers of one poll): the settings they
    /// depend on and the player database are read once, at the first look-up, not at each; a player
    /// the batch adds to the database is found by the look-ups after it. Batches may nest.
    class Batch {
      public:
        explicit Batch(Names& names);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        Names& names_;
    };

    /// Fills and returns the event-wide name tables of the open event `eventSlot`.
    const EventNames& combineNames(events::EventStore& store, int eventSlot);
    /// The tables of the last combineNames.
    const EventNames& event() const { return event_; }

    bool properCaseSetting() const;

  private:
    std::optional<std::string> nameByNumber(const std::string& number);
    std::optional<std::string> nboListName(const std::string& number);
    void ensureTables();
    bool pidCheckOff() const;

    app::Context& ctx_;
    std::shared_ptr<PlayerLookup> db_;
    bool pdBuilt_ = false;
    uint64_t pdRevision_ = 0;
    // Player id -> name and NBO number of the records in use, built with the other database tables.
    std::vector<std::optional<std::pair<std::string, std::string>>> byPid_;
    // A batch: its depth, whether the database was checked in it, the settings read in it.
    int batch_ = 0;
    bool batchChecked_ = false;
    mutable std::optional<bool> batchProperCase_, batchPidCheckOff_;
    bool nboBuilt_ = false;
    // Keys in upper case.
    std::unordered_map<std::string, std::string> nameByNumber_, nameByTag_;
    std::unordered_map<std::string, int> idByNumber_, idByName_;
    std::unordered_map<std::string, std::pair<std::string, std::string>> nboList_;
    EventNames event_;
};

}  // namespace kestrova::players
