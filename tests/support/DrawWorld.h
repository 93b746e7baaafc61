#pragma once
// A world with an event built through the event set-up, for the draw's tests: rounds are drawn by the
// draw itself and scored straight into the board cells.
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "DrawAsking.h"
#include "World.h"
#include "app/Settings.h"
#include "draw/Assign.h"
#include "draw/RoundDraw.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "support/TestEvent.h"
#include "support/TestWorld.h"

namespace kestrova::test {

struct DrawWorld : TestWorld {
    int event = 0;

    events::EventRecord& ev() { return store().slot(event).event; }
    events::SlotRecords& comp(int k) { return store().slot(ev().Components[k]); }

    /// One UK section (lines A and B) with room for `teams` teams.
    void build(int teams, int rounds, int boards = 4) {
        event = test::makeTestEvent(*world, teams, rounds, boards);
        prompter.shown.clear();
    }
    /// Any event through the set-up; the control event is left open.
    void build(const events::NewEventSetup& setup) {
        auto o = events::createNewEvent(ctx(), open(), world->eventCodes(), setup);
        if (!o.ok) throw std::runtime_error("cannot build: " + o.message);
        event = o.slot;
        prompter.shown.clear();
    }
    void setMissing(const std::vector<int>& teams) {
        for (int s : events::eventComponents(store(), event)) {
            auto& e = store().slot(s).event;
            e.MissingTeams.fill(0);
            for (size_t i = 0; i < teams.size(); ++i)
                e.MissingTeams[static_cast<int>(i) + 1] = static_cast<int16_t>(teams[i]);
        }
        ev().MissingTeams.fill(0);
        for (size_t i = 0; i < teams.size(); ++i)
            ev().MissingTeams[static_cast<int>(i) + 1] = static_cast<int16_t>(teams[i]);
    }

    /// Draws a round answering every question Yes; throws if the draw refuses. Returns the outcome.
    app::Outcome draw(int round, draw::DrawChoices ch = {}) {
        for (int i = 0; i < 4; ++i) prompter.yes();
        auto o = draw::drawRoundAsking(prompter, open(), world->standings(), world->names(), round, ch);
        prompter.answers.clear();
        if (!o) throw std::runtime_error("draw of round " + std::to_string(round) + " refused: " + o.message);
        return o;
    }

    /// Scores every board of every table of a round: the team sitting North-South in line 1 (the
    /// lower number of a normal pair) wins every board, unless `favour` says the other team should.
    /// `skip` boards are left unscored (taken from the last tables of line 2).
    template <class Favour>
    void score(int round, Favour favour, int skip = 0) {
        for (int s : events::componentsOfRound(store(), event, round)) {
            auto& rec = store().slot(s);
            bool line2 = rec.event.LinePart == 2;
            for (int t = 1; t <= rec.event.NumTables; ++t) {
                int ns = rec.event.TableAssign(t, round, 1), ew = rec.event.TableAssign(t, round, 2);
                int first = rec.event.TableAssign(t, round, 3);
                if (ns <= 0 || ew <= 0 || first <= 0) continue;
                bool nsWins = favour(ns, ew);
                for (int b = first; b < first + rec.event.BoardsPerRound && b <= 56; ++b) {
                    if (rec.boards.at(b, t).NSTeam == 0) continue;
                    rec.contracts.at(b, t).NSScore =
                        static_cast<int16_t>(nsWins ? (line2 ? 50 : 420) : (line2 ? -420 : -50));
                }
            }
        }
        if (skip > 0) {
            auto comps = events::componentsOfRound(store(), event, round);
            auto& rec = store().slot(comps.back());
            for (int t = rec.event.NumTables; t >= 1 && skip > 0; --t) {
                int first = rec.event.TableAssign(t, round, 3);
                if (first <= 0) continue;
                for (int b = first; b < first + rec.event.BoardsPerRound && skip > 0; ++b) {
                    if (rec.contracts.at(b, t).NSScore != events::kUnscored) {
                        rec.contracts.at(b, t).NSScore = events::kUnscored;
                        --skip;
                    }
                }
            }
        }
    }
    void scoreLowerWins(int round, int skip = 0) {
        score(
            round, [](int ns, int ew) { return ns < ew; }, skip);
    }

    /// The pairs of a round as line 1 holds them, table by table: {NS, EW}.
    std::vector<std::pair<int, int>> line1(int round, int k = 1) {
        std::vector<std::pair<int, int>> v;
        auto& c = comp(k).event;
        for (int t = 1; t <= c.NumTables; ++t)
            if (c.TableAssign(t, round, 1) > 0)
                v.push_back({c.TableAssign(t, round, 1), c.TableAssign(t, round, 2)});
        return v;
    }
    /// Every pair of teams that met in rounds 1..upTo, as (low, high), with a count.
    std::multiset<std::pair<int, int>> meetings(int upTo) {
        std::multiset<std::pair<int, int>> m;
        for (int r = 1; r <= upTo; ++r) {
            std::set<std::pair<int, int>> round;
            for (int s : events::componentsOfRound(store(), event, r)) {
                auto& c = store().slot(s).event;
                for (int t = 1; t <= c.NumTables; ++t) {
                    int a = c.TableAssign(t, r, 1), b = c.TableAssign(t, r, 2);
                    if (a > 0 && b > 0) round.insert({std::min(a, b), std::max(a, b)});
                }
            }
            m.insert(round.begin(), round.end());
        }
        return m;
    }
};

}  // namespace kestrova::test
