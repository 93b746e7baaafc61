/*
 * Builds the semicolon-separated results file of one event and sends it to the club's results
 * pages. resultsFileText totals and ranks the teams up to the chosen round, then writes the header
 * lines, one standings line per ranked team and, for events scored by boards, a travellers part
 * per session grouped by shown board number. writeResultsFile puts that text on disk, and both
 * uploadEventResults and exportResultsFile then go through eventAccount and sendResultsFile.
 * sendResultsFile reads the written file back, posts it with the hand records from
 * sessionDealFiles, and only on success marks the event and its components as uploaded.
 */
#include "publish/BridgeWebsFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "app/Errors.h"
#include "app/SettingKeys.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "deals/SessionDeals.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "masterpoints/Awards.h"
#include "players/Names.h"
#include "publish/BridgeWebs.h"
#include "publish/Usebio.h"
#include "reports/EventShape.h"
#include "reports/GridWriters.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"
#include "standings/Totals.h"

namespace kestrova::publish {

namespace fs = std::filesystem;
using reports::SectionPair;
using reports::SessionSpan;

namespace {

// Numbers below ten get a leading zero: 7 gives "07", 45 gives "45".
std::string two(long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

/// A figure with "." as the decimal mark: whole numbers as such, else two decimals.
std::string figure(double v) {
    // Values within 1e-9 of a whole number print without decimals: 12.0000000001 gives "12", while
    // 12.5 gives "12.50".
    const double r = std::round(v);
    if (std::fabs(v - r) < 1e-9) return std::to_string(static_cast<long long>(r));
    return app::formatFixed(v, 2);
}

/// `text` cut or padded to `width` characters, as a fixed-width record field keeps it.
std::string fixedWidth(const std::string& text, size_t width) {
    // Cuts first, then pads, so the field is exactly `width` characters whichever way the text is
    // off.
    std::string t = reports::cutTo(text, width);
    return reports::leftIn(t, width);
}

/// Tricks of a real contract: level + 6 + the result; 0 for anything else.
int tricksOf(const events::ContractCell& c, uint8_t resultFlag) {
    // The guards give 0 for a contract code below 2, a score of 0 or -20000, a score of 8000 or
    // more, or any score classifyScore does not call Actual.
    const int s = c.NSScore;
    if (c.Contract < 2 || s == 0 || s == -20000 || s >= 8000 ||
        scoring::classifyScore(s) != scoring::ScoreKind::Actual)
        return 0;
    const std::string text = app::trim(scoring::contractText(c.Contract));
    if (text.empty() || text[0] < '1' || text[0] > '7') return 0;
    const std::string r = app::trim(scoring::resultText(resultFlag));
    // An empty or "=" result adds nothing, "+2" adds 2 and "-1" subtracts 1: a contract text
    // starting "4" with "-1" gives 4 + 6 - 1 = 9 tricks.
    int result = 0;
    if (!r.empty() && r != "=")
        if (auto n = app::parseInt(r[0] == '+' ? r.substr(1) : r)) result = static_cast<int>(*n);
    return text[0] - '0' + 6 + result;
}

/// One result of a board for the travellers part.
struct Result {
    // `cell` points into the store's contract grid, so it stays valid only while resultsFileText
    // runs and the store is unchanged; the points stay kNoResult when the component has no imps
    // grid.
    int position = 0, line = 0;
    int ns = 0, ew = 0;
    const events::ContractCell* cell = nullptr;
    uint8_t resultFlag = 0;
    float nsPts = events::kNoResult, ewPts = events::kNoResult;
};

}  // namespace

// The name depends only on the event date and the slot, so writing the same event again replaces
// its earlier file.
std::string resultsFileName(const events::EventRecord& ev, int slot) {
    const auto d = events::EventDate::read(ev.EventDate);
    return "Wex" + d.monthName() + d.dayText() + "-" + std::to_string(d.year) + "-" + std::to_string(slot) +
           ".csv";
}

// Adjusted scores give both percentages through two(), so a single-digit percentage is padded, as
// in "07%;93%".
std::string scorePair(int s) {
    switch (scoring::classifyScore(s)) {
        case scoring::ScoreKind::Adjusted:
            return two(scoring::adjustedNSPercent(s)) + "%;" + two(scoring::adjustedEWPercent(s)) + "%";
        case scoring::ScoreKind::Weighted:
            return "50%;50%";
        default:
            break;
    }
    // Traced: -12400 or lower gives "50%;50%", -420 gives ";420", 420 gives "420;", and 0 gives
    // "0;".
    if (s <= -12400) return "50%;50%";
    if (s < 0) return ";" + std::to_string(-s);
    return std::to_string(s) + ";";
}

std::string resultsFileText(const reports::ReportSources& src, const ResultsFileRequest& req) {
    auto& store = src.store;
    const auto& ev = store.slot(src.slot).event;
    auto& st = src.standings;
    // Clamps CurrentRound to 0 through min(NumRounds, kMaxRounds); a requested round past that is
    // cut down. With CurrentRound 5, NumRounds 7 and round 9 asked, `at` is 5; a round of 0 or
    // less also gives 5.
    const int lastAssigned =
        std::clamp<int>(ev.CurrentRound, 0, std::min<int>(ev.NumRounds, events::kMaxRounds));
    const int at = req.round > 0 ? std::min(req.round, lastAssigned) : lastAssigned;
    const int teams = std::clamp<int>(ev.NumTeams, 0, events::kMaxTeams);
    // Totals run over rounds 1 to `at` with adjustments kept, and ranks are computed before any
    // line below reads the ranks and VPs of `st`.
    standings::Totals totals(store, src.slot, st, &src.names);
    totals.computeTotals({.fromRound = 1, .toRound = at, .excludeAdjustments = false, .setImps = true});
    totals.computeRanks(1, teams);
    const auto& names = src.names.event();
    const bool stratified = ev.Stratified != 0;

    std::vector<std::string> lines;
    const std::string version = app::runningVersion(src.ctx);
    lines.push_back("#Version;Kestrova v" + version);
    lines.push_back("#Email;" + app::read(src.ctx.settings, app::settings::kBridgeWebsContactEmail));
    {
        const auto d = events::EventDate::read(ev.EventDate);
        const std::string date = d.valid() ? d.dayText() + "/" + d.monthText() + "/" + std::to_string(d.year)
                                           : app::trim(ev.EventDate);
        lines.push_back("#Date;" + date);
    }
    lines.push_back("#Title;" + app::trim(ev.EventName));
    lines.push_back("Event Number;" + std::to_string(src.slot));
    lines.push_back("#Director;" + fixedWidth(ev.Director, 30));
    lines.push_back("#Scorer;" + fixedWidth(ev.Scorer, 30));
    // A point-a-board event gets the single "#Swissteams;points" line; every other method gets the
    // "#Teams;1" and "#Swiss;1" pair.
    if (ev.ScoringMethod == scoring::MethodPointABoard) {
        lines.push_back("#Swissteams;points");
    } else {
        lines.push_back("#Teams;1");
        lines.push_back("#Swiss;1");
    }
    if (stratified) lines.push_back("#StratEBU;4");
    lines.push_back("#Boards;56");
    lines.push_back("#Matches;" + std::to_string(ev.NumRounds));
    lines.push_back("#Winners;1");
    if (ev.BluePointed) lines.push_back("#master_point_type;blue");
    if (!app::trim(req.note).empty()) lines.push_back("#Description;" + app::trim(req.note));
    lines.push_back("#Scores");
    // The awards are shown unless the event has no scale or the user leaves them out.
    const std::string scale = app::trim(ev.MPScale);
    const bool showAwards = !req.excludeMasterpoints && !scale.empty() && !app::iequals(scale, "No");
    std::string head =
        "Position;Team;TeamName;Name1;Name2;Name3;Name4;Name5;Name6;Name7;Name8;Cat;Adjust;VPs;Matches";
    // The head grows in the same order each standings line appends its values: MPTS and colour,
    // then Strat, then the four stratum columns. Changing one side without the other shifts every
    // column.
    if (showAwards) head += std::string(";MPTS;") + (masterpoints::redPoints(ev) ? "Red" : "Green");
    if (stratified) head += ";Strat";
    if (stratified && showAwards) head += ";Mptsa;Mptsb;Mptsc;Mptsd";
    lines.push_back(head);
    masterpoints::Awards awards;
    if (showAwards) awards = masterpoints::getMasterpoints(store, src.slot, totals, 1, teams);

    // Keyed by team across all the event's component slots; a later component overwrites an
    // earlier one for the same team. Teams not found read as empty strings through operator[].
    std::map<int, std::pair<std::string, std::string>> props;  // category, strat letter
    for (const auto& p : players::eventTeamPlaces(store, src.slot)) {
        const auto& rec = store.slot(p.slot).event;
        props[p.team] = {app::trim(rec.TeamCategory[p.t]), app::trim(rec.TeamStrat[p.t])};
    }
    // Walks the ranking by position and skips entries that are out of range or belong to missing
    // teams. Place is the tied rank: two teams sharing third both print "=3".
    for (int p = 1; p <= teams; ++p) {
        const int t = st.CompRanked[p];
        if (t < 1 || t > teams || st.TeamMissing[t] || events::isMissingTeam(ev, t)) continue;
        const int place = st.RankTied[t];
        std::string line = (place >= 1 && st.EqualCompRank[place] >= 2 ? "=" : "") + std::to_string(place);
        line += ";" + std::to_string(t) + ";" + app::trim(names.teamName(t));
        for (int m = 1; m <= events::kMaxPlayers; ++m) line += ";" + app::trim(names.playerName(t, m));
        line += ";" + reports::cutTo(props[t].first, 4);
        // The Adjust column holds AdjustVPs and the VPs column holds RankVPs without them: RankVPs
        // 60 with AdjustVPs -3 prints "-3;63". One column per round follows.
        line += ";" + figure(st.AdjustVPs[t]);
        line += ";" + figure(st.RankVPs[t] - st.AdjustVPs[t]);
        for (int r = 1; r <= ev.NumRounds && r <= events::kMaxRounds; ++r)
            line += ";" + figure(st.RoundVPs(r, t));
        // MPTS repeats the place, followed by the team's green award to two decimals.
        if (showAwards) line += ";" + std::to_string(place) + ";" + app::formatFixed(awards.greenOf(t), 2);
        if (stratified) line += ";" + props[t].second;
        // One column per stratum vector; a team past the end of a vector gets "0.00".
        if (stratified && showAwards)
            for (const auto& byStratum : awards.greenByStratum)
                line +=
                    ";" +
                    app::formatFixed(
                        t < static_cast<int>(byStratum.size()) ? byStratum[static_cast<size_t>(t)] : 0.0, 2);
        lines.push_back(line);
    }

    // The travellers part is written only when the event's results are entered by boards.
    if (ev.ResultsMode == events::ResultsMode::Boards) {
        lines.push_back("#Boardformat;Board;Session");
        lines.push_back("#Travellers");
        lines.push_back("NS;EW;NSScore;EWScore;NSPts;EWPts;Contract;Tricks;By;Lead");
        const bool multi = ev.EventKind == events::kKindMultiSession;
        for (const SessionSpan& span : reports::sessionsOf(store, src.slot)) {
            // A multi-session event picks each session's components by number; any other event
            // passes 0 for all of them.
            const auto comps = reports::sessionComponents(store, src.slot, multi ? span.session : 0);
            // When the session's first component is not scored by boards, no results are kept. Its
            // board entries are still created below, so "#Board" lines appear without travellers.
            const bool sessionBoards =
                comps.empty() || store.slot(comps.front()).event.ResultsMode == events::ResultsMode::Boards;
            std::map<int, std::vector<Result>> boards;
            // Rounds past `at` are left out, so the travellers agree with the standings cut-off.
            const int last = std::min(span.lastRound, at);
            for (const SectionPair& pair : reports::sectionPairs(store, src.slot, multi ? span.session : 0)) {
                int lineNo = 0;
                // lineNo is 1 or 2 for the pair's two components; a pair with no second component
                // has a slot of 0 or less and is skipped.
                for (int cs : {pair.line1, pair.line2}) {
                    ++lineNo;
                    if (cs <= 0) continue;
                    const auto& rec = store.slot(cs);
                    const auto* grid = st.findBoardImps(cs);
                    for (int r = std::max(span.firstRound, 1); r <= last; ++r)
                        for (int t = 1; t <= std::min<int>(rec.event.NumTables, events::kMaxTables); ++t) {
                            const auto blk = events::boardBlock(rec.event, t, r);
                            // Stops at the block's count and at kMaxBoards, whichever comes first;
                            // an empty block adds nothing.
                            for (int j = blk.first;
                                 blk.count > 0 && j < blk.first + blk.count && j <= events::kMaxBoards; ++j) {
                                const auto& seat = rec.boards.at(j, t);
                                // Seats without both teams are skipped before the board gets a map
                                // entry.
                                if (seat.NSTeam <= 0 || seat.EWTeam <= 0) continue;
                                const int shown = events::shownBoardNumber(rec.event, t, r, j);
                                auto& list = boards[shown];
                                const auto& c = rec.contracts.at(j, t);
                                const auto kind = scoring::classifyScore(c.NSScore);
                                // Unscored and invalid results are dropped, but their board has
                                // already been created in the map.
                                if (!sessionBoards || kind == scoring::ScoreKind::NotScored ||
                                    kind == scoring::ScoreKind::Invalid)
                                    continue;
                                Result res;
                                res.position = events::tablePosition(rec.event, t);
                                res.line = lineNo;
                                res.ns = seat.NSTeam;
                                res.ew = seat.EWTeam;
                                res.cell = &c;
                                res.resultFlag = seat.ResultFlag;
                                if (grid) {
                                    res.nsPts = grid->ns(j, t);
                                    res.ewPts = grid->ew(j, t);
                                }
                                list.push_back(res);
                            }
                        }
                }
            }
            // The map yields boards in ascending shown number. The stable sort orders each board's
            // results by table position, then line, and keeps collection order for equal keys.
            for (auto& [board, results] : boards) {
                if (sessionBoards && results.empty()) continue;
                lines.push_back("#Board;" + std::to_string(board) + ";" + std::to_string(span.session));
                std::stable_sort(results.begin(), results.end(), [](const Result& a, const Result& b) {
                    return a.position != b.position ? a.position < b.position : a.line < b.line;
                });
                for (const auto& res : results) {
                    const auto& c = *res.cell;
                    std::string l =
                        std::to_string(res.ns) + ";" + std::to_string(res.ew) + ";" + scorePair(c.NSScore);
                    // Without an imps grid both point columns print 0.
                    if (res.nsPts == events::kNoResult)
                        l += ";0;0";
                    else
                        l += ";" + figure(res.nsPts) + ";" + figure(res.ewPts);
                    // A score of 0 prints as "PASS" whatever the contract code says.
                    std::string contract =
                        c.NSScore == 0 ? "PASS" : app::trim(scoring::contractText(c.Contract));
                    l += ";" + contract + ";" + std::to_string(tricksOf(c, res.resultFlag));
                    // Only N, S, E or W is written as declarer; any other value leaves the column
                    // empty.
                    const char d = c.Declarer;
                    l += ";" +
                         std::string(d == 'N' || d == 'S' || d == 'E' || d == 'W' ? std::string(1, d) : "");
                    l += ";" + (c.Lead > 0 ? app::trim(scoring::leadText(c.Lead)) : std::string());
                    lines.push_back(l);
                }
            }
        }
    }
    // Every line, the last one included, ends with CR LF.
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// The name and date check runs before any text is built. A FileError from writing becomes a Failed
// refusal carrying its message.
app::Expected<fs::path> writeResultsFile(const reports::ReportSources& src, const ResultsFileRequest& req) {
    const auto& ev = src.store.slot(src.slot).event;
    if (app::trim(ev.EventName).empty() || app::trim(ev.EventDate).empty())
        return app::Outcome::refused(app::Reason::NotAllowed, kSetNameAndDate);
    const std::string text = resultsFileText(src, req);
    fs::path path = req.out.empty() ? src.ctx.bridgeWebsFolder / resultsFileName(ev, src.slot) : req.out;
    try {
        reports::writeReportFile(path, text);
    } catch (const app::FileError& e) {
        return app::Outcome::refused(app::Reason::Failed, e.what());
    }
    return path;
}

// Keeps one entry per deal name, in order. A name whose path is empty or is not a regular file
// gives an empty pair instead of being dropped.
std::vector<std::pair<std::string, std::string>> sessionDealFiles(const reports::ReportSources& src) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& name : deals::sessionDealNames(src.store, src.slot)) {
        const fs::path p = deals::dealPath(src.ctx.programFolder, name);
        std::pair<std::string, std::string> entry;
        if (!p.empty() && fs::is_regular_file(p)) {
            std::ifstream f(p, std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            entry = {app::trim(name), ss.str()};
        }
        out.push_back(entry);
    }
    return out;
}

namespace {

/// Sends the file of `up` (written already) with the hand records `deals`; on success marks the event
/// and its components as uploaded and saves them.
app::Expected<EventUpload> sendResultsFile(const reports::ReportSources& src,
                                           const BridgeWebsAccount& account, const net::Client& client,
                                           EventUpload up, int eventId,
                                           const std::vector<std::pair<std::string, std::string>>& deals) {
    auto& store = src.store;
    auto& e = store.slot(src.slot).event;
    for (const auto& d : deals)
        if (!d.first.empty()) up.dealFiles.push_back(d.first);
    // The upload sends the file as it is on disk, read back from the path `up` holds.
    std::ifstream in(up.file, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    up.address = net::shownAddress(clubAddress(src.ctx.settings, account.club));
    const auto r =
        uploadResults(client, src.ctx.settings, account, up.file.string(), data.str(), eventId, deals);
    // A failed upload returns before any flag is set, so the event stays unmarked.
    if (!r.ok) return app::Outcome::refused(app::Reason::Failed, r.message, app::Icon::Critical);
    up.message = r.message;
    std::vector<int> slots{src.slot};
    e.BWUploaded = events::kTrue;
    // For a control event, every component is marked as well and added to the saved slots. The
    // flags change in memory even when the store is not writable and nothing is saved.
    if (e.isControl())
        for (int c : events::eventComponents(store, src.slot))
            if (c != src.slot) {
                store.slot(c).event.BWUploaded = events::kTrue;
                slots.push_back(c);
            }
    if (store.writable()) store.saveSlots(slots);
    return up;
}

/// The account of the event, or the refusal of an upload without one.
app::Expected<BridgeWebsAccount> eventAccount(const events::EventRecord& e) {
    // Both values are trimmed, and complete() needs each to be non-empty.
    const BridgeWebsAccount account{app::trim(e.BWClub), app::trim(e.BWPassword)};
    if (!account.complete())
        return app::Outcome::refused(
            app::Reason::NotAllowed,
            "Please set BridgeWebs Club and Password in Event Details to do the Upload");
    return account;
}

}  // namespace

app::Expected<EventUpload> uploadEventResults(const reports::ReportSources& src,
                                              const events::EventCodeTables& codes, const net::Client& client,
                                              const ResultsFileRequest& request, bool xml, int eventId,
                                              bool hands) {
    // The account is checked before any file is written, so a missing club code or password writes
    // nothing.
    const auto account = eventAccount(src.store.slot(src.slot).event);
    if (!account) return account.refusal();
    EventUpload up;
    std::vector<std::pair<std::string, std::string>> deals;
    // The interchange path uses a default UsebioRequest and sends no hand records; `request` and
    // `hands` apply only to the semicolon file.
    if (xml) {
        auto r = writeUsebio(src, codes, UsebioRequest{});
        if (!r) return r.refusal();
        up.file = r->path;
    } else {
        auto r = writeResultsFile(src, request);
        if (!r) return r.refusal();
        up.file = *r;
        if (hands) deals = sessionDealFiles(src);
    }
    return sendResultsFile(src, *account, client, std::move(up), eventId, deals);
}

app::Step<> exportResultsFile(app::Context& ctx, events::EventStore& store, standings::Standings& standings,
                              players::Names& names, const net::Client& client, int slot,
                              const ExportAnswers& answers, const OpenListedEvent& open) {
    // Runs again with each answer. The order is: the slot check, the create question, opening the
    // event, writing the file, then the upload question. Declining the upload still leaves the
    // file written.
    if (slot < 1)
        return app::Outcome::refused(app::Reason::Invalid, "Pls select an event in the Current Events list");
    if (!answers.create)
        return app::Question{"create", "Create Bridgewebs file for Event " + std::to_string(slot) + "?",
                             false};
    if (!*answers.create) return app::Outcome::declined();
    const app::Outcome opened = open(slot);
    if (!opened) return opened;
    const reports::ReportSources src{ctx, store, standings, names, slot};
    const auto& e = store.slot(slot).event;
    ResultsFileRequest request;
    request.note = e.RanksNote;
    request.excludeMasterpoints = app::read(ctx.settings, app::settings::kBridgeWebsExcludeMasterpoints);
    const auto written = writeResultsFile(src, request);
    if (!written) return written.refusal();
    if (!answers.upload)
        return app::Question{"upload",
                             "Upload Bridgewebsfile to " + app::trim(e.BWClub) + " BridgeWebs site?", false};
    if (!*answers.upload) return app::Outcome::done("Bridgewebs file written to " + written->string());
    // The account is checked only after the file is written. The upload uses calendar entry 0 and
    // always includes the session hand records.
    const auto account = eventAccount(e);
    if (!account) return account.refusal();
    EventUpload up;
    up.file = *written;
    const auto sent = sendResultsFile(src, *account, client, std::move(up), 0, sessionDealFiles(src));
    if (!sent) return sent.refusal();
    return app::Outcome::done(sent->message);
}

}  // namespace kestrova::publish
