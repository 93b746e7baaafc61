/*
 * Builds the event's standings after a round: it computes totals and ranks into a Standings, reads
 * them out in ranking order as one line per team, and lays those lines out as a printed grid or a
 * data grid. standingsAfter drives the whole chain and mutates the caller's Standings, while
 * standingsLines expects totals and ranks already computed. Team names come from the event's
 * names, falling back to members' names, and are capped at 70 bytes.
 */
#include "reports/StandingsReport.h"

#include <algorithm>

#include "app/TextUtil.h"
#include "standings/Totals.h"

namespace kestrova::reports {

namespace {
/// The first `limit` bytes of a UTF-8 text, shortened further so that no character is cut.
std::string utf8Prefix(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands before a lead byte.
    // With a two-byte character at bytes 69 and 70 and limit 70, text[70] is a continuation, so n
    // becomes 69 and the whole character is dropped.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

std::string fixed2(double v) { return app::formatFixed(v, 2); }

GridCell right(std::string text, bool bold = false) { return GridCell{std::move(text), Align::Right, bold}; }
}  // namespace

std::string teamLineName(const players::EventNames& names, int team) {
    std::string name = names.teamName(team);
    if (name.empty()) {
        // Empty member names are skipped, and the separator is added only once something is
        // already there, so no leading or doubled ", " appears.
        for (int m = 1; m <= 4; ++m) {
            std::string n = names.playerName(team, m);
            if (n.empty()) continue;
            name += (name.empty() ? "" : ", ") + n;
        }
    }
    return utf8Prefix(name, 70);
}

std::vector<StandingsLine> standingsAfter(events::EventStore& store, int slot, standings::Standings& st,
                                          players::Names& names, int at, bool excludeAdjusts,
                                          bool omitUnfinished) {
    standings::Totals totals(store, slot, st, &names);
    // Set before computeTotals so that the flag affects this run's totals.
    totals.omitUnfinished = omitUnfinished;
    totals.computeTotals(
        {.fromRound = 1, .toRound = at, .excludeAdjustments = excludeAdjusts, .setImps = true});
    // Clamped to 0..kMaxTeams so that ranking and the line loop stay inside the standings' arrays,
    // whatever the event record says.
    const int teams = std::clamp<int>(store.slot(slot).event.NumTeams, 0, events::kMaxTeams);
    // Ranks must be computed before standingsLines, which reads CompRanked, RankTied and
    // EqualCompRank.
    totals.computeRanks(1, teams);
    return standingsLines(st, names.event(), teams, at);
}

std::vector<StandingsLine> standingsLines(const standings::Standings& st, const players::EventNames& names,
                                          int teams, int round) {
    std::vector<StandingsLine> lines;
    // p is a ranking position; CompRanked maps it to a team, and empty positions (below 1) and
    // missing teams are skipped.
    for (int p = 1; p <= teams; ++p) {
        const int t = st.CompRanked[p];
        if (t < 1 || st.TeamMissing[t]) continue;
        StandingsLine line;
        const int place = st.RankTied[t];
        // If two teams share 3rd place, EqualCompRank[3] is 2 and both get "=3".
        line.place = (st.EqualCompRank[place] >= 2 ? "=" : "") + std::to_string(place);
        line.team = t;
        line.name = teamLineName(names, t);
        line.vps = st.RankVPs[t];
        line.carryForward = st.CarryForward[t];
        for (int r = 1; r <= round; ++r) line.boards += st.BoardsPlayed(r, t);
        line.wins = st.MatchWins[t];
        line.draws = st.MatchDraws[t];
        line.tieBreak = st.TieBreakPoints[t];
        line.impQuotient = st.ImpQuotient[t];
        lines.push_back(std::move(line));
    }
    return lines;
}

Grid standingsGrid(const std::vector<StandingsLine>& lines, const events::EventRecord& ev) {
    Grid g;
    g.title = "Standings";
    g.saveName = "Standings";
    std::vector<GridCell> heads;
    for (const char* h : {"Place", "Team", "Name", "VPs", "C/F", "Total", "Bds", "Win", "Draw",
                          "Tie Break Points", "ImpQuotn"})
        heads.push_back(right(h, true));
    // Every heading is right-aligned and bold; only Name is switched to the left to match its data
    // cells.
    heads[2].align = Align::Left;
    g.addRow(std::move(heads), true);
    for (const auto& l : lines) {
        // The total is formed as the ranking list forms it: from the single-precision figures.
        const float vps = static_cast<float>(l.vps), cf = static_cast<float>(l.carryForward);
        g.addRow({right(l.place), right(std::to_string(l.team)), GridCell{l.name},
                  right(standings::formatRankVPs(vps, ev)),
                  right(cf != 0 ? standings::formatRankVPs(cf, ev) : ""),
                  right(standings::formatRankVPs(vps + cf, ev)), right(std::to_string(l.boards)),
                  right(std::to_string(l.wins)), right(std::to_string(l.draws)), right(fixed2(l.tieBreak)),
                  right(standings::formatImpQuotient(l.impQuotient))});
    }
    return g;
}

Grid standingsDataGrid(const std::vector<StandingsLine>& lines, const events::EventRecord& ev) {
    Grid g;
    g.title = "Standings";
    g.saveName = "Standings";
    std::vector<GridCell> heads;
    // Unlike the printed grid, headings are left-aligned and a zero carry forward is still
    // written, so every data row has each figure.
    for (const char* h : {"Place", "Team", "VPs", "CarryForward", "Boards", "Wins", "Draws", "TieBreak",
                          "ImpQuotient", "Name"})
        heads.push_back(GridCell{h, Align::Left, true});
    g.addRow(std::move(heads), true);
    for (const auto& l : lines)
        g.addRow({right(l.place), right(std::to_string(l.team)), right(standings::formatRankVPs(l.vps, ev)),
                  right(standings::formatRankVPs(l.carryForward, ev)), right(std::to_string(l.boards)),
                  right(std::to_string(l.wins)), right(std::to_string(l.draws)), right(fixed2(l.tieBreak)),
                  right(standings::formatImpQuotient(l.impQuotient)), GridCell{l.name}});
    return g;
}

}  // namespace kestrova::reports
