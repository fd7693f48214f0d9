// A device rectangle: left and bottom inclusive, right and top exclusive, in
// device coordinates where y grows upward (row 0 is the bottom row).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qn::gfx {

// A 64-bit value pinned to the 32-bit range: coordinates from callers may be
// anything, the arithmetic on them never overflows.
[[nodiscard]] constexpr int32_t saturate32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

struct Rect {
  int32_t x0 = 0;  // left, inclusive
  int32_t y0 = 0;  // bottom, inclusive
  int32_t x1 = 0;  // right, exclusive
  int32_t y1 = 0;  // top, exclusive

  [[nodiscard]] bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
  [[nodiscard]] int32_t width() const { return saturate32(int64_t{x1} - x0); }
  [[nodiscard]] int32_t height() const { return saturate32(int64_t{y1} - y0); }
  [[nodiscard]] bool contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  [[nodiscard]] Rect intersected(const Rect &o) const {
    Rect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.isEmpty()) return Rect{};
    return r;
  }
  [[nodiscard]] Rect translated(int32_t dx, int32_t dy) const {
    return Rect{saturate32(int64_t{x0} + dx), saturate32(int64_t{y0} + dy), saturate32(int64_t{x1} + dx),
                saturate32(int64_t{y1} + dy)};
  }
  friend bool operator==(const Rect &, const Rect &) = default;
};

}  // namespace qn::gfx
