// The records of the window tree: classes and windows. Plain data, guarded
// by the desktop's lock; WindowTree keeps the links consistent.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qn/qn.h"
#include "region.h"

namespace qn {

class MessageQueue;

struct WindowClass {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;         // CS_
  ULONG cbWindowData = 0;  // bytes, 4 per window word
};

// A window's position and size are kept within 16 bits, the window
// system's own coordinate range: a value beyond it is clamped where it
// enters (creation and WinSetWindowPos), so that the sums over the tree
// (origins, screen rectangles) stay far from overflowing.
inline constexpr LONG kMinPosition = -32768;
inline constexpr LONG kMaxPosition = 32767;
inline LONG clampPosition(LONG v) {
  return v < kMinPosition ? kMinPosition : v > kMaxPosition ? kMaxPosition : v;
}
inline LONG clampSize(LONG v) { return v < 0 ? 0 : v > kMaxPosition ? kMaxPosition : v; }

// A sum of 32-bit coordinates as the window system computes it: in 32-bit
// two's complement, wrapping, for points callers pass in (they are not
// clamped: a point far outside every window stays outside).
inline LONG wrappingSum(int64_t a, int64_t b) { return static_cast<LONG>(static_cast<uint32_t>(a + b)); }

struct Window {
  HWND hwnd = 0;
  Window *parent = nullptr;
  std::vector<Window *> children;  // front (top of the z-order) first
  HWND owner = 0;                  // 0 for none; cleared when the owner goes
  const WindowClass *windowClass = nullptr;
  PFNWP proc = nullptr;
  ULONG style = 0;  // WS_ and class bits
  ULONG id = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent, bottom-left corner
  RECTL restore{};                    // position before a minimise or maximise
  bool hasRestore = false;
  MessageQueue *queue = nullptr;  // null for the desktop and the object window
  std::vector<uintptr_t> words;   // window words, one per 4 bytes of cbWindowData
  std::string text;
  std::map<ULONG, std::vector<BYTE>> presParams;
  gfx::Region invalid;  // window coordinates
  HACCEL accel = 0;
  bool destroying = false;  // WinDestroyWindow has begun

  [[nodiscard]] bool clipsChildren() const {
    return (style & WS_CLIPCHILDREN) || (windowClass && (windowClass->style & CS_CLIPCHILDREN));
  }
  [[nodiscard]] bool shownFlag() const { return (style & WS_VISIBLE) && !(style & WS_MINIMIZED); }
};

}  // namespace qn
