// libFuzzer target: any bytes as a scene file must load or be rejected with a SceneError.
// Depends on fuzz/fuzz_inputs.h and every component type of the game's libraries.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  br::fuzz::scene_input({reinterpret_cast<const char*>(data), size});
  return 0;
}
