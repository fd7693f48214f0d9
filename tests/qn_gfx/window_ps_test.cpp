// Spaces on windows: drawing into the screen, clipped to the window's
// visible region as it is at each primitive, to the paint region and to
// the space's clip region; the bridge functions of the window manager.
#include <gtest/gtest.h>

#include "canvas.h"
#include "fake_window_manager.h"
#include "gfx_test_access.h"
#include "ps_bridge.h"

using qn::gfx::Rect;
using qn::gfx::Region;

namespace {

constexpr HWND kWindow = 0x5001;

// Gives each test a fresh 40 by 30 screen with one window of 8 by 6 pels at (10, 5), so window pel
// (x, y) is screen pel (x + 10, y + 5). The empty Region() stands for a window that nothing
// covers.
class WindowSpace : public testing::Test {
 protected:
  void SetUp() override {
    screen = &fakewm::resetScreen(40, 30, 24);
    fakewm::setWindow(kWindow, fakewm::Window{10, 5, 8, 6, Region()});
  }
  // Puts back a 64 by 64 screen, so tests that run later do not meet this fixture's size.
  void TearDown() override { fakewm::resetScreen(64, 64, 24); }
  // Pels of the screen that are white, as a rectangle set.
  Region whitePels() const {
    // Built pel by pel from half-open unit squares, in screen coordinates, so a test can compare
    // the exact shape drawn, holes included, with an expected region.
    Region r;
    for (int y = 0; y < screen->height(); ++y)
      for (int x = 0; x < screen->width(); ++x)
        if (screen->rgbAt(x, y) == 0xFFFFFF) r.unite(Rect{x, y, x + 1, y + 1});
    return r;
  }
  void fillEverything(HPS hps) {
    // Switches the space to RGB mode first; in index mode 0xFFFFFF would not be taken as a colour.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(hps, 0xFFFFFF);
    // The box reaches far beyond the window on all sides, so what turns white is decided by
    // clipping alone.
    POINTL a{-100, -100}, b{100, 100};
    GpiMove(hps, &a);
    ASSERT_EQ(GpiBox(hps, DRO_OUTLINEFILL, &b, 0, 0), GPI_OK);
  }
  // Not owned; SetUp points it at the fake window manager's current screen for each test.
  qn::gfx::Surface *screen = nullptr;
};

TEST_F(WindowSpace, DrawsOnlyIntoTheVisibleRegionAtTheWindowsPlace) {
  Region visible(Rect{0, 0, 8, 6});
  visible.subtract(Rect{2, 2, 4, 4});  // a sibling covers this part
  fakewm::setVisible(kWindow, visible);
  HPS hps = qn::gfx::createWindowPS(kWindow, nullptr);
  ASSERT_NE(hps, 0u);
  fillEverything(hps);
  Region expected = visible;
  // The visible region is in window coordinates and the screen is not: the hole at (2, 2) to (4,
  // 4) appears at (12, 7) to (14, 9).
  expected.offset(10, 5);
  EXPECT_EQ(whitePels(), expected);
  POINTL p{0, 0};
  EXPECT_EQ(GpiQueryPel(hps, &p), 0xFFFFFF);  // window coordinates
  EXPECT_TRUE(qn::gfx::releaseWindowPS(hps));
  EXPECT_FALSE(qn::gfx::releaseWindowPS(hps));
}

TEST_F(WindowSpace, FollowsLayoutChangesAndCachesOtherwise) {
  HPS hps = qn::gfx::createWindowPS(kWindow, nullptr);
  fillEverything(hps);
  // Counted after the first fill, which may have to ask for the window's place; the five fills
  // that follow must add nothing.
  int calls = fakewm::drawInfoCalls();
  for (int i = 0; i < 5; ++i) fillEverything(hps);
  EXPECT_EQ(fakewm::drawInfoCalls(), calls);  // same layout: clip cached
  // Clears the white left at the old place, so that the next check sees only what is drawn after
  // the move.
  screen->fill(0);
  fakewm::setWindow(kWindow, fakewm::Window{0, 0, 3, 2, Region()});
  fillEverything(hps);
  EXPECT_EQ(whitePels(), Region(Rect{0, 0, 3, 2}));
  qn::gfx::releaseWindowPS(hps);
}

TEST_F(WindowSpace, PaintRegionAndClipRegionNarrowFurther) {
  Region paint(Rect{0, 0, 4, 6});
  HPS hps = qn::gfx::createWindowPS(kWindow, &paint);
  RECTL rc{2, 1, 8, 3};
  HRGN clip = GpiCreateRegion(hps, 1, &rc);
  GpiSetClipRegion(hps, clip, nullptr);
  fillEverything(hps);
  // Paint region and clip region meet in (2, 1) to (4, 3); the window's offset (10, 5) makes that
  // (12, 6) to (14, 8).
  EXPECT_EQ(whitePels(), Region(Rect{12, 6, 14, 8}));
  GpiSetClipRegion(hps, 0, nullptr);
  GpiDestroyRegion(hps, clip);
  qn::gfx::releaseWindowPS(hps);
}

TEST_F(WindowSpace, FillRectPSOverpaintsWhateverTheMix) {
  HPS hps = qn::gfx::createWindowPS(kWindow, nullptr);
  GpiSetMix(hps, FM_XOR);
  RECTL r{1, 1, 3, 2};
  EXPECT_TRUE(qn::gfx::fillRectPS(hps, r, SYSCLR_WINDOW));
  // Filling twice tells the two behaviours apart: if the XOR mix were applied, the second fill
  // would undo the first and leave no white.
  EXPECT_TRUE(qn::gfx::fillRectPS(hps, r, SYSCLR_WINDOW));
  EXPECT_EQ(whitePels(), Region(Rect{11, 6, 13, 7}));
  EXPECT_FALSE(qn::gfx::fillRectPS(hps, r, 0x123456));  // index mode: not a colour
  qn::gfx::releaseWindowPS(hps);
}

TEST_F(WindowSpace, DeadWindowFailsCleanly) {
  HPS hps = qn::gfx::createWindowPS(kWindow, nullptr);
  HDC hdc = GpiQueryDevice(hps);
  EXPECT_EQ(hdc, qn::gfx::windowDC(kWindow));
  // The window manager forgets the window first, then tells the graphics side. The space's handle
  // outlives both steps: drawing on it fails with a device error, but it can still be released.
  fakewm::removeWindow(kWindow);
  qn::gfx::windowDestroyed(kWindow);
  POINTL p{1, 1};
  EXPECT_EQ(GpiLine(hps, &p), GPI_ERROR);
  EXPECT_EQ(testing_gfx::lastError(), QNERR_DEVICE_GONE);
  LONG caps[1];
  EXPECT_FALSE(DevQueryCaps(hdc, CAPS_WIDTH, 1, caps));
  EXPECT_TRUE(qn::gfx::releaseWindowPS(hps));
  EXPECT_EQ(qn::gfx::createWindowPS(kWindow, nullptr), 0u);
}

TEST_F(WindowSpace, ScrollScreenMovesPelsWithinTheClip) {
  screen->fillRect(Rect{2, 2, 4, 4}, 0xFFFFFF);
  Region clip(Rect{0, 0, 40, 30});
  clip.subtract(Rect{6, 3, 7, 4});
  qn::gfx::scrollScreen(Rect{2, 2, 4, 4}, 3, 1, clip);
  // The square's copy lands at (5, 3) to (7, 5), except pel (6, 3), which the clip leaves out. The
  // source stays white, since scrolling does not clear what it uncovers.
  Region expected(Rect{2, 2, 4, 4});
  expected.unite(Rect{5, 3, 7, 5});
  expected.subtract(Rect{6, 3, 7, 4});
  EXPECT_EQ(whitePels(), expected);
}

TEST_F(WindowSpace, RegionHandlesForTheWindowManager) {
  RECTL r{0, 0, 2, 2};
  HRGN h = GpiCreateRegion(0, 1, &r);
  Region got;
  ASSERT_TRUE(qn::gfx::regionOfHandle(h, &got));
  EXPECT_EQ(got, Region(Rect{0, 0, 2, 2}));
  // Replaces the contents behind the same handle, so the box query below must see the new
  // rectangle, with its exclusive top edge at 9.
  ASSERT_TRUE(qn::gfx::setRegionOfHandle(h, Region(Rect{5, 5, 6, 9})));
  RECTL box;
  EXPECT_EQ(GpiQueryRegionBox(0, h, &box), RGN_RECT);
  EXPECT_EQ(box.yTop, 9);
  GpiDestroyRegion(0, h);
  EXPECT_FALSE(qn::gfx::regionOfHandle(h, &got));
}

TEST_F(WindowSpace, DesktopContextAnswersTheScreen) {
  HDC hdc = qn::gfx::windowDC(HWND_DESKTOP);
  LONG caps[CAPS_COUNT];
  ASSERT_TRUE(DevQueryCaps(hdc, 0, CAPS_COUNT, caps));
  EXPECT_EQ(caps[CAPS_WIDTH], 40);
  EXPECT_EQ(caps[CAPS_HEIGHT], 30);
  // Pels per metre: 96 per inch divided by 0.0254 is 3779.5, rounded up.
  EXPECT_EQ(caps[CAPS_HORIZONTAL_RESOLUTION], 3780);
  EXPECT_EQ(caps[CAPS_VERTICAL_FONT_RES], 96);
  EXPECT_EQ(caps[CAPS_COLOR_BITCOUNT], 24);
  EXPECT_EQ(caps[CAPS_COLORS], 16777216);
  // Starting at the last entry and asking for two runs one past the end, and the whole query is
  // refused.
  EXPECT_FALSE(DevQueryCaps(hdc, CAPS_COUNT - 1, 2, caps));
  EXPECT_EQ(qn::gfx::windowDC(HWND_DESKTOP), hdc);
}

}  // namespace

namespace {

TEST_F(WindowSpace, BlitsBetweenWindowAndMemorySpaces) {
  constexpr HWND kOther = 0x5002;
  fakewm::setWindow(kOther, fakewm::Window{25, 5, 6, 6, Region()});
  HPS a = qn::gfx::createWindowPS(kWindow, nullptr), b = qn::gfx::createWindowPS(kOther, nullptr);
  screen->fillRect(Rect{10, 5, 12, 7}, 0xFFFFFF);  // window a's pels (0,0)-(1,1)
  // Target corners, then the source's origin, each in its own space's coordinates. The upper
  // corner is exclusive, so a 2 by 2 square is copied to (1, 1) and (2, 2), and (3, 3) stays
  // untouched.
  POINTL pts[3] = {{1, 1}, {3, 3}, {0, 0}};
  ASSERT_EQ(GpiBitBlt(b, a, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);  // screen to screen
  EXPECT_EQ(screen->rgbAt(26, 6), 0xFFFFFFu);
  EXPECT_EQ(screen->rgbAt(27, 7), 0xFFFFFFu);
  testing_gfx::Canvas mem(4, 4);
  ASSERT_EQ(GpiBitBlt(mem.ps, a, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);  // screen to memory
  EXPECT_EQ(mem.pel(2, 2), 0xFFFFFF);
  EXPECT_EQ(mem.pel(3, 3), 0);
  mem.clear(0x00FF00);
  // Target (4, 0) to (8, 4) in the window begins at screen pel (14, 5).
  POINTL back[3] = {{4, 0}, {8, 4}, {0, 0}};
  ASSERT_EQ(GpiBitBlt(a, mem.ps, 3, back, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);  // memory to screen
  EXPECT_EQ(screen->rgbAt(14, 5), 0x00FF00u);
  qn::gfx::releaseWindowPS(a);
  qn::gfx::releaseWindowPS(b);
}

}  // namespace
