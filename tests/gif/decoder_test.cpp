// The Java-side GIF reader: headers, colour tables, extensions, the colour
// model handed to parseImage, and clear errors for bad or truncated files.
#include <gtest/gtest.h>

#include "gif_test_support.hpp"
#include "java/awt/image/IndexColorModel.hpp"
#include "java/io/InputStream.hpp"
#include "qn/qn_test.h"

namespace {

using gif_fixtures::Frame;
using gif_fixtures::GifSpec;
using velk_gif::DecodeStatus;

// Copies by length, so NUL bytes inside the string are kept.
std::vector<uint8_t> bytesOf(const std::string &s) { return {s.begin(), s.end()}; }

// Two frames that differ on purpose: the first uses the global table of 4 colours and has a delay,
// the second is interlaced with its own 8 colours and a transparent index. The tests below repeat
// these numbers and noise arguments, so change them together.
std::vector<uint8_t> smallAnimation() {
  GifSpec s;
  s.globalBits = 2;
  s.comment = "hello";
  s.screenWidth = 6;
  s.screenHeight = 5;
  s.frames.push_back({.image = gif_fixtures::noise(6, 5, 2, 1), .bits = 2, .delay = 7});
  s.frames.push_back({.image = gif_fixtures::noise(3, 4, 3, 2),
                      .left = 1,
                      .top = 1,
                      .interlaced = true,
                      .bits = 3,
                      .localTable = true,
                      .transparent = 5});
  return gif_fixtures::encode(s).value();
}

TEST(GifDecoder, BadHeadersAreRefusedWithAClearMessage) {
  struct Bad {
    std::string bytes, message;
  };
  // Ordered by how far reading gets. The 13 bytes of GIF88a0000000 are long enough for a header,
  // so only the version is at fault. The last case needs its explicit length of 16 because it
  // contains NULs: 0x81 announces 4 global colours, or 12 bytes, and just 3 follow.
  const Bad cases[] = {
      {"", "too short for a GIF header"},
      {"GIF8", "too short for a GIF header"},
      {"\x89PNG\r\n\x1a\n0000000000", "not a GIF file"},
      {"GIF88a0000000", "not a GIF file"},
      {"GIF89a\x01\x00", "truncated in the logical screen descriptor"},
      {std::string("GIF89a\x01\x00\x01\x00\x81\x00\x00\x01\x02\x03", 16),
       "truncated in the global colour table"},
  };
  for (const Bad &b : cases) {
    const auto d = gif_test::decodeBytes(bytesOf(b.bytes));
    EXPECT_EQ(d.result.status, DecodeStatus::Failed) << b.message;
    EXPECT_NE(d.result.message.find(b.message), std::string::npos) << d.result.message;
    EXPECT_EQ(d.result.images, 0);
  }
}

TEST(GifDecoder, ReadsExtensionsAndColourTables) {
  const auto d = gif_test::decodeBytes(smallAnimation());
  ASSERT_EQ(d.result.status, DecodeStatus::Ok) << d.result.message;
  EXPECT_EQ(d.screen.width, 6);
  EXPECT_EQ(d.screen.height, 5);
  EXPECT_EQ(d.screen.globalColors, gif_fixtures::palette(2));
  EXPECT_EQ(d.comments, std::vector<std::string>{"hello"});
  ASSERT_EQ(d.images.size(), 2u);
  EXPECT_EQ(d.images[0].delay, 7);
  // -1 stands for no transparent index, as the first frame sets none.
  EXPECT_EQ(d.images[0].transparent, -1);
  EXPECT_FALSE(d.images[0].localColors);
  EXPECT_EQ(d.images[1].transparent, 5);
  EXPECT_EQ(d.images[1].delay, 0);
  EXPECT_TRUE(d.images[1].localColors);
  EXPECT_TRUE(d.images[1].interlaced);
  EXPECT_EQ(d.images[1].left, 1);
  EXPECT_EQ(d.images[1].colors, gif_fixtures::palette(3));
  EXPECT_EQ(d.pixels[1].pixels, gif_fixtures::noise(3, 4, 3, 2).pixels);
  // Interlacing sends every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd
  // from 1. With 4 rows that gives 0, nothing, 2, then 1 and 3.
  EXPECT_EQ(d.rowOrder[1], (std::vector<int>{0, 2, 1, 3}));
}

TEST(GifDecoder, ColourModelCarriesTheTableAndTheTransparentIndex) {
  // Each row overwrites the fields, so after decoding they describe the second frame, the one with
  // the transparent index. The starting values differ from the expected ones, so a decode that
  // delivers no rows cannot pass.
  struct Last : velk_gif::GifConsumer {
    int mapSize = -1, transparent = -2, rgb5 = 0, alpha5 = -1, alpha4 = -1;
    bool row(const velk_gif::GifImage &image, int, std::span<const uint8_t>) override {
      auto *m = static_cast<Classjava_awt_image_IndexColorModel *>(unhand(image.model));
      mapSize = static_cast<int>(m->map_size);
      transparent = static_cast<int>(m->transparent_index);
      rgb5 = vm::call(image.model, "getRGB", "(I)I", 5).as_int();
      alpha5 = vm::call(image.model, "getAlpha", "(I)I", 5).as_int();
      alpha4 = vm::call(image.model, "getAlpha", "(I)I", 4).as_int();
      return true;
    }
  } last;
  HObject *stream = java_io::fromBytes(smallAnimation());
  ASSERT_EQ(velk_gif::decodeGif(stream, last).status, DecodeStatus::Ok);
  // The second frame has 3 bits per pixel, hence 2^3 = 8 entries.
  EXPECT_EQ(last.mapSize, 8);
  EXPECT_EQ(last.transparent, 5);
  EXPECT_EQ(static_cast<uint32_t>(last.rgb5), gif_fixtures::palette(3)[5]);  // alpha 0
  EXPECT_EQ(last.alpha5, 0);
  // Index 4, next to the transparent one, shows that only the marked entry loses its opacity.
  EXPECT_EQ(last.alpha4, 255);
}

TEST(GifDecoder, TruncatedAtEveryByteNeverCrashesAndSaysWhat) {
  const auto file = smallAnimation();
  // This comes to 25 bytes. Cuts of 0 to 24 bytes must fail outright, while from 25 on the screen
  // is known and the file counts as damaged, even with no image read yet. The loop stops short of
  // the full size, since the whole file decodes as Ok.
  const size_t header = 6 + 7 + 3 * 4;  // signature, screen, global table
  for (size_t n = 0; n < file.size(); ++n) {
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
    const auto d = gif_test::decodeBytes(cut);
    EXPECT_EQ(d.result.status, n < header ? DecodeStatus::Failed : DecodeStatus::Damaged) << n;
    EXPECT_FALSE(d.result.message.empty()) << n;
  }
}

TEST(GifDecoder, UnknownBlockAndMissingTrailer) {
  auto file = smallAnimation();
  file.back() = 0x17;  // the trailer replaced
  auto d = gif_test::decodeBytes(file);
  EXPECT_EQ(d.result.status, DecodeStatus::Damaged);
  EXPECT_NE(d.result.message.find("unexpected byte 0x17"), std::string::npos) << d.result.message;
  // Both images come before the bad byte, so they still count although the status is Damaged.
  EXPECT_EQ(d.result.images, 2);
  // Now the data simply ends after the last image, which must give a different message from a
  // wrong byte.
  file.pop_back();
  d = gif_test::decodeBytes(file);
  EXPECT_EQ(d.result.status, DecodeStatus::Damaged);
  EXPECT_NE(d.result.message.find("without its trailer"), std::string::npos) << d.result.message;
}

TEST(GifDecoder, HugeClaimedImageAllocatesOnlyARow) {
  // A 65535 x 65535 image whose data is three pixels.
  auto file = gif_fixtures::gifWithCodes(
      {.width = 65535, .height = 65535, .minCodeSize = 2, .codes = {4, 1, 2, 3, 5}});
  struct Count : velk_gif::GifConsumer {
    int rows = 0;
    bool row(const velk_gif::GifImage &, int, std::span<const uint8_t>) override {
      ++rows;
      return true;
    }
  } count;
  HObject *stream = java_io::fromBytes(file);
  const auto r = velk_gif::decodeGif(stream, count);
  EXPECT_EQ(r.status, DecodeStatus::Damaged);
  EXPECT_EQ(count.rows, 1);  // the one partial row
}

TEST(GifDecoder, FileStreams) {
  EXPECT_EQ(java_io::openFile("/nonexistent/x.gif"), nullptr);
  const auto e = vm::pending_exception();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->class_name, "java/io/FileNotFoundException");
  // The exception stays pending until cleared and would otherwise leak into the next test.
  vm::clear_exception();
}

// Nothing in these tests opens a window, and decoding needs no window system.
TEST(GifDecoder, DecodingBuildsNoDesktop) {
  const auto d = gif_test::decodeBytes(smallAnimation());
  // A decode that stopped early would say little about the desktop, so success is required first.
  ASSERT_EQ(d.result.status, DecodeStatus::Ok) << d.result.message;
  EXPECT_FALSE(qn::test::desktop_built());
}

}  // namespace
