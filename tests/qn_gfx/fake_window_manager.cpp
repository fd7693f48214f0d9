/*
 * Answers the engine's window and screen queries from one static State, which the fakewm setters
 * fill. Each setter also raises the generation, and layoutGeneration and windowDrawInfo report it,
 * so a caller that keeps a clip can tell that the layout has moved on. resetScreen has to run
 * before screenSurface returns anything but null. The state lives as long as the process, so
 * windows left by one test are still there for the next until resetScreen clears them.
 */
#include "fake_window_manager.h"

#include "qn/qn.h"

namespace {

struct State {
  std::unique_ptr<qn::gfx::Surface> screen;
  std::map<HWND, fakewm::Window> windows;
  uint64_t generation = 1;
  // resetScreen leaves this count alone, so it is the difference between two readings that tells
  // something.
  int drawInfoCalls = 0;
  std::mutex screenMutex;
};

State &state() {
  static State s;
  return s;
}

}  // namespace

namespace fakewm {

qn::gfx::Surface &resetScreen(int32_t width, int32_t height, int bitCount) {
  State &s = state();
  // The assignment destroys the previous surface, and with it the target of references from
  // earlier calls.
  s.screen = qn::gfx::Surface::create(width, height, bitCount);
  s.windows.clear();
  Window desktop{0, 0, width, height, qn::gfx::Region(qn::gfx::Rect{0, 0, width, height})};
  s.windows[HWND_DESKTOP] = desktop;
  ++s.generation;
  return *s.screen;
}

void setWindow(HWND hwnd, const Window &w) {
  Window copy = w;
  // An empty region stands for the default here, so a fully covered window needs setVisible
  // afterwards.
  if (copy.visible.isEmpty()) copy.visible.set(qn::gfx::Rect{0, 0, w.cx, w.cy});
  state().windows[hwnd] = copy;
  ++state().generation;
}

void setVisible(HWND hwnd, const qn::gfx::Region &visible) {
  // An unknown handle is added by operator[] as a window of size zero at the origin.
  state().windows[hwnd].visible = visible;
  ++state().generation;
}

void removeWindow(HWND hwnd) {
  state().windows.erase(hwnd);
  ++state().generation;
}

int drawInfoCalls() { return state().drawInfoCalls; }

}  // namespace fakewm

namespace qn::wm {

gfx::Surface *screenSurface() { return state().screen.get(); }
std::mutex &screenMutex() { return state().screenMutex; }
void screenDamaged(const gfx::Rect &) {}
uint64_t layoutGeneration() { return state().generation; }
bool isLiveWindow(HWND hwnd) { return state().windows.count(hwnd) != 0; }

bool windowDrawInfo(HWND hwnd, WindowDrawInfo *out) {
  // Counted before the lookup, so a query for an unknown window counts too.
  ++state().drawInfoCalls;
  auto it = state().windows.find(hwnd);
  if (it == state().windows.end()) return false;
  out->screenX = it->second.x;
  out->screenY = it->second.y;
  out->cx = it->second.cx;
  out->cy = it->second.cy;
  out->visible = it->second.visible;
  out->generation = state().generation;
  return true;
}

bool windowOrigin(HWND hwnd, int32_t *x, int32_t *y) {
  auto it = state().windows.find(hwnd);
  if (it == state().windows.end()) return false;
  *x = it->second.x;
  *y = it->second.y;
  return true;
}

bool windowSize(HWND hwnd, int32_t *cx, int32_t *cy) {
  auto it = state().windows.find(hwnd);
  if (it == state().windows.end()) return false;
  *cx = it->second.cx;
  *cy = it->second.cy;
  return true;
}

bool windowVisibleRegion(HWND hwnd, gfx::Region *out) {
  auto it = state().windows.find(hwnd);
  if (it == state().windows.end()) return false;
  *out = it->second.visible;
  return true;
}

uint32_t windowPresParam(HWND, uint32_t, void *, uint32_t) { return 0; }

}  // namespace qn::wm
