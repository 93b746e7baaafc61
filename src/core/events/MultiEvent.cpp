/*
 * Checks lists of component slots, writes control-event records and runs "Merge Sections" and
 * "Combine Sessions" from rows of the event list. combineSelectedEvents gathers unique slots from
 * the selection and derives the session, table, board and round counts from the slot summary. It
 * then passes them to validComponents, which may return a question instead of a result. After a
 * final "combine" confirmation, combineEvents fills a fresh control event in the first free slot,
 * copying the settings of the first component. multiPart asks the store's own scan who owns a
 * slot.
 */
#include "events/MultiEvent.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/TextUtil.h"

namespace kestrova::events {

// Out-of-range slots are skipped. For a multi-session kind only session-1 components count, so
// tables played in several sessions are not counted again. For example, components of 11 and 9
// tables give 10 + 8 = 18.
int eventTablesInPlay(const SlotSummary& s, const std::vector<int>& list, int kind) {
    int tables = 0;
    for (int c : list) {
        if (c < 1 || c > kMaxSlots) continue;
        if (kind != kKindMultiSession || s.SlotSession[static_cast<size_t>(c)] == 1)
            tables += tablesInPlay(s.SlotTables[static_cast<size_t>(c)]);
    }
    return tables;
}

app::Step<Outcome> validComponents(const SlotSummary& s, bool checkMembership, const std::vector<int>& list,
                                   int kind, int sessions, int count, int rounds,
                                   const app::Answers& answers) {
    auto refuse = [](const std::string& text) { return Outcome::refused(text); };
    // The odd check comes first, so a count of 1 is refused as odd; a count of 0 is even and
    // reaches the next check.
    if (count % 2 != 0) return refuse("Error - Odd Number of Sections in Combined Event");
    if (count <= 0) return refuse("Error - Combined Event must have more than 1 Section");
    // Only the first `count` entries are checked; a list shorter than `count` is refused as a
    // missing component.
    std::vector<int> comps(list.begin(),
                           list.begin() + std::min<size_t>(list.size(), static_cast<size_t>(count)));
    if (static_cast<int>(comps.size()) < count) return refuse("Component Event no longer exists");

    for (int c : comps) {
        // Every component must be a slot in range that the summary marks in use.
        if (c < 1 || c > kMaxSlots || s.SlotInUse[static_cast<size_t>(c)] == 0)
            return refuse("Component Event no longer exists");
        int owner = 0;
        // With membership checked, a component already owned by a control event is refused, and
        // the message names the owner.
        if (checkMembership && multiComponent(s, c, owner))
            return refuse("Error - Event " + std::to_string(c) + " already part of Multi Event " +
                          std::to_string(owner));
    }
    auto at = [](const auto& table, int c) { return table[static_cast<size_t>(c)]; };

    // For sections of one session, every component must match the first in session, rounds and
    // board count.
    if (kind == kKindMultiSection) {
        int first = comps.front();
        for (int c : comps) {
            if (at(s.SlotSession, c) != at(s.SlotSession, first))
                return refuse("Error - Different Session numbers");
            if (at(s.SlotRounds, c) != at(s.SlotRounds, first))
                return refuse("Error - Different numbers of Rounds");
            if (at(s.SlotBoards, c) != at(s.SlotBoards, first)) return refuse("Error - Different BoardSets");
        }
    } else if (kind == kKindMultiSession) {
        // Maps keyed by session number hold the section count, the sum of tables and the rounds of
        // the last component seen in that session.
        if (sessions < 2) return refuse("Multisession must have more than 1 Session");
        std::map<int, int> perCount, perTables, perRounds;
        for (int c : comps) {
            int session = at(s.SlotSession, c);
            if (session > kMaxSessions) return refuse("Error - Session > " + std::to_string(kMaxSessions));
            ++perCount[session];
            perTables[session] += at(s.SlotTables, c);
            perRounds[session] = at(s.SlotRounds, c);
        }
        int first = comps.front();
        // The reference set size is the first component's boards per round, rounded; for example,
        // 28 boards over 7 rounds gives 4. No rounds gives 0.
        double setSize =
            at(s.SlotRounds, first)
                ? std::round(static_cast<double>(at(s.SlotBoards, first)) / at(s.SlotRounds, first))
                : 0;
        // Sessions 1 to `sessions` must each have components, with as many sections and as many
        // tables in total as session 1. operator[] turns an absent session into 0 here, which is
        // refused.
        for (int session = 1; session <= sessions; ++session) {
            if (perCount[session] == 0) return refuse("Error - Multisession must have Sessions 1,2... ");
            if (perCount[session] != perCount[1])
                return refuse("Error - Different number of Sections in each Session");
            if (perTables[session] != perTables[1])
                return refuse("Error - Sessions must have equal numbers of tables");
            for (int c : comps) {
                if (at(s.SlotSession, c) != session) continue;
                // Each question carries the component slot in its id, so an answer given for one
                // component does not cover another. Only an answer of Yes lets the checks go on.
                if (at(s.SlotRounds, c) != perRounds[session])
                    if (auto stop = app::unlessYes<Outcome>(
                            answers,
                            {"rounds " + std::to_string(c),
                             "Error - Sections within a Session must have same number of Rounds. Continue?",
                             false, app::Icon::Warning}))
                        return *stop;
                // The per-component set size is not rounded, unlike the reference above.
                double set =
                    at(s.SlotRounds, c) ? static_cast<double>(at(s.SlotBoards, c)) / at(s.SlotRounds, c) : 0;
                if (set != setSize)
                    if (auto stop = app::unlessYes<Outcome>(
                            answers, {"boardsets " + std::to_string(c),
                                      "Error - Boardsets must be identical throughout. Continue", false,
                                      app::Icon::Warning}))
                        return *stop;
            }
        }
    }
    // The round and table limits apply to every kind, after the kind-specific checks.
    if (rounds > kMaxRounds) return refuse("Error - Number of Rounds > " + std::to_string(kMaxRounds));
    if (eventTablesInPlay(s, comps, kind) > kMaxEventTables)
        return refuse("Error - Number of Tables > " + std::to_string(kMaxEventTables));
    return Outcome::done();
}

int combineEvents(OpenEvent& open, const std::vector<int>& list, int kind, int sessions, int count,
                  int tables, int boards, int rounds, int teams) {
    EventStore& store = open.store();
    SlotSummary s = buildSlotSummary(store);
    int slot = s.firstFree();
    // No free slot or an empty list returns 0 before anything is opened or written.
    if (slot == 0 || list.empty()) return 0;
    // The first component becomes the open event, and its record `f` is the source of the shared
    // settings below.
    loadNewEvent(open, list.front());
    const EventRecord& f = store.slot(list.front()).event;

    SlotRecords& ctl = store.slot(slot);
    // The free slot is reset to default records before any field is set.
    ctl = SlotRecords{};
    EventRecord& e = ctl.event;
    // Results held per table on the control event mean "none" until something is stored.
    e.TeamVPResult.fill(kNoVPs);
    e.TeamIMPResult.fill(kNoResult);
    // Every table and round starts with the identity lineup, so position p holds p; for example,
    // lineup(3,2,4) is 4.
    for (int t = 1; t <= kMaxTables; ++t)
        for (int r = 1; r <= kMaxRounds; ++r)
            for (int p = 1; p <= 4; ++p) e.lineup(t, r, p) = static_cast<uint8_t>(p);

    e.Components.fill(0);
    // Components are stored 1-based and at most kMaxComponents of them; slot numbers up to
    // kMaxSlots fit the byte.
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kMaxComponents); ++i)
        e.Components[static_cast<int>(i) + 1] = static_cast<uint8_t>(list[i]);

    e.EventName = f.EventName;
    e.EventDate = f.EventDate;
    e.ClubName = f.ClubName;
    e.Country = f.Country;
    e.ClubNumber = f.ClubNumber;
    e.ContactName = f.ContactName;
    e.MPScale = f.MPScale;
    e.ContactPhone = f.ContactPhone;
    e.ContactEmail = f.ContactEmail;
    e.Director = f.Director;
    e.Scorer = f.Scorer;
    e.BWClub = f.BWClub;
    e.BWPassword = f.BWPassword;
    e.EBUScale = f.EBUScale;
    e.EventCode = f.EventCode;
    e.P2PEventCode = f.P2PEventCode;
    e.RoundUpQuarter = f.RoundUpQuarter;
    e.BluePointed = f.BluePointed;
    e.ClubFactor = f.ClubFactor;
    e.ScoringMethod = f.ScoringMethod;
    e.VPScale = f.VPScale;
    e.Stratified = f.Stratified;
    e.USAStyle = f.USAStyle;
    e.Australian = f.Australian;
    e.AustMulti = f.AustMulti;
    for (int r = 1; r <= kMaxRounds; ++r) {
        e.RoundDrawn[r] = f.RoundDrawn[r];
        e.RoundTriple[r] = f.RoundTriple[r];
    }
    e.BoardsPerRound = f.BoardsPerRound;
    e.ShortSetBoards = f.ShortSetBoards;
    e.HighBoard = f.HighBoard;
    e.T1LowBoard = f.T1LowBoard;
    e.T3LowBoard = f.T3LowBoard;
    e.CurrentRound = f.CurrentRound;
    e.LongTriple = f.LongTriple;
    e.ResultsMode = f.ResultsMode;
    // Missing teams and sitters are copied only when the first component's first entry is set;
    // otherwise the reset values stay.
    if (f.MissingTeams[1] != 0)
        for (int t = 1; t <= kMaxMissingTeams; ++t) e.MissingTeams[t] = f.MissingTeams[t];
    if (f.SitterTeam[1] != 0)
        for (int i = 1; i <= kMaxSitters; ++i) {
            e.SitterTeam[i] = f.SitterTeam[i];
            e.SitterSetting[i] = f.SitterSetting[i];
        }

    e.EventKind = static_cast<uint8_t>(kind);
    e.NumSessions = static_cast<uint8_t>(sessions);
    e.NumComponents = static_cast<uint8_t>(count);
    e.NumTables = static_cast<int16_t>(tables);
    // The board count is clamped into the byte field; rounds were already limited to kMaxRounds by
    // validation.
    e.NumBoards = static_cast<uint8_t>(std::clamp(boards, 0, 255));
    e.NumRounds = static_cast<uint8_t>(rounds);
    e.LastRound = static_cast<uint8_t>(rounds);
    e.NumTeams = static_cast<int16_t>(teams);
    e.FirstRound = 1;
    e.FirstTableNo = 1;
    e.FirstTeamNo = 1;
    e.FirstBoard = 1;
    e.MaxPlayers = 4;
    e.DeductGreen = kTrue;
    // A multi-section event keeps the first component's session. A multi-session event has session
    // 0 and is named "Multi" when there are more components than sessions. For example, 4
    // components over 2 sessions give "Multi", while 2 over 2 keep the first section's name.
    if (kind == kKindMultiSection) {
        e.SessionNo = f.SessionNo;
        e.SectionName = "Multi";
    } else {
        e.SessionNo = 0;
        e.SectionName = count > sessions ? "Multi" : f.SectionName;
    }
    for (int t = 1; t <= kMaxTables; ++t) {
        e.TeamStrat[t] = "A";
        e.TeamCategory[t] = "";
    }
    e.SlotNo = static_cast<uint8_t>(slot);
    // Only the new control slot is written; the components are left unchanged.
    store.saveSlots({slot});
    return slot;
}

app::Step<Outcome> combineSelectedEvents(OpenEvent& open, const EventList& list,
                                         const std::vector<int>& selectedRows, int kind,
                                         const app::Answers& answers) {
    // A new slot is needed, so a list already holding kMaxSlots rows is refused.
    if (list.rows.size() >= static_cast<size_t>(kMaxSlots))
        return Outcome::refused("Error - Event List is Full!");
    const SlotSummary& s = list.summary;
    // The mask drops out-of-range rows and merges repeated ones; components are then taken in list
    // order, not in selection order.
    std::vector<bool> selected(list.rows.size(), false);
    for (int r : selectedRows)
        if (r >= 0 && r < static_cast<int>(list.rows.size())) selected[static_cast<size_t>(r)] = true;

    std::vector<int> comps;
    std::string text;
    for (size_t r = 0; r < list.rows.size(); ++r) {
        if (!selected[r]) continue;
        int slot = list.rows[r].slot;
        uint8_t k = s.SlotKind[static_cast<size_t>(slot)];
        // Existing control events cannot become components, and the first one selected stops the
        // command.
        if (k == kKindMultiSession) return Outcome::refused("MultiSession Events may not be combined");
        if (k == kKindMultiSection) return Outcome::refused("MultiSection Events may not be combined");
        if (std::find(comps.begin(), comps.end(), slot) != comps.end()) continue;
        if (static_cast<int>(comps.size()) >= kMaxComponents)
            return Outcome::refused("Max " + std::to_string(kMaxComponents) + " Combined EventNos");
        comps.push_back(slot);
        text += std::to_string(slot) + " ";
    }
    if (comps.size() < 2) return Outcome::refused("Please select more than one Event Record");

    auto at = [](const auto& table, int c) { return table[static_cast<size_t>(c)]; };
    // For sessions, the count is the highest session number among the components; other kinds use
    // 1.
    int sessions = 1;
    if (kind == kKindMultiSession)
        for (int c : comps) sessions = std::max(sessions, at(s.SlotSession, c));
    int tables = 0, boards = 0;
    std::map<int, int> sessionRounds;
    for (int c : comps) {
        // NumTables is the plain sum of component tables, while the team count passed later uses
        // tablesInPlay. For example, two sections of 11 tables give 22 tables and 20 teams.
        if (kind != kKindMultiSession || at(s.SlotSession, c) == 1) tables += at(s.SlotTables, c);
        boards = std::max(boards, at(s.SlotBoards, c));
        // Each session keeps the rounds of its last component. A multi-session event plays them in
        // turn, so session rounds of 7 and 7 give 14.
        sessionRounds[at(s.SlotSession, c)] = at(s.SlotRounds, c);
    }
    int rounds = 0;
    if (kind == kKindMultiSession) {
        for (int session = 1; session <= sessions; ++session) rounds += sessionRounds[session];
    } else {
        // Sections of one session share their rounds, whichever session that is.
        rounds = at(s.SlotRounds, comps.back());
    }
    int count = static_cast<int>(comps.size());
    auto v = validComponents(s, true, comps, kind, sessions, count, rounds, answers);
    // A pending question or a refusal from validation goes back to the caller as it is.
    if (std::holds_alternative<app::Question>(v) || !std::get<Outcome>(v).ok) return v;
    // Confirmation is asked only after every check and component question has passed.
    if (auto stop = app::unlessYes<Outcome>(answers, {"combine", "Combine Events " + text + "?", true}))
        return *stop;
    int slot = combineEvents(open, comps, kind, sessions, count, tables, boards, rounds,
                             eventTablesInPlay(s, comps, kind));
    // combineEvents returns 0 when it found no free slot.
    if (slot == 0) return Outcome::refused("Error - Event List is Full!");
    Outcome o = Outcome::done("Combined to Multi-Event " + std::to_string(slot), slot);
    // The components are reported as touched, in list order.
    o.touched = comps;
    return o;
}

bool multiPart(EventStore& store, int slot, int& owner) {
    // The store's scan gives 0 when no control event lists the slot; `owner` is then left
    // untouched.
    int n = store.scan().ownerOf(slot);
    if (n != 0) owner = n;
    return n != 0;
}

}  // namespace kestrova::events
