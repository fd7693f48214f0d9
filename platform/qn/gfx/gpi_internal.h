// Helpers shared by the Gpi/Dev entry points (gpi_*.cpp).
#pragma once

#include <mutex>

#include "blit.h"
#include "engine.h"
#include "errors.h"

namespace qn::gfx {

using EngineLock = std::lock_guard<EngineMutex>;
using qn::injectedFault;
using qn::setLastError;

inline PresentationSpace *lookupPS(HPS hps) {
  PresentationSpace *ps = Engine::instance().spaces.get(hps);
  if (!ps) setLastError(QNERR_INVALID_HPS);
  return ps;
}

// The entry of a Gpi call on one space: the fault check under the call's
// own name, the engine's lock for the rest of the call, and the look-up of
// hps (the error set when it fails). False: answer the call's error value.
class SpaceCall {
 public:
  SpaceCall(const char *name, HPS hps)
      : lock_(Engine::instance().mutex), ps_(injectedFault(name) ? nullptr : lookupPS(hps)) {}
  SpaceCall(const SpaceCall &) = delete;
  SpaceCall &operator=(const SpaceCall &) = delete;

  explicit operator bool() const { return ps_ != nullptr; }
  PresentationSpace &operator*() const { return *ps_; }
  PresentationSpace *operator->() const { return ps_; }
  [[nodiscard]] PresentationSpace *get() const { return ps_; }

 private:
  EngineLock lock_;
  PresentationSpace *ps_;
};

inline RegionObject *lookupRegion(HRGN hrgn) {
  RegionObject *r = Engine::instance().regions.get(hrgn);
  if (!r) setLastError(QNERR_INVALID_HRGN);
  return r;
}

inline Point toPoint(const POINTL &p) { return Point{p.x, p.y}; }

// An inclusive pair of corners as a half-open rectangle.
inline Rect inclusiveRect(const POINTL &a, const POINTL &b) {
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), saturate32(int64_t{std::max(a.x, b.x)} + 1),
              saturate32(int64_t{std::max(a.y, b.y)} + 1)};
}

// The window of pels a primitive of ps may touch (world coordinates):
// rasterize within it. Empty when the space has nothing to draw into.
Rect drawWindow(PresentationSpace &ps);
// Paints spans (world coordinates) in a colour value and mix of ps.
bool paintSpans(PresentationSpace &ps, std::span<const Span> spans, LONG color, LONG mix);
// The pixel of the area pattern (P of blits and area fills) on surface s.
inline uint32_t patternPixel(const PresentationSpace &ps, const Surface &s) {
  uint32_t pixel = 0;
  LONG c = ps.area.usSymbol == PATSYM_BLANK ? ps.area.lBackColor : ps.area.lColor;
  if (!Engine::instance().devicePixel(ps, s, c, pixel)) pixel = 0;
  return pixel;
}
// Colour table entries of a bitmap info as 0x00RRGGBB; count entries.
size_t colorTable(const BITMAPINFO2 *info, uint32_t *out, size_t max);
// Checks a bitmap header; false (error set) when unusable.
bool validBitmapHeader(const BITMAPINFOHEADER2 *h);
// The index of the logical colour table nearest to rgb.
LONG nearestLogicalIndex(const PresentationSpace &ps, uint32_t rgb);
// The bit depth of the display (what bitmaps are stored in).
int displayBitCount();
// Whether index-mode colours of spaces with the default table reach past
// the sixteen default colours to every entry of the realised palette (an
// 8-bit display): GpiQueryColorIndex answers the palette entry holding a
// colour (the lowest such), else the nearest entry; 0..15 stay the default
// colours, which are the palette's first sixteen entries.
bool realisedPaletteIndexes();

}  // namespace qn::gfx
