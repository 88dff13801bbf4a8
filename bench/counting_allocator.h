// Counting of heap allocations for a bench executable that links counting_allocator.cpp (the
// replaced global operator new and delete). Counts every allocation of every thread, and inside
// a `Watch` those of the watching thread, keeping the size and call stack (glibc backtrace) of
// the first few when asked, to say where a frame allocated.
#pragma once
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace bench::alloc {

inline constexpr int kDepth = 32;
inline constexpr int kSites = 64;

struct Site {
  std::size_t size = 0;
  int depth = 0;
  void* frames[kDepth] = {};
};

inline std::atomic<std::uint64_t> g_total{0};
inline thread_local bool t_watching = false;
inline thread_local bool t_keep_sites = false;
inline thread_local bool t_inside = false;  // backtrace() itself may allocate
inline thread_local std::uint64_t t_count = 0;
inline thread_local int t_sites = 0;
inline thread_local Site t_site[kSites];

inline void note(std::size_t size) {
  g_total.fetch_add(1, std::memory_order_relaxed);
  if (!t_watching || t_inside) return;
  ++t_count;
  if (!t_keep_sites || t_sites >= kSites) return;
  t_inside = true;
  Site& s = t_site[t_sites++];
  s.size = size;
  s.depth = ::backtrace(s.frames, kDepth);
  t_inside = false;
}

// Loads the unwinder now, so its first use does not land inside a watched frame.
inline void prime() {
  void* frames[4];
  ::backtrace(frames, 4);
}

inline std::uint64_t total() { return g_total.load(std::memory_order_relaxed); }

// Allocations of this thread between begin() and end(); no allocation of its own.
class Watch {
 public:
  explicit Watch(bool keep_sites = false) : keep_(keep_sites) {}
  void begin() {
    t_count = 0;
    t_sites = 0;
    t_keep_sites = keep_;
    t_watching = true;
  }
  std::uint64_t end() {
    t_watching = false;
    return t_count;
  }
  int site_count() const { return t_sites; }
  const Site& site(int i) const { return t_site[i]; }

 private:
  bool keep_;
};

// Names of code addresses, each looked up once. Local symbols (anonymous namespaces,
// lambdas) are not in the dynamic table; addr2line reads them from the file's own.
class Symbols {
 public:
  const std::string& name(void* address) {
    auto [it, fresh] = cache_.try_emplace(address);
    if (fresh) it->second = look_up(address);
    return it->second;
  }

  // The stack of `s` named from its caller down to the first frame whose name starts with
  // `stop` (or `depth` frames), one frame a line.
  std::string stack(const Site& s, const std::string& stop, int depth) {
    std::string text;
    // Frames 0-1 are note() and operator new; the caller is what matters.
    for (int i = std::min(s.depth, 2), shown = 0; i < s.depth && shown < depth; ++i, ++shown) {
      const std::string& n = name(s.frames[i]);
      text += "      " + n + "\n";
      if (n.rfind(stop, 0) == 0) break;
    }
    return text;
  }

 private:
  static std::string look_up(void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info)) return "?";
    std::string name;
    if (info.dli_sname) {
      int status = 0;
      char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      name = status == 0 && plain ? plain : info.dli_sname;
      std::free(plain);
    } else {
      name = local(info, address);
    }
    // Template-heavy names drown the line; the head says enough to find the code.
    if (name.size() > 160) name = name.substr(0, 157) + "...";
    return name;
  }

  static std::string local(const Dl_info& info, void* address) {
    char cmd[512];
    const auto offset = static_cast<std::size_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase));
    // A return address points past the call; one byte back is inside it.
    std::snprintf(cmd, sizeof cmd, "addr2line -f -C -e '%s' 0x%zx 2>/dev/null", info.dli_fname, offset - 1);
    std::string name;
    if (FILE* p = ::popen(cmd, "r")) {
      char line[4096];
      if (std::fgets(line, sizeof line, p)) name = line;
      ::pclose(p);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name.empty() || name == "??" ? std::string(info.dli_fname) + " +" + std::to_string(offset) : name;
  }

  std::map<void*, std::string> cache_;
};

// Allocations merged by their named stacks, for a report at the end.
class SiteTally {
 public:
  void add(const std::string& stack, std::size_t bytes) {
    Entry& e = tally_[stack];
    ++e.count;
    e.bytes += bytes;
  }
  bool empty() const { return tally_.empty(); }
  // Most frequent first.
  void print(std::ostream& out) const {
    std::vector<std::pair<const std::string*, Entry>> order;
    for (const auto& [text, e] : tally_) order.emplace_back(&text, e);
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.second.count > b.second.count; });
    for (const auto& [text, e] : order) out << "  " << e.count << " allocation(s), " << e.bytes << " bytes, from:\n" << *text;
  }

 private:
  struct Entry {
    long count = 0;
    std::size_t bytes = 0;
  };
  std::map<std::string, Entry> tally_;
};

}  // namespace bench::alloc
