/*
 * Matches players against a member list held as comma-separated text, reads grades from an XML
 * grade service over HTTP, and writes the results into the members file. matchCandidates splits
 * each list line into fields whose layout depends on the nbo code and ranks the lines found by
 * number or surname. saveCandidate writes one chosen line into a record: it first asks which name
 * to keep and, when the number already belongs to another record, offers four ways to resolve the
 * clash. updateAllPlayers does the same for every record, using a map keyed by number and surname,
 * writing in batches and logging players it cannot match. downloadNBOList fetches the list,
 * appending the WBU list to the EBU one if asked, and stores the list's published time for
 * listOutOfDateWarning.
 */
#include "players/NboList.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "players/Exchange.h"
#include "players/PlayerDatabase.h"

namespace kestrova::players {

namespace fs = std::filesystem;
using app::Outcome;
using app::Reason;

namespace {

// Every comparison in this file goes through this, so surrounding spaces and letter case never
// decide a match.
std::string upper(const std::string& s) { return app::toUpper(app::trim(s)); }

// Splits at commas into at most `most` fields; the last field keeps the rest of the line with any
// further commas, e.g. "1,A,B,C" with most 3 gives "1", "A", "B,C". A line with no comma gives a
// single field.
std::vector<std::string> fieldsOf(std::string_view line, size_t most) {
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() + 1 < most) {
        size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) break;
        out.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    out.emplace_back(line.substr(start));
    return out;
}

// A field past the end of a short line reads as empty, so per-nbo layouts can ask for any column
// without checking the count.
std::string field(const std::vector<std::string>& f, size_t i) { return i < f.size() ? app::trim(f[i]) : ""; }

// Removes a trailing carriage return so CRLF lists read like LF ones, skips empty lines, and still
// passes on a last line that has no newline.
template <class Each>
void forEachLine(const std::string& text, Each&& each) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) each(line);
        start = end + 1;
    }
}

// Ranks how closely two first names agree: 1 when equal, 2 to 5 when only the first 4, 3, 2 or 1
// characters agree, 6 otherwise. For example "JOHN" against "JOHNNY" fails equality, then agrees
// on 4 characters and gives 2. Two empty names count as equal and give 1.
int matchType(const std::string& a, const std::string& b) {
    if (a == b) return 1;
    for (size_t n : {4, 3, 2, 1})
        if (a.size() >= n && b.size() >= n && a.compare(0, n, b, 0, n) == 0) return 6 - static_cast<int>(n);
    return 6;
}

// Pads to 26 columns so the names in the log line up; longer names are left whole.
std::string pad26(const std::string& s) { return s.size() >= 26 ? s : s + std::string(26 - s.size(), ' '); }

// The document of a service's answer and its "response" element; the error text otherwise.
pugi::xml_node responseOf(pugi::xml_document& doc, const std::string& body, const char* unexpected,
                          std::string& error) {
    // Any parse failure, and at 212 a response element that is missing or has no children, reports
    // the caller's `unexpected` text. The returned node lives inside `doc`, which is why the
    // caller owns the document.
    if (!doc.load_buffer(body.data(), body.size())) {
        error = unexpected;
        return {};
    }
    pugi::xml_node r = doc.select_node("//response").node();
    if (!r || !r.first_child()) {
        error = unexpected;
        return {};
    }
    return r;
}

}  // namespace

// The key under kMemberListAddresses, e.g. "MemberListAddressEBU".
std::string memberListKey(std::string_view nbo) { return "MemberListAddress" + std::string(nbo); }

// Gives an empty address for any code not listed; downloadNBOList refuses such codes even when a
// stored address exists.
std::string defaultMemberListAddress(std::string_view nbo) {
    if (nbo == "EBU") return "https://www.ebu.co.uk/members/member-list.csv";
    if (nbo == "WBU") return "https://www.wbu.org.uk/members/member-list.csv";
    if (nbo == "SBU") return "https://www.sbu.org.uk/members/member-list.csv";
    if (nbo == "SCBA") return "https://www.scba.org.sg/members/member-list.csv";
    if (nbo == "CBF") return "https://www.cyprusbridge.org/members/member-list.csv";
    return {};
}

// The total timeout is clamped to 1..600 seconds and the connect timeout is the smaller of that
// and 10. For example a setting of 0 gives 1 and 1, and a setting of 30 gives 30 and 10.
net::Options serviceOptions(const app::SettingsStore& settings,
                            std::function<void(const std::string&)> notice) {
    net::Options o;
    o.plainPasswords = net::plainHttpPasswords(settings);
    o.plainPasswords.notice = std::move(notice);
    const int seconds = std::clamp(app::read(settings, app::settings::kMemberServiceTimeoutSeconds), 1, 600);
    o.totalTimeout = std::chrono::seconds(seconds);
    o.connectTimeout = std::chrono::seconds(std::min(seconds, 10));
    o.caFile = app::read(settings, app::settings::kMemberServiceCaFile);
    return o;
}

// Turns an empty match into a NotFound refusal that names the surname and the nbo.
app::Expected<std::vector<Candidate>> candidatesFor(const std::string& nbo, const MemberRecord& player,
                                                    const std::string& listText) {
    auto found = matchCandidates(nbo, player, listText);
    if (found.empty())
        return app::Outcome::refused(
            app::Reason::NotFound,
            "The Surname " + player.Surname + " cannot be found in the " + nbo + " Database");
    return found;
}

std::string candidatesHeading(const MemberRecord& player, const std::string& nbo) {
    return player.FirstName + " " + player.Surname + "   from the list of " + nbo + " Members below:";
}

// A line is kept when its cleaned number equals the player's number (only if the player has one)
// or its surname equals the player's surname. Lines are split into at most 8 fields, and county,
// town and rank are read only for the four layouts below; other codes keep just the number and
// names.
std::vector<Candidate> matchCandidates(std::string_view nbo, const MemberRecord& player,
                                       const std::string& listText) {
    const std::string first = upper(player.FirstName), surname = upper(player.Surname);
    const std::string number = upper(cleanNumber(player.NBONumber));
    std::vector<Candidate> out;
    forEachLine(listText, [&](std::string_view line) {
        const auto f = fieldsOf(line, 8);
        Candidate c;
        c.number = cleanNumber(field(f, 0));
        c.first = field(f, 1);
        c.surname = field(f, 2);
        const bool sameNumber = !number.empty() && upper(c.number) == number;
        if (!sameNumber && upper(c.surname) != surname) return;
        if (nbo == "EBU") {
            c.county = countyName(field(f, 3));
            c.town = field(f, 4);
            if (auto code = app::parseInt(field(f, 5))) {
                c.rankCode = *code;
                c.rankNumeric = true;
                c.rankTitle = rankTitle(nbo, mplIndex(nbo, *code));
            }
        } else if (nbo == "SBU") {
            c.county = field(f, 3);
            // Field 4 is left untrimmed because positions count: the town is its first three
            // characters and the rank title starts at character 6, e.g. "ABC   Master" gives "ABC"
            // and "Master".
            const std::string t = f.size() > 4 ? f[4] : "";
            c.town = app::trim(t.substr(0, std::min<size_t>(3, t.size())));
            c.rankTitle = t.size() > 6 ? app::trim(t.substr(6)) : "";
        } else if (nbo == "WBU") {
            c.county = field(f, 3);
            c.town = field(f, 5);
        } else if (nbo == "SCBA") {
            // SCBA lines give a town only when they have at least seven fields.
            if (f.size() >= 7) c.town = field(f, 5);
        }
        // A number match ranks 0, ahead of every name match.
        c.matchType = sameNumber ? 0 : matchType(upper(c.first), first);
        out.push_back(std::move(c));
    });
    // The stable sort keeps lines with the same rank in list order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Candidate& a, const Candidate& b) { return a.matchType < b.matchType; });
    return out;
}

// Left-pads the cleaned number with zeros to eight characters ("1234" becomes "00001234"); longer
// numbers stay as they are. The grade URL and the club-grades map keys both use this, so the two
// lookups agree.
std::string eightDigits(const std::string& number) {
    std::string n = cleanNumber(number);
    return n.size() >= 8 ? n : std::string(8 - n.size(), '0') + n;
}

// Trailing slashes are removed so that the paths appended later never produce a double slash.
GradeService::GradeService(const app::SettingsStore& settings, net::Options options)
    : base_(app::trim(app::read(settings, app::settings::kGradeServiceAddress))),
      options_(std::move(options)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
    options_.headers.push_back("Accept: application/xml");
}

GradeService::GradeService(const app::SettingsStore& settings)
    : GradeService(settings, serviceOptions(settings)) {}

// Transfer errors, and an "error" or "failure" element in the response, give nullopt with `error`
// set; an element with empty text reports its own name instead.
std::optional<Grade> GradeService::readGrade(const std::string& number, std::string& error) const {
    std::string body;
    try {
        body = net::Client(options_).get(base_ + "/members/api-3.1/ngs/" + eightDigits(number));
    } catch (const net::TransferError& e) {
        error = e.what();
        return std::nullopt;
    }
    pugi::xml_document doc;
    pugi::xml_node r = responseOf(doc, body, "Unexpected XML Format", error);
    if (!r) return std::nullopt;
    for (const char* name : {"error", "failure"})
        if (auto e = r.child(name)) {
            error = app::trim(e.child_value());
            if (error.empty()) error = name;
            return std::nullopt;
        }
    Grade g;
    g.band = gradeBandNumber(r.child_value("GradeBand"));
    g.grade = app::trim(r.child_value("Grade"));
    return g;
}

// Club number and password are required; the credentials go into a copy of the options, so
// options_ stays without them.
std::optional<std::map<std::string, Grade>> GradeService::readGrades(const std::string& club,
                                                                     const std::string& password,
                                                                     std::string& error) const {
    if (app::trim(club).empty() || password.empty()) {
        error = "Please set Club Number & Password above";
        return std::nullopt;
    }
    std::string body;
    try {
        net::Options o = options_;
        o.userPassword = app::trim(club) + ":" + password;
        body = net::Client(o).get(base_ + "/members/api-3.1/members");
    } catch (const net::TransferError& e) {
        error = e.what();
        return std::nullopt;
    }
    pugi::xml_document doc;
    pugi::xml_node r = responseOf(doc, body, "Unexpected XML format", error);
    if (!r) return std::nullopt;
    std::map<std::string, Grade> grades;
    // Each "Members" child becomes a grade keyed by its eight-digit EBU number, and a later
    // duplicate overwrites an earlier one. A "failure" child, or a member with no children,
    // abandons the whole read.
    for (auto c : r.children()) {
        const std::string name = c.name();
        if (name == "failure") {
            error = app::trim(c.child_value());
            return std::nullopt;
        }
        if (name != "Members") continue;
        if (!c.first_child()) {
            error = "Unexpected XML format - Member has no child nodes";
            return std::nullopt;
        }
        Grade g;
        g.grade = app::trim(c.child_value("Grade"));
        g.band = gradeBandNumber(c.child_value("GradeBand"));
        grades[eightDigits(c.child_value("EBU"))] = g;
    }
    return grades;
}

// Works in steps: when it needs an answer it returns a Question, and the caller runs it again with
// that answer in `answers`. A validity code of -1 refuses; code 1 means the number is already held
// by record otherPid.
app::Step<app::Told> saveCandidate(app::Context& ctx, MembersFile& file, int pid, const Candidate& c,
                                   const GradeService* grades, const OptionChoice& choose,
                                   const app::Answers& answers) {
    const std::string nbo = ctx.nbo;
    const MemberRecord rec = file.getMember(pid);
    MemberRecord upd = rec;
    upd.NBONumber = fitField(cleanNumber(c.number), 8);
    const std::string candidateName = c.first + " " + c.surname,
                      recordName = rec.FirstName + " " + rec.Surname;
    const Validity v = validDetails(file.players(), c.first, c.surname, "", upd.NBONumber, pid);
    if (v.code == -1) return Outcome::refused(Reason::Invalid, "Please supply Surname and Firstname");
    // Which name to keep is asked before the grade is read, so that the run again with the answer
    // reads it once.
    std::optional<bool> takeListName;
    // Asked only when there is no number clash and the names differ after trimming and ignoring
    // case. Cancel declines; with no answer yet the Yes/No/Cancel question is returned.
    if (v.code != 1 && (upper(c.first) != upper(rec.FirstName) || upper(c.surname) != upper(rec.Surname))) {
        if (answers.cancelled("name")) return app::Told(Outcome::declined());
        takeListName = answers.of("name");
        if (!takeListName)
            return app::Question{
                "name",
                "Set \"" + candidateName + "\" rather than \"" + recordName + "\" as the player name ?", true,
                app::Icon::Question, app::Choices::YesNoCancel};
    }
    app::Told told;
    // Loaded for every nbo but used only by the EBU branch.
    const StratSettings strat = StratSettings::load(ctx.settings, nbo);
    if (nbo == "EBU") {
        // The rank is stored only when the list gave it as a number. applyStrat at 413 receives
        // true only in that case and only when stratification is not by grade.
        if (c.rankNumeric) upd.MPRank = static_cast<int16_t>(mplIndex(nbo, c.rankCode));
        upd.County = fitField(c.county, 19);
        if (grades) {
            std::string error;
            if (auto g = grades->readGrade(upd.NBONumber, error)) {
                upd.GradeBand = static_cast<uint8_t>(g->band);
                upd.NGSGrade = fitField(g->grade, 8);
            } else {
                // A failed grade read does not stop the save; it adds a warning to the messages
                // returned with the result.
                told.tell("Warning: " + c.first + " " + c.surname + " Read Grade failed - " + error,
                          app::Icon::Warning);
            }
        }
        applyStrat(upd, strat, c.rankNumeric && !strat.byGrade);
    } else if (nbo == "SBU") {
        const int pos = rankPosition(nbo, c.rankTitle);
        // A rank title that rankPosition does not know, or that is empty, leaves MPRank unchanged.
        if (pos >= 0) upd.MPRank = static_cast<int16_t>(pos);
        upd.County = fitField(c.county, 19);
        upd.PostCode = fitField(c.town, 8);
    } else if (nbo == "WBU") {
        upd.County = fitField(c.county, 19);
        upd.PostCode = fitField(c.town, 8);
    }
    // Attaches the outcome to the collected messages, so a grade warning travels with every result
    // below.
    auto finish = [&](Outcome o) {
        told.outcome = std::move(o);
        return told;
    };
    if (v.code == 1) {
        const int other = v.otherPid;
        const std::string otherName = v.otherFirst + " " + v.otherSurname;
        const std::string r = std::to_string(other);
        const std::array<std::string, 4> options = {
            "Overwrite Record " + r + " details for " + recordName + " (Name supplied by User)",
            "Overwrite Record " + r + " details for " + otherName + " (Name in Player Database)",
            "Overwrite Record " + r + " details for " + candidateName + " (Name in " + nbo + " File)",
            "Create a new Record for " + recordName + " (without an " + nbo + " number)"};
        // Without a chooser the choice is 0 and the save is declined. Choices count from 1 in the
        // order of `options`: 4 leaves the file untouched and returns the player's own pid, and 1
        // keeps the names the record already had.
        const int choice =
            choose ? choose("For Masterpoint/Grade purposes, each Player needs a unique " + nbo + " Number",
                            nbo + " Number " + upd.NBONumber + " is already allocated to " + otherName +
                                " (Record " + r + ") in the Player Database",
                            options)
                   : 0;
        if (choice < 1 || choice > 4) return finish(Outcome::declined());
        if (choice == 4) return finish(Outcome::done(std::to_string(pid)));
        if (choice == 2) {
            upd.FirstName = v.otherFirst;
            upd.Surname = v.otherSurname;
        } else if (choice == 3) {
            upd.FirstName = fitField(c.first, 11);
            upd.Surname = fitField(c.surname, 16);
        }
        // One writeRecords call rewrites the player's own record with RecordStatus "Y" and puts
        // the updated details into record `other` with status "N". The result carries the other
        // pid so the caller can move to that record.
        MemberRecord freed = rec;
        freed.RecordStatus = "Y";
        upd.PID = other;
        upd.RecordStatus = "N";
        file.writeRecords({freed, upd});
        return finish(Outcome::done(r));
    }
    // Without a clash the names change only on a Yes, cut to 11 and 16 characters.
    if (takeListName.value_or(false)) {
        upd.FirstName = fitField(c.first, 11);
        upd.Surname = fitField(c.surname, 16);
    }
    file.saveMember(upd);
    return finish(Outcome::done(std::to_string(pid)));
}

// Club number and password are read under the program's own settings section; the other options
// are general.
UpdateAllOptions UpdateAllOptions::load(const app::Context& ctx) {
    UpdateAllOptions o;
    const auto& s = ctx.settings;
    o.omitNonMembers = app::read(s, app::settings::kOmitNonMembers);
    o.clubMembersOnly = app::read(s, app::settings::kClubMembersOnly);
    o.reportOnly = app::read(s, app::settings::kReportChangesOnly);
    o.clubNumber = app::read(s, ctx.programApp(), app::settings::kClubMembershipId);
    o.clubPassword = app::read(s, ctx.programApp(), app::settings::kClubMembershipPassword);
    o.strat = StratSettings::load(s, ctx.nbo);
    return o;
}

// The static flag declines a second run, including one re-entered from progress or `unmatched`,
// while one is going. Reset clears it on every return path, including the refusals below.
Outcome updateAllPlayers(app::Context& ctx, MembersFile& file, const std::string& listText,
                         const UpdateAllOptions& options, const GradeService* grades,
                         std::vector<std::string>& log,
                         const std::function<bool(const MemberRecord&)>& unmatched) {
    static std::atomic<bool> running{false};
    if (running.exchange(true)) return Outcome::declined();
    struct Reset {
        ~Reset() { running = false; }
    } reset;
    const std::string nbo = ctx.nbo;
    if (const std::string e = options.strat.orderError(); !e.empty())
        return Outcome::refused(Reason::Invalid, e);

    struct Entry {
        std::string county;
        int rank = -1;
        bool rankNumeric = false;
    };
    std::unordered_map<std::string, Entry> list;
    // Keys are the cleaned number and the surname (field 2), upper-cased; try_emplace keeps the
    // first line for a duplicate key. For lists other than EBU and SBU an entry has no county and
    // rank -1, so only its presence counts.
    forEachLine(listText, [&](std::string_view line) {
        const auto f = fieldsOf(line, 6);
        Entry e;
        if (nbo == "EBU") {
            e.county = countyName(field(f, 3));
            if (auto code = app::parseInt(field(f, 5))) {
                e.rank = mplIndex(nbo, *code);
                e.rankNumeric = true;
            }
        } else if (nbo == "SBU") {
            e.county = field(f, 3);
            const std::string t = f.size() > 4 ? f[4] : "";
            e.rank = t.size() > 6 ? rankPosition(nbo, t.substr(6)) : -1;
        }
        list.try_emplace(upper(cleanNumber(field(f, 0)) + " " + field(f, 2)), std::move(e));
    });

    // With club members only, a single request fetches every club grade, and at 547 a record whose
    // number is not among them is skipped and not written.
    std::optional<std::map<std::string, Grade>> clubGrades;
    if (options.clubMembersOnly && nbo == "EBU") {
        std::string error;
        if (!grades) return Outcome::refused(Reason::Failed, "No grading service");
        clubGrades = grades->readGrades(options.clubNumber, options.clubPassword, error);
        if (!clubGrades) return Outcome::refused(Reason::Failed, error);
    }

    std::vector<MemberRecord> pending;
    // Updated records are collected and written together. They are also flushed before `unmatched`
    // runs, so the file holds every earlier update when the callback sees it.
    auto flush = [&] {
        if (!pending.empty()) file.writeRecords(pending);
        pending.clear();
    };
    const std::vector<MemberRecord> players = file.players();
    int done = 0;
    for (MemberRecord r : players) {
        // Reports progress every 500 records, e.g. at 500 and 1000 for 1200 players.
        if (++done % 500 == 0) ctx.progress("Update", done, static_cast<int>(players.size()));
        if (options.omitNonMembers && r.ClubMember == "N") continue;
        auto it = list.find(upper(cleanNumber(r.NBONumber) + " " + r.Surname));
        const std::string name = r.FirstName + " " + r.Surname;
        if (it == list.end()) {
            // In report-only mode, or with no callback, an unmatched record is only logged.
            // Otherwise the callback decides, and a false from it stops the loop; records already
            // collected are still written at 567.
            if (options.reportOnly || !unmatched) {
                log.push_back(pad26(name) + " " + nbo + " No " + r.NBONumber + " not in downloaded " + nbo +
                              " Database");
                continue;
            }
            flush();
            if (!unmatched(r)) break;
            continue;
        }
        if (nbo == "EBU") {
            if (clubGrades) {
                auto g = clubGrades->find(eightDigits(r.NBONumber));
                if (g == clubGrades->end()) continue;
                r.GradeBand = static_cast<uint8_t>(g->second.band);
                r.NGSGrade = fitField(g->second.grade, 8);
            } else if (grades) {
                std::string error;
                if (auto g = grades->readGrade(r.NBONumber, error)) {
                    r.GradeBand = static_cast<uint8_t>(g->band);
                    r.NGSGrade = fitField(g->grade, 8);
                } else {
                    log.push_back(pad26(name) + " Read Grade failed - " + error);
                }
            }
        }
        const Entry& e = it->second;
        // Lists that carry no county or rank leave the stored ones as they are.
        if (!e.county.empty()) r.County = fitField(e.county, 19);
        if (e.rank >= 0) r.MPRank = static_cast<int16_t>(e.rank);
        applyStrat(r, options.strat, e.rankNumeric && !options.strat.byGrade);
        pending.push_back(r);
    }
    flush();
    // The log, including any lines the caller put in it beforehand, replaces Temp.tmp in the
    // reports folder with CRLF line ends. A failure to create the folder is ignored and the run
    // still ends "Update Complete".
    if (!log.empty()) {
        std::error_code ec;
        fs::create_directories(ctx.reportsFolder, ec);
        std::ofstream out(ctx.reportsFolder / "Temp.tmp", std::ios::binary | std::ios::trunc);
        for (auto& l : log) out << l << "\r\n";
    }
    return Outcome::done("Update Complete");
}

// Uses the stored address for this nbo and falls back to the built-in default.
std::string memberListAddress(const app::SettingsStore& settings, std::string_view nbo) {
    return app::read(settings, app::settings::kMemberListAddresses, memberListKey(nbo),
                     defaultMemberListAddress(nbo));
}

// Formats UTC with fixed-width fields, so two such texts compare as strings in time order, which
// listOutOfDateWarning depends on.
std::string formatListTime(std::time_t t) {
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// nullopt when the server gives no modification time.
std::optional<std::string> publishedListTime(const net::Client& client, const std::string& address) {
    const auto t = client.lastModified(address);
    if (!t) return std::nullopt;
    return formatListTime(*t);
}

// Warns only when a published time is known and compares later, as text, than the downloaded one.
std::vector<std::string> listOutOfDateWarning(const std::string& downloaded, const std::string& published) {
    if (published.empty() || !(published > downloaded)) return {};
    return {"Warning:", "EBU Member List out of date ", "Downloaded " + downloaded, " Updated " + published};
}

// For EBU the WBU question is returned before any download, so the list is downloaded only on the
// run that has the answer.
app::Step<> downloadNBOList(app::Context& ctx, std::string_view nbo, const fs::path& target,
                            const app::Answers& answers) {
    const std::string name(nbo);
    if (defaultMemberListAddress(nbo).empty())
        return Outcome::refused(Reason::NotAllowed, name + " Members File Download not yet supported");
    // Whether to append the WBU's list is asked before anything is downloaded, so that the run again
    // with the answer downloads once.
    bool appendWbu = false;
    if (nbo == "EBU") {
        appendWbu = answers.of("wbu").value_or(false);
        if (!answers.of("wbu")) return app::Question{"wbu", "Append WBU Database to EBU Database?"};
    }
    const std::string address = memberListAddress(ctx.settings, nbo);
    net::Options o = serviceOptions(ctx.settings);
    // Sets `fresh` on the options for the time lookup and for both downloads.
    o.fresh = true;
    std::optional<std::string> published;
    try {
        // The time of the list about to be downloaded; without it the list is at least as new as now.
        if (nbo == "EBU") {
            // Failing to read the published time is not an error; the time of the download is used
            // instead.
            try {
                published = publishedListTime(net::Client(o), address);
            } catch (const net::TransferError&) {
            }
            if (!published) published = formatListTime(std::time(nullptr));
        }
        net::Client(o).download(address, target);
    } catch (const net::TransferError& e) {
        // A connection failure gets its own heading; every other transfer failure names the list
        // that failed.
        const std::string head = e.kind() == net::FailureKind::Connect
                                     ? "No Internet Connection for the Download?"
                                     : name + " Members File failed to download?";
        return Outcome::refused(Reason::Failed, head + "\n" + e.what());
    }
    Outcome done = Outcome::done();
    if (appendWbu) {
        // The WBU list goes to a side file beside `target`, and its text is appended to `target`
        // before the side file is removed. A WBU transfer failure only turns the result into a
        // warning and keeps the EBU list, while a failed append refuses.
        fs::path wbu = target;
        wbu += ".wbu";
        const std::string wbuAddress = app::read(ctx.settings, app::settings::kMemberListAddresses,
                                                 memberListKey("WBU"), defaultMemberListAddress("WBU"));
        try {
            net::Client(o).download(wbuAddress, wbu);
            const std::string more = readText(wbu);
            std::ofstream out(target, std::ios::binary | std::ios::app);
            out << more;
            out.close();
            std::error_code ec;
            fs::remove(wbu, ec);
            if (!out) return Outcome::refused(Reason::Failed, "Cannot write " + target.string());
        } catch (const net::TransferError& e) {
            done = Outcome::done("Warning - WBU File failed to download\n" + std::string(e.what()),
                                 app::Icon::Warning);
        }
    }
    // Only EBU sets `published`, and it is stored only after the downloads have not refused.
    if (published) app::write(ctx.settings, app::settings::kEbuListPublished, *published);
    return done;
}

// Reads the whole file as bytes and passes it through asUtf8 before returning the text.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return asUtf8(s.str());
}

}  // namespace kestrova::players
