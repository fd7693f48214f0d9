// Painting as a program sees it: a new window is painted through paint,
// repaint goes through update (which clears first unless overridden), and
// the graphics draw what they are told where they are told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "awt_support.hpp"

namespace awt_test {
namespace {

using ::testing::ElementsAre;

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
  awt::Canvas &canvas(awt::Rect r) {
    canvases_.emplace_back();
    awt::Canvas &c = canvases_.back();
    c.reshape(r);
    desktop.add(c);
    made_.push_back(c);
    return c;
  }

  awt::Desktop desktop;
  std::deque<awt::Canvas> canvases_;
  std::vector<awt::Component> made_;
};

TEST_F(PaintTest, NewCanvasIsPaintedByItsPaintHandler) {
  awt::Canvas c;
  c.on_paint([](awt::Graphics &g) {
    log().add("paint");
    g.set_color(awt::Color::red);
    g.fill_rect({10, 10, 30, 20});
  });
  c.reshape({100, 100, 200, 100});
  desktop.add(c);
  made_.push_back(c);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("paint"));
  EXPECT_EQ(pixel(c, 10, 10), 0xFF0000u);
  EXPECT_EQ(pixel(c, 39, 29), 0xFF0000u);
  EXPECT_EQ(pixel(c, 40, 30), 0xBFBFBFu);
  EXPECT_EQ(countOf(c, 0xFF0000u), 600u);
}

}  // namespace
}  // namespace awt_test
