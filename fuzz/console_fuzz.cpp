// libFuzzer target: any bytes as console input lines must get one JSON reply per line, and
// leave a store that reads back as it was. Depends on fuzz/fuzz_inputs.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  br::fuzz::console_input({reinterpret_cast<const char*>(data), size});
  return 0;
}
