// The palette functions and the pixel conversion called directly, on
// image records made as the server thread makes them: the rules that are
// exact (colour matching, cube cells, scaled spans, alpha thresholds and
// alpha dithering, failures).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics_support.hpp"
#include "java/awt/image/ImageModels.hpp"
#include "java/awt/image/IndexColorModel.hpp"
#include "kovai/vm.hpp"
#include "velk/awt_image.h"

namespace graphics_test {
namespace {

using namespace java::awt::image;

// A fresh image record of the stored size, hints as given.
struct Record {
  // The record belongs to this struct from Construct to Destruct, so a Record must not be copied:
  // both copies would destruct the same image.
  AwtImage *image;
  // A negative source size stands for the stored size, so a test names srcW and srcH only when it
  // wants scaling.
  Record(int w, int h, int hints, int srcW = -1, int srcH = -1) : image(Construct()) {
    image->dstW = w;
    image->dstH = h;
    image->srcW = srcW < 0 ? w : srcW;
    image->srcH = srcH < 0 ? h : srcH;
    image->hints = hints;
  }
  ~Record() { Destruct(image); }
  // The caller must know that maskBuf exists; the tests assert that first. A set bit means opaque.
  bool maskBit(int x, int y) const {
    // Mask rows are padded to whole 32-bit words: a width of 33 gives (33 + 31) / 32 * 4 = 8
    // bytes.
    const size_t row = (static_cast<size_t>(image->dstW) + 31) / 32 * 4;
    // The bottom row is stored first, hence the flipped y, and the leftmost pel is the highest bit
    // of its byte: x = 10 is bit 5 of byte 1.
    return (image->maskBuf[static_cast<size_t>(image->dstH - 1 - y) * row + x / 8] >> (7 - x % 8)) & 1;
  }
};

HObject *model(std::vector<uint32_t> colours, int transparent = -1) {
  return java_awt_image::makeIndexColorModel(8, colours, transparent);
}

TEST(Palette, ClosestMatchTakesTheFirstExactEntryAndTheLowerOfEqualOnes) {
  ASSERT_NE(toolkitUp(), nullptr);
  // RGB2 lists blue, green, red and options, so these entries differ only in red: 10, 20, 20 and
  // 30.
  const RGB2 table[] = {{0, 0, 10, 0}, {0, 0, 20, 0}, {0, 0, 20, 0}, {0, 0, 30, 0}};
  EXPECT_EQ(ClosestMatchPalette(nullptr, table, 4, 20, 0, 0), 1);
  // 25 lies between 20 and 30 at equal distance: the lower index wins.
  EXPECT_EQ(ClosestMatchPalette(nullptr, table, 4, 25, 0, 0), 1);
  // 300 is above the range of a component, yet the nearest red is still the 30 at index 3.
  EXPECT_EQ(ClosestMatchPalette(nullptr, table, 4, 300, 0, 0), 3);
}

TEST(Palette, AllocateColorClampsAndFindsBeforeItAdds) {
  ULONG entries[4] = {0x01FF0000u, 0, 0x04123456u, 0};  // reserved red, free, allocated, free
  // 300 is cut to 255 and then equals the red of entry 0, so reserved entries are found as well.
  EXPECT_EQ(AllocateColor(entries, 4, 300, 0, 0), 0);
  EXPECT_EQ(AllocateColor(entries, 4, 0x12, 0x34, 0x56), 2);
  // No entry holds this colour, so the first free slot is taken and marked with the same top byte
  // as the allocated entry 2.
  EXPECT_EQ(AllocateColor(entries, 4, 1, 2, 3), 1);
  EXPECT_EQ(entries[1], 0x04010203u);
  EXPECT_EQ(AllocateColor(entries, 4, 4, 5, 6), 3);
  // Both free slots are used up by now; a full table gives -1 rather than a near colour.
  EXPECT_EQ(AllocateColor(entries, 4, 7, 8, 9), -1);
}

TEST(Palette, CubeCornersAndTheTable) {
  ASSERT_NE(toolkitUp(), nullptr);
  Record r(1, 1, 0);
  ASSERT_NE(gpBitmapInfo, nullptr);
  if (screenDepth <= 8) {
    EXPECT_EQ(DitherMap(r.image, 0, 0, 0), colourCube[0]);
    // 12 * 105 + 14 * 7 + 6 = 1364 is the last of the 13 x 15 x 7 = 1365 cells, the corner
    // opposite cell 0.
    EXPECT_EQ(DitherMap(r.image, 255, 255, 255), colourCube[12 * 105 + 14 * 7 + 6]);
    // Every table entry is a colour the display realises.
    const RGB2 *table = reinterpret_cast<const RGB2 *>(reinterpret_cast<const BYTE *>(gpBitmapInfo) + 64);
    const RGB2 *white = &table[colourCube[12 * 105 + 14 * 7 + 6]];
    EXPECT_EQ(white->bRed + white->bGreen + white->bBlue, 3 * 255);
  } else if (screenDepth == 16) {
    // Each component keeps its upper five bits here, green too: 255 becomes 0xF8.
    EXPECT_EQ(DitherMap(r.image, 255, 255, 255), 0xF8F8F8u);
  } else {
    EXPECT_EQ(DitherMap(r.image, 1, 2, 3), 0x010203u);
  }
}

TEST(Convert, ScaledSpansTakeTheColumnsWhoseCentresFallInside) {
  ASSERT_NE(toolkitUp(), nullptr);
  HObject *m = model({0xFF0000, 0x0000FF});
  std::vector<int8_t> px(100, 1);
  {
    Record r(50, 1, 0, 100, 1);
    // Stored column 0 has its centre at 0.5 * 100 / 50 = 1.0, in source column 1. Two source
    // columns therefore fill exactly one stored column.
    EXPECT_EQ(GenericImageConvert(m, 0, 0, 2, 1, px.data(), 0, 8, 100, 100, 1, 50, 1, r.image), 1);
    EXPECT_EQ(r.image->nLastLine, 1);
  }
  {
    Record r(50, 1, 0, 100, 1);
    // Source column 0 alone contains no centre, so nothing is stored and the reply is 0; column 1
    // alone fills stored column 0.
    EXPECT_EQ(GenericImageConvert(m, 0, 0, 1, 1, px.data(), 0, 8, 100, 100, 1, 50, 1, r.image), 0);
    EXPECT_EQ(GenericImageConvert(m, 1, 0, 1, 1, px.data(), 0, 8, 100, 100, 1, 50, 1, r.image), 1);
  }
  {
    // 10 columns up to 20: columns 2 and 3 read source column 1.
    Record r(20, 1, 0, 10, 1);
    std::vector<int8_t> ten = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(GenericImageConvert(m, 0, 0, 10, 1, ten.data(), 0, 8, 10, 10, 1, 20, 1, r.image), 1);
    // Reads the first byte of a pel at whatever depth the image has. It is only compared for
    // equality, so its meaning does not matter.
    auto at = [&](int x) { return r.image->dataBuf[static_cast<size_t>(x) * (r.image->depth / 8)]; };
    EXPECT_EQ(at(0), at(1));
    EXPECT_EQ(at(2), at(3));
    EXPECT_NE(at(1), at(2));
    EXPECT_EQ(at(4), at(0));
  }
}

TEST(Convert, FailuresAndNoops) {
  ASSERT_NE(toolkitUp(), nullptr);
  HObject *m = model({0xFF0000});
  std::vector<int32_t> px(4, 0);
  Record r(2, 2, 0);
  // Pixels are 8 or 32 bits wide in the other calls; 16 is refused.
  EXPECT_EQ(GenericImageConvert(m, 0, 0, 2, 2, px.data(), 0, 16, 2, 2, 2, 2, 2, r.image), -1);
  // Column 1 plus width 2 reaches past the source width of 2.
  EXPECT_EQ(GenericImageConvert(m, 1, 0, 2, 2, px.data(), 0, 32, 2, 2, 2, 2, 2, r.image), -1);
  // An empty rectangle is not a failure: it replies 0, not -1.
  EXPECT_EQ(GenericImageConvert(m, 0, 0, 0, 2, px.data(), 0, 32, 2, 2, 2, 2, 2, r.image), 0);
  // 256 is one past what an 8-bit index can name. It sits in the last pixel, so row 0 is converted
  // before the failure.
  px[3] = 256;
  EXPECT_EQ(GenericImageConvert(m, 0, 0, 2, 2, px.data(), 0, 32, 2, 2, 2, 2, 2, r.image), -1);
  EXPECT_EQ(convertFailure, CONVERT_BAD_INDEX);
  EXPECT_EQ(r.image->nLastLine, 0);  // rows written before the failure are not recorded
}

TEST(Convert, TransparentIndexClearsItsMaskBitAndStoresBlack) {
  ASSERT_NE(toolkitUp(), nullptr);
  HObject *m = model({0xFF0000, 0x00FF00}, 1);
  std::vector<int8_t> px = {1};
  Record r(1, 1, 0);
  EXPECT_EQ(GenericImageConvert(m, 0, 0, 1, 1, px.data(), 0, 8, 1, 1, 1, 1, 1, r.image), 1);
  ASSERT_NE(r.image->maskBuf, nullptr);
  EXPECT_FALSE(r.maskBit(0, 0));
  const ULONG black = DitherMap(r.image, 0, 0, 0);
  // The stored pel is compared with black, not with the green that the model gives for index 1.
  EXPECT_EQ(r.image->dataBuf[0], static_cast<BYTE>(black));
}

TEST(Convert, AlphaThresholdAndAlphaDithering) {
  ASSERT_NE(toolkitUp(), nullptr);
  HObject *argb = makeDirectColorModel(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
  {
    // Not top-down: no alpha buffer, 128 is opaque and 127 transparent.
    std::vector<int32_t> px = {static_cast<int32_t>(0x80FF0000u), static_cast<int32_t>(0x7FFF0000u)};
    Record r(2, 1, 0);
    EXPECT_EQ(GenericImageConvert(argb, 0, 0, 2, 1, px.data(), 0, 32, 2, 2, 1, 2, 1, r.image), 1);
    ASSERT_NE(r.image->maskBuf, nullptr);
    EXPECT_TRUE(r.maskBit(0, 0));
    EXPECT_FALSE(r.maskBit(1, 0));
  }
  {
    // Top-down: alpha 128 everywhere dithers to opaque, transparent, opaque.
    std::vector<int32_t> px(3, static_cast<int32_t>(0x80FF0000u));
    // The hint is what turns dithering on: the block above has hints 0, and there each alpha is
    // compared with the threshold on its own.
    Record r(3, 1, HINTS_TOPDOWNLEFTRIGHT);
    EXPECT_EQ(GenericImageConvert(argb, 0, 0, 3, 1, px.data(), 0, 32, 3, 3, 1, 3, 1, r.image), 1);
    ASSERT_NE(r.image->maskBuf, nullptr);
    EXPECT_TRUE(r.maskBit(0, 0));
    EXPECT_FALSE(r.maskBit(1, 0));
    EXPECT_TRUE(r.maskBit(2, 0));
  }
}

TEST(Convert, MaskMadeLateKeepsWhatWasDeliveredOpaque) {
  ASSERT_NE(toolkitUp(), nullptr);
  HObject *m = model({0xFF0000, 0x00FF00}, 1);
  std::vector<int8_t> opaque = {0, 0}, holey = {0, 1};
  Record r(2, 2, 0);
  EXPECT_EQ(GenericImageConvert(m, 0, 0, 2, 1, opaque.data(), 0, 8, 2, 2, 2, 2, 2, r.image), 1);
  // This row brings the first transparent pixel. A mask made only now has to mark row 0 as opaque,
  // or the pels already delivered would vanish.
  EXPECT_EQ(GenericImageConvert(m, 0, 1, 2, 1, holey.data(), 0, 8, 2, 2, 2, 2, 2, r.image), 1);
  ASSERT_NE(r.image->maskBuf, nullptr);
  EXPECT_TRUE(r.maskBit(0, 0));
  EXPECT_TRUE(r.maskBit(1, 0));
  EXPECT_TRUE(r.maskBit(0, 1));
  EXPECT_FALSE(r.maskBit(1, 1));
}

TEST(Convert, FreeRenderDataAsksForAResendOnce) {
  ASSERT_NE(toolkitUp(), nullptr);
  Record r(1, 1, 0);
  // The reply 1 asks for the pixels again; the second call must reply 0, or the image would be
  // requested without end.
  EXPECT_EQ(freeRenderData(r.image, 0), 1u);
  EXPECT_EQ(freeRenderData(r.image, 0), 0u);
}

}  // namespace
}  // namespace graphics_test
