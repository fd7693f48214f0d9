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
