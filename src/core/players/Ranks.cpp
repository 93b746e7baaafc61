/*
 * Holds the per-NBO tables of masterpoint rank titles, the grade-band names, the county names, and
 * the stratification settings with their levels and handicaps. A rank is stored as a position in
 * its NBO's title list; rankTitle and rankPosition convert between position and title, and mpCode
 * and mplIndex convert between position and the numeric code written to files. The tables are
 * built once, on first use, by tables(); initialiseMPRanks only forces that build. EBU and WBU
 * share one title list and the same code scheme, while the other NBOs use the position itself as
 * the code.
 */
#include "players/Ranks.h"

#include <cctype>
#include <map>
#include <mutex>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"

namespace kestrova::players {

namespace {

// Numbered titles from `from` to `to`, e.g. stars("Master", 1, 3) gives "1* Master", "2* Master",
// "3* Master".
std::vector<std::string> stars(const std::string& title, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(std::to_string(i) + "* " + title);
    return out;
}

void append(std::vector<std::string>& to, std::vector<std::string> more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Positions in this list are the indices that kFixed and kRuns use for the EBU and WBU codes, so
// inserting or removing a title shifts every code after it.
std::vector<std::string> ebuTitles() {
    std::vector<std::string> t = {"Unranked",        "Local Master",  "Club Master", "Area Master",
                                  "District Master", "County Master", "Master",      "Advanced Master"};
    append(t, stars("Master", 1, 5));
    t.push_back("Tournament Master");
    append(t, stars("Tournament Master", 1, 4));
    t.push_back("5+* Tournament Master");
    t.push_back("Premier Master");
    append(t, stars("Premier Master", 1, 5));
    t.push_back("Premier Tourn Master");
    append(t, stars("Premier Tourn Master", 1, 4));
    t.push_back("5+* Premier Tourn Master");
    t.push_back("Regional Master");
    append(t, stars("Regional Master", 1, 4));
    t.push_back("5+* Regional Master");
    t.push_back("Premier Regional Master");
    append(t, stars("Premier Regional Master", 1, 4));
    t.push_back("5+* Premier Regional Master");
    append(t, {"National Master", "Premier National Master", "Life Master", "Premier Life Master",
               "Grand Master"});
    append(t, stars("Grand Master", 1, 4));
    t.push_back("Premier Grand Master");
    return t;
}

std::map<std::string, std::vector<std::string>, std::less<>> buildTables() {
    std::map<std::string, std::vector<std::string>, std::less<>> m;
    m["EBU"] = ebuTitles();
    // WBU gets a copy of the EBU list, and ebuCodes treats both alike when coding ranks.
    m["WBU"] = m["EBU"];
    {
        std::vector<std::string> t = {"Unranked",     "Novice",          "Club Master",
                                      "Local Master", "District Master", "Master"};
        append(t, stars("Master", 1, 5));
        t.push_back("Senior Master");
        append(t, stars("Senior Master", 1, 5));
        append(t, {"Regional Master", "Scottish Master", "National Master", "Life Master",
                   "Senior Life Master", "Grand Master"});
        m["SBU"] = t;
    }
    m["ACBL"] = {"Rookie",
                 "Junior Master",
                 "Club Master",
                 "Sectional Master",
                 "Regional Master",
                 "NABC Master",
                 "Advanced NABC Master",
                 "Life Master",
                 "Bronze Life Master",
                 "Silver Life Master",
                 "Ruby Life master",
                 "Gold Life Master",
                 "Sapphire Life Master",
                 "Diamond Life Master",
                 "Emerald Life Master",
                 "Platinum Life Master",
                 "Grand Life Master"};
    m["CBF"] = {"Unranked",        "Club Master",       "Town Master",     "District Master",
                "Master",          "Advanced Master",   "1* Master",       "2* Master",
                "3* Master",       "Tournament Master", "Regional Master", "Premier Regional Master",
                "National Master", "Life Master",       "Grand Master"};
    m["FSB"] = {"Unranked", "Expert Regional", "Expert National", "Maitre National"};
    m["FVB"] = {"Unranked", "A", "B", "C", "Superior", "Maestro", "Gran Maestro"};
    m["PBF"] = {"Unranked", "3C", "3D", "3H", "3S", "2C", "2D", "2H", "2S", "1C", "1D", "1H", "1S"};
    m["SAF"] = {"Unranked",         "Club Master",          "Local Master",
                "Master",           "Regional Master",      "National Master",
                "Life Master",      "National Life Master", "Premier Life Master",
                "Gold Life Master", "Grandmaster"};
    m["ABF"] = {"Graduate",   "Club",          "Local",        "* Local",   "** Local",   "Regional",
                "* Regional", "State",         "* State",      "National",  "* National", "** National",
                "Life",       "Bronze Life",   "Silver Life",  "Gold Life", "Grand",      "Silver Grand",
                "Gold Grand", "Emerald Grand", "Diamond Grand"};
    m["CBAI"] = {"Novice 'N2'",       "Novice 'N1'",       "Intermediate 'B2'", "Intermdiate 'B1'",
                 "Intermediate 'A2'", "Intermediate 'A1'", "Area Master",       "Regional Master",
                 "National Master",   "Life Master",       "Grand Master"};
    {
        std::vector<std::string> t = {"Unranked", "Club Master", "Local Master", "State Master", "Master"};
        append(t, stars("Master", 1, 5));
        append(t, {"National Master", "Life Master"});
        m["SCBA"] = t;
    }
    return m;
}

const std::map<std::string, std::vector<std::string>, std::less<>>& tables() {
    // A function-local static, so the map is built on the first call only and that initialisation
    // is thread-safe under C++11.
    static const auto m = buildTables();
    return m;
}

bool ebuCodes(std::string_view nbo) { return nbo == "EBU" || nbo == "WBU"; }

// The EBU codes of the positions that have one code each.
struct FixedCode {
    int position;
    long code;
};
// Each position is an index into the EBU title list; mpCode looks a position up here before trying
// kRuns, and mplIndex does the same with a code.
constexpr FixedCode kFixed[] = {{0, 18000}, {1, 17500}, {2, 17000},  {3, 16500}, {4, 16000}, {5, 15000},
                                {6, 14000}, {7, 13000}, {13, 11000}, {18, 9995}, {19, 9500}, {24, 9395},
                                {25, 9300}, {30, 9195}, {31, 9000},  {36, 7995}, {37, 7000}, {42, 5995},
                                {43, 5000}, {44, 4000}, {45, 3000},  {46, 2000}, {47, 1000}, {52, 500}};
// Runs of starred titles: positions from..to carry base - position.
struct StarRun {
    int from, to;
    long base;
};
// For example, position 9 lies in the run {8, 12, 12007}, so it is coded 12007 - 9 = 11998;
// reading back, 11998 lies in 11995..11999 and gives 12007 - 11998 = 9.
constexpr StarRun kRuns[] = {{8, 12, 12007}, {14, 17, 10013}, {20, 23, 9419}, {26, 29, 9225},
                             {32, 35, 8031}, {38, 41, 6037},  {48, 51, 947}};
// Bands of codes that all read back as one "5+*" position: low..high -> position.
struct Band {
    long low, high;
    int position;
};
// These bands are checked only after kFixed and kRuns, so a code such as 9995, which is also in
// kFixed, is found there first; 9950 matches no exact code and falls in 9901..9995, giving
// position 18.
constexpr Band kBands[] = {
    {9901, 9995, 18}, {9301, 9395, 24}, {9101, 9195, 30}, {7901, 7995, 36}, {5901, 5995, 42}};

}  // namespace

const std::vector<NboEntry>& nboChoices() {
    static const std::vector<NboEntry> v = {{"EBU", "English Bridge Union"},
                                            {"WBU", "Welsh Bridge Union"},
                                            {"SBU", "Scottish Bridge Union"},
                                            {"ACBL", "American Contract Bridge League"},
                                            {"CBF", "Cyprus Bridge Federation"},
                                            {"FSB", "Federation Swiss Bridge"},
                                            {"FVB", "Federation Venezuela Bridge"},
                                            {"PBF", "Portugese Bridge Federation"},
                                            {"SAF", "South Africa Bridge Federation"},
                                            {"ABF", "Australian Bridge Federation"},
                                            {"CBAI", "Contract Bridge Assoc of Ireland"},
                                            {"SCBA", "Singapore Contract Bridge Association"}};
    return v;
}

void initialiseMPRanks(app::Context&) { (void)tables(); }

const std::vector<std::string>& rankTitles(std::string_view nbo) {
    // An NBO with no table gets this shared empty list, so callers always get a valid reference.
    static const std::vector<std::string> none;
    auto it = tables().find(nbo);
    return it == tables().end() ? none : it->second;
}

std::string rankTitle(std::string_view nbo, int position) {
    const auto& t = rankTitles(nbo);
    // Out-of-range positions, and any position for an unknown NBO, give an empty title.
    if (position < 0 || position >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(position)];
}

int rankPosition(std::string_view nbo, std::string_view title) {
    const auto& t = rankTitles(nbo);
    // The title is trimmed and compared without regard to case; -1 means no title matched.
    const std::string want = app::trim(title);
    for (size_t i = 0; i < t.size(); ++i)
        if (app::iequals(t[i], want)) return static_cast<int>(i);
    return -1;
}

std::string mpCode(std::string_view nbo, int position) {
    // Outside EBU and WBU the code is simply the position, e.g. position 3 gives "3".
    if (!ebuCodes(nbo)) return std::to_string(position);
    for (auto f : kFixed)
        if (f.position == position) return std::to_string(f.code);
    for (auto r : kRuns)
        if (position >= r.from && position <= r.to) return std::to_string(r.base - position);
    // A position that is neither fixed nor in a run gives "0".
    return "0";
}

int mplIndex(std::string_view nbo, long code) {
    // Outside EBU and WBU, codes 0..499 are taken as positions and anything else becomes 0.
    if (!ebuCodes(nbo)) return code >= 0 && code < 500 ? static_cast<int>(code) : 0;
    for (auto f : kFixed)
        if (f.code == code) return f.position;
    for (auto r : kRuns)
        if (code >= r.base - r.to && code <= r.base - r.from) return static_cast<int>(r.base - code);
    for (auto b : kBands)
        if (code >= b.low && code <= b.high) return b.position;
    // A code that matches nothing reads back as position 0, the first title.
    return 0;
}

namespace {
const char* kBandNames[] = {"None", "Ace-S", "Ace-H", "Ace-D", "Ace-C", "King", "Queen", "Jack", "Ten",
                            "Nine", "Eight", "Seven", "Six",   "Five",  "Four", "Three", "Two"};
}

// Bands 0..16 index kBandNames; any other value shows as "None".
std::string gradeBandLabel(int band) { return band >= 0 && band <= 16 ? kBandNames[band] : "None"; }

int gradeBandNumber(std::string_view name) {
    const std::string n = app::trim(name);
    // The search starts at 1, so "None" matches nothing and falls through to 0 like any unknown
    // name.
    for (int i = 1; i <= 16; ++i)
        if (app::iequals(n, kBandNames[i])) return i;
    // The details grid's own spellings ("AceS") name the same bands.
    const auto& shown = gradeBandChoices();
    // Index i of gradeBandChoices names the same band as index i of kBandNames, which is why the
    // index can be returned as the band.
    for (size_t i = 1; i < shown.size(); ++i)
        if (app::iequals(n, shown[i])) return static_cast<int>(i);
    return 0;
}

// The details grid's choices, with "--" at index 0 for no band.
const std::vector<std::string>& gradeBandChoices() {
    static const std::vector<std::string> v = {"--",    "AceS", "AceH", "AceD",  "AceC",  "King",
                                               "Queen", "Jack", "Ten",  "Nine",  "Eight", "Seven",
                                               "Six",   "Five", "Four", "Three", "Two"};
    return v;
}

std::string countyName(std::string_view code) {
    static const std::map<std::string, std::string, std::less<>> counties = {{"AVN", "Avon"},
                                                                             {"BED", "Bedfordshire"},
                                                                             {"BRB", "Berks & Bucks"},
                                                                             {"CAH", "Cambridge & Hunts"},
                                                                             {"CHG", "Guernsey"},
                                                                             {"CHJ", "Jersey"},
                                                                             {"CRN", "Cornwall"},
                                                                             {"CUM", "Cumbria"},
                                                                             {"DER", "Derbyshire"},
                                                                             {"DEV", "Devon"},
                                                                             {"DIO", "Direct Overseas"},
                                                                             {"DIU", "Direct UK"},
                                                                             {"DOR", "Dorset"},
                                                                             {"ESX", "Essex"},
                                                                             {"GLO", "Gloucestershire"},
                                                                             {"HIW", "Hants & I.O.W."},
                                                                             {"HIX", "Isle of Wight"},
                                                                             {"HRT", "Herts"},
                                                                             {"HRF", "Herefordshire"},
                                                                             {"IOM", "Isle of Man"},
                                                                             {"KEN", "Kent"},
                                                                             {"LEI", "Leicestershire"},
                                                                             {"LAN", "Lancashire"},
                                                                             {"LIN", "Lincolnshire"},
                                                                             {"LON", "London"},
                                                                             {"MAN", "Manchester"},
                                                                             {"MER", "Merseyside/Cheshire"},
                                                                             {"MID", "Middlesex"},
                                                                             {"NFK", "Norfolk"},
                                                                             {"NHM", "Northants"},
                                                                             {"NOE", "North East"},
                                                                             {"NOT", "Notts"},
                                                                             {"OXF", "Oxford"},
                                                                             {"SOM", "Somerset"},
                                                                             {"STA", "Staffs & Shropshire"},
                                                                             {"SUF", "Suffolk"},
                                                                             {"SUR", "Surrey"},
                                                                             {"SUS", "Sussex"},
                                                                             {"WAR", "Warwickshire"},
                                                                             {"WES", "Westmoreland"},
                                                                             {"WIL", "Wiltshire"},
                                                                             {"WOR", "Worcester"},
                                                                             {"YOR", "Yorkshire"}};
    // The code is trimmed but matched with its case as given; an unknown code comes back as the
    // trimmed code itself.
    const std::string c = app::trim(code);
    auto it = counties.find(c);
    return it == counties.end() ? c : it->second;
}

std::string cleanNumber(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // NUL bytes from fixed-width record fields are dropped before the zeros are stripped.
    for (char c : text)
        if (c != '\0') s += c;
    size_t i = 0;
    while (i < s.size() && s[i] == '0') ++i;
    return app::trim(std::string_view(s).substr(i));
}

long leadingNumber(std::string_view text) {
    std::string t = app::trim(text);
    size_t i = 0;
    bool negative = false;
    // One optional sign is read; "-7x" gives -7, while "-" or text that doesn't start with a digit
    // gives 0.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    long v = 0;
    bool any = false;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
        any = true;
        // Digits stop adding once the value passes 100000000, which stops overflow: "1234567890"
        // gives 123456789, and the tenth digit is ignored.
        if (v < 100000000) v = v * 10 + (t[i] - '0');
    }
    if (!any) return 0;
    return negative ? -v : v;
}

StratSettings StratSettings::load(const app::SettingsStore& s, std::string_view nbo) {
    StratSettings r;
    const bool ebu = ebuCodes(nbo);
    // EBU and WBU default to limits 48, 31 and 13; other NBOs default to 0, so every rank position
    // is level "A" until limits are set.
    r.stratB = app::read(s, app::settings::kStratLimitB, ebu ? 48 : 0);
    r.stratC = app::read(s, app::settings::kStratLimitC, ebu ? 31 : 0);
    r.stratD = app::read(s, app::settings::kStratLimitD, ebu ? 13 : 0);
    r.gradeBandB = app::read(s, app::settings::kGradeBandB);
    r.gradeBandC = app::read(s, app::settings::kGradeBandC);
    r.gradeBandD = app::read(s, app::settings::kGradeBandD);
    // Grading by band is chosen only when it is set and ranking is not, so with both flags set
    // ranking wins.
    r.byGrade =
        app::read(s, app::settings::kStratifyByGradeBand) && !app::read(s, app::settings::kStratifyByRank);
    r.setHandicaps = app::read(s, app::settings::kSetHandicaps);
    return r;
}

void StratSettings::save(app::SettingsStore& s) const {
    app::write(s, app::settings::kStratLimitB, stratB);
    app::write(s, app::settings::kStratLimitC, stratC);
    app::write(s, app::settings::kStratLimitD, stratD);
    app::write(s, app::settings::kGradeBandB, gradeBandB);
    app::write(s, app::settings::kGradeBandC, gradeBandC);
    app::write(s, app::settings::kGradeBandD, gradeBandD);
    app::write(s, app::settings::kStratifyByGradeBand, byGrade);
    // The by-rank flag is always written as the opposite of byGrade, so load reads back the same
    // choice.
    app::write(s, app::settings::kStratifyByRank, !byGrade);
    app::write(s, app::settings::kSetHandicaps, setHandicaps);
}

// Positions below the D limit are weakest: with the EBU defaults, position 5 is "D", 20 is "C", 40
// is "B" and 50 is "A".
std::string StratSettings::levelByRank(int position) const {
    if (position < stratD) return "D";
    if (position < stratC) return "C";
    if (position < stratB) return "B";
    return "A";
}

std::string StratSettings::levelByGrade(int band) const {
    // Band numbers are shifted down by one before they are compared with the limits; e.g. with
    // gradeBandD 10, band 12 gives b = 11, which is above 10, so the level is "D".
    const int b = band - 1;
    if (b > gradeBandD) return "D";
    if (b > gradeBandC) return "C";
    if (b > gradeBandB) return "B";
    return "A";
}

// By rank, the limits must satisfy B >= C >= D; by grade band, B <= C <= D. An empty string means
// the order is acceptable.
std::string StratSettings::orderError() const {
    if (!byGrade) {
        if (stratB < stratC) return "Error: Strat Level B MP Rank less than C";
        if (stratC < stratD) return "Error: Strat Level C MP Rank less than D";
    } else {
        if (gradeBandB > gradeBandC) return "Error: Strat Level B Grade Band less than C";
        if (gradeBandC > gradeBandD) return "Error: Strat Level C Grade Band less than D";
    }
    return {};
}

// Bands above 4 give band - 10, e.g. King (5) gives -5 and Two (16) gives 6; bands 0..4, the aces
// and no band, all give -6.
int handicapForBand(int band) { return band > 4 ? band - 10 : -6; }

}  // namespace kestrova::players
