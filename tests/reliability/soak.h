// The soak mode of the reliability tests: `reliability_tests --trials N` runs N store crash
// trials instead of 200, and 15 random byte changes per trial instead of 3000 in all.
// Depends on GoogleTest, which keeps the command line it was given.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace br::reliability {

inline int soak_trials() {
  constexpr int kDefault = 200;
  const auto& args = ::testing::internal::GetArgvs();
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (args[i] == "--trials" && i + 1 < args.size())
      value = args[i + 1];
    else if (args[i].rfind("--trials=", 0) == 0)
      value = args[i].substr(9);
    else
      continue;
    const int n = std::atoi(value.c_str());
    return n > 0 ? n : kDefault;
  }
  return kDefault;
}

}  // namespace br::reliability
