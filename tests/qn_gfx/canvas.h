// A memory space with a bitmap selected, for tests that draw and read pels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "qn/qn_gpi.h"

namespace testing_gfx {

struct Canvas {
  HDC dc = 0;
  HPS ps = 0;
  HBITMAP bm = 0;
  LONG width = 0, height = 0;

  // A cleared (black) canvas in RGB mode, colour white, FM_OVERPAINT.
  Canvas(LONG w, LONG h) : width(w), height(h) {
    DEVOPENSTRUC dop{nullptr, const_cast<PSZ>("DISPLAY"), nullptr, nullptr, nullptr};
    dc = DevOpenDC(0, OD_MEMORY, "*", 5, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
    SIZEL page{w, h};
    ps = GpiCreatePS(0, dc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 bmi{};
    bmi.cbFix = 16;
    bmi.cx = static_cast<ULONG>(w);
    bmi.cy = static_cast<ULONG>(h);
    bmi.cPlanes = 1;
    bmi.cBitCount = 24;
    bm = GpiCreateBitmap(ps, &bmi, 0, nullptr, nullptr);
    GpiSetBitmap(ps, bm);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(ps, 0xFFFFFF);
  }
  ~Canvas() {
    GpiSetBitmap(ps, 0);
    GpiDeleteBitmap(bm);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  [[nodiscard]] LONG pel(LONG x, LONG y) const {
    POINTL p{x, y};
    return GpiQueryPel(ps, &p);
  }
  // Rows from the top; '#' for a pel that is not black, '.' for black.
  [[nodiscard]] std::string grid() const {
    std::string s;
    for (LONG y = height - 1; y >= 0; --y) {
      for (LONG x = 0; x < width; ++x) s += pel(x, y) != 0 ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  void clear(LONG rgb = 0) const {
    LONG saved = GpiQueryColor(ps);
    GpiSetColor(ps, rgb);
    POINTL pts[4] = {{0, 0}, {width - 1, height - 1}, {0, 0}, {width, height}};
    GpiWCBitBlt(ps, 0, 4, pts, ROP_PATCOPY, BBO_IGNORE);
    GpiSetColor(ps, saved);
  }
  void move(LONG x, LONG y) const {
    POINTL p{x, y};
    GpiMove(ps, &p);
  }
};

// Joins rows given top first into the form grid() answers.
inline std::string rows(std::initializer_list<const char *> r) {
  std::string s;
  for (const char *line : r) (s += line) += '\n';
  return s;
}

}  // namespace testing_gfx
