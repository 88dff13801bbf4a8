// The settings store: open-time checks, recovery from the last-good copy, and one commit per frame.
// Depends on SQLite3, POSIX file calls (mkstemp, fsync, rename, chmod) and engine/core/log.h.
#include "engine/store/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "engine/core/log.h"

namespace br {
namespace {
namespace fs = std::filesystem;
using Cache = std::map<std::string, int, std::less<>>;

constexpr const char* kSchema =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";
// Long enough to ride out another connection's commit, short enough not to hang a frame for long.
constexpr int kBusyMs = 1000;
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
  return fs::path(p.string() + std::string(suffix));
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

std::string errno_text() { return std::strerror(errno); }

Stmt prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  return Stmt(s);
}

bool fsync_path(const fs::path& p, bool directory) {
  const fs::path target = p.empty() ? fs::path(".") : p;
  int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The directory is synced too, or a power cut could undo the rename.
bool durable_rename(const fs::path& from, const fs::path& to, std::string& why) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    why = "renaming " + from.string() + " to " + to.string() + " failed: " + errno_text();
    return false;
  }
  fsync_path(to.parent_path(), true);
  return true;
}

// mkstemp creates the file 0600 whatever the umask, and a unique name keeps two openers apart.
std::optional<fs::path> make_temp(const fs::path& target, std::string& why) {
  std::string name = target.string() + ".tmp-XXXXXX";
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    why = "cannot create a file beside " + target.string() + ": " + errno_text();
    return std::nullopt;
  }
  ::close(fd);
  return fs::path(name);
}

// Only for our own temporary files.
void remove_with_sides(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
  for (auto s : kSideSuffixes) fs::remove(with_suffix(p, s), ec);
}

// SQLite gives side files the main file's mode, so tightening the main file covers them too.
void restrict_mode(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600)
    ::chmod(p.c_str(), 0600);
}

bool copy_bytes(const fs::path& from, const fs::path& to, std::string& why) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    why = "cannot read " + from.string() + ": " + errno_text();
    return false;
  }
  int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = out >= 0;
  char buf[1 << 16];
  while (ok) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  if (ok) ok = ::fsync(out) == 0;
  if (!ok) why = "copying " + from.string() + " failed: " + errno_text();
  if (out >= 0) ::close(out);
  ::close(in);
  return ok;
}

// The log takes one line per event; quick_check reports many, under a banner naming the schema.
std::string one_line(const std::string& findings) {
  std::string out;
  std::size_t start = 0;
  while (start < findings.size()) {
    std::size_t end = findings.find('\n', start);
    if (end == std::string::npos) end = findings.size();
    const std::string_view piece(findings.data() + start, end - start);
    if (!piece.empty() && piece != "*** in database main ***") out += (out.empty() ? "" : "; ") + std::string(piece);
    start = end + 1;
  }
  return out;
}

enum class Verdict { ok, damaged, unavailable };

struct Probe {
  Verdict verdict = Verdict::ok;
  std::string why;
  Db db;
  Cache cache;
};

// Only a file whose contents SQLite rejects is moved aside (corrupt, not a database, or an error
// such as "unsupported file format" from a damaged header); a locked or unreadable one is left alone.
void fail(Probe& p, int rc) {
  const int primary = rc & 0xff;
  p.verdict = (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR) ? Verdict::damaged
                                                                                                 : Verdict::unavailable;
  p.why = p.db ? sqlite3_errmsg(p.db.get()) : sqlite3_errstr(rc);
}

void damaged(Probe& p, std::string why) {
  p.verdict = Verdict::damaged;
  p.why = std::move(why);
}

// SQLite reads a last page that is cut short as if the rest were zeros, so a truncated file can
// pass every check with its last rows silently changed. A healthy file holds whole pages, unless
// a WAL beside it still supplies the missing ones.
std::optional<std::string> torn_last_page(sqlite3* db, const fs::path& file) {
  std::error_code ec;
  const auto wal = fs::file_size(with_suffix(file, "-wal"), ec);
  if (!ec && wal > 0) return std::nullopt;
  const auto size = fs::file_size(file, ec);
  int rc = SQLITE_OK;
  Stmt page_size = prepare(db, "PRAGMA page_size", rc);
  if (ec || rc != SQLITE_OK || sqlite3_step(page_size.get()) != SQLITE_ROW) return std::nullopt;
  const auto page = static_cast<std::uintmax_t>(sqlite3_column_int64(page_size.get(), 0));
  if (page == 0 || size % page == 0) return std::nullopt;
  return "the file ends inside a page: " + std::to_string(size) + " bytes are not whole pages of " +
         std::to_string(page);
}

// Header fields that SQLite accepts on opening but that leave the store unusable later: an
// unknown text encoding reads as UTF-8 at first and is refused at the next schema load, a UTF-16
// one turns every key into garbage that passes all other checks, and a write version above 2
// makes every save fail. The store only ever writes versions 1 or 2 and UTF-8 (1).
std::optional<std::string> unusable_header(const fs::path& file) {
  unsigned char header[60];
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const ssize_t n = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (n < static_cast<ssize_t>(sizeof header)) return std::nullopt;  // too short to hold them; SQLite judges it
  const int write_version = header[18], read_version = header[19];
  if (write_version < 1 || write_version > 2 || read_version < 1 || read_version > 2)
    return "the header's file format versions are " + std::to_string(write_version) + " and " +
           std::to_string(read_version) + ", not 1 or 2";
  const std::uint32_t encoding = (std::uint32_t{header[56]} << 24) | (std::uint32_t{header[57]} << 16) |
                                 (std::uint32_t{header[58]} << 8) | header[59];
  if (encoding != 1) return "the header's text encoding is " + std::to_string(encoding) + ", not 1 (UTF-8)";
  return std::nullopt;
}

// Opens the file and reads all of it; the connection is kept only when everything checks out.
Probe probe(const fs::path& file) {
  Probe p;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  p.db.reset(raw);
  if (rc != SQLITE_OK) {
    fail(p, rc);
    return p;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyMs);
  // Closing must not checkpoint a damaged file's WAL into it: a bad file is kept as it was found.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  Stmt check = prepare(raw, "PRAGMA quick_check(3)", rc);
  std::string problems;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
      const std::string line = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
      if (line != "ok") problems += line + '\n';
    }
  }
  if (rc != SQLITE_DONE) {
    fail(p, rc);
    return p;
  }
  if (!problems.empty()) {
    damaged(p, "integrity check failed: " + one_line(problems));
    return p;
  }
  if (auto torn = torn_last_page(raw, file)) {
    damaged(p, *torn);
    return p;
  }
  if (auto header = unusable_header(file)) {
    damaged(p, *header);
    return p;
  }

  Stmt rows = prepare(raw, "SELECT key, value, typeof(key), typeof(value) FROM settings", rc);
  if (rc != SQLITE_OK) {
    // A readable database without our table is not ours to use as it is.
    if ((rc & 0xff) == SQLITE_ERROR)
      damaged(p, sqlite3_errmsg(raw));
    else
      fail(p, rc);
    return p;
  }
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    // By length: a key may hold a NUL byte, and a foreign table may hold NULL.
    auto col = [&](int i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), i));
      return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), i))) : std::string();
    };
    const std::string key = col(0);
    const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
    if (col(2) != "text") {
      damaged(p, "a key is " + col(2) + " '" + key + "', not text");
      return p;
    }
    if (col(3) != "integer" || value < INT_MIN || value > INT_MAX) {
      damaged(p, "key '" + key + "' holds " + col(3) + " '" + col(1) + "', not a 32-bit integer");
      return p;
    }
    p.cache.emplace(key, static_cast<int>(value));
  }
  if (rc != SQLITE_DONE) {
    fail(p, rc);
    return p;
  }
  rows.reset();
  check.reset();
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return p;
}

bool configure(sqlite3* db, std::string& why) {
  int rc = SQLITE_OK;
  Stmt mode = prepare(db, "PRAGMA journal_mode=WAL", rc);
  if (rc == SQLITE_OK) rc = sqlite3_step(mode.get());
  // The pragma answers with the mode in force, which stays the old one if WAL could not be set.
  if (rc != SQLITE_ROW || std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0))) != "wal") {
    why = std::string("cannot switch to WAL: ") + sqlite3_errmsg(db);
    return false;
  }
  mode.reset();
  if (sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

// Built under a temporary name so a crash never leaves a half-made file under the real one.
bool create_fresh(const fs::path& file, std::string& why) {
  auto temp = make_temp(file, why);
  if (!temp) return false;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(temp->c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Db db(raw);
  if (rc == SQLITE_OK) rc = sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) why = "cannot create " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  db.reset();
  bool ok = rc == SQLITE_OK && fsync_path(*temp, false) && durable_rename(*temp, file, why);
  if (!ok) remove_with_sides(*temp);
  return ok;
}

// The copy is checked before it replaces anything, so a bad last-good copy is never installed.
bool install_copy(const fs::path& from, const fs::path& to, std::string& why) {
  auto temp = make_temp(to, why);
  if (!temp) return false;
  bool ok = copy_bytes(from, *temp, why);
  if (ok) {
    Probe check = probe(*temp);
    ok = check.verdict == Verdict::ok;
    if (!ok) why = check.why;
  }
  ok = ok && durable_rename(*temp, to, why);
  if (!ok) remove_with_sides(*temp);
  return ok;
}

// Side files go first: a WAL left beside a restored copy would be replayed into it.
std::optional<fs::path> move_aside(const fs::path& file, std::string& why) {
  const std::string base = file.string() + ".broken-" + std::to_string(std::time(nullptr));
  auto taken = [](const fs::path& p) {
    if (present(p)) return true;
    for (auto s : kSideSuffixes)
      if (present(with_suffix(p, s))) return true;
    return false;
  };
  fs::path dest = base;
  for (int n = 1; taken(dest); ++n) dest = base + "-" + std::to_string(n);
  for (auto s : kSideSuffixes) {
    const fs::path side = with_suffix(file, s);
    if (present(side) && !durable_rename(side, with_suffix(dest, s), why)) return std::nullopt;
  }
  if (present(file) && !durable_rename(file, dest, why)) return std::nullopt;
  return dest;
}

// VACUUM INTO writes a consistent snapshot but does not sync it, hence the fsync before the rename.
bool refresh_last_good(sqlite3* db, const fs::path& last_good, std::string& why) {
  auto temp = make_temp(last_good, why);
  if (!temp) return false;
  int rc = SQLITE_OK;
  Stmt vacuum = prepare(db, "VACUUM INTO ?1", rc);
  const std::string name = temp->string();
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(vacuum.get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_step(vacuum.get());
  bool ok = rc == SQLITE_DONE;
  if (!ok) why = sqlite3_errmsg(db);
  vacuum.reset();
  ok = ok && fsync_path(*temp, false) && durable_rename(*temp, last_good, why);
  if (!ok) remove_with_sides(*temp);
  return ok;
}

}  // namespace

std::unique_ptr<Store> Store::open(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    Log::error("settings store directory " + dir.string() + " could not be created or opened (" + ec.message() + ")");
    return nullptr;
  }
  const fs::path file = dir / "settings.db";
  const fs::path last_good = with_suffix(file, ".last-good");
  const std::string name = file.string();
  std::string why;

  if (!present(file)) {
    // Missing while a last-good copy exists means an earlier recovery was cut short.
    bool strays = false;
    for (auto s : kSideSuffixes) strays = strays || present(with_suffix(file, s));
    if (strays) {
      auto aside = move_aside(file, why);
      if (!aside) {
        Log::error("settings store " + name + " is missing and its side files could not be moved aside (" + why + ")");
        return nullptr;
      }
      Log::warning("settings store " + name + " is missing; moved its side files to " + aside->string() + "-*");
    }
    if (present(last_good)) {
      if (install_copy(last_good, file, why))
        Log::warning("settings store " + name + " was missing; restored the last-good copy " + last_good.string());
      else
        Log::warning("settings store " + name + " was missing and the last-good copy " + last_good.string() +
                     " could not be used (" + why + "); starting empty");
    }
    if (!present(file) && !create_fresh(file, why)) {
      Log::error("settings store " + name + " could not be created (" + why + ")");
      return nullptr;
    }
  }
  restrict_mode(file);
  for (auto s : kSideSuffixes) restrict_mode(with_suffix(file, s));

  Probe p = probe(file);
  const bool clean = p.verdict == Verdict::ok;
  if (p.verdict == Verdict::damaged) {
    p.db.reset();
    auto aside = move_aside(file, why);
    if (!aside) {
      Log::error("settings store " + name + " could not be read (" + p.why + ") nor moved aside (" + why +
                 "); left it as it is");
      return nullptr;
    }
    std::string done;
    std::string copy_why;
    if (present(last_good) && install_copy(last_good, file, copy_why)) {
      done = "restored the last-good copy";
    } else if (create_fresh(file, why)) {
      done = present(last_good) ? "started empty (the last-good copy " + last_good.string() +
                                     " could not be used either: " + copy_why + ")"
                               : "started empty (there is no last-good copy)";
    } else {
      done = "could not create a new one (" + why + ")";
    }
    Log::error("settings store " + name + " could not be read (" + p.why + "); moved it to " + aside->string() +
               " and " + done);
    if (!present(file)) return nullptr;
    p = probe(file);
  }
  if (p.verdict != Verdict::ok) {
    Log::error("settings store " + name + " could not be opened (" + p.why + "); left it as it is");
    return nullptr;
  }
  if (!configure(p.db.get(), why)) {
    Log::error("settings store " + name + " could not be opened (" + why + ")");
    return nullptr;
  }
  if (clean && !refresh_last_good(p.db.get(), last_good, why))
    Log::warning("settings store " + name + ": the last-good copy could not be refreshed (" + why + ")");

  std::unique_ptr<Store> store(new Store(file, p.db.release(), std::move(p.cache)));
  if (!store->prepare_statements()) {
    Log::error("settings store " + name + " could not be opened (" + sqlite3_errmsg(store->db_) + ")");
    return nullptr;
  }
  return store;
}

Store::Store(fs::path path, sqlite3* db, std::map<std::string, int, std::less<>> cache)
    : path_(std::move(path)), db_(db), cache_(std::move(cache)) {}

Store::~Store() {
  commit(true);
  sqlite3_finalize(put_);
  sqlite3_finalize(erase_);
  sqlite3_finalize(wipe_);
  sqlite3_close_v2(db_);
}

bool Store::prepare_statements() {
  return sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1,
                            SQLITE_PREPARE_PERSISTENT, &put_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db_, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db_, "DELETE FROM settings", -1, SQLITE_PREPARE_PERSISTENT, &wipe_, nullptr) ==
             SQLITE_OK;
}

int Store::get_int(std::string_view key, int def) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? def : it->second;
}

bool Store::has_key(std::string_view key) const { return cache_.find(key) != cache_.end(); }

// Writing what is already there queues nothing, so a frame that re-sets its settings costs no commit.
void Store::set_int(std::string_view key, int value) {
  auto it = cache_.find(key);
  if (it != cache_.end() && it->second == value) return;
  if (it == cache_.end())
    cache_.emplace(std::string(key), value);
  else
    it->second = value;
  queue(key, value);
}

void Store::queue(std::string_view key, std::optional<int> value) {
  auto p = writes_.find(key);
  if (p == writes_.end()) p = writes_.emplace(std::string(key), Write{}).first;
  p->second.value = value;
  if (!p->second.due) ++due_;
  p->second.due = true;
}

void Store::delete_key(std::string_view key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return;
  cache_.erase(it);
  queue(key, std::nullopt);
}

// Earlier writes of the frame are dropped: the wipe runs first in the commit and covers them.
void Store::delete_all() {
  if (cache_.empty()) return;
  cache_.clear();
  writes_.clear();
  due_ = 0;
  wipe_pending_ = true;
}

std::vector<std::pair<std::string, int>> Store::all() const { return {cache_.begin(), cache_.end()}; }

void Store::end_frame() { commit(false); }

void Store::save() { commit(false); }

bool Store::commit(bool closing) {
  if (due_ == 0 && !wipe_pending_) return true;
  auto run = [](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
  };
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok && wipe_pending_) ok = run(wipe_);
  for (auto it = writes_.begin(); ok && it != writes_.end(); ++it) {
    const auto& [key, write] = *it;
    if (!write.due) continue;
    const std::optional<int>& value = write.value;
    sqlite3_stmt* s = value ? put_ : erase_;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) sqlite3_bind_int(s, 2, *value);
    ok = run(s);
  }
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    const std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Logged once per run of failures: end_frame retries every frame.
    if (closing || !failing_)
      Log::error("settings store " + path_.string() + " could not save its pending changes (" + why + "); " +
                 (closing ? "they are lost" : "will retry at the next frame"));
    failing_ = true;
    return false;
  }
  if (failing_) Log::info("settings store " + path_.string() + " is saving again");
  failing_ = false;
  for (auto& [key, write] : writes_) write.due = false;
  due_ = 0;
  wipe_pending_ = false;
  return true;
}

}  // namespace br
