// The folders form a ladder: each may include only folders below it, and no two folders on
// one rung include each other. Reads the #include lines of the source tree (paths from the
// source root, so the check holds wherever the tree is checked out).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

struct Rung {
  const char* folder;
  int rank;
};
// engine < vehicle, sdk < game/state, game/look < game/ads < game/level, game/frontend < game/route < app
constexpr Rung kLadder[] = {
    {"engine", 0},     {"vehicle", 1},    {"sdk", 1},           {"game/state", 2}, {"game/look", 2}, {"game/ads", 3},
    {"game/level", 4}, {"game/frontend", 4}, {"game/route", 5}, {"app", 6},
};

const Rung* rung_of(const std::string& path) {
  const Rung* best = nullptr;
  for (const Rung& r : kLadder) {
    const std::string f = r.folder;
    if (path.compare(0, f.size(), f) == 0 && (path.size() == f.size() || path[f.size()] == '/') &&
        (!best || f.size() > std::string(best->folder).size()))
      best = &r;
  }
  return best;
}

// Every include that breaks the ladder, as "file:line: includes path".
std::vector<std::string> ladder_breaks(const fs::path& root) {
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> out;
  for (const Rung& r : kLadder) {
    const fs::path dir = root / r.folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string file = fs::relative(e.path(), root).generic_string();
      const Rung* from = rung_of(file);
      std::ifstream in(e.path());
      std::string line;
      std::smatch m;
      for (int n = 1; std::getline(in, line); ++n) {
        if (!std::regex_search(line, m, include)) continue;
        const Rung* to = rung_of(m[1].str());
        if (!to || to == from) continue;
        if (to->rank > from->rank || (to->rank == from->rank && std::string(to->folder) != from->folder))
          out.push_back(file + ":" + std::to_string(n) + ": includes " + m[1].str());
      }
    }
  }
  return out;
}

TEST(IncludeLadder, TheSourceTreeKeepsTheLadder) {
  ASSERT_TRUE(fs::is_directory(br::testing::source_dir() / "game/level")) << "the check needs the source tree";
  const std::vector<std::string> breaks = ladder_breaks(br::testing::source_dir());
  std::string all;
  for (const auto& b : breaks) all += "\n  " + b;
  EXPECT_TRUE(breaks.empty()) << "includes that go up the ladder or across a rung:" << all;
}

TEST(IncludeLadder, FindsAnIncludeUpOrAcross) {
  br::testing::TempDir dir;
  const auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((dir.path() / file).parent_path());
    std::ofstream(dir.path() / file) << text;
  };
  write("game/level/a.cpp", "#include \"game/state/s.h\"\n#include \"engine/core/x.h\"\n");
  write("game/state/s.h", "#pragma once\n  #include \"game/level/a.h\"\n");
  write("game/frontend/f.cpp", "#include \"game/level/a.h\"\n");
  write("vehicle/v.h", "#include <vector>\n#include \"vehicle/w.h\"\n");
  const std::vector<std::string> breaks = ladder_breaks(dir.path());
  EXPECT_EQ(breaks, (std::vector<std::string>{"game/state/s.h:2: includes game/level/a.h",
                                              "game/frontend/f.cpp:1: includes game/level/a.h"}));
}

}  // namespace
