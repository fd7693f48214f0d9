// A pixel buffer: the desktop framebuffer or the bits of a memory bitmap.
//
// Rows are stored bottom-up in device coordinates: row 0 is the bottom row,
// y grows upward, row y starts at data() + y * stride(). Rows are padded to a
// multiple of 4 bytes.
//
// Pixel values ("device pixels") by depth:
//   1 bit    0 or 1, one byte per pel, colours from a two-entry table (the
//            1-bit bitmaps of the Gpi interface; not a display depth)
//   8 bits   an index into the realised palette (see palette.h)
//   16 bits  RGB 5:6:5 in a 16-bit word
//   24 bits  0x00RRGGBB in a 32-bit word (the padding byte is always zero)
// pixelFromRgb/rgbFromPixel convert between 0x00RRGGBB colours and device
// pixels; XOR mixes work on device pixels, so XOR twice restores any depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "rect.h"

namespace qn::gfx {

class Palette;

class Surface {
 public:
  // Null when the size is not positive, too large, or the depth is not
  // 1, 8, 16 or 24.
  [[nodiscard]] static std::unique_ptr<Surface> create(int32_t width, int32_t height, int bitCount);

  Surface(const Surface &) = delete;
  Surface &operator=(const Surface &) = delete;
  ~Surface();

  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }
  [[nodiscard]] int bitCount() const { return bitCount_; }
  [[nodiscard]] int bytesPerPixel() const { return bytesPerPixel_; }
  [[nodiscard]] size_t stride() const { return stride_; }
  [[nodiscard]] Rect bounds() const { return Rect{0, 0, width_, height_}; }
  [[nodiscard]] uint8_t *data() { return data_; }
  [[nodiscard]] const uint8_t *data() const { return data_; }
  [[nodiscard]] uint8_t *row(int32_t y) { return data_ + static_cast<size_t>(y) * stride_; }
  [[nodiscard]] const uint8_t *row(int32_t y) const { return data_ + static_cast<size_t>(y) * stride_; }

  // Unchecked single-pixel access in device pixels (callers clip first).
  [[nodiscard]] uint32_t pixel(int32_t x, int32_t y) const {
    const uint8_t *r = row(y);
    switch (bytesPerPixel_) {
      case 1:
        return r[x];
      case 2:
        return reinterpret_cast<const uint16_t *>(r)[x];
      default:
        return reinterpret_cast<const uint32_t *>(r)[x];
    }
  }
  void setPixel(int32_t x, int32_t y, uint32_t value) {
    uint8_t *r = row(y);
    switch (bytesPerPixel_) {
      case 1:
        r[x] = static_cast<uint8_t>(value & pixelMask_);
        break;
      case 2:
        reinterpret_cast<uint16_t *>(r)[x] = static_cast<uint16_t>(value);
        break;
      default:
        reinterpret_cast<uint32_t *>(r)[x] = value & 0xFFFFFFu;
        break;
    }
  }

  // Colour of a pel as 0x00RRGGBB; 0 outside the surface.
  [[nodiscard]] uint32_t rgbAt(int32_t x, int32_t y) const {
    return bounds().contains(x, y) ? rgbFromPixel(pixel(x, y)) : 0;
  }

  // 0x00RRGGBB <-> device pixel. In 8-bit mode the nearest palette entry
  // (exact entries map exactly); in 16-bit mode the top bits of each channel.
  [[nodiscard]] uint32_t pixelFromRgb(uint32_t rgb) const {
    rgb &= 0xFFFFFF;
    switch (bitCount_) {
      case 1:
      case 8:
        return indexFromRgb(rgb);
      case 16:
        return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
      default:
        return rgb;
    }
  }
  [[nodiscard]] uint32_t rgbFromPixel(uint32_t pixel) const;
  // The mask of meaningful bits of a device pixel (0xFF, 0xFFFF, 0xFFFFFF).
  [[nodiscard]] uint32_t pixelMask() const { return pixelMask_; }

  // The realised palette of an 8-bit surface; empty for other depths.
  [[nodiscard]] std::span<const uint32_t> palette() const;

  // The two colours of a 1-bit surface (pixel 0 and 1); black and white at
  // creation.
  [[nodiscard]] uint32_t monoColor(int index) const { return monoColors_[index & 1]; }
  void setMonoColors(uint32_t color0, uint32_t color1) {
    monoColors_[0] = color0 & 0xFFFFFF;
    monoColors_[1] = color1 & 0xFFFFFF;
  }

  // Fills a rectangle (clipped to the surface) with a device pixel.
  void fillRect(const Rect &r, uint32_t pixel);
  void fill(uint32_t pixel) { fillRect(bounds(), pixel); }

  // Writes the surface as an 8-bit RGB PNG, top row first. False on failure.
  [[nodiscard]] bool savePng(const char *path) const;

 private:
  Surface(int32_t width, int32_t height, int bitCount, size_t stride, uint8_t *data);

  int32_t width_;
  int32_t height_;
  int bitCount_;
  int bytesPerPixel_;
  size_t stride_;
  uint32_t pixelMask_;
  uint8_t *data_;  // stride_ * height_ bytes, 16-byte aligned, zeroed at creation
  // pixelFromRgb of the 1- and 8-bit surfaces: the nearer colour, the
  // palette's nearest entry.
  [[nodiscard]] uint32_t indexFromRgb(uint32_t rgb) const;

  const Palette *palette_ = nullptr;  // shared, immutable; 8-bit only
  uint32_t monoColors_[2] = {0x000000, 0xFFFFFF};
};

}  // namespace qn::gfx
