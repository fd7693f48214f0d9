// Device contexts, spaces and handles; colours and the realised palette.
#include <gtest/gtest.h>

#include <set>

#include "canvas.h"
#include "fake_window_manager.h"
#include "gfx_test_access.h"
#include "oryn/fault.h"
#include "palette.h"

using testing_gfx::Canvas;

// Takes memory spaces through their life and checks what the calls answer for live, stale and
// mistaken handles, for index and RGB colours, for the 8-bit palette and for faults armed
// beforehand. A device context comes first, then a space on it, then a bitmap selected into the
// space, and they are taken down in reverse, since a context refuses to close while a space is on
// it. Tests that change the screen or arm faults restore that shared state at their end.
TEST(Context, MemorySpaceLifecycleAndStaleHandles) {
  HDC dc = DevOpenDC(0, OD_MEMORY, "*", 5, nullptr, 0);
  ASSERT_NE(dc, 0u);
  SIZEL page{0, 0};
  HPS ps = GpiCreatePS(0, dc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(ps, 0u);
  EXPECT_EQ(GpiQueryDevice(ps), dc);
  EXPECT_EQ(GpiCreatePS(0, dc, &page, PU_PELS | GPIA_ASSOC), 0u);  // already associated
  EXPECT_EQ(DevCloseDC(dc), DEV_ERROR);                            // space still on it
  BITMAPINFOHEADER2 h{};
  h.cbFix = 16;
  h.cx = 5;
  h.cy = 3;
  h.cPlanes = 1;
  h.cBitCount = 8;
  HBITMAP bm = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
  // The answer is the bitmap selected before, so 0 here and bm when it is taken out again. A
  // bitmap must be taken out before it can be deleted.
  EXPECT_EQ(GpiSetBitmap(ps, bm), 0u);
  SIZEL size;
  EXPECT_EQ(GpiQueryPS(ps, &size), PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  EXPECT_EQ(size.cx, 5);  // 0 x 0: the bitmap's size
  EXPECT_EQ(size.cy, 3);
  EXPECT_EQ(GpiSetBitmap(ps, 0), bm);
  EXPECT_TRUE(GpiDeleteBitmap(bm));
  EXPECT_TRUE(GpiDestroyPS(ps));
  EXPECT_EQ(DevCloseDC(dc), DEV_OK);
  // The handles are stale from here on, and each call must fail with its own error value.
  EXPECT_FALSE(GpiDestroyPS(ps));
  EXPECT_EQ(testing_gfx::lastError(), QNERR_INVALID_HPS);
  EXPECT_EQ(GpiQueryColor(ps), CLR_ERROR);
  EXPECT_EQ(DevCloseDC(dc), DEV_ERROR);
  EXPECT_FALSE(GpiDeleteBitmap(bm));
  EXPECT_EQ(GpiQueryDevice(0xDEADBEEF), HDC_ERROR);
  // A handle of one kind is not accepted as another.
  EXPECT_EQ(DevCloseDC(static_cast<HDC>(ps)), DEV_ERROR);
}

TEST(Context, IndexAndRgbColourModes) {
  Canvas c(1, 1);
  HDC dc = DevOpenDC(0, OD_MEMORY, "*", 5, nullptr, 0);
  // Canvas switches its space to RGB mode, so index mode needs a fresh space.
  HPS ps = GpiCreatePS(0, dc, nullptr, PU_PELS | GPIA_ASSOC);
  EXPECT_EQ(GpiQueryRGBColor(ps, 0, CLR_RED), 0xFF0000);
  EXPECT_EQ(GpiQueryRGBColor(ps, 0, CLR_PALEGRAY), 0xC0C0C0);
  EXPECT_EQ(GpiQueryRGBColor(ps, 0, SYSCLR_WINDOW), 0xFFFFFF);
  EXPECT_EQ(GpiQueryColorIndex(ps, 0, 0x0000FE), CLR_BLUE);  // nearest of the table
  EXPECT_FALSE(GpiSetColor(ps, 0x123456));                   // not an index
  EXPECT_TRUE(GpiSetColor(ps, CLR_TRUE));
  EXPECT_TRUE(GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr));
  EXPECT_TRUE(GpiSetColor(ps, 0x123456));
  EXPECT_EQ(GpiQueryColor(ps), 0x123456);
  EXPECT_EQ(GpiQueryColorIndex(ps, 0, 0x123456), 0x123456);
  LONG table[2] = {0x010203, 0x040506};
  // The two colours go to consecutive indices from 16, so index 17 gets the second, 0x040506.
  EXPECT_TRUE(GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_CONSECRGB, 16, 2, table));
  EXPECT_EQ(GpiQueryRGBColor(ps, 0, 17), 0x040506);
  EXPECT_FALSE(GpiCreateLogColorTable(ps, 0, 0x77, 0, 0, nullptr));
  GpiDestroyPS(ps);
  DevCloseDC(dc);
}

TEST(Context, RealisedPaletteIn8BitMode) {
  // The screen must change before the canvas is made, so that its context and bitmap belong to the
  // 8-bit display.
  fakewm::resetScreen(16, 16, 8);
  Canvas c(1, 1);
  LONG colors[256];
  ASSERT_EQ(GpiQueryRealColors(c.ps, 0, 0, 256, colors), 256);
  EXPECT_EQ(colors[CLR_PALEGRAY], 0xC0C0C0);
  std::set<LONG> distinct(colors, colors + 256);
  EXPECT_EQ(distinct.size(), 256u);  // every index has its own colour
  // Ten colours are asked for from index 250, but only 256 - 250 = 6 are left.
  EXPECT_EQ(GpiQueryRealColors(c.ps, 0, 250, 10, colors), 6);
  LONG caps[2];
  HDC dc = GpiQueryDevice(c.ps);
  ASSERT_TRUE(DevQueryCaps(dc, CAPS_COLORS, 3, nullptr) == FALSE);
  ASSERT_TRUE(DevQueryCaps(dc, CAPS_COLOR_BITCOUNT, 1, caps));
  EXPECT_EQ(caps[0], 8);
  fakewm::resetScreen(64, 64, 24);
}

TEST(Context, PaletteRoundTripsEveryIndex) {
  const qn::gfx::Palette &p = qn::gfx::Palette::standard();
  // This holds only while no two entries share a colour: of two equal ones, indexOf could answer
  // just one.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(p.indexOf(p.rgb(uint8_t(i))), i);
}

TEST(Context, XorColourRecipeOfTheLibrary) {
  // A 1 x 1 8-bit bitmap in a micro space, overpaint c1, XOR c2, read back:
  // on a 24-bit display the RGB XOR.
  Canvas c(1, 1);
  POINTL p{0, 0};
  GpiSetColor(c.ps, 0xFF00FF);
  GpiSetPel(c.ps, &p);
  GpiSetMix(c.ps, FM_XOR);
  GpiSetColor(c.ps, 0x00FFFF);
  GpiSetPel(c.ps, &p);
  LONG v = GpiQueryPel(c.ps, &p);
  // By channel, FF ^ 00, 00 ^ FF and FF ^ FF give 0xFFFF00.
  EXPECT_EQ(v, 0xFF00FF ^ 0x00FFFF);
  EXPECT_EQ(GpiQueryRGBColor(c.ps, 0, v), v);
  EXPECT_EQ(GpiQueryMix(c.ps), FM_XOR);
  p.x = 5;
  EXPECT_EQ(GpiQueryPel(c.ps, &p), -1);  // outside the bitmap
}

TEST(Context, InjectedFaultsFailWithTheArmedCode) {
  HDC dc = DevOpenDC(0, OD_MEMORY, "*", 5, nullptr, 0);
  // An armed fault hits one call: the same GpiCreatePS with the same arguments succeeds right
  // after it.
  oryn::fault::fail_next("GpiCreatePS", QNERR_OUT_OF_MEMORY);
  EXPECT_EQ(GpiCreatePS(0, dc, nullptr, PU_PELS | GPIA_ASSOC), 0u);
  EXPECT_EQ(testing_gfx::lastError(), QNERR_OUT_OF_MEMORY);
  HPS ps = GpiCreatePS(0, dc, nullptr, PU_PELS | GPIA_ASSOC);
  EXPECT_NE(ps, 0u);
  oryn::fault::fail_next("GpiQueryColor", QNERR_INVALID_HPS);
  EXPECT_EQ(GpiQueryColor(ps), CLR_ERROR);
  // The handle is good, so the error came from the fault; the count is read before clear() resets
  // the state.
  EXPECT_EQ(oryn::fault::triggered("GpiQueryColor"), 1u);
  oryn::fault::clear();
  EXPECT_NE(GpiQueryColor(ps), CLR_ERROR);
  GpiDestroyPS(ps);
  DevCloseDC(dc);
}
