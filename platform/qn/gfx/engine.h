// The graphics engine: the handle tables of device contexts, presentation
// spaces, regions and bitmaps, the fonts and the system colours, and how a
// space finds its target for a primitive. One engine serves the process
// (the Gpi/Dev calls are global by nature); all its state is guarded by one
// recursive lock that every Gpi/Dev call and ps_bridge function holds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "bitmap.h"
#include "device_context.h"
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

  std::recursive_mutex mutex;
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
  bool target(PresentationSpace &ps, Target &out, Use use = Use::Draw);
  // Device size of the context of ps.
  void deviceSize(PresentationSpace &ps, int32_t &cx, int32_t &cy);
  void pageSize(PresentationSpace &ps, SIZEL &out);

  // Colour value of ps -> device pixel of surface s; false for a bad value.
  bool devicePixel(const PresentationSpace &ps, const Surface &s, LONG color, uint32_t &pixel) const;
  bool rgbOfColor(const PresentationSpace &ps, LONG color, uint32_t &rgb) const;
  [[nodiscard]] const std::vector<uint32_t> &defaultTable() const { return defaultTable_; }

 private:
  Engine();
  std::vector<uint32_t> defaultTable_;
};

inline Engine &Engine::instance() {
  // Never destroyed: threads of the process (the toolkit's server thread
  // never returns) may still be drawing while static destructors run.
  static Engine *const engine = new Engine;
  return *engine;
}

[[nodiscard]] Mix mixOf(LONG fm);

}  // namespace qn::gfx
