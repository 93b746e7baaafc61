/*
 * Carries out the unit database interface on SQLite and provides the shared helpers for values,
 * rows and table definitions. `SqliteDatabase` holds only the path and settings; each `create` or
 * `open` builds a `SqliteConnection`, which caches its prepared statements by SQL text, its table
 * list and each table's fields for as long as it lives. Every table or field name a caller gives
 * is first resolved to the spelling the database uses, exactly or else ignoring case, and is then
 * quoted. Values are bound as parameters. The default `forEach` and `updateEach` on
 * `UnitConnection` build on `select` and `update` for engines that do not number their rows.
 */
#include "units/UnitDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <unordered_map>

#include "app/TextUtil.h"

namespace kestrova::units {

bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// Text is trimmed and must parse in full, so " 12 " gives 12 while "12a", "" and "+3" give
// `fallback` (from_chars takes no leading plus).
long long asInt(const Value& v, long long fallback) {
    if (auto* n = std::get_if<long long>(&v)) return *n;
    if (auto* s = std::get_if<std::string>(&v)) {
        std::string t = app::trim(*s);
        long long n = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) return n;
    }
    return fallback;
}

// Null and any other alternative give "".
std::string asText(const Value& v) {
    if (auto* n = std::get_if<long long>(&v)) return std::to_string(*n);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

namespace {

// Used as the second pass after an exact comparison, so that an exact spelling wins over a match
// that ignores case.
bool sameName(const std::string& a, const std::string& b) { return app::toUpper(a) == app::toUpper(b); }

/// A name as an SQL identifier; names come from the program's schema, quoted all the same.
std::string ident(const std::string& name) {
    // Doubles any embedded quote: the name a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Writes the type names that `fieldOf` reads back, so a table created here returns its own
// definitions: Integer becomes SMALLINT and then Integer again, and Text of length 20 becomes
// VARCHAR(20) and then length 20.
std::string declaredType(const FieldDef& f) {
    switch (f.type) {
        case FieldType::Boolean:
            return "BOOLEAN";
        case FieldType::Integer:
            return "SMALLINT";
        case FieldType::Long:
            return "INTEGER";
        case FieldType::DateTime:
            return "DATETIME";
        case FieldType::Text:
            return f.length > 0 ? "VARCHAR(" + std::to_string(f.length) + ")" : "TEXT";
    }
    return "TEXT";
}

// The inverse of `declaredType`. Any type name it does not know reads as Text, and a length is
// taken from between the parentheses, e.g. "varchar(20)" gives 20; a length that is not a number
// gives 0.
FieldDef fieldOf(const std::string& name, std::string type, bool pk) {
    FieldDef f;
    f.name = name;
    type = app::toUpper(type);
    if (type == "BOOLEAN") {
        f.type = FieldType::Boolean;
    } else if (type == "SMALLINT") {
        f.type = FieldType::Integer;
    } else if (type == "INTEGER") {
        f.type = FieldType::Long;
        // Only an INTEGER primary key counts as auto-increment; `insert` then returns the engine's
        // last row number for it.
        f.autoIncrement = pk;
    } else if (type == "DATETIME") {
        f.type = FieldType::DateTime;
    } else {
        f.type = FieldType::Text;
        auto open = type.find('(');
        if (open != std::string::npos)
            f.length = static_cast<int>(asInt(type.substr(open + 1, type.find(')') - open - 1)));
    }
    return f;
}

/// Before the first connection: the engine keeps no count of the memory it uses (nothing here asks
/// for it), which spares a lock around every allocation. Refused, and harmless, once the engine has
/// started for another part of the process.
void startEngine() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

bool isLocked(int rc) {
    // The low byte is the primary result code, so an extended code such as a busy snapshot still
    // counts as locked.
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

class SqliteConnection : public UnitConnection {
  public:
    // NOMUTEX leaves the handle without SQLite's own lock, so one connection must not be used by
    // two threads at once.
    SqliteConnection(const std::filesystem::path& path, int busyMs, bool readOnly, bool create,
                     bool ownFile) {
        startEngine();
        int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (create) flags |= SQLITE_OPEN_CREATE;
        int rc = sqlite3_open_v2(path.string().c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open can still hand back a handle that holds the message; the message is
            // read before the handle is closed.
            std::string why = db_ ? sqlite3_errmsg(db_) : "cannot open";
            sqlite3_close(db_);
            db_ = nullptr;
            throw UnitDbError(path.string() + ": " + why, isLocked(rc));
        }
        // A lock held by another connection is retried for up to `busyMs` before the call fails
        // busy, which `isLocked` then marks as locked.
        sqlite3_busy_timeout(db_, busyMs);
        if (ownFile) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The write-ahead journal mode is stored in the file itself, so it is set once at creation
        // and every later open inherits it.
        if (create) exec("PRAGMA journal_mode=WAL");
        // In write-ahead mode a commit without waiting for the disk can be lost in a power cut but never
        // corrupts the file; a lost mark or ledger row is read again and only marked then.
        if (!readOnly) exec("PRAGMA synchronous=NORMAL");
    }
    ~SqliteConnection() override {
        // Cached statements must be finalized before the handle is closed.
        for (auto& [sql, st] : cache_) sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }

    void exec(const std::string& sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string why = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            throw UnitDbError(why, isLocked(rc));
        }
    }

    std::vector<std::string> tables() override { return tableList(); }

    const std::vector<std::string>& tableList() {
        // An empty list is not kept, so a database with no tables is read again on each call;
        // `addTable` clears the list to force a fresh read.
        if (!tables_.empty()) return tables_;
        std::vector<std::string> out;
        Stmt st(*this,
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY "
                "rowid");
        while (st.step()) out.push_back(st.text(0));
        tables_ = out;
        return tables_;
    }

    std::vector<FieldDef> fields(const std::string& table) override {
        std::string real = realTable(table);
        if (real.empty()) return {};
        return fieldList(real);
    }

    /// The fields of table `real` (its name as the database spells it), read once a connection.
    const std::vector<FieldDef>& fieldList(const std::string& real) {
        // Entries are never dropped, so the returned reference stays valid while the connection
        // lives.
        auto known = fields_.find(real);
        if (known != fields_.end()) return known->second;
        std::vector<FieldDef> out;
        Stmt st(*this, "SELECT name, type, pk FROM pragma_table_info(?)");
        st.bind(1, Value{real});
        while (st.step()) out.push_back(fieldOf(st.text(0), st.text(1), sqlite3_column_int(st.s, 2) != 0));
        // Text fields that take no empty string carry a check; read it back from the table's SQL.
        Stmt sq(*this, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        sq.bind(1, Value{real});
        std::string sql = sq.step() ? sq.text(0) : "";
        for (auto& f : out)
            if (f.type == FieldType::Text)
                f.allowZeroLength = sql.find(ident(f.name) + " <> ''") == std::string::npos;
        return fields_[real] = std::move(out);
    }

    void addTable(const TableDef& t) override {
        // The test ignores case, so a table named "receiveddata" blocks "ReceivedData".
        if (!realTable(t.name).empty()) return;
        std::string sql = "CREATE TABLE " + ident(t.name) + " (";
        for (size_t i = 0; i < t.fields.size(); ++i) {
            const auto& f = t.fields[i];
            sql += (i ? ", " : "") + ident(f.name) + " " + declaredType(f);
            if (f.autoIncrement) sql += " PRIMARY KEY AUTOINCREMENT";
            if (f.type == FieldType::Text && f.length > 0)
                sql += " CHECK (length(" + ident(f.name) + ") <= " + std::to_string(f.length) + ")";
            if (f.type == FieldType::Text && !f.allowZeroLength)
                sql += " CHECK (" + ident(f.name) + " <> '')";
        }
        exec(sql + ")");
        // Cleared before the indexes below, because `addIndex` resolves the table through the
        // cached list, which does not yet hold the new table.
        tables_.clear();
        // Polling reads the rows not yet processed: an index over those alone keeps a poll with nothing
        // new as quick on a full database as on an empty one.
        if (t.field("Processed"))
            exec("CREATE INDEX " + ident(t.name + "_Unprocessed") + " ON " + ident(t.name) + " (" +
                 ident("Processed") + ") WHERE " + ident("Processed") + " = 0");
        for (const auto& fields : t.indexes) addIndex(t.name, fields);
    }

    // The index is named after the table and its fields as the database spells them, e.g.
    // "ReceivedData_Section_Table"; IF NOT EXISTS makes a second call for the same fields do
    // nothing.
    void addIndex(const std::string& table, const std::vector<std::string>& fields) override {
        std::string real = checkedTable(table);
        std::string name = real, list;
        for (const auto& f : fields) {
            std::string field = checkedField(real, f);
            name += "_" + field;
            list += (list.empty() ? "" : ", ") + ident(field);
        }
        exec("CREATE INDEX IF NOT EXISTS " + ident(name) + " ON " + ident(real) + " (" + list + ")");
    }

    void deleteAll(const std::string& table) override {
        run("DELETE FROM " + ident(checkedTable(table)), {});
    }

    void update(const std::string& table, const Row& values, const std::vector<Condition>& where) override {
        std::string real = checkedTable(table);
        std::vector<Value> params;
        // Placeholders are numbered in the order they appear, so the SET values must be pushed
        // before the WHERE values.
        std::string sql = updateClause(real, values, params);  // its values bind before the conditions'
        sql += whereClause(real, where, params);
        run(sql, params);
    }

    void updateEach(const std::string& table, const Row& values, const std::vector<std::string>& keyFields,
                    const std::vector<std::vector<Value>>& keys, const std::vector<long long>& ids) override {
        // With no keys nothing is prepared or run.
        if (keys.empty()) return;
        if (!ids.empty() && ids.size() != keys.size())
            throw UnitDbError("Rows of " + table + " named without their keys");
        std::string real = checkedTable(table);
        std::vector<Value> params;
        // One statement serves every key. For instance, with ids and key fields Section and Table
        // it ends "WHERE rowid = ? AND "Section" = ? AND "Table" = ?", bound per key as the SET
        // values, then the id, then the key values.
        std::string sql = updateClause(real, values, params);
        // The row read, found by its number; its key fields checked, not looked up.
        if (!ids.empty()) sql += " WHERE rowid = ?";
        for (size_t i = 0; i < keyFields.size(); ++i)
            sql +=
                (i || !ids.empty() ? " AND " : " WHERE ") + ident(checkedField(real, keyFields[i])) + " = ?";
        Stmt st(*this, sql);
        for (size_t k = 0; k < keys.size(); ++k) {
            const auto& key = keys[k];
            if (key.size() != keyFields.size())
                throw UnitDbError("A key of " + table + " without all its fields");
            int at = 1;
            for (const auto& v : params) st.bind(at++, v);
            if (!ids.empty()) sqlite3_bind_int64(st.s, at++, ids[k]);
            for (const auto& v : key) st.bind(at++, v);
            while (st.step()) {
            }
            // Reset so the same statement can run again with the next key's values; each binding
            // is set again before the next run.
            sqlite3_reset(st.s);
        }
    }

    // Rows read here carry no id (it stays 0); the column names are those the engine reports, in
    // query order.
    std::vector<Row> select(const Query& q) override {
        std::vector<Value> params;
        Stmt st(*this, selectSql(q, params, false));
        for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i + 1), params[i]);
        std::vector<Row> rows;
        const int n = sqlite3_column_count(st.s);
        while (st.step()) {
            Row r;
            for (int c = 0; c < n; ++c) r.append(sqlite3_column_name(st.s, c), st.value(c));
            rows.push_back(std::move(r));
        }
        return rows;
    }

    // The statement is reset by `Stmt` when this returns, whether `take` stopped the loop, the
    // rows ran out or `take` threw.
    void forEach(const Query& q, const std::function<bool(const Row&)>& take) override {
        std::vector<Value> params;
        Stmt st(*this, selectSql(q, params, true));
        for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i + 1), params[i]);
        // The last column is the row's number; the names are set once, the values row by row.
        const int n = sqlite3_column_count(st.s) - 1;
        Row r;
        for (int c = 0; c < n; ++c) r.append(sqlite3_column_name(st.s, c), Value{});
        while (st.step()) {
            for (int c = 0; c < n; ++c) r.replace(static_cast<size_t>(c), st.value(c));
            r.setId(sqlite3_column_int64(st.s, n));
            if (!take(r)) break;
        }
    }

    long long insert(const std::string& table, const Row& row) override {
        std::string real = checkedTable(table);
        std::string names, marks;
        std::vector<Value> params;
        for (const auto& [name, v] : row.cells()) {
            // Each name is resolved to the database's spelling before it is quoted.
            names += (params.empty() ? "" : ", ") + ident(checkedField(real, name));
            marks += params.empty() ? "?" : ", ?";
            params.push_back(v);
        }
        std::string sql = params.empty()
                              ? "INSERT INTO " + ident(real) + " DEFAULT VALUES"
                              : "INSERT INTO " + ident(real) + " (" + names + ") VALUES (" + marks + ")";
        run(sql, params);
        // The row number is returned only for tables that `fieldOf` read with an auto-increment
        // field; otherwise 0.
        for (const auto& f : fieldList(real))
            if (f.autoIncrement) return sqlite3_last_insert_rowid(db_);
        return 0;
    }

    void transaction(const std::function<void()>& work) override {
        // IMMEDIATE takes the write lock at the start, so a busy file fails here after the busy
        // wait instead of partway through `work`.
        exec("BEGIN IMMEDIATE");
        try {
            work();
            exec("COMMIT");
        } catch (...) {
            // The result of the rollback is ignored, so that the original exception is what
            // propagates.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    long long count(const std::string& table, const std::vector<Condition>& where) override {
        std::string real = checkedTable(table);
        std::vector<Value> params;
        Stmt st(*this, "SELECT COUNT(*) FROM " + ident(real) + whereClause(real, where, params));
        for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i + 1), params[i]);
        // COUNT(*) always gives one row; the 0 is returned only if no row comes back.
        return st.step() ? sqlite3_column_int64(st.s, 0) : 0;
    }

    sqlite3* db_ = nullptr;

  private:
    /// A statement of the connection's cache, reset for the next use when done with.
    struct Stmt {
        SqliteConnection& c;
        sqlite3_stmt* s = nullptr;
        Stmt(SqliteConnection& conn, const std::string& sql) : c(conn) {
            auto it = c.cache_.find(sql);
            if (it != c.cache_.end()) {
                s = it->second;
                return;
            }
            int rc = sqlite3_prepare_v2(c.db_, sql.c_str(), -1, &s, nullptr);
            if (rc != SQLITE_OK) throw UnitDbError(sqlite3_errmsg(c.db_), isLocked(rc));
            c.cache_.emplace(sql, s);
        }
        ~Stmt() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        void bind(int i, const Value& v) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the Value need not outlive the
            // binding.
            if (auto* n = std::get_if<long long>(&v))
                sqlite3_bind_int64(s, i, *n);
            else if (auto* t = std::get_if<std::string>(&v))
                sqlite3_bind_text(s, i, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(s, i);
        }
        bool step() {
            int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            throw UnitDbError(sqlite3_errmsg(c.db_), isLocked(rc));
        }
        std::string text(int col) {
            auto* p = sqlite3_column_text(s, col);
            // The byte count is used rather than the terminator, so embedded zero bytes are kept;
            // a NULL column gives "".
            return p ? std::string(reinterpret_cast<const char*>(p),
                                   static_cast<size_t>(sqlite3_column_bytes(s, col)))
                     : std::string();
        }
        Value value(int col) {
            switch (sqlite3_column_type(s, col)) {
                case SQLITE_NULL:
                    return {};
                case SQLITE_INTEGER:
                    return Value{static_cast<long long>(sqlite3_column_int64(s, col))};
                case SQLITE_FLOAT:
                    // A floating value is truncated toward zero by the cast, e.g. 2.7 becomes 2;
                    // blobs and text fall to the text branch.
                    return Value{static_cast<long long>(sqlite3_column_double(s, col))};
                default:
                    return Value{text(col)};
            }
        }
    };

    /// The SELECT of `q`, its values put in `params`; `withId` adds each row's number as a last column.
    std::string selectSql(const Query& q, std::vector<Value>& params, bool withId) {
        std::string real = checkedTable(q.table);
        std::string columns;
        for (const auto& f : q.fields)
            columns += (columns.empty() ? "" : ", ") + ident(checkedField(real, f));
        std::string sql = "SELECT " + (columns.empty() ? std::string("*") : columns) +
                          (withId ? ", rowid" : "") + " FROM " + ident(real) +
                          whereClause(real, q.where, params);
        if (!q.orderBy.empty()) {
            sql += " ORDER BY ";
            for (size_t i = 0; i < q.orderBy.size(); ++i)
                sql += (i ? ", " : "") + ident(checkedField(real, q.orderBy[i]));
        } else {
            // Without an order the rows come in rowid order, which is the table order that `Query`
            // promises.
            sql += " ORDER BY rowid";
        }
        if (q.limit > 0) sql += " LIMIT " + std::to_string(q.limit);
        return sql;
    }

    // Stepping until DONE runs statements that return no rows; the Stmt destructor then resets the
    // statement for the next call.
    void run(const std::string& sql, const std::vector<Value>& params) {
        Stmt st(*this, sql);
        for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i + 1), params[i]);
        while (st.step()) {
        }
    }

    // An exact match is tried before one that ignores case, so that when two tables differ only by
    // case the exact one is taken; "" when neither matches.
    std::string realTable(const std::string& table) {
        for (const auto& t : tableList())
            if (t == table) return t;
        for (const auto& t : tableList())
            if (sameName(t, table)) return t;
        return {};
    }
    std::string checkedTable(const std::string& table) {
        std::string real = realTable(table);
        if (real.empty()) throw UnitDbError("No table " + table + " in the database");
        return real;
    }
    std::string checkedField(const std::string& table, const std::string& field) {
        return checkedFieldDef(table, field).name;
    }
    // Tries exact and then case-insensitive matching, like `realTable`; a field that is not there
    // throws instead of being passed through into the SQL.
    const FieldDef& checkedFieldDef(const std::string& table, const std::string& field) {
        const auto& known = fieldList(table);
        for (const auto& f : known)
            if (f.name == field) return f;
        for (const auto& f : known)
            if (sameName(f.name, field)) return f;
        throw UnitDbError("No field " + field + " in table " + table);
    }
    /// "UPDATE table SET field = ?, ..." of `values`, their values appended to `params`.
    std::string updateClause(const std::string& table, const Row& values, std::vector<Value>& params) {
        std::string sql = "UPDATE " + ident(table) + " SET ";
        // Commas are counted from `params`' size at entry, so the clause builds correctly even
        // when `params` already holds values.
        const size_t from = params.size();
        for (const auto& [name, v] : values.cells()) {
            sql += (params.size() > from ? ", " : "") + ident(checkedField(table, name)) + " = ?";
            params.push_back(v);
        }
        return sql;
    }
    std::string whereClause(const std::string& table, const std::vector<Condition>& where,
                            std::vector<Value>& params) {
        static const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
        std::string sql;
        for (const auto& c : where) {
            // The operator is the one part spliced into the SQL, so only the six listed operators
            // are accepted.
            if (std::find_if(std::begin(ops), std::end(ops), [&](const char* o) { return c.op == o; }) ==
                std::end(ops))
                throw UnitDbError("Unknown comparison " + c.op);
            const FieldDef& field = checkedFieldDef(table, c.field);
            sql += (sql.empty() ? " WHERE " : " AND ") + ident(field.name) + " " + c.op;
            // A tick is written into the statement, so that the index over the rows not yet processed
            // serves "Processed = 0"; every other value is a parameter, so that one statement serves
            // every row it is run for.
            auto* n = std::get_if<long long>(&c.value);
            // For example, {"Processed", "=", 0} on a Boolean field gives ` WHERE "Processed" =
            // 0`, matching the partial index's own condition; a text value on a Boolean field is
            // still bound.
            if (n && field.type == FieldType::Boolean) {
                sql += " " + std::to_string(*n);
            } else {
                sql += " ?";
                params.push_back(c.value);
            }
        }
        return sql;
    }

    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::vector<std::string> tables_;
    std::unordered_map<std::string, std::vector<FieldDef>> fields_;
};

// Each `open` builds a new connection, so its caches of statements, tables and fields start empty.
class SqliteDatabase : public UnitDatabase {
  public:
    SqliteDatabase(std::filesystem::path path, int busyMs, bool ownFile)
        : path_(std::move(path)), busyMs_(busyMs), ownFile_(ownFile) {}
    const std::filesystem::path& path() const override { return path_; }
    std::string extension() const override { return ".sqlite"; }

    void create(const std::vector<TableDef>& tables) override {
        // The file is checked before the engine's create flag is used, so an existing database is
        // never added to.
        if (exists()) throw UnitDbError(path_.string() + " already exists");
        SqliteConnection c(path_, busyMs_, false, true, ownFile_);
        // All tables and their indexes are made in one transaction, so one failing table rolls
        // back every table before it.
        c.transaction([&] {
            for (const auto& t : tables) c.addTable(t);
        });
    }

    std::unique_ptr<UnitConnection> open(bool readOnly) override {
        if (!exists()) throw UnitDbError(path_.string() + " does not exist");
        return std::make_unique<SqliteConnection>(path_, busyMs_, readOnly, false, ownFile_);
    }

  private:
    std::filesystem::path path_;
    int busyMs_;
    bool ownFile_;
};

}  // namespace

// The whole result is read through `select` before the first call, and each row handed over keeps
// id 0.
void UnitConnection::forEach(const Query& q, const std::function<bool(const Row&)>& take) {
    for (const auto& row : select(q))
        if (!take(row)) return;
}

// The ids are ignored: each key becomes its own `update` with one equality condition per key
// field, in key order.
void UnitConnection::updateEach(const std::string& table, const Row& values,
                                const std::vector<std::string>& keyFields,
                                const std::vector<std::vector<Value>>& keys, const std::vector<long long>&) {
    for (const auto& key : keys) {
        if (key.size() != keyFields.size())
            throw UnitDbError("A key of " + table + " without all its fields");
        std::vector<Condition> where;
        for (size_t i = 0; i < key.size(); ++i) where.push_back({keyFields[i], "=", key[i]});
        update(table, values, where);
    }
}

// The first field whose name matches, ignoring case, or null when none does.
const FieldDef* TableDef::field(const std::string& n) const {
    for (const auto& f : fields)
        if (sameName(f.name, n)) return &f;
    return nullptr;
}

Row::Row(std::initializer_list<std::pair<std::string, Value>> cells) : cells_(cells) {}

// The first cell whose name matches, ignoring case, gets the value and keeps its name and place;
// otherwise a new cell is added at the end.
void Row::set(const std::string& field, Value v) {
    for (auto& [name, val] : cells_)
        if (sameName(name, field)) {
            val = std::move(v);
            return;
        }
    cells_.emplace_back(field, std::move(v));
}

const Value& Row::get(const std::string& field) const {
    // A static Null so that the returned reference stays valid after the call.
    static const Value null;
    for (const auto& [name, val] : cells_)
        if (name == field) return val;
    for (const auto& [name, val] : cells_)
        if (sameName(name, field)) return val;
    return null;
}

bool Row::has(const std::string& field) const {
    for (const auto& [name, val] : cells_)
        if (sameName(name, field)) return true;
    return false;
}

// Goes through `fields`, which is empty for a missing table, so an absent table answers false
// instead of throwing.
bool UnitConnection::fieldExists(const std::string& table, const std::string& field) {
    for (const auto& f : fields(table))
        if (sameName(f.name, field)) return true;
    return false;
}

bool UnitDatabase::exists() const {
    // The error_code form does not throw; an unreadable path or a directory counts as not
    // existing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path(), ec);
}

// Nothing touches the file until `create` or `open` is called.
std::unique_ptr<UnitDatabase> sqliteDatabase(const std::filesystem::path& path, int busyMs, bool ownFile) {
    return std::make_unique<SqliteDatabase>(path, busyMs, ownFile);
}

}  // namespace kestrova::units
