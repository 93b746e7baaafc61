#pragma once
// A plain INI file: [section] headers and key=value lines. Section and key names compare without
// regard to case; the order of sections and keys is kept when the file is written back.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::app {

class IniFile {
  public:
    IniFile() = default;

    /// Loads `path`; a missing file gives an empty document. Throws FileError when it cannot be read.
    static IniFile load(const std::filesystem::path& path);
    static IniFile parse(const std::string& text);

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    bool removeKey(const std::string& section, const std::string& key);
    /// Removes a whole section; false when there was none.
    bool removeSection(const std::string& section);
    bool empty() const { return sections_.empty(); }

    /// True when a key whose name holds "password" (in any case) has a value.
    bool holdsPassword() const;

    std::string text() const;
    /// Writes the whole file through a temporary beside it; throws FileError on failure. With
    /// `ownerOnly` the file is readable by its owner alone.
    void save(const std::filesystem::path& path, bool ownerOnly = false) const;

  private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> sections_;
    Section* find(const std::string& name);
    const Section* find(const std::string& name) const;
};

/// Value of `key` in `section` of the INI file `file`, or empty when missing; at most 255 characters.
std::string readIniValue(const std::string& section, const std::string& key,
                         const std::filesystem::path& file);
/// Writes `key`=`value` into `section` of `file`; true on success.
bool writeIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::filesystem::path& file);

/// Writes `bytes` to `path` through a temporary file of its own (no other writer shares its name),
/// forced to the disk before the rename, so a reader never sees half of it, nor a crash leaves half.
/// With `ownerOnly` the file is readable and writable by its owner alone from the start.
void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, bool ownerOnly = false);

}  // namespace kestrova::app
