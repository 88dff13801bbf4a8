// Store crash trials: a child process commits frames of writes in a loop and reports each
// committed frame through a pipe; the test kills it with SIGKILL at a random moment, then the
// store must open without a word, pass SQLite's full integrity check and hold every frame
// reported (and at most the one that was committing). Soak: `reliability_tests --trials N`.
// Depends on br::Store, raw SQLite, POSIX fork/pipe/kill and store_files.h.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "tests/reliability/soak.h"
#include "tests/reliability/store_files.h"

namespace br::reliability {
namespace {

constexpr int kKeys = 800;

std::string key(int i) { return "route/stops/waiting/passengers/" + std::to_string(i); }

// Frame n of the writer: the frame counter, twenty keys spread over the table's pages, a
// deletion every third frame and a wipe every 97th, so that kills meet every kind of write and
// the commits grow the WAL to SQLite's checkpoint now and then.
template <class Sink>
void write_frame(Sink& s, int n) {
  if (n % 97 == 0) s.delete_all();
  s.set_int("frame", n);
  for (int j = 0; j < 20; ++j) s.set_int(key((n * 37 + j * 41) % kKeys), n * 100 + j);
  if (n % 3 == 0) s.delete_key(key((n * 11) % kKeys));
}

// What the store must hold after a number of frames.
struct Model {
  Contents values;
  int frame = 0;
  void set_int(const std::string& k, int v) { values[k] = v; }
  void delete_key(const std::string& k) { values.erase(k); }
  void delete_all() { values.clear(); }
  void advance_to(int n) {
    while (frame < n) write_frame(*this, ++frame);
  }
};

// The child: resumes after the last committed frame and reports each commit, until killed.
[[noreturn]] void run_writer(const fs::path& dir, int report) {
  Log::set_echo(false);
  auto store = Store::open(dir);
  if (!store || Log::error_count() != 0) ::_exit(3);
  for (int n = store->get_int("frame") + 1;; ++n) {
    write_frame(*store, n);
    store->end_frame();
    if (Log::error_count() != 0) ::_exit(4);  // not committed: must not be reported
    if (::write(report, &n, sizeof n) != sizeof n) ::_exit(5);
  }
}

bool read_frame(int fd, int& n) { return ::read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n); }

// SQLite's full check, through a connection of its own: "ok", or what it found.
std::string integrity_check(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string out;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
  while (s && sqlite3_step(s) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  if (out.empty()) out = std::string("cannot run: ") + sqlite3_errmsg(db);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

std::string log_text() {
  std::string out;
  for (const auto& line : Log::history()) out += line.text + "\n";
  return out;
}

// On the real disk, in one directory for all trials: every open after a kill is also the next
// writer's start, as when a player's game is killed again and again.
TEST(StoreCrashTrials, KilledWriterKeepsEveryReportedFrame) {
  Log::set_echo(false);
  const int trials = soak_trials();
  ScratchDir dir;
  Model model;
  std::mt19937 rng(static_cast<unsigned>(trials));
  int before_first_frame = 0, unreported_commits = 0, checkpoints = 0;

  for (int trial = 0; trial < trials; ++trial) {
    // Mostly a few frames in, sometimes far enough for a checkpoint; then up to 2 ms more.
    const int wait_frames = static_cast<int>(rng() % 4 == 0 ? rng() % 200 : rng() % 10);
    const auto delay = std::chrono::microseconds(rng() % 2000);
    const std::string what = "trial " + std::to_string(trial) + " (" + std::to_string(wait_frames) + " frames, then " +
                             std::to_string(delay.count()) + " us)";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      run_writer(dir.path(), fds[1]);
    }
    ::close(fds[1]);
    int reported = model.frame, n = 0;
    for (int got = 0; got < wait_frames && read_frame(fds[0], n); ++got) reported = n;
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (read_frame(fds[0], n)) reported = n;  // reported before the kill landed
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << what << ": the writer stopped by itself with exit status " << WEXITSTATUS(status);
    before_first_frame += reported == model.frame;
    std::error_code ec;
    checkpoints += fs::file_size(dir.path() / "settings.db-wal", ec) >= 1000 * (4096 + 24) && !ec;

    Log::clear();
    auto store = Store::open(dir.path());
    ASSERT_NE(store, nullptr) << what << "\n" << log_text();
    EXPECT_TRUE(Log::history().empty()) << what << "\n" << log_text();
    const int found = store->get_int("frame");
    ASSERT_TRUE(found == reported || found == reported + 1) << what << ": reported " << reported << ", found " << found;
    unreported_commits += found == reported + 1;
    model.advance_to(found);
    EXPECT_EQ(contents(*store), model.values) << what;
    EXPECT_EQ(integrity_check(dir.path() / "settings.db"), "ok") << what;
    EXPECT_TRUE(broken_files(dir.path()).empty()) << what;
    EXPECT_EQ(temporary_files(dir.path()), 0) << what << ": an interrupted start's temporary file was left";
    if (HasFailure()) return;
  }
  std::printf(
      "store crash trials: %d kills (%d before the first frame, %d after a commit it had not reported, %d past a "
      "checkpoint); %d frames committed, none lost\n",
      trials, before_first_frame, unreported_commits, checkpoints, model.frame);
}

}  // namespace
}  // namespace br::reliability
