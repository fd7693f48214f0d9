// The system clock in milliseconds: real time since the desktop started, or a
// manual clock that tests set and advance. Safe to read from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace qn {

class Clock {
 public:
  Clock() : start_(std::chrono::steady_clock::now()) {}

  [[nodiscard]] uint32_t now() const {
    if (manual_.load(std::memory_order_acquire)) return manualNow_.load(std::memory_order_acquire);
    return realNow();
  }
  [[nodiscard]] bool isManual() const { return manual_.load(std::memory_order_acquire); }

  void setManual(uint32_t startMs) {
    manualNow_.store(startMs, std::memory_order_release);
    manual_.store(true, std::memory_order_release);
  }
  void setReal() { manual_.store(false, std::memory_order_release); }
  void set(uint32_t ms) { manualNow_.store(ms, std::memory_order_release); }
  void advance(uint32_t ms) { manualNow_.fetch_add(ms, std::memory_order_acq_rel); }

  // The steady-clock moment at which now() reaches ms (real clock only).
  [[nodiscard]] std::chrono::steady_clock::time_point realTimeAt(uint32_t ms) const {
    const uint32_t ahead = ms - realNow();
    // Differences beyond half the range are in the past.
    const int64_t delta = ahead > 0x7FFFFFFFu ? 0 : ahead;
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(delta);
  }

 private:
  [[nodiscard]] uint32_t realNow() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }

  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> manual_{false};
  std::atomic<uint32_t> manualNow_{0};
};

// True when time a is at or after time b on the wrapping millisecond clock.
[[nodiscard]] inline bool timeReached(uint32_t a, uint32_t b) { return a - b < 0x80000000u; }

}  // namespace qn
