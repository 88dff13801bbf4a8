// create_new_file, behind the console's `screenshot FILE`: it writes only a file that did not
// exist, and never through a symbolic link, so a planted link or a typo cannot overwrite
// anything. Depends on app/new_file.h and a temporary folder of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/new_file.h"
#include "tests/support/harness.h"

namespace br {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(NewFile, CreatesAFileThatDidNotExist) {
  br::testing::TempDir dir;
  const fs::path file = dir.path() / "shot.png";
  std::string error;
  const int fd = create_new_file(file, error);
  ASSERT_GE(fd, 0) << error;
  EXPECT_EQ(::write(fd, "png", 3), 3);
  ::close(fd);
  EXPECT_EQ(contents(file), "png");
}

TEST(NewFile, RefusesEveryExistingEntryAndLeavesItAsItWas) {
  struct Case {
    const char* name;
    void (*plant)(const fs::path& at, const fs::path& victim);
    const char* error;
  };
  const Case cases[] = {
      {"a file", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "kept"; }, "already exists"},
      {"a link to a file", [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }, "already exists"},
      {"a dangling link", [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim.string() + ".new", at); },
       "already exists"},
      {"a directory", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "already exists"},
  };
  for (const Case& c : cases) {
    br::testing::TempDir dir;
    const fs::path victim = dir.path() / "victim";
    std::ofstream(victim) << "precious";
    const fs::path file = dir.path() / "shot.png";
    c.plant(file, victim);
    std::string error;
    EXPECT_EQ(create_new_file(file, error), -1) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(file.string()), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(contents(victim), "precious") << c.name;
    EXPECT_FALSE(fs::exists(victim.string() + ".new")) << c.name;
  }
}

TEST(NewFile, AMissingFolderSaysWhy) {
  br::testing::TempDir dir;
  std::string error;
  EXPECT_EQ(create_new_file(dir.path() / "missing/shot.png", error), -1);
  EXPECT_NE(error.find("cannot create: No such file or directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace br
