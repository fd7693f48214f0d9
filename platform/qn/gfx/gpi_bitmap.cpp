// Bitmaps, bits and blits.
#include <cstddef>
#include <cstring>

#include "gpi_internal.h"
#include "palette.h"
#include "window_bridge.h"

using namespace qn::gfx;

namespace qn::gfx {

namespace {

// This is the smallest cbFix accepted here. A header may end at this point, so the fields from
// ulCompression on are optional and must be read through headerField.
constexpr ULONG kShortHeader = offsetof(BITMAPINFOHEADER2, ulCompression);  // 16 bytes

// Reads an optional header field only when cbFix covers all four of its bytes. With cbFix 16,
// ulCompression at offset 16 would need 20 bytes, so the fallback is returned and memory past the
// caller's header stays untouched.
ULONG headerField(const BITMAPINFOHEADER2 *h, size_t offset, ULONG fallback) {
  if (h->cbFix < offset + sizeof(ULONG)) return fallback;
  ULONG v;
  std::memcpy(&v, reinterpret_cast<const uint8_t *>(h) + offset, sizeof v);
  return v;
}

// Rows are padded to whole 32-bit words. A 24-bit row of 10 pels has 240 bits: (240 + 31) / 32 = 8
// words, or 32 bytes. The widening to size_t comes before the multiplication.
size_t bitsRowBytes(ULONG width, int bitCount) {
  return (static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32 * 4;
}

bool isWhite(uint32_t rgb) { return (rgb & 0xFFFFFF) == 0xFFFFFF; }
bool isBlack(uint32_t rgb) { return (rgb & 0xFFFFFF) == 0; }

// The target pixel of one colour of a 1-bit source: white takes the image
// foreground colour and black the image background colour when those are
// set; everything else its own colour.
uint32_t monoEntryPixel(const PresentationSpace &ps, const Surface &target, uint32_t rgb) {
  Engine &e = Engine::instance();
  uint32_t pixel;
  // A colour that devicePixel cannot resolve is no error here: control falls through to the
  // entry's own colour at the end.
  if (isWhite(rgb) && ps.image.lColor != CLR_DEFAULT && e.devicePixel(ps, target, ps.image.lColor, pixel))
    return pixel;
  if (isBlack(rgb) && ps.image.lBackColor != CLR_DEFAULT &&
      e.devicePixel(ps, target, ps.image.lBackColor, pixel))
    return pixel;
  return target.pixelFromRgb(rgb);
}

// The source rows of a GpiSetBitmapBits / GpiDrawBits call, as a PixelSource.
bool bitsSource(const PresentationSpace *ps, const BITMAPINFO2 *info, const uint8_t *bits, int32_t rows,
                const Surface &target, PixelSource &out) {
  const auto *h = reinterpret_cast<const BITMAPINFOHEADER2 *>(info);
  // The header check also catches a null info, so nothing below needs to test h again.
  if (!validBitmapHeader(h) || !bits) {
    if (bits == nullptr) setLastError(QNERR_INVALID_PARAMETER);
    return false;
  }
  uint32_t table[256] = {};
  uint32_t colors[256] = {};
  int bc = h->cBitCount;
  // Sources of 24 bits carry their colours in the pels and leave the table at zero.
  if (bc <= 8) {
    // The entries are turned into target pixels once here. For 1-bit data n is 2, for 8-bit data
    // 256, so both arrays are large enough.
    size_t n = colorTable(info, colors, 256);
    for (size_t i = 0; i < n; ++i) {
      bool mono = bc == 1 && ps != nullptr;
      table[i] = mono ? monoEntryPixel(*ps, target, colors[i]) : target.pixelFromRgb(colors[i]);
    }
  }
  // The row count is the caller's, not the header's cy, because GpiSetBitmapBits may hand over
  // only some of the rows.
  out = PixelSource::fromBits(bits, static_cast<int32_t>(h->cx), rows, bc,
                              std::span<const uint32_t>(table, 256), target);
  return true;
}

// Sets the error itself when the handle names no bitmap, so callers only have to return their own
// failure value.
Bitmap *lookupBitmap(HBITMAP hbm) {
  Bitmap *b = Engine::instance().bitmaps.get(hbm);
  if (!b) setLastError(QNERR_INVALID_HBITMAP);
  return b;
}

// A PixelSource for the surface of a space or bitmap, 1-bit surfaces going
// through the target space's image bundle.
PixelSource surfaceSource(const PresentationSpace &targetPs, const Surface &src, const Surface &target) {
  // A 1-bit surface has just two pixel values, so both are resolved against the target once,
  // before the blit.
  if (src.bitCount() == 1)
    return PixelSource::fromMonoSurface(src, monoEntryPixel(targetPs, target, src.monoColor(0)),
                                        monoEntryPixel(targetPs, target, src.monoColor(1)));
  return PixelSource::fromSurface(src, target);
}

// The range check lets callers narrow the value to uint8_t afterwards without losing bits. It sets
// its own error, which callers must not overwrite.
bool validRop(LONG rop) {
  if (rop >= 0 && rop <= 0xFF) return true;
  setLastError(QNERR_INVALID_ROP);
  return false;
}

// A blit without a source onto `to` (world coordinates, exclusive): the
// fills, the blits most often asked for, kept apart from the sources'
// set-up.
[[gnu::always_inline]] inline LONG patternBlit(PresentationSpace &ps, const Rect &to, uint8_t rop) {
  Engine &e = Engine::instance();
  if (!ps.hwnd && !ps.windowGone) {  // a bitmap: no screen to lock, no origin
    // A space with no bitmap to draw on is not a failure: nothing is drawn and GPI_OK is still
    // returned.
    if (Surface *s = e.memoryTarget(ps)) blitPattern(*s, ps.clipRects, to, patternPixel(ps, *s), rop);
    return GPI_OK;
  }
  Target t;
  if (!e.target(ps, t)) return GPI_ERROR;
  if (!t.surface) return GPI_OK;
  // The rectangle arrives in the space's coordinates and is moved by the target's origin, while
  // t.clip is used as it stands.
  blitPattern(*t.surface, t.clip, to.translated(t.origin.x, t.origin.y), patternPixel(ps, *t.surface), rop);
  return GPI_OK;
}

// A blit from bitmap b: to in world coordinates, inclusive corners made
// exclusive; from in the bitmap's. Out of line, so that the fills do not
// carry its source on their stack.
[[gnu::noinline]] LONG bitmapBlit(PresentationSpace &ps, const Bitmap &b, const Rect &to, const Rect &from,
                                  uint8_t rop) {
  // The Target carries the screen lock, so it has to stay in scope until the blit is done.
  Target t;
  if (!Engine::instance().target(ps, t)) return GPI_ERROR;
  if (!t.surface) return GPI_OK;
  uint32_t pattern = patternPixel(ps, *t.surface);
  PixelSource src = surfaceSource(ps, *b.surface, *t.surface);
  blit(*t.surface, t.clip, to.translated(t.origin.x, t.origin.y), &src, from, pattern, rop);
  return GPI_OK;
}

}  // namespace

// Accepts one plane, 1, 8 or 24 bits, sides from 1 to 32768 and no compression. It must pass
// before colorTable or bitsRowBytes use the header, since they rely on a sane cbFix and bit count.
// A header too short to hold ulCompression counts as uncompressed.
bool validBitmapHeader(const BITMAPINFOHEADER2 *h) {
  if (!h || h->cbFix < kShortHeader || h->cbFix > sizeof(BITMAPINFOHEADER2) || h->cx == 0 || h->cy == 0 ||
      h->cx > 32768 || h->cy > 32768 || h->cPlanes != 1 ||
      (h->cBitCount != 1 && h->cBitCount != 8 && h->cBitCount != 24) ||
      headerField(h, offsetof(BITMAPINFOHEADER2, ulCompression), 0) != 0) {
    setLastError(QNERR_INVALID_BITMAP_INFO);
    return false;
  }
  return true;
}

// Reads the colours that follow the header, at cbFix bytes from its start, and packs them as
// 0xRRGGBB. The header must already have been validated. With 8 bits and cclrUsed 16, it reads 16
// entries, sets entries 16 to 255 to black and returns 256.
size_t colorTable(const BITMAPINFO2 *info, uint32_t *out, size_t max) {
  const auto *h = reinterpret_cast<const BITMAPINFOHEADER2 *>(info);
  size_t full = size_t{1} << h->cBitCount;
  size_t n = headerField(h, offsetof(BITMAPINFOHEADER2, cclrUsed), 0);
  // Zero means a full table, and a count larger than the bit depth can address is cut to the full
  // size.
  if (n == 0 || n > full) n = full;
  n = std::min(n, max);
  const auto *rgb = reinterpret_cast<const RGB2 *>(reinterpret_cast<const uint8_t *>(info) + h->cbFix);
  for (size_t i = 0; i < n; ++i)
    out[i] = uint32_t{rgb[i].bRed} << 16 | uint32_t{rgb[i].bGreen} << 8 | rgb[i].bBlue;
  // Pels may still hold codes beyond cclrUsed, so those entries get a defined value.
  for (size_t i = n; i < max && i < full; ++i) out[i] = 0;
  return std::min(full, max);
}

}  // namespace qn::gfx

extern "C" {

HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                        PBITMAPINFO2 pbmiInfoTable) {
  if (injectedFault("GpiCreateBitmap")) return 0;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  // The space is optional: zero is accepted, but a handle that is given must name a live space.
  PresentationSpace *ps = hps ? lookupPS(hps) : nullptr;
  if (hps && !ps) return 0;
  if (!validBitmapHeader(pbmpNew)) return 0;
  // Monochrome bitmaps stay at 1 bit. Other accepted depths take the display's depth, whatever the
  // header asked for.
  int bits = pbmpNew->cBitCount == 1 ? 1 : displayBitCount();
  auto bm = std::make_unique<Bitmap>();
  bm->surface = Surface::create(static_cast<int32_t>(pbmpNew->cx), static_cast<int32_t>(pbmpNew->cy), bits);
  if (!bm->surface) {
    setLastError(QNERR_OUT_OF_MEMORY);
    return 0;
  }
  if ((flOptions & CBM_INIT) && pbInitData) {
    // Without a separate info table, the colours are expected right behind the creation header.
    const BITMAPINFO2 *info = pbmiInfoTable ? pbmiInfoTable : reinterpret_cast<const BITMAPINFO2 *>(pbmpNew);
    PixelSource src;
    // Passing no space keeps a 1-bit table's own colours, since no image bundle applies. The
    // height comes from the info block that describes the data, which may differ from the new
    // bitmap's.
    if (!bitsSource(nullptr, info, pbInitData,
                    static_cast<int32_t>(reinterpret_cast<const BITMAPINFOHEADER2 *>(info)->cy), *bm->surface,
                    src))
      return 0;
    Rect all = bm->surface->bounds();
    Rect from{0, 0, src.width(), src.height()};
    Rect to{0, 0, src.width(), src.height()};
    // The data is copied unscaled to the origin and clipped to the bitmap, so any excess is cut
    // off. Operation 0xCC copies the source, which makes the pattern argument of 0 irrelevant.
    blit(*bm->surface, std::span<const Rect>(&all, 1), to, &src, from, 0, 0xCC);
  }
  HBITMAP h = e.bitmaps.add(std::move(bm));
  if (!h) setLastError(QNERR_OUT_OF_MEMORY);
  return h;
}

// Selects a bitmap into a memory space and returns the one it replaces. A zero hbm only deselects.
// All checks come before the first change, so a failed call leaves the old selection in place.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
  SpaceCall ps("GpiSetBitmap", hps);
  if (!ps) return HBM_ERROR;
  Engine &e = Engine::instance();
  DeviceContext *dc = e.dcs.get(ps->hdc);
  if (ps->hwnd || !dc || dc->kind != DcKind::Memory) {
    setLastError(QNERR_INVALID_HDC);
    return HBM_ERROR;
  }
  Bitmap *b = nullptr;
  if (hbm) {
    b = lookupBitmap(hbm);
    if (!b) return HBM_ERROR;
    // A bitmap belongs to one space at a time. Selecting it again in the same space is allowed,
    // and a selectedIn that names a space no longer alive does not block it.
    if (b->selectedIn && b->selectedIn != hps && e.spaces.get(b->selectedIn)) {
      setLastError(QNERR_BITMAP_IN_USE);
      return HBM_ERROR;
    }
  }
  HBITMAP old = e.bitmaps.get(ps->bitmap) ? ps->bitmap : 0;
  // The old bitmap is released before the new one is marked. When both are the same bitmap, the
  // reverse order would leave it selected but marked free.
  if (Bitmap *o = e.bitmaps.get(old)) o->selectedIn = 0;
  ps->bitmap = hbm;
  ps->clipValid = false;
  if (b) b->selectedIn = hps;
  return old;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
  if (injectedFault("GpiDeleteBitmap")) return FALSE;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  Bitmap *b = lookupBitmap(hbm);
  if (!b) return FALSE;
  // Only a living space keeps the bitmap from being deleted; a stale selectedIn is ignored.
  if (b->selectedIn && e.spaces.get(b->selectedIn)) {
    setLastError(QNERR_BITMAP_IN_USE);
    return FALSE;
  }
  e.bitmaps.remove(hbm);
  return TRUE;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData) {
  if (injectedFault("GpiQueryBitmapInfoHeader")) return FALSE;
  EngineLock lock(Engine::instance().mutex);
  Bitmap *b = lookupBitmap(hbm);
  if (!b) return FALSE;
  // The caller states in cbFix how much room it has, so this must be checked before anything is
  // written.
  if (!pbmpData || pbmpData->cbFix < kShortHeader || pbmpData->cbFix > sizeof(BITMAPINFOHEADER2)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  // The full header is built locally and only its first cbFix bytes are copied out, so a caller
  // with the 16-byte form gets no more than 16 bytes.
  BITMAPINFOHEADER2 h{};
  h.cbFix = pbmpData->cbFix;
  h.cx = static_cast<ULONG>(b->surface->width());
  h.cy = static_cast<ULONG>(b->surface->height());
  h.cPlanes = 1;
  h.cBitCount = static_cast<USHORT>(b->surface->bitCount());
  h.cbImage = static_cast<ULONG>(bitsRowBytes(h.cx, h.cBitCount) * h.cy);
  // Gives 2 colours for 1 bit and 256 for 8 bits; deeper surfaces have no colour table and report
  // 0.
  h.cclrUsed = h.cBitCount <= 8 ? (1u << h.cBitCount) : 0;
  h.cclrImportant = h.cclrUsed;
  std::memcpy(pbmpData, &h, h.cbFix);
  return TRUE;
}

// Copies rows of the selected bitmap out in the format that pbmi asks for, and returns how many
// were written. For 1 and 8 bits it also writes the colour table behind the header, so the caller
// must leave room there for 2 or 256 entries.
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmi) {
  SpaceCall ps("GpiQueryBitmapBits", hps);
  if (!ps) return GPI_ALTERROR;
  Bitmap *b = lookupBitmap(ps->bitmap);
  if (!b) return GPI_ALTERROR;
  auto *h = reinterpret_cast<BITMAPINFOHEADER2 *>(pbmi);
  if (!validBitmapHeader(h)) return GPI_ALTERROR;
  if (lScanStart < 0 || lScans < 0 || !pbBuffer) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ALTERROR;
  }
  const Surface &s = *b->surface;
  int bc = h->cBitCount;
  auto *table = reinterpret_cast<RGB2 *>(reinterpret_cast<uint8_t *>(pbmi) + h->cbFix);
  std::span<const uint32_t> palette = Palette::standard().entries();
  // The palette holds 0xRRGGBB while RGB2 starts with blue, so the low byte goes first.
  if (bc == 8)
    for (size_t i = 0; i < 256; ++i)
      table[i] = RGB2{BYTE(palette[i]), BYTE(palette[i] >> 8), BYTE(palette[i] >> 16), 0};
  if (bc == 1) {
    table[0] = RGB2{0, 0, 0, 0};
    table[1] = RGB2{255, 255, 255, 0};
  }
  size_t rowBytes = bitsRowBytes(h->cx, bc);
  // Rows above the bitmap's top are not delivered: asking for 20 rows from row 90 of a 100-row
  // bitmap yields 10.
  LONG last = std::min<LONG>(lScanStart + lScans, s.height());
  LONG done = 0;
  for (LONG y = lScanStart; y < last; ++y, ++done) {
    uint8_t *out = pbBuffer + static_cast<size_t>(done) * rowBytes;
    // Clearing the row first gives padding and pels beyond the bitmap's width the value 0, and
    // lets the 1-bit case below only set bits.
    std::memset(out, 0, rowBytes);
    for (ULONG x = 0; x < h->cx && x < static_cast<ULONG>(s.width()); ++x) {
      uint32_t rgb = s.rgbFromPixel(s.pixel(static_cast<int32_t>(x), y));
      switch (bc) {
        // A 1-bit surface passes its pixel values on directly. Other depths are split by
        // brightness: grey 128 sums to 384 and becomes 1, grey 127 sums to 381 and becomes 0.
        case 1:
          if (s.bitCount() == 1 ? s.pixel(static_cast<int32_t>(x), y) != 0
                                : ((rgb >> 16 & 255) + (rgb >> 8 & 255) + (rgb & 255)) >= 384)
            out[x >> 3] = static_cast<uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
          break;
        case 8:
          // An 8-bit surface already holds palette indexes; for other depths the index is looked
          // up from the colour.
          out[x] = s.bitCount() == 8 ? static_cast<uint8_t>(s.pixel(static_cast<int32_t>(x), y))
                                     : Palette::standard().indexOf(rgb);
          break;
        default:
          out[x * 3] = static_cast<uint8_t>(rgb);
          out[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
          out[x * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
          break;
      }
    }
  }
  return done;
}

// Writes rows from the caller's buffer into the selected bitmap, starting at lScanStart. The
// buffer must hold lScans rows, whatever cy says in the header.
LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmi) {
  SpaceCall ps("GpiSetBitmapBits", hps);
  if (!ps) return GPI_ALTERROR;
  Bitmap *b = lookupBitmap(ps->bitmap);
  if (!b) return GPI_ALTERROR;
  if (lScanStart < 0 || lScans < 0) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ALTERROR;
  }
  PixelSource src;
  if (!bitsSource(nullptr, pbmi, pbBuffer, lScans, *b->surface, src)) return GPI_ALTERROR;
  Rect all = b->surface->bounds();
  Rect from{0, 0, src.width(), lScans};
  // The source starts at its own row 0 while the destination is shifted up by lScanStart; the
  // bitmap's bounds cut off whatever lands outside.
  blit(*b->surface, std::span<const Rect>(&all, 1), from.translated(0, lScanStart), &src, from, 0, 0xCC);
  // Reports only the rows that fit: 20 rows at row 90 of 100 give 10. A start at row 120 would
  // give -20, which is raised to 0.
  return std::max<LONG>(0, std::min<LONG>(lScans, b->surface->height() - lScanStart));
}

LONG GpiDrawBits(HPS hps, PVOID pBits, PBITMAPINFO2 pbmi, LONG lCount, PPOINTL aptl, LONG lRop, ULONG) {
  SpaceCall ps("GpiDrawBits", hps);
  if (!ps) return GPI_ERROR;
  Engine &e = Engine::instance();
  if (lCount != 4 || !aptl || !validRop(lRop)) {
    // validRop has already set its own error, so this one is set only when the points are at
    // fault.
    if (lCount != 4 || !aptl) setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  Target t;
  if (!e.target(*ps, t)) return GPI_ERROR;
  if (!t.surface) return GPI_OK;
  PixelSource src;
  const auto *h = reinterpret_cast<const BITMAPINFOHEADER2 *>(pbmi);
  // A null header is passed on with 0 rows, and bitsSource then rejects it.
  if (!bitsSource(ps.get(), pbmi, static_cast<const uint8_t *>(pBits), h ? static_cast<int32_t>(h->cy) : 0,
                  *t.surface, src))
    return GPI_ERROR;
  // The target corners are inclusive, unlike the source corners in aptl[2] and aptl[3], which are
  // used unchanged.
  Rect to = inclusiveRect(aptl[0], aptl[1]).translated(t.origin.x, t.origin.y);
  Rect from{aptl[2].x, aptl[2].y, aptl[3].x, aptl[3].y};
  blit(*t.surface, t.clip, to, &src, from, patternPixel(*ps, *t.surface), static_cast<uint8_t>(lRop));
  return GPI_OK;
}

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptl, LONG lRop, ULONG) {
  SpaceCall ps("GpiBitBlt", hpsTarget);
  if (!ps) return GPI_ERROR;
  Engine &e = Engine::instance();
  if ((lCount != 3 && lCount != 4) || !aptl || !validRop(lRop)) {
    if ((lCount != 3 && lCount != 4) || !aptl) setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  // Operation 0xCC copies the source and needs one, while 0xF0 copies the pattern alone. In the
  // second case hpsSource is never looked up and may be anything.
  bool needsSource = ropUsesSource(static_cast<uint8_t>(lRop));
  PresentationSpace *sps = nullptr;
  Surface *s = nullptr;
  Rect to{aptl[0].x, aptl[0].y, aptl[1].x, aptl[1].y};
  // With three points the source takes the target's size: a target 20 wide and a source starting
  // at 5 give a right edge of 25. The sum is made in 64 bits and saturated, so it cannot wrap
  // around.
  Rect from = lCount == 4 ? Rect{aptl[2].x, aptl[2].y, aptl[3].x, aptl[3].y}
                          : Rect{aptl[2].x, aptl[2].y, saturate32(int64_t{aptl[2].x} + to.width()),
                                 saturate32(int64_t{aptl[2].y} + to.height())};
  if (needsSource) {
    sps = lookupPS(hpsSource);
    if (!sps) return GPI_ERROR;
    s = e.surfaceOf(*sps);
    if (sps->hwnd) {
      // The source window's place, found before any screen lock is taken
      // (the window manager must not be asked while it is held).
      Target st;
      // The scope of st ends with this block, so whatever lock it holds is gone before the real
      // target is set up.
      if (!e.target(*sps, st)) return GPI_ERROR;
      from = from.translated(st.origin.x, st.origin.y);
    }
  }
  if (!needsSource) return patternBlit(*ps, to, static_cast<uint8_t>(lRop));
  Target t;
  if (!e.target(*ps, t)) return GPI_ERROR;
  if (!t.surface) return GPI_OK;
  to = to.translated(t.origin.x, t.origin.y);
  uint32_t pattern = patternPixel(*ps, *t.surface);
  // A source space without a surface has nothing to copy, which counts as success.
  if (!s) return GPI_OK;
  // A window source is read from the screen, which needs the lock even when the target is a
  // bitmap. If the target already took it, it must not be taken a second time.
  if (sps->hwnd && !t.screenLock.ownsLock()) t.screenLock = qn::wm::ScreenLock::reading();
  PixelSource src = surfaceSource(*ps, *s, *t.surface);
  blit(*t.surface, t.clip, to, &src, from, pattern, static_cast<uint8_t>(lRop));
  return GPI_OK;
}

LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptl, LONG lRop, ULONG) {
  SpaceCall ps("GpiWCBitBlt", hpsTarget);
  if (!ps) return GPI_ERROR;
  if (lCount != 4 || !aptl || !validRop(lRop)) {
    if (lCount != 4 || !aptl) setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  const auto rop = static_cast<uint8_t>(lRop);
  const Rect to = inclusiveRect(aptl[0], aptl[1]);
  // Operations without a source leave hbmSource unchecked, so a fill works even with a zero
  // handle.
  if (!ropUsesSource(rop)) return patternBlit(*ps, to, rop);
  Bitmap *b = lookupBitmap(hbmSource);
  if (!b) return GPI_ERROR;
  return bitmapBlit(*ps, *b, to, Rect{aptl[2].x, aptl[2].y, aptl[3].x, aptl[3].y}, rop);
}

}  // extern "C"
