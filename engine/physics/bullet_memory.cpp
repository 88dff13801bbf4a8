// Size classes of powers of two from 16 bytes to 1 MiB, each a free list; larger blocks go
// straight to the system heap and back. Blocks are never given back while the process runs.
// Bullet's allocator hook is one per process, so the pool is too, behind a lock.
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace br::bullet_memory {
namespace {

constexpr int kClasses = 17;  // 16 B << 16 = 1 MiB
constexpr std::uint32_t kLarge = kClasses;
constexpr std::size_t class_size(int c) { return std::size_t{16} << c; }
// Spare blocks top_up keeps: many of the small ones a new contact's arrays take, a few larger.
constexpr int spare_of(int c) { return class_size(c) <= 1024 ? 32 : class_size(c) <= 16384 ? 8 : 0; }

// Sits before every block, 16 bytes, so the block keeps operator new's 16-byte alignment.
struct alignas(16) Header {
  std::uint32_t size_class;
  Header* next;  // while free
};
static_assert(sizeof(Header) == 16);

// Under AddressSanitizer a free block may not be touched, as if it had gone back to the heap.
void poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
void unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

struct Pool {
  std::mutex lock;
  Header* free[kClasses] = {};
  int free_count[kClasses] = {};
  std::size_t fresh = 0;
  std::size_t free_total = 0;
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed: Bullet may free after static destructors ran
  return *p;
}

// The smallest class that holds n bytes; kClasses when none does.
int class_of(std::size_t n) {
  return n <= class_size(0) ? 0 : std::min(kClasses, static_cast<int>(std::bit_width(n - 1)) - 4);
}

Header* fresh_block(std::uint32_t size_class, std::size_t payload) {
  auto* h = static_cast<Header*>(::operator new(sizeof(Header) + payload));
  h->size_class = size_class;
  h->next = nullptr;
  return h;
}

void push(Pool& p, Header* h) {
  const auto c = h->size_class;
  h->next = p.free[c];
  p.free[c] = h;
  ++p.free_count[c];
  ++p.free_total;
  poison(h + 1, class_size(static_cast<int>(c)));
}

void* allocate(std::size_t n) {
  const int c = class_of(n);
  Pool& p = pool();
  std::unique_lock guard(p.lock);
  if (c == kClasses) {
    ++p.fresh;
    guard.unlock();
    return fresh_block(kLarge, n) + 1;
  }
  Header* h = p.free[c];
  if (h) {
    p.free[c] = h->next;
    --p.free_count[c];
    --p.free_total;
    unpoison(h + 1, class_size(c));
    return h + 1;
  }
  ++p.fresh;
  guard.unlock();
  return fresh_block(static_cast<std::uint32_t>(c), class_size(c)) + 1;
}

void release(void* block) {
  if (!block) return;
  Header* h = static_cast<Header*>(block) - 1;
  if (h->size_class == kLarge) {
    ::operator delete(h);
    return;
  }
  Pool& p = pool();
  std::lock_guard guard(p.lock);
  push(p, h);
}

// Before main: every Bullet allocation of the process comes from here, and is freed here.
const bool installed = [] {
  btAlignedAllocSetCustom(allocate, release);
  return true;
}();

}  // namespace

void top_up() {
  Pool& p = pool();
  for (int c = 0; c < kClasses; ++c) {
    std::unique_lock guard(p.lock);
    while (p.free_count[c] < spare_of(c)) {
      ++p.fresh;
      guard.unlock();
      Header* h = fresh_block(static_cast<std::uint32_t>(c), class_size(c));
      guard.lock();
      push(p, h);
    }
  }
}

std::size_t fresh_blocks() {
  std::lock_guard guard(pool().lock);
  return pool().fresh;
}

std::size_t free_blocks() {
  std::lock_guard guard(pool().lock);
  return pool().free_total;
}

}  // namespace br::bullet_memory
