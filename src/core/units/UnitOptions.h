#pragma once
// The options of the table-top units: what they show, what the players enter and what the director
// may do. Each is a key under Wex/"Settings", a tick stored as "0" or "1", a list as the index of its
// entry, the PIN as its text. The unit database's Settings table is filled from them.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "units/UnitDatabase.h"

namespace kestrova::units {

enum class OptionKind { Tick, List, Pair, Text };

struct UnitOption {
    std::string tab;      ///< "Bridgemate" or "Bridgemate II"
    std::string group;    ///< the frame it sits in ("" when none)
    std::string caption;  ///< the control's caption ("" for an unlabelled list)
    std::string key;
    OptionKind kind = OptionKind::Tick;
    std::vector<std::string> entries;  ///< a list's entries, a pair's two captions
    std::string defaultValue;          ///< shown when the key is absent
    std::optional<std::string> swiss;  ///< "Restore EBU Swiss Teams Defaults" (none: left unchanged)
    bool saved = true;                 ///< written by the save of the options and to the club defaults
    bool alwaysOff = false;            ///< shown unticked and disabled
};

/// Every option, in screen order. `nbo` names the NBO in the Name Source list.
std::vector<UnitOption> unitOptions(const std::string& nbo);
const UnitOption* findOption(const std::vector<UnitOption>& options, const std::string& key);

using OptionValues = std::map<std::string, std::string>;

/// The value of every option as the screen shows it on opening (`section` "Settings"), or on
/// "Restore Options to Club Defaults" (`section` "ClubSettings": score recap shown automatically by
/// default, External Update Report from "Settings"). The always-off boxes read unticked on opening.
OptionValues loadOptions(const app::SettingsStore& settings, const std::string& nbo,
                         const std::string& section = "Settings");
/// An option stored in a form its control cannot take.
class UnreadableOption : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The options of Wex/`section` as loadOptions gives them, each stored value checked: a tick or a
/// choice of two reads 0 or 1 (also -1, True and False), a list the number of one of its entries.
/// A value that does not read deletes the whole section, so that every option has its default next
/// time, and throws UnreadableOption naming it.
OptionValues readStoredOptions(app::SettingsStore& settings, const std::string& nbo,
                               const std::string& section = "Settings");

/// Puts the Swiss Teams values on `values`; options without one are left as they are.
void restoreSwissDefaults(OptionValues& values, const std::string& nbo);
/// The refusal of `value` for option `key` ("" when it may be stored): a tick or pair takes 0 or 1, a
/// list the index of an entry, the PIN four characters at most.
std::string checkOptionValue(const std::vector<UnitOption>& options, const std::string& key,
                             const std::string& value);
/// Writes every saved option to Wex/`section` ("Settings" or "ClubSettings"); with "Settings" also
/// tells the control program not to override them ("RFCM"/"Settings"/"OverrideDBSettings" = "No").
void saveOptions(app::SettingsStore& settings, const OptionValues& values, const std::string& nbo,
                 const std::string& section = "Settings");
/// Writes the two options kept apart (BM2BMPro, BMLetters) and the control program's
/// "ExternalUpdateReport" ("yes" or "no").
void saveFinalOptions(app::SettingsStore& settings, const OptionValues& values);

/// The one row of the Settings table, from the stored options (each field with its own default).
Row settingsRow(const app::SettingsStore& settings);

/// The two information labels of the units screen: how player numbers are handled, and where the
/// control program takes names from.
struct NameSourceLabels {
    std::string numbers;
    std::string source;
};
NameSourceLabels nameSourceLabels(const app::SettingsStore& settings, const std::string& nbo);

/// Whether dotted version `version` is at least `least`, the parts compared as numbers from the left.
bool versionAtLeast(const std::string& version, const std::string& least);

}  // namespace kestrova::units
