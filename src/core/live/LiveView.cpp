/*
 * Builds the phones' view of a control event and writes it out as JSON documents. buildLiveView
 * reads the event record and takes the last assigned round as the round in play. It fills the
 * standings grid and team names from reports::standingsAfter. For each round up to the round in
 * play it fills each named team's match history, plus the seats of the round in play. For
 * board-scored events it also adds the travellers through addTravellers. liveDocuments then turns
 * the finished LiveView into one standings document, one per named team and one per traveller, all
 * stamped with the same version, with every text escaped by jsonString.
 */
#include "live/LiveView.h"

#include <algorithm>
#include <set>

#include "app/TextUtil.h"
#include "events/EventRounds.h"
#include "events/Messages.h"
#include "reports/EventShape.h"
#include "reports/StandingsReport.h"
#include "reports/TableReports.h"
#include "scoring/VPScales.h"

namespace kestrova::live {

namespace {

// The dealer rotates N, E, S, W with the board number, and boards below 1 count as board 1: board
// 1 gives N, and board 6 gives index (6-1)%4 = 1, which is E.
std::string dealerOf(int board) {
    static const char* d[4] = {"N", "E", "S", "W"};
    return d[(std::max(board, 1) - 1) % 4];
}

/// The teams of `round` whose tables still lack a result.
std::set<int> teamsInPlay(events::EventStore& store, int slot, int round) {
    // Each table still awaiting a result adds both its NS and its EW team; the set keeps one entry
    // for a team seen at several such tables.
    std::set<int> out;
    for (const auto& t : events::tablesAwaitingResults(store, slot, round)) {
        out.insert(t.ns);
        out.insert(t.ew);
    }
    return out;
}

// Adds one round's boards to view.travellers, keyed by (round, board). With closed false, a board
// goes in only once every line of every section pair has an NS score other than kUnscored. With
// closed true, every board goes in whatever its scores.
void addTravellers(const reports::ReportSources& src, int round, bool closed, LiveView& view) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    const bool multi = ev.EventKind == events::kKindMultiSession;
    const auto span = reports::sessionOfRound(store, src.slot, round);
    // Every line of every section pair by board: a board is shown once all of them have its result.
    std::map<int, std::vector<std::vector<reports::TravellerLine>>> byBoard;
    // For a multi-session event only the section pairs of the session holding this round are read;
    // otherwise session 0 is asked for.
    for (const auto& pair : reports::sectionPairs(store, src.slot, multi ? span.session : 0))
        for (auto& [board, lines] : reports::travellerLines(store, src.standings, round, pair, 1, 56))
            byBoard[board].push_back(std::move(lines));
    for (const auto& [board, groups] : byBoard) {
        // A single unscored line in any group keeps the board back while its round is still open.
        bool finished = true;
        for (const auto& lines : groups)
            for (const auto& l : lines) finished = finished && l.cell->NSScore != events::kUnscored;
        if (!finished && !closed) continue;
        LiveTraveller tr;
        tr.round = round;
        tr.board = board;
        tr.dealer = dealerOf(board);
        for (const auto& lines : groups) {
            // The loop reads cells[i] as the formatted form of lines[i], so the two lists are
            // walked together.
            const auto cells = reports::travellerCells(lines);
            for (size_t i = 0; i < lines.size(); ++i) {
                const auto& l = lines[i];
                const auto& c = cells[i];
                tr.rows.push_back({l.section, std::to_string(l.position), std::to_string(l.ns),
                                   std::to_string(l.ew), c.contract, c.declarer, c.lead, c.plus, c.minus,
                                   c.imps});
                // teams stays parallel to rows, with one (NS, EW) pair for each row pushed.
                tr.teams.emplace_back(l.ns, l.ew);
            }
        }
        // The map key orders travellers by round, then by board; liveDocuments relies on that
        // order to group boards by round.
        view.travellers[{round, board}] = std::move(tr);
    }
}

}  // namespace

// Returns early with ok false and a message when the event is not a control event or no round is
// assigned yet. Otherwise it fills every part of the view and sets ok.
LiveView buildLiveView(const reports::ReportSources& src) {
    LiveView view;
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    view.eventName = app::trim(ev.EventName);
    view.heading = reports::eventHeadingLine(ev);
    view.rounds = ev.NumRounds;
    if (!ev.isControl()) {
        view.message = "Event " + std::to_string(src.slot) + " is not a control event";
        return view;
    }
    // The round in play is CurrentRound clamped to 0..min(NumRounds, 15). CurrentRound 7 with
    // NumRounds 5 gives 5; a negative CurrentRound gives 0, which ends the build.
    const int lastAssigned = std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, 15));
    if (lastAssigned == 0) {
        view.message = events::kAssignRoundOne;
        return view;
    }
    view.round = lastAssigned;
    // boardScored decides whether any travellers are built at all, in the call after the round
    // loop.
    const bool boardScored = ev.ResultsMode == events::ResultsMode::Boards;
    // Point-a-board scoring heads the travellers' last column Pnts, cross IMPs heads it XIMPs, and
    // any other method heads it IMPs.
    view.scoreHead = ev.ScoringMethod == scoring::MethodPointABoard ? "Pnts"
                     : ev.ScoringMethod == scoring::MethodCrossImps ? "XIMPs"
                                                                    : "IMPs";
    view.awaiting = events::missingResults(store, src.slot, lastAssigned);

    // The places after each round first; the standings are then made as the standings command makes
    // them, and the board IMPs of every round stay in the tables for the travellers.
    const auto figures = reports::gatherHistory(src, lastAssigned);
    const auto lines =
        reports::standingsAfter(store, src.slot, src.standings, src.names, lastAssigned, false, false);
    view.standings = reports::standingsGrid(lines, ev);
    // Only teams found in the standings lines get a history and a team document, since both of
    // those loops run over teamNames.
    for (const auto& l : lines) view.teamNames[l.team] = l.name;

    const auto& st = src.standings;
    const auto inPlay = teamsInPlay(store, src.slot, lastAssigned);
    // Rounds go in increasing order, so round r lands at index r-1 of each team's history.
    for (int r = 1; r <= lastAssigned; ++r) {
        const auto seats = events::teamSeats(store, src.slot, r);
        // Seats are stored only for the round in play; earlier rounds use the seating only to give
        // each match its section and table.
        if (r == lastAssigned)
            for (const auto& [team, list] : seats)
                for (const auto& s : list) {
                    LiveSeat seat{s.section, s.position, s.ns, s.opponent, s.triple, {}};
                    // Board numbers come from the seat's component event, which can be a slot
                    // other than src.slot.
                    const auto& c = store.slot(s.component).event;
                    // A block whose count is 0 or less adds no boards. Otherwise positions first
                    // to first+count-1 are mapped to the numbers the table shows; first 4 with
                    // count 3 maps positions 4, 5 and 6.
                    for (int j = s.block.first; s.block.count > 0 && j < s.block.first + s.block.count; ++j)
                        seat.boards.push_back(events::shownBoardNumber(c, s.table, r, j));
                    view.seats[team].push_back(std::move(seat));
                }
        for (const auto& [team, name] : view.teamNames) {
            LiveMatch m;
            m.round = r;
            const int a = st.Opponent(r, team), b = st.SecondOpponent(r, team);
            // A second opponent gives text such as 12/15. Without a first opponent the field stays
            // empty, even when a second one exists.
            if (a > 0) m.opponents = std::to_string(a) + (b > 0 ? "/" + std::to_string(b) : "");
            if (auto it = seats.find(team); it != seats.end() && !it->second.empty()) {
                // The line-1 table names the match, as the assignments list does.
                const events::TeamSeat* home = &it->second.front();
                // When no seat is marked line1, the first seat in the list names the match.
                for (const auto& s : it->second)
                    if (s.line1) {
                        home = &s;
                        break;
                    }
                m.section = home->section;
                m.table = home->position;
            }
            // A round without a match of its own may still carry the second half of a long triple.
            if (a > 0 || st.BoardsPlayed(r, team) > 0) {
                m.imps = reports::vpText(st.RoundImps(r, team), ev);
                m.vps = reports::vpText(st.RoundVPs(r, team), ev);
            }
            // The total and place are read only when the team's history reaches round r. A shorter
            // history leaves total empty and place 0.
            if (auto f = figures.byTeam.find(team);
                f != figures.byTeam.end() && f->second.size() >= size_t(r)) {
                m.total = reports::vpText(f->second[static_cast<size_t>(r - 1)].total, ev);
                m.place = f->second[static_cast<size_t>(r - 1)].place;
            }
            // Only matches of the round in play can be in play, and only for teams at a table
            // still awaiting a result.
            m.inPlay = r == lastAssigned && inPlay.count(team) > 0;
            view.histories[team].push_back(std::move(m));
        }
    }
    if (boardScored)
        for (int r = 1; r <= lastAssigned; ++r) addTravellers(src, r, r < lastAssigned, view);
    view.ok = true;
    return view;
}

// ------------------------------------------------------------------------------------------------
// JSON

std::string jsonString(std::string_view text) {
    // Walks the text byte by byte. Bytes from 0x80 up pass through unchanged, except the UTF-8
    // forms of U+2028 and U+2029, so other multi-byte characters are copied whole.
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Reserves room for the text and the two quotes; escapes grow the string past that.
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '<':
            case '>':
            case '&':
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else if (c == 0xE2 && i + 2 < text.size() &&
                           static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                            static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                    // The line and paragraph separators end a line of script.
                    out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    // Skips the two continuation bytes that the escape has already covered.
                    i += 2;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

namespace {

// Builds a JSON array of strings, each escaped by jsonString; an empty vector gives [].
std::string jsonRow(const std::vector<std::string>& cells) {
    std::string out = "[";
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + jsonString(cells[i]);
    return out + "]";
}

std::string jsonBool(bool b) { return b ? "true" : "false"; }

}  // namespace

// Each document is built by string concatenation, and all of them share the same version text v.
std::map<std::string, std::string> liveDocuments(const LiveView& view, uint64_t version) {
    std::map<std::string, std::string> docs;
    const std::string v = std::to_string(version);
    std::string s = "{\"version\":" + v + ",\"ok\":" + jsonBool(view.ok) +
                    ",\"message\":" + jsonString(view.message) + ",\"event\":" + jsonString(view.eventName) +
                    ",\"heading\":" + jsonString(view.heading) + ",\"round\":" + std::to_string(view.round) +
                    ",\"rounds\":" + std::to_string(view.rounds) +
                    ",\"awaiting\":" + std::to_string(view.awaiting) + ",\"standings\":{\"head\":";
    const auto& rows = view.standings.rows;
    std::vector<std::string> head;
    // The first grid row is the heading. With no rows at all, both head and rows come out as [].
    if (!rows.empty())
        for (const auto& c : rows.front().cells) head.push_back(c.text);
    s += jsonRow(head) + ",\"rows\":[";
    // Rows start at index 1 to skip the heading; a comma goes before every row after the first.
    for (size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string> cells;
        for (const auto& c : rows[i].cells) cells.push_back(c.text);
        s += (i > 1 ? "," : "") + jsonRow(cells);
    }
    s += "]},\"travellers\":[";
    // Per round, the boards whose travellers are shown: [[round, [board, ...]], ...].
    int lastRound = 0;
    // Relies on the (round, board) order of the map. A change of round closes the previous group
    // with ]] and opens a new [round,[ group. Keys (1,3), (1,4), (2,1) give [1,[3,4]],[2,[1]].
    for (const auto& [key, tr] : view.travellers) {
        if (key.first != lastRound) {
            s += std::string(lastRound ? "]]," : "") + "[" + std::to_string(key.first) + ",[";
            lastRound = key.first;
        } else {
            s += ",";
        }
        s += std::to_string(key.second);
    }
    // Closes the last group; with no travellers the list stays [].
    if (lastRound) s += "]]";
    s += "]}";
    docs["/data/standings"] = std::move(s);

    // Each team with a name in the standings gets a document, even when it has no seats or
    // history.
    for (const auto& [team, name] : view.teamNames) {
        std::string t = "{\"version\":" + v + ",\"team\":" + std::to_string(team) +
                        ",\"name\":" + jsonString(name) + ",\"round\":" + std::to_string(view.round) +
                        ",\"seats\":[";
        if (auto it = view.seats.find(team); it != view.seats.end())
            for (size_t i = 0; i < it->second.size(); ++i) {
                const auto& seat = it->second[i];
                t += std::string(i ? "," : "") + "{\"section\":" + jsonString(seat.section) +
                     ",\"table\":" + std::to_string(seat.table) +
                     ",\"direction\":" + (seat.ns ? "\"NS\"" : "\"EW\"") +
                     ",\"opponent\":" + std::to_string(seat.opponent) + ",\"opponentName\":" +
                     jsonString(view.teamNames.count(seat.opponent) ? view.teamNames.at(seat.opponent) : "") +
                     ",\"triple\":" + jsonBool(seat.triple) + ",\"boards\":[";
                for (size_t b = 0; b < seat.boards.size(); ++b)
                    t += (b ? "," : "") + std::to_string(seat.boards[b]);
                t += "]}";
            }
        t += "],\"history\":[";
        if (auto it = view.histories.find(team); it != view.histories.end())
            for (size_t i = 0; i < it->second.size(); ++i) {
                const auto& m = it->second[i];
                t += std::string(i ? "," : "") + "{\"round\":" + std::to_string(m.round) +
                     ",\"opponents\":" + jsonString(m.opponents) + ",\"section\":" + jsonString(m.section) +
                     ",\"table\":" + std::to_string(m.table) + ",\"imps\":" + jsonString(m.imps) +
                     ",\"vps\":" + jsonString(m.vps) + ",\"total\":" + jsonString(m.total) +
                     ",\"place\":" + std::to_string(m.place) + ",\"inPlay\":" + jsonBool(m.inPlay) + "}";
            }
        t += "]}";
        docs["/data/team/" + std::to_string(team)] = std::move(t);
    }

    for (const auto& [key, tr] : view.travellers) {
        std::string b =
            "{\"version\":" + v + ",\"round\":" + std::to_string(tr.round) +
            ",\"board\":" + std::to_string(tr.board) + ",\"dealer\":" + jsonString(tr.dealer) + ",\"head\":" +
            jsonRow({"Section", "Tbl", "NS", "EW", "Cont", "By", "Ld", "NS+", "NS-", view.scoreHead}) +
            ",\"rows\":[";
        for (size_t i = 0; i < tr.rows.size(); ++i) b += (i ? "," : "") + jsonRow(tr.rows[i]);
        b += "]}";
        // The path carries both the round and the board, matching the (round, board) key of the
        // traveller.
        docs["/data/board/" + std::to_string(tr.round) + "/" + std::to_string(tr.board)] = std::move(b);
    }
    return docs;
}

}  // namespace kestrova::live
