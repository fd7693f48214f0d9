// Raster operations over P, S and D, and blits between depths.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "blit.h"
#include "canvas.h"
#include "fake_window_manager.h"
#include "region.h"

using testing_gfx::Canvas;

// Tests raster operations and blits at two levels. Through the Gpi calls, memory canvases are
// drawn on and single pels read back against known values; below them, blit and blitPattern must
// leave the same surface as blitReference over random cases. The reference formula is itself held
// against plain bit expressions for the named codes. DepthBlits repeats its tests on 8, 16 and
// 24-bit displays and sets the screen up first, so a canvas made in the test body takes the depth
// under test.
TEST(RasterOps, EveryCodeGivesItsTruthTable) {
  // With P = 0xF0, S = 0xCC and D = 0xAA in every byte, bit i of each
  // result byte is the code's result for (P, S, D) = bits of i.
  Canvas target(2, 1), source(2, 1);
  source.clear(0xCCCCCC);
  for (int rop = 0; rop < 256; ++rop) {
    // The blit before left its result in the target, so D has to be restored for each code. The
    // source is only read and keeps its value.
    target.clear(0xAAAAAA);
    GpiSetColor(target.ps, 0xF0F0F0);
    POINTL pts[3] = {{0, 0}, {2, 1}, {0, 0}};
    ASSERT_EQ(GpiBitBlt(target.ps, source.ps, 3, pts, rop, BBO_IGNORE), GPI_OK);
    // The multiplication copies the code into all three colour bytes. For 0x88, S & D is 0xCC &
    // 0xAA = 0x88, so the pel must read 0x888888.
    EXPECT_EQ(target.pel(0, 0), rop * 0x010101) << std::hex << rop;
  }
}

TEST(RasterOps, NamedCodes) {
  using qn::gfx::ropReference;
  const uint32_t p = 0xF0, s = 0xCC, d = 0xAA;
  EXPECT_EQ(ropReference(ROP_SRCCOPY, p, s, d) & 0xFF, s);
  EXPECT_EQ(ropReference(0x96, p, s, d) & 0xFF, p ^ s ^ d);
  EXPECT_EQ(ropReference(ROP_SRCAND, p, s, d) & 0xFF, s & d);
  EXPECT_EQ(ropReference(ROP_SRCPAINT, p, s, d) & 0xFF, s | d);
  // The source chooses between pattern and target: 0xF0 & 0xCC is 0xC0, 0xAA & 0x33 is 0x22, and
  // together they give 0xE2, the code itself.
  EXPECT_EQ(ropReference(0xE2, p, s, d) & 0xFF, (p & s) | (d & ~s & 0xFF));
  EXPECT_EQ(ropReference(0x22, p, s, d) & 0xFF, d & ~s & 0xFF);
  EXPECT_EQ(ropReference(ROP_PATCOPY, p, s, d) & 0xFF, p);
}

TEST(RasterOps, FastBlitMatchesReference) {
  using namespace qn::gfx;
  std::mt19937 rng(5);
  // Codes that use the source are mixed with ones that ignore it: 0xF0, 0x5A, 0x55, 0x00 and 0xFF.
  const uint8_t rops[] = {0xCC, 0x96, 0x88, 0xEE, 0xE2, 0x22, 0xF0, 0x5A, 0x55, 0x66, 0x00, 0xFF, 0x1B, 0xB8};
  for (int bits : {8, 16, 24}) {
    for (int iter = 0; iter < 60; ++iter) {
      auto a = Surface::create(40, 30, bits), b = Surface::create(40, 30, bits);
      // The source has either the depth of the target or 8 bits, so on 16 and 24-bit targets about
      // half the cases also convert colours.
      auto src = Surface::create(25, 20, rng() % 2 ? bits : 8);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          uint32_t v = a->pixelFromRgb(rng() & 0xFFFFFF);
          a->setPixel(x, y, v);
          b->setPixel(x, y, v);
        }
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 25; ++x) src->setPixel(x, y, src->pixelFromRgb(rng() & 0xFFFFFF));
      Region clip;
      for (int k = 0; k < 3; ++k) {
        int x0 = int(rng() % 40), y0 = int(rng() % 30);
        clip.unite(Rect{x0, y0, x0 + int(rng() % 20) + 1, y0 + int(rng() % 15) + 1});
      }
      clip.intersect(a->bounds());
      int dx = int(rng() % 50) - 5, dy = int(rng() % 40) - 5;
      Rect dst{dx, dy, dx + int(rng() % 30) + 1, dy + int(rng() % 25) + 1};
      int sx = int(rng() % 30) - 3, sy = int(rng() % 25) - 3;
      bool stretch = rng() % 3 == 0;
      Rect from = stretch ? Rect{sx, sy, sx + int(rng() % 20) + 1, sy + int(rng() % 15) + 1}
                          : Rect{sx, sy, sx + dst.width(), sy + dst.height()};
      uint8_t rop = rops[rng() % std::size(rops)];
      uint32_t pat = a->pixelFromRgb(rng() & 0xFFFFFF);
      // In about one case in four the target is its own source, where reads and writes may
      // overlap. Each blit must then read its own surface: b cannot take its pels from a, which
      // the first blit has already changed.
      bool self = rng() % 4 == 0;
      PixelSource ps = PixelSource::fromSurface(self ? *a : *src, *a);
      PixelSource psb = PixelSource::fromSurface(self ? *b : *src, *b);
      blit(*a, clip.rectangles(), dst, &ps, from, pat, rop);
      blitReference(*b, clip.rectangles(), dst, &psb, from, pat, rop);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
          ASSERT_EQ(a->pixel(x, y), b->pixel(x, y))
              << "bits " << bits << " iter " << iter << " rop " << int(rop) << " at " << x << "," << y;
    }
  }
}

TEST(RasterOps, FillsWithoutSourceMatchReference) {
  // The fills through one clip rectangle take a way of their own: rectangles
  // and clips reaching past the surface, empty ones, every depth.
  using namespace qn::gfx;
  std::mt19937 rng(6);
  // None of these codes depends on the source, which is why the reference can run with a null one.
  // 0xF0 stands in three of nine places, so about a third of the cases are plain pattern fills.
  const uint8_t rops[] = {0xF0, 0xF0, 0xF0, 0x5A, 0x0F, 0x00, 0xFF, 0x55, 0xAA};
  auto randomRect = [&rng] {
    int x0 = int(rng() % 60) - 15, y0 = int(rng() % 45) - 10;
    // Widths and heights start at -2, so some rectangles come out empty or inverted.
    return Rect{x0, y0, x0 + int(rng() % 60) - 2, y0 + int(rng() % 45) - 2};
  };
  for (int bits : {8, 16, 24}) {
    for (int iter = 0; iter < 300; ++iter) {
      auto a = Surface::create(40, 30, bits), b = Surface::create(40, 30, bits);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          uint32_t v = a->pixelFromRgb(rng() & 0xFFFFFF);
          a->setPixel(x, y, v);
          b->setPixel(x, y, v);
        }
      const Rect clip = randomRect();
      // This clip is not cut to the surface, unlike the region in the test above, so both calls
      // have to keep within the surface themselves.
      const std::span<const Rect> clips(&clip, 1);
      const Rect dst = randomRect();
      const uint8_t rop = rops[rng() % std::size(rops)];
      const uint32_t pat = rng();  // bits past the depth are ignored
      blitPattern(*a, clips, dst, pat, rop);
      blitReference(*b, clips, dst, nullptr, Rect{}, pat, rop);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
          ASSERT_EQ(a->pixel(x, y), b->pixel(x, y))
              << "bits " << bits << " iter " << iter << " rop " << int(rop) << " at " << x << "," << y;
    }
  }
}

namespace {

// A BITMAPINFO2 with room for 256 colours.
struct Info {
  BITMAPINFO2 h{};
  // The header ends in a colour table of one entry and the Gpi calls get only its address, so
  // these entries must follow h directly. A member placed between them would shift every colour
  // after the first.
  RGB2 more[255];
  // The remaining header fields stay zero from h{}; a test with a shorter colour table sets
  // cclrUsed itself.
  Info(ULONG cx, ULONG cy, USHORT bits) {
    h.cbFix = sizeof(BITMAPINFOHEADER2);
    h.cx = cx;
    h.cy = cy;
    h.cPlanes = 1;
    h.cBitCount = bits;
  }
  // Valid from 0 to 255: entry 0 lies in the header and entry 255 is more[254], the last one.
  RGB2 &color(int i) { return i == 0 ? h.argbColor[0] : more[i - 1]; }
};

}  // namespace

class DepthBlits : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { fakewm::resetScreen(32, 32, GetParam()); }
  // The fake screen outlives a test, so the 24-bit one is put back for those that follow.
  void TearDown() override { fakewm::resetScreen(64, 64, 24); }
};

TEST_P(DepthBlits, EightBitBitsWithColourTableRoundTrip) {
  Canvas c(4, 2);
  Info info(4, 2, 8);
  info.h.cclrUsed = 3;
  info.color(0) = RGB2{0, 0, 255, 0};  // red
  info.color(1) = RGB2{255, 0, 0, 0};  // blue
  info.color(2) = RGB2{255, 255, 255, 0};
  // Four one-byte pels fill a row to 4 bytes, so there is no padding. The last byte is the pel at
  // (3, 1), with index 0, so red.
  uint8_t bits[8] = {0, 1, 2, 1, 2, 2, 0, 0};  // bottom row first
  ASSERT_EQ(GpiSetBitmapBits(c.ps, 0, 2, bits, &info.h), 2);
  EXPECT_EQ(c.pel(0, 0), 0xFF0000);
  EXPECT_EQ(c.pel(1, 0), 0x0000FF);
  EXPECT_EQ(c.pel(2, 0), 0xFFFFFF);
  EXPECT_EQ(c.pel(3, 1), 0xFF0000);
  // Read back as 24 bits and as 8 bits with the colour table filled.
  Info out24(4, 2, 24);
  uint8_t rgb[2 * 12];
  ASSERT_EQ(GpiQueryBitmapBits(c.ps, 0, 2, rgb, &out24.h), 2);
  // Pel 0 is red, so its first byte, blue, is 0 and its third is 255. Byte 3 is the blue of pel 1.
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[2], 255);  // blue, green, red
  EXPECT_EQ(rgb[3], 255);
  Info out8(4, 2, 8);
  uint8_t idx[8];
  ASSERT_EQ(GpiQueryBitmapBits(c.ps, 0, 2, idx, &out8.h), 2);
  // The test does not fix which index stands for blue, so it looks the colour up in the table that
  // the query filled.
  RGB2 e = out8.color(idx[1]);
  EXPECT_EQ((e.bRed << 16) | (e.bGreen << 8) | e.bBlue, 0x0000FF);
}

TEST_P(DepthBlits, MaskThroughE2FillsTransparentPelsWithThePattern) {
  // The image drawing of the library: mask bit 1 opaque, colour table
  // 0 white 1 black, image bundle CLR_TRUE / CLR_FALSE; 0xE2 fills the
  // transparent pels with the pattern colour and keeps the opaque ones.
  Canvas c(8, 1);
  c.clear(0x00FF00);
  Info mask(8, 1, 1);
  mask.h.cclrUsed = 2;
  mask.color(0) = RGB2{255, 255, 255, 0};
  mask.color(1) = RGB2{0, 0, 0, 0};
  uint8_t bits[4] = {0xF0, 0, 0, 0};  // pels 0..3 opaque
  IMAGEBUNDLE ib{CLR_TRUE, CLR_FALSE, FM_OVERPAINT, BM_OVERPAINT};
  ASSERT_TRUE(
      GpiSetAttrs(c.ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR | IBB_MIX_MODE | IBB_BACK_MIX_MODE, 0, &ib));
  AREABUNDLE ab{};
  ab.lColor = 0xFF0000;
  ab.lBackColor = CLR_FALSE;
  ab.usSymbol = PATSYM_SOLID;
  ASSERT_TRUE(GpiSetAttrs(c.ps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR | ABB_SYMBOL, 0, &ab));
  // The target corners are inclusive and the source corners exclusive, so both pairs describe 8 x
  // 1 pels and nothing is stretched.
  POINTL pts[4] = {{0, 0}, {7, 0}, {0, 0}, {8, 1}};
  // The code works as (P & S) | (D & ~S): an opaque mask pel has to arrive as black, all zeros, to
  // keep the target, and a transparent one as white to take the pattern.
  ASSERT_EQ(GpiDrawBits(c.ps, bits, &mask.h, 4, pts, 0xE2, BBO_IGNORE), GPI_OK);
  // At 8 or 16 bits a colour may not be stored exactly, so the expected values are the ones the
  // space itself answers for green and red.
  LONG green = GpiQueryRGBColor(c.ps, 0, 0x00FF00), red = GpiQueryRGBColor(c.ps, 0, 0xFF0000);
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(c.pel(x, 0), x < 4 ? green : red) << x;
  // And the true-transparency pair: SRCAND with the mask clears under
  // opaque pels and keeps the rest.
  c.clear(0x00FF00);
  ASSERT_EQ(GpiDrawBits(c.ps, bits, &mask.h, 4, pts, ROP_SRCAND, BBO_IGNORE), GPI_OK);
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(c.pel(x, 0), x < 4 ? 0 : green) << x;
}

TEST_P(DepthBlits, BitmapToBitmapConvertsThroughColour) {
  Canvas a(3, 1), b(3, 1);
  a.clear(0x336699);
  POINTL pts[3] = {{0, 0}, {3, 1}, {0, 0}};
  ASSERT_EQ(GpiBitBlt(b.ps, a.ps, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(b.pel(2, 0), GpiQueryRGBColor(b.ps, 0, 0x336699));
  BITMAPINFOHEADER2 h{};
  // A header of 16 bytes ends just after cBitCount. The canvas asked for 24 bits, yet the depth
  // reported must be the display's.
  h.cbFix = 16;
  ASSERT_TRUE(GpiQueryBitmapInfoHeader(b.bm, &h));
  EXPECT_EQ(h.cBitCount, GetParam());  // stored in the display's format
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthBlits, testing::Values(8, 16, 24));

TEST(Blits, WCBitBltTargetIsInclusiveBitBltExclusive) {
  Canvas c(6, 3);
  GpiSetColor(c.ps, 0xFFFFFF);
  POINTL wc[4] = {{1, 1}, {1, 1}, {1, 1}, {2, 2}};  // the library's 1x1 fillRect
  ASSERT_EQ(GpiWCBitBlt(c.ps, 0, 4, wc, ROP_PATCOPY, BBO_OR), GPI_OK);
  // The upper right corner is left out, so this paints x 3 and 4 on rows 0 and 1.
  POINTL bb[3] = {{3, 0}, {5, 2}, {0, 0}};
  ASSERT_EQ(GpiBitBlt(c.ps, 0, 3, bb, ROP_PATCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(c.grid(), testing_gfx::rows({"......", ".#.##.", "...##."}));
}

TEST(Blits, StretchPicksTheSourcePelUnderEachCentre) {
  Canvas src(2, 1), dst(4, 1);
  POINTL p0{0, 0}, p1{1, 0};
  GpiSetColor(src.ps, 0xFF0000);
  GpiSetPel(src.ps, &p0);
  GpiSetColor(src.ps, 0x0000FF);
  GpiSetPel(src.ps, &p1);
  // Two source pels spread over four: the target centres fall at 0.25, 0.75, 1.25 and 1.75 in the
  // source, which picks pels 0, 0, 1 and 1.
  POINTL pts[4] = {{0, 0}, {4, 1}, {0, 0}, {2, 1}};
  ASSERT_EQ(GpiBitBlt(dst.ps, src.ps, 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(dst.pel(0, 0), 0xFF0000);
  EXPECT_EQ(dst.pel(1, 0), 0xFF0000);
  EXPECT_EQ(dst.pel(2, 0), 0x0000FF);
  EXPECT_EQ(dst.pel(3, 0), 0x0000FF);
}

TEST(Blits, OverlappingCopyWithinOneBitmap) {
  Canvas c(5, 5);
  for (LONG i = 0; i < 5; ++i) {
    GpiSetColor(c.ps, 0x10 * (i + 1));
    POINTL p{i, i};
    GpiSetPel(c.ps, &p);
  }
  POINTL pts[3] = {{1, 1}, {5, 5}, {0, 0}};  // copy up-right by one
  ASSERT_EQ(GpiBitBlt(c.ps, c.ps, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  // Pel i must hold the old colour of pel i - 1. A plain copy from the bottom row up would read
  // pels it had just written and carry 0x10 along the whole diagonal.
  for (LONG i = 1; i < 5; ++i) EXPECT_EQ(c.pel(i, i), 0x10 * i) << i;
}

TEST(Blits, BadArgumentsFailCleanly) {
  Canvas c(2, 2);
  POINTL pts[4] = {};
  // Each call breaks one rule: two points where three are needed, a source handle that names
  // nothing, or a code above 0xFF.
  EXPECT_EQ(GpiBitBlt(c.ps, 0, 2, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(c.ps, 0x7777, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiWCBitBlt(c.ps, 0x12345678, 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(c.ps, c.ps, 3, pts, 0x100, BBO_IGNORE), GPI_ERROR);
  BITMAPINFOHEADER2 h{};
  h.cbFix = 16;
  h.cx = 4;
  h.cy = 4;
  h.cPlanes = 1;
  // No bitmap has 7 bits per pel. The next attempt mends the depth and sets the width to 0
  // instead, so each failure has a single cause.
  h.cBitCount = 7;
  EXPECT_EQ(GpiCreateBitmap(c.ps, &h, 0, nullptr, nullptr), 0u);
  h.cBitCount = 8;
  h.cx = 0;
  EXPECT_EQ(GpiCreateBitmap(c.ps, &h, 0, nullptr, nullptr), 0u);
  EXPECT_FALSE(GpiDeleteBitmap(c.bm));  // still selected
  EXPECT_EQ(GpiSetBitmap(c.ps, 0x40000001u), HBM_ERROR);
}
