/*
 * Checks Region's set operations pel by pel against a grid of booleans, then its offset, ordering
 * and edge cases on small fixed regions. Random regions are turned into grids by asking contains
 * for each pel, and each operation's result must equal the same logic applied to the two grids.
 * The seed is fixed, so a failure repeats.
 */
#include "region.h"

#include <gtest/gtest.h>

#include <random>

using qn::gfx::Rect;
using qn::gfx::Region;

namespace {

// Random edges run from 0 to 24 and right and bottom are exclusive, so the last pel is 23 and the
// grid misses none.
constexpr int kSide = 24;

// A region as a set of pels on a small grid, the reference for the algebra.
using Bits = std::array<bool, kSide * kSide>;

Bits bitsOf(const Region &r) {
  Bits b{};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) b[size_t(y * kSide + x)] = r.contains(x, y);
  return b;
}

// No rectangles at all, or two equal edges, give empty input, so the algebra is tried on that too.
Region randomRegion(std::mt19937 &rng) {
  std::uniform_int_distribution<int> c(0, kSide), n(0, 5);
  Region r;
  for (int i = n(rng); i > 0; --i) {
    int x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
    r.unite(Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
  }
  return r;
}

}  // namespace

TEST(Region, AlgebraMatchesPelSets) {
  std::mt19937 rng(7);
  for (int iter = 0; iter < 200; ++iter) {
    Region a = randomRegion(rng), b = randomRegion(rng);
    Bits ba = bitsOf(a), bb = bitsOf(b);
    // Four copies, as each operation changes the region it is called on.
    Region u = a, i = a, d = a, x = a;
    ASSERT_TRUE(u.unite(b));
    ASSERT_TRUE(i.intersect(b));
    ASSERT_TRUE(d.subtract(b));
    ASSERT_TRUE(x.xorWith(b));
    Bits bu = bitsOf(u), bi = bitsOf(i), bd = bitsOf(d), bx = bitsOf(x);
    for (size_t k = 0; k < ba.size(); ++k) {
      ASSERT_EQ(bu[k], ba[k] || bb[k]);
      ASSERT_EQ(bi[k], ba[k] && bb[k]);
      ASSERT_EQ(bd[k], ba[k] && !bb[k]);
      ASSERT_EQ(bx[k], ba[k] != bb[k]);
    }
    // Matching pels say nothing of how the rectangles are stored, so the region's own check is
    // asked as well.
    for (const Region *r : {&u, &i, &d, &x}) EXPECT_TRUE(r->selfCheck());
  }
}

TEST(Region, OffsetMovesEveryPel) {
  Region r(Rect{1, 2, 4, 5});
  r.unite(Rect{6, 2, 7, 3});
  r.offset(-3, 10);
  EXPECT_TRUE(r.contains(-2, 12));
  EXPECT_TRUE(r.contains(3, 12));
  EXPECT_FALSE(r.contains(1, 2));
  // The pieces at x 1 to 4 and 6 to 7 move to -2 to 1 and 3 to 4, and the extents span the gap
  // between them.
  EXPECT_EQ(r.extents(), (Rect{-2, 12, 4, 15}));
}

TEST(Region, RectanglesTopDownReversesBandsOnly) {
  Region r;
  r.unite(Rect{0, 0, 2, 1});
  r.unite(Rect{4, 0, 6, 1});
  r.unite(Rect{1, 5, 3, 7});
  // The band at y 5 moves to the front, while the two rectangles sharing y 0 stay left to right.
  std::vector<Rect> down = r.rectanglesTopDown();
  ASSERT_EQ(down.size(), 3u);
  EXPECT_EQ(down[0], (Rect{1, 5, 3, 7}));
  EXPECT_EQ(down[1], (Rect{0, 0, 2, 1}));
  EXPECT_EQ(down[2], (Rect{4, 0, 6, 1}));
}

TEST(Region, EmptyRectsAndQueries) {
  Region r(Rect{3, 3, 3, 9});
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(r.extents(), Rect{});
  r.unite(Rect{0, 0, 4, 4});
  EXPECT_TRUE(r.containsRect(Rect{1, 1, 3, 3}));
  EXPECT_FALSE(r.containsRect(Rect{1, 1, 5, 3}));
  EXPECT_TRUE(r.intersects(Rect{3, 3, 10, 10}));
  // Starting at x 4, this one merely touches the exclusive right edge and shares no pel.
  EXPECT_FALSE(r.intersects(Rect{4, 0, 10, 10}));
  Region moved = std::move(r);
  EXPECT_TRUE(r.isEmpty());  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
  EXPECT_EQ(moved.rectCount(), 1u);
}
