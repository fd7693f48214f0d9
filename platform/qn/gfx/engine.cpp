/*
 * Finds what a presentation space draws into and turns its colour values into device pixels. A
 * window space takes the screen surface and a clip built from the window's visible region; a
 * memory space takes its bitmap's surface. Either clip is cached in the space and rebuilt when the
 * version numbers stored beside it no longer match. Colours go through system colours, RGB values
 * or an index table to RGB, and from there to a pixel of the surface.
 */
#include "engine.h"

#include "errors.h"
#include "gpi_internal.h"
#include "palette.h"
#include "window_bridge.h"

namespace qn::gfx {

namespace {
// Indexed by colour value minus SYSCLR_FIRST, so the order is fixed: SYSCLR_WINDOW gives -100 +
// 118 = 18, the last entry.
constexpr uint32_t kSystemColorDefaults[] = {
    // SYSCLR_DISABLEDTEXT (-118) up to SYSCLR_WINDOW (-100)
    0x808080,  // DISABLEDTEXT
    0xFFFFFF,  // ENTRYFIELD
    0xC0C0C0,  // SCROLLBAR
    0xC0C0C0,  // INACTIVETITLETEXT
    0x808080,  // INACTIVETITLE
    0xFFFFFF,  // ACTIVETITLETEXT
    0x000080,  // ACTIVETITLE
    0xFFFFFF,  // HILITEFOREGROUND
    0x000080,  // HILITEBACKGROUND
    0x000000,  // MENUTEXT
    0xC0C0C0,  // MENU
    0x808080,  // BUTTONDARK
    0xFFFFFF,  // BUTTONLIGHT
    0xC0C0C0,  // BUTTONMIDDLE
    0xC0C0C0,  // DIALOGBACKGROUND
    0x008080,  // BACKGROUND
    0x808080,  // WINDOWFRAME
    0x000000,  // WINDOWTEXT
    0xFFFFFF,  // WINDOW
};
static_assert(std::size(kSystemColorDefaults) == SYSCLR_LAST - SYSCLR_FIRST + 1);
}  // namespace

Mix mixOf(LONG fm) {
  switch (fm) {
    case FM_XOR:
      return Mix::Xor;
    case FM_OR:
      return Mix::Or;
    case FM_AND:
      return Mix::And;
    case FM_LEAVEALONE:
      return Mix::LeaveAlone;
    case FM_INVERT:
      return Mix::Invert;
    default:
      return Mix::Overpaint;
  }
}

Engine::Engine() {
  for (size_t i = 0; i < systemColors.size(); ++i) systemColors[i] = kSystemColorDefaults[i];
  auto entries = Palette::standard().entries();
  defaultTable_.assign(entries.begin(), entries.begin() + 16);
}

// Constant-initialised, so a call made while other static objects are being constructed sees null
// and takes the slow path.
std::atomic<Engine *> detail::theEngine{nullptr};

Engine &Engine::firstInstance() {
  // Never destroyed: threads of the process (the toolkit's server thread
  // never returns) may still be drawing while static destructors run.
  static Engine *const engine = new Engine;
  // Threads that race here get the same engine from the static and store the same pointer. The
  // release pairs with the acquire in instance(), which makes the constructed engine visible to
  // its readers.
  detail::theEngine.store(engine, std::memory_order_release);
  return *engine;
}

Surface *Engine::surfaceOf(PresentationSpace &ps) {
  if (ps.hwnd) return qn::wm::screenSurface();
  if (Bitmap *b = bitmaps.get(ps.bitmap)) return b->surface.get();
  return nullptr;
}

void Engine::deviceSize(PresentationSpace &ps, int32_t &cx, int32_t &cy) {
  cx = cy = 0;
  if (ps.hwnd) {
    if (!qn::wm::windowSize(ps.hwnd, &cx, &cy)) cx = cy = 0;
    return;
  }
  if (Bitmap *b = bitmaps.get(ps.bitmap)) {
    cx = b->surface->width();
    cy = b->surface->height();
  }
}

void Engine::pageSize(PresentationSpace &ps, SIZEL &out) {
  out = ps.page;
  // One missing extent replaces both: a page of 100 by 0 becomes the full device size.
  if (out.cx <= 0 || out.cy <= 0) {
    int32_t cx, cy;
    deviceSize(ps, cx, cy);
    out.cx = cx;
    out.cy = cy;
  }
}

// Once windowGone is set, calls fail here without asking for the window again. Without a screen
// the call still succeeds and leaves out.surface null, which means there is nothing to draw into.
bool Engine::windowTarget(PresentationSpace &ps, Target &out, Use use) {
  if (ps.windowGone) {
    setLastError(QNERR_DEVICE_GONE);
    return false;
  }
  Surface *screen = qn::wm::screenSurface();
  if (!screen) return true;
  RegionObject *clip = regions.get(ps.clipRegion);
  uint64_t regionVersion = clip ? clip->version : 0;
  uint64_t layout = qn::wm::layoutGeneration();
  if (!ps.clipValid || layout != ps.cacheLayout || regionVersion != ps.cacheRegionVersion) {
    qn::wm::WindowDrawInfo info;
    if (!qn::wm::windowDrawInfo(ps.hwnd, &info)) {
      ps.windowGone = true;
      setLastError(QNERR_DEVICE_GONE);
      return false;
    }
    // The visible region, the paint clip and the selected region are combined in window
    // coordinates, so the offset to the screen comes after them and the cut to the screen's bounds
    // last. With the window at (100, 50), a corner at (10, 10) ends up at (110, 60).
    Region r = std::move(info.visible);
    if (ps.paintClip) r.intersect(*ps.paintClip);
    if (clip) r.intersect(clip->region);
    r.offset(info.screenX, info.screenY);
    r.intersect(screen->bounds());
    ps.clipCache = std::move(r);
    ps.clipRects = ps.clipCache.rectangles();
    ps.clipExtents = ps.clipCache.extents();
    ps.origin = Point{info.screenX, info.screenY};
    ps.deviceWidth = info.cx;
    ps.deviceHeight = info.cy;
    // The fallback number was read before the window was queried, so a layout change in between
    // makes the next call rebuild the clip.
    ps.cacheLayout = info.generation ? info.generation : layout;
    ps.cacheRegionVersion = regionVersion;
    ps.clipValid = true;
  }
  out.surface = screen;
  out.origin = ps.origin;
  out.clip = ps.clipRects;
  out.window = ps.clipExtents.translated(-ps.origin.x, -ps.origin.y);
  if (use == Use::Draw) out.screenLock = qn::wm::ScreenLock::writing(ps.clipExtents);
  return true;
}

void Engine::cacheBitmapClip(PresentationSpace &ps, const Bitmap &b, const RegionObject *clip) {
  ps.clipCache.set(b.surface->bounds());
  if (clip) ps.clipCache.intersect(clip->region);
  ps.clipRects = ps.clipCache.rectangles();
  ps.clipExtents = ps.clipCache.extents();
  ps.cacheBitmap = ps.bitmap;
  // 0 stands for no region. Region objects start at version 1, so selecting a new one is noticed;
  // memoryTarget compares with the same rule.
  ps.cacheRegionVersion = clip ? clip->version : 0;
  ps.clipValid = true;
}

bool Engine::rgbOfColor(const PresentationSpace &ps, LONG color, uint32_t &rgb) const {
  if (color == CLR_DEFAULT || color == CLR_NEUTRAL) color = SYSCLR_WINDOWTEXT;
  if (color == CLR_BACKGROUND) color = SYSCLR_WINDOW;
  if (color == CLR_TRUE) {
    rgb = 0xFFFFFF;
    return true;
  }
  if (color == CLR_FALSE) {
    rgb = 0;
    return true;
  }
  // Tested before negative values are refused, because the system colours are negative themselves,
  // including those just put in place of the default and background colours.
  if (color >= SYSCLR_FIRST && color <= SYSCLR_LAST) {
    rgb = systemColors[static_cast<size_t>(color - SYSCLR_FIRST)];
    return true;
  }
  if (color < 0) return false;
  if (ps.rgbMode) {
    if (color > 0xFFFFFF) return false;
    rgb = static_cast<uint32_t>(color);
    return true;
  }
  // Index mode on an 8-bit display: past the default colours (the
  // palette's first sixteen entries) the indexes name the other entries of
  // the realised palette, as GpiQueryColorIndex answers them.
  if (ps.logicalTable.empty() && color < 256 && realisedPaletteIndexes()) {
    rgb = Palette::standard().rgb(static_cast<uint8_t>(color));
    return true;
  }
  const std::vector<uint32_t> &table = ps.logicalTable.empty() ? defaultTable_ : ps.logicalTable;
  if (static_cast<size_t>(color) >= table.size()) return false;
  rgb = table[static_cast<size_t>(color)];
  return true;
}

bool Engine::anyDevicePixel(const PresentationSpace &ps, const Surface &s, LONG color,
                            uint32_t &pixel) const {
  // Taken before the RGB route so that the pixel has every bit of the mask set, whatever pixel the
  // surface would pick for white.
  if (color == CLR_TRUE) {
    pixel = s.pixelMask();
    return true;
  }
  if (color == CLR_FALSE) {
    pixel = 0;
    return true;
  }
  uint32_t rgb;
  if (!rgbOfColor(ps, color, rgb)) return false;
  pixel = s.pixelFromRgb(rgb);
  return true;
}

}  // namespace qn::gfx
