// Saved settings: string keys to 32-bit integers, kept in one SQLite file (settings.db) per directory,
// with a checksum over the rows and two generations of last-good copies.
// Depends on SQLite (only in store.cpp), private_files.h and engine/core/log.h, where damaged files are reported.
#pragma once
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace br {

// Not thread-safe: the engine owns one per directory and uses it from the main loop.
class Store {
 public:
  // Opens (or creates) dir/settings.db. A damaged file (or a link or other non-file in its place)
  // is moved aside and the newest usable last-good copy takes its place. When nothing can be
  // written the store opens read-only from the best readable data: every commit then fails
  // with save_error(). nullptr only when the directory cannot be used or the file is locked
  // by another connection (logged).
  static std::unique_ptr<Store> open(const std::filesystem::path& dir);
  ~Store();  // commits pending writes
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  int get_int(std::string_view key, int def = 0) const;
  bool has_key(std::string_view key) const;
  void set_int(std::string_view key, int value);
  void delete_key(std::string_view key);
  void delete_all();
  std::vector<std::pair<std::string, int>> all() const;  // sorted by key

  // Commits this frame's writes in one durable transaction; true when nothing is pending.
  // On failure (false) the writes stay pending and are retried at the next call (logged once).
  bool end_frame();
  bool save();  // same as end_frame, for an explicit save
  // Why the last commit failed; empty while saving works.
  const std::string& save_error() const { return save_error_; }

  const std::filesystem::path& path() const { return path_; }

 private:
  // db nullptr: read-only, for the reason given.
  Store(std::filesystem::path path, sqlite3* db, std::map<std::string, int, std::less<>> cache, std::string read_only);
  bool commit(bool closing);
  bool prepare_statements();

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* wipe_ = nullptr;
  sqlite3_stmt* sum_ = nullptr;
  std::map<std::string, int, std::less<>> cache_;
  std::uint64_t checksum_ = 0;  // of cache_, which is what the next commit leaves on disk
  // Every key written since the store opened, so writing a key again allocates nothing;
  // `due` marks the ones the next commit writes.
  struct Write {
    std::optional<int> value;  // nullopt: delete
    bool due = false;
  };
  void queue(std::string_view key, std::optional<int> value);
  std::map<std::string, Write, std::less<>> writes_;
  std::size_t due_ = 0;
  bool wipe_pending_ = false;
  std::string read_only_;
  std::string save_error_;
};

}  // namespace br
