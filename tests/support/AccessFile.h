#pragma once
// Access (Jet 4) files for the tests of the Access reader, written at test time by
// tests/support/make_jet4.py from a description of their tables.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "support/Tools.h"
#include "units/UnitDatabase.h"
#include "units/UnitSchema.h"

namespace kestrova::test {

/// A cell: Null, a whole number, a real number, Yes/No or text (a Date/Time as "yyyy-mm-dd hh:mm:ss",
/// "yyyy-mm-dd" or a time of day alone "hh:mm:ss").
using JetCell = std::variant<std::monostate, long long, double, bool, std::string>;

struct JetColumn {
    std::string name;
    /// "Yes/No", "Byte", "Integer", "Long", "Counter", "Single", "Double", "Date/Time", "Text", "Memo"
    std::string type;
    int size = 0;  ///< Text: the most characters
};

struct JetTable {
    std::string name;
    std::vector<JetColumn> columns;
    std::vector<std::vector<JetCell>> rows;  ///< a cell per column, in column order
};

namespace jet_detail {

inline std::string quotedJson(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

inline std::string cellJson(const JetCell& c) {
    if (std::holds_alternative<long long>(c)) return std::to_string(std::get<long long>(c));
    if (std::holds_alternative<double>(c)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(c));
        return buf;
    }
    if (std::holds_alternative<bool>(c)) return std::get<bool>(c) ? "true" : "false";
    if (std::holds_alternative<std::string>(c)) return quotedJson(std::get<std::string>(c));
    return "null";
}

}  // namespace jet_detail

/// The columns of one of the program's unit tables as an Access file holds them: an auto-increment
/// field a Counter, a Text of no given length a Memo.
inline std::vector<JetColumn> jetColumns(const units::TableDef& t) {
    std::vector<JetColumn> out;
    for (const auto& f : t.fields) {
        switch (f.type) {
            case units::FieldType::Boolean:
                out.push_back({f.name, "Yes/No"});
                break;
            case units::FieldType::Integer:
                out.push_back({f.name, "Integer"});
                break;
            case units::FieldType::Long:
                out.push_back({f.name, f.autoIncrement ? "Counter" : "Long"});
                break;
            case units::FieldType::DateTime:
                out.push_back({f.name, "Date/Time"});
                break;
            case units::FieldType::Text:
                out.push_back(f.length > 0 ? JetColumn{f.name, "Text", f.length} : JetColumn{f.name, "Memo"});
                break;
        }
    }
    return out;
}

/// The unit table `name` of the program's schema with `rows` given by field name; a field a row
/// leaves out is Null (No for Yes/No).
inline JetTable unitJetTable(const std::string& name,
                             const std::vector<std::map<std::string, JetCell>>& rows = {}) {
    for (const auto& t : units::unitTables(false)) {
        if (t.name != name) continue;
        JetTable out{t.name, jetColumns(t), {}};
        for (const auto& cells : rows) {
            std::vector<JetCell> row;
            for (const auto& c : out.columns) {
                auto it = cells.find(c.name);
                row.push_back(it != cells.end() ? it->second : JetCell{});
            }
            out.rows.push_back(std::move(row));
        }
        return out;
    }
    throw std::logic_error("no unit table " + name);
}

/// Writes the Access file `file` holding `tables`; throws when the writer refuses the description.
inline void writeJetFile(const std::filesystem::path& file, const std::vector<JetTable>& tables) {
    std::string json = "{\"tables\": [";
    for (size_t t = 0; t < tables.size(); ++t) {
        const auto& table = tables[t];
        json += (t ? ",\n" : "\n") + std::string("{\"name\": ") + jet_detail::quotedJson(table.name) +
                ", \"columns\": [";
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const auto& c = table.columns[i];
            json += (i ? ", " : "") + std::string("{\"name\": ") + jet_detail::quotedJson(c.name) +
                    ", \"type\": " + jet_detail::quotedJson(c.type);
            if (c.size > 0) json += ", \"size\": " + std::to_string(c.size);
            json += "}";
        }
        json += "], \"rows\": [";
        for (size_t r = 0; r < table.rows.size(); ++r) {
            json += r ? ",\n[" : "\n[";
            for (size_t i = 0; i < table.rows[r].size(); ++i)
                json += (i ? ", " : "") + jet_detail::cellJson(table.rows[r][i]);
            json += "]";
        }
        json += "]}";
    }
    json += "]}\n";
    const auto description = file.parent_path() / (file.filename().string() + ".json");
    std::ofstream(description, std::ios::binary) << json;
    const auto script = testData().parent_path() / "support" / "make_jet4.py";
    const auto run = runTool(std::string(KESTROVA_TEST_PYTHON) + " " + quoted(script) + " " +
                             quoted(description) + " " + quoted(file));
    std::filesystem::remove(description);
    if (run.code != 0) throw std::runtime_error("make_jet4.py could not write " + file.string());
}

}  // namespace kestrova::test
