// Painting as a program sees it: a new window is painted through paint,
// repaint goes through update (which clears first unless overridden), and
// the graphics draw what they are told where they are told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>

#include "awt_support.hpp"

namespace awt_test {
namespace {

using ::testing::ElementsAre;

// Puts canvases on a shown desktop, lets their handlers or a Graphics draw, and reads the result
// back as single pels and counts of a colour. canvas() installs the handlers before adding the
// canvas, settle() or sync() waits for the painting, and the log tells which handlers ran.
// TearDown removes the canvases that canvas() recorded, so one test's windows don't cover the next
// one's. DrawingTest builds on this with one white canvas and a Graphics for drawing outside
// paint.
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(up());
    ASSERT_TRUE(desktop.show());
    log().clear();
  }
  void TearDown() override {
    for (awt::Component &c : made_) desktop.remove(c);
    settle();
    log().clear();
  }
  // A canvas on the desktop at r, set up before it is shown (its first
  // paint may come at once).
  awt::Canvas &canvas(awt::Rect r, const std::function<void(awt::Canvas &)> &setUp = {}) {
    // A deque keeps earlier elements in place as it grows, so references handed out before stay
    // valid.
    canvases_.emplace_back();
    awt::Canvas &c = canvases_.back();
    c.reshape(r);
    if (setUp) setUp(c);
    desktop.add(c);
    made_.push_back(c);
    return c;
  }

  awt::Desktop desktop;
  std::deque<awt::Canvas> canvases_;
  std::vector<awt::Component> made_;
};

TEST_F(PaintTest, NewCanvasIsPaintedByItsPaintHandler) {
  awt::Canvas &c = canvas({100, 100, 200, 100}, [](awt::Canvas &made) {
    made.on_paint([](awt::Graphics &g) {
      log().add("paint");
      g.set_color(awt::Color::red);
      g.fill_rect({10, 10, 30, 20});
    });
  });
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("paint"));
  EXPECT_EQ(pixel(c, 10, 10), 0xFF0000u);
  EXPECT_EQ(pixel(c, 39, 29), 0xFF0000u);
  // The fill covers x 10 to 39 and y 10 to 29, so (40, 30) is the first pel past its corner and
  // keeps the default grey.
  EXPECT_EQ(pixel(c, 40, 30), 0xBFBFBFu);
  EXPECT_EQ(countOf(c, 0xFF0000u), 600u);
}

TEST_F(PaintTest, RepaintGoesThroughUpdateWhichClearsBeforePainting) {
  std::atomic<int> at{10};
  awt::Canvas &c = canvas({100, 100, 200, 100}, [&](awt::Canvas &made) {
    made.set_background(awt::Color::white);
    made.on_paint([&](awt::Graphics &g) {
      log().add("paint");
      g.set_color(awt::Color::red);
      g.fill_rect({at.load(), 10, 20, 20});
    });
  });
  settle();
  ASSERT_EQ(pixel(c, 15, 15), 0xFF0000u);
  log().clear();
  at = 100;
  // No update handler is set yet, so the default one clears and then calls paint: the square at 10
  // vanishes and only the one at 100 is left.
  c.repaint();
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("paint"));
  EXPECT_EQ(pixel(c, 15, 15), 0xFFFFFFu);  // cleared to the background
  EXPECT_EQ(pixel(c, 105, 15), 0xFF0000u);

  // An update handler of its own decides whether to clear: this one doesn't.
  c.on_update([&](awt::Graphics &g) {
    log().add("update");
    g.set_color(awt::Color::blue);
    g.fill_rect({at.load(), 50, 20, 20});
  });
  log().clear();
  at = 150;
  // The custom update replaces both the clearing and the call of paint, so "paint" isn't logged
  // and the red square at 100 survives.
  c.repaint({150, 50, 20, 20});
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("update"));
  EXPECT_EQ(pixel(c, 105, 15), 0xFF0000u);
  EXPECT_EQ(pixel(c, 155, 55), 0x0000FFu);
}

TEST_F(PaintTest, SyncWaitsForRepaintsThatPaintingAskedFor) {
  // Each paint asks for the next one, up to five: the callbacks make work
  // for the window system and it makes callbacks again.
  std::atomic<int> paints{0};
  // The handler repaints through this pointer because its first call may come before canvas() has
  // returned and c is bound.
  awt::Canvas *made = nullptr;
  awt::Canvas &c = canvas({100, 100, 200, 100}, [&](awt::Canvas &m) {
    made = &m;
    m.on_paint([&](awt::Graphics &g) {
      const int n = ++paints;
      g.set_color(awt::Color::red);
      g.fill_rect({10 * n, 10, 10, 10});
      if (n < 5) made->repaint();
    });
  });
  // Must not return after the first paint: the fifth fills x 50 to 59, where the pel at 55 is
  // read.
  ASSERT_TRUE(awt::Toolkit::sync());
  EXPECT_EQ(paints.load(), 5);
  EXPECT_EQ(pixel(c, 55, 15), 0xFF0000u);
}

TEST_F(PaintTest, AnAreaUncoveredAgainIsPaintedAgain) {
  awt::Canvas &below = canvas({100, 100, 200, 100}, [](awt::Canvas &made) {
    made.on_paint([](awt::Graphics &g) {
      log().add("below: paint");
      g.set_color(awt::Color::red);
      g.fill_rect({0, 0, 200, 100});
    });
  });
  settle();
  awt::Canvas above;
  above.reshape({150, 120, 60, 40});
  // Added without canvas(), so TearDown doesn't know it and the test removes it itself. It covers
  // x 50 to 109 and y 20 to 59 of the canvas below.
  desktop.add(above);
  settle();
  ASSERT_EQ(pixel(below, 60, 30), 0xBFBFBFu);  // covered: the canvas above's grey
  log().clear();
  desktop.remove(above);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("below: paint"));
  EXPECT_EQ(pixel(below, 60, 30), 0xFF0000u);
  EXPECT_EQ(countOf(below, 0xFF0000u), 200u * 100u);
}

class DrawingTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    c = &canvas({100, 100, 120, 80}, [](awt::Canvas &made) { made.set_background(awt::Color::white); });
    // Lets the first paint finish, as it would otherwise clear what a test draws directly.
    settle();
    g = c->graphics();
    ASSERT_TRUE(g);
  }
  void TearDown() override {
    // The Graphics is given up before the base class removes the canvas it draws on.
    g.dispose();
    PaintTest::TearDown();
  }
  awt::Canvas *c = nullptr;
  awt::Graphics g;
};

TEST_F(DrawingTest, AComponentsGraphicsDrawAtOnceInItsCoordinates) {
  g.set_color(awt::Color::blue);
  g.fill_rect({0, 0, 1, 1});
  // Both end points are drawn, so x 10 to 19 makes 10 pels, and 11 with the single one at the
  // origin.
  g.draw_line(10, 70, 19, 70);
  EXPECT_EQ(pixel(*c, 0, 0), 0x0000FFu);
  EXPECT_EQ(pixel(*c, 1, 1), 0xFFFFFFu);
  EXPECT_EQ(countOf(*c, 0x0000FFu), 1u + 10u);
  EXPECT_EQ(g.color(), awt::Color::blue);
}

TEST_F(DrawingTest, ACreatedGraphicsIsTranslatedAndClippedAndTheOriginalIsNot) {
  {
    awt::Graphics inner = g.create({20, 10, 30, 30});
    inner.set_color(awt::Color::red);
    // In inner's own coordinates this reaches far past every side, yet only the 30 by 30 clip is
    // filled, 900 pels. The clip bounds are expected in the component's coordinates, not inner's.
    inner.fill_rect({-50, -50, 200, 200});
    EXPECT_EQ(inner.clip_bounds(), (awt::Rect{20, 10, 30, 30}));
  }
  EXPECT_EQ(countOf(*c, 0xFF0000u), 900u);
  EXPECT_EQ(pixel(*c, 20, 10), 0xFF0000u);
  EXPECT_EQ(pixel(*c, 49, 39), 0xFF0000u);
  g.set_color(awt::Color::green);
  g.fill_rect({0, 0, 5, 5});  // the original draws everywhere still
  EXPECT_EQ(pixel(*c, 0, 0), 0x00FF00u);
}

TEST_F(DrawingTest, ClippingOnlyNarrows) {
  g.clip_rect({10, 10, 50, 50});
  // The clip becomes the overlap of both rectangles: x 40 to 59 and y 30 to 59, thus 20 by 30.
  g.clip_rect({40, 30, 100, 100});
  EXPECT_EQ(g.clip_bounds(), (awt::Rect{40, 30, 20, 30}));
  g.set_color(awt::Color::red);
  g.fill_rect({0, 0, 120, 80});
  EXPECT_EQ(countOf(*c, 0xFF0000u), 20u * 30u);
}

TEST_F(DrawingTest, XorDrawingTwiceLeavesThePelsAsTheyWere) {
  g.set_color(awt::Color::green);
  g.fill_rect({0, 0, 120, 80});
  g.set_color(awt::Color::blue);
  g.set_xor_mode(awt::Color::green);
  // Each pel is combined with both colours: 00FF00 ^ 0000FF ^ 00FF00 gives 0000FF, and the same
  // step applied to blue gives green back.
  g.fill_rect({10, 10, 20, 20});
  EXPECT_EQ(pixel(*c, 15, 15), 0x0000FFu);  // green turns into blue
  g.fill_rect({10, 10, 20, 20});
  EXPECT_EQ(countOf(*c, 0x00FF00u), 120u * 80u);
  g.set_paint_mode();
  g.fill_rect({0, 0, 2, 2});
  EXPECT_EQ(pixel(*c, 0, 0), 0x0000FFu);
}

TEST_F(DrawingTest, CopyAreaCopiesThePelsByTheDistance) {
  g.set_color(awt::Color::red);
  g.fill_rect({0, 0, 10, 10});
  g.copy_area({0, 0, 10, 10}, 50, 20);
  settle();
  // The source stays, so its 100 pels and the 100 copied ones are counted.
  EXPECT_EQ(countOf(*c, 0xFF0000u), 200u);
  EXPECT_EQ(pixel(*c, 50, 20), 0xFF0000u);
  EXPECT_EQ(pixel(*c, 59, 29), 0xFF0000u);
}

TEST_F(DrawingTest, TextIsDrawnAsWideAsItsMetricsSay) {
  const awt::Font font("Helvetica", awt::FontStyle::Bold, 18);
  g.set_font(font);
  g.set_color(awt::Color::black);
  const awt::FontMetrics fm = g.font_metrics();
  EXPECT_EQ(fm.height(), fm.ascent() + fm.descent() + fm.leading());
  // The y given is the baseline, which is why the lower bound checked below is 40 plus the
  // descent.
  const int drawn = g.draw_string_width("AWT", 5, 40);
  EXPECT_EQ(drawn, fm.string_width("AWT"));
  EXPECT_GT(drawn, 20);
  EXPECT_GT(countOf(*c, 0x000000u), 50u);
  // Nothing of it lies right of its width or below the descent.
  for (int y = 0; y < 80; ++y)
    for (int x = 5 + drawn + 1; x < 120; ++x) ASSERT_NE(pixel(*c, x, y), 0u) << x << "," << y;
  for (int y = 40 + fm.descent() + 1; y < 80; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_NE(pixel(*c, x, y), 0u) << x << "," << y;
}

TEST(ValuesTest, ColoursAndFontsAreOneJavaObjectPerValue) {
  ASSERT_TRUE(up());
  // Comparing handles tests for the same Java object, not just for equal values.
  EXPECT_EQ(awt::Color(1, 2, 3).handle(), awt::Color::from_rgb(0x010203).handle());
  EXPECT_NE(awt::Color(1, 2, 3).handle(), awt::Color(1, 2, 4).handle());
  const awt::Font a("TimesRoman", awt::FontStyle::Italic, 20);
  EXPECT_EQ(a.handle(), awt::Font("TimesRoman", awt::FontStyle::Italic, 20).handle());
  EXPECT_EQ(a.name(), "TimesRoman");
  EXPECT_EQ(a.style(), awt::FontStyle::Italic);
  EXPECT_EQ(a.size(), 20);
  EXPECT_EQ(awt::Color(0x12, 0x34, 0x56).rgb(), 0x123456u);
}

}  // namespace
}  // namespace awt_test
