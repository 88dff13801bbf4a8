// Bullet's recycling allocator: blocks keep Bullet's alignment, freed blocks serve the next
// allocation of their size, large ones go back, and a steady physics frame takes nothing new.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/physics/bullet_memory.h"
#include "tests/physics/physics_fixture.h"

namespace br::testing {
namespace {

TEST(BulletMemory, BlocksHaveTheAlignmentAskedForAndTheirWholeSize) {
  for (std::size_t size : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{100},
                           std::size_t{4096}, std::size_t{5000}, std::size_t{3} << 20})
    for (int align : {16, 32, 64, 128}) {
      void* p = btAlignedAlloc(size, align);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<std::uintptr_t>(align), 0u)
          << size << " bytes at " << align;
      std::memset(p, 0xab, size);  // the sanitizer build sees any block shorter than asked
      btAlignedFree(p);
    }
}

TEST(BulletMemory, AFreedBlockServesTheNextAllocationOfItsSize) {
  void* first = btAlignedAlloc(200, 16);
  btAlignedFree(first);
  const std::size_t fresh = bullet_memory::fresh_blocks();
  void* again = btAlignedAlloc(200, 16);
  EXPECT_EQ(again, first);
  EXPECT_EQ(bullet_memory::fresh_blocks(), fresh);
  // Blocks in use are never handed out twice.
  void* other = btAlignedAlloc(200, 16);
  EXPECT_NE(other, again);
  btAlignedFree(other);
  btAlignedFree(again);
}

TEST(BulletMemory, LargeBlocksGoBackToTheHeap) {
  const std::size_t kept = bullet_memory::free_blocks();
  void* p = btAlignedAlloc(std::size_t{4} << 20, 16);
  btAlignedFree(p);
  EXPECT_EQ(bullet_memory::free_blocks(), kept);
  btAlignedFree(nullptr);  // as free() takes it
}

TEST(BulletMemory, TopUpLeavesSpareSmallBlocks) {
  bullet_memory::top_up();
  const std::size_t fresh = bullet_memory::fresh_blocks();
  std::vector<void*> held;
  for (std::size_t size : {8, 24, 100, 600, 3000, 9000})
    for (int i = 0; i < 8; ++i) held.push_back(btAlignedAlloc(size, 16));
  EXPECT_EQ(bullet_memory::fresh_blocks(), fresh);
  for (void* p : held) btAlignedFree(p);
}

using BulletMemoryInWorld = PhysicsTest;

// A compound body (two colliders) that lands on boxes starts new pairs in frames that start
// nothing else: their scratch arrays come from the pool.
TEST_F(BulletMemoryInWorld, ABodyStartingNewContactsTakesNoFreshBlocks) {
  for (int i = 0; i < 3; ++i) box("Ground" + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0}, {2, 1, 4});
  Object& cart = box("Cart", {2, 3, 0}, {5, 0.5f, 1});
  Object& nose = world.create("Nose", &cart);
  nose.set_local_position({2, 0, 0});
  nose.add_component<BoxCollider>().set_size({0.5f, 0.5f, 0.5f});
  body(cart, 10);
  run(0.1);  // everything placed
  int steady = 0, fresh_in_steady = 0;
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t starts = world.start_count();
    const std::size_t fresh = bullet_memory::fresh_blocks();
    world.frame(PhysicsWorld::kStep);
    if (world.start_count() != starts) continue;
    ++steady;
    fresh_in_steady += bullet_memory::fresh_blocks() != fresh;
  }
  EXPECT_LT(cart.position().y, 1.5f);  // it landed
  EXPECT_GT(steady, 90);
  EXPECT_EQ(fresh_in_steady, 0);
}

}  // namespace
}  // namespace br::testing
