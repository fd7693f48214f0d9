// What the window manager (platform/qn) asks of the graphics engine: spaces
// that draw into the screen for a window, WinFillRect, region handles in
// and out, window device contexts, and screen scrolling. Internal to the qn
// library; the public Gpi/Dev interface is qn/qn_gpi.h.
//
// Locking: these take the graphics engine's lock and, while they touch screen
// pels, qn::wm::screenMutex(). Call them without holding screenMutex(); the
// engine calls window_bridge.h functions while it holds its own lock, so
// those must never wait for a thread that is inside a Gpi call.
#pragma once

#include "oryn/os_types.h"
#include "qn/qn.h"
#include "rect.h"
#include "region.h"

namespace qn::gfx {

// A space drawing into the screen for hwnd (HWND_DESKTOP: the whole screen).
// paintClip, in window coordinates, narrows every primitive further (the
// invalid area for WinBeginPaint); null for WinGetPS. The space clips to
// the window's visible region as it is at each primitive. 0 on failure.
[[nodiscard]] HPS createWindowPS(HWND hwnd, const Region *paintClip);
// WinReleasePS / WinEndPaint: destroys a space made by createWindowPS.
bool releaseWindowPS(HPS hps);
// The window of a window space; 0 for memory spaces and bad handles.
[[nodiscard]] HWND windowOfPS(HPS hps);

// WinFillRect: fills rcl (window coordinates, right and top exclusive) in
// lColor, read in the space's colour mode, with FM_OVERPAINT whatever the
// current mix, clipped like any primitive.
bool fillRectPS(HPS hps, const RECTL &rcl, LONG lColor);

// Region handles made by GpiCreateRegion, for WinInvalidateRegion and
// WinScrollWindow. False for a bad handle.
[[nodiscard]] bool regionOfHandle(HRGN hrgn, Region *out);
bool setRegionOfHandle(HRGN hrgn, const Region &region);

// WinOpenWindowDC / WinQueryWindowDC: the device context of a window, made
// on first use and kept until windowDestroyed. For HWND_DESKTOP it is the
// screen's, answering DevQueryCaps for the screen.
[[nodiscard]] HDC windowDC(HWND hwnd);
// Tells the engine a window is gone: its device context is closed; spaces
// on it draw nothing from now on and fail with QNERR_WINDOW_DESTROYED.
void windowDestroyed(HWND hwnd);

// WinScrollWindow's pel move: copies the screen pels of src (screen
// coordinates) to src moved by (dx, dy), writing only destination pels in
// clip (screen coordinates). Overlapping source and destination are fine.
void scrollScreen(const Rect &src, int32_t dx, int32_t dy, const Region &clip);

// Colour of a SYSCLR_ value as 0x00RRGGBB (WinQuerySysColor); 0 for others.
[[nodiscard]] uint32_t systemColorRgb(LONG sysclr);
bool setSystemColorRgb(LONG sysclr, uint32_t rgb);

}  // namespace qn::gfx
