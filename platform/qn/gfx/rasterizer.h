// Which pels a primitive covers. All coordinates are integer pel positions;
// a pel is a point, not a square. These rules are exact (integer arithmetic)
// and pinned by tests/qn_gfx/coverage_test.cpp.
//
// Line (a, b)       Both end points and one pel per step along the major
//                   axis (the axis of the larger extent; x on a tie). At
//                   major offset t from the end with the smaller major
//                   coordinate, the minor offset is t * dminor / dmajor
//                   rounded to nearest, halves rounded up (towards +y / +x).
//                   So a line and its reverse cover the same pels.
// Polyline          The union of its segments: a shared vertex, a crossing or
//                   a closing point is painted once.
// Box (a, b)        The corners are included: the filled box covers every pel
//                   with min(ax,bx) <= x <= max(ax,bx), likewise y. The
//                   outline covers the pels of the filled box that have a
//                   4-neighbour outside it (for a square box: its frame).
// Rounded box       Corner ellipses of full diameters h (x) and v (y), each at
//                   most the box's extent (x1 - x0, y1 - y0). Filled: the pels
//                   of the box that lie inside or on the corner ellipses where
//                   they are in a corner zone. Outline: the 4-boundary of that,
//                   as for boxes.
// Ellipse           Centre c, semi-axes a = |P| * m / 2^16, b = |Q| * m / 2^16
//                   (m the multiplier), a and b rounded to half pels. Filled:
//                   every pel with (dx / a)^2 + (dy / b)^2 <= 1 (boundary
//                   included; a = 0 or b = 0 gives a segment). Outline (a full
//                   arc): the pels of the filled set with a 4-neighbour outside
//                   it, so the outline lies inside the fill and outline plus
//                   interior is exactly the fill.
// Partial arc       The outline pels whose parametric angle atan2(dy / b, dx / a)
//                   lies within [start, start + sweep] (sweep >= 360: all),
//                   united with the line from the current position to the
//                   start point. Start and end points are the pels nearest to
//                   (cx + a cos t, cy + b sin t).
// Area              Figures of lines and arcs, each closed by a line back to its
//                   first point. A pel is covered when it lies inside (even-odd
//                   rule over all figures) or on a boundary: the union of the
//                   interior (boundary points included, arcs exact) and the
//                   pels of every boundary line and arc by the rules above.
//                   So a filled figure covers its own outline.
// Set pel           One pel.
// Text              The glyph pels of the font's 1-bit rendering, row r of a
//                   glyph (0 its top) at y + top - r for the start point's y:
//                   a letter standing on the baseline has its lowest pels one
//                   row above the start point; each character advances by
//                   its (hinted, whole-pel) advance or the CHS_VECTOR
//                   increment, exactly what GpiQueryCharStringPos reports.
//
// Every figure is rasterized only within the clip's window (kEverywhere
// below), so coordinates anywhere in the 32-bit range are safe and cost what
// their visible part costs.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "rect.h"

namespace qn::gfx {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point &, const Point &) = default;
};

// A one-pel line as the line rule steps it: from the end with the smaller
// major coordinate, so that the major delta is not negative.
struct LineSteps {
  Point from;
  int64_t dx = 0, dy = 0;
  bool xMajor = false;
};
inline LineSteps lineSteps(Point a, Point b) {
  const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  if ((xMajor && dx < 0) || (!xMajor && dy < 0)) return {b, -dx, -dy, xMajor};
  return {a, dx, dy, xMajor};
}

// The window of pels a primitive may produce: every rasterizer function
// takes one (the clip's extents) and produces nothing outside its rows, and
// does work in proportion to the window, not to the figure, so a figure
// a billion pels wide costs what its visible part costs.
inline constexpr Rect kEverywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// A horizontal run of pels in row y, x0 inclusive, x1 exclusive.
struct Span {
  int32_t y;
  int32_t x0;
  int32_t x1;
};

// An allocator that leaves the elements a vector grows by uninitialised
// (rather than zeroed): room made for spans is written before it is read.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  explicit UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept {}
  template <class U>
  void construct(U *p) noexcept {
    ::new (static_cast<void *>(p)) U;
  }
  template <class U, class... Args>
  void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
};

// A set of pels built from spans that may overlap; normalize() sorts by row
// and merges, so every pel is painted once. Keeps its memory between uses.
class SpanList {
 public:
  void clear() { spans_.clear(); }
  void add(int32_t y, int32_t x0, int32_t x1) {
    if (x1 > x0) spans_.push_back(Span{y, x0, x1});
  }
  void addPel(int32_t x, int32_t y) { spans_.push_back(Span{y, x, x + 1}); }
  void normalize();
  [[nodiscard]] std::span<const Span> spans() const { return spans_; }
  [[nodiscard]] size_t size() const { return spans_.size(); }
  void truncate(size_t n) { spans_.resize(std::min(n, spans_.size())); }
  // Room for n more spans at the end, to be written in place and cut back
  // with truncate to those written.
  Span *extend(size_t n) {
    size_t at = spans_.size();
    spans_.resize(at + n);
    return spans_.data() + at;
  }
  // Appends the spans from index first to index last (exclusive) again, in
  // each row of y0..y1 (exclusive).
  void repeatRows(size_t first, size_t last, int32_t y0, int32_t y1);
  [[nodiscard]] bool empty() const { return spans_.empty(); }

 private:
  using Spans = std::vector<Span, UninitialisedAllocator<Span>>;
  Spans spans_;
  Spans scratch_;                 // for the counting sorts
  std::vector<uint32_t> counts_;  // spans per key
};

// Calls run(y, x0, x1) for the runs of the line from a to b (x1 exclusive)
// whose major coordinate lies within window; runs do not overlap.
template <class Run>
void forEachLineRun(Point a, Point b, Run &&run, const Rect &window = kEverywhere) {
  // Minor offset at major step t: floor((2 t dminor + dmajor) / (2 dmajor)),
  // kept as a quotient and a remainder in [0, 2 dmajor) as t advances.
  int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  bool xMajor = adx >= ady;
  if ((xMajor && dx < 0) || (!xMajor && dy < 0)) {
    std::swap(a, b);
    dx = -dx;
    dy = -dy;
  }
  int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int64_t majorStart = xMajor ? a.x : a.y, minorStart = xMajor ? a.y : a.x;
  int64_t lo = xMajor ? window.x0 : window.y0, hi = xMajor ? window.x1 : window.y1;
  int64_t tLo = std::max<int64_t>(0, lo - majorStart), tHi = std::min<int64_t>(major, hi - 1 - majorStart);
  if (tLo > tHi) return;
  if (major == 0) {
    run(a.y, a.x, a.x + 1);
    return;
  }
  int64_t twoMajor = 2 * major;
  __int128 v = static_cast<__int128>(2 * tLo) * minor + major;
  __int128 q = v >= 0 ? v / twoMajor : -((-v + twoMajor - 1) / twoMajor);
  int64_t r = static_cast<int64_t>(v - q * twoMajor);
  int64_t m = minorStart + static_cast<int64_t>(q);
  if (xMajor) {
    int64_t runStart = majorStart + tLo;
    for (int64_t t = tLo + 1; t <= tHi; ++t) {
      r += 2 * minor;
      int step = 0;
      if (r >= twoMajor) {
        r -= twoMajor;
        step = 1;
      } else if (r < 0) {
        r += twoMajor;
        step = -1;
      }
      if (step != 0) {
        run(static_cast<int32_t>(m), static_cast<int32_t>(runStart), static_cast<int32_t>(majorStart + t));
        runStart = majorStart + t;
        m += step;
      }
    }
    run(static_cast<int32_t>(m), static_cast<int32_t>(runStart), static_cast<int32_t>(majorStart + tHi + 1));
  } else {
    for (int64_t t = tLo; t <= tHi; ++t) {
      run(static_cast<int32_t>(majorStart + t), static_cast<int32_t>(m), static_cast<int32_t>(m + 1));
      r += 2 * minor;
      if (r >= twoMajor) {
        r -= twoMajor;
        ++m;
      } else if (r < 0) {
        r += twoMajor;
        --m;
      }
    }
  }
}

// The same runs by direct evaluation of the rule at every step (reference).
void forEachLineRunReference(Point a, Point b, void (*run)(void *, int32_t, int32_t, int32_t), void *context);

void addLine(SpanList &out, Point a, Point b, const Rect &window = kEverywhere);

// A convex shape given by one run per row: the box, rounded box and ellipse.
class RowShape {
 public:
  // Rounded box between corners a and b; hround, vround full diameters.
  static RowShape box(Point a, Point b, int32_t hround, int32_t vround);
  // Ellipse of centre c and semi-axes given in half pels (a2 = 2a, b2 = 2b).
  static RowShape ellipse(Point c, int64_t a2, int64_t b2);

  [[nodiscard]] int32_t bottom() const { return bottom_; }
  [[nodiscard]] int32_t top() const { return top_; }  // inclusive
  // The run of row y (x0, x1 inclusive); false when the row is empty.
  [[nodiscard]] bool row(int32_t y, int32_t &x0, int32_t &x1) const;

  void addFill(SpanList &out, const Rect &window = kEverywhere) const;
  void addOutline(SpanList &out, const Rect &window = kEverywhere) const;
  // The fill less the outline.
  void addInterior(SpanList &out, const Rect &window = kEverywhere) const;

 private:
  RowShape() = default;
  // In half pels: the corner (or ellipse) centres and radii.
  int64_t cxLeft2_ = 0, cxRight2_ = 0, cyBottom2_ = 0, cyTop2_ = 0;
  int64_t rx2_ = 0, ry2_ = 0;
  int32_t left_ = 0, right_ = 0, bottom_ = 0, top_ = 1;  // bounding box, inclusive; top_ < bottom_ when empty
};

// The ellipse of an arc: centre and semi-axes in half pels.
struct ArcEllipse {
  Point centre;
  int64_t a2 = 0;
  int64_t b2 = 0;
  // The pel nearest to the point at parametric angle degrees.
  [[nodiscard]] Point pointAt(double degrees) const;
};

// Adds the outline pels of e whose parametric angle is within
// [startDegrees, startDegrees + sweepDegrees] (sweep >= 360: the whole
// outline). sweep must be >= 0.
void addArc(SpanList &out, const ArcEllipse &e, double startDegrees, double sweepDegrees,
            const Rect &window = kEverywhere);

// Takes the spans of a figure a batch at a time, every pel once, a batch in
// order but batches not necessarily in row order (a painter: the spans go
// to the surface while they are in the cache).
class SpanSink {
 public:
  virtual void paint(std::span<const Span> spans) = 0;
  // The spans of one row (their y aside) again in each row of y0..y1
  // (exclusive): a band whose edges are all vertical.
  virtual void paintRows(std::span<const Span> row, int32_t y0, int32_t y1) = 0;

 protected:
  ~SpanSink() = default;
};

// Boundary of an area under construction, and its fill by the area rule.
// Keeps its memory between areas.
class AreaPath {
 public:
  void clear();
  void moveTo(Point p);
  void lineTo(Point p);
  // The line from the current point to the arc's start, then the arc of e
  // from start over sweep (>= 0) degrees, counter-clockwise.
  void arc(const ArcEllipse &e, double startDegrees, double sweepDegrees);
  [[nodiscard]] Point currentPel() const { return currentPel_; }
  // Closes every figure, puts the covered pels into out (which should be
  // empty; it comes back normalized) and empties the path. Areas of lines
  // only are swept row by row with a table of the edges on the row, kept in
  // x order from row to row (edges sorted once when they enter, moved only
  // where they cross), so a row costs what it crosses and its spans come
  // out in order; where every edge on the rows is vertical the rows repeat
  // the first one. fillReference is the general path (every row against
  // every edge, boundary pels drawn by the line rule, then sorted in).
  void fill(SpanList &out, const Rect &window = kEverywhere);
  // The same spans handed to sink a few rows at a time (a batch that stays
  // in the cache), a band of vertical edges as one row for all its rows.
  void fill(SpanSink &sink, const Rect &window = kEverywhere);
  void fillReference(SpanList &out, const Rect &window = kEverywhere);

 private:
  struct PointD {
    double x, y;
  };
  // A boundary line: exact end points for the even-odd count, pel end
  // points for its boundary pels.
  struct Edge {
    PointD a, b;
    Point pa, pb;
  };
  // floor(n / den) for a numerator n that grows by a fixed step from row
  // to row: q = floor(n / den), 0 <= rem < den.
  struct Steps {
    int64_t q = 0, rem = 0, sq = 0, sr = 0, den = 1;
    void start(__int128 n, int64_t step, int64_t d);
    void next() {
      // Without a branch: whether the remainder wraps is a guess on most
      // slopes, every row.
      q += sq;
      rem += sr;
      int64_t wrap = -static_cast<int64_t>(rem >= den);  // all ones when it wraps
      rem -= den & wrap;
      q -= wrap;
    }
  };
  // The run of an x-major boundary line in the row being swept: the pels
  // whose line-rule row it is lie between the values run gives for this
  // row and the next (relative to its left end).
  struct XRun {
    bool rising = true;  // y grows with x
    int64_t left = 0, dx = 0;
    int64_t here = 0;  // run's value for this row
    Steps run;         // and for the next
    void next() {
      here = run.q;
      run.next();
    }
  };
  // A boundary line on the row being swept, from its lowest row to its
  // highest. It crosses every row but the highest, at x = cross.q +
  // cross.rem / cross.den. Its boundary pels in a row: for a y-major line
  // (by the line rule) that crossing rounded, halves up; for an x-major
  // one the run of xRuns_[xRun].
  struct SweepEdge {
    static constexpr uint32_t kYMajor = UINT32_MAX;
    Steps cross;
    int64_t lastRow = 0;
    uint32_t xRun = kYMajor;
    [[nodiscard]] bool yMajor() const { return xRun == kYMajor; }
  };
  // A piece of an arc along which y is monotone; side is +1 on the right
  // half of the ellipse, -1 on the left.
  struct ArcPiece {
    ArcEllipse e;
    PointD from, to;
    double side;
  };
  struct Arc {
    ArcEllipse e;
    double start, sweep;
  };
  void addEdge(PointD a, PointD b, Point pa, Point pb);
  // Between rows: hands the spans so far to the sink when there are enough
  // (a batch that stays in the first-level cache).
  static constexpr size_t kBatch = 256;
  void flushIfFull(SpanList &out) {
    if (sink_ && out.size() >= kBatch) flush(out);
  }
  void flush(SpanList &out);
  void closeFigure();
  void addInterior(SpanList &out, int64_t y0, int64_t y1, const Rect &window);
  void boundsOfRows(int64_t &y0, int64_t &y1) const;
  void reset();
  void prepareSweep(int64_t y0, int64_t y1, const Rect &window);
  void enterEdges(int64_t y);
  void stepEdges(int64_t y);
  void stepInPlace();
  void emitRow(SpanList &out, int64_t y, size_t &nextEvent, const Rect &window);
  int64_t sweepBand(SpanList &out, int64_t y, int64_t end, size_t &nextEvent, const Rect &window);
  // A band of two edges that keep their order on every row of it (true
  // for every band of a convex figure): whether that holds, and the band's
  // loop for each kind of the two edges (0 y-major, 1 x-major rising, 2
  // x-major falling), with nothing to keep in order.
  [[nodiscard]] bool pairKeepsOrder(int64_t rows) const;
  template <int LeftKind, int RightKind>
  void sweepPair(SpanList &out, int64_t y, int64_t end, size_t &nextEvent, const Rect &window);
  bool emitPairs(SpanList &out, int64_t y, const Rect &window);
  // A row of a few edges (the vertex rows of a convex figure) whose pieces
  // make one run, put out as that run; false (nothing put out) otherwise.
  bool emitFewRow(SpanList &out, int64_t y, size_t nextEvent, const Rect &window);
  bool pairSpan(const SweepEdge &l, const SweepEdge &r, int64_t &x0, int64_t &x1) const;
  bool stepAndEmitPairs(SpanList &out, int64_t y, const Rect &window);
  // The x-major line's pels in the row (x1 exclusive).
  void runOfRow(const SweepEdge &s, int64_t &x0, int64_t &x1) const;
  std::vector<Edge> edges_;
  std::vector<ArcPiece> pieces_;
  std::vector<Arc> arcs_;
  std::vector<double> crossings_;
  // The sweep of an area of lines: edges by their first row, horizontal
  // lines (runs known in advance) by row, the edges on the current row in x
  // order and the row's spans.
  std::vector<std::pair<int64_t, uint32_t>> entries_;
  size_t nextEntry_ = 0;
  std::vector<Span> events_;
  std::vector<SweepEdge> sweep_, entering_, merged_;
  std::vector<XRun> xRuns_;
  std::vector<Span> row_;
  SpanSink *sink_ = nullptr;  // while filling into a sink
  SpanList batch_;            // its spans not yet handed over
  PointD figureStart_{0, 0}, current_{0, 0};
  Point figureStartPel_{}, currentPel_{};
  bool figureOpen_ = false;
};

}  // namespace qn::gfx
