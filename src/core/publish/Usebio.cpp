/*
 * Writes one event's results as a USEBIO XML file plus a plain-text upload report. writeUsebio
 * builds a Writer whose run picks the sessions, settles seats and whether pair figures can be
 * given, computes prizes and awards, and resolves the event code. Then header emits the club, the
 * event and each session, with participants, teams, players, matches and traveller lines below it.
 * While writing, the Writer collects the report's player lines and the count of unmatched players.
 * session temporarily switches the event to cross-IMP scoring for pair figures, so run resets the
 * board IMPs afterwards and finally sets and saves the P2PSent flags.
 */
#include "publish/Usebio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "app/Errors.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "masterpoints/Awards.h"
#include "masterpoints/Prizes.h"
#include "masterpoints/Properties.h"
#include "players/Lineups.h"
#include "players/Ranks.h"
#include "reports/EventShape.h"
#include "reports/GridWriters.h"
#include "reports/ReportWriter.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/MatchComputation.h"
#include "standings/Totals.h"

namespace kestrova::publish {

namespace fs = std::filesystem;
using reports::SectionPair;
using reports::SessionSpan;

namespace {

/// A name as it may stand in a file name: the characters a file name cannot hold made "-".
std::string fileNamePart(const std::string& text) {
    // Trimmed first, so leading and trailing spaces never turn into dashes; "Club: A/B" becomes
    // "Club- A-B".
    std::string out = app::trim(text);
    for (char& c : out)
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos ||
            static_cast<unsigned char>(c) < 32)
            c = '-';
    // A name of only dots would make the path point at the folder itself or its parent, so it
    // becomes one dash.
    if (out == "." || out == "..") out = "-";
    return out;
}

// Pads one-digit values: 7 gives "07", 12 gives "12".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

/// A code as "#00": a number with at least two digits; any other text trimmed.
std::string code00(const std::string& text) {
    const std::string t = app::trim(text);
    // Only a non-negative whole number is padded: "7" gives "07", while "-3" or "A1" come back
    // trimmed as they are.
    if (auto n = app::parseInt(t); n && *n >= 0) return two(static_cast<int>(*n));
    return t;
}

/// The description of entry `position` of the event list of `country` ("" when it has none): the
/// Scottish file names carry it.
std::string codeDescription(const events::EventCodeTables& codes, const std::string& country, int position) {
    const auto* t = codes.forCountry(country);
    // An unknown country, or a position outside the table (including a negative one), gives an
    // empty description rather than an error.
    if (!t || position < 0 || position >= static_cast<int>(t->texts.size())) return {};
    return app::trim(t->texts[static_cast<size_t>(position)]);
}

/// A figure with "." as the decimal mark: a whole number as such, else two decimals.
std::string figure(double v) {
    const double r = std::round(v);
    // The 1e-9 tolerance absorbs rounding noise, so 12.0000000001 prints as "12" while 12.5 takes
    // the two-decimal form.
    if (std::fabs(v - r) < 1e-9) return std::to_string(static_cast<long long>(r));
    return app::formatFixed(v, 2);
}

std::string fixed2(double v) { return app::formatFixed(v, 2); }

/// Adds a value element; nothing at all for an empty value.
void value(pugi::xml_node parent, const char* tag, const std::string& text) {
    // Optional elements are thus left out entirely instead of written empty; this covers unknown
    // player ids and an empty event code.
    if (text.empty()) return;
    parent.append_child(tag).text().set(text.c_str());
}

bool noMasterpoints(const events::EventRecord& ev) {
    const std::string s = app::trim(ev.MPScale);
    // The scale counts as absent when blank or, case-insensitively, "No" or "None".
    return s.empty() || app::iequals(s, "No") || app::iequals(s, "None");
}

/// Level of a contract text ("4 S" -> 4), 0 when it has none.
int contractLevel(const std::string& text) {
    const std::string t = app::trim(text);
    // Only a leading digit 1 to 7 counts, so "PASS" or an empty text give 0.
    return !t.empty() && t[0] >= '1' && t[0] <= '7' ? t[0] - '0' : 0;
}

/// The numeric result of a result text: "=" 0, "+2" 2, "-1" -1.
int resultNumber(const std::string& text) {
    const std::string t = app::trim(text);
    if (t.empty() || t == "=") return 0;
    // A leading plus is dropped before parsing, while a minus is left for parseInt; text that does
    // not parse also yields 0.
    if (auto n = app::parseInt(t[0] == '+' ? t.substr(1) : t)) return static_cast<int>(*n);
    return 0;
}

/// The per-team figures of one session as the file gives them.
struct TeamFigures {
    // The rank as text, with "=" in front when tied.
    std::string place;
    double total = 0;
    // The team's total after the rounds before the session; 0 for a first session and for the All
    // session.
    double carry = 0;
    int winsDraws = 0;
    double adjustment = 0;
};

/// One player of a squad as the database knows them.
struct PlayerInfo {
    std::string name;
    std::string clubId;
    std::string nboNumber;
    std::string county;
    // Set only for the two exempt members of the team numbered CompCode; it makes the player not
    // rateable.
    bool exempt = false;
};

// Holds the state of writing one file; writeUsebio makes a fresh one per call, and caches such as
// players_, reported_ and unmatched_ fill across the whole run without being cleared.
class Writer {
  public:
    Writer(const reports::ReportSources& src, const events::EventCodeTables& codes, const UsebioRequest& req)
        : src_(src), codes_(codes), req_(req), ev_(src.store.slot(src.slot).event) {}

    app::Expected<UsebioResult> run();

  private:
    void header(pugi::xml_node usebio);
    void session(pugi::xml_node event, const SessionSpan& span, bool allSession);
    void participants(pugi::xml_node session, const std::map<int, TeamFigures>& figures, bool laterSession,
                      bool withAwards);
    void team(pugi::xml_node participants, int team, const TeamFigures& f, bool laterSession,
              bool withAwards);
    void prizesAndAwards(UsebioResult& result);
    void player(pugi::xml_node parent, int team, int member);
    void matches(pugi::xml_node session, const SessionSpan& span);
    void travellerLine(pugi::xml_node board, const events::SlotRecords& rec, int component, int table, int j,
                       bool room1);
    std::map<int, TeamFigures> figuresAfter(int atRound, int carryRound);
    PlayerInfo playerInfo(int team, int member);
    std::string reportText(const fs::path& path) const;
    std::string pairNumber(int component, int table, int board, bool ns) const;

    const reports::ReportSources& src_;
    const events::EventCodeTables& codes_;
    const UsebioRequest& req_;
    // A mutable reference to the slot's event: session changes its ScoringMethod for a while, and
    // run sets its P2PSent flag.
    events::EventRecord& ev_;

    bool multiSession_ = false;
    bool pairing_ = false;  ///< the full lineup is known and results are board scores
    std::vector<SessionSpan> sessions_;
    // The sessions this file contains: just the requested one, or all of sessions_.
    std::vector<SessionSpan> written_;
    // Seat numbers per component, filled only in board results mode; pairNumber reads seats 1-2 as
    // NS and 3-4 as EW.
    std::map<int, players::BoardSeats> seats_;
    /// Cross-IMPs of every board cell: (component, board, table) -> (NS, EW).
    std::map<std::tuple<int, int, int>, std::pair<double, double>> crossImps_;
    /// Pair figures of the session being written: (team, member, partner) -> (boards, IMPs).
    std::map<std::tuple<int, int, int>, std::pair<int, double>> pairs_;
    // Cache of playerInfo keyed by (team, member), so each name is looked up in the member
    // database once.
    std::map<std::pair<int, int>, PlayerInfo> players_;
    std::vector<std::string> reportLines_;
    // Players already given a report line; a player in several pairs or sessions gets one line and
    // is counted unmatched at most once.
    std::set<std::pair<int, int>> reported_;
    int unmatched_ = 0;
    // The tag name and value of the event-code element; both stay empty for countries run does not
    // handle, and then no element is written.
    std::string chargeLabel_, chargeValue_;
    bool scottish_ = false;
    std::string scottishCode_, scottishDescription_;
    /// The awards of the whole event's ranking (none for one session or the Pianola file).
    masterpoints::Awards awards_;
    // True only when awards were actually computed; it governs both the MASTER_POINTS elements and
    // the report's award columns.
    bool awardsShown_ = false;
    /// The prize letter of each team by the final ranking (version 1.2).
    std::map<int, std::string> prizes_;
};

// Must run before header, since team and player read prizes_, awards_ and awardsShown_. Awards
// need a masterpoint scale, the whole event (session 0) and a non-Pianola file. When neither
// version 1.2 prizes nor awards are wanted, no totals are computed.
void Writer::prizesAndAwards(UsebioResult& result) {
    auto& st = src_.standings;
    const int teams = std::clamp<int>(ev_.NumTeams, 0, events::kMaxTeams);
    const int lastAssigned =
        std::clamp<int>(ev_.CurrentRound, 0, std::min<int>(ev_.NumRounds, events::kMaxRounds));
    const bool awards = !noMasterpoints(ev_) && req_.session == 0 && !req_.pianola;
    if (!req_.version12 && !awards) return;
    // Totals over every assigned round, ranked over all teams, so prizes and awards follow the
    // final ranking whatever session is written.
    standings::Totals totals(src_.store, src_.slot, st, &src_.names);
    totals.computeTotals(
        {.fromRound = 1, .toRound = lastAssigned, .excludeAdjustments = false, .setImps = true});
    totals.computeRanks(1, teams);
    if (req_.version12) {
        auto allotted = masterpoints::assignPrizes(masterpoints::readPrizes(ev_), teams, st,
                                                   masterpoints::eventCategories(src_.store, src_.slot));
        if (allotted)
            prizes_ = *allotted;
        else
            result.warning += (result.warning.empty() ? "" : "\n") + allotted.refusal().message;
    }
    if (awards) {
        awards_ = masterpoints::getMasterpoints(src_.store, src_.slot, totals, 1, teams);
        awardsShown_ = awards_.computed;
    }
}

// Makes two passes over the shared standings. With carryRound above 0, totals to that round give
// each team's carry; totals to atRound then give the rest. For a session of rounds 5 to 8 the call
// is figuresAfter(8, 4), and the carry is each team's RankTotal after round 4.
std::map<int, TeamFigures> Writer::figuresAfter(int atRound, int carryRound) {
    auto& st = src_.standings;
    const int teams = std::clamp<int>(ev_.NumTeams, 0, events::kMaxTeams);
    std::map<int, double> carried;
    standings::Totals totals(src_.store, src_.slot, st, &src_.names);
    if (carryRound > 0) {
        totals.computeTotals(
            {.fromRound = 1, .toRound = carryRound, .excludeAdjustments = false, .setImps = true});
        totals.computeRanks(1, teams);
        for (int t = 1; t <= teams; ++t) carried[t] = st.RankTotal[t];
    }
    totals.computeTotals({.fromRound = 1, .toRound = atRound, .excludeAdjustments = false, .setImps = true});
    totals.computeRanks(1, teams);
    std::map<int, TeamFigures> out;
    // Walks the ranking order to skip missing teams, but the result is a map keyed by team number,
    // so participants writes teams in number order.
    for (int p = 1; p <= teams; ++p) {
        const int t = st.CompRanked[p];
        if (t < 1 || t > teams || st.TeamMissing[t]) continue;
        TeamFigures f;
        const int place = st.RankTied[t];
        // A place shared by two or more teams gets "=": a tie for 3rd gives "=3".
        f.place = (place >= 1 && st.EqualCompRank[place] >= 2 ? "=" : "") + std::to_string(place);
        // The total includes CarryForward; the carry field is the separate earlier-rounds figure
        // captured above.
        f.total = st.RankVPs[t] + st.CarryForward[t];
        f.carry = carryRound > 0 ? carried[t] : 0;
        f.winsDraws = st.MatchWins[t] + st.MatchDraws[t];
        f.adjustment = st.AdjustVPs[t];
        out[t] = f;
    }
    return out;
}

// Resolves each (team, member) once and caches it. Database fields are filled only when the name
// is known and matches a member with a positive PID. The NBO number is kept only when it is all
// digits, so anything else leaves the player UNMATCHED in the report.
PlayerInfo Writer::playerInfo(int team, int member) {
    auto key = std::make_pair(team, member);
    if (auto it = players_.find(key); it != players_.end()) return it->second;
    PlayerInfo p;
    p.name = app::trim(src_.names.event().playerName(team, member));
    if (!p.name.empty()) {
        const players::MemberRecord m = src_.names.getNameDetails(p.name);
        if (m.PID > 0) {
            p.clubId = std::to_string(m.PID);
            const std::string nbo = app::trim(m.NBONumber);
            if (!nbo.empty() && nbo.find_first_not_of("0123456789") == std::string::npos) p.nboNumber = nbo;
            p.county = app::trim(players::countyName(m.County));
        }
    }
    // Exemption needs a positive CompCode equal to the team, and the member equal to one of the
    // two exempt member numbers.
    p.exempt =
        ev_.CompCode > 0 && team == ev_.CompCode && (member == ev_.NGSExempt1 || member == ev_.NGSExempt2);
    players_[key] = p;
    return p;
}

// Writes the PLAYER element on every call, but adds a report line only for a named player not yet
// reported.
void Writer::player(pugi::xml_node parent, int team, int member) {
    const PlayerInfo p = playerInfo(team, member);
    auto node = parent.append_child("PLAYER");
    node.append_attribute("RATEABLE") = p.exempt ? "N" : "Y";
    value(node, "PLAYER_NAME", xmlClean(p.name));
    value(node, "CLUB_ID_NUMBER", p.clubId);
    value(node, "NATIONAL_ID_NUMBER", p.nboNumber);
    if (!p.name.empty() && reported_.insert({team, member}).second) {
        // " name" in 27, the NBO number right in 9 (or UNMATCHED), the exemption, the county right in 20.
        std::string line = reports::leftIn(" " + p.name, 27);
        if (p.nboNumber.empty()) {
            line += "UNMATCHED";
            ++unmatched_;
        } else {
            line += reports::rightIn(p.nboNumber, 9);
        }
        // Twelve spaces keep the county column aligned when the player is not exempt.
        line += p.exempt ? " NGS Exempt " : std::string(12, ' ');
        line += reports::rightIn(p.county + " ", 20);
        std::string award;
        if (awardsShown_) {
            // Green points print with two decimals in five columns; local points are labelled BP
            // or LP by BluePointed, and only the BP form is padded by five spaces.
            if (awards_.greenOf(team) > 0)
                award += " GP " + reports::leftIn(fixed2(awards_.greenOf(team)), 5);
            if (const int local = awards_.localOf(team); local > 0)
                award += ev_.BluePointed ? " BP " + std::to_string(local) + "     "
                                         : " LP " + std::to_string(local);
        }
        // Without awards the padded line is right-trimmed, so the report carries no trailing
        // spaces.
        reportLines_.push_back(award.empty() ? app::trimRight(line) : line + award);
    }
}

// Writes one TEAM element in a fixed order: the version 1.2 name, category label and prize, then
// the figures and awards, then the players, grouped into pairs or listed one by one.
void Writer::team(pugi::xml_node parts, int t, const TeamFigures& f, bool laterSession, bool withAwards) {
    const auto& names = src_.names.event();
    auto node = parts.append_child("TEAM");
    node.append_attribute("TEAM_ID") = std::to_string(t).c_str();
    if (req_.version12) {
        node.append_attribute("TEAM_NAME") = xmlClean(names.teamName(t)).c_str();
        // The category is read from the slot and team index where the team is found, which may be
        // another slot than the event's own.
        if (auto place = players::findTeamPlace(src_.store, src_.slot, t)) {
            const std::string cat = app::trim(src_.store.slot(place->slot).event.TeamCategory[place->t]);
            if (!cat.empty()) {
                auto label = node.append_child("LABEL");
                value(label, "NAME", "Category");
                value(label, "VALUE", xmlClean(cat));
            }
        }
        // A qualifying place is a flight number ("1Q"); any other prize is its letter.
        if (auto it = prizes_.find(t); it != prizes_.end() && !it->second.empty()) {
            // A prize code starting with a digit is a qualifying flight: "1Q" goes under QUALIFY,
            // a letter code under PRIZE.
            const bool qualifier = std::isdigit(static_cast<unsigned char>(it->second[0])) != 0;
            value(node, qualifier ? "QUALIFY" : "PRIZE", masterpoints::prizeText(it->second));
        }
    }
    if (f.adjustment != 0) value(node, "ADJUSTMENT", figure(f.adjustment));
    value(node, "TOTAL_SCORE", figure(f.total));
    // CARRY_FORWARD appears only for a session after the first; the All session and first sessions
    // omit it.
    if (laterSession) value(node, "CARRY_FORWARD", figure(f.carry));
    value(node, "WINS_OR_DRAWS", std::to_string(f.winsDraws));
    value(node, "PLACE", f.place);
    if (withAwards) {
        // The rank award in local (or blue) points, then the green points in hundredths.
        if (const int local = awards_.localOf(t); local > 0) {
            auto mp = node.append_child("MASTER_POINTS");
            value(mp, "MASTER_POINTS_AWARDED", std::to_string(local));
            value(mp, "MASTER_POINT_TYPE", ev_.BluePointed ? "BLUE" : "BLACK");
        }
        if (const double green = awards_.greenOf(t); green > 0) {
            auto mp = node.append_child("MASTER_POINTS");
            // Green points are written in hundredths, rounded: 1.25 becomes 125.
            value(mp, "MASTER_POINTS_AWARDED", std::to_string(std::lround(green * 100)));
            value(mp, "MASTER_POINT_TYPE", "GREEN");
        }
    }
    // Only keys whose partner number is above the member's are looked at, so each pair appears
    // once, lower member first, and only if it played a board here. Members who partnered no one
    // in this session are then not written.
    if (pairing_ && !pairs_.empty()) {
        for (int m = 1; m <= events::kMaxPlayers; ++m)
            for (int p = m + 1; p <= events::kMaxPlayers; ++p) {
                auto it = pairs_.find({t, m, p});
                if (it == pairs_.end() || it->second.first <= 0) continue;
                auto pair = node.append_child("PAIR");
                value(pair, "PAIR_NUMBER",
                      std::to_string(t) + "-" + std::to_string(m) + "-" + std::to_string(p));
                value(pair, "BOARDS_PLAYED", std::to_string(it->second.first));
                value(pair, "PAIR_IMPS", fixed2(it->second.second));
                player(pair, t, m);
                player(pair, t, p);
            }
    } else {
        for (int m = 1; m <= events::kMaxPlayers; ++m)
            if (!app::trim(names.playerName(t, m)).empty()) player(node, t, m);
    }
}

void Writer::participants(pugi::xml_node session, const std::map<int, TeamFigures>& figures,
                          bool laterSession, bool withAwards) {
    auto parts = session.append_child("PARTICIPANTS");
    for (const auto& [t, f] : figures) team(parts, t, f, laterSession, withAwards);
}

// Builds "team-a-b" from the team sitting that way and its two seat numbers; team 3 with members 1
// and 4 at NS gives "3-1-4". It returns an empty string, which value then omits, when the
// component has no seats or any part is unset.
std::string Writer::pairNumber(int component, int table, int board, bool ns) const {
    auto it = seats_.find(component);
    if (it == seats_.end()) return "";
    const auto& cell = src_.store.slot(component).boards.at(board, table);
    const int team = ns ? cell.NSTeam : cell.EWTeam;
    const int a = it->second.at(board, table, ns ? 1 : 3), b = it->second.at(board, table, ns ? 2 : 4);
    if (team <= 0 || a <= 0 || b <= 0) return "";
    return std::to_string(team) + "-" + std::to_string(a) + "-" + std::to_string(b);
}

void Writer::travellerLine(pugi::xml_node board, const events::SlotRecords& rec, int component, int table,
                           int j, bool room1) {
    // Unscored and invalid scores write no line, so a board may carry two, one or no traveller
    // lines.
    const auto& c = rec.contracts.at(j, table);
    const int score = c.NSScore;
    const auto kind = scoring::classifyScore(score);
    if (kind == scoring::ScoreKind::NotScored || kind == scoring::ScoreKind::Invalid) return;
    auto line = board.append_child("TRAVELLER_LINE");
    value(line, "DIRECTION", room1 ? "NS" : "EW");
    if (pairing_) {
        value(line, "NS_PAIR_NUMBER", pairNumber(component, table, j, true));
        value(line, "EW_PAIR_NUMBER", pairNumber(component, table, j, false));
    }
    if (kind == scoring::ScoreKind::Actual) {
        const std::string contract = app::trim(scoring::contractText(c.Contract));
        // An actual score with no contract text gets contract details only when the score is 0, as
        // a pass.
        if (!contract.empty() || score == 0) {
            value(line, "CONTRACT", contract.empty() ? "PASS" : contract);
            if (score != 0) {
                const char d = c.Declarer;
                if (d == 'N' || d == 'S' || d == 'E' || d == 'W') value(line, "PLAYED_BY", std::string(1, d));
                value(line, "LEAD", app::trim(scoring::leadText(c.Lead)));
            }
            const int level = contractLevel(contract);
            // Tricks are level plus six plus the result: "4 S" with "+1" gives 11; a pass or a
            // contract without a level gives 0.
            const int tricks =
                score == 0 || level == 0
                    ? 0
                    : level + 6 + resultNumber(scoring::resultText(rec.boards.at(j, table).ResultFlag));
            value(line, "TRICKS", std::to_string(tricks));
        }
        value(line, "SCORE", std::to_string(score));
    } else if (kind == scoring::ScoreKind::Adjusted) {
        value(line, "SCORE", std::to_string(score).substr(1, 4) + "A");
    }
    if (pairing_) {
        // Cross-IMPs exist only for cells recorded by session's cross-IMP pass, keyed by the
        // component the line was played in.
        auto it = crossImps_.find({component, j, table});
        if (it != crossImps_.end()) {
            value(line, "NS_CROSS_IMP_POINTS", fixed2(it->second.first));
            value(line, "EW_CROSS_IMP_POINTS", fixed2(it->second.second));
        }
    }
}

// Goes through each line-1/line-2 section pair of the session, each round of the span up to the
// current round, and each line-1 table with both teams and a board block. Each table becomes one
// MATCH, and with board results each board gets the two rooms' traveller lines.
void Writer::matches(pugi::xml_node session, const SessionSpan& span) {
    auto& store = src_.store;
    const auto& st = src_.standings;
    // Rounds beyond CurrentRound are not written even if the span reaches further.
    const int last = std::min(span.lastRound, std::min<int>(ev_.CurrentRound, events::kMaxRounds));
    const bool boards = ev_.ResultsMode == events::ResultsMode::Boards;
    for (const SectionPair& pair :
         reports::sectionPairs(store, src_.slot, multiSession_ ? span.session : 0)) {
        const auto& rec = store.slot(pair.line1);
        const auto* grid = src_.standings.findBoardImps(pair.line1);
        for (int r = std::max(span.firstRound, 1); r <= last; ++r) {
            std::set<std::pair<int, int>> done;
            for (int t = 1; t <= std::min<int>(rec.event.NumTables, events::kMaxTables); ++t) {
                const int ns = rec.event.TableAssign(t, r, 1), ew = rec.event.TableAssign(t, r, 2);
                if (ns <= 0 || ew <= 0) continue;
                const auto blk = events::boardBlock(rec.event, t, r);
                if (blk.count <= 0) continue;
                // A round where either team has a second opponent is a three-team match; its VPs
                // are then taken per opponent pair rather than per round.
                const bool triple = st.SecondOpponent(r, ns) > 0 || st.SecondOpponent(r, ew) > 0;
                int team = ns, opp = ew;
                if (triple) {
                    // Each pairing of a three-team match once, from the lower team number.
                    team = std::min(ns, ew);
                    opp = std::max(ns, ew);
                    // done is kept per round, so the same pairing met at two tables of one round
                    // is written once.
                    if (!done.insert({team, opp}).second) continue;
                }
                auto match = session.append_child("MATCH");
                value(match, "ROUND_NUMBER", std::to_string(r));
                value(match, "TEAM", std::to_string(team));
                value(match, "OPPOSING_TEAM", std::to_string(opp));
                const int start = events::shownBoardNumber(rec.event, t, r, blk.first);
                value(match, "START_BOARD_NUMBER", std::to_string(start));
                // Board numbers are the shown numbers; a block of 8 starting at shown board 9 ends
                // at 16.
                value(match, "END_BOARD_NUMBER", std::to_string(start + blk.count - 1));
                const double teamVPs = triple ? st.VPsVersus(opp, team) : st.RoundVPs(r, team);
                const double oppVPs = triple ? st.VPsVersus(team, opp) : st.RoundVPs(r, opp);
                value(match, "TEAM_SCORE", figure(teamVPs));
                value(match, "OPPOSING_TEAM_SCORE", figure(oppVPs));
                if (!boards) continue;
                // Also bounded by kMaxBoards, so a block running past the last board is cut off
                // there.
                for (int j = blk.first; j < blk.first + blk.count && j <= events::kMaxBoards; ++j) {
                    auto board = match.append_child("BOARD");
                    value(board, "BOARD_NUMBER",
                          std::to_string(events::shownBoardNumber(rec.event, t, r, j)));
                    // The board reads from TEAM's side: its IMPs, and room 1 is where it sits
                    // North-South. The line-1 table is one room; the other is the line-2 table where
                    // the two teams sit the other way round.
                    const auto& here = rec.boards.at(j, t);
                    const bool teamNSHere = here.NSTeam == team;
                    if (grid && grid->ns(j, t) != events::kNoResult)
                        value(board, "IMPS", fixed2(teamNSHere ? grid->ns(j, t) : grid->ew(j, t)));
                    int twin = 0;
                    const events::SlotRecords* rec2 = pair.line2 > 0 ? &store.slot(pair.line2) : nullptr;
                    for (int t2 = 1; rec2 && t2 <= std::min<int>(rec2->event.NumTables, events::kMaxTables);
                         ++t2) {
                        const auto& cell = rec2->boards.at(j, t2);
                        // The twin must have the teams reversed and a real NS team; with no line-2
                        // slot or no such table, only the line-1 room is written.
                        if (cell.NSTeam == here.EWTeam && cell.EWTeam == here.NSTeam && cell.NSTeam > 0) {
                            twin = t2;
                            break;
                        }
                    }
                    // The traveller where TEAM sits NS is written first with DIRECTION NS,
                    // whichever line it came from.
                    if (teamNSHere) {
                        travellerLine(board, rec, pair.line1, t, j, true);
                        if (twin) travellerLine(board, *rec2, pair.line2, twin, j, false);
                    } else {
                        if (twin) travellerLine(board, *rec2, pair.line2, twin, j, true);
                        travellerLine(board, rec, pair.line1, t, j, false);
                    }
                }
            }
        }
    }
}

// Works out the session's rounds, fills pair figures by cross-IMPs when possible, then writes the
// SESSION with its participants and, except for the All session, its matches. For session rounds 5
// to 8 with 6 rounds assigned, from is 5, at is 6 and the carry round is 4. The All session runs
// from 1 to the last assigned round with no carry.
void Writer::session(pugi::xml_node event, const SessionSpan& span, bool allSession) {
    const int lastAssigned =
        std::clamp<int>(ev_.CurrentRound, 0, std::min<int>(ev_.NumRounds, events::kMaxRounds));
    const int from = allSession ? 1 : span.firstRound;
    const int at = std::min(allSession ? lastAssigned : span.lastRound, lastAssigned);
    const bool later = !allSession && from > 1;

    // Pair figures belong to one session, so the previous session's are dropped; crossImps_ keeps
    // its entries, which are keyed by component.
    pairs_.clear();
    // Pair figures need the full lineup and at least one round in range; the All session never
    // carries them.
    if (pairing_ && !allSession && at >= from) {
        // Pair figures by cross-IMPs over the session's rounds; the event's own method again after.
        auto& st = src_.standings;
        const uint8_t saved = ev_.ScoringMethod;
        // The totals code reads the event's ScoringMethod, so it is switched to cross-IMPs here
        // and restored on both the normal and the exception path.
        ev_.ScoringMethod = scoring::MethodCrossImps;
        try {
            standings::Totals totals(src_.store, src_.slot, st, &src_.names);
            totals.computeTotals(
                {.fromRound = from, .toRound = at, .excludeAdjustments = false, .setImps = true});
            const auto& pt = st.Pairs;
            for (int s = 1; s <= pt.slots(); ++s)
                for (int p = 1; p <= events::kMaxPlayers; ++p) {
                    const int boards = pt.partnerBoards[static_cast<size_t>(s)][static_cast<size_t>(p)];
                    if (boards <= 0) continue;
                    // Pair slots are turned back into (team, member, partner) keys; a partner with
                    // no boards in these rounds is skipped.
                    pairs_[{standings::PairTables::teamOf(s), standings::PairTables::memberOf(s), p}] = {
                        boards, pt.partnerImps[static_cast<size_t>(s)][static_cast<size_t>(p)]};
                }
            for (int c :
                 reports::sessionComponents(src_.store, src_.slot, multiSession_ ? span.session : 0)) {
                const auto* grid = st.findBoardImps(c);
                const auto& rec = src_.store.slot(c);
                if (!grid) continue;
                for (int t = 1; t <= std::min<int>(rec.event.NumTables, events::kMaxTables); ++t)
                    for (int j = 1; j <= events::kMaxBoards; ++j)
                        if (grid->ns(j, t) != events::kNoResult)
                            crossImps_[{c, j, t}] = {grid->ns(j, t), grid->ew(j, t)};
            }
        } catch (...) {
            ev_.ScoringMethod = saved;
            throw;
        }
        ev_.ScoringMethod = saved;
    }

    // Computed after the cross-IMP pass, so the shared standings hold figures by the event's own
    // method when the teams are written.
    const auto figures = figuresAfter(at, later ? from - 1 : 0);
    auto node = event.append_child("SESSION");
    node.append_attribute("SESSION_ID") = allSession ? "All" : std::to_string(span.session).c_str();
    // The awards go with the final ranking: the "All" session when the file has one, else the event's
    // only session.
    const bool hasAllSession = req_.pianola || (req_.session == 0 && multiSession_);
    // Awards go on the All session when the file has one, else on the written session; for a
    // single-session file awardsShown_ is already false.
    participants(node, figures, later, awardsShown_ && (allSession || !hasAllSession));
    // The match span's last round is capped at the session's last assigned round.
    if (!allSession) matches(node, {span.session, span.firstRound, at});
}

// Writes the club and event details, then the sessions: the All session first when the file has
// one, then written_ in order.
void Writer::header(pugi::xml_node usebio) {
    auto club = usebio.append_child("CLUB");
    value(club, "CLUB_NAME", xmlClean(ev_.ClubName));
    value(club, "CLUB_ID_NUMBER", app::trim(ev_.ClubNumber));

    auto event = usebio.append_child("EVENT");
    event.append_attribute("EVENT_TYPE") = "SWISS_TEAMS";
    value(event, "PROGRAM_NAME", "Kestrova");
    value(event, "PROGRAM_VERSION", app::programVersion());
    std::string description;
    if (scottish_) {
        description = xmlClean(scottishDescription_);
    } else {
        description = xmlClean(ev_.EventName);
        // The description names a Pianola file, an overall multi-session file, or one session by
        // the requested number or else the event's SessionNo (at least 1).
        if (req_.pianola)
            description += " Pianola Results File";
        else if (req_.session == 0 && multiSession_)
            description += " Overall";
        else
            description += " Session " +
                           std::to_string(req_.session > 0 ? req_.session : std::max<int>(ev_.SessionNo, 1));
    }
    value(event, "EVENT_DESCRIPTION", description);
    value(event, "DATE", app::trim(ev_.EventDate));
    value(event, "COUNTRY", xmlClean(ev_.Country));
    const bool pab = ev_.ScoringMethod == scoring::MethodPointABoard;
    if (req_.version12) {
        // TEAM_SIZE is written only above four players.
        if (ev_.MaxPlayers > 4) value(event, "TEAM_SIZE", std::to_string(ev_.MaxPlayers));
        value(event, "BOARD_SCORING_METHOD", pab ? "PAB" : "IMPS");
        value(event, "MATCH_SCORING_METHOD", pab ? "PAB" : "VPS");
    }
    value(event, "MASTER_POINT_SCALE", xmlClean(ev_.MPScale));
    const bool oneSession = req_.session > 0 && !req_.pianola;
    value(
        event, "SESSION_COUNT",
        std::to_string(usebioSessionCount(ev_.NumRounds, ev_.BoardsPerRound, ev_.NumSessions,
                                          multiSession_ && req_.session == 0 && !req_.pianola, oneSession)));
    value(event, "SECTION_COUNT", std::to_string(ev_.NumComponents));
    value(event, "SCORING_METHOD", req_.version12 ? (pab ? "PAB" : "VPS") : "VPS");
    value(event, "BOARDS_PLAYED", std::to_string(ev_.NumRounds * ev_.BoardsPerRound));
    value(event, "TEAM_PAIRING_AVAILABLE", pairing_ ? "Y" : "N");
    if (pairing_) value(event, "PAIRWISE_SCORING_METHOD", "CROSS_IMPS");
    // The tag is chosen per country in run; nothing is written when no country matched.
    if (!chargeLabel_.empty()) value(event, chargeLabel_.c_str(), chargeValue_);
    value(event, "MPS_AWARDED_FLAG", noMasterpoints(ev_) ? "N" : "Y");
    auto contact = event.append_child("CONTACT");
    value(contact, "FULL_NAME", xmlClean(ev_.ContactName));
    value(contact, "TELEPHONE", xmlClean(ev_.ContactPhone));
    value(contact, "EMAIL", xmlClean(ev_.ContactEmail));
    if (req_.version12) {
        auto labels = event.append_child("LABELS");
        value(labels, "NAME", "Section");
        value(labels, "NAME", "Category");
    }
    // Same condition as hasAllSession in session, so the All session is written exactly when the
    // awards expect it there.
    if (req_.pianola || (req_.session == 0 && multiSession_)) {
        // The span covers rounds 1 to NumRounds (at least 1); session caps it at the last assigned
        // round.
        SessionSpan all{0, 1, std::max<int>(ev_.NumRounds, 1)};
        session(event, all, true);
    }
    for (const auto& s : written_) session(event, s, false);
}

// Builds the upload report with CR LF line ends: the file path, a reminder about unmatched players
// when the report is kept, instructions, the event summary, then the lines collected by player. It
// needs header to have run, so that unmatched_ and reportLines_ are complete.
std::string Writer::reportText(const fs::path& path) const {
    // An empty ctx.nbo is shown as "EBU".
    const std::string nbo = src_.ctx.nbo.empty() ? "EBU" : src_.ctx.nbo;
    std::vector<std::string> lines{"UMS FILE created in ", path.string()};
    if (req_.keepReport && unmatched_ > 0) {
        lines.push_back("");
        lines.push_back("Please resolve " + nbo + " numbers for the " + std::to_string(unmatched_) +
                        " UNMATCHED players before Upload");
    }
    lines.push_back("");
    lines.push_back("Use 'Go To '" + nbo + " Club WebSite ' command to do the Upload");
    lines.push_back("");
    // The same countries that get EVENT_IDENTIFIER in run show that heading; the others show the
    // charge-code heading, whose value is blank unless the country is England.
    const bool idCountry = scottish_ || app::iequals(app::trim(ev_.Country), "Australia") ||
                           app::iequals(app::trim(ev_.Country), "Cyprus");
    lines.push_back("CLUB NAME          " + app::trim(ev_.ClubName));
    lines.push_back("CLUB NUMBER        " + app::trim(ev_.ClubNumber));
    lines.push_back("EVENT NAME         " + app::trim(ev_.EventName));
    lines.push_back("EVENT DATE         " + app::trim(ev_.EventDate));
    lines.push_back((idCountry ? "EVENT IDENTIFIER   " : "EBU CHARGE CODE    ") + chargeValue_);
    lines.push_back("MASTERPOINT SCALE  " + app::trim(ev_.MPScale));
    lines.push_back(std::string("STRATIFIED         ") + (ev_.Stratified ? "Yes" : "No"));
    lines.push_back("SESSION COUNT      " +
                    std::to_string(usebioSessionCount(ev_.NumRounds, ev_.BoardsPerRound, ev_.NumSessions,
                                                      multiSession_ && req_.session == 0 && !req_.pianola,
                                                      req_.session > 0 && !req_.pianola)));
    if (!awardsShown_) lines.push_back("No Masterpoints Awarded");
    for (const auto& l : reportLines_) lines.push_back(l);
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

/// The document as text: three spaces an indent, CR LF line ends, and an empty line after the
/// comment and after the club block.
std::string layout(const pugi::xml_document& doc) {
    // Saved in Latin-1 to match the declaration's iso-8859-1, then split again so every line ends
    // in CR LF.
    std::ostringstream os;
    doc.save(os, "   ", pugi::format_indent, pugi::encoding_latin1);
    std::string out;
    std::istringstream in(os.str());
    std::string line;
    while (std::getline(in, line)) {
        out += line + "\r\n";
        // "   </CLUB>" is the club block's closing tag at one indent under USEBIO; the comment
        // line is the slot comment placed before USEBIO.
        if (line.rfind("<!--", 0) == 0 || line == "   </CLUB>") out += "\r\n";
    }
    return out;
}

// Refuses before writing anything when the club number is blank or a requested session is absent.
// Names are combined before any name lookup, and seats and pairing are settled before prizes and
// the header. Awards are computed before header writes the teams.
app::Expected<UsebioResult> Writer::run() {
    if (app::trim(ev_.ClubNumber).empty())
        return app::Outcome::refused(app::Reason::NotAllowed, kUsebioClubNumberMissing);
    auto& store = src_.store;
    multiSession_ = ev_.EventKind == events::kKindMultiSession;
    sessions_ = reports::sessionsOf(store, src_.slot);
    // A Pianola file ignores any requested session and writes all sessions.
    if (req_.session > 0 && !req_.pianola) {
        for (const auto& s : sessions_)
            if (s.session == req_.session) written_.push_back(s);
        if (written_.empty())
            return app::Outcome::refused(app::Reason::NotFound,
                                         "The event has no session " + std::to_string(req_.session));
    } else {
        written_ = sessions_;
    }

    src_.names.combineNames(store, src_.slot);
    UsebioResult result;
    const bool boards = ev_.ResultsMode == events::ResultsMode::Boards;
    if (boards) {
        seats_ = players::setAllPlayers(store, src_.slot);
        const bool known = players::fullLineupKnown(store, seats_);
        if (!known) result.warning = kUsebioLineupWarning;
        // Pair figures need the full lineup in board mode and are never given in a Pianola file; a
        // partial lineup adds a warning, but the file is still written.
        pairing_ = known && !req_.pianola;
    }
    prizesAndAwards(result);

    // The event's code: the charge code in England, the event identifier where the event list has one.
    const std::string country = app::trim(ev_.Country);
    // resolveChargeCode takes a mutable record, so it gets a copy and the event itself stays
    // unchanged.
    events::EventRecord copy = ev_;
    const auto choice = events::resolveChargeCode(codes_, copy, country);
    scottish_ = app::iequals(country, "Scotland");
    if (app::iequals(country, "England")) {
        chargeLabel_ = "P2P_CHARGE_RATE";
        // A Pianola file always uses "02"; otherwise the resolved code is padded to two digits.
        chargeValue_ = req_.pianola ? "02" : code00(choice.code);
    } else if (app::iequals(country, "Australia") || app::iequals(country, "Cyprus") || scottish_) {
        chargeLabel_ = "EVENT_IDENTIFIER";
        // These countries take the event code from the copy, padded: 5 gives "05".
        chargeValue_ = code00(std::to_string(copy.EventCode));
    }
    if (scottish_) {
        scottishCode_ = choice.code;
        scottishDescription_ = codeDescription(codes_, country, choice.position);
    }

    fs::path path = req_.out;
    if (path.empty()) {
        // Only a single session of a multi-session event gets the -S suffix; an empty req_.out
        // sends the file to the XML folder under its standard name.
        const int oneSession = req_.session > 0 && !req_.pianola && multiSession_ ? req_.session : 0;
        path = src_.ctx.xmlFolder /
               usebioFileName(ev_, src_.slot, oneSession, scottish_, scottishCode_, scottishDescription_);
    }
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());

    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "iso-8859-1";
    doc.append_child(pugi::node_doctype)
        .set_value(("USEBIO SYSTEM \"" + usebioDtd(req_.version12) + "\"").c_str());
    auto usebio = doc.append_child("USEBIO");
    usebio.append_attribute("Version") = req_.version12 ? "1.2" : "1.1";
    // The comment goes before USEBIO, after the doctype, and carries the slot number.
    doc.insert_child_before(pugi::node_comment, usebio)
        .set_value(("Wex Event " + std::to_string(src_.slot)).c_str());

    // If writing fails, the board IMPs are first recomputed by the event's method, since session
    // may have left cross-IMP figures in the standings; the error then passes on.
    try {
        header(usebio);
    } catch (...) {
        // The standings are left as the last ranking made them; the board IMPs by the event's method.
        standings::MatchComputation mc(store, src_.slot, src_.standings);
        mc.setBoardIMPs(0);
        throw;
    }
    // After a cross-IMP pass, the board IMP grids are set back to the event's method so that later
    // reports do not read cross-IMPs.
    if (pairing_) {
        standings::MatchComputation mc(store, src_.slot, src_.standings);
        mc.setBoardIMPs(0);
    }

    reports::writeReportFile(path, layout(doc));
    result.path = path;
    result.unmatched = unmatched_;
    result.report = reportText(path);
    // The text report is always returned, and written to UMSReport.txt in the XML folder only when
    // keepReport is set.
    if (req_.keepReport) {
        fs::create_directories(src_.ctx.xmlFolder);
        result.reportPath = src_.ctx.xmlFolder / "UMSReport.txt";
        reports::writeReportFile(result.reportPath, result.report);
    }

    std::vector<int> slots{src_.slot};
    // The sent flag is set on the event and, for a control event, on every component. They are
    // saved together only when the store is writable; otherwise only the records in memory change.
    ev_.P2PSent = events::kTrue;
    if (ev_.isControl())
        for (int c : events::eventComponents(store, src_.slot)) {
            store.slot(c).event.P2PSent = events::kTrue;
            if (c != src_.slot) slots.push_back(c);
        }
    if (store.writable()) store.saveSlots(slots);
    return result;
}

}  // namespace

std::string usebioDtd(bool version12) {
    return version12 ? "http://www.usebio.org/files/usebio_v1_2.dtd"
                     : "http://www.usebio.org/files/usebio_v1_1.dtd";
}

// Only trims; markup characters are escaped by pugixml when the document is saved.
std::string xmlClean(const std::string& text) { return app::trim(text); }

// Counts sessions by boards played: up to 35 gives 1 and up to 71 gives 2. Up to 99 gives 3, or
// numSessions if that is 4 or more; above 99 gives 4, or numSessions if that is 5 or more. An
// overall file adds one. For example, 7 rounds of 8 boards (56) give 2, or 3 for an overall file.
// A single-session file always gives 1.
int usebioSessionCount(int rounds, int boardsPerRound, int numSessions, bool overallOfMultiSession,
                       bool oneSession) {
    if (oneSession) return 1;
    const int b = rounds * boardsPerRound;
    int n = 0;
    if (b <= 35)
        n = 1;
    else if (b <= 71)
        n = 2;
    else if (b <= 99)
        n = numSessions >= 4 ? numSessions : 3;
    else
        n = numSessions >= 5 ? numSessions : 4;
    return n + (overallOfMultiSession ? 1 : 0);
}

// The Scottish name joins the club number, date parts, event code and description with dashes,
// with each free text passed through fileNamePart. Other names are Wex, the month name, the
// two-digit day, the year and the slot, plus -S and the session number for one session.
std::string usebioFileName(const events::EventRecord& ev, int slot, int session, bool scottish,
                           const std::string& eventCode, const std::string& eventDescription) {
    const auto d = events::EventDate::read(ev.EventDate);
    if (scottish)
        return "WexXML-" + fileNamePart(ev.ClubNumber) + "-" + std::to_string(d.year) + "-" + two(d.month) +
               "-" + two(d.day) + "-" + fileNamePart(eventCode) + "-" + fileNamePart(eventDescription) +
               ".xml";
    std::string name =
        "Wex" + d.monthName() + two(d.day) + "-" + std::to_string(d.year) + "-" + std::to_string(slot);
    if (session > 0) name += "-S" + std::to_string(session);
    return name + ".xml";
}

fs::path scottishUsebioPath(const app::Context& ctx, const events::EventCodeTables& codes,
                            const events::EventRecord& ev, int slot) {
    // Works on a copy with the country forced to Scotland, giving the whole-event default path for
    // a Scottish event.
    events::EventRecord copy = ev;
    const auto choice = events::resolveChargeCode(codes, copy, "Scotland");
    return ctx.xmlFolder / usebioFileName(ev, slot, 0, true, choice.code,
                                          codeDescription(codes, "Scotland", choice.position));
}

app::Expected<UsebioResult> writeUsebio(const reports::ReportSources& src,
                                        const events::EventCodeTables& codes, const UsebioRequest& request) {
    // A fresh Writer per call, since its caches and counters belong to one file.
    Writer w(src, codes, request);
    return w.run();
}

}  // namespace kestrova::publish
