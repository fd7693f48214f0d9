// The realised palette of 8-bit surfaces.
//
//   0 .. 15    the sixteen classic colours, in the order of the CLR_ indexes
//              (see kClassic in palette.cpp)
//   16 .. 223  a 6 x 6 x 6 colour cube, channel levels 0, 51, 102, 153, 204, 255,
//              red slowest, blue fastest, less the 8 corners already among
//              the classic colours
//   224 .. 255 a grey ramp 2, 10, ..., 250
//
// Every entry is distinct, so index -> colour -> index gives the index back
// (XOR of indexes then has a well-defined colour).
// Colour to index: an entry equal to the colour wins (the lowest such index);
// otherwise the nearest entry by squared distance, looked up in a table
// indexed by the top five bits of each channel. That table (32,768 searches
// of the 256 entries) is built when a colour first misses the exact
// entries, so only programs that draw at 8 bits pay for it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

namespace qn::gfx {

class Palette {
 public:
  // The one palette of the display; immutable, so shared safely.
  [[nodiscard]] static const Palette &standard();

  [[nodiscard]] std::span<const uint32_t> entries() const { return entries_; }
  [[nodiscard]] uint32_t rgb(uint8_t index) const { return entries_[index]; }
  [[nodiscard]] uint8_t indexOf(uint32_t rgb) const;
  // The nearest entry by a full search (the reference for indexOf).
  [[nodiscard]] uint8_t nearestByFullSearch(uint32_t rgb) const;

  // Whether the nearest-entry table was built yet.
  [[nodiscard]] bool nearestTableBuilt() const { return nearestBuilt_.load(std::memory_order_acquire); }

  Palette();

 private:
  void buildNearestTable() const;

  std::array<uint32_t, 256> entries_{};
  // Open-addressed table of exact entries: key rgb+1 (0 is empty), value index.
  std::array<uint32_t, 512> exactKeys_{};
  std::array<uint8_t, 512> exactValues_{};
  mutable std::once_flag nearestOnce_;
  mutable std::atomic<bool> nearestBuilt_{false};
  mutable std::array<uint8_t, 32768> nearest_{};
};

}  // namespace qn::gfx
