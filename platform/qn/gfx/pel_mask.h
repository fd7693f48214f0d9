// One bit per pel of a rectangle, so that a figure made of pieces that may
// overlap (the segments of a polyline) paints each pel once without sorting
// its pieces. Every bit is clear between figures; clearing costs at most
// what the figure touched. Keeps its memory between figures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rasterizer.h"
#include "rect.h"

namespace qn::gfx {

class PelMask {
 public:
  // The largest rectangle a mask is made for, in pels.
  static constexpr uint64_t kMaxPels = uint64_t{1} << 27;

  // Starts a figure over r (not empty, at most kMaxPels): every bit is clear.
  void begin(const Rect &r);
  [[nodiscard]] const Rect &rect() const { return rect_; }
  // Bit x - rect().x0 of a row is bit (x & 63) of its word x >> 6.
  [[nodiscard]] size_t wordsPerRow() const { return words_; }
  [[nodiscard]] size_t wordCount() const { return words_ * static_cast<size_t>(rect_.height()); }
  [[nodiscard]] uint64_t *row(int32_t y) { return bits_.data() + static_cast<size_t>(y - rect_.y0) * words_; }

  // Marks the pel (x, y) of rect(); true when it was not marked before.
  bool mark(int32_t x, int32_t y) {
    auto rx = static_cast<uint32_t>(x - rect_.x0);
    uint64_t &w = row(y)[rx >> 6];
    uint64_t bit = uint64_t{1} << (rx & 63);
    if (w & bit) return false;
    w |= bit;
    return true;
  }
  // Marks the pels of the line from a to b by the line rule; the line lies
  // within rect().
  void markLine(Point a, Point b);
  // Calls each(y, x, bits) for the words of the marked pels, row by row and
  // in x order: bit k of bits stands for pel x + k of row y. Clears every
  // bit on the way, so the figure ends with endCleared.
  template <class Each>
  void takeMarked(Each &&each) {
    for (int32_t y = rect_.y0; y < rect_.y1; ++y) {
      uint64_t *words = row(y);
      for (size_t i = 0; i < words_; ++i) {
        if (words[i] == 0) continue;
        each(y, rect_.x0 + static_cast<int32_t>(i * 64), words[i]);
        words[i] = 0;
      }
    }
  }
  // Clears the words holding the pels x0..x1 (exclusive) of row y.
  void clearRun(int32_t y, int32_t x0, int32_t x1);
  // Ends a figure whose every mark has been cleared by clearRun.
  void endCleared();
  // Ends a figure by clearing every bit.
  void endClearingAll();

 private:
  void release();
  // Sets bits b0..b1 (exclusive, not empty) of the row at words; a run
  // past one word (rare) out of line, so the loops calling this keep their
  // registers.
  static void setRun(uint64_t *words, uint64_t b0, uint64_t b1) {
    uint64_t last = b1 - 1;
    if ((b0 >> 6) == (last >> 6))  // bits b0 & 63 to last & 63 (2 << 63 wraps to 0)
      words[b0 >> 6] |= (uint64_t{2} << (last & 63)) - (uint64_t{1} << (b0 & 63));
    else
      setWords(words, b0, last);
  }
  [[gnu::noinline]] static void setWords(uint64_t *words, uint64_t lo, uint64_t hi);
  std::vector<uint64_t> bits_;
  Rect rect_{};
  size_t words_ = 0;
};

}  // namespace qn::gfx
