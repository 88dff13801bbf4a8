// Bullet's heap: a recycling allocator installed behind btAlignedAllocSetCustom before main,
// so blocks Bullet frees (a finished contact's scratch arrays, a torn-down world) serve its
// next allocations of the same size class. Depends on Bullet only.
#pragma once
#include <cstddef>

namespace br::bullet_memory {

// Keeps spare free blocks in every small size class, so the scratch arrays Bullet's step grows
// when a pair starts touching come from the pool and a steady frame never reaches the system
// heap. Allocates: the physics world calls it when it is made and in steps that start
// something.
void top_up();

// Blocks taken from the system heap (through operator new) so far, and blocks free in the pool.
std::size_t fresh_blocks();
std::size_t free_blocks();

}  // namespace br::bullet_memory
