// Invalid regions and WM_PAINT, painting clipped to the invalid area and to
// the visible region, scrolling, erasing, screen depths and screenshots.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "qn/qn_gpi.h"
#include "support.h"

namespace qntest {
namespace {

// Colours are written as 0xRRGGBB, the form that the LCOLF_RGB colour table lets WinFillRect take
// directly.
constexpr ULONG kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

using PaintTest = QnTest;

// Paints every WM_PAINT of the window in one colour over its whole
// rectangle (the space clips to what may be painted) and remembers the
// rectangle WinBeginPaint gave.
struct SolidPainter {
  // The hook reads this at each paint, so a test can change it between paints to tell a fresh
  // paint from old pels. Tests do so while the ui thread is idle.
  ULONG rgb;
  RECTL lastPaint{};
  int paints = 0;
  Hook hook;
  // Declared after hook and therefore destroyed before it, so the reset happens while the function
  // it concerns still exists.
  HookReset reset;
  SolidPainter(UiThread &ui, HWND hwnd, ULONG colour) : rgb(colour), reset(ui, hwnd) {
    // The lambda keeps this, and the window is given the address of hook, so a painter must stay
    // where it was built and must not be copied or moved.
    hook = [this](const Received &r) -> MRESULT {
      if (r.msg != WM_PAINT) return nullptr;
      const HPS hps = WinBeginPaint(r.hwnd, 0, &lastPaint);
      // Switches the space to RGB values. Without it the colour passed to WinFillRect would be
      // taken as an index into the default colour table.
      GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
      RECTL all;
      WinQueryWindowRect(r.hwnd, &all);
      WinFillRect(hps, &all, static_cast<LONG>(rgb));
      // The pair of WinBeginPaint and WinEndPaint is what makes the window valid again. Without it
      // WM_PAINT would keep coming and waitIdle could not settle.
      WinEndPaint(hps);
      ++paints;
      return nullptr;
    };
    ui.setHook(hwnd, &hook);
  }
};

// Coordinates are those of the screen, with y counted upwards from the bottom edge.
ULONG pel(LONG x, LONG y) { return qn::test::screen_pixel(x, y); }

TEST_F(PaintTest, NewWindowIsPaintedWhenNothingElseIsQueued) {
  UiThread ui;
  // Created hidden so the painter is in place before anything is invalid.
  const HWND w = ui.createWindow(HWND_DESKTOP, 100, 100, 50, 40, 0);
  SolidPainter painter(ui, w, kRed);
  // Showing and posting happen in one task, so the loop can fetch nothing in between. The window
  // is invalid before either message is posted, and WM_PAINT still has to come last.
  ui.run([&] {
    WinShowWindow(w, TRUE);
    WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
    WinPostMsg(w, WM_USER + 2, nullptr, nullptr);
  });
  ASSERT_TRUE(ui.waitIdle());
  std::vector<ULONG> order;
  for (const QMSG &q : ui.gotMessages()) {
    if (q.hwnd == w) order.push_back(q.msg);
  }
  EXPECT_EQ(order, (std::vector<ULONG>{WM_USER + 1, WM_USER + 2, WM_PAINT}));
  EXPECT_EQ(painter.paints, 1);
  // The window covers x 100 to 149 and y 100 to 139. The checks take two opposite corners inside
  // it, then the columns 150 and 99 just outside.
  EXPECT_EQ(pel(100, 100), kRed);
  EXPECT_EQ(pel(149, 139), kRed);
  EXPECT_EQ(pel(150, 100), qn::config::current().desktopColor);
  EXPECT_EQ(pel(99, 100), qn::config::current().desktopColor);
}

TEST_F(PaintTest, BeginPaintClipsToTheInvalidArea) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 100, 0);
  SolidPainter painter(ui, w, kBlue);
  ui.run([&] { WinShowWindow(w, TRUE); });
  ASSERT_TRUE(ui.waitIdle());
  painter.rgb = kGreen;
  // The left and bottom edges belong to a rectangle, the right and top edges do not, so this one
  // covers columns 10 to 29 and rows 20 to 24. The cases below probe both sides of those limits.
  RECTL r{10, 20, 30, 25};
  RECTL update{};
  // Invalidating and querying share one task, because the loop could paint the window between two
  // separate ones and leave no update rectangle to read.
  EXPECT_TRUE(ui.run([&] {
    WinInvalidateRect(w, &r, FALSE);
    return WinQueryUpdateRect(w, &update);
  }));
  EXPECT_EQ(update.xRight, 30);
  ASSERT_TRUE(ui.waitIdle());
  // Painting has emptied the update region, so the query now returns FALSE.
  EXPECT_FALSE(WinQueryUpdateRect(w, &update));
  EXPECT_EQ(painter.lastPaint.xLeft, 10);
  EXPECT_EQ(painter.lastPaint.yBottom, 20);
  EXPECT_EQ(painter.lastPaint.xRight, 30);
  EXPECT_EQ(painter.lastPaint.yTop, 25);
  struct Case {
    LONG x, y;
    ULONG rgb;
  } cases[] = {{10, 20, kGreen}, {29, 24, kGreen}, {30, 24, kBlue},
               {29, 25, kBlue},  {9, 20, kBlue},   {0, 0, kBlue}};
  for (const Case &c : cases) EXPECT_EQ(pel(c.x, c.y), c.rgb) << c.x << "," << c.y;
}

TEST_F(PaintTest, SiblingAboveIsNotPaintedOverAndChildrenOnlyWithoutClipChildren) {
  UiThread ui;
  // The two windows overlap in 50 to 99 in both directions, so (60, 60) lies in both and (40, 40)
  // in the lower one only. The child of the third window covers 310 to 329 by 10 to 29 on the
  // screen.
  const HWND lower = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 100, 0);
  const HWND upper = ui.createWindow(HWND_DESKTOP, 50, 50, 100, 100, 0);
  const HWND clipping = ui.createWindow(HWND_DESKTOP, 300, 0, 100, 100, WS_CLIPCHILDREN);
  const HWND inner = ui.createWindow(clipping, 10, 10, 20, 20, 0);
  SolidPainter pl(ui, lower, kRed), pu(ui, upper, kGreen), pc(ui, clipping, kBlue), pi(ui, inner, kWhite);
  ui.run([&] {
    for (HWND h : {lower, upper, clipping, inner}) WinShowWindow(h, TRUE);
  });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(pel(60, 60), kGreen);
  EXPECT_EQ(pel(40, 40), kRed);
  // Repainting all of the lower window leaves the upper one alone.
  ui.run([&] { WinInvalidateRect(lower, nullptr, TRUE); });
  ASSERT_TRUE(ui.waitIdle());
  // One paint from being shown and one from this invalidation. The painter fills its whole
  // rectangle, so only clipping to the visible region keeps (60, 60) green.
  EXPECT_EQ(pl.paints, 2);
  EXPECT_EQ(pel(60, 60), kGreen);
  // The clipping parent does not paint its child's pels.
  pi.rgb = kRed;
  ui.run([&] { WinInvalidateRect(clipping, nullptr, FALSE); });
  ASSERT_TRUE(ui.waitIdle());
  // The child's colour was changed to red but FALSE left it out of the invalidation. It is not
  // painted again and stays white, and the blue of the parent has not run over it either.
  EXPECT_EQ(pi.paints, 1);
  EXPECT_EQ(pel(315, 15), kWhite);
  EXPECT_EQ(pel(305, 5), kBlue);
  // Including the children repaints the child too.
  ui.run([&] { WinInvalidateRect(clipping, nullptr, TRUE); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(pel(315, 15), kRed);
}

TEST_F(PaintTest, HidingAWindowRepaintsWhatItCovered) {
  UiThread ui;
  const HWND lower = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 100, 0);
  const HWND upper = ui.createWindow(HWND_DESKTOP, 50, 50, 100, 100, 0);
  SolidPainter pl(ui, lower, kRed), pu(ui, upper, kGreen);
  ui.run([&] {
    WinShowWindow(lower, TRUE);
    WinShowWindow(upper, TRUE);
  });
  ASSERT_TRUE(ui.waitIdle());
  ui.run([&] { WinShowWindow(upper, FALSE); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(pel(60, 60), kRed);
  EXPECT_EQ(pel(120, 120), qn::config::current().desktopColor);
  // Only the part that was covered became invalid, so the paint rectangle starts at (50, 50) and
  // not at the window's own corner.
  EXPECT_EQ(pl.lastPaint.xLeft, 50);
  EXPECT_EQ(pl.lastPaint.yBottom, 50);
  // Moving the lower window leaves desktop where it was.
  ui.run([&] { WinSetWindowPos(lower, 0, 500, 0, 0, 0, SWP_MOVE); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(pel(10, 10), qn::config::current().desktopColor);
  EXPECT_EQ(pel(510, 10), kRed);
}

TEST_F(PaintTest, EraseBackgroundAnsweredTrueFillsWithTheWindowColour) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 40, 40, 0);
  Hook hook = [&](const Received &r) -> MRESULT {
    // TRUE asks for the background to be filled. The WM_PAINT branch draws nothing, so the white
    // pel found below can come only from that fill.
    if (r.msg == WM_ERASEBACKGROUND) return reinterpret_cast<MRESULT>(TRUE);
    if (r.msg == WM_PAINT) {
      RECTL rc;
      // The nested call begins and ends the paint at once, which validates the window without
      // drawing.
      WinEndPaint(WinBeginPaint(r.hwnd, 0, &rc));
    }
    return nullptr;
  };
  ui.setHook(w, &hook);
  const HookReset reset2(ui, w);
  ui.run([&] { WinShowWindow(w, TRUE); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(pel(20, 20), kWhite);
  EXPECT_EQ(Journal::instance().of(w, WM_ERASEBACKGROUND).size(), 1u);
}

TEST_F(PaintTest, ScrollMovesPelsAndInvalidatesWhatItUncovers) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 50, 0);
  // The child covers columns 60 to 69 and rows 10 to 19 of its parent, so it lies wholly in the
  // lower half and the first scroll passes above it.
  const HWND child = ui.createWindow(w, 60, 10, 10, 10, 0);
  // Left half red, right half green.
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg != WM_PAINT) return nullptr;
    RECTL rc;
    const HPS hps = WinBeginPaint(r.hwnd, 0, &rc);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL left{0, 0, 50, 50}, right{50, 0, 100, 50};
    WinFillRect(hps, &left, static_cast<LONG>(kRed));
    WinFillRect(hps, &right, static_cast<LONG>(kGreen));
    WinEndPaint(hps);
    return nullptr;
  };
  ui.setHook(w, &hook);
  const HookReset reset3(ui, w);
  SolidPainter pc(ui, child, kBlue);
  // The child is shown while its parent is still hidden, so both appear together when the parent
  // is shown.
  ui.run([&] {
    WinShowWindow(child, TRUE);
    WinShowWindow(w, TRUE);
  });
  ASSERT_TRUE(ui.waitIdle());
  ASSERT_EQ(pel(49, 5), kRed);
  ASSERT_EQ(pel(65, 15), kBlue);

  // Without SW_INVALIDATERGN nothing is invalidated, but the region says
  // what was uncovered. The scroll rectangle is the upper half, above the
  // child.
  const HPS hps = WinGetPS(w);
  const HRGN update = GpiCreateRegion(hps, 0, nullptr);
  RECTL uncovered{};
  RECTL upperHalf{0, 25, 100, 50};
  // Everything in rows 25 to 49 moves right by 10. The border between red and green goes from 50
  // to 60, and columns 0 to 9 have no source, which gives the single rectangle checked below.
  const LONG kind =
      ui.run([&] { return WinScrollWindow(w, 10, 0, &upperHalf, nullptr, update, &uncovered, 0); });
  EXPECT_EQ(kind, RGN_RECT);
  EXPECT_EQ(uncovered.xLeft, 0);
  EXPECT_EQ(uncovered.yBottom, 25);
  EXPECT_EQ(uncovered.xRight, 10);
  EXPECT_EQ(uncovered.yTop, 50);
  RECTL box;
  EXPECT_EQ(GpiQueryRegionBox(hps, update, &box), RGN_RECT);
  EXPECT_EQ(box.xRight, 10);
  GpiDestroyRegion(hps, update);
  WinReleasePS(hps);
  EXPECT_EQ(pel(59, 30), kRed);  // moved right by 10
  EXPECT_EQ(pel(60, 30), kGreen);
  EXPECT_EQ(pel(5, 30), kRed);    // uncovered: old pels stay
  EXPECT_EQ(pel(55, 5), kGreen);  // outside the scroll rectangle
  RECTL inv;
  // The flags were 0, so the uncovered strip was reported but not added to the update region.
  EXPECT_FALSE(WinQueryUpdateRect(w, &inv));

  // Without its children a scroll leaves them and their pels in place, and
  // repaints what would have come from under them.
  EXPECT_EQ(ui.run([&] { return WinScrollWindow(w, 10, 0, nullptr, nullptr, 0, &uncovered, 0); }),
            RGN_COMPLEX);
  // Two separate areas have no source, hence RGN_COMPLEX: columns 0 to 9 at the left edge, and
  // columns 70 to 79 beside the child, whose pels would have come from beneath it.
  EXPECT_EQ(pel(65, 15), kBlue);

  // With children and invalidation: the child moves along, the strip repaints.
  EXPECT_TRUE(ui.run([&] {
    // Moving up by 5 uncovers rows 0 to 4 and takes the child from y 10 to 15. The update
    // rectangle is read in the same task, before the loop can paint it away.
    WinScrollWindow(w, 0, 5, nullptr, nullptr, 0, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATERGN);
    return WinQueryUpdateRect(w, &inv);
  }));
  EXPECT_EQ(inv.yBottom, 0);
  EXPECT_EQ(inv.yTop, 5);
  SWP swp;
  WinQueryWindowPos(child, &swp);
  EXPECT_EQ(swp.x, 60);
  EXPECT_EQ(swp.y, 15);
  // Row 22 was above the child before, when it ended at row 19. It is blue now because the child
  // covers rows 15 to 24.
  EXPECT_EQ(pel(65, 22), kBlue);  // the child's pels came along
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(pel(5, 2), kRed);  // repainted strip
  // The earlier scroll had moved red up to column 59 here, so green at column 55 shows that the
  // strip was really painted again with the border at 50.
  EXPECT_EQ(pel(55, 2), kGreen);
}

TEST_F(PaintTest, ScrollClipRectangleTakesPelsFromOutsideIt) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 20, 0);
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg != WM_PAINT) return nullptr;
    RECTL rc;
    const HPS hps = WinBeginPaint(r.hwnd, 0, &rc);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL left{0, 0, 50, 20}, right{50, 0, 100, 20};
    WinFillRect(hps, &left, static_cast<LONG>(kRed));
    WinFillRect(hps, &right, static_cast<LONG>(kGreen));
    WinEndPaint(hps);
    return nullptr;
  };
  ui.setHook(w, &hook);
  const HookReset reset(ui, w);
  ui.run([&] { WinShowWindow(w, TRUE); });
  ASSERT_TRUE(ui.waitIdle());
  // The clip rectangle is the green half. Its columns 50 to 59 receive 40 to 49, which are red and
  // lie outside it. Each destination pel has a source, so nothing is uncovered and the result is
  // RGN_NULL.
  RECTL clip{50, 0, 100, 20};
  RECTL uncovered{};
  EXPECT_EQ(
      ui.run([&] { return WinScrollWindow(w, 10, 0, nullptr, &clip, 0, &uncovered, SW_INVALIDATERGN); }),
      RGN_NULL);
  EXPECT_EQ(pel(45, 5), kRed);  // outside the clip rectangle: untouched
  EXPECT_EQ(pel(55, 5), kRed);  // came in from outside it
  EXPECT_EQ(pel(60, 5), kGreen);
  EXPECT_EQ(pel(99, 5), kGreen);
}

TEST_F(PaintTest, ScrollCopiesTheSourceRectangleToWhereItLands) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 20, 0);
  int paints = 0;
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg != WM_PAINT) return nullptr;
    ++paints;
    RECTL rc;
    const HPS hps = WinBeginPaint(r.hwnd, 0, &rc);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL left{0, 0, 50, 20}, right{50, 0, 100, 20};
    WinFillRect(hps, &left, static_cast<LONG>(kRed));
    WinFillRect(hps, &right, static_cast<LONG>(kGreen));
    WinEndPaint(hps);
    return nullptr;
  };
  ui.setHook(w, &hook);
  const HookReset reset(ui, w);
  ui.run([&] { WinShowWindow(w, TRUE); });
  ASSERT_TRUE(ui.waitIdle());
  // A copy of columns 0..9 to 60..69: the source keeps its pels.
  RECTL source{0, 0, 10, 20};
  RECTL uncovered{};
  // The columns the source left count as uncovered, 0 to 9, even though they keep their pels and
  // nothing is invalidated.
  EXPECT_EQ(ui.run([&] { return WinScrollWindow(w, 60, 0, &source, nullptr, 0, &uncovered, 0); }), RGN_RECT);
  EXPECT_EQ(uncovered.xLeft, 0);
  EXPECT_EQ(uncovered.xRight, 10);
  EXPECT_EQ(pel(65, 5), kRed);
  EXPECT_EQ(pel(59, 5), kGreen);
  EXPECT_EQ(pel(70, 5), kGreen);
  EXPECT_EQ(pel(5, 5), kRed);
  // Columns 95..114 to 35..54: only 95..99 exist, the rest of the
  // destination is repainted.
  RECTL beyond{95, 0, 115, 20};
  // The existing columns 95 to 99 land on 35 to 39. Columns 40 to 54 have no source, and 95 to 99
  // are uncovered as the place the pels left, so the region has two parts.
  EXPECT_EQ(
      ui.run([&] { return WinScrollWindow(w, -60, 0, &beyond, nullptr, 0, &uncovered, SW_INVALIDATERGN); }),
      RGN_COMPLEX);
  EXPECT_EQ(pel(37, 5), kGreen);  // copied
  ASSERT_TRUE(ui.waitIdle());
  // The first paint came from showing the window and the second from SW_INVALIDATERGN. Column 37
  // is red in the painted picture, so its staying green shows that the paint was clipped to the
  // invalid part.
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(pel(37, 5), kGreen);
  EXPECT_EQ(pel(45, 5), kRed);  // repainted
  EXPECT_EQ(pel(52, 5), kGreen);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceOnTheCallingThread) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 20, 20, 0);
  SolidPainter painter(ui, w, kGreen);
  // The count is read inside the task, before the thread's loop can run again, so the one paint
  // must have happened within WinUpdateWindow.
  const int paints = ui.run([&] {
    WinShowWindow(w, TRUE);
    WinUpdateWindow(w);
    return painter.paints;
  });
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(pel(5, 5), kGreen);
}

class DepthTest : public QnTest, public ::testing::WithParamInterface<int> {};

TEST_P(DepthTest, PureColoursSurviveEveryDepth) {
  auto cfg = defaultConfig();
  cfg.bitCount = GetParam();
  cfg.width = 320;
  cfg.height = 200;
  // The depth and size have to be set before the thread and its window exist, so that they are
  // made on the new desktop.
  ASSERT_TRUE(qn::config::reset_desktop(cfg));
  EXPECT_EQ(qn::config::current().bitCount, GetParam());
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 10, 10, 0);
  SolidPainter painter(ui, w, kRed);
  ui.run([&] { WinShowWindow(w, TRUE); });
  ASSERT_TRUE(ui.waitIdle());
  // Red must come back as exactly 0xFF0000, also at 8 and 16 bits, where there are too few bits to
  // keep every colour apart.
  EXPECT_EQ(pel(5, 5), kRed);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 320);
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthTest, ::testing::Values(8, 16, 24));

TEST_F(PaintTest, ScreenshotIsAPng) {
  // Named after the process: other runs of the suite may share the folder.
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-qn_screenshot_test.png";
  ASSERT_TRUE(qn::test::save_screenshot(path.c_str()));
  std::ifstream in(path, std::ios::binary);
  // Filled with zeros, so a missing or short file fails the comparison instead of comparing
  // leftover memory.
  char magic[8] = {};
  in.read(magic, 8);
  // A PNG file starts with a byte that is not text, followed by the letters PNG, so the comparison
  // begins at the second byte.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  std::remove(path.c_str());
  // A desktop without width and height is refused, and so is a depth of 12 bits below. Both return
  // FALSE and leave it to the caller to notice.
  EXPECT_FALSE(qn::config::reset_desktop(qn::config::DesktopConfig{0, 0, 24}));
  auto bad = defaultConfig();
  bad.bitCount = 12;
  EXPECT_FALSE(qn::config::reset_desktop(bad));
}

}  // namespace
}  // namespace qntest
