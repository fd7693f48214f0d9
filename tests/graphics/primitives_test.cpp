// The drawing primitives through OrynGraphics, pinned by the pels they
// cover on the screen.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "graphics_support.hpp"
#include "kovaz/kovaz_test.h"
#include "velk/awt_diag.h"

namespace graphics_test {
namespace {

constexpr uint32_t kRed = 0xFF0000;

using Bounds = std::vector<int32_t>;

// One canvas serves the whole suite, since building it involves windows and peers. Each test
// starts on a cleared canvas with a new graphics set to red, so red pels can only come from the
// test's own drawing. An exception a test leaves pending fails it in TearDown.
class Primitives : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { canvas_ = new TestCanvas(120, 80); }
  static void TearDownTestSuite() {
    delete canvas_;
    canvas_ = nullptr;
  }
  void SetUp() override {
    canvas_->clear();
    g_ = canvas_->graphics();
    ASSERT_NE(g_, nullptr);
    vm::call(g_, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
  }
  void TearDown() override {
    vm::call(g_, "dispose", "()V");
    EXPECT_EQ(takeException(), "");
  }
  std::optional<Bounds> redBounds() const { return canvas_->boundsOf(kRed); }

  static TestCanvas *canvas_;
  HObject *g_ = nullptr;
};

TestCanvas *Primitives::canvas_ = nullptr;

// The pel count is needed beside the bounds because an outline and a fill of the same box have
// equal bounds. covered is empty when nothing may be drawn.
struct RectCase {
  const char *method;
  int32_t x, y, w, h;
  std::optional<Bounds> covered;
  size_t pels;
};

// A fill of width w covers w columns; an outline of width w, w + 1.
TEST_F(Primitives, RectanglesCoverTheirJavaColumnsAndRows) {
  // drawRect(3, 4, 6, 2) spans 7 by 3 pels, 21 in all, less the 5 inside, which leaves 16. With
  // both sizes 0 an outline is still one pel, while a fill of zero width or negative height draws
  // nothing.
  const RectCase cases[] = {
      {"fillRect", 5, 5, 1, 1, Bounds{5, 5, 1, 1}, 1},  {"fillRect", 3, 4, 6, 2, Bounds{3, 4, 6, 2}, 12},
      {"drawRect", 3, 4, 6, 2, Bounds{3, 4, 7, 3}, 16}, {"drawRect", 5, 5, 0, 0, Bounds{5, 5, 1, 1}, 1},
      {"fillRect", 7, 7, 0, 5, std::nullopt, 0},        {"fillRect", 7, 7, 5, -1, std::nullopt, 0},
  };
  for (const RectCase &c : cases) {
    SCOPED_TRACE(std::string(c.method) + "(" + std::to_string(c.x) + "," + std::to_string(c.y) + "," +
                 std::to_string(c.w) + "," + std::to_string(c.h) + ")");
    // Without this the red of earlier cases would add to the bounds and the count.
    canvas_->clear();
    vm::call(g_, c.method, "(IIII)V", c.x, c.y, c.w, c.h);
    EXPECT_EQ(redBounds(), c.covered);
    EXPECT_EQ(canvas_->countOf(kRed), c.pels);
  }
}

TEST_F(Primitives, FillRectOfOnePelFillsExactlyThatPel) {
  vm::call(g_, "fillRect", "(IIII)V", 9, 4, 1, 1);
  // The window starts one pel up and left of (9, 4), so all eight neighbours are checked as well.
  EXPECT_EQ(canvas_->picture(8, 3, 3, 3, kRed), (std::vector<std::string>{"...", ".#.", "..."}));
}

TEST_F(Primitives, DrawRectOutlinesWidthPlusOneColumns) {
  // Columns 1 to 5 and rows 1 to 3 are outlined; the picture adds a blank margin around them to
  // catch any overshoot.
  vm::call(g_, "drawRect", "(IIII)V", 1, 1, 4, 2);
  EXPECT_EQ(canvas_->picture(0, 0, 7, 5, kRed),
            (std::vector<std::string>{".......", ".#####.", ".#...#.", ".#####.", "......."}));
}

TEST_F(Primitives, RoundRectanglesKeepTheirBoxesAndRoundTheCorners) {
  vm::call(g_, "fillRoundRect", "(IIIIII)V", 2, 2, 20, 12, 8, 8);
  EXPECT_EQ(redBounds(), (Bounds{2, 2, 20, 12}));
  // The box's corner pel lies outside the rounding, while (12, 8) is in the middle and tells a
  // fill from an outline.
  EXPECT_NE(canvas_->pixel(2, 2), kRed);
  EXPECT_EQ(canvas_->pixel(12, 8), kRed);
  canvas_->clear();
  vm::call(g_, "drawRoundRect", "(IIIIII)V", 2, 2, 20, 12, 8, 8);
  EXPECT_EQ(redBounds(), (Bounds{2, 2, 21, 13}));
  EXPECT_NE(canvas_->pixel(2, 2), kRed);
  EXPECT_NE(canvas_->pixel(12, 8), kRed);
}

TEST_F(Primitives, ClearRectPaintsTheBackgroundAndKeepsTheColour) {
  vm::call(g_, "fillRect", "(IIII)V", 0, 0, 10, 10);
  vm::call(g_, "clearRect", "(IIII)V", 2, 3, 4, 5);
  // The cleared 4 by 5 rectangle takes 20 of the 100 red pels. Its last pel is (2 + 4 - 1, 3 + 5 -
  // 1), that is (5, 7), checked below.
  EXPECT_EQ(canvas_->countOf(kRed), 100u - 20u);
  EXPECT_EQ(canvas_->pixel(2, 3), TestCanvas::kBackground);
  EXPECT_EQ(canvas_->pixel(5, 7), TestCanvas::kBackground);
  // No setColor comes in between, so red here shows that clearRect left the current colour alone.
  vm::call(g_, "fillRect", "(IIII)V", 2, 3, 1, 1);
  EXPECT_EQ(canvas_->pixel(2, 3), kRed);
}

TEST_F(Primitives, LinesIncludeBothEndPoints) {
  vm::call(g_, "drawLine", "(IIII)V", 2, 3, 10, 7);
  // Columns 2 to 10 are 9 and rows 3 to 7 are 5, because both ends count.
  EXPECT_EQ(redBounds(), (Bounds{2, 3, 9, 5}));
  EXPECT_EQ(canvas_->pixel(2, 3), kRed);
  EXPECT_EQ(canvas_->pixel(10, 7), kRed);
}

struct OvalCase {
  const char *method;
  int32_t x, y, w, h;
  Bounds covered;  // by the centre and diameters the graphics gives them
};

// drawOval: diameters w and h around (x + w/2, y + (h+1)/2); fillOval:
// diameters w - 1 and h - 1 around (x + (w-1)/2, y + h/2).
TEST_F(Primitives, OvalsUseTheirCentresAndDiameters) {
  // All divisions drop the remainder. drawOval 21 by 11 has its centre at (10 + 10, 10 + 6) and
  // reaches 10 and 5 pels from it: columns 10 to 30, rows 11 to 21. fillOval 20 by 10 has
  // diameters 19 and 9 around (19, 15), reaching 9 and 4: columns 10 to 28, rows 11 to 19.
  const OvalCase cases[] = {
      {"drawOval", 10, 10, 20, 10, Bounds{10, 10, 21, 11}},
      {"drawOval", 10, 10, 21, 11, Bounds{10, 11, 21, 11}},
      {"fillOval", 10, 10, 21, 11, Bounds{10, 10, 21, 11}},
      {"fillOval", 10, 10, 20, 10, Bounds{10, 11, 19, 9}},
  };
  for (const OvalCase &c : cases) {
    SCOPED_TRACE(std::string(c.method) + "(" + std::to_string(c.w) + "," + std::to_string(c.h) + ")");
    canvas_->clear();
    vm::call(g_, c.method, "(IIII)V", c.x, c.y, c.w, c.h);
    EXPECT_EQ(redBounds(), c.covered);
  }
  canvas_->clear();
  vm::call(g_, "fillOval", "(IIII)V", 10, 10, 21, 11);
  // Fill and outline have the same bounds here, so the centre pel tells them apart.
  EXPECT_EQ(canvas_->pixel(20, 15), kRed);
  canvas_->clear();
  vm::call(g_, "drawOval", "(IIII)V", 10, 10, 20, 10);
  EXPECT_NE(canvas_->pixel(20, 15), kRed);
}

TEST_F(Primitives, ArcsRunCounterClockwiseFromTheirStartOverTheirExtent) {
  // Extent -90 from 0: the quarter from 270 to 360 degrees, lower right.
  vm::call(g_, "drawArc", "(IIIIII)V", 10, 10, 20, 20, 0, -90);
  // The centre is (20, 20) and the radius 10, so the lower right quarter spans 20 to 30 both ways.
  // The two pels below are the arc's ends, at 0 and at 270 degrees.
  EXPECT_EQ(redBounds(), (Bounds{20, 20, 11, 11}));
  EXPECT_EQ(canvas_->pixel(30, 20), kRed);
  EXPECT_EQ(canvas_->pixel(20, 30), kRed);
  canvas_->clear();
  // A pie slice from 0 to 90 degrees, upper right, centre included.
  vm::call(g_, "fillArc", "(IIIIII)V", 10, 10, 21, 21, 0, 90);
  EXPECT_EQ(redBounds(), (Bounds{20, 10, 11, 11}));
  EXPECT_EQ(canvas_->pixel(24, 16), kRed);
  canvas_->clear();
  // An extent beyond 360 is the whole ellipse.
  vm::call(g_, "drawArc", "(IIIIII)V", 10, 10, 20, 10, 45, 400);
  // The bounds equal those of drawOval with the same box, whatever the start angle.
  EXPECT_EQ(redBounds(), (Bounds{10, 10, 21, 11}));
}

// Both strings are looked for in the trace of a single drawArc call, one for each step of the
// reduction.
struct AngleCase {
  int32_t start, extent;
  const char *normalised;  // after the reduction modulo 360
  const char *positive;    // after making the start positive
};

TEST_F(Primitives, ArcAnglesAreNormalised) {
  // A start of -450 is reduced to -90, and adding 360 gives 270. A start of exactly 360 or -360
  // passes the first step unchanged; the second turns -360 into 0 but keeps 360. A negative extent
  // moves the start back, so 0 with -90 becomes 270 with 90. INT_MIN has no positive counterpart
  // in 32 bits and must still give a full sweep.
  const AngleCase cases[] = {
      {0, -90, "Normalised angles: startAngle=0,sweep=90", "+ve angles: startAngle=270,sweep=90"},
      {720, 90, "Normalised angles: startAngle=0,sweep=90", "+ve angles: startAngle=0,sweep=90"},
      {-360, 90, "Normalised angles: startAngle=-360,sweep=90", "+ve angles: startAngle=0,sweep=90"},
      {360, 90, "Normalised angles: startAngle=360,sweep=90", "+ve angles: startAngle=360,sweep=90"},
      {-450, 30, "Normalised angles: startAngle=-90,sweep=30", "+ve angles: startAngle=270,sweep=30"},
      {30, 400, "Normalised angles: startAngle=30,sweep=360", "+ve angles: startAngle=30,sweep=360"},
      {10, -400, "Normalised angles: startAngle=10,sweep=360", "+ve angles: startAngle=10,sweep=360"},
      {0, INT_MIN, "Normalised angles: startAngle=0,sweep=360", "+ve angles: startAngle=0,sweep=360"},
  };
  for (const AngleCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.extent));
    // Made anew for each case, so that a match cannot come from the trace of an earlier one.
    kovaz::test::Capture capture(AWT_MASK_NATIVE);
    vm::call(g_, "drawArc", "(IIIIII)V", 10, 10, 20, 20, c.start, c.extent);
    EXPECT_TRUE(capture.contains(c.normalised)) << capture.text();
    EXPECT_TRUE(capture.contains(c.positive)) << capture.text();
  }
}

TEST_F(Primitives, PolygonsAreOpenWhenDrawnAndClosedWhenFilled) {
  HObject *xs = newIntArray({5, 15, 5});
  HObject *ys = newIntArray({5, 5, 15});
  vm::call(g_, "drawPolygon", "([I[II)V", xs, ys, 3);
  EXPECT_EQ(redBounds(), (Bounds{5, 5, 11, 11}));
  // (10, 5) lies on the first edge. (5, 10) lies on the edge from the last point back to the
  // first, which drawPolygon leaves out and fillPolygon covers.
  EXPECT_EQ(canvas_->pixel(10, 5), kRed);
  EXPECT_NE(canvas_->pixel(5, 10), kRed);
  EXPECT_NE(canvas_->pixel(7, 7), kRed);
  canvas_->clear();
  vm::call(g_, "fillPolygon", "([I[II)V", xs, ys, 3);
  EXPECT_EQ(redBounds(), (Bounds{5, 5, 11, 11}));
  EXPECT_EQ(canvas_->pixel(5, 10), kRed);
  EXPECT_EQ(canvas_->pixel(7, 7), kRed);
  // The slanting edge runs along x + y = 20, so (14, 14) is inside the bounds but outside the
  // triangle.
  EXPECT_NE(canvas_->pixel(14, 14), kRed);
}

struct BadPolygon {
  std::vector<int32_t> xs, ys;
  int32_t npoints;
  const char *exception;
};

TEST_F(Primitives, BadPolygonsRaiseAndDrawNothing) {
  // The count is too large for both arrays, then for ys alone, then negative. A count of 0 is
  // valid and draws nothing without an exception.
  const BadPolygon cases[] = {
      {{5, 15, 5}, {5, 5, 15}, 4, "java/lang/IllegalArgumentException"},
      {{5, 15, 5, 9}, {5, 5, 15}, 4, "java/lang/IllegalArgumentException"},
      {{5, 15, 5}, {5, 5, 15}, -1, "java/lang/IllegalArgumentException"},
      {{5, 15, 5}, {5, 5, 15}, 0, ""},
  };
  for (const char *method : {"drawPolygon", "fillPolygon"}) {
    for (const BadPolygon &c : cases) {
      SCOPED_TRACE(std::string(method) + " npoints=" + std::to_string(c.npoints));
      vm::call(g_, method, "([I[II)V", newIntArray(c.xs), newIntArray(c.ys), c.npoints);
      EXPECT_EQ(takeException(), c.exception);
      EXPECT_EQ(canvas_->countOf(kRed), 0u);
    }
    // One point fits the ys array, so only the null xs can be what raises.
    vm::call(g_, method, "([I[II)V", static_cast<HObject *>(nullptr), newIntArray({1}), 1);
    EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  }
}

// The buffer outlives a call and is extended only when a polygon has more points than it holds, so
// the order of the calls below matters.
TEST_F(Primitives, ThePointsBufferGrowsOnlyForLargerPolygons) {
  // The trace of one polygon of n points.
  auto polygon = [&](int32_t n) {
    std::vector<int32_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      // The points repeat within a patch of 7 by 5 pels, which keeps a polygon of any length on
      // the canvas.
      xs[static_cast<size_t>(i)] = 20 + i % 7;
      ys[static_cast<size_t>(i)] = 20 + i % 5;
    }
    kovaz::test::Capture capture(AWT_MASK_NATIVE);
    vm::call(g_, "fillPolygon", "([I[II)V", newIntArray(xs), newIntArray(ys), n);
    EXPECT_EQ(takeException(), "");
    return capture.text();
  };
  const std::string grown = "Points memory block extended to";
  // Larger than any polygon of the other tests.
  EXPECT_NE(polygon(5000).find(grown + " 5000 entries"), std::string::npos);
  // 4000 and a second 5000 fit in the block already extended to 5000; 5001 is the first count
  // beyond it.
  EXPECT_EQ(polygon(4000).find(grown), std::string::npos);
  EXPECT_EQ(polygon(5000).find(grown), std::string::npos);
  EXPECT_NE(polygon(5001).find(grown + " 5001 entries"), std::string::npos);
}

}  // namespace
}  // namespace graphics_test
