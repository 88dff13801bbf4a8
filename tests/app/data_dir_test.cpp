// The game's data directory as the runtime uses it: where it is by default (and that there is
// no shared fallback), one game per directory, hostile files in it, and the console's answer
// when a saved setting did not reach the disk.
// Depends on app/runtime.h, app/console.h, the console fixture scenes and tests/support.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "app/console.h"
#include "app/runtime.h"
#include "engine/core/log.h"
#include "tests/support/full_disk.h"
#include "tests/support/harness.h"

using namespace br;

namespace {

namespace fs = std::filesystem;

const fs::path kBuildList = br::testing::source_dir() / "tests/fixtures/console/build.json";

std::unique_ptr<Runtime> boot(const fs::path& data_dir, std::string& error) {
  RuntimeOptions o;
  o.data_dir = data_dir;
  auto rt = std::make_unique<Runtime>(o);
  if (!rt->boot_with(kBuildList, 0, error)) return nullptr;
  return rt;
}

// Sets or unsets an environment variable for the life of the object.
class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~Env() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Only absolute places the player owns; no fallback to a directory any user can make first.
TEST(DataDir, DefaultFollowsTheXdgRulesWithoutASharedFallback) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;  // empty: none
  };
  const Case cases[] = {
      {"/x/data", "/h", "/x/data/busroute"},
      {nullptr, "/h", "/h/.local/share/busroute"},
      {"", "/h", "/h/.local/share/busroute"},
      {"relative/data", "/h", "/h/.local/share/busroute"},
      {nullptr, nullptr, ""},
      {"relative/data", nullptr, ""},
      {nullptr, "relative-home", ""},
  };
  for (const Case& c : cases) {
    Env xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home), tmp("TMPDIR", "/shared-tmp");
    EXPECT_EQ(default_data_dir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}

TEST(DataDir, WithoutADataDirectoryTheGameSaysWhereToPointIt) {
  Env xdg("XDG_DATA_HOME", nullptr), home("HOME", nullptr);
  std::string error;
  EXPECT_EQ(boot({}, error), nullptr);
  EXPECT_NE(error.find("pass --data-dir DIR"), std::string::npos) << error;
}

TEST(DataDir, OneGamePerDataDirectory) {
  Log::set_echo(false);
  br::testing::TempDir dir;
  std::string error;
  auto first = boot(dir.path(), error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(boot(dir.path(), error), nullptr);
  EXPECT_NE(error.find("another busroute process is using " + dir.path().string()), std::string::npos) << error;
  EXPECT_NE(error.find("one game runs per data directory"), std::string::npos) << error;
  first.reset();
  EXPECT_NE(boot(dir.path(), error), nullptr) << "free once the first has ended: " << error;
}

// Whatever stands at the services' file names, the game starts and loses nothing of its own.
TEST(DataDir, HostileFilesInTheDataDirectoryNeverStopTheStart) {
  Log::set_echo(false);
  for (const char* name : {"consent.json", "analytics.jsonl", "consent.json.tmp"}) {
    br::testing::TempDir dir;
    fs::create_directory(dir.path() / name);
    std::string error;
    auto rt = boot(dir.path(), error);
    EXPECT_NE(rt, nullptr) << name << ": " << error;
  }
}

// A write that never reached the disk is answered ok:false with the reason, kept in memory,
// and visible in `prefs` until saving works again.
TEST(DataDir, ConsoleReportsWritesThatWereNotSaved) {
  Log::set_echo(false);
  br::testing::TempDir dir;
  std::string error;
  auto rt = boot(dir.path(), error);
  ASSERT_NE(rt, nullptr) << error;
  Console console(*rt);
  ASSERT_TRUE(console.execute("setpref coins 1500")["ok"]);
  {
    br::testing::FullDisk full;
    for (const char* line : {"setpref coins 1600", "delpref coins"}) {
      const json reply = console.execute(line);
      EXPECT_FALSE(reply["ok"]) << line << ": " << reply.dump();
      EXPECT_NE(reply.value("error", "").find("not saved"), std::string::npos) << reply.dump();
    }
    console.execute("setpref coins 1700");
    EXPECT_EQ(console.execute("pref coins")["value"], 1700) << "kept in memory";
    EXPECT_TRUE(console.execute("prefs")["saveError"].is_string());
  }
  console.execute("frames 1");
  const json prefs = console.execute("prefs");
  EXPECT_TRUE(prefs["saveError"].is_null()) << prefs.dump();
  EXPECT_EQ(prefs["prefs"]["coins"], 1700);
}

}  // namespace
