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
    int32_t ylo = spans_[0].y, yhi = ylo, xlo = spans_[0].x0, xhi = xlo;
    for (const Span &s : spans_) {
      ylo = std::min(ylo, s.y);
      yhi = std::max(yhi, s.y);
      xlo = std::min(xlo, s.x0);
      xhi = std::max(xhi, s.x0);
    }
    uint64_t rows = static_cast<uint64_t>(int64_t{yhi} - ylo) + 1;
    uint64_t columns = static_cast<uint64_t>(int64_t{xhi} - xlo) + 1;
    uint64_t limit = 4 * spans_.size() + 4096;
    if (rows > limit || columns > limit) {
      std::sort(spans_.begin(), spans_.end(), before);
    } else {
      // Figures of one drawing span few rows and columns: counting sorts by
      // x, then (stably) by row, cost what the spans and the extent cost.
      auto countingSort = [this](Spans &from, Spans &to, uint64_t keys, auto key) {
        counts_.assign(keys + 1, 0);
        for (const Span &s : from) ++counts_[key(s) + 1];
        for (size_t k = 1; k <= keys; ++k) counts_[k] += counts_[k - 1];
        to.resize(from.size());
        for (const Span &s : from) to[counts_[key(s)]++] = s;
      };
      countingSort(spans_, scratch_, columns,
                   [xlo](const Span &s) { return static_cast<size_t>(s.x0 - xlo); });
      countingSort(scratch_, spans_, rows, [ylo](const Span &s) { return static_cast<size_t>(s.y - ylo); });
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

void SpanList::repeatRows(size_t first, size_t last, int32_t y0, int32_t y1) {
  if (y1 <= y0 || last <= first) return;
  size_t n = last - first, at = spans_.size();
  spans_.resize(at + n * static_cast<size_t>(int64_t{y1} - y0));
  for (int32_t y = y0; y < y1; ++y, at += n)
    for (size_t i = 0; i < n; ++i) spans_[at + i] = Span{y, spans_[first + i].x0, spans_[first + i].x1};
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

namespace {

// Sorts v by less from the order it is in: linear when that order is right
// but for a few neighbours, as from one row to the next.
template <class T, class Less>
void insertionSort(std::vector<T> &v, Less less) {
  for (size_t j = 1; j < v.size(); ++j) {
    if (!less(v[j], v[j - 1])) continue;
    T x = v[j];
    size_t k = j;
    for (; k > 0 && less(x, v[k - 1]); --k) v[k] = v[k - 1];
    v[k] = x;
  }
}

// Sorts v, cheaply when few elements are out of place and not far: an
// insertion sort while its moves stay within a small multiple of the size,
// a full sort after that.
template <class T, class Less>
void sortNearlySorted(std::vector<T> &v, Less less) {
  size_t budget = 4 * v.size() + 64;
  for (size_t j = 1; j < v.size(); ++j) {
    if (!less(v[j], v[j - 1])) continue;
    T x = v[j];
    size_t k = j;
    for (; k > 0 && less(x, v[k - 1]) && budget > 0; --k, --budget) v[k] = v[k - 1];
    v[k] = x;
    if (budget == 0) {
      std::sort(v.begin(), v.end(), less);
      return;
    }
  }
}

}  // namespace

namespace {

int64_t floorDiv128(__int128 n, int64_t d) {
  if (n >= INT64_MIN / 2 && n <= INT64_MAX / 2)
    return floorDiv(static_cast<int64_t>(n), d);  // no 128-bit division
  __int128 q = n >= 0 ? n / d : -((-n + d - 1) / d);
  return static_cast<int64_t>(q);
}

// Edges in x order of their crossings, exactly (fractions compared only on
// a tie); edges crossing at one point in the order they leave it, so that
// edges from a shared vertex need no sorting on the next row.
struct CrossesBefore {
  template <class E>
  bool operator()(const E &a, const E &b) const {
    if (a.cross.q != b.cross.q) return a.cross.q < b.cross.q;
    __int128 l = static_cast<__int128>(a.cross.rem) * b.cross.den,
             r = static_cast<__int128>(b.cross.rem) * a.cross.den;
    if (l != r) return l < r;
    if (a.cross.sq != b.cross.sq) return a.cross.sq < b.cross.sq;
    return static_cast<__int128>(a.cross.sr) * b.cross.den < static_cast<__int128>(b.cross.sr) * a.cross.den;
  }
};

}  // namespace

void AreaPath::Steps::start(__int128 n, int64_t step, int64_t d) {
  den = d;
  q = floorDiv128(n, d);
  rem = static_cast<int64_t>(n - static_cast<__int128>(q) * d);
  sq = floorDiv(step, d);
  sr = step - sq * d;
}

[[gnu::always_inline]] inline void AreaPath::runOfRow(const SweepEdge &s, int64_t &x0, int64_t &x1) const {
  // Rising: the row's pels are [here, run.q - 1]; falling: [run.q + 1, here].
  const XRun &r = xRuns_[s.xRun];
  x0 = r.left + std::max<int64_t>(r.rising ? r.here : r.run.q + 1, 0);
  x1 = r.left + std::min<int64_t>(r.rising ? r.run.q - 1 : r.here, r.dx) + 1;
}

void AreaPath::prepareSweep(int64_t y0, int64_t y1, const Rect &window) {
  entries_.clear();
  events_.clear();
  nextEntry_ = 0;
  for (uint32_t i = 0; i < edges_.size(); ++i) {
    const Edge &e = edges_[i];
    int64_t lo = std::min(e.pa.y, e.pb.y), hi = std::max(e.pa.y, e.pb.y);
    if (hi < y0 || lo > y1) continue;
    if (lo == hi) {  // a horizontal line: its run, and no crossing
      int64_t x0 = std::max<int64_t>(std::min(e.pa.x, e.pb.x), window.x0);
      int64_t x1 = std::min<int64_t>(int64_t{std::max(e.pa.x, e.pb.x)} + 1, window.x1);
      if (x0 < x1)
        events_.push_back(Span{static_cast<int32_t>(lo), static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
      continue;
    }
    entries_.emplace_back(std::max(lo, y0), i);
  }
  std::sort(entries_.begin(), entries_.end());
  std::sort(events_.begin(), events_.end(),
            [](const Span &a, const Span &b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
}

void AreaPath::enterEdges(int64_t y) {
  entering_.clear();
  for (; nextEntry_ < entries_.size() && entries_[nextEntry_].first <= y; ++nextEntry_) {
    const Edge &e = edges_[entries_[nextEntry_].second];
    Point lo = e.pa.y <= e.pb.y ? e.pa : e.pb, hi = e.pa.y <= e.pb.y ? e.pb : e.pa;
    int64_t dx = int64_t{hi.x} - lo.x, dy = int64_t{hi.y} - lo.y;  // dy > 0
    SweepEdge s;
    s.cross.start(static_cast<__int128>(y - lo.y) * dx, dx, dy);
    s.cross.q += lo.x;
    s.lastRow = hi.y;
    if (dy <= (dx < 0 ? -dx : dx)) {
      // By the line rule, pel t from the left end lies in row k from that
      // end's row for t in [ceil((2k - 1) dx / 2dy), ceil((2k + 1) dx / 2dy))
      // when the line rises, and for t in (floor((-1 - 2k) dx / 2dy'),
      // floor((1 - 2k) dx / 2dy')] (dy' = -dy) when it falls.
      Point l = dx >= 0 ? lo : hi;
      int64_t adx = dx < 0 ? -dx : dx;
      int64_t k = y - l.y;
      XRun r;
      r.rising = dx >= 0;
      r.left = l.x;
      r.dx = adx;
      if (r.rising)
        r.run.start(static_cast<__int128>(2 * k - 1) * adx + 2 * dy - 1, 2 * adx, 2 * dy);
      else
        r.run.start(static_cast<__int128>(1 - 2 * k) * adx, -2 * adx, 2 * dy);
      r.next();
      s.xRun = static_cast<uint32_t>(xRuns_.size());
      xRuns_.push_back(r);
    }
    entering_.push_back(s);
  }
  std::sort(entering_.begin(), entering_.end(), CrossesBefore());
}

void AreaPath::stepInPlace() {
  // Within a band: no edge enters or leaves.
  bool sorted = true;
  for (size_t i = 0; i < sweep_.size(); ++i) {
    SweepEdge &s = sweep_[i];
    s.cross.next();
    if (!s.yMajor()) xRuns_[s.xRun].next();
    if (i > 0 && CrossesBefore()(s, sweep_[i - 1])) sorted = false;
  }
  if (!sorted) insertionSort(sweep_, CrossesBefore());
}

void AreaPath::stepEdges(int64_t y) {
  // One pass: the edges of the last row that go on are stepped to this row
  // and the edges entering here merged in. Where edges swapped places on the
  // way the order is mended after.
  merged_.clear();
  size_t j = 0;
  bool sorted = true;
  const SweepEdge *last = nullptr;
  for (SweepEdge &s : sweep_) {
    if (s.lastRow < y) continue;
    s.cross.next();
    if (!s.yMajor()) xRuns_[s.xRun].next();
    if (last && CrossesBefore()(s, *last)) sorted = false;
    last = &s;
    for (; j < entering_.size() && CrossesBefore()(entering_[j], s); ++j) merged_.push_back(entering_[j]);
    merged_.push_back(s);
  }
  merged_.insert(merged_.end(), entering_.begin() + static_cast<ptrdiff_t>(j), entering_.end());
  sweep_.swap(merged_);
  if (!sorted) insertionSort(sweep_, CrossesBefore());
}

void AreaPath::emitRow(SpanList &out, int64_t y, size_t &nextEvent, const Rect &window) {
  // Each pair of crossings gives the interior between them and the two
  // lines' boundary pels; edges on their highest row and horizontal lines
  // give their boundary pels alone. The pieces come in x order but where a
  // long x-major run reaches past its neighbours.
  auto row = static_cast<int32_t>(y);
  const int64_t wx0 = window.x0, wx1 = window.x1;
  row_.clear();
  bool sorted = true;
  auto put = [&](int64_t x0, int64_t x1) __attribute__((always_inline)) {  // x1 exclusive
    x0 = std::max(x0, wx0);
    x1 = std::min(x1, wx1);
    if (x0 >= x1) return;
    if (!row_.empty() && x0 < row_.back().x0) sorted = false;
    row_.push_back(Span{row, static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
  };
  auto boundary = [&](const SweepEdge &s) {
    if (s.yMajor()) {
      int64_t x = s.cross.q + (2 * s.cross.rem >= s.cross.den);
      put(x, x + 1);
    } else {
      int64_t x0, x1;
      runOfRow(s, x0, x1);
      put(x0, x1);
    }
  };
  auto eventsBefore = [&](int64_t x) {  // the row's horizontal lines, in order
    for (; nextEvent < events_.size() && events_[nextEvent].y <= y && events_[nextEvent].x0 <= x; ++nextEvent)
      if (events_[nextEvent].y == y) put(events_[nextEvent].x0, events_[nextEvent].x1);
  };
  const SweepEdge *open = nullptr;  // the left edge of a pair
  for (const SweepEdge &s : sweep_) {
    eventsBefore(s.cross.q);
    if (s.lastRow == y) {  // the highest row: no crossing
      boundary(s);
      continue;
    }
    if (!open) {
      open = &s;
      continue;
    }
    const SweepEdge &l = *open;
    open = nullptr;
    if (l.yMajor() && s.yMajor()) {  // both pels touch the interior: one span
      int64_t x0 = l.cross.q + (2 * l.cross.rem >= l.cross.den);
      int64_t x1 = s.cross.q + (2 * s.cross.rem >= s.cross.den);
      put(x0, x1 + 1);
      continue;
    }
    boundary(l);
    put(l.cross.q + (l.cross.rem > 0), s.cross.q + 1);
    boundary(s);
  }
  eventsBefore(INT64_MAX);
  // Out of order are mostly the pels of an edge's highest row inside a
  // pair, a piece or two behind the pair's interior: an insertion sort
  // mends that in one pass, where a full sort of a row of thousands of
  // pieces would cost a log factor on every such row.
  if (!sorted) sortNearlySorted(row_, [](const Span &a, const Span &b) { return a.x0 < b.x0; });
  for (size_t i = 0; i < row_.size();) {
    Span s = row_[i++];
    while (i < row_.size() && row_[i].x0 <= s.x1) s.x1 = std::max(s.x1, row_[i++].x1);
    out.add(s.y, s.x0, s.x1);
  }
}

[[gnu::always_inline]] inline bool AreaPath::pairSpan(const SweepEdge &l, const SweepEdge &r, int64_t &x0,
                                                      int64_t &x1) const {
  // The interior of a pair with the two lines' boundary pels, when those
  // touch it: one span (x1 exclusive). False where they do not.
  if (l.yMajor() && r.yMajor()) {
    x0 = l.cross.q + (2 * l.cross.rem >= l.cross.den);
    x1 = r.cross.q + (2 * r.cross.rem >= r.cross.den) + 1;
    return true;
  }
  int64_t i0 = l.cross.q + (l.cross.rem > 0), i1 = r.cross.q + 1;
  if (i0 >= i1) return false;  // no interior to join the boundary pels
  x0 = i0;
  x1 = i1;
  for (const SweepEdge *e : {&l, &r}) {
    int64_t b0, b1;
    if (e->yMajor()) {
      b0 = e->cross.q + (2 * e->cross.rem >= e->cross.den);
      b1 = b0 + 1;
    } else {
      runOfRow(*e, b0, b1);
    }
    if (b1 < i0 || b0 > i1) return false;
    x0 = std::min(x0, b0);
    x1 = std::max(x1, b1);
  }
  return true;
}

bool AreaPath::emitPairs(SpanList &out, int64_t y, const Rect &window) {
  // On a row where every edge crosses, each pair usually gives one span,
  // pairs in x order. False (and nothing put out) where that does not hold.
  const int64_t wx0 = window.x0, wx1 = window.x1;
  row_.clear();
  auto row = static_cast<int32_t>(y);
  int64_t last0 = INT64_MIN;
  for (size_t i = 0; i + 1 < sweep_.size(); i += 2) {
    int64_t x0, x1;
    if (!pairSpan(sweep_[i], sweep_[i + 1], x0, x1) || x0 < last0) return false;
    last0 = x0;
    x0 = std::max(x0, wx0);
    x1 = std::min(x1, wx1);
    if (x0 >= x1) continue;
    if (!row_.empty() && x0 <= row_.back().x1)
      row_.back().x1 = std::max(row_.back().x1, static_cast<int32_t>(x1));
    else
      row_.push_back(Span{row, static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
  }
  for (const Span &sp : row_) out.add(sp.y, sp.x0, sp.x1);
  return true;
}

bool AreaPath::emitFewRow(SpanList &out, int64_t y, size_t nextEvent, const Rect &window) {
  // The pieces emitRow would put: each pair's span (pairSpan) and the
  // boundary pels of the edges on their highest row. Where they join into
  // one run, that run is the row, with no sorting and merging of pieces.
  constexpr size_t kMost = 4;
  if (sweep_.size() > kMost || (nextEvent < events_.size() && events_[nextEvent].y == y)) return false;
  std::pair<int64_t, int64_t> pieces[kMost];
  size_t n = 0;
  const SweepEdge *open = nullptr;
  for (const SweepEdge &s : sweep_) {
    int64_t x0, x1;
    if (s.lastRow == y) {
      if (s.yMajor()) {
        x0 = s.cross.q + (2 * s.cross.rem >= s.cross.den);
        x1 = x0 + 1;
      } else {
        runOfRow(s, x0, x1);
      }
    } else if (!open) {
      open = &s;
      continue;
    } else {
      if (!pairSpan(*open, s, x0, x1)) return false;
      open = nullptr;
    }
    if (x0 < x1) pieces[n++] = {x0, x1};
  }
  if (open) return false;
  for (size_t i = 1; i < n; ++i)  // by where they start
    for (size_t j = i; j > 0 && pieces[j].first < pieces[j - 1].first; --j)
      std::swap(pieces[j], pieces[j - 1]);
  for (size_t i = 1; i < n; ++i) {
    if (pieces[i].first > pieces[0].second) return false;  // a gap: more than one run
    pieces[0].second = std::max(pieces[0].second, pieces[i].second);
  }
  if (n > 0) {
    int64_t x0 = std::max<int64_t>(pieces[0].first, window.x0),
            x1 = std::min<int64_t>(pieces[0].second, window.x1);
    if (x0 < x1) out.add(static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
  }
  return true;
}

bool AreaPath::stepAndEmitPairs(SpanList &out, int64_t y, const Rect &window) {
  // Every edge y-major and crossing the row: steps each and puts out each
  // pair's span (pel to pel) in one pass. False when two edges swapped
  // places; then the edges are stepped and sorted but nothing is put out.
  const int64_t wx0 = window.x0, wx1 = window.x1;
  auto row = static_cast<int32_t>(y);
  size_t start = out.size();
  int64_t cur0 = 0, cur1 = 0;
  bool have = false, sorted = true;
  SweepEdge *e = sweep_.data();
  size_t n = sweep_.size();
  for (size_t i = 0; i + 1 < n; i += 2) {
    Steps &l = e[i].cross, &r = e[i + 1].cross;
    l.next();
    r.next();
    if (i > 0 && l.q <= e[i - 1].cross.q && CrossesBefore()(e[i], e[i - 1])) sorted = false;
    if (r.q <= l.q && CrossesBefore()(e[i + 1], e[i])) sorted = false;
    int64_t x0 = std::max(l.q + (2 * l.rem >= l.den), wx0);
    int64_t x1 = std::min(r.q + (2 * r.rem >= r.den) + 1, wx1);
    if (x0 >= x1) continue;
    if (have && x0 <= cur1) {
      cur1 = std::max(cur1, x1);
      continue;
    }
    if (have) out.add(row, static_cast<int32_t>(cur0), static_cast<int32_t>(cur1));
    cur0 = x0;
    cur1 = x1;
    have = true;
  }
  if (n % 2 == 1) e[n - 1].cross.next();
  if (sorted) {
    if (have) out.add(row, static_cast<int32_t>(cur0), static_cast<int32_t>(cur1));
    return true;
  }
  out.truncate(start);
  insertionSort(sweep_, CrossesBefore());
  return false;
}

namespace {

// The crossing k rows on from s (as s.next() k times would give it).
template <class S>
void crossingAhead(const S &s, int64_t k, int64_t &q, int64_t &rem) {
  __int128 n = static_cast<__int128>(s.q) * s.den + s.rem + (static_cast<__int128>(s.sq) * s.den + s.sr) * k;
  q = floorDiv128(n, s.den);
  rem = static_cast<int64_t>(n - static_cast<__int128>(q) * s.den);
}

template <class S>
bool crossesStrictlyLeftAhead(const S &a, const S &b, int64_t k) {
  int64_t qa, ra, qb, rb;
  crossingAhead(a, k, qa, ra);
  crossingAhead(b, k, qb, rb);
  if (qa != qb) return qa < qb;
  return static_cast<__int128>(ra) * b.den < static_cast<__int128>(rb) * a.den;
}

}  // namespace

bool AreaPath::pairKeepsOrder(int64_t rows) const {
  // Crossings move linearly with the row: strictly in order on the band's
  // first and last rows, they are so on every row between.
  const Steps &l = sweep_[0].cross, &r = sweep_[1].cross;
  return crossesStrictlyLeftAhead(l, r, 1) && crossesStrictlyLeftAhead(l, r, rows);
}

namespace {

// The crossing x = q + rem / den rounded, halves up, as steps of their own:
// floor((2 x den + den) / 2 den), whose quotient per row is the crossing's.
template <class S>
S roundedOf(const S &c) {
  S p = c;
  int64_t up = 2 * c.rem >= c.den;
  p.q = c.q + up;
  p.rem = 2 * c.rem + c.den - 2 * c.den * up;
  p.den = 2 * c.den;
  p.sr = 2 * c.sr;
  return p;
}

// The crossing back from its rounded steps: rem' = 2 rem + den, less 2 den
// where the crossing was rounded up.
template <class S>
S crossingOf(const S &p) {
  S c = p;
  c.den = p.den / 2;
  c.sr = p.sr / 2;
  int64_t half = (p.rem - c.den) / 2;  // in [-den / 2, den / 2): exact, as p.rem - den is even
  int64_t down = half < 0;
  c.q = p.q - down;
  c.rem = half + c.den * down;
  return c;
}

}  // namespace

template <int LeftKind, int RightKind>
void AreaPath::sweepPair(SpanList &out, int64_t y, int64_t end, size_t &nextEvent, const Rect &window) {
  const int64_t wx0 = window.x0, wx1 = window.x1;
  if constexpr (LeftKind == 0 && RightKind == 0) {
    // Pel to pel: the rounded crossings stepped as they are, with no
    // rounding per row. They move linearly with the row, so where both lie
    // within the window on the band's first and last rows they do on every
    // row of it, and those rows need no cutting (and, the edges keeping
    // their order, each row has its span).
    Steps l = roundedOf(sweep_[0].cross), r = roundedOf(sweep_[1].cross);
    int64_t l1, r1, lLast, rLast, unused;
    crossingAhead(l, 1, l1, unused);
    crossingAhead(r, 1, r1, unused);
    crossingAhead(l, end - 1 - y, lLast, unused);
    crossingAhead(r, end - 1 - y, rLast, unused);
    const bool inside = std::min(l1, lLast) >= wx0 && std::max(r1, rLast) < wx1;
    for (++y; y < end;) {
      flushIfFull(out);
      const size_t start = out.size();
      const int64_t stop = std::min<int64_t>(end, y + static_cast<int64_t>(sink_ ? kBatch : 4096));
      Span *const first = out.extend(static_cast<size_t>(stop - y));
      Span *w = first;
      if (inside) {
        for (; y < stop; ++y, ++w) {
          l.next();
          r.next();
          *w = Span{static_cast<int32_t>(y), static_cast<int32_t>(l.q), static_cast<int32_t>(r.q + 1)};
        }
      } else {
        for (; y < stop; ++y) {
          l.next();
          r.next();
          const int64_t x0 = std::max(l.q, wx0), x1 = std::min(r.q + 1, wx1);
          *w = Span{static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1)};
          w += x0 < x1;
        }
      }
      out.truncate(start + static_cast<size_t>(w - first));
    }
    sweep_[0].cross = crossingOf(l);
    sweep_[1].cross = crossingOf(r);
    return;
  }
  Steps c[2] = {sweep_[0].cross, sweep_[1].cross};
  XRun runs[2];
  if constexpr (LeftKind != 0) runs[0] = xRuns_[sweep_[0].xRun];
  if constexpr (RightKind != 0) runs[1] = xRuns_[sweep_[1].xRun];
  auto store = [&] {
    sweep_[0].cross = c[0];
    sweep_[1].cross = c[1];
    if constexpr (LeftKind != 0) xRuns_[sweep_[0].xRun] = runs[0];
    if constexpr (RightKind != 0) xRuns_[sweep_[1].xRun] = runs[1];
  };
  // The edge's boundary pels in the row (x1 exclusive), as runOfRow.
  auto boundary = [&]<int Kind>(int k, int64_t &b0, int64_t &b1) {
    if constexpr (Kind == 0) {
      b0 = c[k].q + (2 * c[k].rem >= c[k].den);
      b1 = b0 + 1;
    } else if constexpr (Kind == 1) {
      b0 = runs[k].left + std::max<int64_t>(runs[k].here, 0);
      b1 = runs[k].left + std::min<int64_t>(runs[k].run.q - 1, runs[k].dx) + 1;
    } else {
      b0 = runs[k].left + std::max<int64_t>(runs[k].run.q + 1, 0);
      b1 = runs[k].left + std::min<int64_t>(runs[k].here, runs[k].dx) + 1;
    }
  };
  // Rows are written in place a batch at a time; a row the loop cannot
  // take ends the batch and goes through emitRow.
  for (++y; y < end;) {
    flushIfFull(out);
    const size_t start = out.size();
    const int64_t stop = std::min<int64_t>(end, y + static_cast<int64_t>(sink_ ? kBatch : 4096));
    Span *w = out.extend(static_cast<size_t>(stop - y));
    size_t n = 0;
    bool general = false;
    for (; y < stop; ++y) {
      c[0].next();
      c[1].next();
      if constexpr (LeftKind != 0) runs[0].next();
      if constexpr (RightKind != 0) runs[1].next();
      int64_t x0, x1;
      if constexpr (LeftKind == 0 && RightKind == 0) {  // pel to pel
        x0 = c[0].q + (2 * c[0].rem >= c[0].den);
        x1 = c[1].q + (2 * c[1].rem >= c[1].den) + 1;
      } else {
        // As pairSpan: the interior with both edges' boundary pels, when
        // they touch it; the general row where they do not.
        const int64_t i0 = c[0].q + (c[0].rem > 0), i1 = c[1].q + 1;
        int64_t l0, l1, r0, r1;
        boundary.template operator()<LeftKind>(0, l0, l1);
        boundary.template operator()<RightKind>(1, r0, r1);
        if (i0 >= i1 || l1 < i0 || l0 > i1 || r1 < i0 || r0 > i1) {
          general = true;
          break;
        }
        x0 = std::min({i0, l0, r0});
        x1 = std::max({i1, l1, r1});
      }
      x0 = std::max(x0, wx0);
      x1 = std::min(x1, wx1);
      if (x0 < x1) w[n++] = Span{static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1)};
    }
    out.truncate(start + n);
    if (general) {
      store();
      emitRow(out, y, nextEvent, window);
      ++y;
    }
  }
  store();
}

int64_t AreaPath::sweepBand(SpanList &out, int64_t y, int64_t end, size_t &nextEvent, const Rect &window) {
  // Rows y + 1 to end - 1: no edge enters or ends there and no horizontal
  // line lies there, so every edge crosses every row.
  if (sweep_.size() == 2 && pairKeepsOrder(end - 1 - y)) {
    auto kind = [&](const SweepEdge &s) { return s.yMajor() ? 0 : xRuns_[s.xRun].rising ? 1 : 2; };
    using Loop = void (AreaPath::*)(SpanList &, int64_t, int64_t, size_t &, const Rect &);
    static constexpr Loop kLoops[3][3] = {
        {&AreaPath::sweepPair<0, 0>, &AreaPath::sweepPair<0, 1>, &AreaPath::sweepPair<0, 2>},
        {&AreaPath::sweepPair<1, 0>, &AreaPath::sweepPair<1, 1>, &AreaPath::sweepPair<1, 2>},
        {&AreaPath::sweepPair<2, 0>, &AreaPath::sweepPair<2, 1>, &AreaPath::sweepPair<2, 2>}};
    (this->*kLoops[kind(sweep_[0])][kind(sweep_[1])])(out, y, end, nextEvent, window);
    return end - 1;
  }
  if (sweep_.size() == 2 && sweep_[0].yMajor() && sweep_[1].yMajor()) {
    // The most common band: one span per row, from pel to pel.
    const int64_t wx0 = window.x0, wx1 = window.x1;
    auto rounded = [](const Steps &c) { return c.q + (2 * c.rem >= c.den); };
    Steps a = sweep_[0].cross, b = sweep_[1].cross;
    for (++y; y < end; ++y) {
      flushIfFull(out);
      a.next();
      b.next();
      int64_t x0 = rounded(a), x1 = rounded(b);
      if (x1 < x0) std::swap(x0, x1);  // the edges crossed
      x0 = std::max(x0, wx0);
      x1 = std::min(x1 + 1, wx1);
      if (x0 < x1) out.add(static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
    }
    sweep_[0].cross = a;
    sweep_[1].cross = b;
    if (CrossesBefore()(sweep_[1], sweep_[0])) std::swap(sweep_[0], sweep_[1]);
    return end - 1;
  }
  if (sweep_.size() == 2) {  // one pair, with an x-major line
    // The two edges and their runs in locals while the band lasts; the
    // table is brought up to date where a row needs the general path.
    SweepEdge e[2] = {sweep_[0], sweep_[1]};
    XRun runs[2];
    for (int k = 0; k < 2; ++k)
      if (!e[k].yMajor()) runs[k] = xRuns_[e[k].xRun];
    auto store = [&] {
      for (int k = 0; k < 2; ++k) {
        sweep_[k] = e[k];
        if (!e[k].yMajor()) xRuns_[e[k].xRun] = runs[k];
      }
    };
    // The edge's boundary pels in the row (x1 exclusive), as runOfRow.
    auto boundary = [&](int k, int64_t &b0, int64_t &b1) {
      if (e[k].yMajor()) {
        b0 = e[k].cross.q + (2 * e[k].cross.rem >= e[k].cross.den);
        b1 = b0 + 1;
        return;
      }
      const XRun &r = runs[k];
      b0 = r.left + std::max<int64_t>(r.rising ? r.here : r.run.q + 1, 0);
      b1 = r.left + std::min<int64_t>(r.rising ? r.run.q - 1 : r.here, r.dx) + 1;
    };
    for (++y; y < end; ++y) {
      flushIfFull(out);
      for (int k = 0; k < 2; ++k) {
        e[k].cross.next();
        if (!e[k].yMajor()) runs[k].next();
      }
      if (CrossesBefore()(e[1], e[0])) {
        std::swap(e[0], e[1]);
        std::swap(runs[0], runs[1]);
      }
      // As pairSpan: the interior with both edges' boundary pels, when
      // they touch it.
      const int64_t i0 = e[0].cross.q + (e[0].cross.rem > 0), i1 = e[1].cross.q + 1;
      int64_t x0 = i0, x1 = i1;
      bool one = i0 < i1;
      for (int k = 0; k < 2 && one; ++k) {
        int64_t b0, b1;
        boundary(k, b0, b1);
        one = b1 >= i0 && b0 <= i1;
        x0 = std::min(x0, b0);
        x1 = std::max(x1, b1);
      }
      if (!one) {
        store();
        emitRow(out, y, nextEvent, window);
        continue;
      }
      x0 = std::max<int64_t>(x0, window.x0);
      x1 = std::min<int64_t>(x1, window.x1);
      if (x0 < x1) out.add(static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
    }
    store();
    return end - 1;
  }
  bool yMajorOnly = true, still = true;
  for (const SweepEdge &s : sweep_) {
    yMajorOnly = yMajorOnly && s.yMajor();
    still = still && s.yMajor() && s.cross.sq == 0 && s.cross.sr == 0;
  }
  if (still) {
    // Vertical edges only (a comb, a stair): every row of the band is its
    // first row again.
    size_t first = out.size();
    ++y;
    if (!stepAndEmitPairs(out, y, window) && !emitPairs(out, y, window)) emitRow(out, y, nextEvent, window);
    size_t last = out.size();
    if (!sink_) {
      out.repeatRows(first, last, static_cast<int32_t>(y + 1), static_cast<int32_t>(end));
      return end - 1;
    }
    row_.assign(out.spans().begin() + static_cast<ptrdiff_t>(first), out.spans().end());
    sink_->paintRows(row_, static_cast<int32_t>(y + 1), static_cast<int32_t>(end));
    return end - 1;
  }
  for (++y; y < end; ++y) {
    flushIfFull(out);
    if (!yMajorOnly)
      stepInPlace();
    else if (stepAndEmitPairs(out, y, window))
      continue;
    if (!emitPairs(out, y, window)) emitRow(out, y, nextEvent, window);
  }
  return end - 1;
}

void AreaPath::fill(SpanList &out, const Rect &window) {
  closeFigure();
  bool linesOnly = arcs_.empty();
  for (const Edge &e : edges_)
    linesOnly = linesOnly && e.a.x == e.pa.x && e.a.y == e.pa.y && e.b.x == e.pb.x && e.b.y == e.pb.y;
  if (!linesOnly) {
    fillReference(out, window);
    return;
  }
  int64_t y0, y1;
  boundsOfRows(y0, y1);
  clampRows(y0, y1, window);
  prepareSweep(y0, y1, window);
  sweep_.clear();
  xRuns_.clear();
  size_t nextEvent = 0;
  for (int64_t y = y0; y <= y1; ++y) {
    if (sweep_.empty()) {  // nothing on this row: on to the next row that has something
      int64_t next = INT64_MAX;
      if (nextEntry_ < entries_.size()) next = entries_[nextEntry_].first;
      if (nextEvent < events_.size()) next = std::min<int64_t>(next, events_[nextEvent].y);
      if (next == INT64_MAX) break;
      y = std::max(y, next);
    }
    flushIfFull(out);
    enterEdges(y);
    stepEdges(y);
    if (!emitFewRow(out, y, nextEvent, window)) emitRow(out, y, nextEvent, window);
    // The rows after this one where no edge enters or ends and no
    // horizontal line lies take a leaner loop.
    int64_t end = y1 + 1;
    if (nextEntry_ < entries_.size()) end = std::min(end, entries_[nextEntry_].first);
    if (nextEvent < events_.size()) end = std::min<int64_t>(end, events_[nextEvent].y);
    auto lowestLastRow = [this] {
      int64_t lowest = INT64_MAX;
      for (const SweepEdge &s : sweep_) lowest = std::min(lowest, s.lastRow);
      return lowest;
    };
    int64_t lowest = lowestLastRow();
    // Edges on their highest row are done (the next row's step drops them).
    // Where that lets a band start at once (a polygon's side changing from
    // one edge to the next), they leave the table now; elsewhere (an edge
    // enters on the next row anyway) that pass would be wasted.
    if (lowest <= y && end > y + 1) {
      std::erase_if(sweep_, [y](const SweepEdge &s) { return s.lastRow <= y; });
      lowest = lowestLastRow();
    }
    end = std::min(end, lowest);
    if (end > y + 1) y = sweepBand(out, y, end, nextEvent, window);
  }
  reset();  // rows went out in order, each merged: out is normalized
}

void AreaPath::flush(SpanList &out) {
  sink_->paint(out.spans());
  out.clear();
}

void AreaPath::fill(SpanSink &sink, const Rect &window) {
  batch_.clear();
  sink_ = &sink;
  fill(batch_, window);
  sink_ = nullptr;
  if (!batch_.empty()) sink.paint(batch_.spans());
  batch_.clear();
}

}  // namespace qn::gfx
