// The canvas: a plain window of the class "awtCdwClass" that Java draws on
// and that reports the mouse, focus, exposure and close requests of its area.
// It stands behind a Java Canvas and is also the inner window of every
// Frame, Dialog and Window, whose components are its children.
#pragma once

#include "oryn/os_types.h"
#include "velk/awt_records.h"

// Background of a new canvas until Java draws, 0x00RRGGBB.
#define CANVAS_DEFAULT_BACKGROUND 0x00BFBFBFu

// The canvas record: one zero-filled allocation, the canvas's window pointer
// and its peer's pData; freed by the canvas at WM_DESTROY. The creator of
// a top-level window makes one for its inner canvas too.
typedef struct CanvasData {
  ComponentData cd;     // objectType OBJTYPE_CANVAS, hwnd the canvas, hjava the target
  BOOL tracking;        // mouse move, enter and exit are reported
  BOOL inside;          // the pointer entered and has not left yet
  ULONG buttonsDown;    // buttons pressed on this canvas and not yet released
  ULONG clickCount;     // clicks of the current multi-click
  ULONG lastClickTime;  // WinGetCurrentTime of the last click, ms
} CanvasData;

inline CanvasData *canvasDataOf(ComponentData *cd) { return reinterpret_cast<CanvasData *>(cd); }

extern "C" {

// Procedure of the window class "awtCdwClass".
MRESULT CanvasWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Counts a click on cd (1 for anything but a canvas): one more than the last
// count when it follows the last click within the double-click time.
ULONG GetClickCount(ComponentData *cd);
// TRUE when the window right under the pointer is hwnd itself.
BOOL isPointerInWindow(HWND hwnd);

}  // extern "C"
