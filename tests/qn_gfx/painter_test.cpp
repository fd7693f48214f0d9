// The painter's clipped row loops against its pel-by-pel reference.
#include "painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "pixel_fill.h"

#include <gtest/gtest.h>

#include <random>

#include "region.h"

using namespace qn::gfx;

TEST(Painter, FastSpansMatchReferenceForEveryDepthAndMix) {
  std::mt19937 rng(3);
  const Mix mixes[] = {Mix::Overpaint, Mix::Xor, Mix::Or, Mix::And, Mix::LeaveAlone, Mix::Invert};
  for (int bits : {1, 8, 16, 24})
    for (Mix mix : mixes)
      for (int iter = 0; iter < 20; ++iter) {
        // Both surfaces start from the same noise. Mixes that read the destination then have
        // varied values to work on, and a stray write outside the clip is likely to show.
        auto a = Surface::create(33, 21, bits), b = Surface::create(33, 21, bits);
        for (int y = 0; y < 21; ++y)
          for (int x = 0; x < 33; ++x) {
            uint32_t v = rng() & a->pixelMask();
            a->setPixel(x, y, v);
            b->setPixel(x, y, v);
          }
        Region clip;
        // Counts down to zero inclusive, so the clip is the union of one to four rectangles, which
        // may overlap.
        for (int k = int(rng() % 4); k >= 0; --k) {
          int x0 = int(rng() % 33), y0 = int(rng() % 21);
          clip.unite(Rect{x0, y0, x0 + int(rng() % 15) + 1, y0 + int(rng() % 10) + 1});
        }
        // A rectangle can reach x 32 + 15 = 47 on a surface 33 wide. The painters get clip
        // rectangles that lie within the surface.
        clip.intersect(a->bounds());
        Point origin{int(rng() % 7) - 3, int(rng() % 7) - 3};
        // Left unmasked on purpose of coverage: both painters are handed value bits above the
        // surface's depth and have to treat them alike.
        uint32_t pixel = rng();
        Painter fast(*a, clip.rectangles(), origin, pixel, mix),
            ref(*b, clip.rectangles(), origin, pixel, mix);
        for (int s = 0; s < 30; ++s) {
          // Rows run from -3 to 23 and starts from -4 to 35, past the surface on every side. A
          // length of 0 also occurs and has to paint nothing.
          int y = int(rng() % 27) - 3, x0 = int(rng() % 40) - 4, x1 = x0 + int(rng() % 20);
          fast.fillSpan(y, x0, x1);
          // The spans overlap, so under a mix such as Xor each result depends on those before it.
          // Both painters take them in the same order.
          ref.fillSpanReference(y, x0, x1);
        }
        for (int y = 0; y < 21; ++y)
          for (int x = 0; x < 33; ++x) ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << bits << " " << int(mix);
      }
}

TEST(Painter, RowsOfSpansEqualTheirSpansRowByRow) {
  // Under one clip rectangle (filled as rectangles where the row lies
  // inside it) and under several, in every depth and mix.
  std::mt19937 rng(8);
  const Mix mixes[] = {Mix::Overpaint, Mix::Xor, Mix::Or, Mix::And, Mix::LeaveAlone, Mix::Invert};
  for (int bits : {1, 8, 16, 24})
    for (Mix mix : mixes)
      for (int iter = 0; iter < 20; ++iter) {
        auto a = Surface::create(45, 40, bits), b = Surface::create(45, 40, bits);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 45; ++x) {
            uint32_t v = rng() & a->pixelMask();
            a->setPixel(x, y, v);
            b->setPixel(x, y, v);
          }
        Region clip(Rect{int(rng() % 5), int(rng() % 5), 45 - int(rng() % 5), 40 - int(rng() % 5)});
        if (iter % 2 == 1) clip.subtract(Rect{int(rng() % 40), int(rng() % 35), 30, 30});
        Point origin{int(rng() % 5) - 2, int(rng() % 5) - 2};
        std::vector<Span> row;
        // Spans come out sorted and apart: x first moves past the span and then by at least 2. A
        // span from -4 with width 3 ends at -1, so the next starts at 1 or later. The last ones
        // can run past the right edge at 45.
        for (int x = int(rng() % 8) - 4; x < 50; x += 2 + int(rng() % 6)) {
          int w = 1 + int(rng() % 20);
          // The y of 0 is a placeholder, as the rows come from y0 and y1 in the call below.
          row.push_back(Span{0, x, x + w});
          x += w;
        }
        // y0 lies between -5 and 44 and the height between 0 and 49, which includes no rows at all
        // and rows above and below the surface.
        int y0 = int(rng() % 50) - 5, y1 = y0 + int(rng() % 50);
        uint32_t pixel = rng();
        Painter fast(*a, clip.rectangles(), origin, pixel, mix),
            ref(*b, clip.rectangles(), origin, pixel, mix);
        fast.fillRowsOfSpans(row, y0, y1);
        for (int y = y0; y < y1; ++y)
          for (const Span &s : row) ref.fillSpanReference(y, s.x0, s.x1);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 45; ++x)
            ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << bits << " " << int(mix) << " " << iter;
      }
}

TEST(Painter, FillRectEqualsItsSpans) {
  auto a = Surface::create(20, 20, 24), b = Surface::create(20, 20, 24);
  Region clip(Rect{0, 0, 20, 20});
  // The hole leaves a clip of several rectangles, which the filled rectangle has to be split over.
  clip.subtract(Rect{5, 5, 9, 9});
  // Xor makes a pel painted twice return to its start value, so an overlap between the pieces of
  // the fill would show. Overpaint would hide it.
  Painter pa(*a, clip.rectangles(), Point{2, -1}, 0x123456, Mix::Xor);
  Painter pb(*b, clip.rectangles(), Point{2, -1}, 0x123456, Mix::Xor);
  pa.fillRect(Rect{-4, 2, 15, 30});
  // The bottom edge is exclusive, so the rectangle from 2 to 30 equals the spans of rows 2 to 29.
  for (int y = 2; y < 30; ++y) pb.fillSpanReference(y, -4, 15);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(a->pixel(x, y), b->pixel(x, y));
}

TEST(Painter, SteppedLinesMatchTheRunsOfTheLineRule) {
  std::mt19937 rng(9);
  for (int bits : {8, 16, 24})
    for (Mix mix : {Mix::Overpaint, Mix::Xor})
      for (int iter = 0; iter < 300; ++iter) {
        auto a = Surface::create(40, 40, bits), b = Surface::create(40, 40, bits);
        Rect all{0, 0, 40, 40};
        Painter fast(*a, std::span<const Rect>(&all, 1), Point{1, 2}, 0x5A5A5A, mix);
        Painter ref(*b, std::span<const Rect>(&all, 1), Point{1, 2}, 0x5A5A5A, mix);
        // Ends of at most 35 leave room for the origin's 1 and 2 within 40 pels, so the lines stay
        // clear of the clip edges. Both ends may coincide.
        Point p{int(rng() % 36), int(rng() % 36)}, q{int(rng() % 36), int(rng() % 36)};
        fast.line(p, q);
        ref.lineReference(p, q);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x)
            ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << p.x << "," << p.y << " -> " << q.x << "," << q.y;
      }
}

TEST(Painter, PolylinesPaintedOnceMatchTheMergedRuns) {
  // Segments that cross, meet and retrace one another, inside one clip
  // rectangle (stepped without clipping) or reaching past the clip or
  // under a clip of several rectangles; the mask is reused throughout.
  std::mt19937 rng(12);
  // Kept across surfaces, depths and mixes, so polylineOnce has to cope with a mask that an
  // earlier polyline has used. A fresh mask per round would not test that.
  PelMask mask;
  SpanList scratch;
  for (int bits : {1, 8, 16, 24})
    for (Mix mix : {Mix::Xor, Mix::Invert, Mix::Overpaint, Mix::Or})
      for (int iter = 0; iter < 60; ++iter) {
        auto a = Surface::create(70, 50, bits), b = Surface::create(70, 50, bits);
        for (int y = 0; y < 50; ++y)
          for (int x = 0; x < 70; ++x) {
            uint32_t v = rng() & a->pixelMask();
            a->setPixel(x, y, v);
            b->setPixel(x, y, v);
          }
        Region clip(Rect{0, 0, 70, 50});
        if (iter % 3 == 1) clip.subtract(Rect{int(rng() % 60), int(rng() % 40), 40, 30});
        Point origin{int(rng() % 5) - 2, int(rng() % 5) - 2};
        // With 60, x runs from 3 to 62 and stays on the surface whatever the origin. With 120 the
        // start shifts by 30, so x runs from -27 to 92 and passes both sides.
        int reach = iter % 3 == 2 ? 120 : 60;  // beyond the surface on every third polyline
        std::vector<Point> pts;
        // One to twelve rounds, so a polyline of a single point is among the cases.
        for (int k = 1 + int(rng() % 12); k > 0; --k) {
          Point p{int(rng() % unsigned(reach)) + 3 - (reach - 60) / 2, int(rng() % 40) + 3};
          pts.push_back(p);
          // Repeats the point before the last: A, B becomes A, B, A. The second segment then
          // covers the pels of the first, which must still be painted once.
          if (rng() % 4 == 0 && pts.size() > 1) pts.push_back(pts[pts.size() - 2]);  // back again
        }
        uint32_t pixel = rng();
        Painter fast(*a, clip.rectangles(), origin, pixel, mix),
            ref(*b, clip.rectangles(), origin, pixel, mix);
        // Xor and Invert reveal a pel painted twice. Overpaint and Or give the same result however
        // often a pel is painted, so they check coverage alone.
        fast.polylineOnce(pts, mask);
        ref.polylineOnceReference(pts, scratch);
        for (int y = 0; y < 50; ++y)
          for (int x = 0; x < 70; ++x)
            ASSERT_EQ(a->pixel(x, y), b->pixel(x, y))
                << bits << " " << int(mix) << " " << iter << " at " << x << "," << y;
      }
}

TEST(Painter, SparseAndDensePolylinesPaintedOnceMatchTheMergedRuns) {
  // A few long segments across a large box (their pels sparse in it) and
  // many short ones in a small box (dense, crossing everywhere), inside
  // one clip rectangle, with a pixel value on every pel beforehand.
  struct Case {
    // The number of points is drawn from minPoints to maxPoints, and rounds applies to each depth
    // and mix. The three cases make (12 + 6 + 12) * 3 * 2 = 180 polylines.
    int width, height, minPoints, maxPoints, rounds;
  };
  const Case cases[] = {{400, 300, 1, 3, 12}, {400, 300, 4, 8, 6}, {90, 70, 40, 120, 12}};
  std::mt19937 rng(31);
  PelMask mask;
  SpanList scratch;
  for (const Case &c : cases)
    for (int bits : {8, 16, 24})
      for (Mix mix : {Mix::Xor, Mix::Invert})
        for (int round = 0; round < c.rounds; ++round) {
          auto a = Surface::create(c.width, c.height, bits), b = Surface::create(c.width, c.height, bits);
          for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
              uint32_t v = rng() & a->pixelMask();
              a->setPixel(x, y, v);
              b->setPixel(x, y, v);
            }
          Rect all{0, 0, c.width, c.height};
          std::vector<Point> pts;
          // The + 1 makes maxPoints reachable: for 40 and 120 the remainder is 0 to 80. Points
          // stay within the surface and the origin is zero, so nothing is clipped.
          for (int k = c.minPoints + int(rng() % unsigned(c.maxPoints - c.minPoints + 1)); k > 0; --k)
            pts.push_back({int(rng() % unsigned(c.width)), int(rng() % unsigned(c.height))});
          uint32_t pixel = rng();
          Painter fast(*a, std::span<const Rect>(&all, 1), Point{}, pixel, mix),
              ref(*b, std::span<const Rect>(&all, 1), Point{}, pixel, mix);
          fast.polylineOnce(pts, mask);
          ref.polylineOnceReference(pts, scratch);
          for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
              ASSERT_EQ(a->pixel(x, y), b->pixel(x, y))
                  << c.width << "x" << c.height << " " << bits << " " << int(mix) << " " << round << " at "
                  << x << "," << y;
        }
}

TEST(AreaFill, RowByRowPathMatchesTheReference) {
  std::mt19937 rng(21);
  for (int iter = 0; iter < 400; ++iter) {
    AreaPath fast, ref;
    int figures = 1 + int(rng() % 2);
    for (int f = 0; f < figures; ++f) {
      // Two to eight lines per figure at random, so outlines can cross themselves and one another.
      // No line back to the start is added, which leaves closing the figure to the fill.
      int n = 2 + int(rng() % 7);
      Point p{int(rng() % 40) - 5, int(rng() % 40) - 5};
      fast.moveTo(p);
      ref.moveTo(p);
      for (int k = 0; k < n; ++k) {
        Point q{int(rng() % 40) - 5, int(rng() % 40) - 5};
        fast.lineTo(q);
        ref.lineTo(q);
      }
    }
    SpanList a, b;
    fast.fill(a);
    ref.fillReference(b);
    // Equal counts come first because the loop indexes both lists. The comparison is stricter than
    // equal coverage: 0 to 3 and 3 to 5 do not match a single span 0 to 5.
    ASSERT_EQ(a.spans().size(), b.spans().size()) << iter;
    for (size_t i = 0; i < a.spans().size(); ++i) {
      ASSERT_EQ(a.spans()[i].y, b.spans()[i].y) << iter;
      ASSERT_EQ(a.spans()[i].x0, b.spans()[i].x0) << iter;
      ASSERT_EQ(a.spans()[i].x1, b.spans()[i].x1) << iter;
    }
  }
}

namespace {

// A convex polygon: points at sorted random angles on an ellipse (of any
// proportion, so that its bands have every kind of edge), rounded to pels;
// sometimes turned the other way round.
std::vector<Point> randomConvexPolygon(std::mt19937 &rng, int range) {
  int n = 3 + int(rng() % 9);
  double cx = double(rng() % unsigned(range)), cy = double(rng() % unsigned(range));
  // Centre and radii both scale with range. For 70, x can run from -70 to 139, so many polygons
  // reach past the surface of the test below.
  double rx = 1 + double(rng() % unsigned(range)), ry = 1 + double(rng() % unsigned(range));
  if (rng() % 3 == 0) ry = 1 + double(rng() % 4);  // a flat sliver
  std::vector<double> angles;
  for (int k = 0; k < n; ++k) angles.push_back(double(rng() % 36000) / 100);
  // Sorting puts the points in order round the ellipse. Joined in the order drawn, they would give
  // a crossing star instead of a convex outline.
  std::sort(angles.begin(), angles.end());
  std::vector<Point> pts;
  for (double a : angles) {
    double t = a * 3.14159265358979 / 180;
    // Close angles can round to the same pel, above all on slivers, so edges of zero length occur.
    pts.push_back({int(std::lround(cx + rx * std::cos(t))), int(std::lround(cy + ry * std::sin(t)))});
  }
  // Reversal changes the winding, so rising and falling edges trade places in the path.
  if (rng() % 2 == 1) std::reverse(pts.begin(), pts.end());
  return pts;
}

}  // namespace

TEST(AreaFill, ConvexPolygonsMatchTheReferenceInEveryDepth) {
  // Two edges on most rows: the band loop for a pair that keeps its order,
  // through a painting sink under a clip, against the reference spans
  // painted pel by pel.
  std::mt19937 rng(61);
  for (int bits : {1, 8, 16, 24})
    for (int iter = 0; iter < 150; ++iter) {
      constexpr int kW = 90, kH = 80;
      auto a = Surface::create(kW, kH, bits), b = Surface::create(kW, kH, bits);
      Region clip(Rect{int(rng() % 10), int(rng() % 10), kW - int(rng() % 10), kH - int(rng() % 10)});
      if (iter % 3 == 2) clip.subtract(Rect{int(rng() % 60), int(rng() % 50), 70, 60});
      std::vector<Point> pts = randomConvexPolygon(rng, 70);
      // One path for each fill, so that no result depends on what an earlier fill leaves behind in
      // its path.
      AreaPath fast, ref, list;
      for (AreaPath *p : {&fast, &ref, &list}) {
        p->moveTo(pts[0]);
        for (size_t k = 1; k < pts.size(); ++k) p->lineTo(pts[k]);
      }
      uint32_t pixel = rng() & a->pixelMask();
      Painter fastPainter(*a, clip.rectangles(), Point{}, pixel, Mix::Overpaint),
          refPainter(*b, clip.rectangles(), Point{}, pixel, Mix::Overpaint);
      PaintingSink sink(fastPainter);
      // This fill gets the painter's window and is judged by the pixels it leaves. The list fill
      // further down gets no window and has to give the reference's spans one by one.
      fast.fill(sink, fastPainter.window());
      SpanList refSpans, listSpans;
      ref.fillReference(refSpans);
      list.fill(listSpans);
      ASSERT_EQ(listSpans.spans().size(), refSpans.spans().size()) << bits << " " << iter;
      for (size_t i = 0; i < refSpans.spans().size(); ++i) {
        const Span &l = listSpans.spans()[i], &r = refSpans.spans()[i];
        ASSERT_TRUE(l.y == r.y && l.x0 == r.x0 && l.x1 == r.x1) << bits << " " << iter << " span " << i;
      }
      // The reference spans are unclipped; refPainter applies the clip while painting them.
      for (const Span &sp : refSpans.spans()) refPainter.fillSpanReference(sp.y, sp.x0, sp.x1);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << bits << " " << iter << " at " << x << "," << y;
    }
}

TEST(LineRule, SteppedRunsEqualTheDirectFormula) {
  std::mt19937 rng(4);
  for (int iter = 0; iter < 2000; ++iter) {
    // Ends between -100 and 99 give lines of every direction, including negative coordinates,
    // where rounding in a division could differ.
    Point a{int(rng() % 200) - 100, int(rng() % 200) - 100},
        b{int(rng() % 200) - 100, int(rng() % 200) - 100};
    // Runs are broken up into pels, so the two methods may cut a line into different runs. A pel
    // reported twice stays twice in the list and fails the comparison.
    std::vector<std::array<int32_t, 2>> fast, ref;
    forEachLineRun(a, b, [&](int32_t y, int32_t x0, int32_t x1) {
      for (int32_t x = x0; x < x1; ++x) fast.push_back({x, y});
    });
    // The reference takes a callback with a context pointer, so the lambda captures nothing and
    // gets the vector through the last argument.
    forEachLineRunReference(
        a, b,
        [](void *ctx, int32_t y, int32_t x0, int32_t x1) {
          for (int32_t x = x0; x < x1; ++x)
            static_cast<std::vector<std::array<int32_t, 2>> *>(ctx)->push_back({x, y});
        },
        &ref);
    // Sorting removes the order of drawing from the comparison, which is about the set of pels.
    std::sort(fast.begin(), fast.end());
    std::sort(ref.begin(), ref.end());
    ASSERT_EQ(fast, ref) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
  }
}

TEST(PixelFill, EveryLengthAndAlignment) {
  std::vector<uint32_t> buf(300);
  // Nine starts move the address from 0 to 32 bytes past the buffer's start, which covers each pel
  // alignment within a 32 byte block. A length of 0 must write nothing.
  for (size_t start = 0; start < 9; ++start)
    for (size_t n = 0; n < 120; ++n) {
      std::fill(buf.begin(), buf.end(), 7u);
      fillPixels32(buf.data() + start, n, 0xABCDEFu);
      // The whole buffer is checked, as the longest fill ends at 8 + 119 = 127 and leaves a wide
      // margin behind it.
      for (size_t i = 0; i < buf.size(); ++i)
        ASSERT_EQ(buf[i], (i >= start && i < start + n) ? 0xABCDEFu : 7u) << start << " " << n;
    }
  std::vector<uint16_t> b16(300);
  // Five starts move 16-bit pels by 0 to 8 bytes, odd pel positions included.
  for (size_t start = 0; start < 5; ++start)
    for (size_t n = 0; n < 70; ++n) {
      std::fill(b16.begin(), b16.end(), uint16_t{7});
      fillPixels16(b16.data() + start, n, 0xBEEF);
      for (size_t i = 0; i < b16.size(); ++i)
        ASSERT_EQ(b16[i], (i >= start && i < start + n) ? 0xBEEF : 7) << start << " " << n;
    }
}
