// parseImage through the VM: the edge cases of the code stream, the row
// order, and what damaged or failing input gives.
#include <gtest/gtest.h>

#include "gif_fixtures.hpp"
#include "gif_test_support.hpp"
#include "velk/gifdecoder.h"

namespace {

using gif_fixtures::CodeStream;
using gif_fixtures::packCodes;
using gif_test::parse;
using gif_test::ParseCall;

// Packs the codes into sub-blocks and copies the matching geometry. Tests that need a failure
// change the returned call afterwards, so the data itself stays well formed.
ParseCall callFor(const CodeStream &s) {
  ParseCall c;
  c.width = s.width;
  c.height = s.height;
  c.interlaced = s.interlaced;
  c.minCodeSize = s.minCodeSize;
  c.data = packCodes(s);
  return c;
}

// The four interlace passes, written out apart from the decoder. A pass whose first row lies
// beyond the height adds nothing: for height 3 the passes give 0, nothing, 2 and 1.
std::vector<int> interlacedOrder(int height) {
  std::vector<int> order;
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int y = start[p]; y < height; y += step[p]) order.push_back(y);
  return order;
}

// With a minimum code size of 2, codes 0 to 3 are pixels, 4 clears the table, 5 ends the image and
// 6 is the first free code. Most streams below use this numbering.
TEST(ParseImage, OnePixelImage) {
  const auto run = parse(callFor({.width = 1, .height = 1, .minCodeSize = 2, .codes = {4, 0, 5}}));
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.status, GIF_PARSE_COMPLETE);
  ASSERT_EQ(run.ys, std::vector<int>{0});
  EXPECT_EQ(run.rows[0], std::vector<uint8_t>{0});
  EXPECT_EQ(run.bytesLeft, 0);  // the terminator was read too
}

// The decoder meets 6 before its entry is complete, so it cannot look it up; it has to build the
// string from the previous one and that string's first pixel.
TEST(ParseImage, CodeOfTheEntryBeingMadeRepeatsThePreviousString) {
  // clear, 1, 6: 6 is the next free code, so it stands for 1 followed by 1.
  const auto run = parse(callFor({.width = 3, .height = 1, .minCodeSize = 2, .codes = {4, 1, 6, 5}}));
  EXPECT_EQ(run.result, 1);
  ASSERT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.rows[0], (std::vector<uint8_t>{1, 1, 1}));
}

TEST(ParseImage, InterlacedRowOrder) {
  // The small heights leave some passes empty: height 1 uses just the first, height 2 the first
  // and last. From 5 on, all four have rows.
  for (int height : {1, 2, 3, 4, 5, 7, 8, 9, 10, 16, 17, 33}) {
    CodeStream s{.width = 1, .height = height, .interlaced = true, .minCodeSize = 2};
    s.codes.push_back(4);
    for (int y = 0; y < height; ++y) s.codes.push_back(y % 4);
    s.codes.push_back(5);
    const auto run = parse(callFor(s));
    EXPECT_EQ(run.result, 1) << height;
    EXPECT_EQ(run.ys, interlacedOrder(height)) << height;
  }
  EXPECT_EQ(interlacedOrder(10), (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
  EXPECT_EQ(interlacedOrder(3), (std::vector<int>{0, 2, 1}));
}

// The two pixel codes have no row to go to, yet the data must still be read through its
// terminator.
TEST(ParseImage, HeightZeroDeliversNothing) {
  const auto run = parse(callFor({.width = 4, .height = 0, .minCodeSize = 2, .codes = {4, 1, 1, 5}}));
  EXPECT_EQ(run.result, 1);
  EXPECT_TRUE(run.ys.empty());
  EXPECT_EQ(run.bytesLeft, 0);
}

TEST(ParseImage, CodeWidthGrowsWhenTheNextFreeCodeReachesEight) {
  // clear 0 1 2 in 3 bits make entries 6 = "0 1" and 7 = "1 2"; the next
  // free code is then 8, so the fifth code, 6, takes 4 bits.
  const auto run = parse(callFor({.width = 5, .height = 1, .minCodeSize = 2, .codes = {4, 0, 1, 2, 6, 5}}));
  ASSERT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.rows[0], (std::vector<uint8_t>{0, 1, 2, 0, 1}));
}

TEST(ParseImage, FullTableKeepsDecodingAtTwelveBits) {
  // 6000 raw codes without a clear: the table fills after 4090 of them and
  // every later code is still 12 bits wide.
  CodeStream s{.width = 100, .height = 60, .minCodeSize = 2};
  s.codes.push_back(4);
  std::vector<uint8_t> expect;
  for (int k = 0; k < 6000; ++k) {
    // Codes 0 to 3 stand for themselves whatever the table holds, so the expected pixels are the
    // codes and the test needs no decoder of its own.
    s.codes.push_back((k * 7 + k / 5) % 4);
    expect.push_back(static_cast<uint8_t>(s.codes.back()));
  }
  s.codes.push_back(5);
  const auto run = parse(callFor(s));
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.status, GIF_PARSE_COMPLETE);
  ASSERT_EQ(run.rows.size(), 60u);
  std::vector<uint8_t> got;
  for (const auto &r : run.rows) got.insert(got.end(), r.begin(), r.end());
  EXPECT_EQ(got, expect);
}

TEST(ParseImage, StringsLongerThanTheRowAndThe1025PixelStack) {
  // Each code repeats the previous string and one more pixel: strings of
  // 1, 2, ..., 1500 pixels, across rows of 700.
  CodeStream s{.minCodeSize = 2};
  s.codes = {4, 3};
  long total = 1;
  // Code 6 yields 2 pixels and the last one, 1504, yields 1500, hence code - 4. The total is
  // 1125750, which gives 1608 full rows of 700; the 150 pixels left over must be dropped.
  for (int code = 6; code < 6 + 1499; ++code) {
    s.codes.push_back(code);
    total += code - 4;
  }
  s.codes.push_back(5);
  s.width = 700;
  s.height = static_cast<int>(total / 700);
  const auto run = parse(callFor(s));
  EXPECT_EQ(run.result, 1);
  ASSERT_EQ(static_cast<int>(run.rows.size()), s.height);
  for (const auto &r : run.rows) EXPECT_EQ(r, std::vector<uint8_t>(700, 3));
}

// Six of twelve pixels arrive. The row begun is padded and sent, the third row is not sent at all,
// and the result is still 1: missing data shows in the status.
TEST(ParseImage, StreamEndingInsideARowDeliversItOnce) {
  CodeStream s{.width = 4, .height = 3, .minCodeSize = 2, .codes = {4, 1, 2, 1, 2, 3, 1}};
  s.terminator = false;
  const auto run = parse(callFor(s));
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.status, GIF_PARSE_SHORT);
  ASSERT_EQ(run.ys, (std::vector<int>{0, 1}));
  EXPECT_EQ(run.rows[0], (std::vector<uint8_t>{1, 2, 1, 2}));
  EXPECT_EQ(run.rows[1], (std::vector<uint8_t>{3, 1, 0, 0}));  // padded with pixel 0
}

TEST(ParseImage, EarlyEndCodeDeliversThePartialRowAndSkipsTheRest) {
  CodeStream s{.width = 4, .height = 2, .minCodeSize = 2, .codes = {4, 1, 2, 3, 1, 2, 5, 1, 1, 1}};
  s.subBlock = 1;  // the end code is followed by more sub-blocks
  const auto run = parse(callFor(s));
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.status, GIF_PARSE_SHORT);
  ASSERT_EQ(run.ys, (std::vector<int>{0, 1}));
  EXPECT_EQ(run.rows[1], (std::vector<uint8_t>{2, 0, 0, 0}));
  // The sub-blocks after the end code are read up to the terminator, so whatever follows the image
  // would be read from the right place.
  EXPECT_EQ(run.bytesLeft, 0);
}

TEST(ParseImage, SendPixelsAnsweringZeroStops) {
  ParseCall c = callFor({.width = 1, .height = 3, .minCodeSize = 2, .codes = {4, 1, 2, 3, 5}});
  c.answer = 0;
  const auto run = parse(c);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.ys, std::vector<int>{0});
  // Unlike after an early end code, the rest of the data is not skipped.
  EXPECT_GT(run.bytesLeft, 0);  // nothing read after the stop
}

TEST(ParseImage, NullBuffersRaiseNullPointerException) {
  for (int which = 0; which < 2; ++which) {
    ParseCall c = callFor({.codes = {4, 0, 5}});
    (which == 0 ? c.nullBlockBuffer : c.nullRowBuffer) = true;
    const auto run = parse(c);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.exception, "java/lang/NullPointerException");
    EXPECT_TRUE(run.ys.empty());
  }
}

TEST(ParseImage, MinimumCodeSizeOutsideOneToElevenIsRefusedBeforeReading) {
  for (int size : {-1, 0, 12, 13, 255}) {
    // The data is packed with a valid size first, and the bad one is put in afterwards. The unread
    // byte count then shows that the refusal came before any read, and it comes as a status, not
    // an exception.
    ParseCall c = callFor({.codes = {4, 0, 5}});
    c.minCodeSize = size;
    const auto run = parse(c);
    EXPECT_EQ(run.result, 0) << size;
    EXPECT_EQ(run.status, GIF_PARSE_BAD_CODE_SIZE) << size;
    EXPECT_EQ(run.bytesLeft, static_cast<int>(c.data.size())) << size;
    EXPECT_TRUE(run.exception.empty()) << size;
  }
}

TEST(ParseImage, MinimumCodeSizesOneAndElevenDecode) {
  // Clear code 2: the codes 1 and 0 make entry 4 = "1 0".
  const auto one = parse(callFor({.width = 4, .height = 1, .minCodeSize = 1, .codes = {2, 1, 0, 4, 3}}));
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0], (std::vector<uint8_t>{1, 0, 1, 0}));
  const auto eleven =
      parse(callFor({.width = 4, .height = 1, .minCodeSize = 11, .codes = {2048, 7, 9, 2050, 2049}}));
  ASSERT_EQ(eleven.rows.size(), 1u);
  EXPECT_EQ(eleven.rows[0], (std::vector<uint8_t>{7, 9, 7, 9}));
}

// Code 8 would still be valid here, as the entry being made. After 9 the table can no longer be
// relied on, so the codes 1, 1 behind it give no pixels: the second row is 3 and padding. The
// remaining data is still read to its end.
TEST(ParseImage, CodeBeyondTheNextFreeCodeEndsDecodingAsDamaged) {
  // After clear, 1, 2, 3 the next free code is 8; 9 stands for nothing.
  const auto run =
      parse(callFor({.width = 2, .height = 2, .minCodeSize = 2, .codes = {4, 1, 2, 3, 9, 1, 1, 5}}));
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.status, GIF_PARSE_BAD_CODE);
  ASSERT_EQ(run.ys, (std::vector<int>{0, 1}));
  EXPECT_EQ(run.rows[0], (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(run.rows[1], (std::vector<uint8_t>{3, 0}));
  EXPECT_EQ(run.bytesLeft, 0);
}

// The caller must see the exception that Java raised, not a replacement, together with result 0.
// The two calls back into Java throw different types, so each block shows which one came through.
TEST(ParseImage, JavaExceptions) {
  const CodeStream s{.width = 1, .height = 2, .minCodeSize = 2, .codes = {4, 1, 2, 5}};
  {  // from read: 0
    ParseCall c = callFor(s);
    c.failReadAfter = 0;
    const auto run = parse(c);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.exception, "java/io/IOException");
  }
  {  // from sendPixels: 0
    ParseCall c = callFor(s);
    c.throwAfterRows = 0;
    const auto run = parse(c);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.exception, "java/lang/IllegalArgumentException");
  }
}

}  // namespace
