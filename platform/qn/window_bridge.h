// What the graphics engine (platform/qn/gfx) asks of the window manager:
// the screen surface and, for a window, where it is and which of its pels
// may be drawn. Internal to the qn library.
//
// Coordinates: screen device coordinates have their origin at the bottom-left
// pel of the screen, y upward; window coordinates at the bottom-left pel of
// the window. A window's visible region is in window coordinates: its own
// rectangle, clipped by every ancestor, less the siblings above it and the
// siblings above each ancestor, less its children when the window or its
// class has clip-children; empty while it or an ancestor is hidden.
//
// Thread safety: every function may be called from any thread. The answers
// are snapshots; layoutGeneration() changes whenever any window's position,
// size, z-order, visibility or the tree changes, so a presentation space can
// cache its clip until the generation moves on.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>

#include "oryn/os_types.h"
#include "region.h"
#include "surface.h"

namespace qn::wm {

// The desktop framebuffer. It lives until the desktop is reset by a test
// (qn::config in qn_test.h); a reset changes layoutGeneration(). Takes no
// lock: it may be asked while screenMutex() is held.
[[nodiscard]] gfx::Surface *screenSurface();

// Held while pels of the screen surface are written or read, by anyone:
// drawing, scrolling, screenshots.
[[nodiscard]] std::mutex &screenMutex();
// With screenMutex() held: the pels of area (screen coordinates) may have
// changed; the screen's observers (qn_screen.h) hear of it.
void screenDamaged(const gfx::Rect &area);

// screenMutex() held for a scope. Taken for writing, it reports the area
// its holder may change as damaged when it is released.
class ScreenLock {
 public:
  ScreenLock() = default;  // holds nothing
  [[nodiscard]] static ScreenLock reading() { return ScreenLock(gfx::Rect{}); }
  // area: screen coordinates, the pels the holder may change.
  [[nodiscard]] static ScreenLock writing(const gfx::Rect &area) { return ScreenLock(area); }
  ScreenLock(ScreenLock &&other) noexcept
      : lock_(std::move(other.lock_)), damage_(std::exchange(other.damage_, gfx::Rect{})) {}
  ScreenLock &operator=(ScreenLock &&other) noexcept {
    if (this != &other) {
      release();
      lock_ = std::move(other.lock_);
      damage_ = std::exchange(other.damage_, gfx::Rect{});
    }
    return *this;
  }
  ~ScreenLock() { release(); }

  [[nodiscard]] bool ownsLock() const { return lock_.owns_lock(); }
  void release() {
    if (!lock_.owns_lock()) return;
    if (!damage_.isEmpty()) screenDamaged(damage_);
    damage_ = gfx::Rect{};
    lock_.unlock();
  }

 private:
  explicit ScreenLock(const gfx::Rect &damage) : lock_(screenMutex()), damage_(damage) {}
  std::unique_lock<std::mutex> lock_;
  gfx::Rect damage_;
};

// Changes on every layout change; never 0.
[[nodiscard]] uint64_t layoutGeneration();

// True for a live window, HWND_DESKTOP and HWND_OBJECT included.
[[nodiscard]] bool isLiveWindow(HWND hwnd);

struct WindowDrawInfo {
  int32_t screenX = 0;  // window origin in screen device coordinates
  int32_t screenY = 0;
  int32_t cx = 0;  // window size
  int32_t cy = 0;
  gfx::Region visible;      // in window coordinates, see above
  uint64_t generation = 0;  // layoutGeneration() this snapshot belongs to
};

// One consistent snapshot of origin, size and visible region. False for a
// dead window. Object windows (under HWND_OBJECT) have an empty region.
[[nodiscard]] bool windowDrawInfo(HWND hwnd, WindowDrawInfo *out);

// The parts separately (each a snapshot of its own).
[[nodiscard]] bool windowOrigin(HWND hwnd, int32_t *screenX, int32_t *screenY);
[[nodiscard]] bool windowSize(HWND hwnd, int32_t *cx, int32_t *cy);
[[nodiscard]] bool windowVisibleRegion(HWND hwnd, gfx::Region *out);

// Presentation parameters of a window, as WinQueryPresParam answers them
// (inherited values included); for the graphics engine's defaults of a
// window space (background, foreground, font). Answers the length, 0 when
// not found.
[[nodiscard]] uint32_t windowPresParam(HWND hwnd, uint32_t id, void *buffer, uint32_t cb);

}  // namespace qn::wm
