#pragma once
// The player database brought up to date from outside: matching a player against the NBO's member
// list, updating every player from it, the national grades from the EBU's grading service, and
// downloading the member list. Every transfer goes through net::Client; each service's address is a
// setting (application `Vortell`, section "Members") with a default.
#include <array>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Answers.h"
#include "app/Context.h"
#include "app/Outcome.h"
#include "app/Told.h"
#include "net/Client.h"
#include "players/MembersFile.h"
#include "players/Ranks.h"

namespace kestrova::players {

/// The key of an NBO's member-list address: "MemberListAddress" + NBO ("MemberListAddressEBU").
std::string memberListKey(std::string_view nbo);
/// The default address of an NBO's member list; empty for an NBO that publishes none.
std::string defaultMemberListAddress(std::string_view nbo);

/// The transfer options of the services: the time limit of the settings and, when the setting
/// "CAFile" names one, the certificates trusted in place of the system's; a password goes to an http
/// address only as net::plainHttpPasswords allows, `notice` told each time it does.
net::Options serviceOptions(const app::SettingsStore& settings,
                            std::function<void(const std::string&)> notice = {});

/// One line of the member list that may be the player.
struct Candidate {
    std::string first, surname;
    std::string number;  ///< cleanNumber(field 0)
    std::string county, town, rankTitle;
    int matchType = 6;         ///< 0 same number, 1 same first name, 2..5 first 4..1 letters, 6 other
    long rankCode = 18000;     ///< the EBU rank code (default 18000)
    bool rankNumeric = false;  ///< the list gave a numeric rank code
};

/// The candidates of the member list `listText` for `player` under `nbo`'s layout: lines whose surname or
/// number is the player's, best match first.
std::vector<Candidate> matchCandidates(std::string_view nbo, const MemberRecord& player,
                                       const std::string& listText);
/// matchCandidates, refused when there is none ("The Surname ... cannot be found in the <NBO> Database").
app::Expected<std::vector<Candidate>> candidatesFor(const std::string& nbo, const MemberRecord& player,
                                                    const std::string& listText);
/// The heading of the candidates shown for `player`: "<name>   from the list of <NBO> Members below:".
std::string candidatesHeading(const MemberRecord& player, const std::string& nbo);

/// A national grade read from the grading service.
struct Grade {
    int band = 0;
    std::string grade;
};

/// The EBU's grading service.
class GradeService {
  public:
    GradeService(const app::SettingsStore& settings, net::Options options);
    explicit GradeService(const app::SettingsStore& settings);
    /// The grade of one member; the error text (the address and reason of a failed transfer, or the
    /// service's own error) otherwise.
    std::optional<Grade> readGrade(const std::string& number, std::string& error) const;
    /// Every member of the club (number written as 8 digits -> grade), read with the club's log-in.
    std::optional<std::map<std::string, Grade>> readGrades(const std::string& club,
                                                           const std::string& password,
                                                           std::string& error) const;
    const std::string& address() const { return base_; }

  private:
    std::string base_;
    net::Options options_;
};

/// The number written as 8 digits ("123" -> "00000123").
std::string eightDigits(const std::string& number);

/// The four-way choice of a number that another record already holds: two header lines and four
/// options; gives 1..4, or 0 when closed.
using OptionChoice =
    std::function<int(const std::string&, const std::string&, const std::array<std::string, 4>&)>;

/// Saves candidate `c` into player `pid` (the NBO's rank, county, grade, stratification and handicap
/// as the list gives them), asking which name to keep (id "name", Yes/No/Cancel with Yes preselected,
/// asked before the grade is read) or, when another record holds the number, through `choose`.
/// `grades` reads the EBU grade (null: no grade read); a failed read is told. Done carries the
/// player's id (another record's when it was overwritten).
app::Step<app::Told> saveCandidate(app::Context& ctx, MembersFile& file, int pid, const Candidate& c,
                                   const GradeService* grades, const OptionChoice& choose,
                                   const app::Answers& answers);

/// The options of the update of every player.
struct UpdateAllOptions {
    bool omitNonMembers = false;   ///< "Omit Players marked as NonMember"
    bool clubMembersOnly = false;  ///< "Club Members Only": grades from the club's list
    bool reportOnly = true;        ///< "Non-Interactive - Only show Final Report"
    std::string clubNumber, clubPassword;
    StratSettings strat;

    static UpdateAllOptions load(const app::Context& ctx);
};

/// Updates every player in use from the member list `listText`: county, rank and grade, then the
/// stratification level and handicap; each record written back in place. A player not in the list is
/// logged (report only) or handed to `unmatched` (returns false to stop the whole run). The log lines
/// come back in `log`; done says "Update Complete".
app::Outcome updateAllPlayers(app::Context& ctx, MembersFile& file, const std::string& listText,
                              const UpdateAllOptions& options, const GradeService* grades,
                              std::vector<std::string>& log,
                              const std::function<bool(const MemberRecord&)>& unmatched = {});

/// The address of `nbo`'s member list: its setting, else the default.
std::string memberListAddress(const app::SettingsStore& settings, std::string_view nbo);

/// A time as "yyyy-mm-dd hh:mm:ss" (UTC), which sorts as text in time order.
std::string formatListTime(std::time_t t);
/// The time the member list at `address` was last published, as formatListTime gives it: the time its
/// server says the file last changed; nullopt when the server does not say. Throws net::TransferError.
std::optional<std::string> publishedListTime(const net::Client& client, const std::string& address);
/// The lines of the warning shown when the list published (`published`) is later, as text, than the
/// one downloaded (`downloaded`); empty otherwise.
std::vector<std::string> listOutOfDateWarning(const std::string& downloaded, const std::string& published);

/// Downloads the member list of `nbo` to `target` (for the EBU, asking first whether to append the
/// WBU's, id "wbu", and keeping the time the list was published, or the time of the download when the
/// server gives none, in "EBUTime"); the refusal names the address and the reason of a failed
/// transfer. A WBU list that fails to download is told in the done outcome, with the warning icon.
app::Step<> downloadNBOList(app::Context& ctx, std::string_view nbo, const std::filesystem::path& target,
                            const app::Answers& answers);

/// The text of a file, empty when it cannot be read.
std::string readText(const std::filesystem::path& path);

}  // namespace kestrova::players
