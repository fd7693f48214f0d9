// When parseImage calls Java: each row goes to sendPixels before any further
// sub-block is read, exactly when the code that completes it has been read.
#include <gtest/gtest.h>

#include "gif_fixtures.hpp"
#include "gif_test_support.hpp"

namespace {

using gif_fixtures::CodeStream;
using gif_fixtures::packCodes;

TEST(ParseOrder, EachRowIsDeliveredBeforeTheNextSubBlockIsRead) {
  for (int width : {1, 3, 7})
    for (int interlaced : {0, 1}) {
      const int height = 37;
      CodeStream s{.width = width, .height = height, .interlaced = interlaced != 0, .minCodeSize = 2};
      s.subBlock = 1;  // one data byte per sub-block: a read per byte
      s.codes.push_back(4);
      for (int i = 0; i < width * height; ++i) s.codes.push_back(static_cast<uint16_t>(i % 4));
      s.codes.push_back(5);
      gif_test::ParseCall call;
      call.width = width;
      call.height = height;
      call.interlaced = interlaced;
      call.minCodeSize = 2;
      call.data = packCodes(s);
      const auto run = gif_test::parse(call);
      ASSERT_EQ(run.result, 1);
      ASSERT_EQ(run.bytesLeftAtRow.size(), static_cast<size_t>(height));
      // Where each code ends in the bit stream, by the code width rule
      // (3 bits, growing when the next free code passes the mask).
      std::vector<long> codeEnd;
      long bits = 3;  // the clear code
      unsigned codeWidth = 3, nextFree = 5;
      for (int i = 0; i < width * height; ++i) {
        bits += codeWidth;
        codeEnd.push_back(bits);
        if (nextFree < 4096) ++nextFree;
        if (nextFree > (1u << codeWidth) - 1 && codeWidth < 12) ++codeWidth;
      }
      const int total = static_cast<int>(call.data.size());
      for (int r = 0; r < height; ++r) {
        // The data bytes needed so far, each in a sub-block of its own with
        // its length byte.
        long dataBytes = (codeEnd[static_cast<size_t>((r + 1) * width - 1)] + 7) / 8;
        EXPECT_EQ(run.bytesLeftAtRow[static_cast<size_t>(r)], total - 2 * dataBytes)
            << "width " << width << " interlaced " << interlaced << " row " << r;
      }
    }
}

}  // namespace
