// Java ints wrap: drawing and placing at the ends of their range neither
// crashes nor stops the system from drawing and placing afterwards.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <memory>

#include "awt_support.hpp"

namespace awt_test {
namespace {

constexpr int kMin = INT_MIN;
constexpr int kMax = INT_MAX;

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct Drawing {
  const char *name;
  std::function<void(awt::Graphics &)> draw;
};
// GoogleTest finds this by the namespace of Drawing and prints the name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const Drawing &d, std::ostream *os) { *os << d.name; }

// The cases aim at different sums and negations that leave the range of an int. The results given
// below are those of 32-bit wrapping.
const Drawing kDrawings[] = {
    {"FillAtMinY",
     [](awt::Graphics &g) {
       // kMin has no positive counterpart: negated, it wraps to kMin again, which matters wherever
       // y is turned over between top-left and bottom-left coordinates.
       g.fill_rect({0, kMin, 10, 10});
     }},
    {"FillAtMaxY",
     [](awt::Graphics &g) {
       // The lower edge, kMax+10, wraps to kMin+9, far above the upper one.
       g.fill_rect({0, kMax, 10, 10});
     }},
    {"FillAtMinX",
     [](awt::Graphics &g) {
       g.fill_rect({kMin, 0, 10, 10});
     }},
    {"FillOfMaxSize",
     [](awt::Graphics &g) {
       // Position plus size is kMax+kMax, which wraps to -2.
       g.fill_rect({kMax, kMax, kMax, kMax});
     }},
    {"FillOfMinSize",
     [](awt::Graphics &g) {
       // Here kMin+kMin wraps to 0, and the size is negative as well.
       g.fill_rect({kMin, kMin, kMin, kMin});
     }},
    {"ClearAtMinY",
     [](awt::Graphics &g) {
       g.clear_rect({0, kMin, kMax, kMax});
     }},
    {"RectAtMax",
     [](awt::Graphics &g) {
       g.draw_rect({kMax, kMax, kMax, kMax});
     }},
    {"LineAcrossTheRange", [](awt::Graphics &g) { g.draw_line(kMin, kMin, kMax, kMax); }},
    {"OvalAtMin",
     [](awt::Graphics &g) {
       g.draw_oval({kMin, kMin, kMax, kMax});
     }},
    {"ArcAtMax",
     [](awt::Graphics &g) {
       g.fill_arc({kMax, kMax, kMax, kMax}, kMin, kMax);
     }},
    {"RoundRectAtMin",
     [](awt::Graphics &g) {
       g.fill_round_rect({kMin, kMin, kMax, kMax}, kMax, kMin);
     }},
    {"StringAtMin", [](awt::Graphics &g) { g.draw_string("wrap", kMin, kMin); }},
    {"TranslatedTwiceByMax",
     [](awt::Graphics &g) {
       // The two translations add up to -2, so the rectangle starts at kMax-2 and its far edge
       // wraps once more.
       g.translate(kMax, kMax);
       g.translate(kMax, kMax);
       g.fill_rect({kMax, kMax, 10, 10});
     }},
    {"ClippedAtMin",
     [](awt::Graphics &g) {
       // The clip's far edge is kMin+kMax = -1, so the rectangle filled at 0,0 lies just outside
       // it.
       g.clip_rect({kMin, kMin, kMax, kMax});
       g.fill_rect({0, 0, 10, 10});
     }},
    {"CopiedByMin",
     [](awt::Graphics &g) {
       g.copy_area({0, 0, 10, 10}, kMin, kMin);
     }},
    {"CopiedFromMax",
     [](awt::Graphics &g) {
       g.copy_area({kMax, kMax, kMax, kMax}, kMax, kMax);
     }},
    {"PolygonAcrossTheRange",
     [](awt::Graphics &g) {
       const awt::Point points[] = {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMin}};
       g.fill_polygon(points);
     }},
};

class ExtremeDrawing : public ::testing::TestWithParam<Drawing> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(up());
    ASSERT_TRUE(desktop.show());
    canvas.reshape({100, 100, 120, 80});
    // White makes a pixel that was not drawn on clearly different from the blue and red of the
    // test.
    canvas.set_background(awt::Color::white);
    desktop.add(canvas);
    settle();
  }
  void TearDown() override {
    desktop.remove(canvas);
    settle();
  }
  awt::Desktop desktop;
  awt::Canvas canvas;
};

// The extreme drawing itself is not compared with anything; what is checked is that an ordinary
// fill after it lands exactly where it should.
TEST_P(ExtremeDrawing, DrawsNothingWrongAndTheNextDrawingIsRight) {
  {
    // The block ends this graphics before the next is made, so the translation or clip a case has
    // set belongs to an object that is gone.
    awt::Graphics g = canvas.graphics();
    ASSERT_TRUE(g);
    g.set_color(awt::Color::red);
    GetParam().draw(g);
  }
  settle();
  awt::Graphics g = canvas.graphics();
  g.set_color(awt::Color::blue);
  g.fill_rect({20, 20, 10, 10});
  settle();
  // A fill of 10 from 20 covers 20 to 29, so 29,29 is its last pixel and 30,30 the first one
  // outside.
  EXPECT_EQ(pixel(canvas, 20, 20), 0x0000FFu);
  EXPECT_EQ(pixel(canvas, 29, 29), 0x0000FFu);
  EXPECT_EQ(pixel(canvas, 30, 30) == 0x0000FFu, false);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeDrawing, ::testing::ValuesIn(kDrawings),
                         [](const ::testing::TestParamInfo<Drawing> &test) {
                           return std::string(test.param.name);
                         });

// Placing components at the ends of the range, then back where they can be
// seen.
class ExtremePlacing : public ::testing::TestWithParam<awt::Rect> {};

TEST_P(ExtremePlacing, ACanvasIsPlacedAndPlacedBack) {
  ASSERT_TRUE(up());
  awt::Desktop desktop;
  ASSERT_TRUE(desktop.show());
  awt::Canvas canvas;
  canvas.reshape({100, 100, 50, 40});
  canvas.on_paint([](awt::Graphics &g) {
    g.set_color(awt::Color::red);
    g.fill_rect({0, 0, 50, 40});
  });
  desktop.add(canvas);
  settle();
  // settle() between the placements lets the extreme bounds take effect before they are replaced.
  canvas.reshape(GetParam());
  settle();
  canvas.reshape({100, 100, 50, 40});
  canvas.repaint();
  settle();
  EXPECT_EQ(pixel(canvas, 10, 10), 0xFF0000u);
  desktop.remove(canvas);
  settle();
}

TEST_P(ExtremePlacing, AFrameIsPlacedAndPlacedBack) {
  ASSERT_TRUE(up());
  awt::Frame frame("Extreme");
  frame.reshape({100, 80, 200, 150});
  const awt::Status s = frame.show();
  // Only a missing native method, which Java reports as UnsatisfiedLinkError, skips the test; a
  // show() that fails for another reason fails it below.
  if (!s && s.error.find("UnsatisfiedLinkError") != std::string::npos) GTEST_SKIP() << s.error;
  ASSERT_TRUE(s) << s.error;
  settle();
  frame.reshape(GetParam());
  settle();
  frame.reshape({100, 80, 200, 150});
  settle();
  // The frame must come back to exactly the bounds asked for, with nothing left over from the
  // extreme ones.
  EXPECT_EQ(frame.bounds(), (awt::Rect{100, 80, 200, 150}));
  frame.dispose();
  settle();
}

// Both tests above run with each rectangle: positions at the ends of the range, far edges that
// wrap (kMax+10) or end at -1 (kMin+kMax), and a negative size.
INSTANTIATE_TEST_SUITE_P(Cases, ExtremePlacing,
                         ::testing::Values(awt::Rect{0, kMin, 10, 10}, awt::Rect{kMin, 0, 10, 10},
                                           awt::Rect{kMax, kMax, 10, 10}, awt::Rect{kMin, kMin, kMax, kMax},
                                           awt::Rect{kMax, kMax, kMax, kMax}, awt::Rect{0, 0, kMin, kMin}));

}  // namespace
}  // namespace awt_test
