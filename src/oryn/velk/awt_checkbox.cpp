// The checkbox peer: a QN check box (BS_AUTOCHECKBOX, toggled by QN on each
// click) for a Checkbox made outside a group, a radio button
// (BS_RADIOBUTTON, toggled here) for one made in a CheckboxGroup. The owner
// window, subclassed once for checkboxes, hears of a click as WM_CONTROL
// BN_CLICKED from a window id the registry knows as a checkbox's and queues
// "action" with the new state. Clearing the other members of a group is
// Java's business.
#include <cstdint>

#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_button.h"
#include "velk/awt_control.h"
#include "velk/awt_diag.h"
#include "velk/awt_event.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_peers.h"
#include "velk/awt_requests.h"
#include "velk/libstubs.h"

namespace {

bool finishCheckbox(ComponentData *cd, USHORT id) {
  auto *xd = reinterpret_cast<CheckboxData *>(cd);
  xd->id = id;
  xd->radio = unhandAs<Classjava_awt_Checkbox>(cd->hjava)->group != nullptr ? TRUE : FALSE;
  if (!WinSetWindowPtr(cd->hwnd, 0, xd)) return false;
  xd->pfnwp = WinSubclassWindow(cd->hwnd, CheckboxSubClassProc);
  if (xd->pfnwp == nullptr) return false;
  xd->next = checkboxList;
  checkboxList = xd;
  return true;
}

const ButtonKind kCheckbox{OBJTYPE_CHECKBOX,     sizeof(CheckboxData),      &checkboxListLock,
                           &checkboxInitialised, CheckboxOwnerSubClassProc, finishCheckbox};

CheckboxData *checkboxRecordOf(HWND hwnd) {
  ComponentData *cd = liveRecordOf(hwnd);
  return cd != nullptr && cd->objectType == OBJTYPE_CHECKBOX ? reinterpret_cast<CheckboxData *>(cd) : nullptr;
}

void clicked(HWND control, ULONG mask) {
  CheckboxData *xd = checkboxRecordOf(control);
  if (xd == nullptr) return;
  AWT_TRACE_MASK(mask, "Checkbox clicked...");
  intptr_t state = LONGFROMMR(SEND_AGAIN_ON_FAILURE(control, BM_QUERYCHECK, MPVOID, MPVOID));
  if (xd->radio) {
    state = state == 0 ? 1 : 0;
    SEND_AGAIN_ON_FAILURE(control, BM_SETCHECK, MPFROMSHORT(static_cast<USHORT>(state)), MPVOID);
  }
  report(&xd->cd, "action", "(Z)V", {state});
}

}  // namespace

extern "C" {

CheckboxData *checkboxList = nullptr;
HMTX checkboxListLock = NULLHANDLE;
BOOL checkboxInitialised = FALSE;

void Ivelk_awt_oryn_MCheckboxPeer_create(Dvelk_awt_oryn_MCheckboxPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  HObject *target = peerFields(block->self)->target;
  Classjava_awt_Checkbox *box = target != nullptr ? unhandAs<Classjava_awt_Checkbox>(target) : nullptr;
  const ULONG style = box != nullptr && box->group != nullptr ? BS_RADIOBUTTON : BS_AUTOCHECKBOX;
  block->exception = createButtonControl(kCheckbox, block->self, block->parent,
                                         box != nullptr ? box->label : nullptr, style);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MCheckboxPeer_setCheckboxGroup(Dvelk_awt_oryn_MCheckboxPeer_setCheckboxGroup *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  // The style chosen at creation stays.
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MCheckboxPeer_setState(Dvelk_awt_oryn_MCheckboxPeer_setState *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ComponentData *cd = recordOfPeer(block->self))
    SEND_AGAIN_ON_FAILURE(cd->hwnd, BM_SETCHECK, MPFROMSHORT(static_cast<USHORT>(block->state)), MPVOID);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MCheckboxPeer_setLabel(Dvelk_awt_oryn_MCheckboxPeer_setLabel *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  block->exception = setButtonLabel(block->self, block->label);
  AWT_EXIT_VOID(1);
}

MRESULT CheckboxOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == BN_CLICKED &&
      queryIDType(SHORT1FROMMP(mp1)) == OBJTYPE_CHECKBOX)
    clicked(HWNDFROMMP(mp2), awt_trace_.mask);
  const MRESULT result = callOwnerPrevious(OBJTYPE_CHECKBOX, hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

MRESULT CheckboxSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  CheckboxData *xd = checkboxRecordOf(hwnd);
  const PFNWP pfnwp = xd != nullptr ? xd->pfnwp : nullptr;
  if (msg == WM_DESTROY && xd != nullptr) {
    unlinkFromButtonList(checkboxList, checkboxListLock, xd);
    freeIDType(xd->id);
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    ForgetPeerRecord(&xd->cd);
    awtFree(xd);
  } else if (msg == WM_BUTTON1DBLCLK) {
    // A quick second click is a click of its own.
    msg = WM_BUTTON1DOWN;
  }
  const MRESULT result =
      pfnwp != nullptr ? pfnwp(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
