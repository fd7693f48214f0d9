/*
 * Allocates, fills, converts and saves pixel buffers of 1, 8, 16 or 24 bits. create() checks size
 * and depth and hands zeroed, 16-byte aligned memory to the constructor; the destructor frees it.
 * Conversion to and from colours depends on the depth: two colours held in the surface at 1 bit,
 * the shared palette at 8, bit arithmetic above that. savePng() reads pels through rgbFromPixel(),
 * so it needs no case per depth.
 */
#include "surface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "palette.h"
#include "pixel_fill.h"
#include "qn/qn_test.h"

namespace qn::gfx {

namespace {

// Largest surface we agree to allocate: keeps every index computation of the
// drawing code far from overflow.
constexpr int64_t kMaxSide = 32768;
// A full 32768 x 32768 surface at one byte per pel is exactly 2^30 bytes and passes; the same size
// at 16 bits is refused.
constexpr int64_t kMaxBytes = int64_t{1} << 30;

}  // namespace

std::unique_ptr<Surface> Surface::create(int32_t width, int32_t height, int bitCount) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  int bpp;
  switch (bitCount) {
    case 1:
    case 8:
      bpp = 1;
      break;
    case 16:
      bpp = 2;
      break;
    case 24:
      bpp = 4;
      break;
    default:
      return nullptr;
  }
  // Rounds up to whole 4-byte words: 5 pels at 16 bits take 10 bytes, so the stride is 12. Working
  // in 64 bits keeps the products from overflowing before the size test.
  int64_t stride = (int64_t{width} * bpp + 3) / 4 * 4;
  int64_t bytes = stride * height;
  if (bytes > kMaxBytes) return nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment; 36 bytes become 48.
  size_t alloc = (static_cast<size_t>(bytes) + 15) / 16 * 16;
  auto *data = static_cast<uint8_t *>(std::aligned_alloc(16, alloc));
  if (!data) return nullptr;
  std::memset(data, 0, alloc);
  return std::unique_ptr<Surface>(new (std::nothrow)
                                      Surface(width, height, bitCount, static_cast<size_t>(stride), data));
}

Surface::Surface(int32_t width, int32_t height, int bitCount, size_t stride, uint8_t *data)
    : width_(width),
      height_(height),
      bitCount_(bitCount),
      bytesPerPixel_(bitCount <= 8    ? 1
                     : bitCount == 16 ? 2
                                      : 4),
      stride_(stride),
      pixelMask_(bitCount == 1    ? 1u
                 : bitCount == 8  ? 0xFFu
                 : bitCount == 16 ? 0xFFFFu
                                  : 0xFFFFFFu),
      data_(data) {
  if (bitCount == 8) palette_ = &Palette::standard();
}

Surface::~Surface() { std::free(data_); }

std::span<const uint32_t> Surface::palette() const {
  if (!palette_) return {};
  return palette_->entries();
}

uint32_t Surface::indexFromRgb(uint32_t rgb) const {
  if (bitCount_ == 1) {
    // The nearer of the two colours; a tie goes to 1.
    auto dist = [rgb](uint32_t c) {
      int dr = int((rgb >> 16) & 255) - int((c >> 16) & 255),
          dg = int((rgb >> 8) & 255) - int((c >> 8) & 255), db = int(rgb & 255) - int(c & 255);
      return dr * dr + dg * dg + db * db;
    };
    // With black and white, 0x808080 is 3 * 127 * 127 from white and 3 * 128 * 128 from black, so
    // it gives 1; 0x7F7F7F gives 0.
    return dist(monoColors_[1]) <= dist(monoColors_[0]) ? 1u : 0u;
  }
  return palette_->indexOf(rgb);
}

uint32_t Surface::rgbFromPixel(uint32_t pixel) const {
  switch (bitCount_) {
    case 1:
      return monoColors_[pixel & 1];
    case 8:
      return palette_->rgb(static_cast<uint8_t>(pixel));
    case 16: {
      uint32_t r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
      // Repeats the top bits of a channel in its low bits so that full intensity stays full: 31
      // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
      return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    default:
      return pixel & 0xFFFFFF;
  }
}

void Surface::fillRect(const Rect &area, uint32_t value) {
  Rect r = area.intersected(bounds());
  if (r.isEmpty()) return;
  size_t n = static_cast<size_t>(r.width());
  for (int32_t y = r.y0; y < r.y1; ++y) {
    uint8_t *p = row(y);
    switch (bytesPerPixel_) {
      case 1:
        // 1-bit and 8-bit surfaces share this case; the mask keeps a 1-bit pel at 0 or 1, so value
        // 3 is stored there as 1.
        fillPixels8(p + r.x0, n, static_cast<uint8_t>(value & pixelMask_));
        break;
      case 2:
        fillPixels16(reinterpret_cast<uint16_t *>(p) + r.x0, n, static_cast<uint16_t>(value));
        break;
      default:
        fillPixels32(reinterpret_cast<uint32_t *>(p) + r.x0, n, value & 0xFFFFFFu);
        break;
    }
  }
}

bool Surface::savePng(const char *path) const {
  // PNG rows run top-down, ours bottom-up.
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
  uint8_t *to = rgb.data();
  for (int32_t y = height_ - 1; y >= 0; --y) {
    for (int32_t x = 0; x < width_; ++x) {
      const uint32_t c = rgbFromPixel(pixel(x, y));
      *to++ = static_cast<uint8_t>(c >> 16);
      *to++ = static_cast<uint8_t>(c >> 8);
      *to++ = static_cast<uint8_t>(c);
    }
  }
  return qn::test::write_png(
      path, qn::test::PngImage{static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), rgb.data()});
}

}  // namespace qn::gfx
