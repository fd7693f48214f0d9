#include "painter.h"

#include <algorithm>
#include <cstdlib>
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
    // The most common case, in one loop without the per-row dispatch.
    fillSpans32(surface_.data(), surface_.stride(), c, origin_.x, origin_.y, spans, pixel_);
    return;
  }
  for (const Span &s : spans) {
    if (s.y < c.y0 || s.y >= c.y1) continue;
    int32_t a = std::max(s.x0, c.x0), b = std::min(s.x1, c.x1);
    if (a < b) paintRow(s.y + origin_.y, a + origin_.x, b + origin_.x);
  }
}

void Painter::fillRowsOfSpans(std::span<const Span> row, int32_t y0, int32_t y1) {
  if (clip_.size() != 1 || row.empty()) {
    for (int64_t y = y0; y < y1; ++y)
      for (const Span &s : row) fillSpan(static_cast<int32_t>(y), s.x0, s.x1);
    return;
  }
  const Rect c = clip_[0].translated(-origin_.x, -origin_.y);
  int32_t lo = std::max(y0, c.y0), hi = std::min(y1, c.y1);
  // The spans within the clip, clipped once for all rows.
  int32_t a = std::max(row.front().x0, c.x0), b = std::min(row.back().x1, c.x1);
  if (lo >= hi || a >= b) return;
  if (surface_.bytesPerPixel() == 4 && mix_ == Mix::Overpaint && row.front().x0 >= c.x0 &&
      row.back().x1 <= c.x1) {
    // Each span as a rectangle a few rows high, then the next: the stores
    // of a rectangle choose their width once, and the rows of a group
    // stay in the cache from span to span while running along memory.
    constexpr int32_t kGroup = 16;
    const auto stride = static_cast<ptrdiff_t>(surface_.stride());
    for (int32_t y = lo; y < hi; y += kGroup) {
      int32_t rows = std::min(kGroup, hi - y);
      uint8_t *line = surface_.row(y + origin_.y) + static_cast<ptrdiff_t>(origin_.x) * 4;
      for (const Span &s : row)
        fillRows32(line + static_cast<ptrdiff_t>(s.x0) * 4, stride, rows, static_cast<size_t>(s.x1 - s.x0),
                   pixel_);
    }
    return;
  }
  for (int32_t y = lo; y < hi; ++y)
    for (const Span &s : row) {
      int32_t x0 = std::max(s.x0, c.x0), x1 = std::min(s.x1, c.x1);
      if (x0 < x1) paintRow(y + origin_.y, x0 + origin_.x, x1 + origin_.x);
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
  const LineSteps steps = lineSteps(a, b);
  a = steps.from;
  const int64_t dx = steps.dx, dy = steps.dy;
  const bool xMajor = steps.xMajor;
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

template <class T, class Op>
void Painter::lineOnceUnclipped(Point a, Point b, PelMask &mask, Op op) {
  // lineUnclipped's steps, with the pel's bit in the mask stepped alongside.
  // A pel is tested against the bits of the earlier segments only (a line
  // never covers a pel twice) and written either way, without a branch:
  // where segments cross often that branch would be a guess. A shallow
  // line gathers its bits of a word in a register until it leaves the word
  // (which it never comes back to), so no pel waits for the store of the
  // one before.
  const LineSteps steps = lineSteps(a, b);
  a = steps.from;
  const int64_t dx = steps.dx, dy = steps.dy;
  const bool xMajor = steps.xMajor;
  auto stride = static_cast<ptrdiff_t>(surface_.stride());
  auto wordStride = static_cast<ptrdiff_t>(mask.wordsPerRow());
  T *q = reinterpret_cast<T *>(surface_.row(a.y)) + a.x;
  uint64_t *words = mask.row(a.y);
  int64_t bit = a.x - mask.rect().x0;
  auto paint = [&op](T *p, uint64_t painted) {
    T d = *p;
    *p = painted != 0 ? d : op(d);
  };
  auto up = [](T *p, ptrdiff_t bytes) {
    return reinterpret_cast<T *>(reinterpret_cast<uint8_t *>(p) + bytes);
  };
  if (!xMajor) {
    int64_t twoMajor = 2 * dy, r = dy;  // remainder of 2 t dx + dy
    for (int64_t t = 0;; ++t) {
      uint64_t &w = words[bit >> 6], m = uint64_t{1} << (bit & 63);
      paint(q, w & m);
      w |= m;  // the next pel lies in another row
      if (t == dy) break;
      q = up(q, stride);
      words += wordStride;
      r += 2 * dx;
      if (r >= twoMajor) {
        r -= twoMajor;
        ++q;
        ++bit;
      } else if (r < 0) {
        r += twoMajor;
        --q;
        --bit;
      }
    }
    return;
  }
  int64_t twoMajor = 2 * dx, r = dx;  // remainder of 2 t dy + dx
  uint64_t *word = words + (bit >> 6);
  uint64_t mine = 0;  // this line's bits of *word
  for (int64_t t = 0;; ++t) {
    uint64_t m = uint64_t{1} << (bit & 63);
    paint(q, *word & m);
    mine |= m;
    if (t == dx) break;
    ++q;
    if ((++bit & 63) == 0) {
      *word++ |= mine;
      mine = 0;
    }
    r += 2 * dy;
    if (r >= twoMajor) {
      r -= twoMajor;
      q = up(q, stride);
      *word |= mine;
      mine = 0;
      word += wordStride;
    } else if (r < 0) {
      r += twoMajor;
      q = up(q, -stride);
      *word |= mine;
      mine = 0;
      word -= wordStride;
    }
  }
  *word |= mine;
}

template <class T>
void Painter::polylineOnceUnclipped(std::span<const Point> points, PelMask &mask, Once how) {
  auto value = static_cast<T>(pixel_);
  auto bits = static_cast<T>(surface_.pixelMask());
  Point o = origin_;
  auto each = [&](auto op) {
    if (how == Once::MarkedFirst) {
      // Marking touches the mask alone, and the surface is then read and
      // written once per pel, row by row, rather than wherever the segments
      // wander.
      Point from{points[0].x + o.x, points[0].y + o.y};
      if (points.size() == 1) mask.markLine(from, from);
      for (size_t i = 1; i < points.size(); ++i) {
        Point to{points[i].x + o.x, points[i].y + o.y};
        mask.markLine(from, to);
        from = to;
      }
      mask.takeMarked([this, op](int32_t y, int32_t x, uint64_t marked) {
        T *p = reinterpret_cast<T *>(surface_.row(y)) + x;
        do {
          T &d = p[__builtin_ctzll(marked)];
          d = op(d);
          marked &= marked - 1;
        } while (marked != 0);
      });
      return;
    }
    Point from{points[0].x + o.x, points[0].y + o.y};
    if (points.size() == 1) lineOnceUnclipped<T>(from, from, mask, op);
    for (size_t i = 1; i < points.size(); ++i) {
      Point to{points[i].x + o.x, points[i].y + o.y};
      lineOnceUnclipped<T>(from, to, mask, op);
      from = to;
    }
  };
  switch (mix_) {
    case Mix::Xor:
      each([value](T d) { return static_cast<T>(d ^ value); });
      break;
    case Mix::Invert:
      each([bits](T d) { return static_cast<T>(~d & bits); });
      break;
    default:  // Overpaint
      each([value](T) { return value; });
      break;
  }
}

void Painter::polylineOnce(std::span<const Point> points, PelMask &mask) {
  if (points.empty() || clip_.empty()) return;
  int64_t lx = points[0].x, hx = lx, ly = points[0].y, hy = ly;
  uint64_t pels = 1;  // at least the polyline's pels
  for (size_t i = 1; i < points.size(); ++i) {
    const Point &p = points[i], &q = points[i - 1];
    lx = std::min<int64_t>(lx, p.x);
    hx = std::max<int64_t>(hx, p.x);
    ly = std::min<int64_t>(ly, p.y);
    hy = std::max<int64_t>(hy, p.y);
    pels += static_cast<uint64_t>(std::max(std::abs(int64_t{p.x} - q.x), std::abs(int64_t{p.y} - q.y))) + 1;
  }
  const Rect &w = window_;
  Rect box{saturate32(std::max<int64_t>(lx, w.x0)), saturate32(std::max<int64_t>(ly, w.y0)),
           saturate32(std::min<int64_t>(hx + 1, w.x1)), saturate32(std::min<int64_t>(hy + 1, w.y1))};
  if (box.isEmpty()) return;
  uint64_t area = static_cast<uint64_t>(box.width()) * static_cast<uint64_t>(box.height());
  if (area > PelMask::kMaxPels) {  // too large a mask to make: the runs merged
    thread_local SpanList scratch;
    polylineOnceReference(points, scratch);
    return;
  }
  // Clearing the whole mask when that is no dearer than clearing pel by pel.
  bool clearAll = area / 64 <= pels;
  bool inside = lx >= w.x0 && hx < w.x1 && ly >= w.y0 && hy < w.y1;
  if (inside && clip_.size() == 1 && (mix_ == Mix::Xor || mix_ == Mix::Invert || mix_ == Mix::Overpaint)) {
    mask.begin(box.translated(origin_.x, origin_.y));
    // Marking first pays where the pels are dense in the box: taking the
    // marks reads every word of the box, here at most 4 words a pel.
    Once how = area / 256 <= pels ? Once::MarkedFirst : Once::Tested;
    switch (surface_.bytesPerPixel()) {
      case 1:
        polylineOnceUnclipped<uint8_t>(points, mask, how);
        break;
      case 2:
        polylineOnceUnclipped<uint16_t>(points, mask, how);
        break;
      default:
        polylineOnceUnclipped<uint32_t>(points, mask, how);
        break;
    }
    if (how == Once::MarkedFirst) {  // the marks were cleared as they were taken
      mask.endCleared();
      return;
    }
    if (clearAll) {
      mask.endClearingAll();
      return;
    }
    Point o = origin_;
    auto at = [o](Point p) { return Point{p.x + o.x, p.y + o.y}; };
    auto clear = [&mask](int32_t y, int32_t x0, int32_t x1) { mask.clearRun(y, x0, x1); };
    if (points.size() == 1) forEachLineRun(at(points[0]), at(points[0]), clear);
    for (size_t i = 1; i < points.size(); ++i) forEachLineRun(at(points[i - 1]), at(points[i]), clear);
    mask.endCleared();
    return;
  }
  // Clipped: the segments' runs within the box, their fresh pels clipped
  // as any span.
  mask.begin(box);
  auto walk = [&](auto onRun) {
    auto run = [&](int32_t y, int32_t x0, int32_t x1) {
      if (y < box.y0 || y >= box.y1) return;
      x0 = std::max(x0, box.x0);
      x1 = std::min(x1, box.x1);
      if (x0 < x1) onRun(y, x0, x1);
    };
    if (points.size() == 1) forEachLineRun(points[0], points[0], run, box);
    for (size_t i = 1; i < points.size(); ++i) forEachLineRun(points[i - 1], points[i], run, box);
  };
  walk([&](int32_t y, int32_t x0, int32_t x1) {
    int32_t from = x0;  // the start of a run of fresh pels
    for (int32_t x = x0; x < x1; ++x) {
      if (mask.mark(x, y)) continue;
      if (x > from) fillSpan(y, from, x);
      from = x + 1;
    }
    if (x1 > from) fillSpan(y, from, x1);
  });
  if (clearAll) {
    mask.endClearingAll();
    return;
  }
  walk([&mask](int32_t y, int32_t x0, int32_t x1) { mask.clearRun(y, x0, x1); });
  mask.endCleared();
}

void Painter::polylineOnceReference(std::span<const Point> points, SpanList &scratch) {
  scratch.clear();
  if (points.size() == 1) addLine(scratch, points[0], points[0], window_);
  for (size_t i = 1; i < points.size(); ++i) addLine(scratch, points[i - 1], points[i], window_);
  scratch.normalize();
  for (const Span &s : scratch.spans()) fillSpan(s.y, s.x0, s.x1);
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
