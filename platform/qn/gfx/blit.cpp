/*
 * Combines a pattern colour, source pels and target pels under an 8-bit raster code and stores the
 * result within clip rectangles. A PixelSource hides where pels come from: readRow hands them over
 * already converted to target pixel values, so the raster code works on plain 32-bit numbers. blit
 * sends codes that use a source to blitSource, which maps target to source coordinates, trims to
 * existing pels, then goes row by row; the rest go to patternRows. Both end in ropRow or a quicker
 * direct path. blitReference computes the same kind of result pel by pel through ropReference,
 * sharing the mapping and the PixelSource but neither the clip search nor the row loops.
 */
#include "blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pixel_convert.h"
#include "pixel_fill.h"

namespace qn::gfx {

// Bit i of rop is the result for one combination of input bits, with i = 4p + 2s + d. For 0xCC,
// bits 2, 3, 6 and 7 are set, exactly the indexes where s is 1, so the result is s.
uint32_t ropReference(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int bit = 0; bit < 32; ++bit) {
    unsigned i = ((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1);
    r |= static_cast<uint32_t>((rop >> i) & 1) << bit;
  }
  return r;
}

namespace {

// Sum of minterms: every code as and/or/not of whole words.
inline uint32_t ropWords(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  // These cases give the same values as the loop below, without its eight steps. 0xE2, for
  // example, has bits 1, 5, 6 and 7 set: d where s is 0, p where s is 1.
  switch (rop) {
    case 0xCC:
      return s;
    case 0xF0:
      return p;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x66:
      return s ^ d;
    case 0x96:
      return p ^ s ^ d;
    case 0x22:
      return d & ~s;
    case 0xE2:
      return (p & s) | (d & ~s);
    case 0x5A:
      return p ^ d;
    case 0x55:
      return ~d;
    case 0x33:
      return ~s;
    case 0xAA:
      return d;
    case 0x00:
      return 0;
    case 0xFF:
      return ~0u;
    default:
      break;
  }
  // Each set bit of rop adds the bits where p, s and d match its index. For 0x22, i = 1 gives ~p &
  // ~s & d and i = 5 gives p & ~s & d, together d & ~s. Inverted inputs can set bits above the
  // pixel's width, so ropRow masks the result.
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (rop & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

// Overloads on the pel type let the ropRow template call fill without knowing which width it was
// instantiated for.
void fill(uint8_t *p, size_t n, uint32_t v) { fillPixels8(p, n, static_cast<uint8_t>(v)); }
void fill(uint16_t *p, size_t n, uint32_t v) { fillPixels16(p, n, static_cast<uint16_t>(v)); }
void fill(uint32_t *p, size_t n, uint32_t v) { fillPixels32(p, n, v); }

// Combines n pels of one row in place. Source values must already be target pixels, and p must
// already be masked, since 0xF0 stores it as it is. The cases 0xCC, 0x96, 0x88 and 0xEE read src
// unchecked; only the default case takes a null src, as zeros. 0x88 needs no mask because an AND
// cannot set a bit that dst lacks.
template <class T>
void ropRow(uint8_t rop, T *dst, const uint32_t *src, size_t n, uint32_t p, uint32_t mask) {
  switch (rop) {
    case 0xCC:
      for (size_t i = 0; i < n; ++i) dst[i] = static_cast<T>(src[i]);
      return;
    case 0xF0:
      fill(dst, n, p);
      return;
    case 0x96:
      for (size_t i = 0; i < n; ++i) dst[i] = static_cast<T>((p ^ src[i] ^ dst[i]) & mask);
      return;
    case 0x88:
      for (size_t i = 0; i < n; ++i) dst[i] = static_cast<T>(src[i] & dst[i]);
      return;
    case 0xEE:
      for (size_t i = 0; i < n; ++i) dst[i] = static_cast<T>((src[i] | dst[i]) & mask);
      return;
    default:
      for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<T>(ropWords(rop, p, src ? src[i] : 0, dst[i]) & mask);
      return;
  }
}

// The shortest run read with the wide loads.
constexpr int32_t kWideRun = 16;

// Doubling both sides keeps the half-pel centre in whole numbers. Stretching 2 pels to 4 gives
// 2/8, 6/8, 10/8, 14/8, so indexes 0, 0, 1, 1; shrinking 4 to 2 gives 4/4 and 12/4, so 1 and 3.
// The product of two lengths near 32 bits can pass 64 bits, hence the 128-bit step. targetLen must
// not be 0.
int64_t sourceIndexAt(int64_t t, int64_t targetLen, int64_t sourceLen) {
  // Centre of target pel t mapped into the source.
  return static_cast<int64_t>((static_cast<__int128>(2 * t + 1) * sourceLen) / (2 * targetLen));
}

}  // namespace

// Keeps pointers to both surfaces, so they must outlive the result. The tables are worked out here
// once; a later change to either surface's colours does not reach them.
PixelSource PixelSource::fromSurface(const Surface &src, const Surface &target) {
  PixelSource s;
  s.surface_ = &src;
  s.target_ = &target;
  s.width_ = src.width();
  s.height_ = src.height();
  // One-bit surfaces are kept out even when the depths match, because their pel values stand for
  // monoColor entries that must be translated into target pixels.
  if (src.bitCount() == target.bitCount() && src.bitCount() != 1) {
    s.kind_ = Kind::SameFormat;
  } else if (src.bitCount() == 8) {
    s.kind_ = Kind::Table8;
    for (int i = 0; i < 256; ++i) s.table_[i] = target.pixelFromRgb(src.rgbFromPixel(uint32_t(i)));
  } else if (src.bitCount() == 1) {
    s.kind_ = Kind::TableMono;
    s.table_[0] = target.pixelFromRgb(src.monoColor(0));
    s.table_[1] = target.pixelFromRgb(src.monoColor(1));
  } else {
    s.kind_ = Kind::Convert;
  }
  return s;
}

// The caller supplies the two target pixel values, so no target surface is needed: reading a
// TableMono row uses only the table.
PixelSource PixelSource::fromMonoSurface(const Surface &src, uint32_t pixel0, uint32_t pixel1) {
  PixelSource s;
  s.surface_ = &src;
  s.width_ = src.width();
  s.height_ = src.height();
  s.kind_ = Kind::TableMono;
  s.table_[0] = pixel0;
  s.table_[1] = pixel1;
  return s;
}

// Neither the bits nor the target is copied, so both must stay valid while the source is read; the
// table is copied, up to 256 entries, and must already hold target pixel values. Any bitCount
// other than 1 or 8 is read as 24.
PixelSource PixelSource::fromBits(const uint8_t *bits, int32_t width, int32_t height, int bitCount,
                                  std::span<const uint32_t> table, const Surface &target) {
  PixelSource s;
  s.bits_ = bits;
  s.target_ = &target;
  s.width_ = width;
  s.height_ = height;
  // Rows are padded to whole 32-bit words. Five pels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes rather than 15.
  s.stride_ = (static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32 * 4;
  s.kind_ = bitCount == 1 ? Kind::Bits1 : bitCount == 8 ? Kind::Bits8 : Kind::Bits24;
  for (size_t i = 0; i < table.size() && i < 256; ++i) s.table_[i] = table[i];
  return s;
}

// Writes n target pixel values to out, one 32-bit word per pel whatever the target's depth.
// Neither y nor the columns are checked against the source size; callers must clip first.
void PixelSource::readRow(int32_t y, int32_t x0, int32_t n, std::span<const int32_t> xs,
                          uint32_t *out) const {
  // An empty xs means consecutive columns from x0. Otherwise xs lists the source column for each
  // output pel and x0 is ignored.
  auto xAt = [&](int32_t i) { return xs.empty() ? x0 + i : xs[static_cast<size_t>(i)]; };
  switch (kind_) {
    case Kind::SameFormat: {
      const uint8_t *r = surface_->row(y);
      switch (surface_->bytesPerPixel()) {
        case 1:
          for (int32_t i = 0; i < n; ++i) out[i] = r[xAt(i)];
          break;
        case 2:
          for (int32_t i = 0; i < n; ++i) out[i] = reinterpret_cast<const uint16_t *>(r)[xAt(i)];
          break;
        default:
          // memcpy requires that out does not overlap the source row. blitSource ensures it by
          // reading into scratch memory, or straight into the target only when that is a different
          // surface.
          if (xs.empty())
            std::memcpy(out, reinterpret_cast<const uint32_t *>(r) + x0, static_cast<size_t>(n) * 4);
          else
            for (int32_t i = 0; i < n; ++i) out[i] = reinterpret_cast<const uint32_t *>(r)[xAt(i)];
          break;
      }
      return;
    }
    case Kind::Table8:
    case Kind::TableMono: {
      const uint8_t *r = surface_->row(y);
      // Mono surfaces are indexed one byte per pel here, like 8-bit ones, unlike the packed bits
      // of Bits1.
      for (int32_t i = 0; i < n; ++i) out[i] = table_[r[xAt(i)]];
      return;
    }
    case Kind::Convert:
      for (int32_t i = 0; i < n; ++i)
        out[i] = target_->pixelFromRgb(surface_->rgbFromPixel(surface_->pixel(xAt(i), y)));
      return;
    case Kind::Bits1: {
      const uint8_t *r = bits_ + static_cast<size_t>(y) * stride_;
      for (int32_t i = 0; i < n; ++i) {
        int32_t x = xAt(i);
        // The leftmost pel is the top bit of its byte. Column 10 is in byte 1, shifted right by 7
        // - 2 = 5.
        out[i] = table_[(r[x >> 3] >> (7 - (x & 7))) & 1];
      }
      return;
    }
    case Kind::Bits8: {
      const uint8_t *r = bits_ + static_cast<size_t>(y) * stride_;
      for (int32_t i = 0; i < n; ++i) out[i] = table_[r[xAt(i)]];
      return;
    }
    case Kind::Bits24: {
      const uint8_t *r = bits_ + static_cast<size_t>(y) * stride_;
      if (target_->bitCount() == 24 && xs.empty()) {
        // True-colour targets store the colour itself. Runs of a few pels
        // (and so the one-pel reads of the reference blit) go pel by pel.
        const uint8_t *p = r + static_cast<size_t>(x0) * 3;
        if (n >= kWideRun)
          bgrToPixels32(p, out, static_cast<size_t>(n));
        else
          bgrToPixels32Plain(p, out, static_cast<size_t>(n));
        return;
      }
      for (int32_t i = 0; i < n; ++i) {
        const uint8_t *p = r + static_cast<size_t>(xAt(i)) * 3;
        // The bytes lie in the order blue, green, red and are joined into 0xRRGGBB before
        // conversion.
        out[i] = target_->pixelFromRgb(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
      }
      return;
    }
  }
}

// Steps three bytes per pel without looking at the kind, so it suits 24-bit bits only; blitSource
// asks readsRows16() first. It takes no column map, so it cannot serve a horizontal stretch.
void PixelSource::readRow16(int32_t y, int32_t x0, int32_t n, uint16_t *out) const {
  const uint8_t *p = bits_ + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x0) * 3;
  if (n >= kWideRun)
    bgrToPixels16(p, out, static_cast<size_t>(n));
  else
    bgrToPixels16Plain(p, out, static_cast<size_t>(n));
}

namespace {

struct Mapping {
  Rect dst, src;
  bool stretchX, stretchY;
  int32_t sourceX(int32_t tx) const {
    int64_t t = int64_t{tx} - dst.x0;
    return saturate32(src.x0 +
                      (stretchX ? sourceIndexAt(t, int64_t{dst.x1} - dst.x0, int64_t{src.x1} - src.x0) : t));
  }
  int32_t sourceY(int32_t ty) const {
    int64_t t = int64_t{ty} - dst.y0;
    return saturate32(src.y0 +
                      (stretchY ? sourceIndexAt(t, int64_t{dst.y1} - dst.y0, int64_t{src.y1} - src.y0) : t));
  }
};

// The part of the target rectangle whose source pels exist (a source rect
// reaching outside its surface only draws where there are pels).
Rect validTarget(const Mapping &m, const PixelSource *src, const Rect &bound) {
  Rect r = m.dst.intersected(bound);
  if (!src || r.isEmpty()) return r;
  // Unstretched, the limits follow directly. With dst.x0 = 10, src.x0 = -3 and a source 8 wide,
  // columns 13 up to but excluding 21 have pels. Stretched, the ends are trimmed one column at a
  // time, which suffices because the source column never falls as the target column rises.
  if (!m.stretchX) {
    r.x0 = saturate32(std::max<int64_t>(r.x0, int64_t{m.dst.x0} - m.src.x0));
    r.x1 = saturate32(std::min<int64_t>(r.x1, int64_t{m.dst.x0} + src->width() - m.src.x0));
  } else {
    while (r.x0 < r.x1 && m.sourceX(r.x0) < 0) ++r.x0;
    while (r.x1 > r.x0 && m.sourceX(r.x1 - 1) >= src->width()) --r.x1;
  }
  if (!m.stretchY) {
    r.y0 = saturate32(std::max<int64_t>(r.y0, int64_t{m.dst.y0} - m.src.y0));
    r.y1 = saturate32(std::min<int64_t>(r.y1, int64_t{m.dst.y0} + src->height() - m.src.y0));
  } else {
    while (r.y0 < r.y1 && m.sourceY(r.y0) < 0) ++r.y0;
    while (r.y1 > r.y0 && m.sourceY(r.y1 - 1) >= src->height()) --r.y1;
  }
  return r.isEmpty() ? Rect{} : r;
}

bool sourceInside(const PixelSource *src, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < src->width() && y < src->height();
}

}  // namespace

namespace {

// Pattern and destination only: each clip rectangle's rows in turn. Apart
// from the blits with a source, so that the fills, the most common, pay for
// no more than they use.
void patternRows(Surface &target, std::span<const Rect> clip, const Rect &valid, uint32_t patternPixel,
                 uint8_t rop) {
  const uint32_t mask = target.pixelMask();
  // Masked up front because the solid fills store the pattern without masking it again.
  patternPixel &= mask;
  for (const Rect &c : clip) {
    // Clip rectangles are drawn independently, so they must not overlap: a pel covered twice under
    // 0x5A would be XORed twice and end up unchanged.
    Rect d = valid.intersected(c);
    if (d.isEmpty()) continue;
    auto len = static_cast<size_t>(d.width());
    if (rop == 0xF0 && target.bytesPerPixel() == 4) {  // the solid fill, the most common
      fillRows32(target.row(d.y0) + size_t{4} * static_cast<size_t>(d.x0),
                 static_cast<ptrdiff_t>(target.stride()), d.height(), len, patternPixel);
      continue;
    }
    for (int32_t y = d.y0; y < d.y1; ++y) {
      uint8_t *r = target.row(y);
      switch (target.bytesPerPixel()) {
        case 1:
          ropRow<uint8_t>(rop, r + d.x0, nullptr, len, patternPixel, mask);
          break;
        case 2:
          ropRow<uint16_t>(rop, reinterpret_cast<uint16_t *>(r) + d.x0, nullptr, len, patternPixel, mask);
          break;
        default:
          ropRow<uint32_t>(rop, reinterpret_cast<uint32_t *>(r) + d.x0, nullptr, len, patternPixel, mask);
          break;
      }
    }
  }
}

void blitSource(Surface &target, std::span<const Rect> clip, const Rect &dstRect, const PixelSource *src,
                const Rect &srcRect, uint32_t patternPixel, uint8_t rop) {
  Mapping m{dstRect, srcRect, srcRect.width() != dstRect.width(), srcRect.height() != dstRect.height()};
  Rect valid = validTarget(m, src, target.bounds());
  if (valid.isEmpty()) return;
  uint32_t mask = target.pixelMask();
  patternPixel &= mask;
  thread_local std::vector<uint32_t> row;  // scratch, keeps its memory
  thread_local std::vector<int32_t> xs;
  auto n = static_cast<size_t>(valid.width());
  // The scratch vectors only grow, so they may be longer than this blit needs; use n, not their
  // size().
  if (row.size() < n) row.resize(n);
  if (m.stretchX) {
    if (xs.size() < n) xs.resize(n);
    // The column map is the same for all rows, so it is worked out once. Entry 0 belongs to
    // valid.x0, not to dstRect.x0.
    for (size_t i = 0; i < n; ++i) xs[i] = m.sourceX(valid.x0 + static_cast<int32_t>(i));
  }
  std::span<const int32_t> xmap =
      m.stretchX ? std::span<const int32_t>(xs.data(), n) : std::span<const int32_t>();
  // Row by row, the whole source row read before any of it is written, so
  // one surface may be source and target. Moving up: top rows first.
  bool topDown = src && src->surface() == &target && m.src.y0 < m.dst.y0;
  for (int32_t k = 0; k < valid.height(); ++k) {
    // When a surface is copied onto itself towards larger y, rows run from the largest y down.
    // Moving rows from y 0 to y 2 the other way would overwrite row 2 before row 4 had read it.
    int32_t y = topDown ? valid.y1 - 1 - k : valid.y0 + k;
    // The binary search needs the clip sorted by y, with the rectangles that cover a row next to
    // each other. It finds the first one ending beyond y; the loop then extends the band until one
    // starts above y. Rows with no rectangle in the valid columns are skipped before any source is
    // read.
    auto band = std::partition_point(clip.begin(), clip.end(), [y](const Rect &r) { return r.y1 <= y; });
    auto bandEnd = band;
    bool any = false;
    for (; bandEnd != clip.end() && bandEnd->y0 <= y; ++bandEnd)
      any = any || (bandEnd->x0 < valid.x1 && bandEnd->x1 > valid.x0);
    if (!any) continue;
    const uint32_t *s = nullptr;
    uint8_t *r = target.row(y);
    // The same surface is excluded because writing one span could destroy pels that a later span
    // of the row still has to read.
    if (src && rop == 0xCC && target.bytesPerPixel() == 4 && src->surface() != &target) {
      // A plain copy onto 32-bit pels: each span read straight into place.
      const int32_t sy = m.sourceY(y);
      if (sy < 0 || sy >= src->height()) continue;
      for (auto it = band; it != bandEnd; ++it) {
        const int32_t a = std::max(valid.x0, it->x0), b = std::min(valid.x1, it->x1);
        if (a >= b) continue;
        // The map starts at valid.x0, so a span starting at 14 with valid.x0 = 10 uses the entries
        // from 4 on.
        const auto off = static_cast<size_t>(a - valid.x0);
        src->readRow(sy, m.sourceX(a), b - a,
                     xmap.empty() ? xmap : xmap.subspan(off, static_cast<size_t>(b - a)),
                     reinterpret_cast<uint32_t *>(r) + a);
      }
      continue;
    }
    if (src && rop == 0xCC && !m.stretchX && target.bytesPerPixel() == 2 && src->readsRows16()) {
      // An image copied onto 16-bit pels, as above.
      const int32_t sy = m.sourceY(y);
      if (sy < 0 || sy >= src->height()) continue;
      for (auto it = band; it != bandEnd; ++it) {
        const int32_t a = std::max(valid.x0, it->x0), b = std::min(valid.x1, it->x1);
        if (a < b) src->readRow16(sy, m.sourceX(a), b - a, reinterpret_cast<uint16_t *>(r) + a);
      }
      continue;
    }
    if (src) {
      int32_t sy = m.sourceY(y);
      if (sy < 0 || sy >= src->height()) continue;
      // Reads the full valid width, including clipped-out columns, so that row[0] matches valid.x0
      // and the spans below can index by a - valid.x0.
      src->readRow(sy, m.sourceX(valid.x0), static_cast<int32_t>(n), xmap, row.data());
      s = row.data();
    }
    for (auto it = band; it != bandEnd; ++it) {
      int32_t a = std::max(valid.x0, it->x0), b = std::min(valid.x1, it->x1);
      if (a >= b) continue;
      const uint32_t *sa = s ? s + (a - valid.x0) : nullptr;
      auto len = static_cast<size_t>(b - a);
      switch (target.bytesPerPixel()) {
        case 1:
          ropRow<uint8_t>(rop, r + a, sa, len, patternPixel, mask);
          break;
        case 2:
          ropRow<uint16_t>(rop, reinterpret_cast<uint16_t *>(r) + a, sa, len, patternPixel, mask);
          break;
        default:
          ropRow<uint32_t>(rop, reinterpret_cast<uint32_t *>(r) + a, sa, len, patternPixel, mask);
          break;
      }
    }
  }
}

}  // namespace

// src may be null. If the code ignores the source, a given source rectangle does not limit what is
// drawn, though an empty one still stops the blit.
void blit(Surface &target, std::span<const Rect> clip, const Rect &dstRect, const PixelSource *src,
          const Rect &srcRect, uint32_t patternPixel, uint8_t rop) {
  if (dstRect.isEmpty() || (src && srcRect.isEmpty())) return;
  if (src && ropUsesSource(rop)) {
    blitSource(target, clip, dstRect, src, srcRect, patternPixel, rop);
    return;
  }
  blitPatternAny(target, clip, dstRect, patternPixel, rop);
}

void blitPatternAny(Surface &target, std::span<const Rect> clip, const Rect &dstRect, uint32_t patternPixel,
                    uint8_t rop) {
  const Rect valid = dstRect.intersected(target.bounds());
  if (!valid.isEmpty()) patternRows(target, clip, valid, patternPixel, rop);
}

// Tests each pel against each clip rectangle, so the clip's order and overlaps do not matter here,
// unlike in blit. The scratch arrays cover all of dstRect, even the parts off the target, so their
// cost grows with the rectangle asked for.
void blitReference(Surface &target, std::span<const Rect> clip, const Rect &dstRect, const PixelSource *src,
                   const Rect &srcRect, uint32_t patternPixel, uint8_t rop) {
  if (dstRect.isEmpty() || (src && srcRect.isEmpty())) return;
  if (!ropUsesSource(rop)) src = nullptr;
  Mapping m{dstRect, srcRect, src && srcRect.width() != dstRect.width(),
            src && srcRect.height() != dstRect.height()};
  // Read every source pel first, as if the source were a separate copy.
  std::vector<uint32_t> srcPels(static_cast<size_t>(dstRect.width()) * static_cast<size_t>(dstRect.height()));
  // Marks which target pels found a source pel. The others must stay untouched, which a 0 in
  // srcPels could not tell apart from a real pixel value of 0.
  std::vector<bool> have(srcPels.size());
  if (src)
    for (int32_t y = dstRect.y0; y < dstRect.y1; ++y)
      for (int32_t x = dstRect.x0; x < dstRect.x1; ++x) {
        int32_t sx = m.sourceX(x), sy = m.sourceY(y);
        if (!sourceInside(src, sx, sy)) continue;
        // Row by row from the corner of dstRect: with x0 = 5, y0 = 2 and a width of 10, point (7,
        // 3) is at 1 * 10 + 2 = 12.
        size_t i = static_cast<size_t>(y - dstRect.y0) * static_cast<size_t>(dstRect.width()) +
                   static_cast<size_t>(x - dstRect.x0);
        uint32_t v;
        src->readRow(sy, sx, 1, {}, &v);
        srcPels[i] = v;
        have[i] = true;
      }
  uint32_t mask = target.pixelMask();
  for (int32_t y = dstRect.y0; y < dstRect.y1; ++y)
    for (int32_t x = dstRect.x0; x < dstRect.x1; ++x) {
      if (!target.bounds().contains(x, y)) continue;
      bool inClip = false;
      for (const Rect &c : clip) inClip = inClip || c.contains(x, y);
      size_t i = static_cast<size_t>(y - dstRect.y0) * static_cast<size_t>(dstRect.width()) +
                 static_cast<size_t>(x - dstRect.x0);
      if (!inClip || (src && !have[i])) continue;
      // With no source, srcPels holds zeros, which do not affect the result when the code ignores
      // s.
      target.setPixel(x, y, ropReference(rop, patternPixel & mask, srcPels[i], target.pixel(x, y)) & mask);
    }
}

}  // namespace qn::gfx
