// java.awt.image seen from C++: the ImageObserver and ImageConsumer
// constants, DirectColorModel and MemoryImageSource.
#pragma once

#include <cstdint>

#include "kovai/kovai.h"

namespace java::awt::image {

// ImageObserver flags.
inline constexpr int32_t kWidth = 1;
inline constexpr int32_t kHeight = 2;
inline constexpr int32_t kProperties = 4;
inline constexpr int32_t kSomeBits = 8;
inline constexpr int32_t kFrameBits = 16;
inline constexpr int32_t kAllBits = 32;
inline constexpr int32_t kError = 64;
inline constexpr int32_t kAbort = 128;

// ImageConsumer hints and imageComplete statuses.
inline constexpr int32_t kRandomPixelOrder = 1;
inline constexpr int32_t kTopDownLeftRight = 2;
inline constexpr int32_t kCompleteScanLines = 4;
inline constexpr int32_t kSinglePass = 8;
inline constexpr int32_t kSingleFrame = 16;
inline constexpr int32_t kImageError = 1;
inline constexpr int32_t kSingleFrameDone = 2;
inline constexpr int32_t kStaticImageDone = 3;
inline constexpr int32_t kImageAborted = 4;

// new DirectColorModel(bits, red, green, blue, alpha masks); null with an
// exception pending on failure.
HObject *makeDirectColorModel(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
// new MemoryImageSource(width, height, model, pixels (byte[] or int[]),
// offset, scansize): sends the whole image to each consumer at once, on
// the thread that asks.
HObject *makeMemoryImageSource(int width, int height, HObject *model, HObject *pixels, int offset,
                               int scansize);

}  // namespace java::awt::image
