// Tests of br::Store: persistence, frame-batched commits, crash safety and recovery from damaged files.
// Depends on GoogleTest, raw SQLite (to look at the file from outside the store), POSIX fork/kill and the engine log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/private_files.h"
#include "engine/store/store.h"
#include "engine/store/store_stage.h"
#include "tests/support/full_disk.h"

namespace {
namespace fs = std::filesystem;
using Contents = std::map<std::string, int>;

// mkdtemp writes the unique name over the six X characters in the string's own buffer, so name is
// the created path afterwards. A failure aborts, as no test could run without the directory.
fs::path make_temp_dir() {
  std::string name = (fs::temp_directory_path() / "store_test-XXXXXX").string();
  if (!::mkdtemp(name.data())) std::abort();
  return name;
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The fixed seed makes the bytes the same in each run, so a damage case that fails can be
// repeated. A shorter result is the beginning of a longer one.
std::string garbage(std::size_t size) {
  std::mt19937 rng(7);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// Reads the table with a connection of its own, as another process would.
Contents raw_read(const fs::path& file) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error here, not a new empty database.
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  Contents out;
  // If the table is missing, prepare fails and leaves the statement null. The loop is then skipped
  // and the result is empty, with the failure already recorded.
  while (s && sqlite3_step(s) == SQLITE_ROW)
    out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int(s, 1);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// sqlite3_open creates a missing file, and the tests that build a database by hand rely on that.
// The statements run outside the store, so its checksum is not brought up to date with them.
void raw_exec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

Contents contents(const br::Store& store) {
  Contents out;
  for (const auto& [k, v] : store.all()) out[k] = v;
  return out;
}

// Counts from the last Log::clear(), so tests clear the log after their preparation when they want
// to count only what the step under test reports.
int error_lines() {
  int n = 0;
  for (const auto& line : br::Log::history()) n += line.level == br::LogLevel::error;
  return n;
}

std::string error_text() {
  std::string out;
  for (const auto& line : br::Log::history())
    if (line.level == br::LogLevel::error) out += line.text + "\n";
  return out;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Main files moved aside (their side files carry a further suffix).
std::vector<fs::path> broken_files(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& name : names_in(dir)) {
    // Only names that start with this prefix count. The side files are then skipped, so a database
    // moved aside together with its WAL is one broken file, not two.
    if (name.rfind("settings.db.broken-", 0) != 0) continue;
    if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
    out.push_back(dir / name);
  }
  return out;
}

// Runs body in a child process; the body ends the child itself (typically with SIGKILL).
int in_child(const std::function<void()>& body) {
  // The child has a copy of the test's memory and so can use its captured variables, but what it
  // changes there is not seen by the parent. Only files and the wait status carry results back.
  pid_t pid = ::fork();
  if (pid == 0) {
    // If the body returns, _exit ends the child without running the test program's exit handlers
    // or the fixture's TearDown, which would delete the directory the parent still needs.
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // This is the raw wait status, to be read with WIFSIGNALED, WIFEXITED and the like, not an exit
  // code.
  return status;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    br::Log::set_echo(false);
    br::Log::clear();
    dir_ = make_temp_dir();
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a failed cleanup cannot hide the result of
    // the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path db() const { return dir_ / "settings.db"; }
  fs::path last_good() const { return dir_ / "settings.db.last-good"; }
  // Adds a test failure with the logged errors when the store does not open, and still returns the
  // null. Tests that expect a null call br::Store::open directly instead.
  std::unique_ptr<br::Store> open() {
    auto store = br::Store::open(dir_);
    EXPECT_NE(store, nullptr) << error_text();
    return store;
  }

  fs::path dir_;
};

TEST_F(StoreTest, ValuesSurviveReopen) {
  // Keys that a careless query or comparison would spoil: an empty one, one outside ASCII and one
  // with a quote. The values include both ends of int and a zero, which must be stored like any
  // other number.
  const Contents values = {{"", 3},           {"audio/volume", 80},     {"ünïcode/κλειδί", -7},
                           {"it's quoted", 1}, {"limits/min", INT_MIN}, {"limits/max", INT_MAX},
                           {"zero", 0}};
  {
    auto store = open();
    int i = 0;
    for (const auto& [k, v] : values) {
      store->set_int(k, v);
      // The first three keys are committed by a frame and the other four stay pending until the
      // store is destroyed, so both ways to the disk are covered.
      if (++i == 3) store->end_frame();
    }
    // The rest is committed by the destructor.
  }
  auto store = open();
  EXPECT_EQ(contents(*store), values);
  EXPECT_EQ(store->path(), db());
  EXPECT_EQ(error_lines(), 0);
}

TEST_F(StoreTest, AbsentKeysReadAsDefault) {
  auto store = open();
  EXPECT_FALSE(store->has_key("k"));
  // Zero is the default when the caller gives none, so has_key is what tells a stored zero from an
  // absent key.
  EXPECT_EQ(store->get_int("k"), 0);
  EXPECT_EQ(store->get_int("k", 7), 7);

  store->set_int("k", 0);  // a stored zero is not an absent key
  EXPECT_TRUE(store->has_key("k"));
  EXPECT_EQ(store->get_int("k", 7), 0);
  EXPECT_FALSE(store->has_key("k2"));  // no prefix matching

  store->delete_key("k");
  EXPECT_FALSE(store->has_key("k"));
  EXPECT_EQ(store->get_int("k", 7), 7);
}

// One step of a scripted sequence. The key matters only for set and erase, and the value only for
// set.
struct Op {
  enum Kind { set, erase, wipe, frame } kind;
  std::string key;
  int value = 0;
};
Op put(std::string k, int v) { return {Op::set, std::move(k), v}; }
Op del(std::string k) { return {Op::erase, std::move(k)}; }
const Op kWipe{Op::wipe, ""};
const Op kFrame{Op::frame, ""};

struct OpsCase {
  const char* name;
  std::vector<Op> ops;
  Contents expected;
};

// GoogleTest finds this by its name and argument type and prints the case by name. Otherwise it
// would dump the bytes of the struct.
void PrintTo(const OpsCase& c, std::ostream* out) { *out << c.name; }

class StoreOpsTest : public StoreTest, public ::testing::WithParamInterface<OpsCase> {};

// Pending writes of a frame must merge with each other and with what is committed.
TEST_P(StoreOpsTest, SequenceGivesSameContentsLiveCommittedAndReopened) {
  const OpsCase& c = GetParam();
  {
    auto store = open();
    for (const Op& op : c.ops) {
      switch (op.kind) {
        case Op::set: store->set_int(op.key, op.value); break;
        case Op::erase: store->delete_key(op.key); break;
        case Op::wipe: store->delete_all(); break;
        case Op::frame: store->end_frame(); break;
      }
    }
    // Checked before save(), while the writes since the last frame are still pending, so this
    // tests how pending writes are laid over committed ones. In SetThenDeleteInOneFrame, a is
    // committed as 1, pending as 5 and then deleted, and only b may be left.
    EXPECT_EQ(contents(*store), c.expected) << "live";
    // The sequences mostly end without a frame, so their last writes reach the file only here.
    store->save();
    EXPECT_EQ(raw_read(db()), c.expected) << "in the file";
  }
  // The first store is closed by now, so these contents can come only from the disk.
  EXPECT_EQ(contents(*open()), c.expected) << "reopened";
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, StoreOpsTest,
    ::testing::Values(
        OpsCase{"DeleteCommittedKey", {put("a", 1), put("b", 2), kFrame, del("a")}, {{"b", 2}}},
        OpsCase{"SetThenDeleteInOneFrame", {put("a", 1), put("b", 2), kFrame, put("a", 5), del("a")}, {{"b", 2}}},
        OpsCase{"DeleteThenSetInOneFrame", {put("a", 1), kFrame, del("a"), put("a", 3)}, {{"a", 3}}},
        OpsCase{"WipeThenSetInOneFrame", {put("a", 1), put("b", 2), kFrame, kWipe, put("c", 3)}, {{"c", 3}}},
        OpsCase{"SetThenWipeInOneFrame", {put("a", 1), kFrame, put("b", 2), kWipe}, {}},
        OpsCase{"WipeDeleteAndSetSameKey", {put("a", 1), kFrame, del("a"), kWipe, put("a", 4)}, {{"a", 4}}},
        OpsCase{"WipeCommittedThenSet", {put("a", 1), put("b", 2), kFrame, kWipe, kFrame, put("b", 3)}, {{"b", 3}}},
        OpsCase{"OverwriteAcrossFrames", {put("a", 1), kFrame, put("a", 2), kFrame, put("a", 3)}, {{"a", 3}}},
        OpsCase{"SetBackToCommittedValue", {put("a", 1), kFrame, put("a", 2), put("a", 1)}, {{"a", 1}}},
        OpsCase{"DeleteAbsentKey", {del("zz"), put("a", 1), kFrame, del("zz")}, {{"a", 1}}},
        OpsCase{"WipeEmptyStore", {kWipe, put("a", 1), kFrame, kWipe, kWipe, put("b", 2)}, {{"b", 2}}},
        OpsCase{"SortedByKey", {put("b", 2), put("a", 1), put("c", 3), put("A", 0)},
                {{"A", 0}, {"a", 1}, {"b", 2}, {"c", 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, FrameWritesStayUnseenUntilEndFrame) {
  auto store = open();
  store->set_int("a", 1);
  store->end_frame();
  store->set_int("a", 9);
  store->set_int("b", 2);
  EXPECT_EQ(store->get_int("a"), 9);  // the writer sees its own writes at once
  EXPECT_EQ(raw_read(db()), (Contents{{"a", 1}}));
  // A second store may open the directory while the first is in use, and it sees the last
  // committed frame, not the pending a=9 and b=2.
  EXPECT_EQ(contents(*open()), (Contents{{"a", 1}}));

  store->end_frame();
  EXPECT_EQ(raw_read(db()), (Contents{{"a", 9}, {"b", 2}}));
  EXPECT_EQ(contents(*open()), (Contents{{"a", 9}, {"b", 2}}));
}

// Every commit costs an fsync, so frames that change nothing must not commit.
TEST_F(StoreTest, FramesWithoutChangesCommitNothing) {
  auto store = open();
  store->set_int("a", 1);
  store->end_frame();

  // data_version changes for a connection when a different connection has committed, and its
  // values can be compared only within one connection. That is why a single watcher stays open for
  // the whole test.
  sqlite3* watcher = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &watcher), SQLITE_OK);
  auto data_version = [&] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &s, nullptr);
    sqlite3_step(s);
    const int v = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return v;
  };
  const int before = data_version();
  store->end_frame();
  // Writing the value already committed and deleting a key that is not there are both calls that
  // change nothing, so neither may cause a commit.
  store->set_int("a", 1);
  store->delete_key("absent");
  store->end_frame();
  store->save();
  EXPECT_EQ(data_version(), before);

  // The counterpart: a real change must move the number, or the equality above would prove
  // nothing.
  store->set_int("a", 2);
  store->end_frame();
  EXPECT_NE(data_version(), before);
  sqlite3_close(watcher);
}

TEST_F(StoreTest, KilledBetweenFramesKeepsCommittedWrites) {
  const int status = in_child([&] {
    auto store = br::Store::open(dir_);
    store->set_int("a", 1);
    store->set_int("b", 2);
    store->end_frame();
    store->set_int("c", 3);
    // save() commits at once, without waiting for the end of the frame.
    store->save();
    // SIGKILL runs no destructors, so these two writes are lost. An ordinary end of the scope
    // would have committed them.
    store->set_int("a", 100);  // never committed
    store->set_int("d", 4);
    ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  auto store = open();
  EXPECT_EQ(contents(*store), (Contents{{"a", 1}, {"b", 2}, {"c", 3}}));
  EXPECT_EQ(error_lines(), 0) << error_text();
}

// A kill that lands inside a commit must leave whole frames only.
TEST_F(StoreTest, KilledWhileCommittingLeavesWholeFrames) {
  constexpr int kKeys = 10;
  constexpr int kFramesBeforeKill = 40;
  int pipe_fds[2];
  // The child sends one byte through the pipe after each finished frame, which tells the parent
  // how many commits are done without any shared memory.
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    auto store = br::Store::open(dir_);
    for (int frame = 1; frame < 1'000'000; ++frame) {
      // Each frame gives all ten keys the frame's own number, so a frame that was only partly
      // written would show as two different numbers.
      for (int k = 0; k < kKeys; ++k) store->set_int("key" + std::to_string(k), frame);
      store->end_frame();
      const char done = 1;
      // A failed write ends the loop, and the child then exits normally, which the check for a
      // signal below reports as a failure.
      if (::write(pipe_fds[1], &done, 1) != 1) break;
    }
    ::_exit(1);
  }
  ::close(pipe_fds[1]);
  char buf;
  // Forty bytes mean that at least forty frames are committed. The parent has closed its own
  // writing end, so if the child dies early the read returns 0 and the test fails instead of
  // waiting forever.
  for (int i = 0; i < kFramesBeforeKill; ++i) ASSERT_EQ(::read(pipe_fds[0], &buf, 1), 1);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(pipe_fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;

  auto store = open();
  const Contents found = contents(*store);
  ASSERT_EQ(found.size(), static_cast<std::size_t>(kKeys));
  const int frame = found.begin()->second;
  // The child keeps committing until the signal arrives, so the number found may be higher than 40
  // but never lower.
  EXPECT_GE(frame, kFramesBeforeKill);
  for (const auto& [k, v] : found) EXPECT_EQ(v, frame) << k;
  EXPECT_EQ(error_lines(), 0) << error_text();
  EXPECT_TRUE(broken_files(dir_).empty());
}

// Each clean open refreshes the copy, and leaves no temporary or side files behind once closed.
TEST_F(StoreTest, CleanOpenRefreshesLastGoodCopy) {
  // The store is a temporary, destroyed at the end of the statement, and that commits a=1. Many
  // tests below write in this way.
  open()->set_int("a", 1);
  EXPECT_EQ(raw_read(last_good()), Contents{}) << "copy made at the first open, before the write";
  {
    auto store = open();
    // The second open finds a=1 in a healthy file and copies it before a=2 is written.
    EXPECT_EQ(raw_read(last_good()), (Contents{{"a", 1}}));
    store->set_int("a", 2);
  }
  EXPECT_EQ(raw_read(last_good()), (Contents{{"a", 1}})) << "writes after the open do not reach the copy";
  // The whole set is compared, so a leftover WAL, shared memory file or temporary would fail here.
  EXPECT_EQ(names_in(dir_),
            (std::set<std::string>{"settings.db", "settings.db.last-good", "settings.db.last-good.1"}));
  // The second open moved the first open's copy, which was empty, down one generation instead of
  // dropping it.
  EXPECT_EQ(raw_read(dir_ / "settings.db.last-good.1"), Contents{}) << "the generation before";
}

struct DamageCase {
  const char* name;
  // Runs on the database path while no store has it open.
  std::function<void(const fs::path&)> damage;
  const char* reason;  // expected in the log line
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class StoreDamageTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StoreDamageTest, FallsBackToLastGoodAndKeepsTheBadFile) {
  Contents good;
  // Three hundred long keys spread the table over several pages, so the cases that overwrite bytes
  // at fixed offsets hit real rows.
  for (int i = 0; i < 300; ++i) good["filler/with/a/rather/long/name/" + std::to_string(i)] = i;
  good["a"] = 1;
  {
    auto store = open();
    for (const auto& [k, v] : good) store->set_int(k, v);
  }
  // This open copies the good contents with a=1 and then commits a=99. Falling back to the copy
  // therefore brings back 1, and the 99 exists only in the file that is moved aside.
  open()->set_int("a", 99);  // committed after the last-good copy was taken
  GetParam().damage(db());
  // Read after the damage, as it is the damaged file that must be kept byte for byte.
  const std::string bad_bytes = read_file(db());
  br::Log::clear();

  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(contents(*store), good);
  // One line has to tell the whole story: the file concerned, the reason, what was done about it,
  // and where the bad file went.
  ASSERT_EQ(error_lines(), 1) << error_text();
  const std::string line = error_text();
  EXPECT_NE(line.find(db().string()), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
  EXPECT_NE(line.find("restored the last-good copy"), std::string::npos) << line;

  const auto broken = broken_files(dir_);
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_NE(line.find(broken[0].string()), std::string::npos) << line;
  EXPECT_EQ(read_file(broken[0]), bad_bytes);

  // The restored file is healthy and writable.
  store->set_int("b", 5);
  // Closing commits b=5. The next open must find nothing to repair, and the count of broken files
  // stays at one.
  store.reset();
  br::Log::clear();
  EXPECT_EQ(open()->get_int("b"), 5);
  EXPECT_EQ(error_lines(), 0) << error_text();
  EXPECT_EQ(broken_files(dir_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, StoreDamageTest,
    ::testing::Values(
        DamageCase{"Garbage", [](const fs::path& p) { write_file(p, garbage(fs::file_size(p))); },
                   "file is not a database"},
        DamageCase{"TruncatedToHalf", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); },
                   "malformed"},
        DamageCase{"TruncatedToNothing", [](const fs::path& p) { fs::resize_file(p, 0); }, "no such table"},
        DamageCase{"PageOverwritten",
                   [](const fs::path& p) {
                     std::string bytes = read_file(p);
                     const std::string junk = garbage(4096);
                     // Replaces 4096 bytes from offset 8192, which is the third page when pages
                     // are 4096 bytes. The header at the start of the file stays intact, so the
                     // file still passes for a database.
                     bytes.replace(2 * 4096, 4096, junk);
                     write_file(p, bytes);
                   },
                   "malformed"},
        DamageCase{"CellsOverwritten",
                   [](const fs::path& p) {
                     std::string bytes = read_file(p);
                     // Starts 100 bytes into a page, at offset 20580, and so leaves the page's own
                     // header alone. The expected reason shows that the integrity check is what
                     // finds this damage.
                     bytes.replace(5 * 4096 + 100, 300, std::string(300, 'q'));
                     write_file(p, bytes);
                   },
                   "integrity check failed: On tree page"},
        DamageCase{"ForeignDatabase",
                   [](const fs::path& p) {
                     // The old file has to go first, or the statements would add a table to the
                     // store's own database. The result is a sound SQLite file that just lacks the
                     // settings table.
                     fs::remove(p);
                     raw_exec(p, "CREATE TABLE other(x); INSERT INTO other VALUES(1)");
                   },
                   "no such table: settings"},
        DamageCase{"TextValue", [](const fs::path& p) { raw_exec(p, "UPDATE settings SET value='loud' WHERE key='a'"); },
                   "not a 32-bit integer"},
        DamageCase{"WideValue", [](const fs::path& p) { raw_exec(p, "UPDATE settings SET value=1<<40 WHERE key='a'"); },
                   "not a 32-bit integer"},
        // Changes SQLite's own checks cannot see, as a flipped byte inside a row makes them.
        DamageCase{"ChangedValue", [](const fs::path& p) { raw_exec(p, "UPDATE settings SET value=32732 WHERE key='a'"); },
                   "do not match their checksum"},
        DamageCase{"ChangedKey", [](const fs::path& p) { raw_exec(p, "UPDATE settings SET key='b' WHERE key='a'"); },
                   "do not match their checksum"},
        DamageCase{"LostRow", [](const fs::path& p) { raw_exec(p, "DELETE FROM settings WHERE key='a'"); },
                   "do not match their checksum"},
        DamageCase{"ChangedChecksum", [](const fs::path& p) { raw_exec(p, "UPDATE checksum SET total=total+1"); },
                   "do not match their checksum"},
        DamageCase{"LostChecksum", [](const fs::path& p) { raw_exec(p, "DELETE FROM checksum"); },
                   "checksum row is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, DamagedFileWithoutLastGoodStartsEmpty) {
  // No store has been opened in this directory yet, so there is no copy of any generation to fall
  // back to.
  const std::string bad = garbage(8192);
  write_file(db(), bad);
  auto store = open();
  ASSERT_NE(store, nullptr);
  // A damaged file does not prevent a start: the store opens empty and usable, and the bad bytes
  // are kept beside it.
  EXPECT_TRUE(store->all().empty());
  ASSERT_EQ(error_lines(), 1) << error_text();
  EXPECT_NE(error_text().find("no last-good copy"), std::string::npos) << error_text();
  const auto broken = broken_files(dir_);
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(read_file(broken[0]), bad);

  store->set_int("a", 1);
  store.reset();
  EXPECT_EQ(open()->get_int("a"), 1);
  // The log was not cleared, so the one line is still that of the first open and the reopen added
  // none.
  EXPECT_EQ(error_lines(), 1);
}

TEST_F(StoreTest, DamagedLastGoodIsNotInstalled) {
  // The copy and the main file get garbage of different lengths, so the two cannot be mistaken for
  // each other in the checks below.
  const std::string bad_copy = garbage(4096);
  write_file(db(), garbage(8192));
  write_file(last_good(), bad_copy);
  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->all().empty());
  ASSERT_EQ(error_lines(), 1) << error_text();
  EXPECT_NE(error_text().find("started empty"), std::string::npos) << error_text();
  // The line names the rejected copy too, so the log shows why nothing was restored.
  EXPECT_NE(error_text().find(last_good().string()), std::string::npos) << error_text();
  EXPECT_EQ(read_file(last_good()), bad_copy) << "only a clean open replaces the copy";
  EXPECT_EQ(broken_files(dir_).size(), 1u);
}

// The previous clean start's copy stands in when the newest one is damaged too.
TEST_F(StoreTest, DamagedLastGoodFallsBackToTheOlderGeneration) {
  open()->set_int("a", 1);
  open()->set_int("a", 2);
  // The three opens in turn copy an empty store, a=1 and a=2, and each moves the copy before it
  // down one generation.
  open();  // last-good a=2, the generation before a=1
  write_file(db(), garbage(8192));
  write_file(last_good(), garbage(4096));
  br::Log::clear();
  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(contents(*store), (Contents{{"a", 1}}));
  ASSERT_EQ(error_lines(), 1) << error_text();
  EXPECT_TRUE(br::Log::contains("restored the older last-good copy")) << error_text();
}

// A store written before the checksum existed opens with everything in it, gains the
// checksum, and from then on a changed value is noticed.
TEST_F(StoreTest, StoreWithoutChecksumIsUpgradedLosingNothing) {
  // Builds the older layout by hand: the settings table with two rows and no checksum table.
  raw_exec(db(),
           "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
           "INSERT INTO settings VALUES('coins', 1500), ('progress/1', 4)");
  const Contents old{{"coins", 1500}, {"progress/1", 4}};
  EXPECT_EQ(contents(*open()), old);
  EXPECT_EQ(error_lines(), 0) << error_text();
  // The first open has upgraded the file. This one must accept the new checksum and read the same
  // rows.
  EXPECT_EQ(contents(*open()), old);
  // 32732 is a valid integer in a sound table, so only the checksum can tell that it is not what
  // the store wrote.
  raw_exec(db(), "UPDATE settings SET value=32732 WHERE key='coins'");
  br::Log::clear();
  // The coins are back to 1500 from the last-good copy.
  EXPECT_EQ(contents(*open()), old) << "noticed and restored";
  EXPECT_TRUE(br::Log::contains("checksum")) << error_text();
}

// A link at any of the store's names is never followed: its target keeps its bytes and its
// mode, and the store goes on from its own last-good copy.
TEST_F(StoreTest, LinksAtTheStoresNamesAreNeverFollowed) {
  // The target lies outside the store's directory, so clearing that directory in each round cannot
  // touch it.
  const fs::path elsewhere = make_temp_dir();
  const fs::path victim = elsewhere / "victim.db";
  raw_exec(victim, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER); INSERT INTO settings VALUES('coins', 7)");
  for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm", "settings.db.last-good"}) {
    SCOPED_TRACE(name);
    // Each name starts from an empty directory, so a link or a repaired file from the round before
    // has no influence.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    open()->set_int("a", 1);
    open();  // the copy holds a=1
    ::chmod(victim.c_str(), 0644);
    // The target holds coins=7 in a readable settings table. Had the link been followed, the store
    // would open without complaint and show that key.
    const std::string victim_bytes = read_file(victim);
    // A link cannot be created over an existing name. The WAL and shared memory files are gone
    // after a clean close, and removing a missing file is not an error.
    fs::remove(dir_ / name);
    fs::create_symlink(victim, dir_ / name);
    br::Log::clear();
    {
      auto store = open();
      ASSERT_NE(store, nullptr);
      // The result is the same for each name: with the main file replaced, a=1 comes from the
      // copy, and with one of the other names replaced it comes from the main file.
      EXPECT_EQ(contents(*store), (Contents{{"a", 1}}));
      store->set_int("a", 2);
    }
    open();  // another clean start refreshes the copy
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the target's mode is untouched";
    EXPECT_EQ(read_file(victim), victim_bytes) << "the target is never written";
    // symlink_status looks at the name itself. The plain status would follow a link and report the
    // regular file behind it.
    for (const char* own : {"settings.db", "settings.db.last-good"})
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / own))) << own;
    // The write made after the recovery went to the store's own file, and the later open carried
    // it into the copy.
    EXPECT_EQ(raw_read(last_good()), (Contents{{"a", 2}}));
  }
  fs::remove_all(elsewhere);
}

// Temporaries left by a start that was killed while making a copy go at the next start.
TEST_F(StoreTest, TemporariesOfAnInterruptedStartAreRemoved) {
  open()->set_int("a", 1);
  // The names cover temporaries of the main file and of the copy, and the side files SQLite may
  // leave next to a temporary.
  for (const char* name : {"settings.db.tmp-AbCdEf", "settings.db.last-good.tmp-XyZ123",
                           "settings.db.last-good.tmp-XyZ123-wal", "settings.db.last-good.tmp-XyZ123-journal"})
    write_file(dir_ / name, "half a copy");
  auto store = open();
  EXPECT_EQ(contents(*store), (Contents{{"a", 1}}));
  for (const auto& name : names_in(dir_)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// Damage that sits in the WAL: the file and its WAL must be kept exactly as found, and the WAL
// must go aside with it, as replayed into the restored copy it would corrupt that.
TEST_F(StoreTest, DamagedFileTakesItsWalAsideUntouched) {
  open()->set_int("a", 1);
  const int status = in_child([&] {
    auto store = br::Store::open(dir_);  // the last-good copy now holds a=1
    store->set_int("a", 2);
    store->set_int("b", 3);
    store->end_frame();
    // A second connection commits text into the integer column, which SQLite permits. The store's
    // connection is still open, so closing this one does not fold the WAL into the main file, and
    // the damage stays in the WAL when the process is killed.
    raw_exec(db(), "UPDATE settings SET value='loud' WHERE key='b'");
    ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  const fs::path wal = dir_ / "settings.db-wal";
  // Makes sure the preparation worked: with an empty WAL the test would pass without trying what
  // it is about.
  ASSERT_GT(fs::file_size(wal), 0u);
  // Read as plain bytes. Opening the file with SQLite would recover the WAL and could change both
  // files before they are compared.
  const std::string db_bytes = read_file(db());
  const std::string wal_bytes = read_file(wal);

  auto store = open();
  ASSERT_NE(store, nullptr);
  // Had the old WAL stayed beside the restored copy, a=2 and the bad b could have come back with
  // it.
  EXPECT_EQ(contents(*store), (Contents{{"a", 1}}));
  ASSERT_EQ(error_lines(), 1) << error_text();
  EXPECT_TRUE(br::Log::contains("key 'b' holds text 'loud'")) << error_text();
  const auto broken = broken_files(dir_);
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(read_file(broken[0]), db_bytes);
  // The WAL keeps its suffix after the new name, so SQLite can still open the pair together.
  EXPECT_EQ(read_file(broken[0].string() + "-wal"), wal_bytes);
}

// Left behind when a recovery is cut short between moving the bad file and installing the copy.
TEST_F(StoreTest, MissingFileIsRestoredFromLastGood) {
  open()->set_int("a", 5);
  open();  // a clean open: the copy now holds a=5
  fs::remove(db());
  auto store = open();
  EXPECT_EQ(contents(*store), (Contents{{"a", 5}}));
  // A missing file with a good copy is restored with a note in the log, not an error.
  EXPECT_EQ(error_lines(), 0) << error_text();
  EXPECT_TRUE(br::Log::contains("was missing"));
}

TEST_F(StoreTest, UnusableDirectoryGivesNullAndOneLine) {
  write_file(dir_ / "plain-file", "x");
  // One path is a file, and the other leads through a file, so neither can be opened or created as
  // a directory.
  for (const fs::path& where : {dir_ / "plain-file", dir_ / "plain-file" / "sub"}) {
    br::Log::clear();
    EXPECT_EQ(br::Store::open(where), nullptr) << where;
    EXPECT_EQ(error_lines(), 1) << where;
    EXPECT_TRUE(br::Log::contains(where.string())) << error_text();
  }
}

TEST_F(StoreTest, DirectoryIsCreatedWithParents) {
  const fs::path nested = dir_ / "a" / "b" / "c";
  auto store = br::Store::open(nested);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->path(), nested / "settings.db");
  // The file exists as soon as the store is open, before anything has been written to it.
  EXPECT_TRUE(fs::is_regular_file(nested / "settings.db"));
}

// A file held by another connection is busy, not damaged: it must not be moved aside.
TEST_F(StoreTest, FileLockedElsewhereIsLeftAlone) {
  open()->set_int("a", 1);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &holder), SQLITE_OK);
  // In WAL mode an exclusive transaction alone still lets others read. The exclusive locking mode
  // keeps readers out as well, so the store cannot even look at the file.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  br::Log::clear();
  EXPECT_EQ(br::Store::open(dir_), nullptr);
  EXPECT_EQ(error_lines(), 1) << error_text();
  EXPECT_TRUE(br::Log::contains("locked")) << error_text();
  // Moving a healthy file aside because it is busy would lose the player's data for no reason.
  EXPECT_TRUE(broken_files(dir_).empty());
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // Once the holder is gone the same file opens with its value intact.
  EXPECT_EQ(contents(*open()), (Contents{{"a", 1}}));
}

// Writes that cannot be committed stay pending and go in once the file is free again.
TEST_F(StoreTest, FailedCommitKeepsWritesAndRetries) {
  auto store = open();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &holder), SQLITE_OK);
  // Takes the write lock but lets others read, so the store stays usable while its commits fail.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->set_int("a", 1);
  store->end_frame();
  // The second attempt fails in the same way and must stay silent, or a lasting failure would add
  // a line in each frame.
  store->end_frame();
  EXPECT_EQ(error_lines(), 1) << "one line for a run of failed frames\n" << error_text();
  EXPECT_EQ(store->get_int("a"), 1);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);

  // Nothing is set again here. The commit takes the a=1 still pending from the failed frames.
  store->end_frame();
  EXPECT_EQ(raw_read(db()), (Contents{{"a", 1}}));
  EXPECT_EQ(error_lines(), 1);
}

TEST_F(StoreTest, StoresInSeparateDirectoriesDoNotInterfere) {
  const fs::path other_dir = make_temp_dir();
  {
    auto one = open();
    auto two = br::Store::open(other_dir);
    ASSERT_NE(two, nullptr);
    one->set_int("k", 1);
    two->set_int("k", 2);
    two->set_int("only-two", 2);
    one->end_frame();
    two->end_frame();
    // The wipe and the new k=3 stay pending until the end of the block. Store one must not notice
    // them, and on reopening only-two must be gone.
    two->delete_all();
    two->set_int("k", 3);
    EXPECT_EQ(contents(*one), (Contents{{"k", 1}}));
  }
  EXPECT_EQ(contents(*open()), (Contents{{"k", 1}}));
  EXPECT_EQ(contents(*br::Store::open(other_dir)), (Contents{{"k", 3}}));
  fs::remove_all(other_dir);
}

TEST_F(StoreTest, FilesAreOwnerOnly) {
  auto mode = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
  };
  // The umask belongs to the whole process, so it is put back at the end for the tests that
  // follow.
  const mode_t old_mask = ::umask(0);  // the store must not rely on the caller's umask
  {
    auto store = open();
    store->set_int("a", 1);
    store->end_frame();
    // Checked while the store is open, as the WAL and shared memory files disappear when it
    // closes.
    for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm", "settings.db.last-good"})
      EXPECT_EQ(mode(dir_ / name), 0600u) << name;
  }
  ::chmod(db().c_str(), 0644);
  {
    // The main file was opened up to 0644 just before. Opening the store must tighten it, and the
    // side files with it.
    auto store = open();
    store->set_int("a", 2);
    store->end_frame();
    for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"})
      EXPECT_EQ(mode(dir_ / name), 0600u) << "tightened: " << name;
  }
  write_file(db(), garbage(4096));
  ::chmod(db().c_str(), 0600);
  // The file was damaged, so this open installs the last-good copy, and the new file must be as
  // private as the one it replaces.
  open();
  EXPECT_EQ(mode(db()), 0600u) << "restored copy";
  ::umask(old_mask);
}

// A write that never reached the disk is reported to the caller, kept in memory and retried.
TEST_F(StoreTest, CommitOnAFullDiskIsReportedAndRetried) {
  auto store = open();
  store->set_int("coins", 1500);
  // Puts 1500 on the disk first, so that the failing commit has an older value to leave behind.
  ASSERT_TRUE(store->save());
  {
    // Writes fail for as long as this object lives, and there is room again at the end of the
    // block.
    br::testing::FullDisk full;
    store->set_int("coins", 1600);
    EXPECT_FALSE(store->save());
    // Both ways to commit report the failure, and together they log one line.
    EXPECT_FALSE(store->end_frame());
  }
  EXPECT_FALSE(store->save_error().empty());
  EXPECT_EQ(store->get_int("coins"), 1600) << "kept in memory";
  EXPECT_EQ(error_lines(), 1) << error_text();
  // No new write is needed: the pending 1600 goes in, and success clears the saved error.
  EXPECT_TRUE(store->end_frame()) << "retried once there is room";
  EXPECT_TRUE(store->save_error().empty());
  EXPECT_EQ(raw_read(db()), (Contents{{"coins", 1600}}));
}

// The player is told while progress cannot be saved, and the notice goes once it can.
TEST_F(StoreTest, NoticeShowsWhileSavingFails) {
  auto store = open();
  br::World world;
  br::UiOverlays layers;
  world.set_service<br::UiOverlays>(&layers);
  // The stage connects the store to the world's frames, so the test never calls end_frame()
  // itself. Running a frame of the world is what commits the coins.
  br::StoreStage stage(world, *store);
  // Looks for the text among the shapes that would be drawn, so it tests what the player sees and
  // not a flag.
  auto notice = [&] {
    for (const auto& shape : layers.paint(1280, 720))
      if (shape.text == "Progress cannot be saved") return true;
    return false;
  };
  store->set_int("coins", 5);
  {
    br::testing::FullDisk full;
    world.frame(1.0 / 60);
  }
  EXPECT_TRUE(notice());
  // There is room again, so this frame's commit succeeds and takes the notice away.
  world.frame(1.0 / 60);
  EXPECT_FALSE(notice());
  // The layer itself is removed, not just left without text.
  EXPECT_EQ(layers.size(), 0u);
  // The overlays are destroyed before the world, as they were declared after it, so the world must
  // not keep a pointer to them.
  world.set_service<br::UiOverlays>(nullptr);
}

// A store that cannot be written at the start opens read-only from the best data it can read,
// instead of refusing to start; every commit then says why it failed.
TEST_F(StoreTest, UnwritableAtTheStartOpensReadOnlyFromTheLastGoodData) {
  struct Case {
    const char* what;
    std::function<void()> before;
    Contents expected;
  };
  const Case cases[] = {
      {"the store is there", [] {}, {{"a", 2}}},
      {"only the last-good copy is there", [&] { fs::remove(db()); }, {{"a", 1}}},
      {"nothing is there", [&] { for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path()); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    open()->set_int("a", 1);
    // The open copies a=1 and the write then puts a=2 in the main file. The two values show which
    // file the read-only store was filled from.
    open()->set_int("a", 2);  // the copy holds a=1
    c.before();
    br::Log::clear();
    // Declared outside the block so that the store outlives the full disk.
    std::unique_ptr<br::Store> store;
    {
      br::testing::FullDisk full;
      store = br::Store::open(dir_);
    }
    ASSERT_NE(store, nullptr) << error_text();
    EXPECT_EQ(contents(*store), c.expected);
    EXPECT_EQ(error_lines(), 1) << error_text();
    EXPECT_TRUE(br::Log::contains("started read-only")) << error_text();
    store->set_int("a", 3);
    // There is room again by now, but a store that started read-only stays so until it is opened
    // anew. The value is kept in memory all the same.
    EXPECT_FALSE(store->save());
    EXPECT_NE(store->save_error().find("read-only"), std::string::npos) << store->save_error();
    EXPECT_EQ(store->get_int("a"), 3);
  }
}

// The same for a directory the player cannot write to; root writes anywhere, so not as root.
TEST_F(StoreTest, ReadOnlyDirectoryOpensReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores file modes; the full-disk case covers root";
  open()->set_int("a", 1);
  ::chmod(dir_.c_str(), 0500);
  br::Log::clear();
  auto store = br::Store::open(dir_);
  ::chmod(dir_.c_str(), 0700);
  // The directory was made writable again before this first check, as a failed ASSERT leaves the
  // test at once and TearDown could not delete the files.
  ASSERT_NE(store, nullptr) << error_text();
  EXPECT_EQ(contents(*store), (Contents{{"a", 1}}));
  EXPECT_TRUE(br::Log::contains("started read-only")) << error_text();
}

TEST_F(StoreTest, DirectoryIsOwnerOnlyWhateverTheUmask) {
  // With an umask of 0 the modes are exactly what the store asks for, with nothing masked off by
  // luck.
  const mode_t old_mask = ::umask(0);
  open();
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  // This directory does not exist yet, so its mode comes from the store and not from mkdtemp.
  const fs::path made = dir_ / "made-here";
  ::umask(0);
  br::Store::open(made);
  ::umask(old_mask);
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  // The wider mask also covers the setuid, setgid and sticky bits, which must be clear.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// One holder per directory, across processes as within one; the lock ends with its holder.
TEST_F(StoreTest, DataDirectoryLockHasOneHolder) {
  std::string why;
  auto first = br::DataDirLock::take(dir_, why);
  ASSERT_TRUE(first) << why;
  // The first holder is in this same process, so the lock must refuse a second take here and not
  // only one from another process.
  EXPECT_FALSE(br::DataDirLock::take(dir_, why));
  EXPECT_NE(why.find("another busroute process is using " + dir_.string()), std::string::npos) << why;
  // The child reports through its exit code: 0 when it was refused, 1 when it wrongly got the
  // lock.
  const int status = in_child([&] {
    std::string child_why;
    ::_exit(br::DataDirLock::take(dir_, child_why) ? 1 : 0);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process is refused too";
  // Releasing the holder is enough to free the directory for the next take.
  first.reset();
  EXPECT_TRUE(br::DataDirLock::take(dir_, why)) << why;
}

}  // namespace
