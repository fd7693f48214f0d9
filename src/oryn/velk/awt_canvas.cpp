// The canvas peer and the canvas window procedure. A canvas reports the
// mouse (presses with click counts, releases, moves, drags, enter and exit),
// focus changes, exposed areas and close requests of its own area to Java,
// always in Java coordinates (origin top left, y downward). It paints only
// its background; Java draws the rest later through its own graphics.
//
// Mouse capture: the canvas holds it while the pointer is over its own
// area, so that it sees the pointer leave (also onto a child), and while a
// button pressed on it is down, so that a drag goes on outside.
#include <cstdint>
#include <initializer_list>

#include "kovai/kovai.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_canvas.h"
#include "velk/awt_diag.h"
#include "velk/awt_event.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_peers.h"
#include "velk/awt_requests.h"
#include "velk/java_records.h"

namespace {

intptr_t now() { return static_cast<intptr_t>(WinGetCurrentTime(serverHab())); }

// The pointer position of a mouse message, in Java coordinates of the canvas.
struct MousePoint {
  intptr_t x;
  intptr_t y;
};

MousePoint javaPointOf(HWND hwnd, MPARAM mp1) {
  const SHORT x = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const SHORT y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  return {x, grpY(hwnd, y)};
}

intptr_t modifiersOf(MPARAM mp2) { return getModifiers(SHORT2FROMMP(mp2)); }

bool isButtonDown(LONG vk) { return (WinGetKeyState(HWND_DESKTOP, vk) & 0x8000) != 0; }

void setCapture(HWND hwnd) {
  if (!WinSetCapture(HWND_DESKTOP, hwnd)) QN_ERROR();
}

void buttonDown(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG mask) {
  AWT_TRACE_MASK(mask, "WM_BUTTONxDOWN/WM_BUTTONxDBLCLK");
  ComponentData *cd = liveRecordOf(hwnd);
  if (cd == nullptr) return;
  CanvasData *canvas = canvasDataOf(cd);
  // A press over a child, or outside while nothing is held, is not ours.
  POINTL ptl{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
  if (WinWindowFromPoint(hwnd, &ptl, TRUE) != hwnd && canvas->buttonsDown == 0) return;
  if (msg == WM_BUTTON1DOWN && !WinSetFocus(HWND_DESKTOP, hwnd)) QN_ERROR();
  if (!canvas->inside && canvas->buttonsDown == 0) setCapture(hwnd);
  canvas->buttonsDown += 1;
  const MousePoint p = javaPointOf(hwnd, mp1);
  report(cd, "handleMouseDown", "(JIIIII)V",
         {now(), 0, 0, p.x, p.y, static_cast<intptr_t>(GetClickCount(cd)), modifiersOf(mp2)});
}

void buttonUp(HWND hwnd, MPARAM mp1, MPARAM mp2, ULONG mask) {
  AWT_TRACE_MASK(mask, "WM_BUTTONxUP");
  ComponentData *cd = liveRecordOf(hwnd);
  if (cd == nullptr) return;
  CanvasData *canvas = canvasDataOf(cd);
  if (canvas->buttonsDown == 0) return;
  if (!canvas->inside && canvas->buttonsDown == 1) setCapture(NULLHANDLE);
  canvas->buttonsDown -= 1;
  const MousePoint p = javaPointOf(hwnd, mp1);
  report(cd, "handleMouseUp", "(JIIII)V", {now(), 0, 0, p.x, p.y, modifiersOf(mp2)});
}

void mouseMove(HWND hwnd, MPARAM mp1, MPARAM mp2, ULONG mask) {
  AWT_TRACE_MASK(mask, "WM_MOUSEMOVE");
  ComponentData *cd = liveRecordOf(hwnd);
  if (cd == nullptr) return;
  setFrameCursor(cd);
  CanvasData *canvas = canvasDataOf(cd);
  if (!canvas->tracking) return;
  const MousePoint p = javaPointOf(hwnd, mp1);

  if (!canvas->inside && isPointerInWindow(hwnd)) {
    if (canvas->buttonsDown == 0) setCapture(hwnd);
    canvas->inside = TRUE;
    report(cd, "handleMouseEnter", "(JII)V", {now(), 0, p.x, p.y});
    // Buttons pressed elsewhere and dragged in make this a drag.
    if (canvas->buttonsDown == 0)
      for (LONG vk : {VK_BUTTON1, VK_BUTTON2, VK_BUTTON3})
        if (isButtonDown(vk)) canvas->buttonsDown += 1;
  }

  report(cd, canvas->buttonsDown > 0 ? "handleMouseDrag" : "handleMouseMoved", "(JIIII)V",
         {now(), 0, 0, p.x, p.y, modifiersOf(mp2)});

  if (canvas->inside && !isPointerInWindow(hwnd)) {
    if (canvas->buttonsDown == 0) {
      setCapture(NULLHANDLE);
      if (!WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE))) QN_ERROR();
    }
    canvas->inside = FALSE;
    report(cd, "handleMouseExit", "(JII)V", {now(), 0, p.x, p.y});
  }
}

// 0x00RRGGBB from the 3 bytes blue, green, red of a colour parameter.
ULONG rgbOf(const BYTE bgr[3]) { return (ULONG{bgr[2]} << 16) | (ULONG{bgr[1]} << 8) | ULONG{bgr[0]}; }

void paint(HWND hwnd, ULONG mask) {
  AWT_TRACE_MASK(mask, "Painting invalid rectangle background");
  BYTE bgr[4] = {0, 0, 0, 0};
  ULONG found = 0;
  WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, 0, &found, sizeof bgr, bgr, 0);
  RECTL rcl{};
  const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
  if (hps == NULLHANDLE) {
    QN_ERROR();
  } else {
    if (!GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr)) QN_ERROR();
    if (!WinFillRect(hps, &rcl, static_cast<LONG>(rgbOf(bgr)))) QN_ERROR();
    if (!WinEndPaint(hps)) QN_ERROR();
  }
  ComponentData *cd = liveRecordOf(hwnd);
  if (cd == nullptr) return;
  report(cd, "handleExpose", "(IIII)V",
         {rcl.xLeft, grpY(hwnd, rcl.yTop) + 1, rcl.xRight - rcl.xLeft, rcl.yTop - rcl.yBottom});
}

void positionChanged(HWND hwnd, MPARAM mp1, ULONG mask) {
  ComponentData *cd = liveRecordOf(hwnd);
  if (cd == nullptr) return;
  const ComponentData *parent = recordOf(WinQueryWindow(hwnd, QW_PARENT));
  if (parent != nullptr && parent->objectType == OBJTYPE_FRAME) {
    // The frame reports its own size.
    AWT_TRACE_MASK(mask, "Deferring size change as canvas is part of a frame");
    return;
  }
  const SWP *swp = static_cast<const SWP *>(PVOIDFROMMP(mp1));
  if (swp == nullptr || !(swp->fl & SWP_SIZE) || cd->hjava == nullptr) return;
  Classjava_awt_Component *target = unhandAs<Classjava_awt_Component>(cd->hjava);
  if (swp->cx != target->width || swp->cy != target->height) {
    target->width = swp->cx;
    target->height = swp->cy;
    // As on the screen, so that a reshape to the former size is not dropped.
    cd->dimensions.w = swp->cx;
    cd->dimensions.h = swp->cy;
    AWT_TRACE_MASK(mask, "nW=%li,nH=%li", (long)swp->cx, (long)swp->cy);
  }
}

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MCanvasPeer_create(Dvelk_awt_oryn_MCanvasPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *parent = recordOfPeer(block->parent);
  if (parent == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  Classvelk_awt_oryn_MComponentPeer *self = peerFields(block->self);
  CanvasData *canvas = static_cast<CanvasData *>(awtAlloc(sizeof(CanvasData)));
  self->pData = reinterpret_cast<intptr_t>(canvas);
  if (canvas == nullptr) {
    // Without a record nobody could ever dispose of the window: make none.
    block->exception = "java/lang/OutOfMemoryError";
    AWT_EXIT_VOID(3);
    return;
  }
  const HWND hwndParent = getClient(parent);
  AWT_TRACE("Owners QN window handle is %p", asPointer(hwndParent));
  AWT_TRACE("Parents QN window handle is %p", asPointer(hwndParent));
  const HWND hwnd = WinCreateWindow(hwndParent, "awtCdwClass", "", 0, 0, 0, 0, 0, hwndParent, HWND_TOP, 0,
                                    nullptr, nullptr);
  AWT_TRACE("Created window hwnd=%p", asPointer(hwnd));
  if (hwnd == NULLHANDLE) {
    QN_ERROR();
    awtFree(canvas);
    self->pData = 0;
    AWT_EXIT_VOID(4);
    return;
  }
  canvas->cd.objectType = OBJTYPE_CANVAS;
  canvas->cd.hwnd = hwnd;
  canvas->cd.hjava = self->target;
  canvas->tracking = TRUE;
  if (!WinSetWindowPtr(hwnd, 0, canvas)) {
    // The window's destruction frees the record it finds in its window
    // word; without it the record would be lost: end as if the window had
    // not been made.
    QN_ERROR();
    WinDestroyWindow(hwnd);
    awtFree(canvas);
    self->pData = 0;
    AWT_EXIT_VOID(5);
    return;
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MCanvasPeer_scroll(Dvelk_awt_oryn_MCanvasPeer_scroll *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *cd = recordOfPeer(block->self);
  if (cd != nullptr) {
    AWT_TRACE("Using window handle=%p", asPointer(cd->hwnd));
    if (WinScrollWindow(cd->hwnd, static_cast<LONG>(block->dx), static_cast<LONG>(block->dy), nullptr,
                        nullptr, NULLHANDLE, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATERGN) == 0)
      QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

ULONG GetClickCount(ComponentData *cd) {
  AWT_ENTRY(AWT_MASK_WINPROC, "cd=%p", static_cast<void *>(cd));
  if (cd == nullptr || cd->objectType != OBJTYPE_CANVAS) {
    AWT_EXIT(2, "rc=%lu", 1UL);
    return 1;
  }
  CanvasData *canvas = canvasDataOf(cd);
  const ULONG time = static_cast<ULONG>(now());
  const ULONG limit = static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
  canvas->clickCount = time - canvas->lastClickTime <= limit ? canvas->clickCount + 1 : 1;
  canvas->lastClickTime = time;
  AWT_EXIT(1, "rc=%lu", (unsigned long)canvas->clickCount);
  return canvas->clickCount;
}

BOOL isPointerInWindow(HWND hwnd) {
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p", asPointer(hwnd));
  POINTL ptl{};
  if (!WinQueryPointerPos(HWND_DESKTOP, &ptl)) QN_ERROR();
  const BOOL reply = WinWindowFromPoint(HWND_DESKTOP, &ptl, TRUE) == hwnd ? TRUE : FALSE;
  AWT_EXIT(1, "rc=%s", reply ? "TRUE" : "FALSE");
  return reply;
}

MRESULT CanvasWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  const ULONG mask = awt_trace_.mask;
  MRESULT result = nullptr;
  switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
      buttonDown(hwnd, msg, mp1, mp2, mask);
      break;
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP:
      buttonUp(hwnd, mp1, mp2, mask);
      break;
    case WM_MOUSEMOVE:
      mouseMove(hwnd, mp1, mp2, mask);
      break;
    case WM_SETFOCUS:
      if (ComponentData *cd = liveRecordOf(hwnd))
        report(cd, SHORT1FROMMP(mp2) ? "gotFocus" : "lostFocus", "(I)V", {0});
      break;
    case WM_PAINT:
      paint(hwnd, mask);
      break;
    case WM_ERASEBACKGROUND:
      result = MRFROMLONG(TRUE);
      break;
    case WM_AWTCHAR:
      // A key Java handed back gets the system's handling (F10 opens the menu bar).
      result = WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
      break;
    case WM_CREATE: {
      BYTE bgr[3] = {CANVAS_DEFAULT_BACKGROUND & 0xFF, (CANVAS_DEFAULT_BACKGROUND >> 8) & 0xFF,
                     (CANVAS_DEFAULT_BACKGROUND >> 16) & 0xFF};
      if (!WinSetPresParam(hwnd, PP_BACKGROUNDCOLOR, sizeof bgr, bgr)) QN_ERROR();
      break;
    }
    case WM_DESTROY: {
      // The last chance to free the record: a failed lookup is asked once
      // more rather than losing it (a window without one answers null again).
      ComponentData *cd = recordOf(hwnd);
      if (cd == nullptr) cd = recordOf(hwnd);
      WinSetWindowPtr(hwnd, 0, nullptr);
      ForgetPeerRecord(cd);
      awtFree(cd);
      break;
    }
    case WM_CLOSE:
      // Java decides whether the window goes.
      if (ComponentData *cd = liveRecordOf(hwnd)) report(cd, "handleQuit", "()V", {});
      break;
    case WM_PRESPARAMCHANGED:
      break;
    case WM_WINDOWPOSCHANGED:
      positionChanged(hwnd, mp1, mask);
      break;
    default:
      result = WinDefWindowProc(hwnd, msg, mp1, mp2);
      break;
  }
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
