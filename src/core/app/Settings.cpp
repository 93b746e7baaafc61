#include "app/Settings.h"

#include <cctype>
#include <cmath>

#include "app/IniFile.h"
#include "app/TextUtil.h"
#include "platform/Platform.h"

namespace kestrova::app {

namespace fs = std::filesystem;

int SettingsStore::getInt(const std::string& app, const std::string& section, const std::string& key,
                          int defaultValue) const {
    std::string t = get(app, section, key, "");
    if (trim(t).empty()) return defaultValue;
    std::string l = toLower(trim(t));
    if (l == "true") return -1;
    if (l == "false") return 0;
    // A number no int holds is no reading of an int: the default, not a number wrapped around.
    if (auto d = parseDouble(t); d && *d > -2147483648.5 && *d < 2147483647.5)
        return static_cast<int>(std::lround(*d));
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

namespace {

bool keptAsIs(unsigned char c) { return std::isalnum(c) || c == '-'; }

/// The escaped form of an application name; "_" always starts an escape, so no two names share it.
std::string escapedName(const std::string& app) {
    static const char* hex = "0123456789ABCDEF";
    std::string name;
    for (unsigned char c : app) {
        if (keptAsIs(c)) {
            name += static_cast<char>(c);
        } else {
            name += '_';
            name += hex[c >> 4];
            name += hex[c & 15];
        }
    }
    return name;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

/// True when `stem` is what escapedName gives for some name.
bool isEscapedName(const std::string& stem) {
    for (size_t i = 0; i < stem.size(); ++i) {
        if (keptAsIs(static_cast<unsigned char>(stem[i]))) continue;
        if (stem[i] != '_' || i + 2 >= stem.size() || !isHexDigit(stem[i + 1]) || !isHexDigit(stem[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

/// The name an earlier version gave a file: bytes other than letters, digits, "-", "_", "." and " "
/// became "_", then leading "." and "_" were dropped.
std::string earlierStem(const std::string& app) {
    std::string name;
    for (unsigned char c : app) {
        bool ok = std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ' ';
        name += ok ? static_cast<char>(c) : '_';
    }
    while (!name.empty() && (name.front() == '.' || name.front() == '_')) name.erase(0, 1);
    return name.empty() ? "settings" : name;
}

/// Collects the folders under `onDisk` (shown as `shown`, the way a program folder is named) whose
/// earlier file name is `stem`. Only folders whose name is a prefix of it are entered. `budget` bounds
/// the entries looked at; false when it ran out.
bool findEarlierNamed(const fs::path& shown, const fs::path& onDisk, const std::string& stem,
                      std::vector<fs::path>& found, int& budget) {
    std::error_code ec;
    fs::directory_iterator it(onDisk, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (--budget < 0) return false;
        if (!it->is_directory(ec)) continue;
        fs::path name = shown / it->path().filename();
        std::string mapped = earlierStem(name.string());
        if (mapped == stem) found.push_back(it->path());
        // The separator after a folder became "_" too.
        if (stem.size() > mapped.size() + 1 && stem.compare(0, mapped.size(), mapped) == 0 &&
            stem[mapped.size()] == '_' && !findEarlierNamed(name, it->path(), stem, found, budget))
            return false;
    }
    return true;
}

}  // namespace

IniSettingsStore::IniSettingsStore(fs::path folder) : folder_(std::move(folder)) {}

fs::path IniSettingsStore::fileFor(const std::string& app) const {
    // A file name holds at most 255 bytes; a longer name goes into folders of the first pieces.
    constexpr size_t kPiece = 200;
    std::string name = escapedName(app);
    fs::path file = folder_;
    while (name.size() > kPiece) {
        file /= name.substr(0, kPiece);
        name.erase(0, kPiece);
    }
    return file / (name + ".ini");
}

fs::path IniSettingsStore::earlierFileFor(const std::string& app) const {
    return folder_ / (earlierStem(app) + ".ini");
}

std::optional<fs::path> IniSettingsStore::adoptableEarlierFile(const std::string& app) const {
    auto known = earlier_.find(app);
    if (known != earlier_.end()) return known->second;
    std::optional<fs::path>& decided = earlier_[app];
    fs::path file = earlierFileFor(app);
    std::string stem = file.stem().string();
    std::error_code ec;
    // A name of the present form may be another application's own file ("Wex" for ".Wex").
    if (file == fileFor(app) || isEscapedName(stem) || !fs::is_regular_file(file, ec)) return decided;
    // Another folder that an earlier version named alike may have written it: the program folders
    // "/srv/a_b" and "/srv/a/b" shared "srv_a_b.ini".
    std::vector<fs::path> folders;
    int budget = 20000;
    fs::path named(app);
    if (named.is_absolute()) {
        if (!findEarlierNamed(named.root_path(), named.root_path(), stem, folders, budget)) return decided;
    } else {
        fs::path here = fs::current_path(ec);
        if (!ec && !findEarlierNamed(fs::path(), here, stem, folders, budget)) return decided;
    }
    for (const auto& f : folders)
        if (!fs::equivalent(f, named, ec)) return decided;
    decided = file;
    return decided;
}

fs::path IniSettingsStore::readFileFor(const std::string& app) const {
    fs::path own = fileFor(app);
    std::error_code ec;
    if (fs::exists(own, ec)) return own;
    return adoptableEarlierFile(app).value_or(own);
}

std::string IniSettingsStore::get(const std::string& app, const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const {
    try {
        auto v = IniFile::load(readFileFor(app)).get(section, key);
        return v ? *v : defaultValue;
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void IniSettingsStore::save(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) {
    // The first save of an application read from its earlier file carries that file's settings over.
    IniFile ini = IniFile::load(readFileFor(app));
    // A value is kept on one line; line breaks would end it early on reading.
    ini.set(section, key, replaceAll(replaceAll(value, "\r", " "), "\n", " "));
    write(ini, app);
}

void IniSettingsStore::write(const IniFile& ini, const std::string& app) const {
    const fs::path file = fileFor(app);
    // A file that holds a password is for its owner's eyes only, and so is the folder it is in.
    const bool secret = ini.holdsPassword();
    ini.save(file, secret);
    if (!secret) return;
    for (fs::path f = file.parent_path(); !f.empty(); f = f.parent_path()) {
        (void)platform::restrictFolderToOwner(f);
        if (f == folder_ || f == f.parent_path()) break;
    }
}

void IniSettingsStore::deleteApplication(const std::string& app) {
    std::error_code ec;
    // An earlier file read for the application holds its settings too.
    if (auto earlier = adoptableEarlierFile(app)) fs::remove(*earlier, ec);
    earlier_.erase(app);
    fs::remove(fileFor(app), ec);
}

void IniSettingsStore::deleteSection(const std::string& app, const std::string& section) {
    IniFile ini = IniFile::load(readFileFor(app));
    if (ini.removeSection(section)) write(ini, app);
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

void MemorySettingsStore::deleteSection(const std::string& app, const std::string& section) {
    const std::string prefix = toLower(app) + "\x1f" + toLower(section) + "\x1f";
    for (auto it = values_.begin(); it != values_.end();)
        it = it->first.rfind(prefix, 0) == 0 ? values_.erase(it) : std::next(it);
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
