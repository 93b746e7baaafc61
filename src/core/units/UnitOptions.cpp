/*
 * Builds the fixed list of unit options and moves their values between the settings store and the
 * screen. Each function rebuilds the list through unitOptions(nbo) and walks it. loadOptions reads
 * a value per option, readStoredOptions first checks the stored text with checkOptionValue, and
 * saveOptions writes the saved ones back. The two unsaved options and the External Update Report
 * go through saveFinalOptions to their own settings. settingsRow builds the units' Settings row
 * from the kUnitOptions setting, with a default per field.
 */
#include "units/UnitOptions.h"

#include "app/SettingKeys.h"
#include "app/TextUtil.h"

namespace kestrova::units {

namespace {

// The two tab names every option is placed on.
const char* kBM = "Bridgemate";
const char* kBM2 = "Bridgemate II";

// The helpers fill UnitOption in member order; a `swiss` of std::nullopt leaves the option
// untouched by restoreSwissDefaults.
UnitOption tick(const char* tab, const char* group, const char* caption, const char* key, const char* def,
                std::optional<std::string> swiss) {
    return UnitOption{tab, group, caption, key, OptionKind::Tick, {}, def, std::move(swiss)};
}
UnitOption list(const char* tab, const char* group, const char* caption, const char* key,
                std::vector<std::string> entries, const char* def, std::optional<std::string> swiss) {
    return UnitOption{tab, group, caption, key, OptionKind::List, std::move(entries), def, std::move(swiss)};
}
// A pair keeps its two captions as entries but is checked like a tick, 0 for the first caption and
// 1 for the second.
UnitOption pair(const char* tab, const char* group, const char* caption, const char* key, std::string a,
                std::string b, const char* def, std::optional<std::string> swiss) {
    return UnitOption{tab, group,           caption, key, OptionKind::Pair, {std::move(a), std::move(b)},
                      def, std::move(swiss)};
}
// Inclusive at both ends: numbers(5, 60) gives the 56 entries "5" to "60".
std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(std::to_string(i));
    return v;
}

}  // namespace

std::vector<UnitOption> unitOptions(const std::string& nbo) {
    std::vector<UnitOption> o;
    o.push_back(tick(kBM, "Results", "Show previous results", "ShowResults", "0", "0"));
    o.push_back(tick(kBM, "Results", "Show own result", "ShowOwnResult", "0", "0"));
    o.push_back(tick(kBM, "Results", "Repeat results (BMPro only)", "RepeatResults", "0", std::nullopt));
    // An unlabelled list: its caption is "", and its default index 0 is the first frequency-list
    // layout.
    o.push_back(list(kBM, "Results", "", "BM2ResultsOverview",
                     {"Frequency list, 6 lines, 1 score column", "Frequency list, 6 lines, 2 score columns",
                      "Frequency list, 4 lines, 1 score column", "Traveller, 6 lines, 1 score column",
                      "Traveller, 6 lines, 2 score columns", "Traveller, 4 lines, 1 score column"},
                     "0", "0"));
    {
        // "Unlimited" goes first, so index 0 means unlimited and index n means n results; the list
        // has 128 entries, valid 0 to 127.
        auto entries = numbers(1, 127);
        entries.insert(entries.begin(), "Unlimited");
        o.push_back(list(kBM, "Results", "Maximum results to show:", "MaximumResults", entries, "0", "0"));
    }
    o.push_back(tick(kBM, "Results", "Show percentage of own result", "ShowPercentage", "0", "0"));
    o.push_back(tick(kBM, "Results", "Group sections for results", "GroupSections", "0", "0"));
    o.push_back(pair(kBM, "Behaviour", "Show score points from perspective of:", "ScorePoints",
                     "North - South", "Declarer", "0", "0"));
    o.push_back(list(kBM, "Behaviour", "Enter results as:", "EnterResultsMethod",
                     {"Up/Down Tricks", "Number of total tricks won", "American Style"}, "0", "0"));
    o.push_back(tick(kBM, "Behaviour", "Board order verification", "BoardOrder", "0", "0"));
    o.push_back(
        pair(kBM, "Contract", "Show contracts using:", "ShowContract", "Symbols", "Characters", "0", "1"));
    o.push_back(tick(kBM, "Optional Entry", "Lead card", "LeadCard", "1", "1"));
    o.push_back(tick(kBM, "Optional Entry", "Validate lead card against hand record", "BM2ValidateLeadCard",
                     "0", "0"));
    o.push_back(tick(kBM, "Optional Entry", "Member Numbers", "MemberNumbers", "1", "1"));
    o.push_back(tick(kBM, "Optional Entry", "Blank entry not allowed", "NoBlankEntry", "0", "0"));
    o.push_back(tick(kBM, "Optional Entry", "Entry at Home Table (Teams only)", "HomeTableEntry", "0", "0"));
    o.push_back(tick(kBM, "Optional Entry", "Enter Numbers at each round (Teams only)",
                     "BM2NumberEntryEachRound", "0", "0"));
    o.push_back(
        tick(kBM, "Optional Entry", "Preload Existing Numbers", "BM2NumberEntryPreloadValues", "0", "0"));
    o.push_back(list(
        kBM, "Optional Entry", "Validate number using rules of:", "BM2NumberValidation",
        {"No validation", "American Contract Bridge League (ACBL)", "Federation Francaise de Bridge (FFB)",
         "Australian Bridge Federation (ABF)", "Japan Contract Bridge League (JPN)"},
        "0", "0"));
    // The interval lists show seconds; the stored value is the index of the entry.
    o.push_back(list(kBM, "Interval settings", "Autopower-off period", "AutopoweroffTime", numbers(5, 60),
                     "20", "25"));
    // Default index 1 here is entry "2". In the autopower list above, default index 20 is entry
    // "25" and the Swiss index 25 is entry "30".
    o.push_back(
        list(kBM, "Interval settings", "Verification message", "VerificationTime", numbers(1, 7), "1", "1"));
    {
        auto u =
            tick(kBM, "Shutdown", "Automatically close BCS at end of session  (Not allowed in Swiss Events)",
                 "AutoShutDownBPC", "0", "0");
        // alwaysOff makes loadOptions give "0" for any section but "ClubSettings", whatever is
        // stored.
        u.alwaysOff = true;
        o.push_back(u);
    }
    // Has no Swiss value. When the club defaults are loaded it is read from the kUnitOptions
    // setting, not from Wex.
    o.push_back(tick(kBM, "", "External Update Report", "ExternalUpdateReport", "1", std::nullopt));
    o.push_back(list(kBM2, "Pair number entry as part of  declarer", "", "BM2PairNumberEntry",
                     {"No entry", "Optional entry", "Entry required"}, "0", "0"));
    o.push_back(list(kBM2, "Player names", "", "BM2ShowPlayerNames",
                     {"Don't show player names", "Show player names at each round",
                      "Show player names only at first round"},
                     "1", "1"));
    // The list's captions include `nbo`, so its entries depend on the caller. Default index 3 is
    // "Player & <nbo> Names Table".
    o.push_back(list(kBM2, "Player names", "Name Source ( BCS uses to decode player number)", "BM2NameSource",
                     {"Player Names Table", nbo + " Names Table", "Preset or Updated by Program",
                      "Player & " + nbo + " Names Table"},
                     "3", "3"));
    o.push_back(tick(kBM2, "Player names", "Text based number search (allow for leading zeros)",
                     "BM2TextBasedNumber", "0", "0"));
    o.push_back(
        list(kBM2, "Ranking and game summary", "Ranking:", "BM2Ranking",
             {"Don't show ranking", "Show ranking after each round", "Show ranking at end of session only"},
             "1", "0"));
    o.push_back(
        tick(kBM2, "Ranking and game summary", "Show summary at end of session", "BM2GameSummary", "0", "0"));
    o.push_back(pair(kBM2, "Ranking and game summary", "", "BM2SummaryPoints", "Matchpoints", "Percentage",
                     "1", "1"));
    o.push_back(tick(kBM2, "Hand Records", "View Hand Records", "BM2ViewHandRecord", "0", "0"));
    o.push_back(tick(kBM2, "Hand Records", "Enter Hand Records", "BM2EnterHandRecord", "0", "0"));
    o.push_back(
        pair(kBM2, "Hand Records", "", "BM2EnterHandRecordWhen", "End of Round", "End of Board", "0", "0"));
    // Built by hand because no helper makes a Text option. Default and Swiss value are both the
    // director PIN's fallback, so restoring Swiss defaults also resets the PIN.
    o.push_back(UnitOption{kBM2,
                           "Options for tournament director",
                           "PIN Code:",
                           "BM2PINcode",
                           OptionKind::Text,
                           {},
                           app::settings::kDirectorPin.fallback,
                           std::string(app::settings::kDirectorPin.fallback)});
    o.push_back(tick(kBM2, "Options for tournament director", "'No Play' requires TD confirmation",
                     "BM2ConfirmNP", "0", "1"));
    o.push_back(tick(kBM2, "Options for tournament director", "Allow TD Calls from Bridgemate", "BM2TDCall",
                     "0", "0"));
    o.push_back(tick(kBM2, "Display additional information", "Remaining number of boards to be played",
                     "BM2RemainingBoards", "1", "0"));
    {
        auto u = tick(kBM2, "Display additional information",
                      "Next seatings at end of round (Not in Swiss Teams)", "BM2NextSeatings", "1", "0");
        u.alwaysOff = true;
        o.push_back(u);
    }
    o.push_back(tick(kBM2, "Display additional information", "Score recap", "BM2ScoreRecap", "1", "1"));
    o.push_back(tick(kBM2, "Display additional information", "Show score recap automatically",
                     "BM2AutoShowScoreRecap", "0", "1"));
    o.push_back(tick(kBM2, "Display additional information", "Allow players to erase scores",
                     "BM2ScoreCorrection", "1", "0"));
    o.push_back(tick(kBM2, "Recording game", "Record Bidding", "BM2RecordBidding", "0", "0"));
    o.push_back(tick(kBM2, "Recording game", "RecordPlay", "BM2RecordPlay", "0", "0"));
    o.push_back(
        tick(kBM2, "Recording game", "Validate entry with hand records", "BM2ValidateRecording", "0", "0"));
    o.push_back(tick(kBM2, "Recording game", "Allow viewing hand records", "BM2ShowHands", "0", "0"));
    o.push_back(tick(kBM2, "", "Automatic Entry of Board Number", "BM2AutoBoardNumber", "1", "0"));
    o.push_back(tick(kBM2, "", "Enable RESET Function Key", "BM2ResetFunctionKey", "1", "0"));
    o.push_back(tick(kBM2, "", "Enter first board in round manually", "BM2FirstBoardManually", "0", "0"));
    {
        auto u = tick(
            kBM2, "",
            "Allow for BM Pro's and BMII's to run simultaneously [requires 2 Bridgemate Servers connected to "
            "same PC]",
            "BM2BMPro", "0", std::nullopt);
        // Not saved: saveOptions skips it, loadOptions reads it from "Settings" for any section,
        // and saveFinalOptions writes it to its own setting.
        u.saved = false;
        o.push_back(u);
    }
    {
        auto u = tick(kBM2, "",
                      "BMII Only - Use Section Names as BM Section Letters (A-Z, AA-ZZ, AAA-ZZZ) if possible",
                      "BMLetters", "0", std::nullopt);
        u.saved = false;
        o.push_back(u);
    }
    return o;
}

const UnitOption* findOption(const std::vector<UnitOption>& options, const std::string& key) {
    // Keys are compared in upper case, so "bm2ranking" finds BM2Ranking. The pointer is into
    // `options` and lives only as long as that vector.
    for (const auto& o : options)
        if (app::toUpper(o.key) == app::toUpper(key)) return &o;
    return nullptr;
}

OptionValues loadOptions(const app::SettingsStore& st, const std::string& nbo, const std::string& section) {
    OptionValues v;
    const bool club = section == "ClubSettings";
    for (const auto& o : unitOptions(nbo)) {
        std::string def = o.defaultValue;
        // With the club defaults, the score recap is shown automatically unless a value is stored.
        if (club && o.key == "BM2AutoShowScoreRecap") def = "1";
        if (club && o.key == "ExternalUpdateReport") {
            v[o.key] = app::read(st, app::settings::kUnitOptions, o.key, def);
            continue;
        }
        // Unsaved options are always read from "Settings", even when the club defaults are loaded.
        std::string sec = o.saved ? section : "Settings";
        v[o.key] = st.get(app::kWex, sec, o.key, def);
        // Applied after the read, so a stored "1" still reads "0" on opening.
        if (o.alwaysOff && !club) v[o.key] = "0";
    }
    return v;
}

OptionValues readStoredOptions(app::SettingsStore& settings, const std::string& nbo,
                               const std::string& section) {
    const auto options = unitOptions(nbo);
    for (const auto& o : options) {
        const std::string sec = o.saved ? section : "Settings";
        // Only options stored under `section` are checked, so with "ClubSettings" the two unsaved
        // ones are passed over; the PIN is never checked here.
        if (!app::iequals(sec, section) || o.kind == OptionKind::Text) continue;
        const std::string stored = settings.get(app::kWex, sec, o.key, o.defaultValue);
        // A tick may also be stored as -1, True or False; it is checked as the 1 or 0 it reads as.
        std::string v = app::trim(stored);
        // Ticks and pairs are both normalised; lists must already be a plain index.
        if (o.kind != OptionKind::List) {
            if (v == "-1" || app::iequals(v, "True")) v = "1";
            if (app::iequals(v, "False")) v = "0";
        }
        // Checking stops at the first value that fails, and options after it go unchecked.
        if (!checkOptionValue(options, o.key, v).empty()) {
            settings.deleteSection(app::kWex, section);
            throw UnreadableOption("Invalid value \"" + stored + "\" for " + o.key + " in " + section);
        }
    }
    return loadOptions(settings, nbo, section);
}

void restoreSwissDefaults(OptionValues& values, const std::string& nbo) {
    // Only options with a Swiss value change. For example ShowContract becomes "1" (Characters)
    // and AutopoweroffTime "25".
    for (const auto& o : unitOptions(nbo))
        if (o.swiss) values[o.key] = *o.swiss;
}

std::string checkOptionValue(const std::vector<UnitOption>& options, const std::string& key,
                             const std::string& value) {
    const UnitOption* o = findOption(options, key);
    // A key that is in no option is refused, as well as a bad value.
    if (!o) return key + " is not a unit option";
    switch (o->kind) {
        case OptionKind::Tick:
        case OptionKind::Pair:
            if (value != "0" && value != "1") return key + " takes 0 or 1";
            break;
        case OptionKind::List: {
            auto n = app::parseInt(value);
            // The value must parse as an integer inside the list. BM2Ranking has three entries, so
            // "3" is refused with "takes 0 to 2".
            if (!n || *n < 0 || *n >= static_cast<long long>(o->entries.size()))
                return key + " takes 0 to " + std::to_string(o->entries.size() - 1);
            break;
        }
        case OptionKind::Text:
            // The length counts bytes of the string, so a character written in more than one byte
            // uses more of the four.
            if (value.size() > 4) return key + " takes four characters at most";
            break;
    }
    return {};
}

void saveOptions(app::SettingsStore& st, const OptionValues& values, const std::string& nbo,
                 const std::string& section) {
    for (const auto& o : unitOptions(nbo)) {
        if (!o.saved) continue;
        auto it = values.find(o.key);
        // An option missing from `values` is written with its default, so every saved key exists
        // after the save.
        st.save(app::kWex, section, o.key, it != values.end() ? it->second : o.defaultValue);
    }
    // Only saving the working options clears the control program's override flag; saving the club
    // defaults leaves it alone.
    if (section == "Settings") app::write(st, app::settings::kControlProgramOverridesOptions, false);
}

void saveFinalOptions(app::SettingsStore& st, const OptionValues& values) {
    auto value = [&](const char* key) {
        auto it = values.find(key);
        // A key missing from `values` counts as "0".
        return it == values.end() ? std::string("0") : it->second;
    };
    app::write(st, app::settings::kUnitsTakeNamesFromControlProgram,
               app::flagValue(value("BM2BMPro"), app::settings::kUnitsTakeNamesFromControlProgram));
    app::write(st, app::settings::kSectionLetters,
               app::flagValue(value("BMLetters"), app::settings::kSectionLetters));
    auto it = values.find("ExternalUpdateReport");
    // A missing External Update Report counts as on; any value but "1" counts as off.
    app::write(st, app::settings::kExternalUpdateReport, it == values.end() || it->second == "1");
}

Row settingsRow(const app::SettingsStore& st) {
    struct F {
        const char* field;
        // Two fields read another key: MemberNumbersNoBlankEntry reads NoBlankEntry and
        // BoardOrderVerification reads BoardOrder.
        const char* key;  // nullptr: the field's name
        const char* def;
    };
    // Each field with the key it is read from and its default when the key is absent.
    static const F fields[] = {
        {"ShowResults", nullptr, "0"},
        {"ShowOwnResult", nullptr, "1"},
        {"RepeatResults", nullptr, "1"},
        {"MaximumResults", nullptr, "0"},
        {"ShowPercentage", nullptr, "1"},
        {"GroupSections", nullptr, "0"},
        {"ScorePoints", nullptr, "0"},
        {"EnterResultsMethod", nullptr, "0"},
        {"AutopoweroffTime", nullptr, "20"},
        {"VerificationTime", nullptr, "1"},
        {"ShowContract", nullptr, "0"},
        {"LeadCard", nullptr, "0"},
        {"MemberNumbers", nullptr, "1"},
        {"MemberNumbersNoBlankEntry", "NoBlankEntry", "1"},
        {"BoardOrderVerification", "BoardOrder", "0"},
        {"AutoShutDownBPC", nullptr, "0"},
        {"BM2ConfirmNP", nullptr, "0"},
        {"BM2TDCall", nullptr, "0"},
        {"BM2RemainingBoards", nullptr, "1"},
        {"BM2NextSeatings", nullptr, "1"},
        {"BM2ScoreRecap", nullptr, "0"},
        {"BM2AutoShowScoreRecap", nullptr, "0"},
        {"BM2ScoreCorrection", nullptr, "0"},
        {"BM2AutoBoardNumber", nullptr, "1"},
        {"BM2FirstBoardManually", nullptr, "0"},
        {"BM2ValidateLeadCard", nullptr, "0"},
        {"BM2ResultsOverview", nullptr, "0"},
        {"BM2ShowPlayerNames", nullptr, "1"},
        {"BM2Ranking", nullptr, "0"},
        {"BM2GameSummary", nullptr, "1"},
        {"BM2SummaryPoints", nullptr, "1"},
        {"BM2PairNumberEntry", nullptr, "0"},
        {"BM2ResetFunctionKey", nullptr, "1"},
        {"BM2RecordBidding", nullptr, "0"},
        {"BM2RecordPlay", nullptr, "0"},
        {"BM2ValidateRecording", nullptr, "0"},
        {"BM2ShowHands", nullptr, "0"},
        {"BM2NumberValidation", nullptr, "0"},
        {"BM2NumberEntryEachRound", nullptr, "0"},
        {"BM2NumberEntryPreloadValues", nullptr, "0"},
        {"BM2NameSource", nullptr, "3"},
        {"BM2ViewHandRecord", nullptr, "0"},
        {"BM2EnterHandRecord", nullptr, "0"},
        {"BM2EnterHandRecordWhen", nullptr, "0"},
        {"BM2TextBasedNumber", nullptr, "0"},
    };
    Row r;
    for (const auto& f : fields) {
        std::string text = app::read(st, app::settings::kUnitOptions, f.key ? f.key : f.field, f.def);
        // A tick stored as "True"/"False" reads as a number too.
        long long n = app::readInt(st, app::settings::kUnitOptions, f.key ? f.key : f.field, 0);
        // When the text is not an integer, the number readInt gives for the same key (0 when
        // absent) takes its place.
        if (!app::parseInt(text)) text = std::to_string(n);
        // Every field is stored as an integer Value, even though it was read as text.
        r.set(f.field, Value{asInt(Value{text})});
    }
    // These three fields are fixed and are not read from any setting.
    r.set("ShowPairNumbers", Value{1LL});
    r.set("IntermediateResults", Value{0LL});
    r.set("HandRecordValidation", Value{1LL});
    std::string pin = app::read(st, app::settings::kDirectorPin);
    // An empty stored PIN is replaced by the PIN setting's fallback.
    r.set("BM2PINcode", Value{pin.empty() ? std::string(app::settings::kDirectorPin.fallback) : pin});
    return r;
}

NameSourceLabels nameSourceLabels(const app::SettingsStore& st, const std::string& nbo) {
    NameSourceLabels l;
    // When player numbers are entered, the PID check setting decides between the two texts;
    // otherwise "Not used".
    if (app::read(st, app::settings::kPlayerNumberEntry))
        l.numbers = app::read(st, app::settings::kPidCheckOff) ? "Only " + nbo + " Numbers handled"
                                                               : "PID / " + nbo + " Numbers handled";
    else
        l.numbers = "Not used";
    switch (app::read(st, app::settings::kUnitNameSource)) {
        case 0:
            l.source = "BCS uses Player Table";
            break;
        case 1:
            l.source = "BCS uses " + nbo + " Table";
            break;
        case 2:
            l.source = "Names Preset by Scorer";
            break;
        case 3:
            l.source = "BCS uses Player/" + nbo + " Tables";
            break;
        // A value outside 0 to 3 leaves the source label empty.
        default:
            break;
    }
    return l;
}

bool versionAtLeast(const std::string& version, const std::string& least) {
    auto parts = [](const std::string& v) {
        std::vector<long long> p;
        // Each dotted part is trimmed and read as a number, with 0 for a part that does not read,
        // and the list is padded with zeros to four parts.
        for (const auto& piece : app::split(v, '.')) p.push_back(app::parseInt(app::trim(piece)).value_or(0));
        while (p.size() < 4) p.push_back(0);
        return p;
    };
    // Vectors compare from the left: "4.2" gives [4,2,0,0] and "4.10" gives [4,10,0,0], so
    // versionAtLeast("4.2", "4.10") is false.
    return parts(version) >= parts(least);
}

}  // namespace kestrova::units
