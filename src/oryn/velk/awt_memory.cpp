// The allocation layer (see velk/awt_memory.h).
#include "velk/awt_memory.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<unsigned long> allocCount{0};
// The value allocCount must reach for an allocation to fail; 0: never.
std::atomic<unsigned long> failAtCount{0};

}  // namespace

extern "C" {

void *awtAlloc(std::size_t cb) {
  const unsigned long n = allocCount.fetch_add(1, std::memory_order_relaxed) + 1;
  unsigned long target = n;
  if (failAtCount.load(std::memory_order_relaxed) == n &&
      failAtCount.compare_exchange_strong(target, 0, std::memory_order_relaxed))
    return nullptr;
  return std::calloc(1, cb == 0 ? 1 : cb);
}

void awtFree(void *p) { std::free(p); }

void awtAllocFailAt(unsigned long n) {
  failAtCount.store(n == 0 ? 0 : allocCount.load(std::memory_order_relaxed) + n,
                    std::memory_order_relaxed);
}

unsigned long awtAllocCount(void) { return allocCount.load(std::memory_order_relaxed); }

}  // extern "C"
