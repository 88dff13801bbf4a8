// Out-of-line fault raising keeps the throw off the inlined fast path.
#include "engine/core/fault.h"

namespace br {
void throw_fault(std::string message) { throw ScriptFault(std::move(message)); }
}  // namespace br
