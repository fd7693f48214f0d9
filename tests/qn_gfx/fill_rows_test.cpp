// Rectangle fills of every small width against a plain loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pixel_fill.h"

using namespace qn::gfx;

TEST(FillRows, EveryWidthAndOffsetFillsExactlyItsRectangle) {
  // The widest case ends at 4 + 40 = 44, so pels 44 to 47 of a row stay free to show an overrun.
  const size_t stridePels = 48;
  for (size_t x0 = 0; x0 < 5; ++x0)
    for (size_t n = 0; n <= 40; ++n)
      for (int32_t rows : {1, 3}) {
        std::vector<uint32_t> buf(stridePels * 5, 7u);
        // The fill starts on row 1, which keeps row 0 and row 4 as guards even with three rows.
        fillRows32(reinterpret_cast<uint8_t *>(buf.data() + stridePels + x0), stridePels * 4, rows, n,
                   0xABCDEFu);
        for (size_t y = 0; y < 5; ++y)
          for (size_t x = 0; x < stridePels; ++x) {
            bool inside = y >= 1 && y < 1 + size_t(rows) && x >= x0 && x < x0 + n;
            ASSERT_EQ(buf[y * stridePels + x], inside ? 0xABCDEFu : 7u) << x0 << " " << n << " " << rows;
          }
      }
}
