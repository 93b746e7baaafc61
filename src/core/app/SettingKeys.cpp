/*
 * Carries out reads and writes of declared settings: each declaration's SettingsApp becomes its
 * stored application name, which goes to SettingsStore with the section and key. Text and numbers
 * use the store's typed get and save calls with the declared default. Ticks are read as raw text
 * and judged by flagValue, and are written as the declaration's own on or off text.
 */
#include "app/SettingKeys.h"

#include "app/TextUtil.h"

namespace kestrova::app {

// ControlProgram and ScoringLink have fixed names here; Vortell and Wex take theirs from kVortell
// and kWex.
const char* settingsAppName(SettingsApp app) {
    switch (app) {
        case SettingsApp::Vortell:
            return kVortell;
        case SettingsApp::Wex:
            return kWex;
        case SettingsApp::ControlProgram:
            return "RFCM";
        case SettingsApp::ScoringLink:
            return "Software\\Tremark Forlag AB\\Kobar";
    }
    // A value outside the four cases falls back to the Wex name.
    return kWex;
}

std::string read(const SettingsStore& store, const TextSetting& setting) {
    return read(store, setting, setting.fallback);
}

std::string read(const SettingsStore& store, const TextSetting& setting, const std::string& fallback) {
    return store.get(settingsAppName(setting.app), setting.section, setting.key, fallback);
}

int read(const SettingsStore& store, const IntSetting& setting) {
    return read(store, setting, setting.fallback);
}

int read(const SettingsStore& store, const IntSetting& setting, int fallback) {
    return store.getInt(settingsAppName(setting.app), setting.section, setting.key, fallback);
}

double read(const SettingsStore& store, const NumberSetting& setting) {
    return read(store, setting, setting.fallback);
}

double read(const SettingsStore& store, const NumberSetting& setting, double fallback) {
    return store.getDouble(settingsAppName(setting.app), setting.section, setting.key, fallback);
}

// Order matters: the declaration's own texts are tried before textBool, so with on "yes" a stored
// " YES " reads set, and blank text gives the default without reaching textBool.
bool flagValue(const std::string& text, const FlagSetting& setting) {
    const std::string t = trim(text);
    if (t.empty()) return setting.fallback;
    if (iequals(t, setting.on)) return true;
    if (iequals(t, setting.off)) return false;
    return textBool(t, setting.fallback);
}

bool read(const SettingsStore& store, const FlagSetting& setting) {
    // Passes "" as the store default, so that a missing key reaches flagValue as blank and gives
    // the declared default.
    return flagValue(store.get(settingsAppName(setting.app), setting.section, setting.key, ""), setting);
}

// FolderSettings have no app; the caller supplies programApp, and the default is always empty.
std::string read(const SettingsStore& store, const std::string& programApp, const FolderSetting& setting) {
    return store.get(programApp, setting.section, setting.key, "");
}

// Returns the raw text without getInt's reading, so a caller can tell a missing value from one
// that reads as the default.
std::string storedText(const SettingsStore& store, const IntSetting& setting) {
    return store.get(settingsAppName(setting.app), setting.section, setting.key, "");
}

std::string settingPath(const FlagSetting& setting) {
    // Example: kMailPlainPasswords gives the Vortell name followed by "/Email/PlainSMTP".
    return std::string(settingsAppName(setting.app)) + "/" + setting.section + "/" + setting.key;
}

void write(SettingsStore& store, const TextSetting& setting, const std::string& value) {
    store.save(settingsAppName(setting.app), setting.section, setting.key, value);
}

void write(SettingsStore& store, const IntSetting& setting, long value) {
    store.saveInt(settingsAppName(setting.app), setting.section, setting.key, value);
}

void write(SettingsStore& store, const NumberSetting& setting, double value) {
    // The value is turned into text by formatFixed with the declaration's decimals, then saved as
    // text.
    store.save(settingsAppName(setting.app), setting.section, setting.key,
               formatFixed(value, setting.decimals));
}

void write(SettingsStore& store, const FlagSetting& setting, bool value) {
    // Writes the declaration's own spelling, so a "True"/"False" tick keeps that form in the file.
    store.save(settingsAppName(setting.app), setting.section, setting.key, value ? setting.on : setting.off);
}

void write(SettingsStore& store, const std::string& programApp, const FolderSetting& setting,
           const std::string& value) {
    store.save(programApp, setting.section, setting.key, value);
}

std::string read(const SettingsStore& store, const SettingsSection& section, const std::string& key,
                 const std::string& fallback) {
    return store.get(settingsAppName(section.app), section.section, key, fallback);
}

int readInt(const SettingsStore& store, const SettingsSection& section, const std::string& key,
            int fallback) {
    return store.getInt(settingsAppName(section.app), section.section, key, fallback);
}

void write(SettingsStore& store, const SettingsSection& section, const std::string& key,
           const std::string& value) {
    store.save(settingsAppName(section.app), section.section, key, value);
}

void clear(SettingsStore& store, const SettingsSection& section) {
    // Removes the whole section, including keys declared elsewhere that live in it.
    store.deleteSection(settingsAppName(section.app), section.section);
}

// Clearing writes an empty text through the store instead of deleting the key.
void clear(SettingsStore& store, const TextSetting& setting) { write(store, setting, std::string()); }
// Saves "" as text, because saveInt takes only a number.
void clear(SettingsStore& store, const IntSetting& setting) {
    store.save(settingsAppName(setting.app), setting.section, setting.key, "");
}
void clear(SettingsStore& store, const NumberSetting& setting) {
    store.save(settingsAppName(setting.app), setting.section, setting.key, "");
}

}  // namespace kestrova::app
