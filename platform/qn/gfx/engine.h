// The graphics engine's objects and their handle tables: device contexts,
// presentation spaces, regions and bitmaps. One engine serves the process
// (the Gpi/Dev calls are global by nature); all its state is guarded by one
// recursive lock that every Gpi/Dev call and ps_bridge function holds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "font_catalog.h"
#include "handle_table.h"
#include "painter.h"
#include "qn/qn_gpi.h"
#include "rasterizer.h"
#include "region.h"
#include "surface.h"

namespace qn::gfx {

struct Bitmap {
  std::unique_ptr<Surface> surface;
  HPS selectedIn = 0;
};

enum class DcKind : uint8_t { Memory, Info, Window };

struct DeviceContext {
  DcKind kind = DcKind::Memory;
  HWND hwnd = 0;        // window contexts
  HPS associated = 0;   // the space associated with it, if any
};

struct LogicalFont {
  FATTRS attrs{};
  const FontFace *face = nullptr;
};

struct PresentationSpace {
  HDC hdc = 0;
  HWND hwnd = 0;              // window spaces; 0 for memory spaces
  bool ownsDc = false;        // a window space made by createWindowPS owns its context
  bool windowGone = false;
  ULONG options = 0;
  SIZEL page{0, 0};           // as created; 0 x 0 means the device size
  ULONG codePage = 850;
  HBITMAP bitmap = 0;         // memory spaces

  // Colours.
  bool rgbMode = false;
  std::vector<uint32_t> logicalTable;  // index mode table, RGB values
  LONG color = CLR_NEUTRAL;
  LONG backColor = CLR_BACKGROUND;
  LONG mix = FM_OVERPAINT;
  LONG backMix = BM_LEAVEALONE;
  AREABUNDLE area{CLR_NEUTRAL, CLR_BACKGROUND, FM_OVERPAINT, BM_LEAVEALONE, PATSYM_SOLID, 0};
  IMAGEBUNDLE image{CLR_DEFAULT, CLR_DEFAULT, FM_OVERPAINT, BM_LEAVEALONE};
  LONG lineType = LINETYPE_SOLID;

  // Figures.
  POINTL position{0, 0};
  ARCPARAMS arc{1, 1, 0, 0};
  bool inArea = false;
  AreaPath areaPath;
  SpanList spans;             // scratch of outline figures

  // Clipping: the selected clip region (an HRGN the space owns while
  // selected) and, for WinBeginPaint, the paint region (window coordinates).
  HRGN clipRegion = 0;
  std::unique_ptr<Region> paintClip;
  // The composite clip in surface coordinates, with the keys it was made for.
  Region clipCache;
  bool clipValid = false;
  uint64_t cacheLayout = 0, cacheRegionVersion = 0;
  HBITMAP cacheBitmap = 0;
  Point origin{0, 0};         // window origin in screen coordinates
  int32_t deviceWidth = 0, deviceHeight = 0;

  // Text.
  std::map<LONG, LogicalFont> fonts;
  LONG charSet = 0;
  SIZEF charBox{13 << 16, 13 << 16};
};

struct RegionObject {
  Region region;
  uint64_t version = 1;
  HPS selectedIn = 0;
};

// Where a space draws, resolved for one primitive.
struct Target {
  Surface *surface = nullptr;          // null: nothing to draw into
  std::span<const Rect> clip;          // surface coordinates
  Point origin{0, 0};                  // world -> surface
  Rect window;                         // the clip's extents in world coordinates
  std::unique_lock<std::mutex> screenLock;  // held while drawing on the screen
};

class Engine {
 public:
  static Engine &instance();

  std::recursive_mutex mutex;
  HandleTable<DeviceContext> dcs{2};
  HandleTable<PresentationSpace> spaces{1};
  HandleTable<RegionObject> regions{3};
  HandleTable<Bitmap> bitmaps{4};
  std::map<HWND, HDC> windowDcs;
  FontCatalog fonts;
  uint64_t regionVersions = 1;

  // The system colours (SYSCLR_FIRST .. SYSCLR_LAST), 0x00RRGGBB.
  std::array<uint32_t, SYSCLR_LAST - SYSCLR_FIRST + 1> systemColors{};

  // The surface a space draws into (screen or selected bitmap); null if none.
  Surface *surfaceOf(PresentationSpace &ps);
  // Resolves the target of ps for a primitive: surface, composite clip and
  // origin. False (with the error set) when the space cannot draw at all.
  bool target(PresentationSpace &ps, Target &out);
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

// The thread's last error: set by every failing call (and handed to the
// window manager for WinGetLastError).
void setError(ULONG code);
[[nodiscard]] ULONG lastError();  // reading does not clear

[[nodiscard]] Mix mixOf(LONG fm);

}  // namespace qn::gfx
