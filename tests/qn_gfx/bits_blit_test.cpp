// Blits of device-independent 24-bit bits: the wide conversion of a row
// against the pel-by-pel one, and whole blits against the reference blit,
// which reads one pel at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "blit.h"
#include "pixel_convert.h"
#include "region.h"

using namespace qn::gfx;

// Checks drawing from 24-bit bits in two layers. Rows of 0 to 100 pels, starting 0 to 3 bytes into
// a buffer, go through the wide conversion and the plain one, with one guard element behind each
// output. Then two equal random targets get the same blit from one shared buffer, the first
// through blit and the second through blitReference, and every pel is compared. The random engines
// have fixed seeds, so a failing case comes back on the next run.
TEST(BitsConversion, EveryLengthAndAlignmentMatchesThePlainLoop) {
  std::mt19937 rng(11);
  for (size_t skew = 0; skew < 4; ++skew)
    for (size_t n = 0; n <= 100; ++n) {
      // Exactly the bytes of the row after skew bytes: a read past them
      // is caught by the address sanitizer.
      std::vector<uint8_t> bytes(skew + 3 * n);
      for (uint8_t &b : bytes) b = static_cast<uint8_t>(rng());
      std::vector<uint32_t> wide(n + 1, 0xDEADBEEF), plain(n + 1, 0xDEADBEEF);
      bgrToPixels32(bytes.data() + skew, wide.data(), n);
      bgrToPixels32Plain(bytes.data() + skew, plain.data(), n);
      ASSERT_EQ(wide, plain) << "skew " << skew << " n " << n;
      // Equal vectors alone would not show both routines writing the same extra element, so the
      // guard is checked by itself.
      ASSERT_EQ(wide[n], 0xDEADBEEF) << "written past the row: skew " << skew << " n " << n;
    }
}

TEST(BitsConversion, EveryLengthAndAlignmentMatchesThePlainLoopOnto16Bits) {
  std::mt19937 rng(12);
  for (size_t skew = 0; skew < 4; ++skew)
    for (size_t n = 0; n <= 100; ++n) {
      std::vector<uint8_t> bytes(skew + 3 * n);
      for (uint8_t &b : bytes) b = static_cast<uint8_t>(rng());
      std::vector<uint16_t> wide(n + 1, 0xBEEF), plain(n + 1, 0xBEEF);
      bgrToPixels16(bytes.data() + skew, wide.data(), n);
      bgrToPixels16Plain(bytes.data() + skew, plain.data(), n);
      ASSERT_EQ(wide, plain) << "skew " << skew << " n " << n;
      ASSERT_EQ(wide[n], 0xBEEF) << "written past the row: skew " << skew << " n " << n;
    }
  // The pel of each colour is the 16-bit surface's own.
  auto surface = Surface::create(1, 1, 16);
  for (uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x123456u, 0xF80000u, 0x07E000u, 0x0000F8u, 0x808080u}) {
    // Blue comes first in memory: 0x123456 turns into the bytes 56, 34, 12.
    const uint8_t bgr[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb >> 16)};
    EXPECT_EQ(pel16FromBgr(bgr), surface->pixelFromRgb(rgb)) << std::hex << rgb;
  }
}

TEST(BitsBlits, FastBlitOfBitsMatchesReference) {
  std::mt19937 rng(7);
  // The result of each of these codes depends on the source, so no case passes without the bits
  // being read correctly.
  const uint8_t rops[] = {0xCC, 0x96, 0x88, 0xEE, 0xE2, 0x22, 0x66};
  for (int bits : {8, 16, 24}) {
    for (int iter = 0; iter < 80; ++iter) {
      const int32_t tw = 90, th = 24;
      auto a = Surface::create(tw, th, bits), b = Surface::create(tw, th, bits);
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
          const uint32_t v = a->pixelFromRgb(rng() & 0xFFFFFF);
          a->setPixel(x, y, v);
          b->setPixel(x, y, v);
        }
      // Rows padded to 4 bytes, as the bits of a bitmap are.
      const int32_t sw = 20 + static_cast<int32_t>(rng() % 60), sh = 1 + static_cast<int32_t>(rng() % 20);
      // A row of 21 pels has 63 bytes, and (63 + 3) / 4 * 4 gives a stride of 64.
      const size_t stride = (static_cast<size_t>(sw) * 3 + 3) / 4 * 4;
      std::vector<uint8_t> pels(stride * static_cast<size_t>(sh));
      for (uint8_t &p : pels) p = static_cast<uint8_t>(rng());
      Region clip;
      for (int k = 0; k < 3; ++k) {
        const int32_t x0 = static_cast<int32_t>(rng() % tw), y0 = static_cast<int32_t>(rng() % th);
        clip.unite(Rect{x0, y0, x0 + static_cast<int32_t>(rng() % 70) + 1,
                        y0 + static_cast<int32_t>(rng() % 15) + 1});
      }
      if (rng() % 3 == 0) clip.unite(a->bounds());
      // The rectangles can reach x = 159 on a surface 90 pels wide, so the region is cut to the
      // bounds before either blit gets it.
      clip.intersect(a->bounds());
      const int32_t dx = static_cast<int32_t>(rng() % 30) - 10, dy = static_cast<int32_t>(rng() % 20) - 5;
      const Rect dst{dx, dy, dx + static_cast<int32_t>(rng() % 85) + 1,
                     dy + static_cast<int32_t>(rng() % 22) + 1};
      // The source starts between -3 and 6, so its rectangle can begin before the bits and also
      // run past their end. Both blits must treat such pels alike.
      const int32_t sx = static_cast<int32_t>(rng() % 10) - 3, sy = static_cast<int32_t>(rng() % 6) - 2;
      const bool stretch = rng() % 4 == 0;
      // Without stretching the source takes the size of dst, which keeps the scale at exactly 1.
      // About one case in four picks its own size and so scales up or down.
      const Rect from = stretch ? Rect{sx, sy, sx + static_cast<int32_t>(rng() % 60) + 1,
                                       sy + static_cast<int32_t>(rng() % 15) + 1}
                                : Rect{sx, sy, sx + dst.width(), sy + dst.height()};
      const uint8_t rop = rops[rng() % std::size(rops)];
      const uint32_t pat = a->pixelFromRgb(rng() & 0xFFFFFF);
      const PixelSource pa = PixelSource::fromBits(pels.data(), sw, sh, 24, {}, *a);
      const PixelSource pb = PixelSource::fromBits(pels.data(), sw, sh, 24, {}, *b);
      blit(*a, clip.rectangles(), dst, &pa, from, pat, rop);
      blitReference(*b, clip.rectangles(), dst, &pb, from, pat, rop);
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
          ASSERT_EQ(a->pixel(x, y), b->pixel(x, y))
              << "bits " << bits << " iter " << iter << " rop " << int(rop) << " at " << x << "," << y;
    }
  }
}
