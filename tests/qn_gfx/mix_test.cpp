// Mixes: FM_XOR works on device pixel values, so any figure drawn twice in
// XOR leaves the destination as it was, in every display depth.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "canvas.h"
#include "fake_window_manager.h"

using testing_gfx::Canvas;

namespace {

std::vector<LONG> snapshot(const Canvas &c) {
  std::vector<LONG> v;
  for (LONG y = 0; y < c.height; ++y)
    for (LONG x = 0; x < c.width; ++x) v.push_back(c.pel(x, y));
  return v;
}

void noise(const Canvas &c, uint32_t seed) {
  std::mt19937 rng(seed);
  for (LONG y = 0; y < c.height; ++y)
    for (LONG x = 0; x < c.width; ++x) {
      GpiSetColor(c.ps, static_cast<LONG>(rng() & 0xFFFFFF));
      POINTL p{x, y};
      GpiSetPel(c.ps, &p);
    }
}

// Every figure kind once, in the current colour and mix.
void figures(const Canvas &c) {
  c.move(1, 1);
  POINTL p{30, 17};
  GpiLine(c.ps, &p);
  POINTL poly[] = {{20, 3}, {5, 25}, {1, 1}};  // closes on its start: that pel must not cancel
  c.move(1, 1);
  GpiPolyLine(c.ps, 3, poly);
  c.move(3, 3);
  POINTL corner{28, 20};
  GpiBox(c.ps, DRO_OUTLINE, &corner, 8, 6);
  c.move(6, 6);
  POINTL corner2{18, 14};
  GpiBox(c.ps, DRO_OUTLINEFILL, &corner2, 4, 4);
  ARCPARAMS ap{20, 14, 0, 0};
  GpiSetArcParams(c.ps, &ap);
  POINTL centre{16, 14};
  GpiSetLineType(c.ps, LINETYPE_INVISIBLE);
  GpiPartialArc(c.ps, &centre, 0x8000, 0, 0);
  GpiSetLineType(c.ps, LINETYPE_SOLID);
  GpiPartialArc(c.ps, &centre, 0x8000, 0, 360 << 16);  // the 1-pel line to the start joins the arc
  c.move(centre.x, centre.y);
  GpiBeginArea(c.ps, BA_NOBOUNDARY);
  GpiPartialArc(c.ps, &centre, 0x8000, 30 << 16, 100 << 16);
  GpiLine(c.ps, &centre);
  GpiEndArea(c.ps);
  POINTL pel{2, 28};
  GpiSetPel(c.ps, &pel);
  POINTL tri[] = {{25, 5}, {31, 25}, {12, 28}};
  c.move(tri[0].x, tri[0].y);
  GpiBeginArea(c.ps, BA_ALTERNATE);
  GpiPolyLine(c.ps, 3, tri);
  GpiEndArea(c.ps);
  POINTL at{2, 10};
  GpiCharStringAt(c.ps, &at, 5, "Xo@g#");
}

class XorTwice : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { fakewm::resetScreen(64, 64, GetParam()); }
  void TearDown() override { fakewm::resetScreen(64, 64, 24); }
};

TEST_P(XorTwice, RestoresTheDestination) {
  Canvas c(32, 30);
  noise(c, 11);
  std::vector<LONG> before = snapshot(c);
  GpiSetColor(c.ps, 0x3366CC);
  GpiSetMix(c.ps, FM_XOR);
  figures(c);
  EXPECT_NE(snapshot(c), before);
  figures(c);
  EXPECT_EQ(snapshot(c), before);
}

TEST_P(XorTwice, ForegroundAndAlternationColourSwap) {
  // The library's XOR set-up: colour = fg XOR alt in device pixels; a pel
  // of fg becomes alt and back.
  Canvas c(4, 1);
  LONG fg = 0xC0C0C0, alt = 0x0000FF;
  GpiSetColor(c.ps, fg);
  POINTL p{0, 0};
  GpiSetPel(c.ps, &p);
  LONG shownFg = c.pel(0, 0);
  GpiSetColor(c.ps, alt);
  GpiSetMix(c.ps, FM_XOR);
  GpiSetPel(c.ps, &p);
  LONG x = c.pel(0, 0);  // the colour of fg XOR alt
  GpiSetMix(c.ps, FM_OVERPAINT);
  GpiSetColor(c.ps, fg);
  GpiSetPel(c.ps, &p);
  GpiSetColor(c.ps, x);
  GpiSetMix(c.ps, FM_XOR);
  GpiSetPel(c.ps, &p);
  EXPECT_EQ(c.pel(0, 0), GpiQueryRGBColor(c.ps, 0, alt));
  GpiSetPel(c.ps, &p);
  EXPECT_EQ(c.pel(0, 0), shownFg);
}

INSTANTIATE_TEST_SUITE_P(Depths, XorTwice, testing::Values(8, 16, 24));

}  // namespace

TEST(Mix, OrAndLeaveAloneInvert) {
  Canvas c(1, 1);
  POINTL p{0, 0};
  GpiSetColor(c.ps, 0x0F0F00);
  GpiSetPel(c.ps, &p);
  GpiSetColor(c.ps, 0x00F0F0);
  GpiSetMix(c.ps, FM_OR);
  GpiSetPel(c.ps, &p);
  EXPECT_EQ(c.pel(0, 0), 0x0FFFF0);
  GpiSetMix(c.ps, FM_AND);
  GpiSetPel(c.ps, &p);
  EXPECT_EQ(c.pel(0, 0), 0x00F0F0);
  GpiSetMix(c.ps, FM_LEAVEALONE);
  GpiSetColor(c.ps, 0);
  GpiSetPel(c.ps, &p);
  EXPECT_EQ(c.pel(0, 0), 0x00F0F0);
  GpiSetMix(c.ps, FM_INVERT);
  GpiSetPel(c.ps, &p);
  EXPECT_EQ(c.pel(0, 0), 0xFF0F0F);
  EXPECT_FALSE(GpiSetMix(c.ps, 999));
  EXPECT_EQ(GpiQueryMix(c.ps), FM_INVERT);
}
