// Paints pels of one surface in one device pixel value and mix, clipped to
// a list of rectangles. Every primitive clips once (a span against the clip
// band of its row) and then runs a row loop specialised for the pixel size
// and mix; the *Reference functions do the same one pel at a time, for
// tests that compare the two.
#pragma once

#include <cstdint>
#include <span>

#include "pel_mask.h"
#include "rasterizer.h"
#include "rect.h"
#include "surface.h"

namespace qn::gfx {

enum class Mix : uint8_t { Overpaint, Xor, Or, And, LeaveAlone, Invert };

// d' = mix(d, p) on device pixel values, masked to the pixel's bits.
[[nodiscard]] inline uint32_t applyMix(Mix mix, uint32_t d, uint32_t p, uint32_t mask) {
  switch (mix) {
    case Mix::Overpaint:
      return p & mask;
    case Mix::Xor:
      return (d ^ p) & mask;
    case Mix::Or:
      return (d | p) & mask;
    case Mix::And:
      return d & p & mask;
    case Mix::LeaveAlone:
      return d;
    case Mix::Invert:
      return ~d & mask;
  }
  return d;
}

class Painter {
 public:
  // clip: rectangles in surface coordinates, y-x banded (as Region keeps
  // them), all inside the surface. origin: added to every coordinate given.
  Painter(Surface &surface, std::span<const Rect> clip, Point origin, uint32_t pixel, Mix mix);

  // The clip's extents in the coordinates given to the painter: the window
  // for the rasterizer (see kEverywhere).
  [[nodiscard]] const Rect &window() const { return window_; }

  void fillSpan(int32_t y, int32_t x0, int32_t x1);  // x1 exclusive
  void fillRect(const Rect &r);
  // Spans of one figure; a single clip rectangle takes a tighter loop.
  void fillSpans(std::span<const Span> spans);
  // The spans of one row (their y aside) in each row of y0..y1 (exclusive):
  // under a single clip rectangle each span is filled as a rectangle.
  void fillRowsOfSpans(std::span<const Span> row, int32_t y0, int32_t y1);
  // A line by the line rule of rasterizer.h. When it lies inside a single
  // clip rectangle it is stepped pel by pel without clipping.
  void line(Point a, Point b);
  void lineReference(Point a, Point b) {
    forEachLineRun(a, b, [this](int32_t y, int32_t x0, int32_t x1) { fillSpanReference(y, x0, x1); });
  }
  void plot(int32_t x, int32_t y) { fillSpan(y, x, x + 1); }
  // The polyline through points by the line rule with every pel painted
  // once, however often its segments meet or retrace one another: for the
  // mixes where a pel painted twice differs from one painted once. mask is
  // the caller's scratch. Where the polyline lies inside a single clip
  // rectangle its segments are stepped pel by pel without clipping.
  void polylineOnce(std::span<const Point> points, PelMask &mask);
  // The same from the segments' runs, sorted and merged (reference).
  void polylineOnceReference(std::span<const Point> points, SpanList &scratch);
  // The set pels of a 1-bit bitmap (most significant bit first) whose row r
  // lies in row top - r from column left, within window (which lies in
  // window()). Where it lies inside a single clip rectangle its pels are
  // written straight from the bits.
  void bitmap1(const uint8_t *bits, int32_t pitch, int32_t width, int32_t rows, int64_t left, int64_t top,
               const Rect &window);

  // Pel-by-pel reference of fillSpan.
  void fillSpanReference(int32_t y, int32_t x0, int32_t x1);

 private:
  template <class T>
  void lineUnclipped(Point a, Point b);
  template <class T, class Op>
  void lineOnceUnclipped(Point a, Point b, PelMask &mask, Op op);
  // How an unclipped polyline paints each pel once: segment by segment,
  // each pel tested against the mask; or all its pels marked first and
  // then painted in memory order, where they are dense in their box.
  enum class Once : uint8_t { Tested, MarkedFirst };
  template <class T>
  void polylineOnceUnclipped(std::span<const Point> points, PelMask &mask, Once how);
  template <class T>
  void bitmap1Unclipped(const uint8_t *bits, int32_t pitch, int32_t width, int32_t rows, int32_t left,
                        int32_t top);
  void paintRow(int32_t y, int32_t x0, int32_t x1);  // surface coordinates, already clipped

  Surface &surface_;
  std::span<const Rect> clip_;
  Point origin_;
  uint32_t pixel_;
  Mix mix_;
  Rect window_;
};

// A painter as the sink of a figure's spans.
class PaintingSink final : public SpanSink {
 public:
  explicit PaintingSink(Painter &painter) : painter_(painter) {}
  void paint(std::span<const Span> spans) override { painter_.fillSpans(spans); }
  void paintRows(std::span<const Span> row, int32_t y0, int32_t y1) override {
    painter_.fillRowsOfSpans(row, y0, y1);
  }

 private:
  Painter &painter_;
};

}  // namespace qn::gfx
