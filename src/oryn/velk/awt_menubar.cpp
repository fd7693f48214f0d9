// The menu bar peer: a hidden QN menu bar made on the frame window, which
// the frame peer shows and attaches (setMenuBar). Destroying the bar
// releases its top-level menus and gives its row back to the frame.
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_frame.h"
#include "velk/awt_memory.h"
#include "velk/awt_menu.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_requests.h"
#include "velk/libstubs.h"

extern "C" {

void Ivelk_awt_oryn_MMenuBarPeer_create(Dvelk_awt_oryn_MMenuBarPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  auto *peer = unhandAs<Classvelk_awt_oryn_MMenuBarPeer>(block->self);
  if (block->frame == nullptr || peer->target == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  auto *mb = static_cast<MenuBarData *>(awtAlloc(sizeof(MenuBarData)));
  peer->pData = reinterpret_cast<intptr_t>(mb);
  if (mb == nullptr) block->exception = "java/lang/OutOfMemoryError";
  ComponentData *frame = recordOfPeer(unhandAs<Classjava_awt_Component>(block->frame)->peer);
  HWND hwnd = NULLHANDLE;
  if (frame != nullptr && isFrameRecord(frame)) {
    hwnd = WinCreateMenu(frame->hwnd, nullptr);
    if (hwnd == NULLHANDLE) QN_ERROR();
    if (hwnd != NULLHANDLE && !WinShowWindow(hwnd, FALSE)) QN_ERROR();
  }
  AWT_TRACE("Menu bar hwnd=%p", asPointer(hwnd));
  if (mb != nullptr && hwnd != NULLHANDLE) {
    mb->cd.objectType = OBJTYPE_MENUBAR;
    mb->cd.hwnd = hwnd;
    mb->cd.hjava = peer->target;
    if (!WinSetWindowPtr(hwnd, 0, mb)) QN_ERROR();
    mb->pfnwp = WinSubclassWindow(hwnd, MenuBarSubClassProc);
    if (mb->pfnwp == nullptr) QN_ERROR();
  } else {
    if (hwnd != NULLHANDLE && !WinDestroyWindow(hwnd)) QN_ERROR();
    awtFree(mb);
    peer->pData = 0;
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MMenuBarPeer_dispose(Dvelk_awt_oryn_MMenuBarPeer_dispose *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  auto *mb =
      reinterpret_cast<MenuBarData *>(unhandAs<Classvelk_awt_oryn_MMenuBarPeer>(block->self)->pData.load());
  // The bar's own procedure frees the record and clears pData.
  if (mb != nullptr && !WinDestroyWindow(mb->cd.hwnd)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

MRESULT MenuBarSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  auto *mb = reinterpret_cast<MenuBarData *>(liveRecordOf(hwnd));
  const PFNWP pfnwp = mb != nullptr ? mb->pfnwp : nullptr;
  if (msg == WM_DESTROY && mb != nullptr) {
    MenuInternalDestroy(hwnd);
    // The frame forgets its menu bar and gives the bar's row back to its
    // client (a frame being destroyed has no record by now). The bar is
    // hidden while its word 0 still leads its owner procedures on.
    if (ComponentData *frame = recordOf(WinQueryWindow(hwnd, QW_OWNER));
        frame != nullptr && isFrameRecord(frame) && frameDataOf(frame)->hwndMenu == hwnd) {
      frameDataOf(frame)->hwndMenu = NULLHANDLE;
      if (!WinShowWindow(hwnd, FALSE)) QN_ERROR();
      if (WinSendMsg(frame->hwnd, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID) != MRFROMLONG(TRUE))
        QN_ERROR();
      setInsets(frame);
    }
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    HObject *peer = unhandAs<Classjava_awt_MenuComponent>(mb->cd.hjava)->peer;
    if (peer != nullptr &&
        unhandAs<Classvelk_awt_oryn_MMenuBarPeer>(peer)->pData == reinterpret_cast<intptr_t>(mb))
      unhandAs<Classvelk_awt_oryn_MMenuBarPeer>(peer)->pData = 0;
    awtFree(mb);
  }
  const MRESULT result =
      pfnwp != nullptr ? pfnwp(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
