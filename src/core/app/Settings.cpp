#include "app/Settings.h"

#include <cctype>
#include <cmath>

#include "app/IniFile.h"
#include "app/TextUtil.h"

namespace kestrova::app {

namespace fs = std::filesystem;

int SettingsStore::getInt(const std::string& app, const std::string& section, const std::string& key,
                          int defaultValue) const {
    std::string t = get(app, section, key, "");
    if (trim(t).empty()) return defaultValue;
    std::string l = toLower(trim(t));
    if (l == "true") return -1;
    if (l == "false") return 0;
    if (auto d = parseDouble(t)) return static_cast<int>(std::lround(*d));
    return defaultValue;
}

double SettingsStore::getDouble(const std::string& app, const std::string& section, const std::string& key,
                                double defaultValue) const {
    if (auto d = parseDouble(get(app, section, key, ""))) return *d;
    return defaultValue;
}

bool SettingsStore::getBool(const std::string& app, const std::string& section, const std::string& key,
                            bool defaultValue) const {
    std::string t = get(app, section, key, "");
    if (trim(t).empty()) return defaultValue;
    return textBool(t, defaultValue);
}

void SettingsStore::saveInt(const std::string& app, const std::string& section, const std::string& key,
                            long value) {
    save(app, section, key, std::to_string(value));
}

void SettingsStore::saveBool(const std::string& app, const std::string& section, const std::string& key,
                             bool value) {
    save(app, section, key, boolText(value));
}

IniSettingsStore::IniSettingsStore(fs::path folder) : folder_(std::move(folder)) {}

fs::path IniSettingsStore::fileFor(const std::string& app) const {
    std::string name;
    for (char c : app) {
        bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ' ';
        name += ok ? c : '_';
    }
    while (!name.empty() && (name.front() == '.' || name.front() == '_')) name.erase(0, 1);
    if (name.empty()) name = "settings";
    return folder_ / (name + ".ini");
}

std::string IniSettingsStore::get(const std::string& app, const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const {
    try {
        auto v = IniFile::load(fileFor(app)).get(section, key);
        return v ? *v : defaultValue;
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void IniSettingsStore::save(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) {
    IniFile ini = IniFile::load(fileFor(app));
    // A value is kept on one line; line breaks would end it early on reading.
    ini.set(section, key, replaceAll(replaceAll(value, "\r", " "), "\n", " "));
    ini.save(fileFor(app));
}

void IniSettingsStore::deleteApplication(const std::string& app) {
    std::error_code ec;
    fs::remove(fileFor(app), ec);
}

std::string MemorySettingsStore::fullKey(const std::string& app, const std::string& section,
                                         const std::string& key) {
    return toLower(app) + "\x1f" + toLower(section) + "\x1f" + toLower(key);
}

std::string MemorySettingsStore::get(const std::string& app, const std::string& section,
                                     const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(fullKey(app, section, key));
    return it == values_.end() ? defaultValue : it->second;
}

void MemorySettingsStore::save(const std::string& app, const std::string& section, const std::string& key,
                               const std::string& value) {
    values_[fullKey(app, section, key)] = value;
}

void MemorySettingsStore::deleteApplication(const std::string& app) {
    std::string prefix = toLower(app) + "\x1f";
    for (auto it = values_.begin(); it != values_.end();) {
        if (it->first.rfind(prefix, 0) == 0)
            it = values_.erase(it);
        else
            ++it;
    }
}

}  // namespace kestrova::app
