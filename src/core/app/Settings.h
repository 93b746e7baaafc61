#pragma once
// The per-user settings store: text values addressed by application, section and key.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace kestrova::app {

class IniFile;

/// The two fixed application names; the third is the program folder's path itself.
inline constexpr const char* kVortell = "Vortell";
inline constexpr const char* kWex = "Wex";

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    /// The stored text, or `defaultValue` when the key is missing.
    virtual std::string get(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& defaultValue = "") const = 0;
    virtual void save(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) = 0;
    /// Removes every setting of `app`.
    virtual void deleteApplication(const std::string& app) = 0;
    /// Removes every setting of one section of `app`.
    virtual void deleteSection(const std::string& app, const std::string& section) = 0;

    // Typed conveniences over the text forms. getInt reads "True"/"False" as -1/0 and a number to the
    // nearest whole one; a missing value, or one that is no number an int holds, gives the default.
    int getInt(const std::string& app, const std::string& section, const std::string& key,
               int defaultValue) const;
    double getDouble(const std::string& app, const std::string& section, const std::string& key,
                     double defaultValue) const;
    bool getBool(const std::string& app, const std::string& section, const std::string& key,
                 bool defaultValue) const;
    void saveInt(const std::string& app, const std::string& section, const std::string& key, long value);
    void saveBool(const std::string& app, const std::string& section, const std::string& key, bool value);
};

/// One INI file per application in a folder: "<folder>/<app>.ini". Application names map to file names
/// one to one: letters, digits and "-" stay, every other byte becomes "_" and two hex digits (the
/// program folder "/srv/a_b" is "_2Fsrv_2Fa_5Fb.ini"); a name too long for one file name is split into
/// folders.
///
/// Files of earlier versions replaced every such byte by a plain "_", so "/srv/a_b" and "/srv/a/b"
/// shared a file. Such a file is still read, until the application's own file is written, when it is
/// unambiguous: no other folder on disk and no name of the present form maps to it.
class IniSettingsStore : public SettingsStore {
  public:
    explicit IniSettingsStore(std::filesystem::path folder);
    std::string get(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& defaultValue = "") const override;
    void save(const std::string& app, const std::string& section, const std::string& key,
              const std::string& value) override;
    void deleteApplication(const std::string& app) override;
    void deleteSection(const std::string& app, const std::string& section) override;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path fileFor(const std::string& app) const;
    /// The file an earlier version kept `app` in.
    std::filesystem::path earlierFileFor(const std::string& app) const;

  private:
    /// Writes `ini` as the file of `app`: one holding a password readable by its owner alone, in a
    /// folder only its owner can enter.
    void write(const IniFile& ini, const std::string& app) const;
    /// The file `app` is read from: its own, else its earlier file when that is unambiguous, else
    /// its own (missing) file.
    std::filesystem::path readFileFor(const std::string& app) const;
    std::optional<std::filesystem::path> adoptableEarlierFile(const std::string& app) const;

    std::filesystem::path folder_;
    mutable std::map<std::string, std::optional<std::filesystem::path>> earlier_;
};

/// Settings kept in memory only (tests and throw-away runs).
class MemorySettingsStore : public SettingsStore {
  public:
    std::string get(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& defaultValue = "") const override;
    void save(const std::string& app, const std::string& section, const std::string& key,
              const std::string& value) override;
    void deleteApplication(const std::string& app) override;
    void deleteSection(const std::string& app, const std::string& section) override;

  private:
    std::map<std::string, std::string> values_;
    static std::string fullKey(const std::string& app, const std::string& section, const std::string& key);
};

}  // namespace kestrova::app
