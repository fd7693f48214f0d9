// The screen interface: size and depth, changed rectangles, the pointer, and
// copies taken from another thread while windows draw.
#include <atomic>
#include <thread>

#include "qn/qn_gpi.h"
#include "qn/qn_screen.h"
#include "support.h"

namespace qntest {
namespace {

using ScreenTest = QnTest;
using qn::screen::Area;

// Shared edges count as inside, so an area contains itself. The sums are 32-bit, so this is for
// areas near the screen, not for the extreme ones the clipping test uses.
bool contains(const Area &outer, const Area &inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The bounding box of the areas.
Area boundsOf(const std::vector<Area> &areas) {
  // Without this, the starting extremes would go into the subtraction at the end and overflow. The
  // empty area returned contains no area of real size, so a test that saw no damage fails.
  if (areas.empty()) return Area{};
  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const Area &a : areas) {
    x0 = std::min(x0, a.x);
    y0 = std::min(y0, a.y);
    // Right and bottom edges are exclusive: {0, 0, 5, 5} and {10, 0, 5, 5} give {0, 0, 15, 5}.
    x1 = std::max(x1, a.x + a.width);
    y1 = std::max(y1, a.y + a.height);
  }
  return Area{x0, y0, x1 - x0, y1 - y0};
}

void fillWindow(HWND hwnd, RECTL r, LONG rgb) {
  const HPS hps = WinGetPS(hwnd);
  // Switches the presentation space to RGB colours; otherwise WinFillRect would take rgb as an
  // index into the colour table.
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &r, rgb);
  WinReleasePS(hps);
}

TEST_F(ScreenTest, InfoGivesTheSizeAndDepthOfTheDesktop) {
  EXPECT_EQ(qn::screen::info().width, 1024);
  EXPECT_EQ(qn::screen::info().height, 768);
  EXPECT_EQ(qn::screen::info().bitCount, 24);
  qn::config::DesktopConfig cfg = defaultConfig();
  cfg.width = 640;
  cfg.height = 480;
  cfg.bitCount = 8;
  // Has to exist before the reset, or it would miss the report of it.
  qn::screen::DamageCollector changes;
  ASSERT_TRUE(qn::config::reset_desktop(cfg));
  EXPECT_TRUE(changes.take().reset);
  const qn::screen::Info info = qn::screen::info();
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.height, 480);
  EXPECT_EQ(info.bitCount, 8);
}

TEST_F(ScreenTest, DrawingReportsTheRectanglesItChangedAndCopiesShowThem) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 100, 200, 60, 40);
  // Lets the window's first painting finish before the collector starts, so that the areas
  // gathered come from the fill alone.
  ASSERT_TRUE(ui.waitIdle());
  qn::screen::DamageCollector changes;
  ui.run([&] { fillWindow(w, RECTL{10, 5, 30, 25}, 0xFF0000); });
  const std::vector<Area> areas = changes.take().areas;
  ASSERT_FALSE(areas.empty());
  const Area window{100, 200, 60, 40};
  for (const Area &a : areas) EXPECT_TRUE(contains(window, a)) << a.x << "," << a.y;
  // The fill starts at 100 + 10, 200 + 5 on the screen and is 20 x 20. It may be reported in
  // several pieces or with some margin, so only the box around them has to cover it, while each
  // piece must stay in the window.
  EXPECT_TRUE(contains(boundsOf(areas), Area{110, 205, 20, 20}));

  std::vector<uint32_t> pels;
  Area copied;
  // The copy begins two pels left of and above the fill and ends two beyond it. A pel is at row *
  // 24 + column, so the fill takes rows and columns 2 to 21 and its corners are pels 50 and 525.
  ASSERT_TRUE(qn::screen::copy_rgb(Area{108, 203, 24, 24}, pels, &copied));
  EXPECT_EQ(copied, (Area{108, 203, 24, 24}));
  ASSERT_EQ(pels.size(), 24u * 24u);
  // Top row first: the top two rows and the bottom two are outside the fill.
  EXPECT_NE(pels[0], 0xFF0000u);
  EXPECT_EQ(pels[2 * 24 + 2], 0xFF0000u);
  EXPECT_EQ(pels[21 * 24 + 21], 0xFF0000u);
  EXPECT_NE(pels[23 * 24 + 23], 0xFF0000u);
  EXPECT_EQ(pels[2 * 24 + 2], qn::test::screen_pixel(110, 224));
}

TEST_F(ScreenTest, AWindowThatGoesReportsTheDesktopItUncovers) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 300, 300, 50, 50);
  ASSERT_TRUE(ui.waitIdle());
  qn::screen::DamageCollector changes;
  ui.run([&] { WinDestroyWindow(w); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(contains(boundsOf(changes.take().areas), Area{300, 300, 50, 50}));
}

TEST_F(ScreenTest, CopiesAreClippedToTheScreen) {
  struct Case {
    Area asked;
    bool met;
    Area copied;
  };
  // The first row spans -10 to 10 across and -10 to 20 down, which leaves 10 x 20; the second
  // leaves 1024 - 1020 = 4 by 768 - 760 = 8. Column 1024 is the first one off the screen. In the
  // INT32_MAX row, position plus size does not fit in 32 bits, so it must not wrap round into the
  // screen; the INT32_MIN row ends at -1.
  const Case cases[] = {
      {{-10, -10, 20, 30}, true, {0, 0, 10, 20}},
      {{1020, 760, 100, 100}, true, {1020, 760, 4, 8}},
      {{0, 0, 1024, 768}, true, {0, 0, 1024, 768}},
      {{1024, 0, 5, 5}, false, {}},
      {{5, 5, 0, 5}, false, {}},
      {{INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX}, false, {}},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false, {}},
  };
  for (const Case &c : cases) {
    std::vector<uint32_t> pels;
    Area copied;
    EXPECT_EQ(qn::screen::copy_rgb(c.asked, pels, &copied), c.met) << c.asked.x << "," << c.asked.y;
    if (!c.met) continue;
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(pels.size(), static_cast<size_t>(copied.width) * static_cast<size_t>(copied.height));
  }
}

TEST_F(ScreenTest, PointerGivesPositionShapeAndHotSpotAndTellsOfChanges) {
  qn::screen::DamageCollector changes;
  qn::input::mouse_move(200, 150);
  EXPECT_TRUE(changes.take().pointerChanged);
  qn::screen::Pointer p = qn::screen::pointer();
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 150);
  EXPECT_EQ(p.shape, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  EXPECT_GT(p.image.cx, 0u);
  EXPECT_EQ(p.image.argb.size(), static_cast<size_t>(p.image.cx) * p.image.cy);

  UiThread ui;
  const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  ASSERT_TRUE(ui.run([&] { return WinSetPointer(HWND_DESKTOP, wait); }));
  // The take after the mouse move used up that change, so this one can only come from
  // WinSetPointer.
  EXPECT_TRUE(changes.take().pointerChanged);
  p = qn::screen::pointer();
  EXPECT_EQ(p.shape, wait);
  qn::test::PointerImage image;
  ASSERT_TRUE(qn::test::pointer_image(wait, &image));
  EXPECT_EQ(p.image.xHotspot, image.xHotspot);
  EXPECT_EQ(p.image.yHotspot, image.yHotspot);
  EXPECT_EQ(p.image.argb, image.argb);

  // Moving to where it already is changes nothing.
  qn::input::mouse_move(200, 150);
  EXPECT_FALSE(changes.take().pointerChanged);
}

TEST_F(ScreenTest, ACopyFromAnotherThreadIsNeverTornByADrawing) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 100);
  ASSERT_TRUE(ui.waitIdle());
  qn::screen::DamageCollector changes;
  std::atomic<bool> drawing{true};
  // Each fill covers the whole copied area with one colour, so in an untorn copy every pel equals
  // the first. A copy taken halfway through a fill would hold two colours.
  std::thread viewer([&] {
    std::vector<uint32_t> pels;
    int torn = 0;
    while (drawing.load()) {
      if (!changes.wait(10000)) break;
      (void)changes.take();
      if (!qn::screen::copy_rgb(Area{0, 0, 200, 100}, pels)) continue;
      for (uint32_t pel : pels) {
        if (pel != pels[0]) ++torn;
      }
    }
    EXPECT_EQ(torn, 0);
  });
  ui.run([&] {
    // Blue and green alternate, so each fill changes every pel and a mixture with the one before
    // would show.
    for (int i = 0; i < 200; ++i) fillWindow(w, RECTL{0, 0, 200, 100}, i % 2 ? 0x00FF00 : 0x0000FF);
  });
  // The flag must drop before the last fill. The viewer may be blocked in wait, and this fill
  // gives it the damage that wakes it to see the flag. The other way round, it could use up the
  // damage, still find the flag set, and wait again until the time runs out.
  drawing = false;
  ui.run([&] { fillWindow(w, RECTL{0, 0, 200, 100}, 0xFFFFFF); });
  viewer.join();
}

TEST_F(ScreenTest, ARemovedObserverHearsNothingMore) {
  struct Counter : qn::screen::Observer {
    int damages = 0;
    void damaged(const Area &) override { ++damages; }
  } counter;
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 20, 20);
  ASSERT_TRUE(ui.waitIdle());
  qn::screen::add_observer(&counter);
  ui.run([&] { fillWindow(w, RECTL{0, 0, 5, 5}, 0xFF0000); });
  // Reading the count here relies on damage being reported before ui.run returns.
  const int seen = counter.damages;
  EXPECT_GT(seen, 0);
  // The counter is a local that was registered by address, so it must be removed before the test
  // ends.
  qn::screen::remove_observer(&counter);
  ui.run([&] { fillWindow(w, RECTL{0, 0, 5, 5}, 0x00FF00); });
  EXPECT_EQ(counter.damages, seen);
}

}  // namespace
}  // namespace qntest
