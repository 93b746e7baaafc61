/*
 * Computes masterpoint awards for the ranked teams of an event. getMasterpoints picks the rule set
 * from the event's country and scale: Ireland goes through setMPsIrish, Cyprus through setMPsCBF,
 * and any other country through setMPsEBU, once or once per stratum. Each pass fills green and
 * local awards per team from rank awards and match awards, built with roundUpTo, adjustForTies and
 * ebCurveAwards. The split and the strata change the Standings held by the Totals for a while and
 * put them back before returning. Other helpers list a scale's place awards, check eligibility,
 * read the Cyprus scale file and rank teams after a round.
 */
#include "masterpoints/Awards.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "app/SettingKeys.h"
#include "app/Settings.h"
#include "app/TextUtil.h"
#include "events/EventCodes.h"
#include "events/EventRounds.h"
#include "masterpoints/Properties.h"
#include "players/Ranks.h"
#include "scoring/Scores.h"

namespace kestrova::masterpoints {

namespace {

// The tolerance used when treating a quotient as whole, when flooring minimum local awards and
// when testing SP awards below zero.
constexpr double kHair = 1e-7;

double round2(double x) { return scoring::roundDecimal(x, 2); }

// True for one letter A-E, for F or Q followed by A-E, or for A-E followed by F: "C", "QC", "FB"
// and "DF" pass, while "QF" and "FF" fail.
bool isLetterScale(const std::string& c) {
    if (c.size() == 1) return c[0] >= 'A' && c[0] <= 'E';
    if (c.size() != 2) return false;
    const auto in = [](char x) { return x >= 'A' && x <= 'E'; };
    return ((c[0] == 'F' || c[0] == 'Q') && in(c[1])) || (in(c[0]) && c[1] == 'F');
}

/// Where a team stands: its place, or 0 when it is out of the ranking.
int placeOf(const standings::Standings& st, int team) {
    if (st.RankTotal[team] <= standings::kNotRanked / 2) return 0;
    return st.RankTied[team];
}

// eq[p] is the tie size at place p as adjustForTies reads it, taken from EqualCompRank for places
// 1..n. Index 0 and n+1 stay 1.
std::vector<int> equalOf(const standings::Standings& st, int n) {
    std::vector<int> eq(static_cast<size_t>(n) + 2, 1);
    for (int p = 1; p <= n; ++p) eq[static_cast<size_t>(p)] = st.EqualCompRank[p];
    return eq;
}

/// One pass of the EBU rules: the awards of every ranked team for the scale and the stratum
/// (0 none, 1..4 A..D).
struct Pass {
    // Indexed by team number, 0..highP.
    std::vector<double> green;
    std::vector<int> local;
    // False when the pass could not award. The caller then reports computed as false, or stops the
    // strata.
    bool ok = true;
};

// The inputs every pass shares: st and totals are the standings that passes may change and
// restore, and out collects the warnings.
struct Context {
    const events::EventRecord& ev;
    standings::Standings& st;
    standings::Totals& totals;
    Awards& out;
    int lowP, highP;
};

// Adds a message once, so several passes meeting the same problem leave a single copy.
void warn(Awards& a, const std::string& m) {
    if (std::find(a.messages.begin(), a.messages.end(), m) == a.messages.end()) a.messages.push_back(m);
}

// One pass over teams lowP..highP for a stratum (0 none, 1..4 for A..D). Rank and match awards
// come from the scale code. Each ranked team then gets green rounded to hundredths and local
// rounded to a whole number, raised to the floor when positive.
Pass setMPsEBU(Context& cx, int stratum) {
    const auto& ev = cx.ev;
    auto& st = cx.st;
    Pass pass;
    const int n = cx.highP;
    pass.green.assign(static_cast<size_t>(n) + 1, 0.0);
    pass.local.assign(static_cast<size_t>(n) + 1, 0);
    const Eligibility el = masterpointEligibility(ev, st);
    if (!el.ok) {
        warn(cx.out, el.message);
        pass.ok = false;
        return pass;
    }
    const int boards = el.boards, tables = el.tables, teams = el.teams;
    const bool qualifier = ev.MPEventType == 1;
    std::string code = app::toUpper(app::trim(ev.MPScale));
    // Single-letter scales take their Q form at 36 boards or more, so scale "B" with 40 boards is
    // treated as "QB".
    if (boards >= 36 && code.size() == 1 && code[0] >= 'A' && code[0] <= 'E') code = "Q" + code;
    // scaleFactor gives -1 for an unknown code, 0 for a listed scale that is not a letter scale,
    // and the letter's factor otherwise.
    const double f = scaleFactor(code, boards);
    if (f < 0) {
        warn(cx.out, "Warning - No Masterpoint Scale specified");
        pass.ok = false;
        return pass;
    }
    const auto equal = equalOf(st, n);
    std::vector<double> greenRank(static_cast<size_t>(n) + 2, 0.0),
        localRank(static_cast<size_t>(n) + 2, 0.0);
    double greenWin = 0, greenDraw = 0, localWin = 0, localDraw = 0;
    // A local award above zero but below this floor is raised to it. The floor is 6 times the
    // factor, so factor 1.5 gives 9.
    double minLocal = 6 * f;

    if (isLetterScale(code)) {
        // plain covers one letter or the F prefix, special covers a letter followed by F, and the
        // Q prefix falls to the last branch.
        const bool plain = code.size() == 1 || code[0] == 'F';
        const bool special = code.size() == 2 && code[1] == 'F';
        int places = 0;
        double step = 0, w = 0, v = 0;
        static const double kPlainStrat[] = {10, 9, 7, 5, 3};
        static const double kQualStrat[] = {18, 15, 12, 9, 6};
        // The smaller step, when the scale asks for it, replaces the step of an award outside strata.
        const bool small = ev.MPSmallStep != 0 && stratum == 0;
        if (plain) {
            step = small ? 3 * f : kPlainStrat[stratum] * f;
            // Places are a fraction of the tables that depends on the board count: 20 tables at 24
            // boards give (20+2)/3 = 7 places.
            if (boards <= 17) {
                places = (tables + 3) / 4;
                w = 75;
                v = 30;
            } else if (boards <= 35) {
                places = (tables + 2) / 3;
                w = 100;
                v = 30;
            } else {
                places = (tables + 1) / 2;
                w = qualifier ? 180 : 300;
                v = qualifier ? 36 : 60;
            }
        } else if (special) {
            step = (small ? 12 : 40) * f;
            // Special scales pay one place per eight tables, rounded up, so 20 tables give 3. At
            // 72 boards or more the step and the cap base grow by half.
            places = (tables + 7) / 8;
            w = qualifier ? 180 : 300;
            v = qualifier ? 36 : 60;
            if (boards >= 72) {
                step *= 1.5;
                w *= 1.5;
            }
        } else {
            step = small ? 5.5 * f : kQualStrat[stratum] * f;
            // QualiFinal scales pay one place per four tables. When that is more than NumTeams,
            // places shrink to NumTeams and the step grows to keep the total: 5 places at step 18
            // with 3 teams give step 30.
            places = (tables + 3) / 4;
            if (tables / 4.0 > ev.NumTeams && ev.NumTeams > 0) {
                step = places * step / ev.NumTeams;
                places = ev.NumTeams;
            }
            if (boards >= 72) step *= 1.5;
            w = qualifier ? 180 : 300;
            v = qualifier ? 40 : 65;
        }
        // Above v tables the cap base w grows with the square root of tables/v: w 100 and v 30
        // with 120 tables give 100 x 2 = 200.
        if (tables > v) w = roundUpTo(w * std::sqrt(tables / v), 1);
        places = std::min(places, n);
        // The total of the rank awards is capped at w times the factor, rounded up. A capped total
        // is spread evenly with a smaller step.
        double total = places * step;
        const double cap = roundUpTo(w * f, 1);
        if (total > cap && places > 0) {
            total = cap;
            step = total / places;
        }
        // Awards fall by one step per place from the total: total 30 and step 10 over 3 places
        // give 30, 20, 10.
        for (int i = 1; i <= places; ++i)
            localRank[static_cast<size_t>(i)] = roundUpTo(total - (i - 1) * step, 1);
        // Shared places outside strata are floored at 6 times the factor; inside a stratum they
        // have no floor.
        adjustForTies(localRank, places, stratum == 0 ? 6 * f : 0, 1, equal);
        if (stratum != 0) minLocal = 6 * f;

        // Match awards apply only at 36 boards or more. A win is 1.5 x factor x boards per match,
        // rounded up, with 19-35 boards per match counted as 27 and more than 35 as 41. A draw is
        // floor((won+1)/2), so a win of 27 gives a draw of 14.
        if (boards >= 36) {
            const int perMatch = ev.BoardsPerRound;
            double won = perMatch <= 18   ? roundUpTo(perMatch * f * 1.5, 1)
                         : perMatch <= 35 ? roundUpTo(27 * f * 1.5, 1)
                                          : roundUpTo(41 * f * 1.5, 1);
            if (special) {
                // On special scales, MPWinAward 1 multiplies the win by 1.5 and rounds it. Values
                // 2 to 4 multiply it by that number, and any other value leaves it alone.
                switch (ev.MPWinAward) {
                    case 1:
                        won = std::round(won * 1.5);
                        break;
                    case 2:
                        won *= 2;
                        break;
                    case 3:
                        won *= 3;
                        break;
                    case 4:
                        won *= 4;
                        break;
                    default:
                        break;
                }
            }
            localWin = won;
            localDraw = std::floor((won + 1) / 2);
        }
    } else if (code == "G") {
        // Places are two thirds of the tables rounded up, at most NumTeams. The curve's top is 2.5
        // plus 0.1 per table, rounded up to a quarter and capped at 7: 20 tables give 14 places
        // and a top of 4.5.
        const int places = std::min(ev.NumTeams, static_cast<int16_t>(roundUpTo(2.0 * tables / 3, 1)));
        const auto curve =
            ebCurveAwards(std::min(places, n), std::min(7.0, roundUpTo(2.5 + 2.0 * tables / 20, 0.25)), 0.25);
        std::copy(curve.begin(), curve.end(), greenRank.begin());
        const int last = std::min(places, n);
        // Places shared at the bottom of the paid range get no less than the award of the last
        // paid place.
        adjustForTies(greenRank, last, last >= 1 ? greenRank[static_cast<size_t>(last)] : 0, 0.01, equal);
    } else if (code == "CG") {
        // A win is BoardsPerRound/29 rounded up to hundredths and a draw is half of that, rounded
        // up: 8 boards give 0.28 and 0.14. Places are one per six tables, rounded up.
        greenWin = roundUpTo(ev.BoardsPerRound / 29.0, 0.01);
        greenDraw = roundUpTo(greenWin / 2, 0.01);
        const int places = std::min((tables + 5) / 6, n);
        const auto curve = ebCurveAwards(places, roundUpTo(tables / 24.0 + 0.5, 0.5), 0.25);
        std::copy(curve.begin(), curve.end(), greenRank.begin());
        adjustForTies(greenRank, places, places >= 1 ? greenRank[static_cast<size_t>(places)] : 0, 0.01,
                      equal);
    } else if (code == "EB" || code == "SP") {
        if (code == "EB") {
            const auto& rowA = ev.EBUScale[0];
            if (rowA.PercentOfField <= 0) {
                warn(cx.out, "Warning: No GP Rank Awards set for EBU scale");
            } else {
                // Strata 0 and 1 both read the first EBU row; stratum k above 1 reads row k-1.
                const auto& row = ev.EBUScale[std::max(0, stratum - 1)];
                if (row.PercentOfField > 0) {
                    // Places are PercentOfField of the teams, rounded up, so 25% of 18 teams gives
                    // 5.
                    const int places =
                        std::min(static_cast<int>(roundUpTo(teams * row.PercentOfField / 100.0, 1)), n);
                    const auto curve = ebCurveAwards(places, row.TopAward, row.LowestAward);
                    std::copy(curve.begin(), curve.end(), greenRank.begin());
                    adjustForTies(greenRank, places, places >= 1 ? greenRank[static_cast<size_t>(places)] : 0,
                                  0.01, equal);
                }
            }
        } else {
            auto sp = spScaleAwards(ev, teams, equal);
            if (!sp) {
                warn(cx.out, sp.refusal().message);
                pass.ok = false;
                return pass;
            }
            const auto& list = *sp;
            // The SP list is copied from place 1 on; places beyond the team range are dropped.
            for (size_t i = 1; i < list.size() && i < greenRank.size(); ++i) greenRank[i] = list[i];
        }
        // EB and SP scales take their match awards straight from the event record.
        greenWin = ev.MatchWonGreen;
        greenDraw = ev.MatchDrawnGreen;
        localWin = ev.MatchWonLocal;
        localDraw = ev.MatchDrawnLocal;
        // A refused local scale only warns: the pass goes on with zero local rank awards.
        if (ev.NumberOfAwards > 0) {
            auto loc =
                localScaleAwards(teams, ev.TopLocalAward, ev.LowestLocalAward, ev.NumberOfAwards, equal);
            if (!loc) {
                warn(cx.out, loc.refusal().message);
            } else {
                const auto& list = *loc;
                for (size_t i = 1; i < list.size() && i < localRank.size(); ++i) localRank[i] = list[i];
            }
        }
    }

    // Matches won and drawn; with the split, the early matches earn local points only.
    std::vector<int> earlyWins(static_cast<size_t>(n) + 1, 0), earlyDraws(static_cast<size_t>(n) + 1, 0);
    // The split applies to SP and EB scales when GreenAfterMatch lies strictly between 0 and
    // NumRounds.
    const bool split =
        (code == "SP" || code == "EB") && ev.GreenAfterMatch > 0 && ev.GreenAfterMatch < ev.NumRounds;
    if (split) {
        // Counts the wins up to GreenAfterMatch by moving atRound and recounting. It then restores
        // atRound and the full-event counts, so later passes and callers see them unchanged.
        const int keep = st.atRound;
        std::vector<int> wins(static_cast<size_t>(n) + 1), draws(static_cast<size_t>(n) + 1);
        for (int t = 1; t <= n; ++t) {
            wins[static_cast<size_t>(t)] = st.MatchWins[t];
            draws[static_cast<size_t>(t)] = st.MatchDraws[t];
        }
        st.atRound = ev.GreenAfterMatch;
        cx.totals.countMatchWins();
        for (int t = 1; t <= n; ++t) {
            earlyWins[static_cast<size_t>(t)] = st.MatchWins[t];
            earlyDraws[static_cast<size_t>(t)] = st.MatchDraws[t];
        }
        st.atRound = keep;
        for (int t = 1; t <= n; ++t) {
            st.MatchWins[t] = static_cast<uint8_t>(wins[static_cast<size_t>(t)]);
            st.MatchDraws[t] = static_cast<uint8_t>(draws[static_cast<size_t>(t)]);
        }
    }

    for (int t = cx.lowP; t <= n; ++t) {
        const int place = placeOf(st, t);
        if (place < 1) continue;
        const int wins = st.MatchWins[t], draws = st.MatchDraws[t];
        const int ew = earlyWins[static_cast<size_t>(t)], ed = earlyDraws[static_cast<size_t>(t)];
        double green, local;
        if (split) {
            // With the split, only matches after GreenAfterMatch earn green and only the earlier
            // ones earn local. Five wins with two early give three green wins and two local wins.
            green = greenRank[static_cast<size_t>(place)] + (wins - ew) * greenWin + (draws - ed) * greenDraw;
            local = localRank[static_cast<size_t>(place)] + ew * localWin + ed * localDraw;
        } else {
            green = greenRank[static_cast<size_t>(place)] + wins * greenWin + draws * greenDraw;
            local = localRank[static_cast<size_t>(place)] + wins * localWin + draws * localDraw;
        }
        green = round2(green);
        long lp = std::lround(local);
        // kHair keeps a whole floor carrying float error, such as 9.0000000001, from rising to 10.
        if (lp > 0 && lp < minLocal) lp = static_cast<long>(std::ceil(minLocal - kHair));
        // Local is reduced by green counted in hundredths, never below zero: green 0.45 with local
        // 60 leaves 15.
        if (ev.DeductGreen != 0) {
            const long g = std::lround(100 * green);
            lp = lp > g ? lp - g : 0;
        }
        pass.green[static_cast<size_t>(t)] = green;
        // The award is clamped into 0..32767 before it is stored as an int.
        pass.local[static_cast<size_t>(t)] = static_cast<int>(std::clamp<long>(lp, 0, 32767));
    }
    return pass;
}

// Irish rules give local rank awards only; green stays at the zeros the pass starts with. The top
// award is the club factor (4 to 6, else 5) times one less than the tables, over half the tables
// rounded up, with an equal whole-point step. 10 tables at factor 5 give 45, 36, 27, 18, 9.
void setMPsIrish(Context& cx, Pass& pass) {
    const auto& ev = cx.ev;
    const Eligibility el = masterpointEligibility(ev, cx.st);
    if (!el.ok) {
        warn(cx.out, el.message);
        pass.ok = false;
        return;
    }
    const int n = cx.highP;
    const double x = ev.ClubFactor >= 4 && ev.ClubFactor <= 6 ? ev.ClubFactor : 5;
    const double top = x * (el.tables - 1);
    const int places = std::min(static_cast<int>(roundUpTo(2.0 * el.tables / 4, 1)), n);
    const double step = places > 0 ? roundDownTo(top / places, 1) : 0;
    std::vector<double> list(static_cast<size_t>(n) + 2, 0.0);
    for (int i = 1; i <= places; ++i) list[static_cast<size_t>(i)] = top - (i - 1) * step;
    // Shared places are floored at 1 and rounded up to whole points.
    adjustForTies(list, places, 1, 1, equalOf(cx.st, n));
    for (int t = cx.lowP; t <= n; ++t) {
        const int place = placeOf(cx.st, t);
        if (place >= 1)
            pass.local[static_cast<size_t>(t)] =
                static_cast<int>(std::lround(list[static_cast<size_t>(place)]));
    }
}

/// The Cyprus rules: the local awards of the top places by tables, times the multiplier of the event
/// code, and the code's green awards; shared places within the first 3 places (7 for code 7, none for
/// codes 0, 2, 4 and 13 up); the first 15 in the ranking are awarded; a won match adds 4 local points
/// for codes 3, 5, 6, 7, 9 and 11. An event outside the known rows gets a message and no awards.
void setMPsCBF(Context& cx, Pass& pass, const CyprusScale& scale) {
    const auto& ev = cx.ev;
    auto& st = cx.st;
    const Eligibility el = masterpointEligibility(ev, st);
    if (!el.ok) {
        warn(cx.out, el.message);
        pass.ok = false;
        return;
    }
    if (!scale.fault.empty()) {
        warn(cx.out, scale.fault);
        pass.ok = false;
        return;
    }
    // The table count must lie in 4..32 and have a row, either built in or read from the scale
    // file.
    const auto rank = scale.ranks.find(el.tables);
    if (el.tables < 4 || el.tables > 32 || rank == scale.ranks.end()) {
        warn(cx.out, "No Cyprus masterpoint scale for " + std::to_string(el.tables) + " tables");
        pass.ok = false;
        return;
    }
    const int code = ev.EventCode;
    const auto row = scale.events.find(code);
    if (row == scale.events.end()) {
        warn(cx.out, "No Cyprus masterpoint scale for event code " + std::to_string(code));
        pass.ok = false;
        return;
    }
    const int n = cx.highP;
    std::vector<double> local(static_cast<size_t>(n) + 2, 0.0), green(static_cast<size_t>(n) + 2, 0.0);
    const auto& ranks = rank->second;
    const auto& greens = row->second.green;
    for (size_t i = 0; i < ranks.size() && i + 1 < local.size(); ++i) local[i + 1] = ranks[i];
    for (size_t i = 0; i < greens.size() && i + 1 < green.size(); ++i) green[i + 1] = greens[i];
    const int tiePlaces = code == 7 ? 7 : (code == 0 || code == 2 || code == 4 || code >= 13) ? 0 : 3;
    if (tiePlaces > 0) {
        const auto equal = equalOf(st, n);
        adjustForTies(local, tiePlaces, 0, 1, equal);
        adjustForTies(green, tiePlaces, 0, 0.01, equal);
    }
    const bool winPoints = code == 3 || code == 5 || code == 6 || code == 7 || code == 9 || code == 11;
    // Positions are walked in ranking order through CompRanked, so the 15-place limit counts
    // positions rather than team numbers.
    for (int pos = 1; pos <= n; ++pos) {
        const int t = st.CompRanked[pos];
        if (t < cx.lowP || t > n) continue;
        const int place = placeOf(st, t);
        if (place < 1) continue;
        double lp = 0, gp = 0;
        // A team beyond position 15, or past the award list, gets no rank award but still gets its
        // win points.
        if (pos <= 15 && place < static_cast<int>(local.size())) {
            lp = local[static_cast<size_t>(place)] * row->second.multiplier;
            gp = green[static_cast<size_t>(place)];
        }
        if (winPoints) lp += 4.0 * st.MatchWins[t];
        pass.local[static_cast<size_t>(t)] = static_cast<int>(std::clamp<long>(std::lround(lp), 0, 32767));
        pass.green[static_cast<size_t>(t)] = round2(gp);
    }
}

}  // namespace

// Starts from the built-in table rows and overlays the rows of the scale file in the data folder.
// A missing file keeps the built-in rows. A bad line sets fault and returns the rows read so far.
CyprusScale cyprusScale(const std::filesystem::path& dataFolder) {
    CyprusScale s;
    // The rows the program knows; the rest come from the NBO's published scale through the file.
    s.ranks = {{4, {12, 8}},      {5, {15, 10}},          {6, {18, 12}},         {7, {21, 14, 10}},
               {8, {24, 16, 11}}, {10, {30, 20, 14, 10}}, {12, {36, 24, 16, 11}}};
    std::ifstream in(dataFolder / kCyprusScaleFile);
    if (!in) return s;
    std::string line;
    int number = 0;
    // Parses a comma list of non-negative numbers, skipping empty items; any bad item fails the
    // whole list.
    auto numbers = [](const std::string& text, std::vector<double>& out) {
        for (const auto& part : app::split(text, ',')) {
            const std::string t = app::trim(part);
            if (t.empty()) continue;
            const auto v = app::parseDouble(t);
            if (!v || *v < 0) return false;
            out.push_back(*v);
        }
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        const std::string t = app::trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto bad = [&] {
            s.fault = std::string(kCyprusScaleFile) + ": line " + std::to_string(number) +
                      " is not a row of the scale";
        };
        // A row reads kind, space, key, colon, values, such as "tables 6: 18, 12" or "event 3:
        // 1.5; 10, 5". The first space must come before the colon.
        const auto colon = t.find(':');
        const auto space = t.find(' ');
        if (colon == std::string::npos || space == std::string::npos || space > colon) {
            bad();
            return s;
        }
        const std::string kind = app::toLower(t.substr(0, space));
        const auto key = app::parseInt(app::trim(t.substr(space, colon - space)));
        const std::string rest = t.substr(colon + 1);
        std::vector<double> values;
        if (!key || *key < 0) {
            bad();
            return s;
        }
        if (kind == "tables") {
            if (!numbers(rest, values) || values.empty()) {
                bad();
                return s;
            }
            std::vector<int> awards;
            // Table awards are rounded to whole numbers, and a later line for the same key
            // replaces an earlier one.
            for (double v : values) awards.push_back(static_cast<int>(std::lround(v)));
            s.ranks[static_cast<int>(*key)] = awards;
        } else if (kind == "event") {
            const auto semi = rest.find(';');
            // Without a semicolon, the event row holds a multiplier and no green awards.
            const auto multiplier = app::parseDouble(app::trim(rest.substr(0, semi)));
            if (!multiplier || *multiplier < 0 ||
                (semi != std::string::npos && !numbers(rest.substr(semi + 1), values))) {
                bad();
                return s;
            }
            s.events[static_cast<int>(*key)] = CyprusEventRow{*multiplier, values};
        } else {
            bad();
            return s;
        }
    }
    return s;
}

// Rounds up to a multiple of step, then to five decimals. A quotient within kHair of a whole
// number counts as exact, so float error never adds a step: roundUpTo(0.275862, 0.01) = 0.28 and
// roundUpTo(5.0000000001, 1) = 5. A step that is not positive returns x unchanged.
double roundUpTo(double x, double step) {
    if (!(step > 0)) return x;
    const double q = x / step;
    const double r = std::round(q);
    if (std::fabs(q - r) < kHair) return round2(r * step * 1000) / 1000;
    return round2(std::ceil(q) * step * 1000) / 1000;
}

// Mirrors roundUpTo with floor: roundDownTo(45/4, 1) = 11.
double roundDownTo(double x, double step) {
    if (!(step > 0)) return x;
    const double q = x / step;
    const double r = std::round(q);
    if (std::fabs(q - r) < kHair) return round2(r * step * 1000) / 1000;
    return round2(std::floor(q) * step * 1000) / 1000;
}

// For each tie starting at a paid place p with equal[p] teams, awards[p] becomes the sum of places
// p..p+size-1 over size, rounded up to step and not below minAward. Places past numPlaces count as
// zero. Only the tie's first place changes, and the loop then skips to the end of the tie. Awards
// 10, 8, 6 with a two-way tie at place 1 give awards[1] = 9. lastPairShare treats a tie starting
// at the last paid place as two teams.
void adjustForTies(std::vector<double>& awards, int numPlaces, double minAward, double step,
                   const std::vector<int>& equal, bool lastPairShare) {
    const int limit = std::min<int>(numPlaces, static_cast<int>(awards.size()) - 1);
    auto award = [&](int p) { return p >= 1 && p <= limit ? awards[static_cast<size_t>(p)] : 0.0; };
    for (int p = 1; p <= limit; ++p) {
        if (awards[static_cast<size_t>(p)] <= 0) continue;
        int size = p < static_cast<int>(equal.size()) ? equal[static_cast<size_t>(p)] : 1;
        if (size <= 1) continue;
        if (lastPairShare && p == limit) size = 2;
        double sum = 0;
        for (int i = p; i < p + size; ++i) sum += award(i);
        double share = roundUpTo(round2(sum) / size, step);
        if (share < minAward) share = minAward;
        awards[static_cast<size_t>(p)] = share;
        p += size - 1;
    }
}

// Returns n+1 entries: index 0 is zero, place 1 is top and place n is bottom, rounded to
// hundredths. A value of n below 1 gives a single zero entry.
std::vector<double> ebCurveAwards(int n, double top, double bottom) {
    std::vector<double> out(static_cast<size_t>(std::max(n, 0)) + 1, 0.0);
    if (n < 1) return out;
    out[1] = round2(top);
    if (n == 1) return out;
    out[static_cast<size_t>(n)] = round2(bottom);
    if (n == 2) return out;
    // Places up to L follow bottom + A/(i+H), later places fall in a straight line to bottom, and
    // all are computed in float. Top 5, bottom 1 and n 8 give 5, 3, 2.33, 2, 1.75, 1.5, 1.25, 1.
    const float s = std::sqrt(static_cast<float>(n) / 2.0f);
    const float A = static_cast<float>(top - bottom) * (s - 1.0f);
    const float H = s - 2.0f;
    const float L = (static_cast<float>(n) - s + 2.0f) / 2.0f;
    const float M = A / (H + L);
    for (int i = 2; i < n; ++i) {
        const float fi = static_cast<float>(i);
        const float v = fi <= L ? static_cast<float>(bottom) + A / (fi + H)
                                : static_cast<float>(bottom) +
                                      M * (static_cast<float>(n) - fi) / (static_cast<float>(n) - L);
        out[static_cast<size_t>(i)] = round2(v);
    }
    return out;
}

// A linear scale: place i gets top less (i-1)/numPlaces of top, rounded up and not below min. Top
// 20 over 4 places gives 20, 15, 10, 5. The call is refused when there are more places than teams.
app::Expected<std::vector<double>> localScaleAwards(int numTeams, double top, double min, int numPlaces,
                                                    const std::vector<int>& equal) {
    if (numPlaces > numTeams)
        return app::Outcome::refused(app::Reason::Invalid, "Invalid Masterpoint Scale - NumPlaces too large");
    std::vector<double> out(static_cast<size_t>(std::max(numPlaces, 0)) + 2, 0.0);
    for (int i = 1; i <= numPlaces; ++i)
        out[static_cast<size_t>(i)] = std::max(roundUpTo(top - (i - 1) * top / numPlaces, 1), min);
    adjustForTies(out, numPlaces, min, 1, equal);
    return out;
}

// Reads up to 20 bands, stopping at a band whose Top is 0. Each band pays from the place after the
// previous LowPlace down to its own LowPlace, starting at Top and falling by Decrement each place.
// Top 10, Decrement 2, LowPlace 3 followed by Top 4, Decrement 1, LowPlace 5 give 10, 8, 6, 4, 3.
app::Expected<std::vector<double>> spScaleAwards(const events::EventRecord& ev, int numTeams,
                                                 const std::vector<int>& equal) {
    std::vector<double> out(1, 0.0);
    int low = 0;
    for (int b = 0; b < 20; ++b) {
        const auto& row = ev.SPScale[b];
        if (row.Top == 0) break;
        double award = row.Top;
        for (int place = low + 1; place <= row.LowPlace; ++place) {
            if (award < -kHair)
                return app::Outcome::refused(app::Reason::Invalid,
                                             "Invalid Masterpoint Scale - GP award less than 0?");
            out.push_back(round2(award));
            award -= row.Decrement;
        }
        low = std::max(low, static_cast<int>(row.LowPlace));
    }
    const int places = static_cast<int>(out.size()) - 1;
    if (places > numTeams)
        return app::Outcome::refused(app::Reason::Invalid, "Invalid Masterpoint Scale - NumPlaces too large");
    out.push_back(0.0);
    // Ties are floored at the last paid award and rounded up to quarters when RoundUpQuarter is
    // set, or to thousandths otherwise.
    adjustForTies(out, places, places >= 1 ? out[static_cast<size_t>(places)] : 0,
                  ev.RoundUpQuarter != 0 ? 0.25 : 0.001, equal);
    return out;
}

// The letter A..E indexes the factor tables. F-prefixed codes at 72 boards or more and Q-prefixed
// codes at 17 boards or fewer use their own rows. "QC" with 16 boards gives 1.5, while "C" gives
// 2.
double scaleFactor(const std::string& code, int boards) {
    static const double kBase[] = {1, 1.5, 2, 3, 4};
    static const double kIndividual72[] = {1.5, 2, 3, 4, 6};
    static const double kQualiShort[] = {0.75, 1, 1.5, 2, 3};
    if (isLetterScale(code)) {
        const char letter = code.size() == 1 ? code[0] : (code[1] == 'F' ? code[0] : code[1]);
        const int k = letter - 'A';
        if (code.size() == 2 && code[0] == 'F' && boards >= 72) return kIndividual72[k];
        if (code.size() == 2 && code[0] == 'Q' && boards <= 17) return kQualiShort[k];
        return kBase[k];
    }
    // A listed code other than "No" gives 0; anything else gives -1.
    for (const auto& c : scaleChoices())
        if (code == c.code && code != "No") return 0;
    return -1;
}

// The index of each choice is the MPNumBoards band that boardsPlayed reads.
const std::vector<std::string>& boardsPlayedChoices() {
    static const std::vector<std::string> list = {"Unused", "1-11", "12-17", "18-35", "36+"};
    return list;
}

// Bands 1..4 clamp the board count into the chosen range, so band 2 with 24 boards gives 17. Band
// 0, or a value out of range, keeps the real count.
int boardsPlayed(const events::EventRecord& ev, int boards) {
    static const int kLow[] = {0, 1, 12, 18, 36};
    static const int kHigh[] = {0, 11, 17, 35, std::numeric_limits<int>::max()};
    const int band = ev.MPNumBoards;
    if (band < 1 || band > 4) return boards;
    return std::clamp(boards, kLow[band], kHigh[band]);
}

// Uses the original tables when they are set, or else the teams less those missing, and never goes
// below 0.
int awardListTables(const events::EventRecord& ev) {
    if (ev.MPOriginalTables > 0) return ev.MPOriginalTables;
    return std::max(0, ev.NumTeams - static_cast<int>(events::missingTeams(ev).size()));
}

// Applies only to Australian events. The charge code resolved from the built-in tables decides,
// and it is resolved on a copy, so ev itself is not touched.
bool redPoints(const events::EventRecord& ev) {
    if (!app::iequals(app::trim(ev.Country), "Australia")) return false;
    events::EventRecord copy = ev;
    const std::string code =
        events::resolveChargeCode(events::builtInEventCodeTables(), copy, "Australia").code;
    return code == "B4" || code == "B5";
}

// Lists the place awards of a scale without any standings. Tables come from awardListTables, ties
// are all of size one, and stratum 0..3 indexes the EBU rows directly. Only EB, SP and CG are
// listed; other codes are refused.
app::Expected<std::vector<PlaceAward>> scaleAwardList(const events::EventRecord& ev, const std::string& code,
                                                      int stratum) {
    const auto refuse = [](const std::string& m) { return app::Outcome::refused(app::Reason::Invalid, m); };
    const int tables = awardListTables(ev);
    const std::vector<int> equal(static_cast<size_t>(std::max(tables, 0)) + 2, 1);
    std::vector<double> green(1, 0.0), local(1, 0.0);
    const std::string c = app::toUpper(app::trim(code));
    if (c == "EB" || c == "SP") {
        if (c == "EB") {
            if (ev.EBUScale[0].PercentOfField <= 0)
                return refuse("Warning: No GP Rank Awards set for EBU scale");
            const auto& row = ev.EBUScale[std::clamp(stratum, 0, 3)];
            if (row.PercentOfField > 0) {
                const int places =
                    std::min(static_cast<int>(roundUpTo(tables * row.PercentOfField / 100.0, 1)), tables);
                green = ebCurveAwards(places, row.TopAward, row.LowestAward);
            }
        } else {
            auto sp = spScaleAwards(ev, tables, equal);
            if (!sp) return sp.refusal();
            green = *sp;
            while (green.size() > 1 && green.back() == 0) green.pop_back();
            if (green.size() < 2) return refuse("SP Scale - No entries");
        }
        if (ev.NumberOfAwards > 0) {
            auto loc =
                localScaleAwards(tables, ev.TopLocalAward, ev.LowestLocalAward, ev.NumberOfAwards, equal);
            if (!loc) return loc.refusal();
            local = *loc;
            while (local.size() > 1 && local.back() == 0) local.pop_back();
        }
    } else if (c == "CG") {
        const int places = (tables + 5) / 6;
        green = ebCurveAwards(places, roundUpTo(tables / 24.0 + 0.5, 0.5), 0.25);
    } else {
        return refuse("Warning - No Masterpoint Scale specified");
    }
    std::vector<PlaceAward> out;
    // Places run to the longer of the two lists, and the shorter one fills in with zeros.
    const size_t n = std::max(green.size(), local.size());
    for (size_t i = 1; i < n; ++i) {
        PlaceAward a;
        a.place = static_cast<int>(i);
        a.green = i < green.size() ? green[i] : 0;
        a.local = i < local.size() ? static_cast<int>(std::lround(local[i])) : 0;
        out.push_back(a);
    }
    return out;
}

// Teams and tables are the same figure here: the original tables if set, or else the teams less
// those marked missing. Boards are rounds times boards per round, clamped by the band, and fewer
// than 12 fail. Fewer than 3 teams, or 4 for Cyprus, fail unless the scale is SP.
Eligibility masterpointEligibility(const events::EventRecord& ev, const standings::Standings& st) {
    Eligibility el;
    int missing = 0;
    const int n = std::clamp<int>(ev.NumTeams, 0, standings::kMaxTeams);
    for (int t = 1; t <= n; ++t)
        if (st.TeamMissing[t]) ++missing;
    el.teams = el.tables = ev.MPOriginalTables > 0 ? ev.MPOriginalTables : n - missing;
    el.boards = boardsPlayed(ev, ev.NumRounds * ev.BoardsPerRound);
    if (el.boards < 12) {
        el.message = "Competitors must play at least 12 boards for Masterpoints";
        return el;
    }
    const bool cyprus = app::iequals(app::trim(ev.Country), "Cyprus");
    const int least = cyprus ? 4 : 3;
    if (el.teams < least && app::toUpper(app::trim(ev.MPScale)) != "SP") {
        el.message = "Masterpoint awards only on Special Scale for Teams events with less than " +
                     std::to_string(least) + " complete tables";
        return el;
    }
    el.ok = true;
    return el;
}

// A team number outside the array gives 0 rather than failing.
double Awards::greenOf(int team) const {
    return team >= 0 && static_cast<size_t>(team) < green.size() ? green[static_cast<size_t>(team)] : 0.0;
}
int Awards::localOf(int team) const {
    return team >= 0 && static_cast<size_t>(team) < local.size() ? local[static_cast<size_t>(team)] : 0;
}

// Sizes every result array to highP+1 and returns empty awards when there is no scale or it is NO.
// Otherwise it runs the Irish, Cyprus, unstratified EBU or stratified passes.
Awards getMasterpoints(events::EventStore& store, int eventSlot, standings::Totals& totals, int lowP,
                       int highP) {
    Awards out;
    const auto& ev = store.slot(eventSlot).event;
    auto& st = totals.standings();
    highP = std::clamp(highP, 0, standings::kMaxTeams);
    // lowP is clamped into 1..highP, or to 1 when highP is 0.
    lowP = std::clamp(lowP, 1, std::max(highP, 1));
    const size_t size = static_cast<size_t>(highP) + 1;
    out.green.assign(size, 0.0);
    out.local.assign(size, 0);
    for (int k = 0; k < 4; ++k) {
        out.greenByStratum[static_cast<size_t>(k)].assign(size, 0.0);
        out.localByStratum[static_cast<size_t>(k)].assign(size, 0);
        out.stratumPlace[static_cast<size_t>(k)].assign(size, 0);
    }
    const std::string code = app::toUpper(app::trim(ev.MPScale));
    if (code.empty() || code == "NO") return out;
    Context cx{ev, st, totals, out, lowP, highP};

    // The awards of one pass over the whole field.
    const auto given = [&](const Pass& pass) {
        out.computed = pass.ok;
        out.green = pass.green;
        out.local = pass.local;
        return out;
    };
    Pass none;
    none.green.assign(size, 0.0);
    none.local.assign(size, 0);
    const std::string country = app::trim(ev.Country);
    if (app::iequals(country, "Ireland")) {
        Pass pass = none;
        setMPsIrish(cx, pass);
        return given(pass);
    }
    if (app::iequals(country, "Cyprus")) {
        Pass pass = none;
        // The Cyprus scale file is read afresh on each call, from the parent folder of the events
        // path.
        setMPsCBF(cx, pass, cyprusScale(store.paths().events.parent_path()));
        return given(pass);
    }
    if (ev.Stratified == 0) return given(setMPsEBU(cx, 0));

    // Stratified: the whole field in stratum A, then each lower stratum with the teams above it left out.
    const auto strats = eventStrats(store, eventSlot);
    std::vector<uint8_t> wasMissing(size, 0);
    for (int t = 1; t <= highP; ++t) wasMissing[static_cast<size_t>(t)] = st.TeamMissing[t] ? 1 : 0;
    // A team's level is the first letter of its stratum, with A..D mapped to 0..3. Teams with no
    // stratum are level 0 and so are awarded in stratum A only.
    auto levelOf = [&](int t) {
        auto it = strats.find(t);
        return it == strats.end() ? 0 : std::clamp(it->second[0] - 'A', 0, 3);
    };
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            int below = 0;
            for (int t = 1; t <= highP; ++t)
                if (!wasMissing[static_cast<size_t>(t)] && levelOf(t) >= k) ++below;
            // A lower stratum is awarded only when more than two teams that were not missing sit
            // at its level or below; otherwise the passes stop.
            if (below <= 2) break;
            for (int t = 1; t <= highP; ++t)
                if (levelOf(t) < k) st.TeamMissing[t] = 1;
            totals.computeRanks(1, highP);
        }
        Pass pass = setMPsEBU(cx, k + 1);
        if (!pass.ok) break;
        any = true;
        for (int t = 1; t <= highP; ++t) {
            if (st.TeamMissing[t]) continue;
            out.greenByStratum[static_cast<size_t>(k)][static_cast<size_t>(t)] =
                pass.green[static_cast<size_t>(t)];
            out.localByStratum[static_cast<size_t>(k)][static_cast<size_t>(t)] =
                pass.local[static_cast<size_t>(t)];
            // Stratum places are kept for strata below A, where placeOf reads the re-ranked
            // standings.
            if (k > 0) out.stratumPlace[static_cast<size_t>(k)][static_cast<size_t>(t)] = placeOf(st, t);
            // A team keeps the best award of all its passes: green 1.2 in A and 1.5 in B gives
            // 1.5.
            out.green[static_cast<size_t>(t)] =
                std::max(out.green[static_cast<size_t>(t)], pass.green[static_cast<size_t>(t)]);
            out.local[static_cast<size_t>(t)] =
                std::max(out.local[static_cast<size_t>(t)], pass.local[static_cast<size_t>(t)]);
        }
    }
    // Puts back the original missing flags and ranks, whether the loop ran to the end or stopped
    // early.
    for (int t = 1; t <= highP; ++t) st.TeamMissing[t] = wasMissing[static_cast<size_t>(t)];
    totals.computeRanks(1, highP);
    out.computed = any;
    return out;
}

namespace {
/// Ranks the event of `totals` after round `atRound`; the count of teams ranked.
int rankAfter(standings::Totals& totals, const events::EventRecord& ev, int atRound) {
    // Totals run from round 1 to atRound, with adjustments included and IMPs set. Teams
    // 1..NumTeams, clamped to kMaxTeams, are then ranked.
    totals.computeTotals({.fromRound = 1, .toRound = atRound, .excludeAdjustments = false, .setImps = true});
    const int teams = std::clamp<int>(ev.NumTeams, 0, standings::kMaxTeams);
    totals.computeRanks(1, teams);
    return teams;
}
}  // namespace

int rankTeams(events::EventStore& store, int eventSlot, standings::Standings& st, players::Names& names,
              int atRound) {
    standings::Totals totals(store, eventSlot, st, &names);
    return rankAfter(totals, store.slot(eventSlot).event, atRound);
}

// Gives the first warning collected, or a default text when there is none.
app::Outcome RankedAwards::refusal() const {
    return app::Outcome::refused(app::Reason::NotAllowed, awards.messages.empty() ? "No masterpoints awarded"
                                                                                  : awards.messages.front());
}

// Ranks the event after the round, then awards teams 1 to the count ranked.
RankedAwards awardsAfterRound(events::EventStore& store, int eventSlot, standings::Standings& st,
                              players::Names& names, int atRound) {
    RankedAwards out;
    standings::Totals totals(store, eventSlot, st, &names);
    out.teams = rankAfter(totals, store.slot(eventSlot).event, atRound);
    out.awards = getMasterpoints(store, eventSlot, totals, 1, out.teams);
    return out;
}

// An empty NBO code falls back to EBU.
std::string masterPointLevel(const std::string& nbo, int index) {
    const std::string code = app::trim(nbo);
    return players::rankTitle(code.empty() ? "EBU" : code, index);
}

// The codes offered as masterpoint scales, with their labels. scaleFactor accepts a code that is
// not a letter scale only when it is listed here. CG appears twice, with two labels.
const std::vector<ScaleChoice>& scaleChoices() {
    static const std::vector<ScaleChoice> list = {
        {"No", "None"},
        {"A", "A   Club"},
        {"B", "B   District"},
        {"C", "C   County"},
        {"D", "D   Regional"},
        {"E", "E   National"},
        {"FA", "FA  Club Individual (1-Winner)"},
        {"FB", "FB  District Individual (1-Winner)"},
        {"FC", "FC  County Individual (1-Winner)"},
        {"FD", "FD  Regional Individual (1-Winner)"},
        {"FE", "FE  National Individual (1-Winner)"},
        {"QA", "QA  Club QualiFinal"},
        {"QB", "QB  District QualiFinal"},
        {"QC", "QC  County QualiFinal"},
        {"QD", "QD  Regional QualiFinal"},
        {"QE", "QE  National QualiFinal"},
        {"AF", "AF  Special QualiFinal Club"},
        {"BF", "BF  Special QualiFinal District"},
        {"CF", "CF  Special QualiFinal County"},
        {"DF", "DF  Special QualiFinal Regional"},
        {"EF", "EF  Special QualiFinal National"},
        {"SP", "SP  Special Scale (ref SP/EB Scale Tab)"},
        {"EB", "EB  EBU GP Scale (ref SP/EB Scale Tab)"},
        {"G", "G   County Major Championship Pairs Final"},
        {"CA", "CA  County 1 Day GP (Multiple Pairs all play through 2 sessions)"},
        {"CM", "CM  County 1 Day GP (Multiple Pairs Qual + Final No CF)"},
        {"CC", "CC  County 1 Day GP (Multiple Pairs Qual + Final CF)"},
        {"CG", "CG  County One Day GP Multiple Teams Event"},
        {"CG", "CG  County One Day GP Swiss Event"},
        {"NA", "NA  Inter County Div1 Part Event(NBL A)"},
        {"NB", "NB  Inter County Div2 Part Event(NBL B)"},
        {"NC", "NC  Inter County Div3 Part Event(NBL C)"},
        {"ND", "ND  Inter County Div4 Part Event(NBL D)"},
        {"I1", "I1  Inter County Div1 Complete Event (eg Presidents Cup, Metropolitan etc)"},
        {"I2", "I2  Inter County Div2 Complete Event"},
        {"I3", "I3  Inter County Div3 Complete Event"},
    };
    return list;
}

}  // namespace kestrova::masterpoints
