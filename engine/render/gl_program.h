// A linked GL shader program with its uniform locations looked up once; shared by the
// scene renderer and the UI drawer. Needs a current GL context.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace br {

struct GlProgram {
  unsigned id = 0;
  std::map<std::string, int, std::less<>> at;
  // -1 for a uniform the compiler optimised away; GL ignores it.
  int operator[](std::string_view name) const;
  // Compiles and links; false with `error` set (and nothing kept) when either stage fails.
  bool link(const std::string& vertex, const std::string& fragment, std::string& error);
  void release();
};

}  // namespace br
