// The allocation layer (see velk/awt_memory.h).
#include "velk/awt_memory.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<unsigned long> allocCount{0};
std::atomic<unsigned long> liveBlocks{0};
// The value allocCount must reach for an allocation to fail; 0: never.
std::atomic<unsigned long> failAtCount{0};
// The thread that armed the switch last.
std::atomic<std::thread::id> armedBy{};
// Set on threads whose allocations the switch leaves alone (see the header).
thread_local bool tSwitchExempt = false;
// The request the armed thread handed to the server thread last, and the one
// the calling thread serves now (null: none).
std::atomic<const void *> armedRequest{nullptr};
thread_local const void *tServing = nullptr;

}  // namespace

extern "C" {

namespace {

void *allocate(std::size_t cb) {
  void *p = std::calloc(1, cb == 0 ? 1 : cb);
  if (p != nullptr) liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}

}  // namespace

void *awtAlloc(std::size_t cb) {
  if (tSwitchExempt && armedBy.load(std::memory_order_relaxed) != std::this_thread::get_id())
    return allocate(cb);
  // Serving another thread's request: that thread's allocation, not the
  // armed one's.
  if (tServing != nullptr && tServing != armedRequest.load(std::memory_order_relaxed)) return allocate(cb);
  const unsigned long n = allocCount.fetch_add(1, std::memory_order_relaxed) + 1;
  unsigned long target = n;
  if (failAtCount.load(std::memory_order_relaxed) == n &&
      failAtCount.compare_exchange_strong(target, 0, std::memory_order_relaxed))
    return nullptr;
  return allocate(cb);
}

void awtFree(void *p) {
  if (p == nullptr) return;
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

void awtAllocFailAt(unsigned long n) {
  armedBy.store(std::this_thread::get_id(), std::memory_order_relaxed);
  armedRequest.store(nullptr, std::memory_order_relaxed);
  failAtCount.store(n == 0 ? 0 : allocCount.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

void awtAllocSwitchExempt(void) { tSwitchExempt = true; }

void awtAllocSwitchRequest(const void *request) {
  if (armedBy.load(std::memory_order_relaxed) == std::this_thread::get_id())
    armedRequest.store(request, std::memory_order_relaxed);
}

void awtAllocSwitchServe(const void *request) { tServing = request; }

unsigned long awtAllocCount(void) { return allocCount.load(std::memory_order_relaxed); }

unsigned long awtAllocLive(void) { return liveBlocks.load(std::memory_order_relaxed); }

}  // extern "C"
