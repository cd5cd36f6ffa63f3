#include "engine/core/settings_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/event.h"
#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Stored with each value; a key answers only reads of its own type.
enum ValueType : int { kInt = 1, kFloat = 2, kText = 3 };

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

enum Stmt { kSelect, kUpsert, kDelete, kDeleteAll, kStmtCount };
constexpr const char* kStmtSql[kStmtCount] = {
    "SELECT type, value FROM settings WHERE key = ?1",
    "INSERT OR REPLACE INTO settings(key, type, value) VALUES (?1, ?2, ?3)",
    "DELETE FROM settings WHERE key = ?1",
    "DELETE FROM settings",
};

struct Store {
  sqlite3* db = nullptr;
  std::string path;  // empty: in memory
  sqlite3_stmt* stmts[kStmtCount] = {};
};

void CloseDb(Store& s) {
  for (auto& st : s.stmts) {
    sqlite3_finalize(st);
    st = nullptr;
  }
  if (s.db) sqlite3_close_v2(s.db);
  s.db = nullptr;
  s.path.clear();
}

Store& S() {
  // Closed at exit so the journal is folded back into the file.
  struct Owned : Store {
    ~Owned() { CloseDb(*this); }
  };
  static Owned s;
  return s;
}

void CloseDb() { CloseDb(S()); }

// Resets a statement when the call using it ends, whatever way it ends.
struct StmtUse {
  sqlite3_stmt* st;
  ~StmtUse() {
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  }
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Runs a one-row pragma and answers its first column as text ("" on failure).
std::string PragmaText(sqlite3* db, const char* sql, int* rc = nullptr) {
  sqlite3_stmt* st = nullptr;
  int r = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  std::string out;
  if (r == SQLITE_OK) {
    r = sqlite3_step(st);
    if (r == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      if (t) out = reinterpret_cast<const char*>(t);
      r = SQLITE_OK;
    } else if (r == SQLITE_DONE) {
      r = SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  if (rc) *rc = r;
  return out;
}

// The check lists every damaged page over many lines; the first problem is enough for the log.
std::string FirstProblem(const std::string& report) {
  std::string line;
  size_t start = 0;
  while (start < report.size()) {
    const size_t end = std::min(report.find('\n', start), report.size());
    line = report.substr(start, end - start);
    if (!line.empty() && line.rfind("***", 0) != 0) break;  // skip the "*** in database" header
    start = end + 1;
  }
  return line;
}

enum class OpenResult { kOk, kNotAStore, kFailed };

struct Attempt {
  OpenResult result = OpenResult::kOk;
  std::string reason;
};

// Damage answers "not a store" (moved aside); anything else (locks, I/O, permissions) is
// a plain failure that leaves the file where it is.
Attempt Failure(sqlite3* db, int code, std::string why = {}) {
  const int primary = code & 0xff;
  const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  return {damaged ? OpenResult::kNotAStore : OpenResult::kFailed, why.empty() ? sqlite3_errmsg(db) : why};
}

enum class Shape { kEmpty, kOurs, kForeign };

// Looks at the file without writing to it, so a file that is not ours is moved aside unchanged.
Attempt Inspect(sqlite3* db, Shape* shape) {
  int rc = SQLITE_OK;
  // The first read of the file: a non-database fails here.
  const std::string version = PragmaText(db, "PRAGMA user_version", &rc);
  if (rc != SQLITE_OK) return Failure(db, rc);
  // The full check: the quick one misses an index out of step with its table, through which
  // a write lands where no read finds it again. A settings store is a few pages; it is cheap.
  const std::string check = PragmaText(db, "PRAGMA integrity_check", &rc);
  if (rc != SQLITE_OK) return Failure(db, rc);
  if (check != "ok") return Failure(db, SQLITE_CORRUPT, "integrity check: " + FirstProblem(check));
  const std::string tables = PragmaText(db, "SELECT count(*) FROM sqlite_master", &rc);
  if (rc != SQLITE_OK) return Failure(db, rc);
  if (tables == "0" && version == "0") {
    *shape = Shape::kEmpty;
    return {};
  }
  *shape = Shape::kForeign;
  if (version != std::to_string(kSchemaVersion))
    return {OpenResult::kNotAStore, "unknown schema version " + version};
  // The columns must be exactly ours, in order.
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('settings') ORDER BY cid", -1, &st, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc);
  std::string cols;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    cols += (t ? reinterpret_cast<const char*>(t) : "") + std::string(",");
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return Failure(db, rc);
  if (cols != "key,type,value,") return {OpenResult::kNotAStore, "unexpected settings table"};
  *shape = Shape::kOurs;
  return {};
}

// Opens the database at path ("" for memory) and makes it ready for use.
Attempt OpenDb(const std::string& path, sqlite3** out) {
  *out = nullptr;
  const bool memory = path.empty();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(memory ? ":memory:" : path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Attempt a{OpenResult::kFailed, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    sqlite3_close_v2(db);
    return a;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // One process owns a store file: holding its lock from the first read on spares every
  // commit the file-lock calls and the shared-memory index (the index lives in the process),
  // which is most of a small write's cost. Another connection cannot open the file meanwhile.
  if (!memory && !Exec(db, "PRAGMA locking_mode = EXCLUSIVE")) {
    Attempt a = Failure(db, sqlite3_extended_errcode(db));
    sqlite3_close_v2(db);
    return a;
  }

  Shape shape = Shape::kEmpty;
  Attempt a = Inspect(db, &shape);
  // Small pages make a one-row commit a small append to the journal. Only a new file takes
  // the size; an existing store keeps the one it was made with.
  if (a.result == OpenResult::kOk && !memory && shape == Shape::kEmpty && !Exec(db, "PRAGMA page_size = 1024"))
    a = Failure(db, sqlite3_extended_errcode(db));
  if (a.result == OpenResult::kOk && !memory) {
    int prc = SQLITE_OK;
    const std::string mode = PragmaText(db, "PRAGMA journal_mode = WAL", &prc);
    if (prc != SQLITE_OK)
      a = Failure(db, prc);
    else if (mode != "wal")
      a = {OpenResult::kFailed, "cannot use a WAL journal (mode " + mode + ")"};
    // With WAL, NORMAL loses nothing on a process crash, only possibly on power loss.
    else if (!Exec(db, "PRAGMA synchronous = NORMAL"))
      a = Failure(db, sqlite3_extended_errcode(db));
    // A checkpoint syncs the disk (milliseconds); folding the journal back every 4096 pages
    // rather than 1000 spreads that over four times as many writes.
    else if (!Exec(db, "PRAGMA wal_autocheckpoint = 4096"))
      a = Failure(db, sqlite3_extended_errcode(db));
  }
  if (a.result == OpenResult::kOk && shape == Shape::kEmpty) {
    const std::string create =
        // Without a rowid the key is the table's own order: a write changes one page, not
        // a table page and an index page. Stores made before read the same.
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
        "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    if (!Exec(db, create.c_str())) a = Failure(db, sqlite3_extended_errcode(db));
  }
  if (a.result != OpenResult::kOk) {
    sqlite3_close_v2(db);
    return a;
  }
  *out = db;
  return {};
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Moves path (and any journal files beside it) to a free "<path>.corrupt-<stamp>[-n]" name.
// Answers the new name, or "" when the move failed.
std::string MoveAside(const std::string& path) {
  const std::string base = path + ".corrupt-" + UtcStamp();
  std::string target = base;
  static constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};
  auto taken = [](const std::string& t) {
    if (Exists(t)) return true;
    for (const char* s : kSidecars)
      if (Exists(t + s)) return true;
    return false;
  };
  for (int n = 1; taken(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) return "";
  // A stale journal left beside a fresh file would be replayed into it.
  for (const char* s : kSidecars) {
    if (Exists(path + s)) fs::rename(path + s, target + s, ec);
  }
  return target;
}

void Adopt(sqlite3* db, const std::string& path) {
  Store& s = S();
  s.db = db;
  s.path = path;
}

void OpenMemory() {
  sqlite3* db = nullptr;
  Attempt a = OpenDb("", &db);
  if (a.result != OpenResult::kOk) {
    // Without even memory there is nothing to store into; reads answer defaults.
    Log::Errorf("Settings store: cannot create an in-memory store: {}", a.reason);
    return;
  }
  Adopt(db, "");
}

sqlite3* Db() {
  if (!S().db) OpenMemory();
  return S().db;
}

sqlite3_stmt* Prepared(Stmt which) {
  sqlite3* db = Db();
  if (!db) return nullptr;
  sqlite3_stmt*& st = S().stmts[which];
  if (!st && sqlite3_prepare_v3(db, kStmtSql[which], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    Log::Errorf("Settings store: cannot prepare statement: {}", sqlite3_errmsg(db));
    st = nullptr;
  }
  return st;
}

// An empty view may carry a null pointer, which SQLite would bind as NULL instead of "".
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
  sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindKey(sqlite3_stmt* st, std::string_view key) { BindText(st, 1, key); }

void Finish(sqlite3_stmt* st, const char* what, std::string_view key) {
  const int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE)
    Log::Errorf("Settings store: {} '{}' failed: {}", what, key, sqlite3_errmsg(sqlite3_db_handle(st)));
}

// Looks the key up; on a row of the wanted type, hands the statement to read.
template <class F>
bool Read(std::string_view key, int type, F&& read) {
  sqlite3_stmt* st = Prepared(kSelect);
  if (!st) return false;
  StmtUse use{st};
  BindKey(st, key);
  if (sqlite3_step(st) != SQLITE_ROW) return false;
  if (sqlite3_column_int(st, 0) != type) return false;
  read(st);
  return true;
}

template <class B>
void Write(std::string_view key, int type, B&& bindValue) {
  sqlite3_stmt* st = Prepared(kUpsert);
  if (!st) return;
  StmtUse use{st};
  BindKey(st, key);
  sqlite3_bind_int(st, 2, type);
  bindValue(st);
  Finish(st, "writing", key);
}

struct ResetHook {
  ResetHook() {
    // An engine reset leaves files alone (tests open their own); an in-memory store starts over.
    detail::RegisterStaticReset(this, [] {
      if (S().db && S().path.empty()) CloseDb();
    });
  }
  ~ResetHook() { detail::UnregisterStaticReset(this); }
};
ResetHook resetHook;

}  // namespace

void SettingsStore::Open(const std::string& path) {
  CloseDb();
  if (path.empty()) {
    OpenMemory();
    return;
  }
  const fs::path p(path);
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);

  sqlite3* db = nullptr;
  Attempt a = OpenDb(path, &db);
  if (a.result == OpenResult::kNotAStore) {
    const std::string moved = MoveAside(path);
    if (moved.empty()) {
      Log::Errorf("Settings store: '{}' is not a usable store ({}) and could not be moved aside; "
                  "using a temporary in-memory store",
                  path, a.reason);
      OpenMemory();
      return;
    }
    Log::Errorf("Settings store: '{}' is not a usable store ({}); moved it to '{}' and started a fresh store",
                path, a.reason, moved);
    a = OpenDb(path, &db);
  }
  if (a.result != OpenResult::kOk) {
    Log::Errorf("Settings store: cannot open '{}' ({}); using a temporary in-memory store", path, a.reason);
    OpenMemory();
    return;
  }
  Adopt(db, path);
}

void SettingsStore::Close() { CloseDb(); }

std::string SettingsStore::IntegrityCheck() {
  sqlite3* db = Db();
  if (!db) return "no store";
  std::string report;
  const int rc = sqlite3_exec(
      db, "PRAGMA integrity_check",
      [](void* out, int, char** vals, char**) {
        auto& text = *static_cast<std::string*>(out);
        if (!text.empty()) text += '\n';
        text += vals[0] ? vals[0] : "";
        return 0;
      },
      &report, nullptr);
  return rc == SQLITE_OK ? report : std::string("cannot check: ") + sqlite3_errmsg(db);
}

std::string SettingsStore::Path() { return S().path; }

int SettingsStore::GetInt(std::string_view key, int def) {
  int out = def;
  Read(key, kInt, [&](sqlite3_stmt* st) { out = sqlite3_column_int(st, 1); });
  return out;
}

float SettingsStore::GetFloat(std::string_view key, float def) {
  float out = def;
  Read(key, kFloat, [&](sqlite3_stmt* st) {
    // SQLite stores NaN as NULL.
    out = sqlite3_column_type(st, 1) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                    : static_cast<float>(sqlite3_column_double(st, 1));
  });
  return out;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) {
  std::string out(def);
  Read(key, kText, [&](sqlite3_stmt* st) {
    const auto* t = static_cast<const char*>(sqlite3_column_blob(st, 1));
    const int n = sqlite3_column_bytes(st, 1);
    out.assign(t ? t : "", t ? static_cast<size_t>(n) : 0);
  });
  return out;
}

void SettingsStore::SetInt(std::string_view key, int value) {
  Write(key, kInt, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

void SettingsStore::SetFloat(std::string_view key, float value) {
  Write(key, kFloat, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, static_cast<double>(value)); });
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  Write(key, kText, [&](sqlite3_stmt* st) { BindText(st, 3, value); });
}

bool SettingsStore::HasKey(std::string_view key) {
  sqlite3_stmt* st = Prepared(kSelect);
  if (!st) return false;
  StmtUse use{st};
  BindKey(st, key);
  return sqlite3_step(st) == SQLITE_ROW;
}

void SettingsStore::DeleteKey(std::string_view key) {
  sqlite3_stmt* st = Prepared(kDelete);
  if (!st) return;
  StmtUse use{st};
  BindKey(st, key);
  Finish(st, "deleting", key);
}

void SettingsStore::DeleteAll() {
  sqlite3_stmt* st = Prepared(kDeleteAll);
  if (!st) return;
  StmtUse use{st};
  Finish(st, "deleting", "all keys");
}

void SettingsStore::Save() {
  // Writes are durable already; folding the journal back keeps it small.
  if (S().db && !S().path.empty())
    sqlite3_wal_checkpoint_v2(S().db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace eng
