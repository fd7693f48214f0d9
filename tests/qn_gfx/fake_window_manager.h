// A stand-in for the window manager's side of window_bridge.h, so that the
// graphics engine is tested on its own: a screen surface and windows that
// are only an origin, a size and a visible region, all set by the test.
#pragma once

#include <map>
#include <memory>

#include "region.h"
#include "surface.h"
#include "window_bridge.h"

namespace fakewm {

struct Window {
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  qn::gfx::Region visible;  // window coordinates
};

// Replaces the screen (and forgets every window).
qn::gfx::Surface &resetScreen(int32_t width, int32_t height, int bitCount);
// Adds or changes a window; its visible region defaults to its rectangle.
void setWindow(HWND hwnd, const Window &w);
void setVisible(HWND hwnd, const qn::gfx::Region &visible);
void removeWindow(HWND hwnd);
// How often windowDrawInfo was asked (clip caching is visible in it).
int drawInfoCalls();

}  // namespace fakewm
