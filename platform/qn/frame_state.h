// What a frame window keeps besides its window record: its create flags,
// its icon, the focus to give back when it is activated again, and the
// state of a drag of its title bar or border or of a press on one of its
// buttons. Internal to the frame (frame_*.cpp).
//
// A frame's state is made at WM_CREATE and dropped at WM_DESTROY. It is
// touched only on the thread that owns the frame; the table that finds it
// is shared by all threads and has a lock of its own, which is never held
// while anything else is called.
#pragma once

#include <memory>

#include <optional>
#include "frame_window.h"

#include "qn/qn.h"
#include "qn/qn_test.h"

namespace qn::frame {

struct FrameState {
  ULONG flCreate = 0;  // FCF_ flags the frame was made with, FCF_MENU once a menu bar is attached
  HPOINTER icon = 0;   // the frame icon (FCF_ICON), ours to destroy; 0: none
  HWND focusSave = 0;  // had the focus inside the frame when it was last deactivated

  // A drag of the title bar or the border (WM_TRACKFRAME until button 1 is up).
  bool tracking = false;
  TRACKINFO track{};    // as WM_QUERYTRACKINFO answered it; rclTrack is the start rectangle
  POINTL trackStart{};  // pointer position (screen) when the drag began
  // Where button 1 went down (screen) while that press asks for a drag: the
  // pointer may have moved on since, before the drag begins.
  std::optional<POINTL> pressAt;

  // A press on the minimise or maximise button, until button 1 is up.
  Part pressed = Part::Outside;
  bool pressedInside = false;  // the pointer is still over the pressed button

  HWND minimizedIcon = 0;  // stands for the frame on the desktop while it is minimised
};

// The state of a live frame, null for any other window. The shared pointer
// keeps it alive while a message that uses it is handled, even if the
// frame is destroyed meanwhile.
[[nodiscard]] std::shared_ptr<FrameState> stateOf(HWND hwnd);

// The layout of a frame of size cx x cy with the given state and style.
// hasMenu: a shown FID_MENU child is to get the menu row.
[[nodiscard]] Layout computeLayout(LONG cx, LONG cy, ULONG style, ULONG flCreate, bool hasMenu);
// The layout of a live frame as it is now; false for other windows.
[[nodiscard]] bool currentLayout(HWND hwnd, const FrameState &state, Layout *out);

// Painting (frame_paint.cpp): WM_PAINT of a frame.
void paintFrame(HWND hwnd, const FrameState &state);
// The image of an icon closest to side pels without being larger, else its
// smallest; false for a bad handle.
bool iconImage(HPOINTER icon, LONG side, test::PointerImage *out);
// Draws an ARGB image over a background colour, centred in r (scaled down
// when it is larger).
void drawImage(HPS hps, const test::PointerImage &im, const RECTL &r, uint32_t background);
// Draws n bytes of text in the face at pels, centred in r when it fits, else
// from its left; clipped to r. The space must be in RGB mode.
void drawLabel(HPS hps, ULONG codePage, const char *text, LONG n, const RECTL &r, uint32_t rgb,
               const char *face, LONG pels);

// The minimised frame's icon on the desktop (frame_icon.cpp): made when the
// frame is minimised and shown, dropped when it is restored, hidden or
// destroyed. A double click on it restores the frame; the system commands it
// gets from the keyboard go to the frame.
void showMinimizedIcon(HWND frame, FrameState &state);
void dropMinimizedIcon(FrameState &state);

// Tracking (frame_tracking.cpp).
// WM_QUERYTRACKINFO as the frame answers it by itself.
MRESULT queryTrackInfo(HWND hwnd, ULONG flags, TRACKINFO *info);
// WM_TRACKFRAME: asks WM_QUERYTRACKINFO and starts the drag.
MRESULT beginTracking(HWND hwnd, FrameState &state, ULONG flags);
// WM_MOUSEMOVE and WM_BUTTON1UP while tracking; true when handled.
bool trackPointer(HWND hwnd, FrameState &state, ULONG msg, MPARAM mp1);
void endTracking(HWND hwnd, FrameState &state);

// Whether a rectangle holds a point (right and top exclusive).
[[nodiscard]] inline bool contains(const RECTL &r, POINTL p) {
  return p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop;
}
[[nodiscard]] inline bool isEmpty(const RECTL &r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

// The point of a mouse message: two signed 16-bit words.
[[nodiscard]] inline POINTL pointOf(MPARAM mp1) {
  return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

}  // namespace qn::frame
