// Helpers of the store's reliability tests: a scratch directory, raw file bytes, the files
// the store leaves beside settings.db, and its contents as a map.
// Depends on br::Store and POSIX (mkdtemp).
#pragma once
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/store/store.h"

namespace br::reliability {

namespace fs = std::filesystem;
using Contents = std::map<std::string, int>;

// A directory of its own under `base`, removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const fs::path& base = fs::temp_directory_path()) {
    std::string name = (base / "busroute-reliability-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create a directory under " + base.string());
    path_ = name;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Memory-backed when the machine has one: these tests are about how the store reads bytes,
// and thousands of opens with their fsyncs would otherwise take minutes.
inline fs::path memory_fs() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline Contents contents(const Store& store) {
  Contents out;
  for (const auto& [k, v] : store.all()) out[k] = v;
  return out;
}

// Files a recovery moved aside (not their side files), oldest name first.
inline std::vector<fs::path> broken_files(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("settings.db.broken-", 0) != 0) continue;
    if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
    out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Temporary files of the store's own (a copy being made when the process died).
inline int temporary_files(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().find(".tmp-") != std::string::npos;
  return n;
}

}  // namespace br::reliability
