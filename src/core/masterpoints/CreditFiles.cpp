/*
 * Turns an event's team awards into per-player masterpoint records and printable certificates.
 * awardsAfterRound ranks the event and computes awards, playerAwards gives each named member of a
 * team the team's full award, and writeAwards formats one block per event: an "A" record for each
 * player with an NBO number, then an "E" summary record. addToDCFile, finaliseDCFile and
 * deleteFromDCFile all work on the credit file named by the current serial in Counters, and
 * finalising appends a "T" record and moves the serial on. Certificates go to players without a
 * number (or to every player), or come from a rejects file, numbered from the certificate counter
 * that Counters keeps.
 */
#include "masterpoints/CreditFiles.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventRecord.h"
#include "events/Messages.h"
#include "standings/Totals.h"

namespace kestrova::masterpoints {

namespace fs = std::filesystem;

namespace {

// An absent or unreadable file gives empty text, so a credit file not yet written reads as one
// with no records.
std::string readText(events::FileIo& io, const fs::path& file) {
    std::vector<uint8_t> bytes;
    if (!io.readWhole(file, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

// Replaces the whole file with the text's bytes unchanged.
void writeText(events::FileIo& io, const fs::path& file, const std::string& text) {
    io.replaceWhole(file,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A trailing '\r' is dropped so CRLF files read like LF ones, and blank lines are dropped, so a
// file of only blank lines yields no lines and counts as empty.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

/// A text field of a record: quoted when it holds a comma or a quote, so that it stays one field.
std::string field(const std::string& text) {
    const std::string t = app::trim(text);
    // Trimmed text with neither a comma nor a quote passes bare; otherwise inner quotes are
    // doubled, so a "b" c becomes "a ""b"" c", which splitRecord reads back as one field.
    if (t.find_first_of(",\"") == std::string::npos) return t;
    return "\"" + app::replaceAll(t, "\"", "\"\"") + "\"";
}

// Negative values become 0, and the text is zero-padded on the left to `width` but never cut:
// digits(42, 6) is "000042", digits(123456, 4) stays "123456".
std::string digits(long value, int width) {
    std::string s = std::to_string(std::max(value, 0L));
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width - static_cast<int>(s.size())), '0');
    return s;
}

/// The year of a stored date (dd/mm/yyyy), or the text after its last "/".
std::string yearOf(const std::string& date) {
    const std::string d = app::trim(date);
    const auto slash = d.rfind('/');
    return slash == std::string::npos ? d : d.substr(slash + 1);
}

// Refusals default to NotAllowed; range errors in typed numbers pass Invalid.
app::Outcome refuse(const std::string& text, app::Reason why = app::Reason::NotAllowed) {
    return app::Outcome::refused(why, text);
}

}  // namespace

// A sign or a space, the magnitude, then a trailing space: 7 gives " 7 ", -3 gives "-3 ".
std::string pointsField(long value) {
    return (value < 0 ? "-" : " ") + std::to_string(std::labs(value)) + " ";
}

// A product within 1e-6 of a whole number counts as that number (4.34 x 100 = 433.9999... gives
// 434); any other fraction rounds up, so 4.345 gives 435.
long greenHundredths(double green) {
    const double h = green * 100;
    const double r = std::round(h);
    return static_cast<long>(std::fabs(h - r) < 1e-6 ? r : std::ceil(h));
}

// Every setting is trimmed except the office address, which writeCertificates splits on '|' and
// trims line by line; a blank national organisation becomes "EBU".
CreditSettings CreditSettings::load(const app::SettingsStore& settings, const fs::path& programFolder,
                                    const std::string& nbo) {
    CreditSettings s;
    s.folder = programFolder / "Masterpoints";
    s.prefix = app::trim(app::read(settings, app::settings::kCreditFilePrefix));
    s.clubNumber = app::trim(app::read(settings, app::settings::kCreditClubNumber));
    s.clubName = app::trim(app::read(settings, app::settings::kCreditClubName));
    s.certificatePrefix = app::trim(app::read(settings, app::settings::kCertificatePrefix));
    s.officeAddress = app::read(settings, app::settings::kMasterpointOfficeAddress);
    s.uploadAddress = app::trim(app::read(settings, app::settings::kMasterpointMailbox));
    s.nbo = app::trim(nbo);
    if (s.nbo.empty()) s.nbo = "EBU";
    return s;
}

// Only the file prefix, club number, club name and certificate prefix are stored; the addresses
// and the organisation are left as they are in the settings.
void CreditSettings::save(app::SettingsStore& settings) const {
    app::write(settings, app::settings::kCreditFilePrefix, prefix);
    app::write(settings, app::settings::kCreditClubNumber, clubNumber);
    app::write(settings, app::settings::kCreditClubName, clubName);
    app::write(settings, app::settings::kCertificatePrefix, certificatePrefix);
}

// An absent or unreadable file gives nullopt, while a readable file that holds no number gives 0,
// so callers can tell a missing counter from a bad one; a number is clamped to 0..32767.
std::optional<int> Counters::read(const fs::path& file) {
    std::vector<uint8_t> bytes;
    if (!io_.readWhole(file, bytes)) return std::nullopt;
    const auto n = app::parseInt(std::string(bytes.begin(), bytes.end()));
    return n ? std::optional<int>(static_cast<int>(std::clamp<long>(*n, 0, 32767))) : std::optional<int>(0);
}

void Counters::store(const fs::path& file, int value) { writeText(io_, file, std::to_string(value) + "\n"); }

// A missing serial file is created holding 1; stored values above 9999 read as 9999, so the serial
// always fits the four digits of the file name.
int Counters::serial() {
    if (auto v = read(serialFile())) return std::min(*v, 9999);
    store(serialFile(), 1);
    return 1;
}

app::Outcome Counters::setSerial(const std::string& typed) {
    const auto n = app::parseInt(typed);
    if (!n || *n < 0 || *n > 9999)
        return refuse("Requested Serial Number is Non-Numeric or not in range 0 - 9999!",
                      app::Reason::Invalid);
    store(serialFile(), static_cast<int>(*n));
    return app::Outcome::done("Requested Serial Number changed to " + std::to_string(*n));
}

// A missing certificate file means the numbering starts at 0.
int Counters::nextCertificate() { return read(certificateFile()).value_or(0); }

app::Outcome Counters::setNextCertificate(const std::string& typed) {
    const auto n = app::parseInt(typed);
    if (!n || *n < 0 || *n > 32767)
        return refuse("Requested Next Certificate Number is Non-Numeric or not in range 0 - 32767!",
                      app::Reason::Invalid);
    store(certificateFile(), static_cast<int>(*n));
    return app::Outcome::done("Next Certificate Number changed to " + std::to_string(*n));
}

// Reserves `count` consecutive numbers and stores the one after them: with 100 stored and count 3,
// the certificates get 100..102 and the file then holds 103. A request passing 32767 changes
// nothing.
app::Expected<int> Counters::takeCertificates(int count) {
    const int first = nextCertificate();
    if (count < 0 || first + count > 32767)
        return refuse("The certificate numbers would pass 32767: set the Next Certificate Number");
    store(certificateFile(), first + count);
    return first;
}

// Prefix, club number as six digits (0 when not a number), "-", serial as four digits, "A", then
// the first word of the club name with only letters and digits: prefix "DC", club 123, serial 7
// and name "Oak Tree BC" give "DC000123-0007AOak.csv".
std::string creditFileName(const CreditSettings& s, int serial) {
    const auto number = app::parseInt(s.clubNumber);
    std::string club = app::trim(s.clubName);
    const auto space = club.find(' ');
    if (space != std::string::npos) club = club.substr(0, space);
    // The name stays one file name in the folder, whatever was typed for the club.
    std::string word;
    for (char c : club)
        if (std::isalnum(static_cast<unsigned char>(c))) word += c;
    return s.prefix + digits(number.value_or(0), 6) + "-" + digits(serial, 4) + "A" + word + ".csv";
}

// Regular files whose names start with the prefix and end ".csv", both compared without case,
// sorted by name; a folder that cannot be read ends the loop at once and gives an empty list.
std::vector<std::string> listDCFiles(const CreditSettings& s) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(s.folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (name.size() >= 4 && app::startsWithI(name, s.prefix) &&
            app::iequals(name.substr(name.size() - 4), ".csv"))
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A quote opens or closes quoting wherever it falls, a doubled quote inside quotes gives one
// quote, and commas inside quotes stay in the field. The result always holds at least one field,
// so an empty line gives one empty field and f[0] is always there.
std::vector<std::string> splitRecord(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cur += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Any line clears `empty`; a "T" record marks the file finalised; only "E" records of at least
// nine fields become events, read from fields 1 to 6 and 8 (field 7 is the constant "1" that
// writeAwards writes). Headings and "A" records are passed over.
CreditFileContents listDCFileEvents(const std::string& text) {
    CreditFileContents c;
    for (const auto& line : lines(text)) {
        c.empty = false;
        const auto f = splitRecord(line);
        if (f.empty()) continue;
        if (f[0] == "T") c.finalised = true;
        if (f[0] != "E" || f.size() < 9) continue;
        CreditEvent e;
        e.date = app::trim(f[1]);
        e.name = app::trim(f[2]);
        e.all = app::parseInt(f[3]).value_or(0);
        e.sent = app::parseInt(f[4]).value_or(0);
        e.printed = app::parseInt(f[5]).value_or(0);
        e.tables = static_cast<int>(app::parseInt(f[6]).value_or(0));
        e.scale = app::trim(f[8]);
        c.events.push_back(e);
    }
    return c;
}

std::vector<PlayerAward> playerAwards(players::Names& names, const Awards& awards, int teams) {
    std::vector<PlayerAward> out;
    const auto& ev = names.event();
    // Only teams up to both the ranked count and the event's team count are read; a team with
    // neither green nor local points adds no players.
    for (int t = 1; t <= teams && t <= ev.teams; ++t) {
        const double green = awards.greenOf(t);
        const int local = awards.localOf(t);
        if (green <= 0 && local <= 0) continue;
        // Up to eight members a team, empty entries skipped; each member gets the whole team
        // award, not a share.
        for (int m = 1; m <= 8; ++m) {
            const std::string entry = ev.eventPlayerEntries(m, t);
            if (entry.empty()) continue;
            const auto rec = names.getNameDetails(entry);
            PlayerAward a;
            a.team = t;
            a.member = m;
            a.number = app::toUpper(app::trim(rec.NBONumber));
            const std::string display = ev.eventPlayerNames(m, t);
            // A name record with a PID of 0 is not a stored player, so the name is split from the
            // displayed entry instead.
            a.forename = rec.PID != 0 ? app::trim(rec.FirstName) : players::firstNameOf(display);
            a.surname = rec.PID != 0 ? app::trim(rec.Surname) : players::surnameOf(display);
            a.green = green;
            a.local = local;
            out.push_back(a);
        }
    }
    return out;
}

// Players without an NBO number are only counted as awards to print and get no record; every other
// player gets one "A" record. In a blue-pointed event the local points go into the blue column and
// the local column holds 0, the other way round otherwise.
EventBlock writeAwards(const events::EventRecord& ev, const std::string& clubNumber,
                       const std::vector<PlayerAward>& players) {
    EventBlock b;
    const bool blue = ev.BluePointed != 0;
    const std::string date = field(ev.EventDate), name = field(ev.EventName);
    std::string text = std::string(kAwardHeading) + "\n";
    for (const auto& p : players) {
        if (p.number.empty()) {
            ++b.toPrint;
            continue;
        }
        ++b.sent;
        // Green goes out in hundredths; the column after it repeats the value only at 500 or more
        // (5.00 green points), else 0.
        const long green = greenHundredths(p.green);
        text += "A," + date + "," + name + "," + field(clubNumber) + "," + field(p.number) + "," +
                field(p.forename) + "," + field(p.surname) + "," + pointsField(blue ? 0 : p.local) + "," +
                pointsField(blue ? p.local : 0) + "," + std::to_string(green) + "," +
                std::to_string(green >= 500 ? green : 0) + ",0," + field(yearOf(ev.EventDate)) + "\n";
    }
    // The "E" record closes the block with all, sent and to-print counts, the tables, "1", the
    // scale and "P"; deleteFromDCFile relies on it ending the block.
    text += std::string(kEventHeading) + "\n";
    text += "E," + date + "," + name + "," + std::to_string(b.sent + b.toPrint) + "," +
            std::to_string(b.sent) + "," + std::to_string(b.toPrint) + "," + std::to_string(ev.NumTables) +
            ",1," + field(ev.MPScale) + ",P\n";
    b.text = text;
    return b;
}

app::Step<> addToDCFile(events::EventStore& store, int eventSlot, standings::Standings& st,
                        players::Names& names, const CreditSettings& s, events::FileIo& io,
                        const app::Answers& answers) {
    // Every check that needs no ranking runs before the question: an event chosen, a control
    // event, a scale set, no event of the same date and name already in the current file, and the
    // file not finalised. The ranking (all rounds, atRound 0) runs only after a yes.
    if (eventSlot < 1) return refuse(events::kSelectAnEvent);
    const auto& ev = store.slot(eventSlot).event;
    if (!ev.isControl()) return refuse("Only Multisection or Multisession Events allowed");
    const std::string code = app::trim(ev.MPScale);
    if (code.empty() || app::iequals(code, "No"))
        return refuse("Please set Masterpoint Scale on the Event Details screen");
    Counters counters(s.folder, io);
    const fs::path file = s.folder / creditFileName(s, counters.serial());
    const std::string text = readText(io, file);
    const auto contents = listDCFileEvents(text);
    for (const auto& e : contents.events)
        if (e.date == app::trim(ev.EventDate) && e.name == app::trim(ev.EventName))
            return refuse("Direct Credit File already includes an Event with this Date and Name?");
    if (contents.finalised)
        return refuse(
            "Direct Credit File is already finalised? Reset MPSerialno.txt to the next (unused) value!");
    if (auto stop = app::unlessYes(
            answers,
            {"confirmed", "Add Awards for Event " + app::trim(ev.EventName) + " to the Direct Credit File?",
             true}))
        return *stop;

    const RankedAwards ranked = awardsAfterRound(store, eventSlot, st, names, 0);
    if (!ranked.awards.computed) return ranked.refusal();
    names.combineNames(store, eventSlot);
    const auto block = writeAwards(ev, s.clubNumber, playerAwards(names, ranked.awards, ranked.teams));
    // The new block is appended after the text already read, so earlier events in the file stay as
    // they were.
    writeText(io, file, text + block.text);
    return app::Outcome::done("Direct Credit File updated with " + std::to_string(block.sent) +
                              " new awards and " + std::to_string(block.toPrint) + " awards to be printed");
}

app::Step<> finaliseDCFile(const CreditSettings& s, events::FileIo& io, const app::Answers& answers) {
    Counters counters(s.folder, io);
    const int serial = counters.serial();
    const std::string name = creditFileName(s, serial);
    const fs::path file = s.folder / name;
    const std::string text = readText(io, file);
    const auto contents = listDCFileEvents(text);
    // An empty file is refused before the question, while a finalised one is refused only after
    // it.
    if (contents.empty) return refuse("Direct Credit File is empty");
    if (auto stop =
            app::unlessYes(answers, {"confirmed", "Finalise the current Direct Credit File " + name + "?"}))
        return *stop;
    if (contents.finalised)
        return refuse(
            "Direct Credit File already finalised? Reset mpserialno.txt to the next (unused) value!");
    // The totals add up the counts of every "E" record in the file.
    long all = 0, sent = 0, printed = 0;
    for (const auto& e : contents.events) {
        all += e.all;
        sent += e.sent;
        printed += e.printed;
    }
    // The file is finalised first: cut short before the serial moves on, the next addition is refused
    // and says to move the serial number on.
    writeText(io, file,
              text + kTotalsHeading + "\nT," + pointsField(all) + "," + pointsField(sent) + "," +
                  pointsField(printed) + "\n");
    // At serial 9999 the serial stays where it is, so the finalised file stays current and further
    // additions are refused.
    counters.store(counters.serialFile(), std::min(serial + 1, 9999));
    return app::Outcome::done("The Direct Credit File " + name +
                              " must now be e-mailed to the masterpoint office" +
                              (s.uploadAddress.empty() ? "" : " at " + s.uploadAddress));
}

app::Step<> deleteFromDCFile(const CreditSettings& s, events::FileIo& io, const std::string& date,
                             const std::string& name, const app::Answers& answers) {
    Counters counters(s.folder, io);
    const fs::path file = s.folder / creditFileName(s, counters.serial());
    const std::string text = readText(io, file);
    const auto contents = listDCFileEvents(text);
    if (contents.finalised)
        return refuse(
            "Direct Credit File already finalised? Reset mpserialno.txt to the next (unused) value!");
    bool found = false;
    // Date and name are compared trimmed, matching how listDCFileEvents stores them.
    for (const auto& e : contents.events)
        if (e.date == app::trim(date) && e.name == app::trim(name)) found = true;
    if (!found)
        return refuse("The Direct Credit File has no Event " + app::trim(name) + " of " + app::trim(date),
                      app::Reason::NotFound);
    if (auto stop = app::unlessYes(answers, {"confirmed", "Delete this Event from the Direct Credit File?"}))
        return *stop;
    // A block runs from its award heading to its E record.
    std::string kept, block;
    bool dropped = false;
    // Lines build up in `block` until an "E" record ends it; only the first block whose record
    // matches both date and name is dropped, and any later one with the same date and name is
    // kept.
    for (const auto& line : lines(text)) {
        block += line + "\n";
        const auto f = splitRecord(line);
        if (f[0] != "E") continue;
        const bool match =
            f.size() >= 3 && app::trim(f[1]) == app::trim(date) && app::trim(f[2]) == app::trim(name);
        if (match && !dropped)
            dropped = true;
        else
            kept += block;
        block.clear();
    }
    // Lines after the last "E" record belong to no event and are kept.
    kept += block;
    // The new contents sit in TempMPFile.csv while the credit file is rewritten; the copy is
    // removed afterwards and a failed removal is ignored.
    writeText(io, s.folder / "TempMPFile.csv", kept);
    writeText(io, file, kept);
    std::error_code ec;
    fs::remove(s.folder / "TempMPFile.csv", ec);
    if (listDCFileEvents(kept).events.empty()) return app::Outcome::done("Direct Credit File empty");
    return app::Outcome::done();
}

namespace {

/// Adds `c` to `out`, or its player to the last certificate when that holds one player of the same
/// team, event and award.
void addPaired(std::vector<Certificate>& out, Certificate c) {
    // Only a certificate that still holds one player takes a second, and only from the certificate
    // just before: four members of one team with the same award give two certificates of two
    // players.
    if (!out.empty()) {
        auto& last = out.back();
        if (last.players.size() == 1 && last.team == c.team && last.event == c.event && last.date == c.date &&
            last.green == c.green && last.local == c.local && last.blue == c.blue) {
            last.players.push_back(c.players.front());
            return;
        }
    }
    out.push_back(std::move(c));
}

}  // namespace

std::vector<Certificate> eventCertificates(const events::EventRecord& ev,
                                           const std::vector<PlayerAward>& players, bool allPlayers) {
    std::vector<Certificate> out;
    for (const auto& p : players) {
        // Unless every player is wanted, only players without an NBO number get certificates, the
        // same players writeAwards counted as awards to print.
        if (!allPlayers && !p.number.empty()) continue;
        Certificate c;
        c.event = app::trim(ev.EventName);
        c.date = app::trim(ev.EventDate);
        c.players = {app::trim(p.forename + " " + p.surname)};
        c.green = p.green;
        c.local = p.local;
        c.blue = ev.BluePointed != 0;
        c.team = p.team;
        addPaired(out, std::move(c));
    }
    return out;
}

// Reads "A" records in the layout writeAwards writes: date, event, forename and surname in fields
// 5 and 6, local, blue and green hundredths in fields 7 to 9. Points count as blue when the local
// column is 0 and the blue column is above 0.
std::vector<Certificate> rejectCertificates(const std::string& rejectsText) {
    std::vector<Certificate> out;
    for (const auto& raw : app::split(rejectsText, '\n')) {
        const auto f = splitRecord(app::trimRight(raw));
        if (f.size() < 10 || app::trim(f[0]) != "A") continue;
        Certificate c;
        c.date = app::trim(f[1]);
        c.event = app::trim(f[2]);
        c.players = {app::trim(app::trim(f[5]) + " " + app::trim(f[6]))};
        const long local = app::parseInt(app::trim(f[7])).value_or(0);
        const long blue = app::parseInt(app::trim(f[8])).value_or(0);
        c.blue = local == 0 && blue > 0;
        c.local = static_cast<int>(std::clamp<long>(c.blue ? blue : local, 0, 32767));
        // Negative or unreadable green hundredths count as 0; 250 gives 2.50.
        c.green = static_cast<double>(std::max(app::parseInt(app::trim(f[9])).value_or(0), 0L)) / 100.0;
        // Records with neither points nor green are skipped, so they use up no certificate number.
        if (c.local == 0 && c.green <= 0) continue;
        addPaired(out, std::move(c));
    }
    return out;
}

app::Expected<std::string> writeCertificates(const std::vector<Certificate>& certificates,
                                             const std::string& country, const CreditSettings& s,
                                             Counters& counters) {
    // An empty list gives empty text and leaves the certificate counter untouched.
    if (certificates.empty()) return std::string();
    // The numbers for the whole list are taken before any text is built, so the counter moves on
    // even if the text is never printed.
    auto first = counters.takeCertificates(static_cast<int>(certificates.size()));
    if (!first) return first.refusal();
    // The country picks the heading, compared without case; any other country gets the English
    // heading.
    const std::string where = app::toLower(app::trim(country));
    std::string nbo = "ENGLISH BRIDGE UNION";
    if (where == "wales") nbo = "WELSH BRIDGE UNION";
    if (where == "scotland") nbo = "SCOTTISH BRIDGE UNION";
    if (where == "ireland") nbo = "IRISH BRIDGE UNION";
    std::string out;
    int number = *first;
    for (const auto& c : certificates) {
        // A line of 80 dots is where the printer starts a new page.
        if (!out.empty()) out += std::string(80, '.') + "\n";
        const std::string rule(66, '-');
        out += rule + "\n";
        out +=
            nbo + " MPs" + std::string(20, ' ') + "No. " + s.certificatePrefix + digits(number++, 6) + "\n\n";
        out += "Event:  " + c.event + "  " + c.date + "\n";
        for (const auto& player : c.players) out += "Player: " + player + "\n";
        out += "\n";
        if (c.green > 0) out += "Green Points " + app::formatFixed(c.green, 2) + "\n";
        if (c.local > 0)
            out += std::string(c.blue ? "Blue Points " : "Local Points ") + std::to_string(c.local) + "\n";
        out += "\nValid for THREE years only\n";
        out += "This certificate is valid for 3 years from the date of issue.\n";
        out += "It should be submitted for registration within that period to\n";
        // Each '|'-separated part of the office address becomes one indented line.
        for (const auto& line : app::split(s.officeAddress, '|')) out += "    " + app::trim(line) + "\n";
        out += "Provided you are an individual member of the " + s.nbo + ",these points will\n";
        out += "be entered on your record and you may attain ranks of Master Player.\n";
        out += rule + "\n";
    }
    return out;
}

app::Expected<std::string> writeRejectCertificates(events::FileIo& io, const std::filesystem::path& file,
                                                   const std::string& country, const CreditSettings& s,
                                                   Counters& counters) {
    std::vector<uint8_t> bytes;
    // An unreadable file is refused as not found, and a file with no usable awards as invalid,
    // both before any certificate number is taken.
    if (!io.readWhole(file, bytes))
        return app::Outcome::refused(app::Reason::NotFound, "Cannot read " + file.string());
    const auto certificates = rejectCertificates(std::string(bytes.begin(), bytes.end()));
    if (certificates.empty())
        return app::Outcome::refused(app::Reason::Invalid, "The rejects file holds no awards",
                                     app::Icon::Information);
    return writeCertificates(certificates, country, s, counters);
}

app::Expected<std::string> writeMasterPoints(const events::EventRecord& ev,
                                             const std::vector<PlayerAward>& players, const CreditSettings& s,
                                             Counters& counters, bool allPlayers) {
    return writeCertificates(eventCertificates(ev, players, allPlayers), ev.Country, s, counters);
}

app::Expected<std::string> certificatesOfEvent(events::EventStore& store, int eventSlot,
                                               standings::Standings& st, players::Names& names,
                                               const CreditSettings& s, Counters& counters, bool allPlayers,
                                               std::vector<std::string>* warnings) {
    const RankedAwards ranked = awardsAfterRound(store, eventSlot, st, names, 0);
    // The warnings are handed back even when the awards were refused, so the caller can show why.
    if (warnings) *warnings = ranked.awards.messages;
    if (!ranked.awards.computed) return ranked.refusal();
    names.combineNames(store, eventSlot);
    return writeMasterPoints(store.slot(eventSlot).event, playerAwards(names, ranked.awards, ranked.teams), s,
                             counters, allPlayers);
}

}  // namespace kestrova::masterpoints
