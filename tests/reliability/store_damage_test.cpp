// Damaged store files: every truncation of a small store file, and thousands of random byte
// changes. Opening must never crash; damage it notices must end in the last-good copy, the
// damaged file kept as it was and one clear log line.
// Depends on br::Store, the engine log, raw SQLite (to make foreign files), soak.h and store_files.h.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>

#include "engine/core/log.h"
#include "tests/reliability/soak.h"
#include "tests/reliability/store_files.h"

namespace br::reliability {
namespace {

std::string log_text() {
  std::string out;
  for (const auto& line : Log::history()) out += line.text + "\n";
  return out;
}

class StoreDamageSweep : public ::testing::Test {
 protected:
  // settings.db holds writes made after the last-good copy was taken, so the contents a damaged
  // open ends with show whether it fell back.
  void SetUp() override {
    Log::set_echo(false);
    Log::clear();
    {
      auto store = Store::open(dir());
      ASSERT_NE(store, nullptr);
      for (int i = 0; i < 40; ++i) store->set_int("progress/level" + std::to_string(i), i);
      store->set_int("coins", 1500);
    }
    {
      auto store = Store::open(dir());  // a clean open: the copy is taken here
      good_ = contents(*store);
      store->set_int("coins", 900);
      store->set_int("owned/bus2", 1);
      written_ = contents(*store);
    }
    bytes_ = read_file(db());
    good_bytes_ = read_file(last_good());
    ASSERT_EQ(bytes_.size(), 12288u) << "a store file of three pages: schema, rows, checksum";
    ASSERT_FALSE(fs::exists(dir() / "settings.db-wal"));
  }

  const fs::path& dir() const { return dir_.path(); }
  fs::path db() const { return dir() / "settings.db"; }
  fs::path last_good() const { return dir() / "settings.db.last-good"; }

  // Puts `damaged` in place of the store file, beside the last-good copy and nothing else.
  // A clean open refreshes the copy, so it is put back each time too.
  void install(const std::string& damaged) {
    for (const auto& e : fs::directory_iterator(dir())) fs::remove(e.path());
    write_file(db(), damaged);
    write_file(last_good(), good_bytes_);
    Log::clear();
  }

  // Everything a noticed damage must end in.
  void expect_fell_back(const Store* store, const std::string& damaged, const std::string& what) {
    ASSERT_NE(store, nullptr) << what << "\n" << log_text();
    EXPECT_EQ(contents(*store), good_) << what;
    ASSERT_EQ(Log::history().size(), 1u) << what << "\n" << log_text();
    const LogLine& line = Log::history()[0];
    EXPECT_EQ(line.level, LogLevel::error) << what << ": " << line.text;
    const auto broken = broken_files(dir());
    ASSERT_EQ(broken.size(), 1u) << what;
    EXPECT_TRUE(read_file(broken[0]) == damaged) << what << ": the damaged file is kept as it was";
    for (const std::string& part : {db().string() + " could not be read (", "moved it to " + broken[0].string(),
                                    std::string("restored the last-good copy")})
      EXPECT_NE(line.text.find(part), std::string::npos) << what << ": " << line.text;
    EXPECT_TRUE(read_file(last_good()) == good_bytes_) << what << ": the last-good copy is left as it was";
  }

  ScratchDir dir_{memory_fs()};
  Contents good_, written_;
  std::string bytes_, good_bytes_;
};

// Every length below the file's size, in four parts so that ctest can run them side by side.
class StoreTruncation : public StoreDamageSweep, public ::testing::WithParamInterface<int> {};

TEST_P(StoreTruncation, FallsBackToTheLastGoodCopy) {
  const std::size_t part = bytes_.size() / 4;
  for (std::size_t length = part * GetParam(); length < part * (GetParam() + 1); ++length) {
    const std::string damaged = bytes_.substr(0, length);
    install(damaged);
    auto store = Store::open(dir());
    expect_fell_back(store.get(), damaged, "truncated to " + std::to_string(length) + " bytes");
    if (HasFailure()) return;  // one length's report is enough to debug
  }
}

INSTANTIATE_TEST_SUITE_P(Quarters, StoreTruncation, ::testing::Range(0, 4));

// Files that SQLite reads without complaint but that are not the store's: rows a foreign table
// allows and the store's own never holds. A NULL key ended the game at its start.
TEST_F(StoreDamageSweep, ForeignRowsFallBack) {
  struct Case {
    const char* rows;
    const char* reason;
  };
  const Case cases[] = {
      {"(NULL, 1)", "a key is null '', not text"},
      {"(x'6b6579', 1)", "a key is blob 'key', not text"},
      {"('coins', NULL)", "key 'coins' holds null '', not a 32-bit integer"},
      {"('coins', 2.5)", "key 'coins' holds real '2.5', not a 32-bit integer"},
  };
  for (const Case& c : cases) {
    const fs::path made = dir() / "foreign.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("CREATE TABLE settings(key, value); INSERT INTO settings VALUES ") + c.rows;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    const std::string damaged = read_file(made);
    install(damaged);
    auto store = Store::open(dir());
    expect_fell_back(store.get(), damaged, c.rows);
    ASSERT_FALSE(Log::history().empty());
    EXPECT_NE(Log::history()[0].text.find(c.reason), std::string::npos) << Log::history()[0].text;
  }
}

// A third of the changes land in the database header, a third in the page headers and cell
// pointers at the start of each page, a third anywhere.
TEST_F(StoreDamageSweep, RandomByteChangesNeverCrashAndNoticedOnesFallBack) {
  const int trials = 15 * soak_trials();
  std::mt19937 rng(20240501);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  int noticed = 0, unnoticed = 0;
  for (int trial = 0; trial < trials; ++trial) {
    std::string damaged = bytes_;
    const int changes = 1 + static_cast<int>(pick(4));
    std::string what = "trial " + std::to_string(trial) + ": bytes changed at";
    for (int c = 0; c < changes; ++c) {
      std::size_t at = 0;
      switch (pick(3)) {
        case 0: at = pick(100); break;
        case 1: at = (pick(2) == 0 ? 100 : 4096) + pick(120); break;
        default: at = pick(damaged.size()); break;
      }
      damaged[at] = static_cast<char>(damaged[at] ^ (1 + pick(255)));
      what += " " + std::to_string(at);
    }
    install(damaged);
    auto store = Store::open(dir());
    if (Log::history().empty()) {
      // A change that passes every check landed where no row is (free space, an unused header
      // field): what reads back is what was written. The store must still be one that works.
      ++unnoticed;
      ASSERT_NE(store, nullptr) << what << "\n" << log_text();
      EXPECT_EQ(contents(*store), written_) << what << ": a changed key or value was taken as valid";
      EXPECT_TRUE(broken_files(dir()).empty()) << what;
      store->set_int("after/damage", trial);
      store->save();
      EXPECT_TRUE(Log::history().empty()) << what << "\n" << log_text();
    } else {
      ++noticed;
      expect_fell_back(store.get(), damaged, what);
    }
    if (HasFailure()) return;
  }
  std::printf("random byte changes: %d noticed, %d read as valid\n", noticed, unnoticed);
}

}  // namespace
}  // namespace br::reliability
