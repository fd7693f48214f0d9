#include "painter.h"

#include <algorithm>
#include <cstring>

#include "pixel_fill.h"

namespace qn::gfx {

namespace {

void fill(uint8_t *p, size_t n, uint8_t v) { fillPixels8(p, n, v); }
void fill(uint16_t *p, size_t n, uint16_t v) { fillPixels16(p, n, v); }
void fill(uint32_t *p, size_t n, uint32_t v) { fillPixels32(p, n, v); }

template <class T>
void rowLoop(T *p, size_t n, Mix mix, T pixel, T mask) {
  switch (mix) {
    case Mix::Overpaint:
      fill(p, n, pixel);
      break;
    case Mix::Xor:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(p[i] ^ pixel);
      break;
    case Mix::Or:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(p[i] | pixel);
      break;
    case Mix::And:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(p[i] & pixel);
      break;
    case Mix::LeaveAlone:
      break;
    case Mix::Invert:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(~p[i] & mask);
      break;
  }
}

}  // namespace

Painter::Painter(Surface &surface, std::span<const Rect> clip, Point origin, uint32_t pixel, Mix mix)
    : surface_(surface), clip_(clip), origin_(origin), pixel_(pixel & surface.pixelMask()), mix_(mix) {
  if (clip.empty()) {
    window_ = Rect{};
    return;
  }
  Rect e = clip[0];
  for (const Rect &r : clip)
    e = Rect{std::min(e.x0, r.x0), std::min(e.y0, r.y0), std::max(e.x1, r.x1), std::max(e.y1, r.y1)};
  window_ = e.translated(-origin.x, -origin.y);
}

void Painter::paintRow(int32_t y, int32_t x0, int32_t x1) {
  uint8_t *row = surface_.row(y);
  auto n = static_cast<size_t>(x1 - x0);
  uint32_t mask = surface_.pixelMask();
  switch (surface_.bytesPerPixel()) {
    case 1:
      if (mix_ == Mix::Overpaint)
        std::memset(row + x0, static_cast<int>(pixel_), n);
      else
        rowLoop<uint8_t>(row + x0, n, mix_, static_cast<uint8_t>(pixel_), static_cast<uint8_t>(mask));
      break;
    case 2:
      rowLoop<uint16_t>(reinterpret_cast<uint16_t *>(row) + x0, n, mix_, static_cast<uint16_t>(pixel_),
                        static_cast<uint16_t>(mask));
      break;
    default:
      rowLoop<uint32_t>(reinterpret_cast<uint32_t *>(row) + x0, n, mix_, pixel_, mask);
      break;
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

void Painter::fillSpans(std::span<const Span> spans) {
  if (clip_.size() != 1) {
    for (const Span &s : spans) fillSpan(s.y, s.x0, s.x1);
    return;
  }
  const Rect c = clip_[0].translated(-origin_.x, -origin_.y);
  if (surface_.bytesPerPixel() == 4 && mix_ == Mix::Overpaint) {
    // The most common case, without the per-row dispatch.
    for (const Span &s : spans) {
      if (s.y < c.y0 || s.y >= c.y1) continue;
      int32_t a = std::max(s.x0, c.x0), b = std::min(s.x1, c.x1);
      if (a < b)
        fillPixels32(reinterpret_cast<uint32_t *>(surface_.row(s.y + origin_.y)) + (a + origin_.x),
                     static_cast<size_t>(b - a), pixel_);
    }
    return;
  }
  for (const Span &s : spans) {
    if (s.y < c.y0 || s.y >= c.y1) continue;
    int32_t a = std::max(s.x0, c.x0), b = std::min(s.x1, c.x1);
    if (a < b) paintRow(s.y + origin_.y, a + origin_.x, b + origin_.x);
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

template <class T>
void Painter::lineUnclipped(Point a, Point b) {
  // The same pels as forEachLineRun: from the end with the smaller major
  // coordinate, minor offset floor((2 t dminor + dmajor) / (2 dmajor)),
  // kept as a quotient and a remainder in [0, 2 dmajor).
  int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  if ((xMajor && dx < 0) || (!xMajor && dy < 0)) {
    std::swap(a, b);
    dx = -dx;
    dy = -dy;
  }
  auto stride = static_cast<ptrdiff_t>(surface_.stride());
  auto *p = reinterpret_cast<T *>(surface_.row(a.y)) + a.x;
  auto value = static_cast<T>(pixel_);
  bool x = mix_ == Mix::Xor;
  int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;  // major >= |minor|
  ptrdiff_t majorStep = xMajor ? ptrdiff_t{sizeof(T)} : stride;
  ptrdiff_t minorStep = xMajor ? stride : ptrdiff_t{sizeof(T)};
  int64_t twoMajor = 2 * major, r = major;  // remainder of 2 t minor + major at t = 0
  auto *bytes = reinterpret_cast<uint8_t *>(p);
  for (int64_t t = 0;; ++t) {
    T *q = reinterpret_cast<T *>(bytes);
    *q = x ? static_cast<T>(*q ^ value) : value;
    if (t == major) break;
    bytes += majorStep;
    r += 2 * minor;
    if (r >= twoMajor) {
      r -= twoMajor;
      bytes += minorStep;
    } else if (r < 0) {
      r += twoMajor;
      bytes -= minorStep;
    }
  }
}

void Painter::line(Point a, Point b) {
  if (clip_.size() == 1 && (mix_ == Mix::Overpaint || mix_ == Mix::Xor)) {
    int64_t x0 = int64_t{std::min(a.x, b.x)} + origin_.x, x1 = int64_t{std::max(a.x, b.x)} + origin_.x;
    int64_t y0 = int64_t{std::min(a.y, b.y)} + origin_.y, y1 = int64_t{std::max(a.y, b.y)} + origin_.y;
    const Rect &c = clip_[0];
    if (x0 >= c.x0 && x1 < c.x1 && y0 >= c.y0 && y1 < c.y1) {
      Point sa{a.x + origin_.x, a.y + origin_.y}, sb{b.x + origin_.x, b.y + origin_.y};
      switch (surface_.bytesPerPixel()) {
        case 1:
          lineUnclipped<uint8_t>(sa, sb);
          break;
        case 2:
          lineUnclipped<uint16_t>(sa, sb);
          break;
        default:
          lineUnclipped<uint32_t>(sa, sb);
          break;
      }
      return;
    }
  }
  forEachLineRun(
      a, b, [this](int32_t y, int32_t x0, int32_t x1) { fillSpan(y, x0, x1); }, window_);
}

template <class T>
void Painter::bitmap1Unclipped(const uint8_t *bits, int32_t pitch, int32_t width, int32_t rows, int32_t left,
                               int32_t top) {
  auto value = static_cast<T>(pixel_);
  bool x = mix_ == Mix::Xor;
  for (int32_t r = 0; r < rows; ++r, bits += pitch) {
    T *p = reinterpret_cast<T *>(surface_.row(top - r)) + left;
    for (int32_t byte = 0; byte * 8 < width; ++byte) {
      unsigned b = bits[byte];
      if (int32_t past = (byte + 1) * 8 - width; past > 0) b &= 0xFFu << past;  // only the bitmap's own pels
      while (b != 0) {
        int bit = 31 - __builtin_clz(b);  // the leftmost set pel
        T *q = p + byte * 8 + (7 - bit);
        *q = x ? static_cast<T>(*q ^ value) : value;
        b &= ~(1u << bit);
      }
    }
  }
}

void Painter::bitmap1(const uint8_t *bits, int32_t pitch, int32_t width, int32_t rows, int64_t left,
                      int64_t top, const Rect &window) {
  if (width <= 0 || rows <= 0) return;
  if (clip_.size() == 1 && (mix_ == Mix::Overpaint || mix_ == Mix::Xor) && left >= window.x0 &&
      left + width <= window.x1 && top < window.y1 && top - rows + 1 >= window.y0) {
    // window lies within the one clip rectangle: no pel needs clipping.
    auto sx = static_cast<int32_t>(left + origin_.x), sy = static_cast<int32_t>(top + origin_.y);
    switch (surface_.bytesPerPixel()) {
      case 1:
        bitmap1Unclipped<uint8_t>(bits, pitch, width, rows, sx, sy);
        break;
      case 2:
        bitmap1Unclipped<uint16_t>(bits, pitch, width, rows, sx, sy);
        break;
      default:
        bitmap1Unclipped<uint32_t>(bits, pitch, width, rows, sx, sy);
        break;
    }
    return;
  }
  for (int32_t r = 0; r < rows; ++r, bits += pitch) {
    int64_t y = top - r;
    if (y < window.y0 || y >= window.y1) continue;
    int32_t x = 0;
    while (x < width) {
      while (x < width && !(bits[x >> 3] & (0x80 >> (x & 7)))) ++x;
      int32_t runStart = x;
      while (x < width && (bits[x >> 3] & (0x80 >> (x & 7)))) ++x;
      if (x > runStart) {
        int64_t a = std::max<int64_t>(left + runStart, window.x0), b = std::min<int64_t>(left + x, window.x1);
        if (a < b) fillSpan(static_cast<int32_t>(y), static_cast<int32_t>(a), static_cast<int32_t>(b));
      }
    }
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
