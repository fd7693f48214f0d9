// Device contexts, presentation spaces, colours, mixes and attributes, and
// the window manager's side of the bridge.
#include <cstring>

#include "gpi_internal.h"
#include "palette.h"
#include "ps_bridge.h"
#include "window_bridge.h"

using namespace qn::gfx;

namespace qn::gfx {

// Finds the table entry with the smallest squared distance over red, green and blue. The
// comparison is strict, so of several equally near entries the lowest index wins, and an exact
// match has distance 0.
LONG nearestLogicalIndex(const PresentationSpace &ps, uint32_t rgb) {
  // An empty logical table means that the space still uses the engine's default one.
  const std::vector<uint32_t> &table =
      ps.logicalTable.empty() ? Engine::instance().defaultTable() : ps.logicalTable;
  LONG best = 0;
  int64_t bestD = INT64_MAX;
  for (size_t i = 0; i < table.size(); ++i) {
    // The components are widened to signed values first, since a difference may be negative.
    int64_t dr = int64_t((rgb >> 16) & 255) - int64_t((table[i] >> 16) & 255);
    int64_t dg = int64_t((rgb >> 8) & 255) - int64_t((table[i] >> 8) & 255);
    int64_t db = int64_t(rgb & 255) - int64_t(table[i] & 255);
    int64_t d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = static_cast<LONG>(i);
    }
  }
  return best;
}

// Without a screen surface the display counts as 24-bit, as it also does in capability.
int displayBitCount() {
  Surface *s = qn::wm::screenSurface();
  return s ? s->bitCount() : 24;
}

// Only an 8-bit display draws through palette indexes; GpiQueryColorIndex uses this to choose
// between the palette and the logical table.
bool realisedPaletteIndexes() { return displayBitCount() == 8; }

namespace {

// Answers one DevQueryCaps item. Size and colour figures follow the live screen, or 1024 by 768 at
// 24 bits when there is none; the others are constants.
LONG capability(const DeviceContext &dc, LONG item) {
  Surface *screen = qn::wm::screenSurface();
  int bits = screen ? screen->bitCount() : 24;
  LONG w = screen ? screen->width() : 1024, h = screen ? screen->height() : 768;
  // The two resolutions describe the same density: 96 dots per inch divided by 0.0254 metres is
  // about 3780 pels per metre. They have to be changed together.
  constexpr LONG kPelsPerMetre = 3780, kFontDpi = 96;
  switch (item) {
    case CAPS_FAMILY:
      return 1;
    case CAPS_IO_CAPS:
      return dc.kind == DcKind::Window ? 3 : 2;
    case CAPS_TECHNOLOGY:
      return 1;
    case CAPS_DRIVER_VERSION:
      return 1;
    case CAPS_HEIGHT:
      return h;
    case CAPS_WIDTH:
      return w;
    // Counts whole character cells of 8 by 16 pels: a screen 768 high has 48 rows and one 1024
    // wide has 128 columns. The cell size must agree with CAPS_CHAR_HEIGHT and CAPS_CHAR_WIDTH
    // below.
    case CAPS_HEIGHT_IN_CHARS:
      return h / 16;
    case CAPS_WIDTH_IN_CHARS:
      return w / 8;
    case CAPS_VERTICAL_RESOLUTION:
    case CAPS_HORIZONTAL_RESOLUTION:
      return kPelsPerMetre;
    case CAPS_CHAR_HEIGHT:
      return 16;
    case CAPS_CHAR_WIDTH:
      return 8;
    case CAPS_SMALL_CHAR_HEIGHT:
      return 13;
    case CAPS_SMALL_CHAR_WIDTH:
      return 6;
    case CAPS_COLORS:
      // Any depth other than 8 or 16 is reported as having 16777216 colours.
      return bits == 8 ? 256 : bits == 16 ? 65536 : 16777216;
    case CAPS_COLOR_PLANES:
      return 1;
    case CAPS_COLOR_BITCOUNT:
      return bits;
    case CAPS_COLOR_TABLE_SUPPORT:
      return 256;
    case CAPS_MOUSE_BUTTONS:
      return 3;
    case CAPS_FOREGROUND_MIX_SUPPORT:
      return 0x3F;
    case CAPS_BACKGROUND_MIX_SUPPORT:
      return 0x03;
    case CAPS_BITMAP_FORMATS:
      return 3;
    case CAPS_RASTER_CAPS:
      return CAPS_RASTER_BITBLT | CAPS_RASTER_SET_PEL;
    case CAPS_MARKER_HEIGHT:
    case CAPS_MARKER_WIDTH:
      return 8;
    case CAPS_GRAPHICS_SUBSET:
    case CAPS_GRAPHICS_VERSION:
      return 2;
    case CAPS_ADDITIONAL_GRAPHICS:
      return CAPS_GRAPHICS_COSMETIC_WIDELINE | CAPS_GRAPHICS_FILL_ALTERNATE | CAPS_GRAPHICS_RGB_MODE;
    case CAPS_PHYS_COLORS:
      return bits == 8 ? 256 : bits == 16 ? 65536 : 16777216;
    case CAPS_COLOR_INDEX:
      return 255;
    case CAPS_GRAPHICS_CHAR_WIDTH:
      return 8;
    case CAPS_GRAPHICS_CHAR_HEIGHT:
      return 16;
    case CAPS_HORIZONTAL_FONT_RES:
    case CAPS_VERTICAL_FONT_RES:
      return kFontDpi;
    case CAPS_LINEWIDTH_THICK:
      return 1;
    case CAPS_DEVICE_POLYSET_POINTS:
      return 0x7FFF;
    // Items not handled above read as 0, so a range query fills every slot it was asked for.
    default:
      return 0;
  }
}

// A colour is valid when the engine can resolve it for this space, so the answer may depend on the
// space's table and mode. The resolved value itself is thrown away.
bool validColor(const PresentationSpace &ps, LONG color) {
  uint32_t rgb;
  if (Engine::instance().rgbOfColor(ps, color, rgb)) return true;
  setLastError(QNERR_INVALID_COLOR);
  return false;
}

// Accepts the default and the unbroken range from FM_OVERPAINT to FM_INVERT. Callers that store
// the value have to deal with FM_DEFAULT themselves.
bool validMix(LONG m) {
  if (m == FM_DEFAULT || (m >= FM_OVERPAINT && m <= FM_INVERT)) return true;
  setLastError(QNERR_INVALID_MIX);
  return false;
}

// Both sides of the link are cleared, so the region is free for another space, and the cached clip
// is marked out of date because it may have been built from that region.
void deselectClip(Engine &e, PresentationSpace &ps) {
  if (RegionObject *r = e.regions.get(ps.clipRegion)) r->selectedIn = 0;
  ps.clipRegion = 0;
  ps.clipValid = false;
}

// Undoes every link to the space before removing it: the bitmap, the clip region and the device
// context each hold its handle. An unknown handle is ignored. The caller must hold the engine
// lock.
void destroySpace(Engine &e, HPS hps) {
  PresentationSpace *ps = e.spaces.get(hps);
  if (!ps) return;
  if (Bitmap *b = e.bitmaps.get(ps->bitmap)) b->selectedIn = 0;
  deselectClip(e, *ps);
  if (DeviceContext *dc = e.dcs.get(ps->hdc))
    if (dc->associated == hps) dc->associated = 0;
  e.spaces.remove(hps);
}

}  // namespace

}  // namespace qn::gfx

extern "C" {

// Opens memory and information contexts only. Contexts for windows are made by windowDC, so asking
// for another type here is an error.
HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG lCount, PDEVOPENDATA, HDC hdcComp) {
  if (injectedFault("DevOpenDC")) return 0;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  if ((lType != OD_MEMORY && lType != OD_INFO) || lCount < 0) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  // The compatible context only has to exist; nothing is taken from it.
  if (hdcComp && !e.dcs.get(hdcComp)) {
    setLastError(QNERR_INVALID_HDC);
    return 0;
  }
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = lType == OD_MEMORY ? DcKind::Memory : DcKind::Info;
  HDC h = e.dcs.add(std::move(dc));
  if (!h) setLastError(QNERR_OUT_OF_MEMORY);
  return h;
}

LONG DevCloseDC(HDC hdc) {
  if (injectedFault("DevCloseDC")) return DEV_ERROR;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  DeviceContext *dc = e.dcs.get(hdc);
  if (!dc) {
    setLastError(QNERR_INVALID_HDC);
    return DEV_ERROR;
  }
  // A context cannot be closed while a living space is associated with it. The link may be stale,
  // so the space is looked up as well.
  if (dc->associated && e.spaces.get(dc->associated)) {
    setLastError(QNERR_BITMAP_IN_USE);
    return DEV_ERROR;
  }
  // The window's entry goes together with its context, so that the next windowDC call for it makes
  // a new one.
  if (dc->kind == DcKind::Window) e.windowDcs.erase(dc->hwnd);
  e.dcs.remove(hdc);
  return DEV_OK;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
  if (injectedFault("DevQueryCaps")) return FALSE;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  DeviceContext *dc = e.dcs.get(hdc);
  if (!dc) {
    setLastError(QNERR_INVALID_HDC);
    return FALSE;
  }
  // The count is compared with CAPS_COUNT - lStart rather than added to lStart, since the sum
  // could overflow. A start equal to CAPS_COUNT passes only with a count of 0.
  if (lStart < 0 || lCount < 0 || (lCount > 0 && !alArray) || lStart > CAPS_COUNT ||
      lCount > CAPS_COUNT - lStart) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  for (LONG i = 0; i < lCount; ++i) alArray[i] = capability(*dc, lStart + i);
  return TRUE;
}

// Makes a space on an existing device context. Without GPIA_ASSOC the space still records the
// context's handle, but the context does not point back to it and does not count as in use.
HPS GpiCreatePS(HAB, HDC hdc, PSIZEL psizlSize, ULONG flOptions) {
  if (injectedFault("GpiCreatePS")) return 0;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  DeviceContext *dc = e.dcs.get(hdc);
  if (!dc) {
    setLastError(QNERR_INVALID_HDC);
    return 0;
  }
  // Pel units are required, which is what lets GpiConvert leave points unchanged. A page size is
  // optional but may not be negative.
  if (!(flOptions & PU_PELS) || (psizlSize && (psizlSize->cx < 0 || psizlSize->cy < 0))) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  // One living space per context may be associated; a link to a space that is gone is simply
  // replaced.
  if ((flOptions & GPIA_ASSOC) && dc->associated && e.spaces.get(dc->associated)) {
    setLastError(QNERR_BITMAP_IN_USE);
    return 0;
  }
  auto ps = std::make_unique<PresentationSpace>();
  ps->hdc = hdc;
  // For a window context the window is copied into the space, and a nonzero hwnd is what marks a
  // space as drawing on a window.
  ps->hwnd = dc->kind == DcKind::Window ? dc->hwnd : 0;
  ps->options = flOptions;
  if (psizlSize) ps->page = *psizlSize;
  HPS h = e.spaces.add(std::move(ps));
  if (!h) {
    setLastError(QNERR_OUT_OF_MEMORY);
    return 0;
  }
  // The link is made last, once a handle exists, so a failed creation leaves the context
  // untouched.
  if (flOptions & GPIA_ASSOC) dc->associated = h;
  return h;
}

BOOL GpiDestroyPS(HPS hps) {
  SpaceCall ps("GpiDestroyPS", hps);
  if (!ps) return FALSE;
  Engine &e = Engine::instance();
  destroySpace(e, hps);
  return TRUE;
}

ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize) {
  SpaceCall ps("GpiQueryPS", hps);
  if (!ps) return GPI_ERROR;
  Engine &e = Engine::instance();
  if (psizlSize) e.pageSize(*ps, *psizlSize);
  // Options of zero are reported as PU_PELS, so that success differs from a bare zero.
  return ps->options ? ps->options : PU_PELS;
}

HDC GpiQueryDevice(HPS hps) {
  SpaceCall ps("GpiQueryDevice", hps);
  if (!ps) return HDC_ERROR;
  return ps->hdc;
}

BOOL GpiSetCp(HPS hps, ULONG cp) {
  SpaceCall ps("GpiSetCp", hps);
  if (!ps) return FALSE;
  // Only these three code pages are accepted; any other number leaves the current one in force.
  if (cp != 850 && cp != 437 && cp != 1004) {
    setLastError(QNERR_CODEPAGE_NOT_SUPPORTED);
    return FALSE;
  }
  ps->codePage = cp;
  return TRUE;
}

ULONG GpiQueryCp(HPS hps) {
  SpaceCall ps("GpiQueryCp", hps);
  // Zero is not an accepted code page, so it can stand for failure.
  return ps ? ps->codePage : 0;
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable) {
  SpaceCall ps("GpiCreateLogColorTable", hps);
  if (!ps) return FALSE;
  Engine &e = Engine::instance();
  // RGB mode only sets the flag. The logical table stays as it was and is used again once a
  // consecutive table is loaded without LCOL_RESET.
  if (lFormat == LCOLF_RGB) {
    ps->rgbMode = true;
    return TRUE;
  }
  // Indexes 0 to 255 are available. Subtracting lStart from 256 keeps the check from overflowing,
  // and it can go no lower than 0 because lStart is tested first.
  if (lFormat != LCOLF_CONSECRGB || lStart < 0 || lCount < 0 || lStart > 256 || lCount > 256 - lStart ||
      (lCount > 0 && !alTable)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  // A first load or a reset begins with the default colours, so entries the caller does not name
  // keep a usable value. Otherwise the new entries are laid over the existing table.
  if ((flOptions & LCOL_RESET) || ps->logicalTable.empty()) ps->logicalTable = e.defaultTable();
  ps->rgbMode = false;
  // The table only grows. Loading 4 entries at index 20 into a table of 16 makes it 24 long, with
  // black in entries 16 to 19.
  if (ps->logicalTable.size() < static_cast<size_t>(lStart + lCount))
    ps->logicalTable.resize(static_cast<size_t>(lStart + lCount), 0);
  // The top byte is dropped, so stored entries are plain 0xRRGGBB values.
  for (LONG i = 0; i < lCount; ++i)
    ps->logicalTable[static_cast<size_t>(lStart + i)] = static_cast<uint32_t>(alTable[i]) & 0xFFFFFF;
  return TRUE;
}

// Sets the colour for the space and for its area bundle together. GpiSetAttrs can later give areas
// a colour of their own, which lasts until the next call here.
BOOL GpiSetColor(HPS hps, LONG lColor) {
  SpaceCall ps("GpiSetColor", hps);
  if (!ps || !validColor(*ps, lColor)) return FALSE;
  ps->color = lColor;
  ps->area.lColor = lColor;
  return TRUE;
}

LONG GpiQueryColor(HPS hps) {
  SpaceCall ps("GpiQueryColor", hps);
  return ps ? ps->color : CLR_ERROR;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
  SpaceCall ps("GpiSetBackColor", hps);
  if (!ps || !validColor(*ps, lColor)) return FALSE;
  ps->backColor = lColor;
  // Areas follow the new background colour too, replacing one set earlier through GpiSetAttrs.
  ps->area.lBackColor = lColor;
  return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
  SpaceCall ps("GpiQueryBackColor", hps);
  return ps ? ps->backColor : CLR_ERROR;
}

LONG GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor) {
  SpaceCall ps("GpiQueryColorIndex", hps);
  if (!ps) return GPI_ALTERROR;
  if (lRgbColor < 0 || lRgbColor > 0xFFFFFF) {
    setLastError(QNERR_INVALID_COLOR);
    return GPI_ALTERROR;
  }
  // In RGB mode the colour is its own index.
  if (ps->rgbMode) return lRgbColor;
  // With the default table on an 8-bit display every realised palette
  // entry has an index: the entry holding the colour, else the nearest.
  if (ps->logicalTable.empty() && realisedPaletteIndexes())
    return Palette::standard().indexOf(static_cast<uint32_t>(lRgbColor));
  return nearestLogicalIndex(*ps, static_cast<uint32_t>(lRgbColor));
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex) {
  SpaceCall ps("GpiQueryRGBColor", hps);
  if (!ps) return -1;
  Engine &e = Engine::instance();
  Surface *s = e.surfaceOf(*ps);
  // CLR_TRUE stands for the pixel with all bits set, so its colour is read back from the surface;
  // white is assumed when there is none.
  if (lColorIndex == CLR_TRUE) return s ? static_cast<LONG>(s->rgbFromPixel(s->pixelMask())) : 0xFFFFFF;
  uint32_t rgb;
  if (!e.rgbOfColor(*ps, lColorIndex, rgb)) {
    setLastError(QNERR_INVALID_COLOR);
    return -1;
  }
  // Converting to a pixel and back gives the colour the surface can really show, which may differ
  // from the one asked for. Without a surface the table's value is returned as it is.
  if (s) rgb = s->rgbFromPixel(s->pixelFromRgb(rgb));
  return static_cast<LONG>(rgb);
}

LONG GpiQueryRealColors(HPS hps, ULONG, LONG lStart, LONG lCount, PLONG alColors) {
  SpaceCall ps("GpiQueryRealColors", hps);
  if (!ps) return GPI_ALTERROR;
  if (lStart < 0 || lCount < 0 || (lCount > 0 && !alColors)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ALTERROR;
  }
  std::span<const uint32_t> colors = Palette::standard().entries();
  // Off an 8-bit display only the first 16 palette entries are listed.
  if (displayBitCount() != 8) colors = colors.first(16);
  LONG n = 0;
  // Stops at the end of the list or when the caller's array is full, whichever comes first. A
  // start past the end returns 0 and writes nothing.
  for (LONG i = lStart; i < static_cast<LONG>(colors.size()) && n < lCount; ++i)
    alColors[n++] = static_cast<LONG>(colors[static_cast<size_t>(i)]);
  return n;
}

BOOL GpiSetMix(HPS hps, LONG lMixMode) {
  SpaceCall ps("GpiSetMix", hps);
  if (!ps || !validMix(lMixMode)) return FALSE;
  // The default is resolved when it is stored, so GpiQueryMix returns the real mode and never
  // FM_DEFAULT.
  ps->mix = lMixMode == FM_DEFAULT ? FM_OVERPAINT : lMixMode;
  ps->area.usMixMode = static_cast<USHORT>(ps->mix);
  return TRUE;
}

LONG GpiQueryMix(HPS hps) {
  SpaceCall ps("GpiQueryMix", hps);
  return ps ? ps->mix : FM_ERROR;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
  SpaceCall ps("GpiSetBackMix", hps);
  if (!ps) return FALSE;
  if (lMixMode != BM_DEFAULT && lMixMode != BM_OVERPAINT && lMixMode != BM_LEAVEALONE) {
    setLastError(QNERR_INVALID_MIX);
    return FALSE;
  }
  // The default for the background is to leave it alone, unlike the foreground mix, whose default
  // is to overpaint.
  ps->backMix = lMixMode == BM_DEFAULT ? BM_LEAVEALONE : lMixMode;
  return TRUE;
}

LONG GpiQueryBackMix(HPS hps) {
  SpaceCall ps("GpiQueryBackMix", hps);
  return ps ? ps->backMix : FM_ERROR;
}

BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol) {
  SpaceCall ps("GpiSetPattern", hps);
  if (!ps) return FALSE;
  if (lPatternSymbol != PATSYM_DEFAULT && lPatternSymbol != PATSYM_SOLID && lPatternSymbol != PATSYM_BLANK) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  // The pattern lives in the area bundle alone, with the default stored as solid, so GpiSetAttrs
  // and GpiSetPattern change the same value.
  ps->area.usSymbol = static_cast<USHORT>(lPatternSymbol == PATSYM_DEFAULT ? PATSYM_SOLID : lPatternSymbol);
  return TRUE;
}

LONG GpiQueryPattern(HPS hps) {
  SpaceCall ps("GpiQueryPattern", hps);
  return ps ? ps->area.usSymbol : GPI_ALTERROR;
}

// Changes chosen fields of the area or image bundle. Each branch edits a copy and stores it only
// after its checks, so a rejected call changes nothing at all.
BOOL GpiSetAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, ULONG flDefMask, PVOID ppbunAttrs) {
  SpaceCall ps("GpiSetAttrs", hps);
  if (!ps) return FALSE;
  // A null bundle is allowed when flAttrMask is zero, because the pointer is then never read:
  // resetting fields to their defaults needs no input.
  if ((flAttrMask && !ppbunAttrs) || (lPrimType != PRIM_AREA && lPrimType != PRIM_IMAGE)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lPrimType == PRIM_AREA) {
    AREABUNDLE b = ps->area;
    const auto *in = static_cast<const AREABUNDLE *>(ppbunAttrs);
    // Defaults are applied before the caller's values. A field named in both masks therefore ends
    // up with the value from the bundle.
    if (flDefMask & ABB_COLOR) b.lColor = CLR_NEUTRAL;
    if (flDefMask & ABB_BACK_COLOR) b.lBackColor = CLR_BACKGROUND;
    if (flDefMask & ABB_MIX_MODE) b.usMixMode = FM_OVERPAINT;
    if (flDefMask & ABB_BACK_MIX_MODE) b.usBackMixMode = BM_LEAVEALONE;
    if (flDefMask & ABB_SYMBOL) b.usSymbol = PATSYM_SOLID;
    if (flAttrMask & ABB_COLOR) b.lColor = in->lColor;
    if (flAttrMask & ABB_BACK_COLOR) b.lBackColor = in->lBackColor;
    if (flAttrMask & ABB_MIX_MODE) b.usMixMode = in->usMixMode;
    if (flAttrMask & ABB_BACK_MIX_MODE) b.usBackMixMode = in->usBackMixMode;
    if (flAttrMask & ABB_SYMBOL) b.usSymbol = in->usSymbol == PATSYM_DEFAULT ? PATSYM_SOLID : in->usSymbol;
    // The finished bundle is checked, including fields that this call left alone. A colour that
    // was valid earlier can fail here if the colour table or mode has changed since.
    if (!validColor(*ps, b.lColor) || !validColor(*ps, b.lBackColor) || !validMix(b.usMixMode)) return FALSE;
    if (b.usSymbol != PATSYM_SOLID && b.usSymbol != PATSYM_BLANK) {
      setLastError(QNERR_INVALID_PARAMETER);
      return FALSE;
    }
    ps->area = b;
  } else {
    IMAGEBUNDLE b = ps->image;
    const auto *in = static_cast<const IMAGEBUNDLE *>(ppbunAttrs);
    // CLR_DEFAULT is kept as it is in the image bundle: monoEntryPixel takes it to mean that no
    // colour is set and lets the source keep its own.
    if (flDefMask & IBB_COLOR) b.lColor = CLR_DEFAULT;
    if (flDefMask & IBB_BACK_COLOR) b.lBackColor = CLR_DEFAULT;
    if (flDefMask & IBB_MIX_MODE) b.usMixMode = FM_OVERPAINT;
    if (flDefMask & IBB_BACK_MIX_MODE) b.usBackMixMode = BM_LEAVEALONE;
    if (flAttrMask & IBB_COLOR) b.lColor = in->lColor;
    if (flAttrMask & IBB_BACK_COLOR) b.lBackColor = in->lBackColor;
    if (flAttrMask & IBB_MIX_MODE) b.usMixMode = in->usMixMode;
    if (flAttrMask & IBB_BACK_MIX_MODE) b.usBackMixMode = in->usBackMixMode;
    // CLR_DEFAULT has to skip the colour check because it is a marker here, not a colour to be
    // resolved.
    if ((b.lColor != CLR_DEFAULT && !validColor(*ps, b.lColor)) ||
        (b.lBackColor != CLR_DEFAULT && !validColor(*ps, b.lBackColor)))
      return FALSE;
    ps->image = b;
  }
  return TRUE;
}

LONG GpiQueryAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, PVOID ppbunAttrs) {
  SpaceCall ps("GpiQueryAttrs", hps);
  if (!ps) return GPI_ALTERROR;
  if (!ppbunAttrs || (lPrimType != PRIM_AREA && lPrimType != PRIM_IMAGE)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ALTERROR;
  }
  // The whole bundle is written whatever the mask says, so the caller's buffer must have room for
  // all of it. The mask is only handed back as the result.
  if (lPrimType == PRIM_AREA)
    *static_cast<AREABUNDLE *>(ppbunAttrs) = ps->area;
  else
    *static_cast<IMAGEBUNDLE *>(ppbunAttrs) = ps->image;
  return static_cast<LONG>(flAttrMask);
}

BOOL GpiSetLineType(HPS hps, LONG lLineType) {
  SpaceCall ps("GpiSetLineType", hps);
  if (!ps) return FALSE;
  if (lLineType != LINETYPE_DEFAULT && lLineType != LINETYPE_SOLID && lLineType != LINETYPE_INVISIBLE) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  // The default is stored as solid, so the query returns a concrete line type.
  ps->lineType = lLineType == LINETYPE_DEFAULT ? LINETYPE_SOLID : lLineType;
  return TRUE;
}

LONG GpiQueryLineType(HPS hps) {
  SpaceCall ps("GpiQueryLineType", hps);
  return ps ? ps->lineType : GPI_ALTERROR;
}

BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount, PPOINTL aptlPoints) {
  SpaceCall ps("GpiConvert", hps);
  if (!ps) return FALSE;
  auto valid = [](LONG c) { return c == CVTC_WORLD || c == CVTC_PAGE || c == CVTC_DEVICE; };
  // The arguments are still checked, although the points are returned unchanged, so bad calls fail
  // as they would if there were work to do.
  if (!valid(lSrc) || !valid(lTarg) || lCount < 0 || (lCount > 0 && !aptlPoints)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  // World, page and device coordinates coincide in pel units.
  return TRUE;
}

}  // extern "C"

// ---- the window manager's side ---------------------------------------------

namespace qn::gfx {

// Makes a space for drawing in a window, optionally limited to a paint region. It is to be given
// back through releaseWindowPS, which accepts window spaces only.
HPS createWindowPS(HWND hwnd, const Region *paintClip) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  if (!qn::wm::isLiveWindow(hwnd)) {
    setLastError(QNERR_INVALID_HWND);
    return 0;
  }
  auto ps = std::make_unique<PresentationSpace>();
  ps->hwnd = hwnd;
  // windowDC takes the engine lock again on the same thread, so that mutex has to be recursive.
  ps->hdc = windowDC(hwnd);
  ps->options = PU_PELS;
  // The region is copied, so the caller may change or free its own afterwards.
  if (paintClip) ps->paintClip = std::make_unique<Region>(*paintClip);
  HPS h = e.spaces.add(std::move(ps));
  if (!h) setLastError(QNERR_OUT_OF_MEMORY);
  return h;
}

bool releaseWindowPS(HPS hps) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  PresentationSpace *ps = lookupPS(hps);
  // A space that exists but has no window is refused with its own error. Such spaces are ended
  // with GpiDestroyPS.
  if (!ps || !ps->hwnd) {
    if (ps) setLastError(QNERR_INVALID_HPS);
    return false;
  }
  destroySpace(e, hps);
  return true;
}

HWND windowOfPS(HPS hps) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  PresentationSpace *ps = e.spaces.get(hps);
  // Gives 0 both for an unknown handle and for a space without a window, and sets no error for
  // either.
  return ps ? ps->hwnd : 0;
}

bool fillRectPS(HPS hps, const RECTL &rcl, LONG lColor) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  PresentationSpace *ps = lookupPS(hps);
  if (!ps) return false;
  Target t;
  if (!e.target(*ps, t)) return false;
  // With no surface to draw on, the fill counts as done.
  if (!t.surface) return true;
  uint32_t pixel;
  // The colour is resolved only once the surface is known, since the same colour gives different
  // pixels at different depths.
  if (!e.devicePixel(*ps, *t.surface, lColor, pixel)) {
    setLastError(QNERR_INVALID_COLOR);
    return false;
  }
  Painter p(*t.surface, t.clip, t.origin, pixel, Mix::Overpaint);
  // The rectangle is passed in window coordinates; the painter was given the origin and the clip.
  p.fillRect(Rect{rcl.xLeft, rcl.yBottom, rcl.xRight, rcl.yTop});
  return true;
}

bool regionOfHandle(HRGN hrgn, Region *out) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  RegionObject *r = lookupRegion(hrgn);
  // The handle is looked up first, so an unknown region and a null out both return false, and out
  // is written only on success.
  if (!r || !out) return false;
  *out = r->region;
  return true;
}

bool setRegionOfHandle(HRGN hrgn, const Region &region) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  RegionObject *r = lookupRegion(hrgn);
  if (!r) return false;
  r->region = region;
  // Every replacement takes a fresh number from the engine's counter, so a changed region can be
  // told from its earlier contents even though the handle is the same.
  r->version = ++e.regionVersions;
  return true;
}

// Returns the window's one device context, making it on first use. Later calls give the same
// handle for as long as that context exists.
HDC windowDC(HWND hwnd) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  auto it = e.windowDcs.find(hwnd);
  // An entry whose context is gone does not count. Control then goes on to make a new context,
  // which overwrites the old entry.
  if (it != e.windowDcs.end() && e.dcs.get(it->second)) return it->second;
  if (!qn::wm::isLiveWindow(hwnd)) {
    setLastError(QNERR_INVALID_HWND);
    return 0;
  }
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = DcKind::Window;
  dc->hwnd = hwnd;
  HDC h = e.dcs.add(std::move(dc));
  // Only a real handle is recorded, so a failed attempt leaves no entry behind and the next call
  // tries again.
  if (h) e.windowDcs[hwnd] = h;
  return h;
}

// The window's context is removed at once, but its spaces stay, since their owners still hold the
// handles and have to release them.
void windowDestroyed(HWND hwnd) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  auto it = e.windowDcs.find(hwnd);
  if (it != e.windowDcs.end()) {
    e.dcs.remove(it->second);
    e.windowDcs.erase(it);
  }
  e.spaces.forEach([&](HPS, PresentationSpace &ps) {
    // The space keeps its hwnd, so releaseWindowPS still accepts it. The flag tells drawing code
    // that the window behind it no longer exists.
    if (ps.hwnd == hwnd) ps.windowGone = true;
  });
}

// Moves a block of screen pels by dx, dy. The clip applies to where pels land, not to where they
// come from.
void scrollScreen(const Rect &src, int32_t dx, int32_t dy, const Region &clip) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  Surface *screen = qn::wm::screenSurface();
  if (!screen) return;
  // Works on a copy because intersect changes the region in place. After it, no rectangle reaches
  // outside the screen.
  Region c = clip;
  c.intersect(screen->bounds());
  // The lock covers the extents of the clipped region and must outlive the blit below. It is taken
  // after the engine lock, and that order has to be kept.
  const qn::wm::ScreenLock screenLock = qn::wm::ScreenLock::writing(c.extents());
  PixelSource source = PixelSource::fromSurface(*screen, *screen);
  // With src from 0 to 100 across and dx 10, the destination runs from 10 to 110. Operation 0xCC
  // copies the source, so the pattern of 0 plays no part.
  blit(*screen, c.rectangles(), src.translated(dx, dy), &source, src, 0, 0xCC);
}

uint32_t systemColorRgb(LONG sysclr) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  // An index out of range gives 0 without an error, which a caller cannot tell from black. The
  // setter below reports the same case as a failure.
  if (sysclr < SYSCLR_FIRST || sysclr > SYSCLR_LAST) return 0;
  return e.systemColors[static_cast<size_t>(sysclr - SYSCLR_FIRST)];
}

bool setSystemColorRgb(LONG sysclr, uint32_t rgb) {
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  if (sysclr < SYSCLR_FIRST || sysclr > SYSCLR_LAST) {
    setLastError(QNERR_INVALID_PARAMETER);
    return false;
  }
  // The array starts at SYSCLR_FIRST, so the index is taken relative to it after the range check.
  // The mask keeps stored colours to 24 bits.
  e.systemColors[static_cast<size_t>(sysclr - SYSCLR_FIRST)] = rgb & 0xFFFFFF;
  return true;
}

}  // namespace qn::gfx
