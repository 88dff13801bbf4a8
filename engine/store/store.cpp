// The settings store: open-time checks (SQLite's and a checksum over the rows), recovery from
// the last-good copies, a read-only start when nothing can be written, and one commit per frame.
// Depends on SQLite3, POSIX file calls (mkstemp, fsync, rename), private_files.h and engine/core/log.h.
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
#include "engine/store/private_files.h"

namespace br {
namespace {
namespace fs = std::filesystem;
using Cache = std::map<std::string, int, std::less<>>;

constexpr const char* kSchema =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";
// One row: the sum of every settings row's hash, rewritten in each commit. SQLite checks its
// pages' structure but not their contents, so without it a changed byte reads back as a value.
constexpr const char* kChecksumSchema =
    "CREATE TABLE checksum(id INTEGER PRIMARY KEY CHECK(id = 0), total INTEGER NOT NULL);"
    "INSERT INTO checksum VALUES(0, 0)";
// SQLite refuses a path with a symbolic link in it, so a planted link is never opened.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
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
// Through open_private: a link is never followed to chmod its target.
void restrict_mode(const fs::path& p) {
  std::string why;
  const int fd = open_private(p, O_RDONLY, why);
  if (fd >= 0) ::close(fd);
}

// The store's names must be plain files: a link, directory or device there is not ours to use.
std::optional<std::string> not_a_plain_file(const fs::path& file) {
  for (const char* s : {"", "-wal", "-shm", "-journal"}) {
    const fs::path p = with_suffix(file, s);
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) return p.string() + " is a symbolic link";
    if (!S_ISREG(st.st_mode)) return p.string() + " is not a regular file";
  }
  return std::nullopt;
}

bool copy_bytes(const fs::path& from, const fs::path& to, std::string& why) {
  int in = open_private(from, O_RDONLY, why);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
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
  bool unsummed = false;  // a store from before the checksum: upgraded when opened for writing
  int rc = SQLITE_OK;
};

// Only a file whose contents SQLite rejects is moved aside (corrupt, not a database, or an error
// such as "unsupported file format" from a damaged header); a locked or unreadable one is left alone.
void fail(Probe& p, int rc) {
  p.rc = rc;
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

// `file:` URI of a path: SQLite reads '?' and '#' as the start of parameters.
std::string uri_of(const fs::path& file, const char* parameters) {
  std::string out = "file:";
  for (unsigned char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static const char hex[] = "0123456789abcdef";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "?" + parameters;
}

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A sum of row hashes does not depend on row order and changes by one term per write.
std::uint64_t row_hash(std::string_view key, int value) {
  std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a over the key's bytes
  for (unsigned char c : key) h = (h ^ c) * 0x100000001b3ULL;
  return mix(h ^ mix(static_cast<std::uint32_t>(value) + 0x9e3779b97f4a7c15ULL));
}

std::uint64_t checksum_of(const Cache& cache) {
  std::uint64_t sum = 0;
  for (const auto& [k, v] : cache) sum += row_hash(k, v);
  return sum;
}

// Opens the file and reads all of it; the connection is kept only when everything checks out.
// Read-only, SQLite is asked to take the file as it is (no WAL, no locks) when a normal
// read-only open fails, as it does in a directory where the shared-memory file cannot be made.
Probe probe(const fs::path& file, bool read_only = false, bool immutable = false) {
  Probe p;
  sqlite3* raw = nullptr;
  int rc = immutable ? sqlite3_open_v2(uri_of(file, "immutable=1").c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr)
                     : sqlite3_open_v2(file.c_str(), &raw,
                                       read_only ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW : kOpenFlags, nullptr);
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

  Stmt sum = prepare(raw, "SELECT total FROM checksum WHERE id = 0", rc);
  if (rc != SQLITE_OK) {
    // A store from before the checksum lacks the table; any other failure is a damaged schema.
    const std::string why = sqlite3_errmsg(raw);
    if (why.rfind("no such table", 0) != 0) {
      damaged(p, "the checksum cannot be read: " + why);
      return p;
    }
    p.unsummed = true;
  } else if ((rc = sqlite3_step(sum.get())) != SQLITE_ROW) {
    if (rc == SQLITE_DONE)
      damaged(p, "the checksum row is missing");
    else
      fail(p, rc);
    return p;
  } else if (static_cast<std::uint64_t>(sqlite3_column_int64(sum.get(), 0)) != checksum_of(p.cache)) {
    damaged(p, "the stored rows do not match their checksum (a key or value was changed)");
    return p;
  }
  sum.reset();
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
  int rc = sqlite3_open_v2(temp->c_str(), &raw, kOpenFlags, nullptr);
  Db db(raw);
  if (rc == SQLITE_OK) rc = sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(raw, kChecksumSchema, nullptr, nullptr, nullptr);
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

std::optional<fs::path> move_aside(const fs::path& file, std::string& why) {
  return keep_aside(file, "broken", {"-wal", "-shm", "-journal"}, why);
}

// The older generation stays while the newer is written: a crash between the two renames
// leaves the older one to restore from. VACUUM INTO does not sync, hence the fsync.
bool refresh_last_good(sqlite3* db, const fs::path& last_good, const fs::path& older, std::string& why) {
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
  ok = ok && fsync_path(*temp, false);
  if (ok && present(last_good)) ok = durable_rename(last_good, older, why);
  ok = ok && durable_rename(*temp, last_good, why);
  if (!ok) remove_with_sides(*temp);
  return ok;
}

bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

bool add_checksum(sqlite3* db, const Cache& cache, std::string& why) {
  const std::string sql = std::string("BEGIN IMMEDIATE;") + kChecksumSchema + ";UPDATE checksum SET total = " +
                          std::to_string(static_cast<sqlite3_int64>(checksum_of(cache))) + ";COMMIT";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  why = std::string("cannot add the checksum: ") + sqlite3_errmsg(db);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace

std::unique_ptr<Store> Store::open(const fs::path& where) {
  std::string why;
  std::error_code ec;
  if (!make_private_dir(where, why)) {
    Log::error("settings store directory " + where.string() + " could not be created or opened (" + why + ")");
    return nullptr;
  }
  // Resolved once, so that SQLite's refusal of links applies to what is inside the directory.
  const fs::path dir = fs::canonical(where, ec);
  if (ec) {
    Log::error("settings store directory " + where.string() + " could not be opened (" + ec.message() + ")");
    return nullptr;
  }
  const fs::path file = dir / "settings.db";
  const fs::path last_good = with_suffix(file, ".last-good");
  const fs::path older = with_suffix(file, ".last-good.1");
  const std::string name = file.string();
  remove_stale_temporaries(file);
  remove_stale_temporaries(last_good);

  // The first last-good generation that installs; `done` says which, or why none did.
  auto restore = [&](std::string& done) {
    std::string copy_why;
    for (const fs::path* copy : {&last_good, &older}) {
      if (!present(*copy)) continue;
      if (install_copy(*copy, file, copy_why)) {
        done = std::string(copy == &older ? "restored the older last-good copy " : "restored the last-good copy ") +
               copy->string();
        return true;
      }
      done += (done.empty() ? "" : "; ") + copy->string() + " could not be used (" + copy_why + ")";
    }
    if (done.empty()) done = "there is no last-good copy";
    return false;
  };
  // Nothing can be written: the best readable data, kept in memory, and saving reported as failing.
  auto read_only = [&](const std::string& reason, bool file_usable) {
    for (const fs::path* source : {&file, &last_good, &older}) {
      if ((source == &file && !file_usable) || !present(*source) || not_a_plain_file(*source)) continue;
      Probe r = probe(*source, true);
      if (r.verdict != Verdict::ok) r = probe(*source, true, true);
      if (r.verdict != Verdict::ok) continue;
      Log::error("settings store " + name + " cannot be written (" + reason + "); started read-only from " +
                 source->string() + ": changes are kept for this run only");
      return std::unique_ptr<Store>(new Store(file, nullptr, std::move(r.cache), reason));
    }
    Log::error("settings store " + name + " cannot be written (" + reason +
               ") and nothing in it can be read; started read-only and empty: changes are kept for this run only");
    return std::unique_ptr<Store>(new Store(file, nullptr, {}, reason));
  };

  Probe p;
  if (auto odd = not_a_plain_file(file)) {
    damaged(p, *odd);
  } else {
    if (!present(file)) {
      // Missing while a last-good copy exists means an earlier recovery was cut short.
      bool strays = false;
      for (auto s : kSideSuffixes) strays = strays || present(with_suffix(file, s));
      if (strays) {
        auto aside = move_aside(file, why);
        if (!aside) return read_only("its side files could not be moved aside: " + why, false);
        Log::warning("settings store " + name + " is missing; moved its side files to " + aside->string() + "-*");
      }
      std::string done;
      if (restore(done))
        Log::warning("settings store " + name + " was missing; " + done);
      else if (present(last_good) || present(older))
        Log::warning("settings store " + name + " was missing and " + done + "; starting empty");
      if (!present(file) && !create_fresh(file, why)) return read_only("it could not be created: " + why, false);
    }
    restrict_mode(file);
    for (auto s : kSideSuffixes) restrict_mode(with_suffix(file, s));
    p = probe(file);
  }

  const bool clean = p.verdict == Verdict::ok;
  if (p.verdict == Verdict::damaged) {
    p.db.reset();
    auto aside = move_aside(file, why);
    if (!aside) return read_only("it could not be read (" + p.why + ") nor moved aside (" + why + ")", false);
    std::string done;
    if (!restore(done)) {
      if (!create_fresh(file, why))
        return read_only("it could not be read (" + p.why + "); moved it to " + aside->string() + ", " + done +
                             " and a new one could not be created: " + why,
                         false);
      done = "started empty (" + done + ")";
    }
    Log::error("settings store " + name + " could not be read (" + p.why + "); moved it to " + aside->string() +
               " and " + done);
    p = probe(file);
  }
  if (p.verdict != Verdict::ok) {
    if (busy(p.rc)) {
      Log::error("settings store " + name + " could not be opened (" + p.why + "); left it as it is");
      return nullptr;
    }
    return read_only(p.why, p.verdict == Verdict::unavailable);
  }
  if (!configure(p.db.get(), why) || (p.unsummed && !add_checksum(p.db.get(), p.cache, why))) {
    p.db.reset();
    return read_only(why, true);
  }
  if (clean && !refresh_last_good(p.db.get(), last_good, older, why))
    Log::warning("settings store " + name + ": the last-good copy could not be refreshed (" + why + ")");

  std::unique_ptr<Store> store(new Store(file, p.db.release(), std::move(p.cache), {}));
  if (!store->prepare_statements()) {
    Log::error("settings store " + name + " could not be opened (" + sqlite3_errmsg(store->db_) + ")");
    return nullptr;
  }
  return store;
}

Store::Store(fs::path path, sqlite3* db, std::map<std::string, int, std::less<>> cache, std::string read_only)
    : path_(std::move(path)),
      db_(db),
      cache_(std::move(cache)),
      checksum_(checksum_of(cache_)),
      read_only_(std::move(read_only)) {}

Store::~Store() {
  commit(true);
  sqlite3_finalize(put_);
  sqlite3_finalize(erase_);
  sqlite3_finalize(wipe_);
  sqlite3_finalize(sum_);
  sqlite3_close_v2(db_);
}

bool Store::prepare_statements() {
  return sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1,
                            SQLITE_PREPARE_PERSISTENT, &put_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db_, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db_, "DELETE FROM settings", -1, SQLITE_PREPARE_PERSISTENT, &wipe_, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v3(db_, "UPDATE checksum SET total = ?1 WHERE id = 0", -1, SQLITE_PREPARE_PERSISTENT, &sum_,
                            nullptr) == SQLITE_OK;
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
  if (it == cache_.end()) {
    cache_.emplace(std::string(key), value);
  } else {
    checksum_ -= row_hash(key, it->second);
    it->second = value;
  }
  checksum_ += row_hash(key, value);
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
  checksum_ -= row_hash(key, it->second);
  cache_.erase(it);
  queue(key, std::nullopt);
}

// Earlier writes of the frame are dropped: the wipe runs first in the commit and covers them.
void Store::delete_all() {
  if (cache_.empty()) return;
  cache_.clear();
  checksum_ = 0;
  writes_.clear();
  due_ = 0;
  wipe_pending_ = true;
}

std::vector<std::pair<std::string, int>> Store::all() const { return {cache_.begin(), cache_.end()}; }

bool Store::end_frame() { return commit(false); }

bool Store::save() { return commit(false); }

bool Store::commit(bool closing) {
  if (due_ == 0 && !wipe_pending_) return true;
  auto run = [](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
  };
  bool ok = db_ && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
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
  if (ok) {
    sqlite3_bind_int64(sum_, 1, static_cast<sqlite3_int64>(checksum_));
    ok = run(sum_);
  }
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "read-only since the start: " + read_only_;
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Logged once per run of failures: end_frame retries every frame.
    if (closing || save_error_.empty())
      Log::error("settings store " + path_.string() + " could not save its pending changes (" + why + "); " +
                 (closing ? "they are lost" : "will retry at the next frame"));
    save_error_ = why;
    return false;
  }
  if (!save_error_.empty()) Log::info("settings store " + path_.string() + " is saving again");
  save_error_.clear();
  for (auto& [key, write] : writes_) write.due = false;
  due_ = 0;
  wipe_pending_ = false;
  return true;
}

}  // namespace br
