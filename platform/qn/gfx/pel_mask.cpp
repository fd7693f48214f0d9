#include "pel_mask.h"

#include <algorithm>
#include <cstddef>

namespace qn::gfx {

namespace {

// A mask larger than this is not kept for the next figure.
constexpr size_t kKeptWords = size_t{1} << 19;  // 4 MB

}  // namespace

void PelMask::begin(const Rect &r) {
  rect_ = r;
  words_ = (static_cast<size_t>(r.width()) + 63) / 64;
  if (bits_.size() < wordCount()) bits_.resize(wordCount(), 0);  // the words beyond the old size come zeroed
}

void PelMask::markLine(Point a, Point b) {
  // The steps of Painter::line: from the end with the smaller major
  // coordinate, minor offset floor((2 t dminor + dmajor) / (2 dmajor)),
  // kept as a remainder in [0, 2 dmajor).
  const LineSteps steps = lineSteps(a, b);
  a = steps.from;
  const int64_t dx = steps.dx, dy = steps.dy;
  const bool xMajor = steps.xMajor;
  uint64_t *words = row(a.y);
  int64_t bit = a.x - rect_.x0;
  const auto stride = static_cast<ptrdiff_t>(words_);
  if (!xMajor) {
    // Each pel in another row. For a negative dx the offset is
    // -floor((2 t |dx| + dy - 1) / 2 dy): either way the column moves where
    // a remainder reaches 2 dy, taken with a mask rather than a branch (on
    // most slopes a guess).
    const int64_t twoMajor = 2 * dy, twoMinor = 2 * (dx < 0 ? -dx : dx), sign = dx < 0 ? -1 : 1;
    int64_t r = dx < 0 ? dy - 1 : dy;
    for (int64_t t = 0;; ++t) {
      words[bit >> 6] |= uint64_t{1} << (bit & 63);
      if (t == dy) break;
      words += stride;
      r += twoMinor;
      int64_t step = -static_cast<int64_t>(r >= twoMajor);  // all ones on a step
      r -= twoMajor & step;
      bit += sign & step;
    }
    return;
  }
  // Row by row: the pels of row k from the left end's row are steps
  // s_k <= t < s_(k+1), with s_k = ceil(((2k - 1) dx + e) / 2a) for k > 0
  // (a = |dy|, e = 0 rising, 1 falling: the rounding above), kept as a
  // quotient and remainder of 2a. So a row costs one run, however long.
  const int64_t a2 = 2 * (dy < 0 ? -dy : dy);
  if (a2 == 0) {
    setRun(words, static_cast<uint64_t>(bit), static_cast<uint64_t>(bit + dx + 1));
    return;
  }
  // s_1 = floor((dx + e + 2a - 1) / 2a); the numerator grows by 2 dx a row.
  // Runs in bits of the row from here on: [from, next), the last ending at
  // end.
  const int64_t n1 = dx + (dy < 0 ? 1 : 0) + a2 - 1;
  const auto base = static_cast<uint64_t>(bit), end = base + static_cast<uint64_t>(dx) + 1;
  uint64_t from = base, next = base + static_cast<uint64_t>(n1 / a2);
  int64_t rem = n1 % a2;
  const auto stepQ = static_cast<uint64_t>((2 * dx) / a2);
  const int64_t stepR = (2 * dx) % a2;
  const ptrdiff_t rowStep = dy < 0 ? -stride : stride;
  for (;;) {
    setRun(words, from, std::min(next, end));
    if (next >= end) return;
    words += rowStep;
    from = next;
    next += stepQ;
    rem += stepR;
    int64_t wrap = -static_cast<int64_t>(rem >= a2);  // all ones when it wraps
    rem -= a2 & wrap;
    next -= static_cast<uint64_t>(wrap);
  }
}

void PelMask::setWords(uint64_t *words, uint64_t lo, uint64_t hi) {
  words[lo >> 6] |= ~uint64_t{0} << (lo & 63);
  std::fill(words + (lo >> 6) + 1, words + (hi >> 6), ~uint64_t{0});
  words[hi >> 6] |= ~uint64_t{0} >> (63 - (hi & 63));
}

void PelMask::clearRun(int32_t y, int32_t x0, int32_t x1) {
  uint64_t *words = row(y);
  auto lo = static_cast<uint32_t>(x0 - rect_.x0) >> 6, hi = static_cast<uint32_t>(x1 - 1 - rect_.x0) >> 6;
  for (uint32_t w = lo; w <= hi; ++w) words[w] = 0;
}

void PelMask::endCleared() {
  if (bits_.size() > kKeptWords) release();
}

void PelMask::endClearingAll() {
  std::fill_n(bits_.begin(), static_cast<ptrdiff_t>(wordCount()), 0);
  endCleared();
}

void PelMask::release() {
  bits_.clear();
  bits_.shrink_to_fit();
}

}  // namespace qn::gfx
