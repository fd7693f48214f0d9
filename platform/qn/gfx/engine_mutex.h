// The engine's lock: recursive, like std::recursive_mutex, and taken by
// every Gpi/Dev call, so its common case is made cheap: inline, one
// compare-exchange to take it and one exchange to give it back, where
// std::recursive_mutex costs two library calls and some seventy
// instructions, as many as a small fill's own work. A thread that finds it
// held sleeps on the lock word (std::atomic::wait) until the holder's
// release wakes it.
#pragma once

#include <atomic>

namespace qn::gfx {

class EngineMutex {
 public:
  EngineMutex() = default;
  EngineMutex(const EngineMutex &) = delete;
  EngineMutex &operator=(const EngineMutex &) = delete;

  void lock() {
    const void *self = thisThread();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    int expected = kFree;
    if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) waitForIt();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  [[nodiscard]] bool try_lock() {
    const void *self = thisThread();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    int expected = kFree;
    if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }

  void unlock() {
    if (--depth_ > 0) return;
    owner_.store(nullptr, std::memory_order_relaxed);
    if (state_.exchange(kFree, std::memory_order_release) == kWaitedFor) state_.notify_one();
  }

 private:
  // A different address for each live thread: its thread pointer, a single
  // load, where the compiler gives it.
  static const void *thisThread() {
#if defined(__has_builtin) && __has_builtin(__builtin_thread_pointer)
    return __builtin_thread_pointer();
#else
    static thread_local const char tag = 0;
    return &tag;
#endif
  }

  // kWaitedFor: held, and someone may sleep on it (the release wakes one).
  enum : int { kFree = 0, kHeld = 1, kWaitedFor = 2 };

  // The lock word marked waited-for each time before sleeping, so that no
  // release can miss a sleeper; the thread that gets it leaves it marked,
  // which at worst costs its release one needless wake.
  void waitForIt() {
    while (state_.exchange(kWaitedFor, std::memory_order_acquire) != kFree)
      state_.wait(kWaitedFor, std::memory_order_relaxed);
  }

  std::atomic<int> state_{kFree};
  // Only the holder writes these; a thread reading owner_ can see its own
  // address there only if it holds the lock.
  std::atomic<const void *> owner_{nullptr};
  unsigned depth_ = 0;
};

}  // namespace qn::gfx
