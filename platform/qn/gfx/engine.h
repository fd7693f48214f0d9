// The graphics engine: the handle tables of device contexts, presentation
// spaces, regions and bitmaps, the fonts and the system colours, and how a
// space finds its target for a primitive. One engine serves the process
// (the Gpi/Dev calls are global by nature); all its state is guarded by one
// recursive lock that every Gpi/Dev call and ps_bridge function holds.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "bitmap.h"
#include "device_context.h"
#include "engine_mutex.h"
#include "font_catalog.h"
#include "handles/handle_table.h"
#include "painter.h"
#include "presentation_space.h"
#include "qn/qn_gpi.h"
#include "rasterizer.h"
#include "region.h"
#include "surface.h"
#include "window_bridge.h"

namespace qn::gfx {

struct RegionObject {
  Region region;
  uint64_t version = 1;
  HPS selectedIn = 0;
};

// Where a space draws, resolved for one primitive.
struct Target {
  Surface *surface = nullptr;     // null: nothing to draw into
  std::span<const Rect> clip;     // surface coordinates
  Point origin{0, 0};             // world -> surface
  Rect window;                    // the clip's extents in world coordinates
  qn::wm::ScreenLock screenLock;  // held while drawing on the screen
};

class Engine {
 public:
  static Engine &instance();

  EngineMutex mutex;
  handles::HandleTable<DeviceContext> dcs{handles::Kind::DeviceContext};
  handles::HandleTable<PresentationSpace> spaces{handles::Kind::PresentationSpace};
  handles::HandleTable<RegionObject> regions{handles::Kind::Region};
  handles::HandleTable<Bitmap> bitmaps{handles::Kind::Bitmap};
  std::map<HWND, HDC> windowDcs;
  FontCatalog fonts;
  uint64_t regionVersions = 1;

  // The system colours (SYSCLR_FIRST .. SYSCLR_LAST), 0x00RRGGBB.
  std::array<uint32_t, SYSCLR_LAST - SYSCLR_FIRST + 1> systemColors{};

  // The surface a space draws into (screen or selected bitmap); null if none.
  Surface *surfaceOf(PresentationSpace &ps);
  // Resolves the target of ps for a primitive: surface, composite clip and
  // origin. False (with the error set) when the space cannot draw at all.
  // Draw: the screen stays locked in out, and the clip's pels are reported
  // changed when it is released; Measure: only the clip is wanted.
  enum class Use { Draw, Measure };
  bool target(PresentationSpace &ps, Target &out, Use use = Use::Draw) {
    if (ps.hwnd || ps.windowGone) return windowTarget(ps, out, use);
    out.surface = memoryTarget(ps);
    if (!out.surface) return true;
    out.origin = Point{0, 0};
    out.clip = ps.clipRects;
    out.window = ps.clipExtents;
    return true;
  }
  // The target of a memory space (neither hwnd nor windowGone), inline: a
  // fill's whole set-up when its clip is cached. The surface of its bitmap
  // (null without one), its composite clip made current in ps.clipRects
  // and ps.clipExtents (surface coordinates, the same as world ones).
  Surface *memoryTarget(PresentationSpace &ps) {
    Bitmap *b = bitmaps.get(ps.bitmap);
    if (!b) return nullptr;
    const RegionObject *clip = regions.get(ps.clipRegion);
    if (!ps.clipValid || ps.cacheBitmap != ps.bitmap || (clip ? clip->version : 0) != ps.cacheRegionVersion)
      cacheBitmapClip(ps, *b, clip);
    return b->surface.get();
  }
  // Device size of the context of ps.
  void deviceSize(PresentationSpace &ps, int32_t &cx, int32_t &cy);
  void pageSize(PresentationSpace &ps, SIZEL &out);

  // Colour value of ps -> device pixel of surface s; false for a bad value.
  bool devicePixel(const PresentationSpace &ps, const Surface &s, LONG color, uint32_t &pixel) const {
    if (ps.rgbMode && color >= 0) {  // an RGB value, the usual case (every special value is negative)
      if (color > 0xFFFFFF) return false;
      pixel = s.pixelFromRgb(static_cast<uint32_t>(color));
      return true;
    }
    return anyDevicePixel(ps, s, color, pixel);
  }
  bool rgbOfColor(const PresentationSpace &ps, LONG color, uint32_t &rgb) const;
  [[nodiscard]] const std::vector<uint32_t> &defaultTable() const { return defaultTable_; }

 private:
  Engine();
  static Engine &firstInstance();
  bool windowTarget(PresentationSpace &ps, Target &out, Use use);
  // Makes the composite clip of a memory space with bitmap b selected.
  static void cacheBitmapClip(PresentationSpace &ps, const Bitmap &b, const RegionObject *clip);
  // devicePixel for every colour value.
  bool anyDevicePixel(const PresentationSpace &ps, const Surface &s, LONG color, uint32_t &pixel) const;
  std::vector<uint32_t> defaultTable_;
};

namespace detail {
// The engine once made: read by every call, so kept where a load finds it
// (inside the library, not through its symbol table).
[[gnu::visibility("hidden")]] extern std::atomic<Engine *> theEngine;
}  // namespace detail

inline Engine &Engine::instance() {
  if (Engine *e = detail::theEngine.load(std::memory_order_acquire)) return *e;
  return firstInstance();
}

[[nodiscard]] Mix mixOf(LONG fm);

}  // namespace qn::gfx
