/*
 * Declares each stored setting as a constant that names its application, section, key and default,
 * and for ticks the on and off texts. It also declares the read, write and clear overloads that
 * take these constants. Each kind of declaration has its own overloads, so the type of a constant
 * decides how its value is read and written. FolderSetting has no application; its calls take the
 * program folder's name instead. SettingsSection names only a section, and the caller supplies the
 * keys; several constants below live in the same sections, so clearing a SettingsSection removes
 * their keys too.
 */
#pragma once
// Every setting the program keeps, declared once: where it is stored (application, section, key), its
// type and its default. Settings are read and written through these declarations only, so each key
// is spelled in one place and a tick is read by one rule wherever it is used. The stored keys and
// value forms are those of the files earlier versions wrote.
#include <optional>
#include <string>

#include "app/Settings.h"

namespace kestrova::app {

/// The applications settings are kept under; the program folder's own one is a FolderSetting.
enum class SettingsApp {
    // Mapped by name in settingsAppName's switch, so reordering the enumerators does not change
    // any stored application name.
    Vortell,
    Wex,
    ControlProgram,  ///< the table-top units' control program ("RFCM")
    // Its name in settingsAppName is a backslash-separated path rather than a short name.
    ScoringLink,     ///< the scoring program's link to this one
};
// Falls back to the Wex name for a value outside the enum.
const char* settingsAppName(SettingsApp app);

// A value read and written as text, returned as stored.
struct TextSetting {
    SettingsApp app;
    // In every declaration here, section and key point to string literals, so copies of a
    // declaration share them.
    const char* section;
    const char* key;
    // Returned by read when the store has nothing; the run-time overload of read replaces it for
    // one call.
    const char* fallback;
};

/// A whole number stored as its decimal text. "True" and "False" read as -1 and 0; a number with a
/// fraction reads to the nearest whole one; anything else reads as the default.
struct IntSetting {
    SettingsApp app;
    const char* section;
    const char* key;
    // Given to getInt as its default; storedText ignores it and returns "" when nothing is stored.
    int fallback;
};

/// A number, written with `decimals` places.
struct NumberSetting {
    SettingsApp app;
    const char* section;
    const char* key;
    double fallback;
    // Passed unchanged to formatFixed on write; reading does not use it.
    int decimals;
};

/// A tick, stored as the text `on` or `off` ("1"/"0", "True"/"False", "yes"/"no"). It reads as set when
/// the text is `on`, "True", "yes" or a number other than 0; as clear for `off`, "False", "no" or 0;
/// otherwise (missing, blank or unreadable) as the default.
struct FlagSetting {
    SettingsApp app;
    const char* section;
    const char* key;
    // Used for missing or blank text, and as textBool's default for text that is neither on nor
    // off.
    bool fallback;
    // Compared with trimmed stored text without regard to case, and written back exactly as
    // spelled here.
    const char* on;
    // Tried only after on, so a declaration whose on and off were equal would always read set.
    const char* off;
};

/// A text kept under the application named after the program folder (one per installation); its
/// default is "".
struct FolderSetting {
    // Has no app and no default: the FolderSetting overloads take programApp and read with an
    // empty default.
    const char* section;
    const char* key;
};

// Uses the declared fallback; for example, kHighBoardChoice reads "35" when nothing is stored.
std::string read(const SettingsStore& store, const TextSetting& setting);
/// With a default only known at run time (a folder of this installation, a preset).
std::string read(const SettingsStore& store, const TextSetting& setting, const std::string& fallback);
// Read through the store's getInt with the declared default.
int read(const SettingsStore& store, const IntSetting& setting);
// The int given replaces the declared default for this call only.
int read(const SettingsStore& store, const IntSetting& setting, int fallback);
// Read through the store's getDouble with the declared default.
double read(const SettingsStore& store, const NumberSetting& setting);
double read(const SettingsStore& store, const NumberSetting& setting, double fallback);
// Has no overload with a run-time default; the default comes only from the declaration, through
// flagValue.
bool read(const SettingsStore& store, const FlagSetting& setting);
/// `programApp` is the program folder's application name (Context::programApp()).
std::string read(const SettingsStore& store, const std::string& programApp, const FolderSetting& setting);

// Saves the text as given, so an empty value is stored as empty rather than removed.
void write(SettingsStore& store, const TextSetting& setting, const std::string& value);
// Takes a long while read returns an int; the long goes to the store's saveInt.
void write(SettingsStore& store, const IntSetting& setting, long value);
// The number is stored as text with the declaration's decimals.
void write(SettingsStore& store, const NumberSetting& setting, double value);
// Stores the declaration's on or off text rather than any fixed form of a bool.
void write(SettingsStore& store, const FlagSetting& setting, bool value);
// Writes under programApp, the same application that the FolderSetting read uses.
void write(SettingsStore& store, const std::string& programApp, const FolderSetting& setting,
           const std::string& value);
/// Removes the stored value, so that the next read gives the default.
void clear(SettingsStore& store, const TextSetting& setting);
// Writes an empty text rather than a number, since saveInt needs one.
void clear(SettingsStore& store, const IntSetting& setting);
// Writes an empty text, as the IntSetting clear does.
void clear(SettingsStore& store, const NumberSetting& setting);

/// The stored text of `setting` as it stands ("" when missing).
std::string storedText(const SettingsStore& store, const IntSetting& setting);
/// Where `setting` is kept, as the user finds it: "Vortell/Email/PlainSMTP".
std::string settingPath(const FlagSetting& setting);

/// The reading of `text` as `setting`'s tick (the rule above).
bool flagValue(const std::string& text, const FlagSetting& setting);

/// A section whose keys come from a table of their own (one per unit option, one per NBO).
struct SettingsSection {
    // Holds no key; each call passes its own key, read under this app and section.
    SettingsApp app;
    const char* section;
};
// Uses the same app mapping as the single settings, with the key chosen at run time.
std::string read(const SettingsStore& store, const SettingsSection& section, const std::string& key,
                 const std::string& fallback);
// Goes through the store's getInt, the same reading that an IntSetting gets.
int readInt(const SettingsStore& store, const SettingsSection& section, const std::string& key, int fallback);
// Writes text only, so a number must be turned into text by the caller.
void write(SettingsStore& store, const SettingsSection& section, const std::string& key,
           const std::string& value);
/// Removes every key of `section`.
void clear(SettingsStore& store, const SettingsSection& section);

/// The club's details, kept twice: as last entered and as the club's defaults.
struct ClubDetailSettings {
    // Ten FolderSettings kept under the program folder's application, read and written with
    // programApp.
    FolderSetting clubName, clubNumber, contactName, contactPhone, contactEmail, eventName, director, scorer,
        bridgeWebsClub, bridgeWebsCode;
    // country and webSite are kept under Vortell in the same section name as the FolderSettings
    // above.
    TextSetting country, webSite;
    // chargeCode and scoring are kept under Wex, each with default 0.
    IntSetting chargeCode, scoring;
};

namespace settings {

// Fills the members in declaration order, so these initialisers must stay in the order of the
// struct's fields; the section passed becomes every member's section.
constexpr ClubDetailSettings clubDetails(const char* section) {
    // Example: clubDetails("Event Details").country reads Vortell, "Event Details", "Country",
    // with default "England".
    return {{section, "ClubName"},
            {section, "ClubEBUNumber"},
            {section, "ContactName"},
            {section, "ContactPhone"},
            {section, "ContactEmail"},
            {section, "EventName"},
            {section, "Director"},
            {section, "Scorer"},
            {section, "BridgeWebsClub"},
            {section, "BridgeWebsCode"},
            {SettingsApp::Vortell, section, "Country", "England"},
            {SettingsApp::Vortell, section, "WebSite", ""},
            {SettingsApp::Wex, section, "P2PCharged", 0},
            {SettingsApp::Wex, section, "Scoring", 0}};
}
/// The details of the last event entered.
inline constexpr ClubDetailSettings kLastClubDetails = clubDetails("Event Details");
/// The club's own defaults, stored and restored on the event details.
inline constexpr ClubDetailSettings kClubDefaults = clubDetails("Club Defaults");

// Start-up and the main window
inline constexpr TextSetting kLastBackupDate{SettingsApp::Wex, "MainMenu", "BackupDate", ""};
// Left and top of the main window both read 0 when nothing is stored.
inline constexpr IntSetting kMainWindowLeft{SettingsApp::Wex, "FormPosition", "Left", 0};
inline constexpr IntSetting kMainWindowTop{SettingsApp::Wex, "FormPosition", "Top", 0};
// A FolderSetting, so each installation keeps its own player database file.
inline constexpr FolderSetting kPlayerDatabaseFile{"Members", "MembersFile"};
// Read under the ScoringLink application, whose name is a path; the default is empty.
inline constexpr TextSetting kLinkedScoringProgram{SettingsApp::ScoringLink, "Settings", "PresetScoring", ""};

// Administration
inline constexpr TextSetting kFaultReportAddress{SettingsApp::Vortell, "Admin", "ClubEmailAddress", ""};
// Text with an empty default, returned exactly as stored.
inline constexpr TextSetting kDownloadLocation{SettingsApp::Vortell, "Admin", "DownloadLocation", ""};
inline constexpr TextSetting kLastAdministrationFolder{SettingsApp::Vortell, "Admin", "InitFolder", ""};
// Stored as "1" or "0"; reads clear when nothing is stored.
inline constexpr FlagSetting kOpenPagesInBrowser{
    SettingsApp::Vortell, "Admin", "PC Browser", false, "1", "0"};
inline constexpr FlagSetting kMailThroughMailProgram{
    SettingsApp::Vortell, "Admin", "chkMAPI", false, "1", "0"};
// Kept per installation under the program folder's application, with an empty default.
inline constexpr FolderSetting kClubMembershipId{"Admin", "ClubId"};
// Its key holds "password", so an IniFile in which it is set makes holdsPassword return true.
inline constexpr FolderSetting kClubMembershipPassword{"Admin", "ClubPassword"};

// Event details: the last ones entered, and the movement choices
inline constexpr FlagSetting kMovementStyleUsa{SettingsApp::Wex, "Event Details", "optAmerican", false,
                                               "True",           "False"};
// The movement ticks use "True"/"False" and are written in that spelling; any other stored text,
// such as "1", goes to textBool.
inline constexpr FlagSetting kMovementStyleAustralian{SettingsApp::Wex, "Event Details", "optAust", false,
                                                      "True",           "False"};
inline constexpr FlagSetting kMovementStyleAustralianMulti{
    SettingsApp::Wex, "Event Details", "optAustMulti", false, "True", "False"};
// The board choices are kept as text rather than as IntSettings, so the stored text comes back
// unchanged; for example, "35" is the default here.
inline constexpr TextSetting kHighBoardChoice{SettingsApp::Wex, "Event Details", "cboHighBoard", "35"};
inline constexpr TextSetting kBoardsPerRoundChoice{SettingsApp::Wex, "Event Details", "cboBoardSet", "7"};
inline constexpr TextSetting kShortSetChoice{SettingsApp::Wex, "Event Details", "cboShortSet", "3"};
inline constexpr TextSetting kTable3LowBoardChoice{SettingsApp::Wex, "Event Details", "cboT3LowBoard", "49"};
inline constexpr TextSetting kTable1LowBoardChoice{SettingsApp::Wex, "Event Details", "cboT1LowBoard", "1"};
// Reads 0 when nothing is stored.
inline constexpr IntSetting kResultsMode{SettingsApp::Wex, "Event Details", "MatchResults", 0};
// Read as a whole number, with default 7.
inline constexpr IntSetting kVpScale{SettingsApp::Wex, "Event Details", "VPScale", 7};
// The scale is kept both as text here and as an index on the next line, under two keys that are
// read and written separately.
inline constexpr TextSetting kMasterpointScale{SettingsApp::Wex, "Event Details", "MPScale", "A"};
inline constexpr IntSetting kMasterpointScaleIndex{SettingsApp::Wex, "Event Details", "MPScaleIndex", 0};
// Same section name as the Wex entries around it, but kept under programApp, so it is a different
// place in the store.
inline constexpr FolderSetting kSectionName{"Event Details", "SectionName"};
// "MasterPoints" differs only in case from the "Masterpoints" used by the credit file settings; a
// store that matches section names as IniFile does treats them as one section.
inline constexpr FlagSetting kLastEventStratified{SettingsApp::Wex, "MasterPoints", "Stratified", false,
                                                  "True",           "False"};
// Reads 5 when nothing is stored.
inline constexpr IntSetting kClubFactor{SettingsApp::Vortell, "MasterPoints", "ClubFactor", 5};
// A last-used folder kept as text, which chooseFileKeepingFolder can take directly.
inline constexpr TextSetting kLastImportEventFolder{SettingsApp::Wex, "ImportEvent", "InitDirE", ""};
inline constexpr TextSetting kEbuChargeRatesAddress{SettingsApp::Vortell, "Downloads", "EBUChargeRates", ""};
inline constexpr TextSetting kSbuEventsAddress{SettingsApp::Vortell, "Downloads", "SBUEvents", ""};
inline constexpr TextSetting kEbuClubListAddress{SettingsApp::Vortell, "Downloads", "EBUClubs", ""};
inline constexpr TextSetting kSbuClubListAddress{SettingsApp::Vortell, "Downloads", "SBUClubs", ""};
// Reads 5 seconds when nothing is stored.
inline constexpr IntSetting kListDownloadTimeoutSeconds{SettingsApp::Vortell, "Downloads", "TimeoutSeconds",
                                                        5};

// Club defaults
inline constexpr IntSetting kDefaultMasterpointEventType{SettingsApp::Wex, "Club Defaults", "MPEventType", 0};
// Kept in Wex's "Club Defaults", the same section that kClubDefaults uses for chargeCode and
// scoring.
inline constexpr IntSetting kDefaultMasterpointTables{SettingsApp::Wex, "Club Defaults", "MPNumTables", 0};
// Default index 1, while kMasterpointScaleIndex in "Event Details" defaults to 0.
inline constexpr IntSetting kDefaultMasterpointScaleIndex{SettingsApp::Wex, "Club Defaults", "MPScaleIndex",
                                                          1};
// Reads 0 when nothing is stored.
inline constexpr IntSetting kDefaultMasterpointWinAward{SettingsApp::Wex, "Club Defaults", "MPWinAward", 0};
// Uses the "True"/"False" spelling, like the "Event Details" ticks.
inline constexpr FlagSetting kDefaultStratified{SettingsApp::Wex, "Club Defaults", "Stratified", false,
                                                "True",           "False"};

// Scoring entry
inline constexpr FlagSetting kMoveToNextTableAutomatically{
    SettingsApp::Vortell, "Scoring", "AutoBoard", false, "1", "0"};
// The scoring ticks are under Vortell with "1"/"0" and read clear by default.
inline constexpr FlagSetting kOmitTrailingZero{
    SettingsApp::Vortell, "Scoring", "NoTrailZeros", false, "1", "0"};
inline constexpr FlagSetting kOmitVulnerabilityCheck{
    SettingsApp::Vortell, "Scoring", "OmitVulCheck", false, "1", "0"};
inline constexpr FlagSetting kUsStyleScoreEntry{SettingsApp::Vortell, "Scoring", "USStyle", false, "1", "0"};
inline constexpr TextSetting kLastEnteredSection{SettingsApp::Vortell, "Scoring", "LastSection", ""};
// Reads 0 when nothing is stored.
inline constexpr IntSetting kLastEnteredSession{SettingsApp::Vortell, "Scoring", "LastSession", 0};
// Kept under Wex, unlike the scoring ticks above, which are under Vortell.
inline constexpr FlagSetting kMatchResultsBigScreen{
    SettingsApp::Wex, "MatchResults", "BigScreen", false, "1", "0"};
inline constexpr TextSetting kLastDealImportFolder{SettingsApp::Wex, "ImportDeal", "InitDir", ""};
// Reads 0 when nothing is stored.
inline constexpr IntSetting kDealImportType{SettingsApp::Wex, "ImportDeal", "optType", 0};

// The draw
inline constexpr FlagSetting kDanishDraw{SettingsApp::Wex, "Assigns", "Danish", false, "1", "0"};
// Reads clear by default.
inline constexpr FlagSetting kDrawKeepsStartSection{
    SettingsApp::Wex, "Assigns", "InSection", false, "1", "0"};
// The only draw tick that reads set when nothing is stored.
inline constexpr FlagSetting kDrawZigZag{SettingsApp::Wex, "Assigns", "ZigZag", true, "1", "0"};

// Players, names and the national organisation
inline constexpr TextSetting kNationalOrganisation{SettingsApp::Vortell, "Members", "NBO", "EBU"};
// Kept under Wex, while the other "Names" ticks are under Vortell, so the one section name refers
// to two places in the store.
inline constexpr FlagSetting kPidCheckOff{SettingsApp::Wex, "Names", "chkNBOInput", false, "1", "0"};
inline constexpr FlagSetting kNamesInAlphabeticalOrder{
    SettingsApp::Vortell, "Names", "chkAZOrder", false, "1", "0"};
// Reads set when nothing is stored.
inline constexpr FlagSetting kNamesInProperCase{
    SettingsApp::Vortell, "Names", "chkConvertPC", true, "1", "0"};
// Declared as an IntSetting, so it is read through getInt and not by the tick rule.
inline constexpr IntSetting kRoundOneLineup{SettingsApp::Vortell, "Names", "chkRound1Lineup", 0};
// Last-used folders are kept as text, so chooseFileKeepingFolder can take them directly.
inline constexpr TextSetting kLastNamesFolder{SettingsApp::Wex, "Names", "InitDir", ""};
inline constexpr TextSetting kLastMembersFolder{SettingsApp::Wex, "Members", "InitDirE", ""};
// Vortell's "Members" keys, from kNationalOrganisation on, share the section that
// kMemberListAddresses names, so clear(store, kMemberListAddresses) removes them as well.
inline constexpr TextSetting kLastMembersDatabaseFolder{SettingsApp::Vortell, "Members", "InitDirD", ""};
inline constexpr TextSetting kLastMembersPlayerFolder{SettingsApp::Vortell, "Members", "InitDirP", ""};
inline constexpr TextSetting kLastMembersXmlFolder{SettingsApp::Vortell, "Members", "InitDirX", ""};
// Same key as kLastMembersFolder but a different section, so the two values are independent.
inline constexpr TextSetting kLastAdminExportFolder{SettingsApp::Wex, "Admin", "InitDirE", ""};
inline constexpr FlagSetting kClubMembersOnly{
    SettingsApp::Vortell, "Members", "chkClubMembersOnly", false, "1", "0"};
inline constexpr FlagSetting kOmitNonMembers{
    SettingsApp::Vortell, "Members", "chkExcNonMembers", false, "1", "0"};
// This tick and the next read set when nothing is stored.
inline constexpr FlagSetting kReportChangesOnly{
    SettingsApp::Vortell, "Members", "chkReportOnly", true, "1", "0"};
inline constexpr FlagSetting kSetHandicaps{
    SettingsApp::Vortell, "Members", "chkSetHandicaps", true, "1", "0"};
// This tick and the next use "True"/"False"; nothing here stops both from being stored set.
inline constexpr FlagSetting kStratifyByGradeBand{
    SettingsApp::Vortell, "Members", "optGradeBand", false, "True", "False"};
inline constexpr FlagSetting kStratifyByRank{
    SettingsApp::Vortell, "Members", "optRank", false, "True", "False"};
// Defaults of 4, 7 and 10 for bands B, C and D.
inline constexpr IntSetting kGradeBandB{SettingsApp::Vortell, "Members", "GradeBandB", 4};
inline constexpr IntSetting kGradeBandC{SettingsApp::Vortell, "Members", "GradeBandC", 7};
inline constexpr IntSetting kGradeBandD{SettingsApp::Vortell, "Members", "GradeBandD", 10};
// Each of the three limits reads 0 when nothing is stored.
inline constexpr IntSetting kStratLimitB{SettingsApp::Vortell, "Members", "StratB", 0};
inline constexpr IntSetting kStratLimitC{SettingsApp::Vortell, "Members", "StratC", 0};
inline constexpr IntSetting kStratLimitD{SettingsApp::Vortell, "Members", "StratD", 0};
inline constexpr TextSetting kMemberServiceCaFile{SettingsApp::Vortell, "Members", "CAFile", ""};
inline constexpr TextSetting kEbuListPublished{SettingsApp::Vortell, "Members", "EBUTime", "2012-01-01"};
inline constexpr TextSetting kGradeServiceAddress{SettingsApp::Vortell, "Members", "GradeServiceAddress",
                                                  "https://www.ebu.co.uk"};
inline constexpr TextSetting kSeedEventCode{SettingsApp::Vortell, "Members", "SeedEventCode", "ST"};
// Reads 30 seconds when nothing is stored.
inline constexpr IntSetting kMemberServiceTimeoutSeconds{SettingsApp::Vortell, "Members",
                                                         "ServiceTimeoutSeconds", 30};
// Both ticks read set when nothing is stored.
inline constexpr FlagSetting kShowRank{SettingsApp::Vortell, "Properties", "Rank", true, "1", "0"};
inline constexpr FlagSetting kShowStrat{SettingsApp::Vortell, "Properties", "Strat", true, "1", "0"};

// Masterpoints and credit files
inline constexpr TextSetting kCreditFilePrefix{SettingsApp::Wex, "Masterpoints", "Prefix", "Zo"};
// Kept as text, so the stored characters come back unchanged.
inline constexpr TextSetting kCreditClubNumber{SettingsApp::Wex, "Masterpoints", "ClubNumber", ""};
inline constexpr TextSetting kCreditClubName{SettingsApp::Wex, "Masterpoints", "ClubName", ""};
inline constexpr TextSetting kCertificatePrefix{SettingsApp::Wex, "Masterpoints", "CertPrefix", ""};
inline constexpr TextSetting kLastRejectsFolder{SettingsApp::Wex, "Masterpoints", "InitDir", ""};
inline constexpr TextSetting kMasterpointOfficeAddress{SettingsApp::Wex, "Masterpoints", "OfficeAddress", ""};
// Kept in Vortell's "Email" section, apart from the other masterpoint settings under Wex.
inline constexpr TextSetting kMasterpointMailbox{SettingsApp::Vortell, "Email", "MPMailbox", ""};

// Mail
inline constexpr TextSetting kMailFrom{SettingsApp::Vortell, "Email", "FromAddress", ""};
inline constexpr TextSetting kMailServer{SettingsApp::Vortell, "Email", "SMTP", ""};
// Reads 25 when nothing is stored.
inline constexpr IntSetting kMailPort{SettingsApp::Vortell, "Email", "Port", 25};
inline constexpr TextSetting kMailUser{SettingsApp::Vortell, "Email", "UserName", ""};
inline constexpr FlagSetting kMailRemoteServer{
    SettingsApp::Vortell, "Email", "chkRemoteServer", false, "1", "0"};
inline constexpr FlagSetting kMailAuthorisation{
    SettingsApp::Vortell, "Email", "chkAuthorisation", false, "1", "0"};
inline constexpr FlagSetting kMailSsl{SettingsApp::Vortell, "Email", "chkSSL", false, "1", "0"};
// Its key holds no "password", so this tick alone does not make holdsPassword true.
inline constexpr FlagSetting kMailPlainPasswords{SettingsApp::Vortell, "Email", "PlainSMTP", false, "1", "0"};
// This tick and the next are under Wex's "EmailResults" and read set by default.
inline constexpr FlagSetting kMailMatchScores{
    SettingsApp::Wex, "EmailResults", "chkScorecards", true, "1", "0"};
inline constexpr FlagSetting kMailTravellers{
    SettingsApp::Wex, "EmailResults", "chkTravellers", true, "1", "0"};

// Internet, FTP and the results site
inline constexpr TextSetting kFtpServer{SettingsApp::Vortell, "FTP", "Server", ""};
inline constexpr TextSetting kFtpUser{SettingsApp::Vortell, "FTP", "User", ""};
inline constexpr TextSetting kFtpFolder{SettingsApp::Vortell, "FTP", "Folder", ""};
// Reads set when nothing is stored.
inline constexpr FlagSetting kFtpPassive{SettingsApp::Vortell, "FTP", "Passive", true, "1", "0"};
inline constexpr FlagSetting kHttpPlainPasswords{
    SettingsApp::Vortell, "Internet", "PlainHTTP", false, "1", "0"};
inline constexpr FlagSetting kFtpPlainPasswords{SettingsApp::Vortell, "FTP", "Plain", false, "1", "0"};
inline constexpr TextSetting kInternetTestAddress{SettingsApp::Vortell, "Internet", "TestAddress",
                                                  "https://www.example.com/"};
inline constexpr TextSetting kInternetCaFile{SettingsApp::Vortell, "Internet", "CAFile", ""};
inline constexpr TextSetting kBridgeWebsAddress{SettingsApp::Wex, "BridgeWebs", "Address",
                                                "https://www.bridgewebs.com/cgi-bin/bwx/api.cgi"};
inline constexpr TextSetting kBridgeWebsContactEmail{SettingsApp::Wex, "BridgeWebs", "ContactEmail",
                                                     "support@kestrova.org"};
inline constexpr TextSetting kBridgeWebsSite{SettingsApp::Wex, "BridgeWebs", "Site",
                                             "https://www.bridgewebs.com/cgi-bin/bwx/bw.cgi?club="};
// "Bridgewebs" differs only in case from the "BridgeWebs" section above; a store that matches as
// IniFile does treats them as one.
inline constexpr FlagSetting kBridgeWebsExcludeMasterpoints{
    SettingsApp::Wex, "Bridgewebs", "chkBWExcludeMPs", false, "1", "0"};
inline constexpr TextSetting kLastPropertiesXmlFolder{SettingsApp::Vortell, "Properties", "InitDirX", ""};
inline constexpr TextSetting kLastXmlFolder{SettingsApp::Wex, "XMLFolder", "InitDirX", ""};

// Reports and printing
inline constexpr TextSetting kPageTableColour{SettingsApp::Vortell, "Printer", "HTMTable", "#FFB0B0"};
// Colours are kept as "#RRGGBB" text and returned unchanged.
inline constexpr TextSetting kPageRowColour{SettingsApp::Vortell, "Printer", "HTMRow", "#EFEFEF"};
inline constexpr TextSetting kPageColumnColour{SettingsApp::Vortell, "Printer", "HTMCol", "#CFCFCF"};
inline constexpr TextSetting kPageBackgroundColour{SettingsApp::Vortell, "Printer", "HTMBgd", "#FFFFFF"};
inline constexpr TextSetting kMovementCardColour{SettingsApp::Vortell, "Printer", "MoveCardColor", "#96F5FF"};
inline constexpr TextSetting kPageRanksFont{SettingsApp::Vortell, "Printer", "HTMRanksFont", ""};
// The font sizes read 0 when nothing is stored.
inline constexpr IntSetting kPageRanksFontSize{SettingsApp::Vortell, "Printer", "HTMRanksFontSize", 0};
inline constexpr TextSetting kPageNormalFont{SettingsApp::Vortell, "Printer", "HTMNormalFont", ""};
inline constexpr IntSetting kPageNormalFontSize{SettingsApp::Vortell, "Printer", "HTMNormalFontSize", 0};
inline constexpr TextSetting kNotepadFont{SettingsApp::Vortell, "Printer", "NotePadFont", ""};
inline constexpr IntSetting kNotepadFontSize{SettingsApp::Vortell, "Printer", "NotePadFontSize", 0};
// Written through formatFixed with one decimal place.
inline constexpr NumberSetting kLeftMargin{SettingsApp::Vortell, "Printer", "LeftMargin", 0.0, 1};
// The four scroll settings each read 0 when nothing is stored.
inline constexpr IntSetting kScrollLines{SettingsApp::Vortell, "Printer", "ScrollLines", 0};
inline constexpr IntSetting kScrollSpeed{SettingsApp::Vortell, "Printer", "ScrollSpeed", 0};
inline constexpr IntSetting kScrollWaitSeconds{SettingsApp::Vortell, "Printer", "ScrollWaitS", 0};
inline constexpr IntSetting kScrollTimeSeconds{SettingsApp::Vortell, "Printer", "ScrollTimeS", 0};
// This and the next share Wex's "Printer" section with kReportFonts, so clear(store, kReportFonts)
// removes them too.
inline constexpr IntSetting kCheckSlipsPerPage{SettingsApp::Wex, "Printer", "CheckPerPage", 5};
inline constexpr IntSetting kAssignsPerPage{SettingsApp::Wex, "Printer", "AssignsPerPage", 50};

// Table-top units
inline constexpr TextSetting kUnitKind{SettingsApp::Vortell, "Bridgemate", "BridgeUnit", "Bridgemate"};
inline constexpr TextSetting kControlProgramFile{SettingsApp::Vortell, "Bridgemate", "BMFile", ""};
inline constexpr TextSetting kControlProgramVersion{SettingsApp::Vortell, "Bridgemate", "BMVersion",
                                                    "3.2.0.18"};
inline constexpr TextSetting kUnitWebHost{SettingsApp::Vortell, "Bridgemate", "HostName", ""};
inline constexpr TextSetting kUnitWebUser{SettingsApp::Vortell, "Bridgemate", "UserName", ""};
inline constexpr TextSetting kUnitWebPage{SettingsApp::Vortell, "Bridgemate", "WebPage", ""};
// decimals -1 is passed to formatFixed unchanged; how many places are written depends on that
// function.
inline constexpr NumberSetting kSimulatorRate{SettingsApp::Vortell, "Bridgemate", "SimulatorRate", 5.0, -1};
inline constexpr TextSetting kTabletNamesFile{SettingsApp::Vortell, "Bridgemate", "TabletNamesFile", ""};
/// How the units' reports are shown, one tick each, in UnitDisplay order: notepad, web table, scroll.
inline constexpr FlagSetting kUnitDisplayTicks[3] = {
    {SettingsApp::Vortell, "Bridgemate", "optNotepad", false, "1", "0"},
    {SettingsApp::Vortell, "Bridgemate", "optHTM", false, "1", "0"},
    {SettingsApp::Vortell, "Bridgemate", "optScroll", false, "1", "0"}};
// This and the five Wex "Settings" entries below share the section that kUnitOptions names, so
// clear(store, kUnitOptions) removes them too.
inline constexpr FlagSetting kUnitsTakeNamesFromControlProgram{
    SettingsApp::Wex, "Settings", "BM2BMPro", false, "1", "0"};
// Reads 3 when nothing is stored.
inline constexpr IntSetting kUnitNameSource{SettingsApp::Wex, "Settings", "BM2NameSource", 3};
// Kept as text, so leading zeros stay as stored.
inline constexpr TextSetting kDirectorPin{SettingsApp::Wex, "Settings", "BM2PINCode", "1234"};
inline constexpr FlagSetting kSectionLetters{SettingsApp::Wex, "Settings", "BMLetters", false, "1", "0"};
inline constexpr FlagSetting kHomeTableEntry{SettingsApp::Wex, "Settings", "HomeTableEntry", false, "1", "0"};
// Reads set when nothing is stored.
inline constexpr FlagSetting kPlayerNumberEntry{
    SettingsApp::Wex, "Settings", "MemberNumbers", true, "1", "0"};
// Kept under ControlProgram, the fixed name from settingsAppName, not under Vortell or Wex.
inline constexpr TextSetting kUnitPlayerDatabaseFolder{SettingsApp::ControlProgram, "Settings",
                                                       "BMPlayerDBLocation", ""};
// This application's ticks use "yes"/"no"; matching ignores case, so a stored "Yes" also reads
// set.
inline constexpr FlagSetting kControlProgramLoadsPlayerDatabase{
    SettingsApp::ControlProgram, "Settings", "ACBLscore_LoadPlayerDB", false, "yes", "no"};
inline constexpr FlagSetting kExternalUpdateReport{
    SettingsApp::ControlProgram, "Settings", "ExternalUpdateReport", true, "yes", "no"};
// Written as "Yes"/"No" with capitals, unlike the ticks above; reading ignores case either way.
inline constexpr FlagSetting kControlProgramOverridesOptions{
    SettingsApp::ControlProgram, "Settings", "OverrideDBSettings", false, "Yes", "No"};
// Text with an empty default, kept under the ControlProgram application.
inline constexpr TextSetting kControlProgramLogFolder{SettingsApp::ControlProgram, "Settings",
                                                      "LogFileLocation", ""};

/// The table-top units' options, one key per option (the club's own set is "ClubSettings").
inline constexpr SettingsSection kUnitOptions{SettingsApp::Wex, "Settings"};
/// The fonts of each kind of report ("RanksFont", "RanksFontSize", "RanksOrt", ...).
inline constexpr SettingsSection kReportFonts{SettingsApp::Wex, "Printer"};
/// The address of each NBO's member list ("MemberListAddressEBU", ...).
inline constexpr SettingsSection kMemberListAddresses{SettingsApp::Vortell, "Members"};

/// The four data files of the program folder's installation (events, boards, contracts, names).
inline constexpr FolderSetting kDataFiles[4] = {{"ChangeData", "EventsFile"},
                                                {"ChangeData", "BoardsFile"},
                                                {"ChangeData", "ContractsFile"},
                                                {"ChangeData", "NamesFile"}};

}  // namespace settings

}  // namespace kestrova::app
