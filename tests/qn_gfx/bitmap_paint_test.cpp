// One-bit bitmaps (glyphs) painted straight from their bits against the
// pel-by-pel reference, inside and across the clip.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "painter.h"

using namespace qn::gfx;

// Paints one random glyph on two equal blank surfaces, as a whole bitmap on the first and as
// one-pel spans for its set bits on the second, and compares every pel. Both painters get the same
// clip, origin, colour and mix, so a difference can come only from the way the bits are painted.
TEST(BitmapPaint, SetPelsOnlyClippedAsTheReference) {
  std::mt19937 rng(8);
  for (int bits : {8, 16, 24})
    for (Mix mix : {Mix::Overpaint, Mix::Xor})
      for (int iter = 0; iter < 200; ++iter) {
        auto a = Surface::create(40, 30, bits), b = Surface::create(40, 30, bits);
        Rect clip{3, 2, 37, 27};
        Painter fast(*a, std::span<const Rect>(&clip, 1), Point{1, -1}, 0x5A5A5A, mix);
        Painter ref(*b, std::span<const Rect>(&clip, 1), Point{1, -1}, 0x5A5A5A, mix);
        int32_t width = 1 + int32_t(rng() % 20), rows = 1 + int32_t(rng() % 12), pitch = (width + 7) / 8;
        std::vector<uint8_t> map(size_t(pitch) * size_t(rows));
        for (auto &byte : map) byte = uint8_t(rng());  // bits past the width too: they must not paint
        int64_t left = int64_t(rng() % 50) - 10, top = int64_t(rng() % 40) - 5;
        fast.bitmap1(map.data(), pitch, width, rows, left, top, fast.window());
        // The highest bit of a byte is its leftmost pel: x = 10 tests byte 1 with mask 0x20. Row 0
        // lies at top and later rows go down.
        for (int32_t r = 0; r < rows; ++r)
          for (int32_t x = 0; x < width; ++x)
            if (map[size_t(r * pitch + x / 8)] & (0x80 >> (x % 8)))
              ref.fillSpanReference(int32_t(top - r), int32_t(left + x), int32_t(left + x + 1));
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << bits << " " << iter;
      }
}
