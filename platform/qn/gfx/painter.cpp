#include "painter.h"

#include <algorithm>
#include <cstring>

namespace qn::gfx {

namespace {

template <class T>
void rowLoop(T *p, size_t n, Mix mix, T pixel, T mask) {
  switch (mix) {
    case Mix::Overpaint: std::fill_n(p, n, pixel); break;
    case Mix::Xor:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(p[i] ^ pixel);
      break;
    case Mix::Or:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(p[i] | pixel);
      break;
    case Mix::And:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(p[i] & pixel);
      break;
    case Mix::LeaveAlone: break;
    case Mix::Invert:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(~p[i] & mask);
      break;
  }
}

}  // namespace

void Painter::paintRow(int32_t y, int32_t x0, int32_t x1) {
  uint8_t *row = surface_.row(y);
  auto n = static_cast<size_t>(x1 - x0);
  uint32_t mask = surface_.pixelMask();
  switch (surface_.bytesPerPixel()) {
    case 1:
      if (mix_ == Mix::Overpaint) std::memset(row + x0, static_cast<int>(pixel_), n);
      else rowLoop<uint8_t>(row + x0, n, mix_, static_cast<uint8_t>(pixel_), static_cast<uint8_t>(mask));
      break;
    case 2:
      rowLoop<uint16_t>(reinterpret_cast<uint16_t *>(row) + x0, n, mix_, static_cast<uint16_t>(pixel_),
                        static_cast<uint16_t>(mask));
      break;
    default: rowLoop<uint32_t>(reinterpret_cast<uint32_t *>(row) + x0, n, mix_, pixel_, mask); break;
  }
}

void Painter::fillSpan(int32_t y, int32_t x0, int32_t x1) {
  int64_t sy = int64_t{y} + origin_.y;
  int64_t sx0 = int64_t{x0} + origin_.x, sx1 = int64_t{x1} + origin_.x;
  if (clip_.size() == 1) {
    const Rect &c = clip_[0];
    if (sy < c.y0 || sy >= c.y1) return;
    int64_t a = std::max<int64_t>(sx0, c.x0), b = std::min<int64_t>(sx1, c.x1);
    if (a < b) paintRow(static_cast<int32_t>(sy), static_cast<int32_t>(a), static_cast<int32_t>(b));
    return;
  }
  // The band of row sy: rectangles are sorted by band, so y1 grows.
  auto it = std::partition_point(clip_.begin(), clip_.end(), [sy](const Rect &r) { return r.y1 <= sy; });
  for (; it != clip_.end() && it->y0 <= sy; ++it) {
    if (it->x0 >= sx1) break;
    int64_t a = std::max<int64_t>(sx0, it->x0), b = std::min<int64_t>(sx1, it->x1);
    if (a < b) paintRow(static_cast<int32_t>(sy), static_cast<int32_t>(a), static_cast<int32_t>(b));
  }
}

void Painter::fillRect(const Rect &r) {
  Rect s = r.translated(origin_.x, origin_.y);
  for (const Rect &c : clip_) {
    Rect d = s.intersected(c);
    if (d.isEmpty()) continue;
    for (int32_t y = d.y0; y < d.y1; ++y) paintRow(y, d.x0, d.x1);
  }
}

void Painter::fillSpanReference(int32_t y, int32_t x0, int32_t x1) {
  for (int64_t x = x0; x < x1; ++x) {
    int64_t sx = x + origin_.x, sy = int64_t{y} + origin_.y;
    bool inside = false;
    for (const Rect &c : clip_) inside = inside || (sx >= c.x0 && sx < c.x1 && sy >= c.y0 && sy < c.y1);
    if (!inside) continue;
    auto px = static_cast<int32_t>(sx), py = static_cast<int32_t>(sy);
    surface_.setPixel(px, py, applyMix(mix_, surface_.pixel(px, py), pixel_, surface_.pixelMask()));
  }
}

}  // namespace qn::gfx
