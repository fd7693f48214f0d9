// Its own process: what linking the window system builds before a program
// uses it (nothing), and what its first use builds.
#include <gtest/gtest.h>

#include "palette.h"
#include "qn/qn.h"
#include "qn/qn_screen.h"
#include "qn/qn_test.h"
#include "surface.h"

namespace {

TEST(StartUp, TheDesktopAndTheColourTableAreBuiltOnFirstUse) {
  const qn::gfx::Palette &palette = qn::gfx::Palette::standard();
  EXPECT_FALSE(qn::test::desktop_built());
  EXPECT_EQ(qn::screen::info().width, 0);
  EXPECT_FALSE(palette.nearestTableBuilt());

  // A 24-bit surface and exact palette colours need no nearest-colour table.
  const auto rgb = qn::gfx::Surface::create(16, 16, 24);
  ASSERT_TRUE(rgb);
  rgb->fill(rgb->pixelFromRgb(0x123456));
  EXPECT_EQ(palette.indexOf(0xFF0000), 12);
  EXPECT_FALSE(palette.nearestTableBuilt());

  // The first window-system call builds the desktop with its built-in classes.
  const HAB hab = WinInitialize(0);
  ASSERT_NE(hab, 0u);
  EXPECT_TRUE(qn::test::desktop_built());
  CLASSINFO info{};
  EXPECT_TRUE(WinQueryClassInfo(hab, WC_FRAME, &info));
  EXPECT_EQ(qn::screen::info().width, 1024);
  EXPECT_FALSE(palette.nearestTableBuilt());

  // The first colour an 8-bit surface has to approximate builds it.
  const auto indexed = qn::gfx::Surface::create(16, 16, 8);
  ASSERT_TRUE(indexed);
  const uint32_t pixel = indexed->pixelFromRgb(0x123457);
  EXPECT_TRUE(palette.nearestTableBuilt());
  EXPECT_EQ(pixel, palette.nearestByFullSearch(0x123457));
  WinTerminate(hab);
}

}  // namespace
