// Access unit databases and national player databases that clubs already have, read through
// mdbtools, which is loaded (with glib) when the first Access file is opened. Writing Access files
// needs Microsoft's engine: this one refuses every change.
// glib first: mdbtools.h would include it inside its extern "C" block.
#include <glib.h>
// clang-format off
#include <mdbtools.h>
// clang-format on

#include <algorithm>
#include <map>

#include "app/TextUtil.h"
#include "platform/LibraryOnce.h"
#include "units/UnitDatabase.h"

namespace kestrova::units {

namespace {

/// The functions of mdbtools that are used.
struct Library {
    // Each member points to the mdbtools function of the same name, typed from its header
    // declaration, and stays null until library() binds it.
    decltype(&::mdb_open) mdb_open = nullptr;
    decltype(&::mdb_close) mdb_close = nullptr;
    decltype(&::mdb_set_date_fmt) mdb_set_date_fmt = nullptr;
    decltype(&::mdb_read_catalog) mdb_read_catalog = nullptr;
    decltype(&::mdb_read_table_by_name) mdb_read_table_by_name = nullptr;
    decltype(&::mdb_read_columns) mdb_read_columns = nullptr;
    decltype(&::mdb_free_tabledef) mdb_free_tabledef = nullptr;
    decltype(&::mdb_rewind_table) mdb_rewind_table = nullptr;
    decltype(&::mdb_bind_column) mdb_bind_column = nullptr;
    decltype(&::mdb_fetch_row) mdb_fetch_row = nullptr;
    decltype(&::mdb_find_row) mdb_find_row = nullptr;
    decltype(&::mdb_crack_row) mdb_crack_row = nullptr;
};

/// The library's file names, the usual first.
std::vector<std::string> libraryNames() {
#if defined(_WIN32)
    // Tried in order, so the versioned name is preferred over the bare one.
    return {"libmdb-3.dll", "libmdb.dll", "mdb.dll"};
#elif defined(__APPLE__)
    return {"libmdb.3.dylib", "libmdb.dylib"};
#else
    return {"libmdb.so.3", "libmdb.so"};
#endif
}

// The statics bind the library on the first call only. The && chain stops at the first symbol that
// fails to bind, and the lambda then reports the loader's error. The failure check runs on every
// call, so no caller ever gets a partly bound table.
const Library& library() {
    static Library api;
    static platform::LibraryOnce lib(libraryNames(), [](platform::SharedLibrary& l) {
        const bool complete =
            l.bind(api.mdb_open, "mdb_open") && l.bind(api.mdb_close, "mdb_close") &&
            l.bind(api.mdb_set_date_fmt, "mdb_set_date_fmt") &&
            l.bind(api.mdb_read_catalog, "mdb_read_catalog") &&
            l.bind(api.mdb_read_table_by_name, "mdb_read_table_by_name") &&
            l.bind(api.mdb_read_columns, "mdb_read_columns") &&
            l.bind(api.mdb_free_tabledef, "mdb_free_tabledef") &&
            l.bind(api.mdb_rewind_table, "mdb_rewind_table") &&
            l.bind(api.mdb_bind_column, "mdb_bind_column") && l.bind(api.mdb_fetch_row, "mdb_fetch_row") &&
            l.bind(api.mdb_find_row, "mdb_find_row") && l.bind(api.mdb_crack_row, "mdb_crack_row");
        return complete ? std::string() : l.error();
    });
    if (!lib.failure().empty())
        throw UnitDbError("The Access reader could not be loaded (" + lib.failure() + ")");
    return api;
}

// MDB_BYTE and MDB_INT both map to Integer, and any type not listed here, such as MDB_TEXT, is
// read as Text.
FieldType typeOf(int colType) {
    switch (colType) {
        case MDB_BOOL:
            return FieldType::Boolean;
        case MDB_BYTE:
        case MDB_INT:
            return FieldType::Integer;
        case MDB_LONGINT:
            return FieldType::Long;
        case MDB_DATETIME:
            return FieldType::DateTime;
        default:
            return FieldType::Text;
    }
}

// Compares case-insensitively by upper-casing both sides, so "players" matches "PLAYERS".
bool sameName(const std::string& a, const std::string& b) { return app::toUpper(a) == app::toUpper(b); }

/// Which fields of the row that mdb_fetch_row has just read are Null, from the row's null mask: the
/// bound values give a Null and empty text alike. The row is the one before the table's cursor, on
/// the page in the handle's buffer. Empty when the row cannot be found again.
std::vector<bool> nullFields(const Library& x, MdbHandle* mdb, MdbTableDef* t, std::vector<MdbField>& cells) {
    constexpr int kOffsetMask = 0x1fff;  // a row's offset without its deleted and lookup flags
    int start = 0;
    size_t size = 0;
    // cur_row counts the rows fetched so far, so the row just read is cur_row - 1. At 0 nothing
    // has been read. If the lookup fails, select falls back to guessing Nulls from the bound
    // lengths.
    if (t->cur_row == 0 || x.mdb_find_row(mdb, static_cast<int>(t->cur_row) - 1, &start, &size) != 0)
        return {};
    // cells must hold num_cols entries, which select guarantees by sizing it to n. A negative
    // result means the row could not be split into fields.
    if (x.mdb_crack_row(t, start & kOffsetMask, size, cells.data()) < 0) return {};
    std::vector<bool> out(t->num_cols);
    for (size_t i = 0; i < t->num_cols; ++i) out[i] = cells[i].is_null != 0;
    return out;
}

/// A value read as text, typed by its field: numbers and ticks as numbers, the rest as text.
Value typed(const FieldDef& f, const std::string& text, bool null) {
    // A Null becomes the default Value, whatever the field type.
    if (null) return {};
    // DateTime stays as text in the year-first format set by the constructor.
    if (f.type == FieldType::Text || f.type == FieldType::DateTime) return Value{text};
    Value v{text};
    // The text goes through asInt with 0 as the fallback. A Yes/No is then reduced to 1 or 0, so
    // text "5" in a Boolean field gives 1.
    long long n = asInt(v, 0);
    if (f.type == FieldType::Boolean) return Value{n != 0 ? 1LL : 0LL};
    return Value{n};
}

// Compares as integers when the condition holds an integer, and otherwise as byte-ordered,
// case-sensitive text. The result is normalised to -1, 0 or 1 before the operator is applied. An
// unknown operator throws only when a row reaches it, so a query on an empty table never throws.
bool meets(const Value& v, const Condition& c) {
    int cmp;
    if (std::holds_alternative<long long>(c.value)) {
        long long a = asInt(v, 0), b = std::get<long long>(c.value);
        cmp = a < b ? -1 : a > b ? 1 : 0;
    } else {
        std::string a = asText(v), b = asText(c.value);
        cmp = a.compare(b);
        cmp = cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
    }
    if (c.op == "=") return cmp == 0;
    if (c.op == "<>") return cmp != 0;
    if (c.op == "<") return cmp < 0;
    if (c.op == "<=") return cmp <= 0;
    if (c.op == ">") return cmp > 0;
    if (c.op == ">=") return cmp >= 0;
    throw UnitDbError("Unknown comparison " + c.op);
}

// Keeps one mdbtools handle open for the object's lifetime. The catalog is read once, in the
// constructor, and tables() and realTable() read from it.
class MdbConnection : public UnitConnection {
  public:
    explicit MdbConnection(const std::filesystem::path& path) : x_(library()) {
        mdb_ = x_.mdb_open(path.string().c_str(), MDB_NOFLAGS);
        if (!mdb_) throw UnitDbError(path.string() + ": not an Access database that can be read");
        // Year-first text sorts in date order under the text comparison that select uses.
        x_.mdb_set_date_fmt(mdb_, "%Y-%m-%d %H:%M:%S");
        if (!x_.mdb_read_catalog(mdb_, MDB_TABLE)) {
            // The handle is closed here because the destructor does not run when a constructor
            // throws.
            x_.mdb_close(mdb_);
            throw UnitDbError(path.string() + ": its tables cannot be read");
        }
    }
    ~MdbConnection() override { x_.mdb_close(mdb_); }

    std::vector<std::string> tables() override {
        std::vector<std::string> out;
        for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            std::string name = e->object_name;
            // rfind at position 0 is a prefix test, so it skips the system tables whose names
            // start with "MSys".
            if (e->object_type == MDB_TABLE && name.rfind("MSys", 0) != 0) out.push_back(name);
        }
        return out;
    }

    // An unknown or unreadable table yields an empty list instead of throwing.
    std::vector<FieldDef> fields(const std::string& table) override {
        std::vector<FieldDef> out;
        std::string real = realTable(table);
        if (real.empty()) return out;
        MdbTableDef* t = x_.mdb_read_table_by_name(mdb_, real.data(), MDB_TABLE);
        if (!t) return out;
        x_.mdb_read_columns(t);
        for (unsigned i = 0; i < t->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            FieldDef f;
            f.name = col->name;
            f.type = typeOf(col->col_type);
            // col_size counts bytes, so a 100-byte text column gives a length of 50.
            if (col->col_type == MDB_TEXT) f.length = col->col_size / 2;  // two bytes a character
            f.autoIncrement = col->is_long_auto != 0;
            f.allowZeroLength = true;
            out.push_back(f);
        }
        x_.mdb_free_tabledef(t);
        return out;
    }

    std::vector<Row> select(const Query& q) override {
        std::string real = realTable(q.table);
        if (real.empty()) throw UnitDbError("No table " + q.table + " in the database");
        // Every where and orderBy field is checked before any row is read, so a misspelt name
        // throws without scanning the table.
        auto defs = fields(real);
        for (const auto& c : q.where) checked(defs, c.field);
        for (const auto& o : q.orderBy) checked(defs, o);
        MdbTableDef* t = x_.mdb_read_table_by_name(mdb_, real.data(), MDB_TABLE);
        if (!t) throw UnitDbError("Table " + real + " cannot be read");
        x_.mdb_read_columns(t);
        x_.mdb_rewind_table(t);
        const size_t n = t->num_cols;
        // mdb_fetch_row writes each column's text into its buffer and its byte count into lengths.
        // Columns are bound from number 1.
        std::vector<std::vector<char>> bound(n, std::vector<char>(MDB_BIND_SIZE));
        std::vector<int> lengths(n, 0);
        for (size_t i = 0; i < n; ++i)
            x_.mdb_bind_column(t, static_cast<int>(i + 1), bound[i].data(), &lengths[i]);
        std::vector<MdbField> cells(n);
        std::vector<Row> rows;
        while (x_.mdb_fetch_row(t)) {
            const std::vector<bool> nulls = nullFields(x_, mdb_, t, cells);
            Row r;
            // The check against defs.size() keeps a table whose column count differs from defs
            // from indexing past defs.
            for (size_t i = 0; i < n && i < defs.size(); ++i) {
                // A negative length is clamped to 0, giving empty text.
                std::string text(bound[i].data(), static_cast<size_t>(std::max(0, lengths[i])));
                // A Yes/No keeps its value in the null mask: it is never Null.
                const bool null =
                    defs[i].type != FieldType::Boolean &&
                    (nulls.empty() ? lengths[i] == 0 && defs[i].type != FieldType::Text : nulls[i]);
                r.append(defs[i].name, typed(defs[i], text, null));
            }
            bool ok = true;
            // The && stops evaluating conditions once one fails, so later conditions are not
            // checked for that row.
            for (const auto& c : q.where) ok = ok && meets(r.get(c.field), c);
            if (ok) rows.push_back(std::move(r));
        }
        // The table definition is freed before sorting because every Row already owns its values.
        x_.mdb_free_tabledef(t);
        if (!q.orderBy.empty())
            std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
                for (const auto& o : q.orderBy) {
                    const Value &x = a.get(o), &y = b.get(o);
                    if (asText(x) == asText(y)) continue;
                    if (std::holds_alternative<long long>(x) && std::holds_alternative<long long>(y))
                        return std::get<long long>(x) < std::get<long long>(y);
                    return asText(x) < asText(y);
                }
                return false;
            });
        // The limit applies after sorting, and a limit of 0 or less returns every row.
        if (q.limit > 0 && rows.size() > static_cast<size_t>(q.limit))
            rows.resize(static_cast<size_t>(q.limit));
        // Projection comes last, so the fields kept are named as spelt in q.fields and come in
        // that order.
        if (!q.fields.empty()) {
            for (const auto& f : q.fields) checked(defs, f);
            for (auto& r : rows) {
                Row wanted;
                for (const auto& f : q.fields) wanted.append(f, r.get(f));
                r = std::move(wanted);
            }
        }
        return rows;
    }

    long long count(const std::string& table, const std::vector<Condition>& where) override {
        // Counts by reading and converting every matching row.
        return static_cast<long long>(select(Query{table, where, {}, 0}).size());
    }

    void addTable(const TableDef&) override { readOnly(); }
    void addIndex(const std::string&, const std::vector<std::string>&) override { readOnly(); }
    void deleteAll(const std::string&) override { readOnly(); }
    void update(const std::string&, const Row&, const std::vector<Condition>&) override { readOnly(); }
    long long insert(const std::string&, const Row&) override {
        readOnly();
        return 0;
    }
    // Runs the work directly with no rollback, since every write on this connection throws.
    void transaction(const std::function<void()>& work) override { work(); }

  private:
    [[noreturn]] static void readOnly() {
        throw UnitDbError("Access databases are read here, never written");
    }
    // Rebuilds the table list on each call and returns the catalog's own spelling, or an empty
    // string when no table matches.
    std::string realTable(const std::string& table) {
        for (const auto& t : tables())
            if (sameName(t, table)) return t;
        return {};
    }
    static void checked(const std::vector<FieldDef>& defs, const std::string& field) {
        for (const auto& f : defs)
            if (sameName(f.name, field)) return;
        throw UnitDbError("No field " + field);
    }
    // Refers to the static table in library(), which outlives every connection.
    const Library& x_;
    MdbHandle* mdb_ = nullptr;
};

class MdbDatabase : public UnitDatabase {
  public:
    explicit MdbDatabase(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& path() const override { return path_; }
    std::string extension() const override { return path_.extension().string(); }
    void create(const std::vector<TableDef>&) override {
        throw UnitDbError("Access databases are read here, never written");
    }
    std::unique_ptr<UnitConnection> open(bool readOnly) override {
        // Only a read-only open is allowed, and the existence check comes before mdbtools is
        // loaded.
        if (!readOnly) throw UnitDbError("Access databases are read here, never written");
        if (!exists()) throw UnitDbError(path_.string() + " does not exist");
        return std::make_unique<MdbConnection>(path_);
    }

  private:
    std::filesystem::path path_;
};

}  // namespace

// Nothing is checked or loaded here; a missing file or library surfaces only when open is called.
std::unique_ptr<UnitDatabase> accessDatabase(const std::filesystem::path& path) {
    return std::make_unique<MdbDatabase>(path);
}

}  // namespace kestrova::units
