// A presentation space: where it draws, its attributes (colours, mixes,
// pattern, line type, arc parameters, fonts), the figure under way and the
// cached composite clip.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "font_catalog.h"
#include "pel_mask.h"
#include "qn/qn_gpi.h"
#include "rasterizer.h"
#include "region.h"

namespace qn::gfx {

struct LogicalFont {
  FATTRS attrs{};
  const FontFace *face = nullptr;
};

struct PresentationSpace {
  HDC hdc = 0;
  HWND hwnd = 0;  // window spaces; 0 for memory spaces
  bool windowGone = false;
  ULONG options = 0;
  SIZEL page{0, 0};  // as created; 0 x 0 means the device size
  ULONG codePage = 850;
  HBITMAP bitmap = 0;  // memory spaces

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
  std::vector<Point> points;  // scratch of polylines painted once
  PelMask pelMask;

  // Clipping: the selected clip region (an HRGN the space owns while
  // selected) and, for WinBeginPaint, the paint region (window coordinates).
  HRGN clipRegion = 0;
  std::unique_ptr<Region> paintClip;
  // The composite clip in surface coordinates, with the keys it was made for.
  Region clipCache;
  std::span<const Rect> clipRects;  // of clipCache, kept with it
  Rect clipExtents;
  bool clipValid = false;
  uint64_t cacheLayout = 0, cacheRegionVersion = 0;
  HBITMAP cacheBitmap = 0;
  Point origin{0, 0};  // window origin in screen coordinates
  int32_t deviceWidth = 0, deviceHeight = 0;

  // Text.
  std::map<LONG, LogicalFont> fonts;
  LONG charSet = 0;
  SIZEF charBox{13 << 16, 13 << 16};
};

}  // namespace qn::gfx
