#pragma once
// The scoring units' database as the program reaches it: a file that the units' control program keeps
// open while the program opens it, does one piece of work and closes it again. `UnitDatabase` names
// the file and opens it; a `UnitConnection` lives for one operation and closes the file when it goes.
// Table and field names always come from the program's own schema; every value travels as a bound
// parameter, never spliced into a statement.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova::units {

/// A field value: Null, a whole number (Integer, Long, Boolean as 0 or 1, nonzero read as true) or
/// text (Text fields, and Date/Time as "yyyy-mm-dd hh:mm:ss").
using Value = std::variant<std::monostate, long long, std::string>;

bool isNull(const Value& v);
/// The value as a number: a number as it is, numeric text read, anything else `fallback`.
long long asInt(const Value& v, long long fallback = 0);
/// The value as text: text as it is, a number in decimals, Null as "".
std::string asText(const Value& v);
inline bool asBool(const Value& v) { return asInt(v) != 0; }

enum class FieldType { Boolean, Integer, Long, DateTime, Text };

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Integer;
    int length = 0;  ///< Text: the most characters it holds (0: no limit given)
    bool autoIncrement = false;
    bool allowZeroLength = false;
};

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;
    /// Look-ups the program makes on the table, kept quick by an index over each field list. An index
    /// adds no field: the table stays what the control program reads and writes.
    std::vector<std::vector<std::string>> indexes = {};
    const FieldDef* field(const std::string& name) const;  ///< without regard to case
};

/// One row: field names and values in the same order.
class Row {
  public:
    Row() = default;
    Row(std::initializer_list<std::pair<std::string, Value>> cells);
    void set(const std::string& field, Value v);
    /// Adds a cell without looking for one of the same name (the engine reading a row).
    void append(std::string field, Value v) { cells_.emplace_back(std::move(field), std::move(v)); }
    /// Replaces the value of cell `i` (the engine reading the next row into the same object).
    void replace(size_t i, Value v) { cells_[i].second = std::move(v); }
    /// The value of `field` (without regard to case); Null when the row has no such field.
    const Value& get(const std::string& field) const;
    bool has(const std::string& field) const;
    const std::vector<std::pair<std::string, Value>>& cells() const { return cells_; }
    /// The engine's own number of the row when it keeps one and the row was read by `forEach`; else 0.
    long long id() const { return id_; }
    void setId(long long id) { id_ = id; }

  private:
    std::vector<std::pair<std::string, Value>> cells_;
    long long id_ = 0;
};

/// A condition on one field: field <op> value, op one of "=", "<>", "<", "<=", ">", ">=".
struct Condition {
    std::string field;
    std::string op;
    Value value;
};

/// The rows of one table that meet every condition, in ascending order of `orderBy` (table order
/// when empty), at most `limit` (0: all). Each row holds the fields named in `fields`, in that order,
/// or every field of the table when it names none.
struct Query {
    std::string table;
    std::vector<Condition> where;
    std::vector<std::string> orderBy;
    int limit = 0;
    std::vector<std::string> fields = {};
};

/// An engine error. `locked`: the file or a record was held by the other program (the engine gave up
/// waiting); the caller logs it and tries again later.
class UnitDbError : public std::runtime_error {
  public:
    UnitDbError(const std::string& what, bool locked = false) : std::runtime_error(what), locked_(locked) {}
    bool locked() const { return locked_; }

  private:
    bool locked_;
};

/// One open of the database: every call below works on it until the connection goes.
class UnitConnection {
  public:
    virtual ~UnitConnection() = default;
    /// The names of the tables, in the order they were appended.
    virtual std::vector<std::string> tables() = 0;
    /// The fields of `table` with their types; empty when there is no such table.
    virtual std::vector<FieldDef> fields(const std::string& table) = 0;
    /// Whether `table` has `field` (names compared without regard to case); a missing table or field
    /// is an answer, not an error.
    bool fieldExists(const std::string& table, const std::string& field);
    /// Adds `table` to the database as creating the file does; a table already there is left as it is.
    virtual void addTable(const TableDef& table) = 0;
    /// Adds an index over `fields` of `table` unless it has one already.
    virtual void addIndex(const std::string& table, const std::vector<std::string>& fields) = 0;
    /// "DELETE FROM table".
    virtual void deleteAll(const std::string& table) = 0;
    /// "UPDATE table SET field = value" on the rows meeting `where` (every row when empty).
    virtual void update(const std::string& table, const Row& values, const std::vector<Condition>& where) = 0;
    /// The same update for each of `keys`: on the rows whose `keyFields` equal the key's values, in
    /// order. `ids`, when not empty, holds the number of the row each key was read from (`Row::id`):
    /// an engine that numbers its rows then updates that row alone, and only while its key fields
    /// still hold the key (a row changed since is left as it is); an engine that does not goes by the
    /// keys. A database that can runs them as one statement prepared once.
    virtual void updateEach(const std::string& table, const Row& values,
                            const std::vector<std::string>& keyFields,
                            const std::vector<std::vector<Value>>& keys, const std::vector<long long>& ids);
    virtual std::vector<Row> select(const Query& q) = 0;
    /// The rows of `q` handed to `take` one at a time, until it returns false or they run out; the
    /// row handed over is one object whose values change from call to call. Each carries its number
    /// (`Row::id`) where the engine keeps one.
    virtual void forEach(const Query& q, const std::function<bool(const Row&)>& take);
    /// Adds a row; the value of an auto-increment field, when the table has one, else 0.
    virtual long long insert(const std::string& table, const Row& row) = 0;
    /// Runs `work` as one transaction: all of it lands or none.
    virtual void transaction(const std::function<void()>& work) = 0;
    virtual long long count(const std::string& table, const std::vector<Condition>& where = {}) = 0;
};

/// A unit database file of one engine.
class UnitDatabase {
  public:
    virtual ~UnitDatabase() = default;
    virtual const std::filesystem::path& path() const = 0;
    /// The file's extension with its dot (".sqlite").
    virtual std::string extension() const = 0;
    /// Creates the file with `tables` in that order; the file must not exist.
    virtual void create(const std::vector<TableDef>& tables) = 0;
    /// Opens the existing file for one operation (shared with the control program).
    virtual std::unique_ptr<UnitConnection> open(bool readOnly = false) = 0;
    bool exists() const;
};

/// The default engine: SQLite, journal in write-ahead mode so that a reader and the control program's
/// writes never block each other, and a wait of `busyMs` on a lock before the call fails as locked.
/// `ownFile`: a file only this program opens; closing it leaves its journal to be copied back as it
/// grows rather than at every close.
std::unique_ptr<UnitDatabase> sqliteDatabase(const std::filesystem::path& path, int busyMs = 2000,
                                             bool ownFile = false);

/// An Access file (".bws", ".mdb") read through mdbtools; it opens read-only and refuses every change.
std::unique_ptr<UnitDatabase> accessDatabase(const std::filesystem::path& path);

}  // namespace kestrova::units
