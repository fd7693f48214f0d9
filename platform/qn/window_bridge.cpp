/*
 * Answers the graphics engine's questions from the desktop's window tree. Window queries look the
 * handle up under the desktop lock and copy values out, so no Window pointer leaves the lock; the
 * screen functions go straight to the screen object without taking it.
 */
#include "window_bridge.h"

#include "desktop.h"

namespace qn::wm {

gfx::Surface *screenSurface() { return Desktop::current().screen.surface(); }

std::mutex &screenMutex() { return Desktop::current().screen.mutex(); }

void screenDamaged(const gfx::Rect &area) { Desktop::current().screen.damaged(area); }

uint64_t layoutGeneration() {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.tree.generation();
}

bool isLiveWindow(HWND hwnd) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.tree.find(hwnd) != nullptr;
}

bool windowDrawInfo(HWND hwnd, WindowDrawInfo *out) {
  if (!out) return false;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.tree.find(hwnd);
  if (!w) return false;
  const POINTL origin = d.tree.rootOrigin(*w);
  out->screenX = origin.x;
  out->screenY = origin.y;
  out->cx = w->cx;
  out->cy = w->cy;
  // The tree answers in screen coordinates, so the region is shifted by the origin: with the
  // window at (100, 50), screen pel (110, 60) becomes (10, 10).
  out->visible = d.tree.drawRegion(*w);
  out->visible.offset(-origin.x, -origin.y);
  // Read under the same lock as the region, so a cached region can be matched to its layout.
  out->generation = d.tree.generation();
  return true;
}

bool windowOrigin(HWND hwnd, int32_t *screenX, int32_t *screenY) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.tree.find(hwnd);
  if (!w) return false;
  const POINTL origin = d.tree.rootOrigin(*w);
  if (screenX) *screenX = origin.x;
  if (screenY) *screenY = origin.y;
  return true;
}

bool windowSize(HWND hwnd, int32_t *cx, int32_t *cy) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.tree.find(hwnd);
  if (!w) return false;
  if (cx) *cx = w->cx;
  if (cy) *cy = w->cy;
  return true;
}

bool windowVisibleRegion(HWND hwnd, gfx::Region *out) {
  WindowDrawInfo info;
  if (!out || !windowDrawInfo(hwnd, &info)) return false;
  *out = std::move(info.visible);
  return true;
}

// The id of the parameter found is not passed on.
uint32_t windowPresParam(HWND hwnd, uint32_t id, void *buffer, uint32_t cb) {
  ULONG found = 0;
  return WinQueryPresParam(hwnd, id, 0, &found, cb, buffer, 0);
}

}  // namespace qn::wm
