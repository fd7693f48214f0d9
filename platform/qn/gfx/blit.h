// Blits: a three-operand raster operation over pattern P, source S and
// destination D, evaluated bit by bit on device pixel values of the target.
// Bit i of the code is the result for P = bit 2 of i, S = bit 1, D = bit 0
// (so 0xCC is S, 0xF0 is P, 0xAA is D).
//
// Sources are read as target pixel values: a source of the target's format
// is taken as it is; an 8-bit or 1-bit source goes through a 256-entry table
// built once per blit from its colours; other sources go through RGB.
// Stretching picks the source pel under the centre of each target pel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "pixel_fill.h"
#include "rect.h"
#include "surface.h"

namespace qn::gfx {

// The result of a raster operation on one set of pixel values.
[[nodiscard]] uint32_t ropReference(uint8_t rop, uint32_t p, uint32_t s, uint32_t d);
[[nodiscard]] constexpr bool ropUsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
[[nodiscard]] constexpr bool ropUsesDest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

// Pixels of a source, in whatever layout, read as target pixel values.
class PixelSource {
 public:
  // A surface. For a 1-bit surface, colour0/colour1 give the target pixels
  // of its two values.
  static PixelSource fromSurface(const Surface &src, const Surface &target);
  static PixelSource fromMonoSurface(const Surface &src, uint32_t pixel0, uint32_t pixel1);
  // Device-independent bits: rows bottom-up padded to 4 bytes, 1, 8 or 24
  // bits (24: blue, green, red). table: the target pixels of the colour
  // indexes (1 and 8 bits; at least 2^bits entries).
  static PixelSource fromBits(const uint8_t *bits, int32_t width, int32_t height, int bitCount,
                              std::span<const uint32_t> table, const Surface &target);

  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }
  [[nodiscard]] const Surface *surface() const { return surface_; }
  // n target pixels of source row y from x0, stepping with the stretch map
  // xs (or consecutively when xs is empty).
  void readRow(int32_t y, int32_t x0, int32_t n, std::span<const int32_t> xs, uint32_t *out) const;
  // Whether readRow16 can read this source: 24-bit bits onto a 16-bit target.
  [[nodiscard]] bool readsRows16() const { return kind_ == Kind::Bits24 && target_->bitCount() == 16; }
  // n pels of source row y from x0, consecutively, as 16-bit target pels,
  // straight into place (readsRows16 sources only).
  void readRow16(int32_t y, int32_t x0, int32_t n, uint16_t *out) const;

 private:
  enum class Kind : uint8_t { SameFormat, Table8, TableMono, Convert, Bits1, Bits8, Bits24 };
  Kind kind_ = Kind::SameFormat;
  const Surface *surface_ = nullptr;  // surface sources
  const Surface *target_ = nullptr;
  const uint8_t *bits_ = nullptr;  // bits sources
  size_t stride_ = 0;
  int32_t width_ = 0, height_ = 0;
  uint32_t table_[256] = {};
};

// Blits src pels of srcRect (source coordinates, exclusive) onto dstRect
// (target coordinates, exclusive; stretched when the sizes differ), clipped
// to clip (target coordinates). src may be null for operations without S.
// The same surface as source and target is allowed, overlapping too.
void blit(Surface &target, std::span<const Rect> clip, const Rect &dstRect, const PixelSource *src,
          const Rect &srcRect, uint32_t patternPixel, uint8_t rop);

// The blits without a source (pattern and destination only), as blit with
// src null.
void blitPatternAny(Surface &target, std::span<const Rect> clip, const Rect &dstRect, uint32_t patternPixel,
                    uint8_t rop);
inline void blitPattern(Surface &target, std::span<const Rect> clip, const Rect &dstRect,
                        uint32_t patternPixel, uint8_t rop) {
  // A solid fill on 32-bit pels through one clip rectangle, inline: what a
  // small rectangle's fill costs is mostly the way to its rows.
  if (rop == 0xF0 && clip.size() == 1 && target.bytesPerPixel() == 4) {
    const Rect &c = clip[0];
    const int32_t x0 = std::max(std::max(dstRect.x0, c.x0), 0);
    const int32_t x1 = std::min(std::min(dstRect.x1, c.x1), target.width());
    const int32_t y0 = std::max(std::max(dstRect.y0, c.y0), 0);
    const int32_t y1 = std::min(std::min(dstRect.y1, c.y1), target.height());
    if (x0 < x1 && y0 < y1)  // then 0 <= x0 < x1 <= width: no overflow
      fillRows32(target.row(y0) + size_t{4} * static_cast<size_t>(x0),
                 static_cast<ptrdiff_t>(target.stride()), y1 - y0, static_cast<size_t>(x1 - x0),
                 patternPixel & target.pixelMask());
    return;
  }
  blitPatternAny(target, clip, dstRect, patternPixel, rop);
}

// The same, one pel at a time through ropReference (for tests).
void blitReference(Surface &target, std::span<const Rect> clip, const Rect &dstRect, const PixelSource *src,
                   const Rect &srcRect, uint32_t patternPixel, uint8_t rop);

}  // namespace qn::gfx
