/*
 * Keeps an INI document as an ordered list of sections, each an ordered list of key/value pairs.
 * parse fills the list from text and text() turns it back into text. get, set and the remove calls
 * reach sections through find, which matches names without regard to case. save hands the text to
 * writeFileAtomically, which writes a uniquely named temporary beside the target, syncs it and
 * renames it over the target. readIniValue and writeIniValue wrap a load and one call, and turn
 * any exception into an empty value or false; comments and blank lines read from a file are not
 * written back.
 */
#include "app/IniFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "platform/Platform.h"

namespace kestrova::app {

namespace fs = std::filesystem;

IniFile IniFile::parse(const std::string& text) {
    IniFile ini;
    std::istringstream in(text);
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        // Drops the carriage return of a CRLF line, so files with either line end give the same
        // keys and values.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        // A header that repeats an earlier one, even in another case, reopens that section instead
        // of adding a second one, so "[A]" and later "[a]" merge into one section.
        if (t.front() == '[' && t.back() == ']') {
            std::string name = trim(t.substr(1, t.size() - 2));
            current = ini.find(name);
            if (!current) {
                ini.sections_.push_back({name, {}});
                // current points into sections_; a later push_back may move the vector, but that
                // only happens here, where current is set again at once.
                current = &ini.sections_.back();
            }
            continue;
        }
        auto eq = t.find('=');
        // Lines without '=' are dropped, and so are key lines that come before the first header.
        if (eq == std::string::npos || !current) continue;
        std::string key = trim(t.substr(0, eq));
        std::string value = trim(t.substr(eq + 1));
        // A key repeated within a section keeps its first position and spelling but takes the last
        // value: "a=1" then "A=2" gives a=2.
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const auto& e) { return iequals(e.first, key); });
        if (it != current->entries.end())
            it->second = value;
        else
            current->entries.emplace_back(key, value);
    }
    return ini;
}

IniFile IniFile::load(const fs::path& path) {
    std::error_code ec;
    // An error while checking (ec set) also makes exists false, so it gives an empty document
    // rather than an exception.
    if (!fs::exists(path, ec)) return {};
    // Opened in binary, so that line ends reach parse unchanged and its '\r' stripping handles
    // them.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("Cannot read settings file " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

IniFile::Section* IniFile::find(const std::string& name) {
    for (auto& s : sections_)
        if (iequals(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const std::string& name) const {
    for (auto& s : sections_)
        if (iequals(s.name, name)) return &s;
    return nullptr;
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
    const Section* s = find(section);
    if (!s) return std::nullopt;
    for (auto& [k, v] : s->entries)
        if (iequals(k, key)) return v;
    return std::nullopt;
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = find(section);
    // A missing section is added at the end, under the spelling passed in.
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    for (auto& [k, v] : s->entries)
        if (iequals(k, key)) {
            v = value;
            return;
        }
    s->entries.emplace_back(key, value);
}

bool IniFile::removeKey(const std::string& section, const std::string& key) {
    Section* s = find(section);
    if (!s) return false;
    auto it = std::find_if(s->entries.begin(), s->entries.end(),
                           [&](const auto& e) { return iequals(e.first, key); });
    if (it == s->entries.end()) return false;
    s->entries.erase(it);
    return true;
}

bool IniFile::removeSection(const std::string& section) {
    auto it = std::remove_if(sections_.begin(), sections_.end(),
                             [&](const Section& s) { return iequals(s.name, section); });
    // remove_if moves every section with a matching name to the tail, and all of them are erased,
    // not only the first.
    if (it == sections_.end()) return false;
    sections_.erase(it, sections_.end());
    return true;
}

std::string IniFile::text() const {
    std::string out;
    for (auto& s : sections_) {
        // Each section is followed by a blank line, so written text ends with one; an empty
        // document gives an empty string.
        out += "[" + s.name + "]\n";
        for (auto& [k, v] : s.entries) out += k + "=" + v + "\n";
        out += "\n";
    }
    return out;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

/// A temporary name beside `path` that no other writer of it uses: this process's id and a count.
fs::path temporaryBeside(const fs::path& path) {
    // count keeps names apart within one process; process, drawn once from two random_device
    // words, keeps names apart across processes.
    static std::atomic<unsigned> count{0};
    static const unsigned long long process = [] {
        std::random_device rd;
        return (static_cast<unsigned long long>(rd()) << 32) | rd();
    }();
    char suffix[64];
    // Example: with process 0x1f, the third call for "settings.ini" gives "settings.ini.1f-2.tmp",
    // because count++ hands out 0, 1, 2.
    std::snprintf(suffix, sizeof suffix, ".%llx-%u.tmp", process, count++);
    fs::path tmp = path;
    tmp += suffix;
    return tmp;
}

}  // namespace

void writeFileAtomically(const fs::path& path, const std::string& bytes, bool ownerOnly) {
    std::error_code ec;
    // A failure to create folders is ignored here; a missing folder then shows up as createFile
    // failing below.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = temporaryBeside(path);
    bool written = false;
    {
        std::unique_ptr<std::FILE, FileCloser> out(platform::createFile(tmp, ownerOnly));
        if (!out) throw FileError("Cannot write file " + path.string());
        // A short write and a failed sync both count as failure; && skips the sync after a short
        // write.
        written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size() &&
                  platform::syncFile(out.get());
    }
    if (!written) {
        fs::remove(tmp, ec);
        throw FileError("Cannot write file " + path.string());
    }
    // rename replaces the target when it exists; if the rename fails, the temporary is removed so
    // that no stray file stays beside the target.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw FileError("Cannot replace file " + path.string());
    }
    // The new file is in place and its bytes are on the disk; a folder that cannot be synced leaves
    // only the rename's survival of a power cut unsure, which is no reason to call the save failed.
    (void)platform::syncFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
}

void IniFile::save(const fs::path& path, bool ownerOnly) const {
    writeFileAtomically(path, text(), ownerOnly);
}

// Matches "password" anywhere in the lowered key, so "ClubPassword" counts; a value of spaces only
// does not.
bool IniFile::holdsPassword() const {
    for (const auto& s : sections_)
        for (const auto& [k, v] : s.entries)
            if (toLower(k).find("password") != std::string::npos && !trim(v).empty()) return true;
    return false;
}

std::string readIniValue(const std::string& section, const std::string& key, const fs::path& file) {
    try {
        auto v = IniFile::load(file).get(section, key);
        if (!v) return {};
        // Keeps at most the first 255 bytes; a shorter value is returned whole.
        return v->substr(0, 255);
    } catch (const std::exception&) {
        return {};
    }
}

bool writeIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const fs::path& file) {
    try {
        // A missing file loads empty, so the first write creates a file with just this section and
        // key; a rewrite keeps the other sections but drops their comments.
        IniFile ini = IniFile::load(file);
        ini.set(section, key, value);
        ini.save(file);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kestrova::app
