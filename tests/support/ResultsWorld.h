#pragma once
// A world with a small event built through the event set-up, and helpers that lay a round's
// assignment straight into the table assignments and seat cells, as the draw writes them.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "World.h"
#include "app/Settings.h"
#include "events/EventDetails.h"
#include "events/EventRecord.h"
#include "support/TestEvent.h"
#include "support/TestWorld.h"

namespace kestrova::test {

struct ResultsWorld : TestWorld {
    int event = 0;

    events::EventRecord& ev() { return store().slot(event).event; }
    /// Component at position k (1-based) of the open event.
    events::SlotRecords& comp(int k) { return store().slot(ev().Components[k]); }

    /// One UK section (lines A and B) with room for `teams` teams; the event scale is set to `scale`.
    int build(int teams, int rounds, int boards, int scale = 0, int method = 0) {
        event = test::makeTestEvent(*world, teams, rounds, boards);
        prompter.shown.clear();
        for (auto* e : all()) {
            e->VPScale = static_cast<uint8_t>(scale);
            e->ScoringMethod = static_cast<uint8_t>(method);
        }
        return event;
    }
    std::vector<events::EventRecord*> all() {
        std::vector<events::EventRecord*> out{&ev()};
        for (int k = 1; k <= ev().NumComponents; ++k) out.push_back(&comp(k).event);
        return out;
    }

    struct Triple {
        int a, b, c;      ///< the three teams (any order)
        bool shortMatch;  ///< short triple (ShortSetBoards boards) or long
    };

    /// Lays out round r of the section: `pairs` at tables 1.. (first team North-South in line A), then
    /// a triple at the next three tables. Board cells of every block get the teams.
    void assign(int r, const std::vector<std::pair<int, int>>& pairs, std::optional<Triple> triple = {}) {
        auto& l1 = comp(1);
        auto& l2 = comp(2);
        int first = (r - l1.event.FirstRound) * l1.event.BoardsPerRound + 1;
        struct Seat {
            int t, ns1, ew1, ns2, ew2, len;
        };
        std::vector<Seat> seats;
        int t = 1;
        for (auto [x, y] : pairs) {
            seats.push_back({t, x, y, y, x, l1.event.BoardsPerRound});
            ++t;
        }
        int tt = 0;
        if (triple) {
            int v[3] = {triple->a, triple->b, triple->c};
            std::sort(v, v + 3);
            int A = v[0], B = v[1], C = v[2];
            int len = triple->shortMatch ? l1.event.ShortSetBoards : l1.event.BoardsPerRound;
            tt = t;
            seats.push_back({t, A, C, A, B, len});
            seats.push_back({t + 1, B, A, B, C, len});
            seats.push_back({t + 2, C, B, C, A, len});
        }
        for (auto* c : {&l1, &l2}) {
            c->event.TripleTable[r] = static_cast<int16_t>(tt);
            c->event.RoundTriple[r] = triple ? (triple->shortMatch ? 2 : 1) : 0;
            c->event.RoundDrawn[r] = 1;
            c->event.CurrentRound = static_cast<uint8_t>(std::max<int>(c->event.CurrentRound, r));
        }
        ev().CurrentRound = static_cast<uint8_t>(std::max<int>(ev().CurrentRound, r));
        for (const auto& s : seats) {
            for (int line = 1; line <= 2; ++line) {
                auto& c = line == 1 ? l1 : l2;
                int ns = line == 1 ? s.ns1 : s.ns2, ew = line == 1 ? s.ew1 : s.ew2;
                c.event.TableAssign(s.t, r, 1) = static_cast<int16_t>(ns);
                c.event.TableAssign(s.t, r, 2) = static_cast<int16_t>(ew);
                c.event.TableAssign(s.t, r, 3) = static_cast<int16_t>(first);
                for (int j = first; j < first + s.len; ++j) {
                    c.boards.at(j, s.t).NSTeam = static_cast<int16_t>(ns);
                    c.boards.at(j, s.t).EWTeam = static_cast<int16_t>(ew);
                }
            }
        }
    }

    /// Stores a score directly into a cell of line `line` (1 or 2).
    void score(int line, int table, int board, int nsScore) {
        comp(line).contracts.at(board, table).NSScore = static_cast<int16_t>(nsScore);
    }

    /// Stores the same score on every board of round `round` at table `table`: `line1Score` in line
    /// 1 and `line2Score` in line 2.
    void scoreMatch(int round, int table, int line1Score, int line2Score) {
        const auto& l1 = comp(1).event;
        const int first = (round - l1.FirstRound) * l1.BoardsPerRound + 1;
        for (int board = first; board < first + l1.BoardsPerRound; ++board) {
            score(1, table, board, line1Score);
            score(2, table, board, line2Score);
        }
    }

    /// Four teams, two rounds of six boards, every match scored: team 1 beats teams 2 and 3, teams 3
    /// and 4 draw, team 4 beats team 2.
    void playFourTeamsTwoRounds() {
        build(4, 2, 6);
        assign(1, {{1, 2}, {3, 4}});
        assign(2, {{1, 3}, {2, 4}});
        scoreMatch(1, 1, 420, -50);  // team 1 beats team 2
        scoreMatch(1, 2, 420, 420);  // teams 3 and 4 draw
        scoreMatch(2, 1, 420, -50);  // team 1 beats team 3
        scoreMatch(2, 2, -50, 420);  // team 4 beats team 2
    }
};

/// Four teams, two rounds of two boards, both rounds assigned and saved to the data folder `home`,
/// for tests that run the command line on it.
struct SavedFourTeamEvent : ResultsWorld {
    std::filesystem::path home;
    SavedFourTeamEvent() {
        home = dir.path() / "data";
        build(4, 2, 2);
        assign(1, {{1, 2}, {3, 4}});
        assign(2, {{1, 3}, {2, 4}});
        std::vector<int> slots{event};
        for (int k = 1; k <= ev().NumComponents; ++k) slots.push_back(ev().Components[k]);
        store().saveSlots(slots);
    }
};

}  // namespace kestrova::test
