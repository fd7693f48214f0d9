#include "velk/awt_control.h"

#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"

NewControl startControl(const ControlKind &kind, HObject *self, ComponentData *owner, HWND hwndParent,
                        const ControlWindow &window) {
  NewControl control;
  Classvelk_awt_oryn_MComponentPeer *peer = peerFields(self);
  control.record = static_cast<ComponentData *>(awtAlloc(kind.recordSize));
  peer->pData = reinterpret_cast<intptr_t>(control.record);
  if (control.record == nullptr) control.exception = "java/lang/OutOfMemoryError";
  control.id = kind.id == ControlId::Registry ? allocIDType(kind.objectType) : window.id;
  // Without an id the owner cannot tell the control's notifications: made
  // all the same, as a button is, but the program hears of it.
  if (kind.id == ControlId::Registry && control.id == 0) control.exception = "java/lang/OutOfMemoryError";
  // Without a record nobody could ever dispose of the window: make none.
  if (control.record == nullptr) return control;
  control.hwnd = WinCreateWindow(hwndParent, kind.windowClass, window.text, window.style, 0, 0, 0, 0,
                                 hwndParent, HWND_TOP, control.id, window.ctlData, nullptr);
  if (control.hwnd == NULLHANDLE) QN_ERROR();
  if (kind.ownerProc != nullptr && getPfn(kind.objectType, owner) == nullptr) {
    const PFNWP previous = WinSubclassWindow(hwndParent, kind.ownerProc);
    if (previous == nullptr) QN_ERROR();
    setPfn(kind.objectType, owner, previous);
  }
  return control;
}

PFNWP finishControlWindow(const ControlKind &kind, HObject *self, NewControl &control) {
  Classvelk_awt_oryn_MComponentPeer *peer = peerFields(self);
  PFNWP previous = nullptr;
  if (control.made()) {
    ComponentData *cd = control.record;
    cd->objectType = kind.objectType;
    cd->hwnd = control.hwnd;
    cd->hjava = peer->target;
    // The control's procedure finds its record in the window word and
    // releases it at WM_DESTROY: without either, the control would lose its
    // own procedure or its record. End as if it had not been made.
    const bool kept = WinSetWindowPtr(control.hwnd, 0, cd) &&
                      (previous = WinSubclassWindow(control.hwnd, kind.controlProc)) != nullptr;
    if (!kept) {
      QN_ERROR();
      if (!WinDestroyWindow(control.hwnd)) QN_ERROR();
      control.hwnd = NULLHANDLE;
    }
  }
  if (!control.made()) {
    if (kind.id == ControlId::Registry) freeIDType(control.id);
    awtFree(control.record);
    peer->pData = 0;
    return nullptr;
  }
  return previous;
}

MRESULT callOwnerPrevious(ULONG objectType, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ComponentData *cd = liveRecordOf(hwnd);
  const PFNWP previous = cd != nullptr ? getPfn(objectType, cd) : nullptr;
  return previous != nullptr ? previous(hwnd, msg, mp1, mp2) : MRFROMLONG(0);
}
