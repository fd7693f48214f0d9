/*
 * Checks pixel surfaces from creation to file: accepted sizes and depths, colours surviving
 * conversion at 8, 16 and 24 bits, clipped fills and saved PNG files. A fill takes a pixel value
 * already in the surface's own depth, so colours pass through pixelFromRgb first unless the
 * surface has 24 bits. Rows count from the bottom, and saving turns them over. The palette's quick
 * lookup is measured separately against a full search.
 */
#include "surface.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "palette.h"

using qn::gfx::Palette;
using qn::gfx::Rect;
using qn::gfx::Surface;

TEST(Surface, RejectsBadSizesAndDepths) {
  EXPECT_EQ(Surface::create(0, 10, 24), nullptr);
  EXPECT_EQ(Surface::create(10, -1, 24), nullptr);
  EXPECT_EQ(Surface::create(10, 10, 32), nullptr);
  EXPECT_EQ(Surface::create(1 << 20, 1 << 20, 24), nullptr);
  auto s = Surface::create(5, 3, 8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->stride(), 8u);  // rows padded to 4 bytes
}

TEST(Surface, RgbRoundTripsPerDepth) {
  struct Case {
    int bits;
    uint32_t rgb;
    uint32_t back;
  };
  // The 16-bit row 0x123456 keeps 5, 6 and 5 bits: 2, 13 and 10. Widening repeats the high bits
  // below, giving 0x10, 0x34 and 0x52.
  const Case cases[] = {
      {24, 0x123456, 0x123456}, {16, 0xFFFFFF, 0xFFFFFF}, {16, 0x000000, 0x000000}, {16, 0x123456, 0x103452},
      {8, 0xC0C0C0, 0xC0C0C0},  {8, 0x336699, 0x336699},  {8, 0x010101, 0x000000},
  };
  for (const Case &c : cases) {
    auto s = Surface::create(4, 4, c.bits);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rgbFromPixel(s->pixelFromRgb(c.rgb)), c.back)
        << c.bits << " bits, rgb " << std::hex << c.rgb;
  }
}

TEST(Surface, PaletteLookupMatchesFullSearch) {
  const Palette &p = Palette::standard();
  for (uint32_t rgb = 0; rgb < 0x1000000; rgb += 0x010307 * 7 + 13) {
    uint8_t fast = p.indexOf(rgb);
    uint8_t ref = p.nearestByFullSearch(rgb);
    // The table is indexed by 15 bits, so it may pick a neighbour that is at
    // most a quantisation step farther away, never an unrelated colour.
    auto dist = [&](uint8_t i) {
      int dr = int((rgb >> 16) & 255) - int((p.rgb(i) >> 16) & 255);
      int dg = int((rgb >> 8) & 255) - int((p.rgb(i) >> 8) & 255);
      int db = int(rgb & 255) - int(p.rgb(i) & 255);
      return dr * dr + dg * dg + db * db;
    };
    EXPECT_LE(dist(fast), dist(ref) + 3 * 2 * 8 * 64) << std::hex << rgb;
  }
  // Colours are compared, not indexes, so a palette holding the same colour twice may answer with
  // either entry.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(p.rgb(p.indexOf(p.rgb(uint8_t(i)))), p.rgb(uint8_t(i)));
}

TEST(Surface, FillRectClipsToBounds) {
  auto s = Surface::create(4, 3, 24);
  ASSERT_NE(s, nullptr);
  // Right and top edges are exclusive: clipped to 4 by 3, this leaves columns 0 and 1 of rows 1
  // and 2.
  s->fillRect(Rect{-5, 1, 2, 100}, 0xFF0000);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(s->pixel(x, y), (x < 2 && y >= 1) ? 0xFF0000u : 0u) << x << "," << y;
}

TEST(Surface, SavesPngTopRowFirst) {
  auto s = Surface::create(3, 2, 16);
  ASSERT_NE(s, nullptr);
  s->fillRect(Rect{0, 1, 3, 2}, s->pixelFromRgb(0xFF0000));  // top row red
  auto path = std::filesystem::temp_directory_path() / "qn_gfx_surface_test.png";
  ASSERT_TRUE(s->savePng(path.c_str()));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  // The format must be set before PNG_IMAGE_SIZE, which depends on it: 3 * 2 pixels of 3 bytes
  // make 18.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
  EXPECT_EQ(img.width, 3u);
  EXPECT_EQ(img.height, 2u);
  EXPECT_EQ(px[0], 255);  // first row in the file is our top row
  // Byte 9 starts the second row, after 3 pixels of 3 bytes.
  EXPECT_EQ(px[9], 0);
  std::filesystem::remove(path);
  EXPECT_FALSE(s->savePng("/nonexistent-folder/x.png"));
}
