#pragma once
// The player database's commands: checking and saving a player, changing a player id, renumbering by
// surname, changing the members file, the handicap file, stratification, the fields by name for the
// command line, and the search that finds players as the scorer types.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "app/Told.h"
#include "players/MembersFile.h"
#include "players/Ranks.h"

namespace kestrova::players {

/// The names of the record's fields as the command line and the CSV header tags use them, in the order
/// of the details grid.
const std::vector<std::string>& memberFieldNames();
/// Sets field `name` (a name of memberFieldNames, any case) of `r` from `value`; the refusal for an
/// unknown field or a value the field cannot take. Texts are cut to their field's width.
app::Outcome setMemberField(MemberRecord& r, const std::string& name, const std::string& value,
                            std::string_view nbo);
/// The value of field `name` as shown (rank as its title, grade band as its name).
std::string memberField(const MemberRecord& r, const std::string& name, std::string_view nbo);

/// True when another record in use (not `pid`) has the same trimmed first name and surname, compared
/// without regard to case.
bool duplicatedName(const MembersFile& file, const std::string& first, const std::string& surname, int pid);

/// What validDetails found.
struct Validity {
    int code = 0;  ///< -1 names missing, 1 NBO number in use, 3 tag in use, 0 valid
    std::string otherFirst, otherSurname;
    int otherPid = 0;
};
/// Checks a player's details against the other records in use (the first hit wins): -1 without a
/// first name or surname; 1 when another player has the same number after Clean ("" and "88888888"
/// never count); 3 when another player has the same non-empty tag (any case).
Validity validDetails(const std::vector<MemberRecord>& players, const std::string& first,
                      const std::string& surname, const std::string& tag, const std::string& nboNumber,
                      int pid);

/// Saves a player as the details grid holds it: checks the details (asking about a shared tag, id
/// "tag", and with `confirm` also "Save ... Details ?", id "save", Yes preselected), tells of an
/// invalid e-mail or handicap, and writes the record. `handicapText` is the handicap as typed.
app::Step<app::Told> savePlayer(app::Context& ctx, MembersFile& file, MemberRecord r,
                                const std::string& handicapText, bool confirm, const app::Answers& answers);
/// The refusal when every id of the player database is taken.
app::Outcome playerDatabaseFull();
/// "Add Player": the first free id of the database; refused when it is full.
app::Expected<int> newPlayerId(MembersFile& file);
/// "Delete Player": refused when `pid` holds no player; asks "Delete <name> from the Player's
/// Database?" (id "delete"), then frees the record.
app::Step<> deletePlayer(MembersFile& file, int pid, const app::Answers& answers);
/// The player whose id is to change: refused when `pid` holds none ("Please select an entry").
app::Outcome playerForNewPid(const MembersFile& file, int pid);
/// The player to match against the NBO's member list: refused when `pid` holds none.
app::Expected<MemberRecord> playerToMatch(const MembersFile& file, int pid);
/// The NBO's member list `list`, needed by a match of every player and by the units' player files:
/// refused while it is not downloaded.
app::Outcome memberListDownloaded(const std::string& nbo, const std::filesystem::path& list);
/// "Import from Pianola": asks "Import Players from a Pianola File?" (id "import"), then importXML.
app::Step<> importPianola(app::Context& ctx, MembersFile& file, const std::filesystem::path& path,
                          const app::Answers& answers);
/// "Change PID": moves player `oldPid` (refused as playerForNewPid refuses) to the id `typed`, asking
/// before overwriting a player (id "overwrite").
/// Done carries the new id in its message.
app::Step<> changePid(MembersFile& file, int oldPid, const std::string& typed, const app::Answers& answers);
/// "Assign PIDs on Surname": after its question (id "reassign") backs the file up to the backups folder
/// and renumbers the players in use 1..n in surname-then-first-name order, free records left out.
app::Step<> assignPidsOnSurname(app::Context& ctx, MembersFile& file, const app::Answers& answers);
/// "Change Database": checks that every record of `candidate` holds its own number and makes it the
/// members file (saved in the settings).
app::Outcome changeDatabase(app::Context& ctx, MembersFile& file, const std::filesystem::path& candidate);
/// "Set Handicap File": writes "Handicaps" + date in the program folder's "Handicaps" folder; done
/// carries the message and the path.
app::Outcome writeHandicapFile(app::Context& ctx, const MembersFile& file,
                               std::filesystem::path* written = nullptr);
/// The backup name of the members file: backups folder + "Members" + yyyy-mm-dd + "-hhmm" + `ext`.
std::filesystem::path membersBackupPath(const app::Context& ctx, const std::string& ext);

/// Sets the stratification level (by rank when `byRank`, else by grade) and, when the settings ask
/// for it, the handicap by grade.
void applyStrat(MemberRecord& r, const StratSettings& s, bool byRank);

/// Puts players in the order every player list uses: surname, then first name, without regard to
/// case; players of the same names keep their order.
void sortBySurname(std::vector<MemberRecord>& players);

/// A player as the player lists show him: id, names, tag, NBO number and club membership, as
/// decodeMember gives them.
struct ListedPlayer {
    int32_t PID = 0;
    std::string FirstName, Surname, Tag, NBONumber, ClubMember;
};

/// The players found as the scorer types: built once from the file's players (each change of the file
/// builds it again): the players in list order with their keys in upper case side by side, so that a
/// search is one pass over a few bytes a player. Only the fields a list shows are kept.
class PlayerIndex {
  public:
    /// Builds the index of `players` (records in use).
    explicit PlayerIndex(const std::vector<MemberRecord>& players = {});
    /// The index of the players in use among `records` (whole records of the members file, as
    /// MembersFile::readBytes gives them). Touches nothing else: it may run on another thread.
    static PlayerIndex fromBytes(std::span<const uint8_t> records);
    /// The players whose surname, first name, tag or NBO number starts with `text` (any case; leading
    /// zeros of a number ignored), each once, in surname then first-name order. Empty text: everybody.
    std::vector<const ListedPlayer*> search(const std::string& text) const;
    /// The players whose surname starts with `letter` (empty: everybody), in surname order.
    std::vector<const ListedPlayer*> byLetter(const std::string& letter) const;
    size_t size() const { return players_.size(); }

  private:
    void build(std::vector<ListedPlayer> players);
    std::vector<const ListedPlayer*> listed(const std::string& text, bool surnameOnly) const;
    /// Key `kind` (surname, first name, tag, number) of the player at `position` of the list.
    std::string_view key(size_t position, int kind) const;

    std::vector<ListedPlayer> players_;  // in the file's order
    std::vector<uint32_t> order_;        // list position -> player
    std::string keys_;
    std::vector<uint32_t> bounds_;  // where each key starts in keys_, four a player, and the end
};

/// The players a search finds, read straight from the members file's records without an index: what
/// PlayerIndex::search (or byLetter, with `surnameOnly`) gives, in the same order, for a search made
/// once. Only the fields searched are decoded from every record, and of the players found only the
/// fields a list shows.
struct FoundPlayers {
    std::vector<ListedPlayer> players;
    size_t inUse = 0;  ///< players in use in the file
};
FoundPlayers findPlayers(std::span<const uint8_t> records, const std::string& text, bool surnameOnly = false);
FoundPlayers findPlayers(const MembersFile& file, const std::string& text, bool surnameOnly = false);

/// The player database screen's look-up of one members file. The index is kept for the file's
/// revision; until it is built (here, or on another thread from `pendingBuild`), lists come straight
/// from the file's records, read once for each revision.
class PlayerSearch {
  public:
    explicit PlayerSearch(const MembersFile& file) : file_(file) {}

    /// The players listed for `text`, or for `letter` when the text is blank (empty letter: everybody).
    /// `keep` holds what the pointers point into.
    struct Listing {
        std::shared_ptr<const void> keep;
        std::vector<const ListedPlayer*> players;
        size_t inUse = 0;  ///< players in use in the file
        bool fromIndex = false;
    };
    Listing list(const std::string& text, const std::string& letter);

    /// The index of the file as it stands, built here when it is not current.
    std::shared_ptr<const PlayerIndex> index();
    /// The index when it is current, else null.
    std::shared_ptr<const PlayerIndex> current();

    /// A build of the index of the file as it stands, to run anywhere (it holds its own copy of the
    /// records), and the revision it is of; an empty function when the index is current or a build of
    /// this revision was already handed out.
    struct Build {
        std::function<std::shared_ptr<const PlayerIndex>()> run;
        uint64_t revision = 0;
    };
    Build pendingBuild();
    /// Keeps a finished build when the file has not changed since; true when kept.
    bool adopt(std::shared_ptr<const PlayerIndex> index, uint64_t revision);

  private:
    std::shared_ptr<const std::vector<uint8_t>> records();

    const MembersFile& file_;
    std::shared_ptr<const PlayerIndex> index_;
    uint64_t indexRevision_ = 0;
    std::shared_ptr<const std::vector<uint8_t>> records_;
    uint64_t recordsRevision_ = 0;
    uint64_t handedOut_ = 0;
};

}  // namespace kestrova::players
