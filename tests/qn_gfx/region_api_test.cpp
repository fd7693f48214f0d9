// Region handles: creation, combination, offsets, rectangles, clipping.
#include <gtest/gtest.h>

#include "canvas.h"
#include "gfx_test_access.h"

using testing_gfx::Canvas;

namespace {
// The order is left, bottom, right, top, with y growing upwards.
RECTL R(LONG l, LONG b, LONG r, LONG t) { return RECTL{l, b, r, t}; }
}  // namespace

TEST(RegionApi, CombineModesAndKinds) {
  RECTL a[] = {R(0, 0, 4, 4)}, b[] = {R(2, 2, 6, 6)};
  HRGN ra = GpiCreateRegion(0, 1, a), rb = GpiCreateRegion(0, 1, b), d = GpiCreateRegion(0, 0, nullptr);
  ASSERT_NE(ra, 0u);
  // Each square covers 16 pels and they share 2 by 2 = 4. OR gives 16 + 16 - 4 = 28, XOR 28 - 4 =
  // 24 and DIFF 16 - 4 = 12. COPY takes ra alone.
  struct Case {
    LONG mode;
    LONG kind;
    LONG area;
  } cases[] = {{CRGN_OR, RGN_COMPLEX, 28},
               {CRGN_AND, RGN_RECT, 4},
               {CRGN_XOR, RGN_COMPLEX, 24},
               {CRGN_DIFF, RGN_COMPLEX, 12},
               {CRGN_COPY, RGN_RECT, 16}};
  for (const Case &c : cases) {
    EXPECT_EQ(GpiCombineRegion(0, d, ra, rb, c.mode), c.kind) << c.mode;
    // A capacity of 0 with no array asks for the number of rectangles, which then sizes the vector
    // and the second query.
    RGNRECT ctl{1, 0, 0, RECTDIR_LFRT_TOPBOT};
    ASSERT_TRUE(GpiQueryRegionRects(0, d, nullptr, &ctl, nullptr));
    std::vector<RECTL> rects(ctl.crcReturned);
    ctl.crc = ctl.crcReturned;
    ASSERT_TRUE(GpiQueryRegionRects(0, d, nullptr, &ctl, rects.data()));
    LONG area = 0;
    for (const RECTL &r : rects) area += (r.xRight - r.xLeft) * (r.yTop - r.yBottom);
    EXPECT_EQ(area, c.area) << c.mode;
  }
  EXPECT_EQ(GpiCombineRegion(0, d, ra, ra, CRGN_DIFF), RGN_NULL);
  for (HRGN h : {ra, rb, d}) EXPECT_TRUE(GpiDestroyRegion(0, h));
  // The handle was accepted a moment ago, so this checks that destroying it made it invalid.
  EXPECT_FALSE(GpiDestroyRegion(0, ra));  // stale handle
  EXPECT_EQ(testing_gfx::lastError(), QNERR_INVALID_HRGN);
}

TEST(RegionApi, RectanglesTopToBottomAndOffset) {
  RECTL rs[] = {R(0, 0, 2, 1), R(5, 0, 6, 1), R(1, 8, 3, 9)};
  HRGN h = GpiCreateRegion(0, 3, rs);
  POINTL off{10, -1};
  ASSERT_TRUE(GpiOffsetRegion(0, h, &off));
  // Rectangles are numbered from 1. The third one moves from 1,8,3,9 to 11,7,13,8 and, being
  // highest, comes first.
  RGNRECT ctl{1, 1, 0, RECTDIR_LFRT_TOPBOT};
  RECTL first;
  ASSERT_TRUE(GpiQueryRegionRects(0, h, nullptr, &ctl, &first));
  EXPECT_EQ(ctl.crcReturned, 1u);
  EXPECT_EQ(first.xLeft, 11);
  EXPECT_EQ(first.yBottom, 7);
  EXPECT_EQ(first.yTop, 8);
  // Starting at the second leaves two, fewer than the five there is room for, and they run left to
  // right within their row.
  ctl = RGNRECT{2, 5, 0, RECTDIR_LFRT_TOPBOT};
  RECTL rest[5];
  ASSERT_TRUE(GpiQueryRegionRects(0, h, nullptr, &ctl, rest));
  ASSERT_EQ(ctl.crcReturned, 2u);
  EXPECT_EQ(rest[0].xLeft, 10);
  EXPECT_EQ(rest[1].xLeft, 15);
  RECTL bound = R(0, -5, 12, 100);
  ctl = RGNRECT{1, 5, 0, RECTDIR_LFRT_BOTTOP};
  ASSERT_TRUE(GpiQueryRegionRects(0, h, &bound, &ctl, rest));
  ASSERT_EQ(ctl.crcReturned, 2u);  // the one at x 15 lies outside the bound
  EXPECT_EQ(rest[0].xRight, 12);   // clipped to the bound
  GpiDestroyRegion(0, h);
}

TEST(RegionApi, ClipRegionHandsBackThePreviousOne) {
  Canvas c(6, 6);
  RECTL r1[] = {R(1, 1, 5, 5)}, r2[] = {R(2, 2, 3, 3)};
  HRGN a = GpiCreateRegion(c.ps, 1, r1), b = GpiCreateRegion(c.ps, 1, r2);
  // A value other than 0 shows that the call really writes the previous handle.
  HRGN old = 123;
  EXPECT_EQ(GpiSetClipRegion(c.ps, a, &old), RGN_RECT);
  EXPECT_EQ(old, 0u);
  EXPECT_FALSE(GpiDestroyRegion(c.ps, a));  // selected: not yet
  c.move(0, 0);
  POINTL p{5, 5};
  GpiBox(c.ps, DRO_OUTLINEFILL, &p, 0, 0);
  // Right and top edges are exclusive, so a region from 1 to 5 lets pels 1 to 4 through.
  EXPECT_EQ(c.grid(), testing_gfx::rows({"......", ".####.", ".####.", ".####.", ".####.", "......"}));
  EXPECT_EQ(GpiSetClipRegion(c.ps, b, &old), RGN_RECT);
  EXPECT_EQ(old, a);
  EXPECT_EQ(GpiQueryClipRegion(c.ps), b);
  // The same region cannot be selected into two spaces.
  Canvas other(2, 2);
  EXPECT_EQ(GpiSetClipRegion(other.ps, b, nullptr), RGN_ERROR);
  // Handle 0 deselects b. The region a was released when b replaced it, so both can now be
  // destroyed.
  EXPECT_EQ(GpiSetClipRegion(c.ps, 0, &old), RGN_RECT);
  EXPECT_EQ(old, b);
  EXPECT_TRUE(GpiDestroyRegion(c.ps, a));
  EXPECT_TRUE(GpiDestroyRegion(c.ps, b));
}

TEST(RegionApi, EmptyClipDrawsNothing) {
  Canvas c(4, 4);
  // Left equals right, so the rectangle holds no pels although it has a height.
  RECTL e[] = {R(2, 2, 2, 3)};
  HRGN h = GpiCreateRegion(c.ps, 1, e);
  EXPECT_EQ(GpiSetClipRegion(c.ps, h, nullptr), RGN_NULL);
  c.move(0, 0);
  POINTL p{3, 3};
  GpiBox(c.ps, DRO_OUTLINEFILL, &p, 0, 0);
  EXPECT_EQ(c.grid().find('#'), std::string::npos);
  // Deselected first, because a selected region cannot be destroyed.
  GpiSetClipRegion(c.ps, 0, nullptr);
  GpiDestroyRegion(c.ps, h);
}
