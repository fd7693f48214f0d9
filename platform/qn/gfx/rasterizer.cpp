#include "rasterizer.h"

#include <algorithm>
#include <cmath>

namespace qn::gfx {

namespace {

int64_t floorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
int64_t ceilDiv(int64_t n, int64_t d) { return -floorDiv(-n, d); }

int64_t isqrt(int64_t v) {
  if (v <= 0) return 0;
  auto r = static_cast<int64_t>(std::sqrt(static_cast<long double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// The largest D >= 0 with D^2 ry^2 <= rx^2 (ry^2 - d^2): how far a point of
// row offset d may lie from the centre of an ellipse of radii rx, ry (all in
// the same unit). -1 when |d| > ry.
int64_t maxOffset(int64_t rx, int64_t ry, int64_t d) {
  if (d < 0) d = -d;
  if (d > ry) return -1;
  if (ry == 0) return rx;
  __int128 rhs =
      static_cast<__int128>(rx) * rx * (static_cast<__int128>(ry) * ry - static_cast<__int128>(d) * d);
  __int128 q = rhs / (static_cast<__int128>(ry) * ry);
  return isqrt(static_cast<int64_t>(q));
}

constexpr double kPi = 3.14159265358979323846;

// Radii (in half pels) beyond this are taken as this: the exact arithmetic
// of maxOffset stays within 128 bits, and no screen tells the difference.
constexpr int64_t kMaxRadius2 = int64_t{1} << 31;

// Rows of [lo, hi] (inclusive) that lie in the window.
inline void clampRows(int64_t &lo, int64_t &hi, const Rect &window) {
  lo = std::max<int64_t>(lo, window.y0);
  hi = std::min<int64_t>(hi, int64_t{window.y1} - 1);
}

// Adds the pels x0..x1 (inclusive) of row y that lie in the window.
inline void addInWindow(SpanList &out, int64_t y, int64_t x0, int64_t x1, const Rect &window) {
  x0 = std::max<int64_t>(x0, window.x0);
  x1 = std::min<int64_t>(x1, int64_t{window.x1} - 1);
  if (x0 <= x1) out.add(static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1 + 1));
}

// floor and ceil of values well inside the int64 range, without a libm call
// (the hot loops of area fills use them on every row).
inline int64_t floorToInt(double v) {
  auto i = static_cast<int64_t>(v);
  return static_cast<double>(i) > v ? i - 1 : i;
}
inline int64_t ceilToInt(double v) {
  auto i = static_cast<int64_t>(v);
  return static_cast<double>(i) < v ? i + 1 : i;
}
// The same for any double: beyond 2^40 pels (or NaN) the value is pinned.
inline int64_t clampedCeil(double v) {
  return v > 1e12 ? int64_t{1} << 40 : v < -1e12 || v != v ? -(int64_t{1} << 40) : ceilToInt(v);
}
inline int64_t clampedFloor(double v) {
  return v > 1e12 ? int64_t{1} << 40 : v < -1e12 || v != v ? -(int64_t{1} << 40) : floorToInt(v);
}

// Rounds to the nearest integer, halves towards zero (so a point on an
// ellipse of half-pel radius falls inside the filled set).
int64_t roundHalfTowardZero(double v) {
  return v >= 0 ? static_cast<int64_t>(std::ceil(v - 0.5)) : static_cast<int64_t>(std::floor(v + 0.5));
}

double normalizeDegrees(double d) {
  d = std::fmod(d, 360.0);
  if (d < 0) d += 360.0;
  return d;
}

bool angleWithin(double theta, double start, double sweep) {
  constexpr double eps = 1e-9;
  double rel = normalizeDegrees(theta - start);
  return rel <= sweep + eps || rel >= 360.0 - eps;
}

}  // namespace

void SpanList::normalize() {
  if (spans_.size() < 2) return;
  auto before = [](const Span &a, const Span &b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; };
  if (!std::is_sorted(spans_.begin(), spans_.end(), before)) {
    int32_t lo = spans_[0].y, hi = spans_[0].y;
    for (const Span &s : spans_) {
      lo = std::min(lo, s.y);
      hi = std::max(hi, s.y);
    }
    uint64_t rows = static_cast<uint64_t>(int64_t{hi} - lo) + 1;
    if (rows > 4 * spans_.size() + 4096) {
      std::sort(spans_.begin(), spans_.end(), before);
    } else {
      // Bucket by row (spans of one figure cover few rows each), then order
      // the few spans of each row by x.
      counts_.assign(rows + 1, 0);
      for (const Span &s : spans_) ++counts_[static_cast<size_t>(s.y - lo) + 1];
      for (size_t r = 1; r <= rows; ++r) counts_[r] += counts_[r - 1];
      scratch_.resize(spans_.size());
      for (const Span &s : spans_) scratch_[counts_[static_cast<size_t>(s.y - lo)]++] = s;
      size_t start = 0;
      for (size_t i = 1; i <= scratch_.size(); ++i) {
        if (i == scratch_.size() || scratch_[i].y != scratch_[start].y) {
          for (size_t j = start + 1; j < i; ++j)
            for (size_t k = j; k > start && scratch_[k].x0 < scratch_[k - 1].x0; --k)
              std::swap(scratch_[k], scratch_[k - 1]);
          start = i;
        }
      }
      spans_.swap(scratch_);
    }
  }
  size_t out = 0;
  for (size_t i = 1; i < spans_.size(); ++i) {
    Span &last = spans_[out];
    const Span &s = spans_[i];
    if (s.y == last.y && s.x0 <= last.x1) {
      last.x1 = std::max(last.x1, s.x1);
    } else {
      spans_[++out] = s;
    }
  }
  spans_.resize(out + 1);
}

void forEachLineRunReference(Point a, Point b, void (*run)(void *, int32_t, int32_t, int32_t),
                             void *context) {
  int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx >= ady) {
    if (dx < 0) std::swap(a, b), dx = -dx, dy = -dy;
    if (dx == 0) return run(context, a.y, a.x, a.x + 1);
    for (int64_t t = 0; t <= dx; ++t)
      run(context, static_cast<int32_t>(a.y + floorDiv(2 * t * dy + dx, 2 * dx)),
          static_cast<int32_t>(a.x + t), static_cast<int32_t>(a.x + t + 1));
  } else {
    if (dy < 0) std::swap(a, b), dx = -dx, dy = -dy;
    for (int64_t t = 0; t <= dy; ++t) {
      auto x = static_cast<int32_t>(a.x + floorDiv(2 * t * dx + dy, 2 * dy));
      run(context, static_cast<int32_t>(a.y + t), x, x + 1);
    }
  }
}

void addLine(SpanList &out, Point a, Point b, const Rect &window) {
  forEachLineRun(
      a, b, [&](int32_t y, int32_t x0, int32_t x1) { out.add(y, x0, x1); }, window);
}

RowShape RowShape::box(Point a, Point b, int32_t hround, int32_t vround) {
  RowShape s;
  s.left_ = std::min(a.x, b.x);
  s.right_ = std::max(a.x, b.x);
  s.bottom_ = std::min(a.y, b.y);
  s.top_ = std::max(a.y, b.y);
  int64_t w = int64_t{s.right_} - s.left_, h = int64_t{s.top_} - s.bottom_;
  // A diameter in pels is the radius in half pels.
  s.rx2_ = std::min<int64_t>({std::abs(int64_t{hround}), w, kMaxRadius2});
  s.ry2_ = std::min<int64_t>({std::abs(int64_t{vround}), h, kMaxRadius2});
  if (s.rx2_ == 0 || s.ry2_ == 0) s.rx2_ = s.ry2_ = 0;
  s.cxLeft2_ = 2 * int64_t{s.left_} + s.rx2_;
  s.cxRight2_ = 2 * int64_t{s.right_} - s.rx2_;
  s.cyBottom2_ = 2 * int64_t{s.bottom_} + s.ry2_;
  s.cyTop2_ = 2 * int64_t{s.top_} - s.ry2_;
  return s;
}

RowShape RowShape::ellipse(Point c, int64_t a2, int64_t b2) {
  RowShape s;
  a2 = std::min(std::abs(a2), kMaxRadius2);
  b2 = std::min(std::abs(b2), kMaxRadius2);
  s.rx2_ = a2;
  s.ry2_ = b2;
  s.cxLeft2_ = s.cxRight2_ = 2 * int64_t{c.x};
  s.cyBottom2_ = s.cyTop2_ = 2 * int64_t{c.y};
  s.left_ = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, c.x - a2 / 2));
  s.right_ = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, c.x + a2 / 2));
  s.bottom_ = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, c.y - b2 / 2));
  s.top_ = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, c.y + b2 / 2));
  return s;
}

bool RowShape::row(int32_t y, int32_t &x0, int32_t &x1) const {
  if (y < bottom_ || y > top_) return false;
  int64_t y2 = 2 * int64_t{y};
  int64_t d = 0;
  if (y2 < cyBottom2_) d = y2 - cyBottom2_;
  if (y2 > cyTop2_) d = y2 - cyTop2_;
  int64_t D = maxOffset(rx2_, ry2_, d);
  if (D < 0) return false;
  int64_t lo = ceilDiv(cxLeft2_ - D, 2), hi = floorDiv(cxRight2_ + D, 2);
  lo = std::max<int64_t>(lo, left_);
  hi = std::min<int64_t>(hi, right_);
  if (lo > hi) return false;
  x0 = static_cast<int32_t>(lo);
  x1 = static_cast<int32_t>(hi);
  return true;
}

void RowShape::addFill(SpanList &out, const Rect &window) const {
  int32_t x0, x1;
  int64_t lo = bottom_, hi = top_;
  clampRows(lo, hi, window);
  for (int64_t y = lo; y <= hi; ++y)
    if (row(static_cast<int32_t>(y), x0, x1)) addInWindow(out, y, x0, x1, window);
}

void RowShape::addOutline(SpanList &out, const Rect &window) const {
  int64_t lo = bottom_, hi = top_;
  clampRows(lo, hi, window);
  for (int64_t yy = lo; yy <= hi; ++yy) {
    auto y = static_cast<int32_t>(yy);
    int32_t l, r, lu, ru, ld, rd;
    if (!row(y, l, r)) continue;
    bool up = yy < top_ && row(y + 1, lu, ru);
    bool down = yy > bottom_ && row(y - 1, ld, rd);
    if (!up || !down) {
      addInWindow(out, y, l, r, window);
      continue;
    }
    int64_t il = std::max<int64_t>({int64_t{l} + 1, lu, ld}),
            ir = std::min<int64_t>({int64_t{r} - 1, ru, rd});
    if (il > ir) {
      addInWindow(out, y, l, r, window);
    } else {
      addInWindow(out, y, l, il - 1, window);
      addInWindow(out, y, ir + 1, r, window);
    }
  }
}

void RowShape::addInterior(SpanList &out, const Rect &window) const {
  int64_t lo = int64_t{bottom_} + 1, hi = int64_t{top_} - 1;
  clampRows(lo, hi, window);
  for (int64_t yy = lo; yy <= hi; ++yy) {
    auto y = static_cast<int32_t>(yy);
    int32_t l, r, lu, ru, ld, rd;
    if (!row(y, l, r) || !row(y + 1, lu, ru) || !row(y - 1, ld, rd)) continue;
    int64_t il = std::max<int64_t>({int64_t{l} + 1, lu, ld}),
            ir = std::min<int64_t>({int64_t{r} - 1, ru, rd});
    if (il <= ir) addInWindow(out, y, il, ir, window);
  }
}

Point ArcEllipse::pointAt(double degrees) const {
  double d = normalizeDegrees(degrees);
  double c, s;
  // Exact values on the axes, so quarter points land on the axis pels.
  if (d == 0)
    c = 1, s = 0;
  else if (d == 90)
    c = 0, s = 1;
  else if (d == 180)
    c = -1, s = 0;
  else if (d == 270)
    c = 0, s = -1;
  else
    c = std::cos(d * kPi / 180), s = std::sin(d * kPi / 180);
  return Point{static_cast<int32_t>(centre.x + roundHalfTowardZero(static_cast<double>(a2) / 2 * c)),
               static_cast<int32_t>(centre.y + roundHalfTowardZero(static_cast<double>(b2) / 2 * s))};
}

void addArc(SpanList &out, const ArcEllipse &e, double startDegrees, double sweepDegrees,
            const Rect &window) {
  RowShape shape = RowShape::ellipse(e.centre, e.a2, e.b2);
  if (sweepDegrees >= 360.0) {
    shape.addOutline(out, window);
    return;
  }
  double start = normalizeDegrees(startDegrees);
  int64_t a2 = std::min(std::abs(e.a2), kMaxRadius2), b2 = std::min(std::abs(e.b2), kMaxRadius2);
  thread_local SpanList outline;  // scratch, keeps its memory
  outline.clear();
  shape.addOutline(outline, window);
  for (const Span &s : outline.spans()) {
    int32_t from = std::max(s.x0, window.x0), to = std::min(s.x1, window.x1);
    for (int32_t x = from; x < to; ++x) {
      double dx = double(x) - e.centre.x, dy = double(s.y) - e.centre.y;
      bool in;
      if (a2 == 0 && b2 == 0) {
        in = true;
      } else if (b2 == 0) {
        double t = std::acos(std::clamp(2 * dx / double(a2), -1.0, 1.0)) * 180 / kPi;
        in = angleWithin(t, start, sweepDegrees) || angleWithin(360 - t, start, sweepDegrees);
      } else if (a2 == 0) {
        double t = std::asin(std::clamp(2 * dy / double(b2), -1.0, 1.0)) * 180 / kPi;
        in = angleWithin(t, start, sweepDegrees) || angleWithin(180 - t, start, sweepDegrees);
      } else if (dx == 0 && dy == 0) {
        in = true;
      } else {
        double t = std::atan2(dy * double(a2), dx * double(b2)) * 180 / kPi;
        in = angleWithin(t, start, sweepDegrees);
      }
      if (in) out.addPel(x, s.y);
    }
  }
}

void AreaPath::reset() {
  edges_.clear();
  pieces_.clear();
  arcs_.clear();
  boundary_.clear();
  figureOpen_ = false;
}

void AreaPath::clear() { reset(); }

void AreaPath::moveTo(Point p) {
  closeFigure();
  figureStart_ = current_ = PointD{double(p.x), double(p.y)};
  figureStartPel_ = currentPel_ = p;
  figureOpen_ = true;
}

void AreaPath::addEdge(PointD a, PointD b, Point pa, Point pb) { edges_.push_back(Edge{a, b, pa, pb}); }

void AreaPath::lineTo(Point p) {
  if (!figureOpen_) moveTo(currentPel_);
  PointD to{double(p.x), double(p.y)};
  addEdge(current_, to, currentPel_, p);
  current_ = to;
  currentPel_ = p;
}

void AreaPath::arc(const ArcEllipse &e, double startDegrees, double sweepDegrees) {
  if (!figureOpen_) moveTo(currentPel_);
  double a = std::abs(double(e.a2)) / 2, b = std::abs(double(e.b2)) / 2;
  auto exact = [&](double deg) {
    double r = deg * kPi / 180;
    double d = normalizeDegrees(deg);
    double c = std::cos(r), s = std::sin(r);
    if (d == 0) c = 1, s = 0;
    if (d == 90) c = 0, s = 1;
    if (d == 180) c = -1, s = 0;
    if (d == 270) c = 0, s = -1;
    return PointD{e.centre.x + a * c, e.centre.y + b * s};
  };
  double sweep = std::min(sweepDegrees, 360.0);
  PointD startPoint = exact(startDegrees);
  Point startPel = e.pointAt(startDegrees);
  addEdge(current_, startPoint, currentPel_, startPel);
  // Monotone pieces in y: split at 90 + 180 k degrees.
  double t = startDegrees, end = startDegrees + sweep;
  while (t < end) {
    double next = std::floor((t - 90.0) / 180.0) * 180.0 + 270.0;  // next split strictly after t
    if (next <= t) next += 180.0;
    double t1 = std::min(next, end);
    double mid = (t + t1) / 2 * kPi / 180;
    if (b > 0) pieces_.push_back(ArcPiece{e, exact(t), exact(t1), std::cos(mid) >= 0 ? 1.0 : -1.0});
    t = t1;
  }
  arcs_.push_back(Arc{e, startDegrees, sweep});
  current_ = exact(end);
  currentPel_ = e.pointAt(end);
}

void AreaPath::closeFigure() {
  if (!figureOpen_) return;
  if (current_.x != figureStart_.x || current_.y != figureStart_.y || !(currentPel_ == figureStartPel_))
    addEdge(current_, figureStart_, currentPel_, figureStartPel_);
  current_ = figureStart_;
  currentPel_ = figureStartPel_;
  figureOpen_ = false;
}

void AreaPath::boundsOfRows(int64_t &y0, int64_t &y1) const {
  double lo = 1e300, hi = -1e300;
  for (const Edge &l : edges_) {
    lo = std::min({lo, l.a.y, l.b.y, double(l.pa.y), double(l.pb.y)});
    hi = std::max({hi, l.a.y, l.b.y, double(l.pa.y), double(l.pb.y)});
  }
  for (const ArcPiece &p : pieces_) {
    lo = std::min({lo, p.from.y, p.to.y});
    hi = std::max({hi, p.from.y, p.to.y});
  }
  for (const Arc &a : arcs_) {
    lo = std::min(lo, double(a.e.centre.y) - double(std::abs(a.e.b2)) / 2);
    hi = std::max(hi, double(a.e.centre.y) + double(std::abs(a.e.b2)) / 2);
  }
  y0 = lo <= hi ? static_cast<int64_t>(std::floor(lo)) : 1;
  y1 = lo <= hi ? static_cast<int64_t>(std::ceil(hi)) : 0;
}

namespace {

// The exact x of an edge crossing row y (the edge is not horizontal).
template <class E>
double crossingX(const E &l, double y) {
  return l.a.x + (y - l.a.y) * (l.b.x - l.a.x) / (l.b.y - l.a.y);
}

bool countsAt(double ya, double yb, double y) { return y >= std::min(ya, yb) && y < std::max(ya, yb); }

}  // namespace

void AreaPath::addInterior(SpanList &out, int64_t y0, int64_t y1, const Rect &window) {
  clampRows(y0, y1, window);
  for (int64_t yy = y0; yy <= y1; ++yy) {
    double y = double(yy);
    crossings_.clear();
    for (const Edge &l : edges_)
      if (l.a.y != l.b.y && countsAt(l.a.y, l.b.y, y)) crossings_.push_back(crossingX(l, y));
    for (const ArcPiece &p : pieces_) {
      if (!countsAt(p.from.y, p.to.y, y)) continue;
      double a = std::abs(double(p.e.a2)) / 2, b = std::abs(double(p.e.b2)) / 2;
      double dy = (y - p.e.centre.y) / b;
      crossings_.push_back(p.e.centre.x + p.side * a * std::sqrt(std::max(0.0, 1 - dy * dy)));
    }
    std::sort(crossings_.begin(), crossings_.end());
    for (size_t i = 0; i + 1 < crossings_.size(); i += 2) {
      int64_t x0 = std::max<int64_t>(clampedCeil(crossings_[i] - 1e-9), window.x0);
      int64_t x1 = std::min<int64_t>(clampedFloor(crossings_[i + 1] + 1e-9), int64_t{window.x1} - 1);
      if (x0 <= x1) out.add(static_cast<int32_t>(yy), static_cast<int32_t>(x0), static_cast<int32_t>(x1 + 1));
    }
  }
}

void AreaPath::fillReference(SpanList &out, const Rect &window) {
  closeFigure();
  int64_t y0, y1;
  boundsOfRows(y0, y1);
  addInterior(out, y0, y1, window);
  for (const Edge &l : edges_) addLine(out, l.pa, l.pb, window);
  for (const Arc &a : arcs_) addArc(out, a.e, a.start, a.sweep, window);
  out.normalize();
  reset();
}

void AreaPath::fill(SpanList &out, const Rect &window) {
  closeFigure();
  if (!arcs_.empty()) {
    fillReference(out, window);
    return;
  }
  // Lines only: walk the rows with the edges that reach each row (sorted by
  // their lowest row), build the row's interior and boundary runs, and put
  // them out in order.
  int64_t y0, y1;
  boundsOfRows(y0, y1);
  clampRows(y0, y1, window);
  order_.resize(edges_.size());
  runs_.clear();
  for (uint32_t i = 0; i < order_.size(); ++i) {
    Edge &e = edges_[i];
    e.lowest = std::min({e.a.y, e.b.y, double(e.pa.y), double(e.pb.y)});
    e.highest = std::max({e.a.y, e.b.y, double(e.pa.y), double(e.pb.y)});
    e.slope = e.a.y != e.b.y ? (e.b.x - e.a.x) / (e.b.y - e.a.y) : 0;
    e.ya = std::min(e.a.y, e.b.y);
    e.yb = std::max(e.a.y, e.b.y);
    // Its boundary runs, lowest row first (a line has one run per row).
    e.run = static_cast<uint32_t>(runs_.size());
    forEachLineRun(
        e.pa, e.pb,
        [this](int32_t ry, int32_t rx0, int32_t rx1) {
          runs_.push_back(Span{ry, rx0, rx1});
        },
        window);
    e.runEnd = static_cast<uint32_t>(runs_.size());
    if (e.runEnd - e.run > 1 && runs_[e.run].y > runs_[e.runEnd - 1].y)
      std::reverse(runs_.begin() + e.run, runs_.begin() + e.runEnd);
    order_[i] = i;
  }
  std::sort(order_.begin(), order_.end(),
            [&](uint32_t a, uint32_t b) { return edges_[a].lowest < edges_[b].lowest; });
  active_.clear();
  size_t next = 0;
  double expiry = 1e300;  // the lowest row after which an active edge ends
  for (int64_t yy = y0; yy <= y1; ++yy) {
    double y = double(yy);
    while (next < order_.size() && edges_[order_[next]].lowest <= y) {
      expiry = std::min(expiry, edges_[order_[next]].highest);
      active_.push_back(order_[next++]);
    }
    if (y > expiry) {
      size_t keep = 0;
      expiry = 1e300;
      for (uint32_t i : active_)
        if (edges_[i].highest >= y) {
          active_[keep++] = i;
          expiry = std::min(expiry, edges_[i].highest);
        }
      active_.resize(keep);
    }
    crossings_.clear();
    row_.clear();
    // Most rows of most figures cross two edges: keep those in registers.
    double first = 0, second = 0;
    size_t count = 0;
    for (uint32_t i : active_) {
      Edge &l = edges_[i];
      if (y >= l.ya && y < l.yb) {  // horizontal edges never count
        double x = l.a.x + (y - l.a.y) * l.slope;
        if (count == 0)
          first = x;
        else if (count == 1)
          second = x;
        else {
          if (count == 2) {
            crossings_.push_back(first);
            crossings_.push_back(second);
          }
          crossings_.push_back(x);
        }
        ++count;
      }
      while (l.run < l.runEnd && runs_[l.run].y < yy) ++l.run;
      if (l.run < l.runEnd && runs_[l.run].y == yy) row_.push_back(runs_[l.run++]);
    }
    auto interior = [&](double xa, double xb) {
      int64_t x0 = std::max<int64_t>(clampedCeil(xa - 1e-9), window.x0);
      int64_t x1 = std::min<int64_t>(clampedFloor(xb + 1e-9), int64_t{window.x1} - 1);
      if (x0 <= x1)
        row_.push_back(
            Span{static_cast<int32_t>(yy), static_cast<int32_t>(x0), static_cast<int32_t>(x1 + 1)});
    };
    if (count == 2) {
      if (second < first) std::swap(first, second);
      // The usual row: one interior span that every boundary run touches.
      int64_t x0 = std::max<int64_t>(clampedCeil(first - 1e-9), window.x0);
      int64_t x1 = std::min<int64_t>(clampedFloor(second + 1e-9), int64_t{window.x1} - 1) + 1;
      bool joined = x0 < x1;
      for (size_t j = 0; joined && j < row_.size(); ++j) {
        if (row_[j].x0 > x1 || row_[j].x1 < x0) joined = false;
        x0 = std::min<int64_t>(x0, row_[j].x0);
        x1 = std::max<int64_t>(x1, row_[j].x1);
      }
      if (joined) {
        out.add(static_cast<int32_t>(yy), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
        continue;
      }
      interior(first, second);
    } else if (count > 2) {
      for (size_t j = 1; j < crossings_.size(); ++j)
        for (size_t k = j; k > 0 && crossings_[k] < crossings_[k - 1]; --k)
          std::swap(crossings_[k], crossings_[k - 1]);
      for (size_t j = 0; j + 1 < crossings_.size(); j += 2) interior(crossings_[j], crossings_[j + 1]);
    }
    for (size_t j = 1; j < row_.size(); ++j)
      for (size_t k = j; k > 0 && row_[k].x0 < row_[k - 1].x0; --k) std::swap(row_[k], row_[k - 1]);
    for (size_t j = 0; j < row_.size();) {
      Span s = row_[j++];
      while (j < row_.size() && row_[j].x0 <= s.x1) s.x1 = std::max(s.x1, row_[j++].x1);
      out.add(s.y, s.x0, s.x1);
    }
  }
  reset();  // rows went out in order, each merged: out is normalized
}

}  // namespace qn::gfx
