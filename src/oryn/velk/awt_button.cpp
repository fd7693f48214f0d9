// The button peer, and what the checkbox peer shares with it: a QN push
// button in the parent's client window, whose owner (that window,
// subclassed once for buttons) hears of a click as WM_COMMAND from a push
// button and queues "action" for the button with that window id.
#include "velk/awt_button.h"

#include <cstdint>

#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_control.h"
#include "velk/awt_diag.h"
#include "velk/awt_event.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_peers.h"
#include "velk/awt_requests.h"
#include "velk/awt_text.h"
#include "velk/libstubs.h"

namespace {

bool finishButton(ComponentData *cd, USHORT id) {
  // The cast relies on ButtonData beginning with its ComponentData, and on kButton asking for
  // sizeof(ButtonData) as the record size.
  auto *bd = reinterpret_cast<ButtonData *>(cd);
  bd->id = id;
  // The window word is set before subclassing because ButtonSubClassProc finds its record through
  // the window. Linking comes last, so a failure leaves the list untouched and the caller can
  // simply free the record. The caller holds the list lock.
  if (!WinSetWindowPtr(cd->hwnd, 0, bd)) return false;
  bd->pfnwp = WinSubclassWindow(cd->hwnd, ButtonSubClassProc);
  if (bd->pfnwp == nullptr) return false;
  bd->next = buttonList;
  buttonList = bd;
  return true;
}

// What createButtonControl needs to know about push buttons: record size, list lock, owner
// procedure and the last step of creation. Another kind of control supplies its own set.
const ButtonKind kButton{OBJTYPE_BUTTON,     sizeof(ButtonData),      &buttonListLock,
                         &buttonInitialised, ButtonOwnerSubClassProc, finishButton};

}  // namespace

extern "C" {

ButtonData *buttonList = nullptr;
HMTX buttonListLock = NULLHANDLE;
BOOL buttonInitialised = FALSE;

}  // extern "C"

void lockButtonList(HMTX lock) {
  const APIRET rc = DosRequestMutexSem(lock, SEM_INDEFINITE_WAIT);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
}

void unlockButtonList(HMTX lock) {
  const APIRET rc = DosReleaseMutexSem(lock);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
}

// Returns the name of the exception to throw, or null. A window that cannot be made is not an
// exception here: the result may be null while the peer is left with pData 0.
const char *createButtonControl(const ButtonKind &kind, HObject *self, HObject *parent, HObject *label,
                                ULONG style) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,parent=%p", P(self), P(parent));
  Classvelk_awt_oryn_MComponentPeer *peer = peerFields(self);
  ComponentData *parentRecord = recordOfPeer(parent);
  if (peer->target == nullptr || parentRecord == nullptr) {
    AWT_EXIT(2, "rc=%s", "java/lang/NullPointerException");
    return "java/lang/NullPointerException";
  }
  // The lock is made with the first control of its kind, so this has to come before
  // lockButtonList.
  if (!*kind.initialised) {
    AWT_TRACE("Initialising global data");
    const APIRET rc = DosCreateMutexSem(nullptr, kind.listLock, 0, FALSE);
    if (rc != NO_ERROR) ORYN_ERROR(rc);
    *kind.initialised = TRUE;
  }
  // Held until the control is finished or undone, since kind.finish changes the list that the
  // owner's procedure searches.
  lockButtonList(*kind.listLock);
  const char *exception = nullptr;
  const USHORT id = allocIDType(kind.objectType);
  AWT_TRACE("Window id=%u", static_cast<unsigned>(id));
  if (id == 0) exception = "java/lang/OutOfMemoryError";

  auto *cd = static_cast<ComponentData *>(awtAlloc(kind.recordSize));
  peer->pData = reinterpret_cast<intptr_t>(cd);
  if (cd == nullptr) exception = "java/lang/OutOfMemoryError";

  const HWND hwndParent = getClient(parentRecord);
  AWT_TRACE("Using parent hwnd=%p", asPointer(hwndParent));
  char *text = qnTextOf(label);
  // The control is still made, with an empty text, and the caller gets the exception as well.
  if (text == nullptr) exception = "java/lang/OutOfMemoryError";
  AWT_TRACE("text='%s'", text != nullptr ? text : "");

  HWND hwnd = NULLHANDLE;
  if (cd != nullptr) {
    // Without a record nobody could dispose of the control: none is made.
    hwnd = WinCreateWindow(hwndParent, WC_BUTTON, text != nullptr ? text : "", style, 0, 0, 0, 0, hwndParent,
                           HWND_TOP, id, nullptr, nullptr);
    if (hwnd == NULLHANDLE) QN_ERROR();
  }
  AWT_TRACE("Created hwnd=%p", asPointer(hwnd));
  awtFree(text);

  // Once per parent window: a second subclassing would hand back ownerProc itself as the previous
  // procedure, and storing that would make it call itself without end.
  if (hwnd != NULLHANDLE && getPfn(kind.objectType, parentRecord) == nullptr) {
    const PFNWP next = WinSubclassWindow(hwndParent, kind.ownerProc);
    if (next == nullptr) QN_ERROR();
    setPfn(kind.objectType, parentRecord, next);
    AWT_TRACE("Next pfnwp=%p", reinterpret_cast<void *>(next));
  }

  if (cd != nullptr && hwnd != NULLHANDLE) {
    cd->objectType = kind.objectType;
    cd->hwnd = hwnd;
    cd->hjava = peer->target;
    // The control's procedure finds its record in the window word and
    // releases it at WM_DESTROY: without either, the control would lose its
    // own procedure or its record. End as if it had not been made.
    if (!kind.finish(cd, id)) {
      QN_ERROR();
      // When finishButton fails, ButtonSubClassProc is not in place, so destroying the window does
      // not run its cleanup. The record is freed once, below.
      if (!WinDestroyWindow(hwnd)) QN_ERROR();
      hwnd = NULLHANDLE;
    }
  }
  // The common way out of a failure: the id can be used again, and pData is cleared so that the
  // peer does not keep a pointer to the freed record.
  if (cd == nullptr || hwnd == NULLHANDLE) {
    if (id != 0) freeIDType(id);
    awtFree(cd);
    peer->pData = 0;
  }
  unlockButtonList(*kind.listLock);
  AWT_EXIT(1, "rc=%s", exception != nullptr ? exception : "");
  return exception;
}

const char *setButtonLabel(HObject *self, HObject *label) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,label=%p", P(self), P(label));
  ComponentData *cd = recordOfPeer(self);
  // A peer without a record, for example after a failed create, ignores the new label without an
  // exception.
  if (cd == nullptr) {
    AWT_EXIT_VOID(2);
    return nullptr;
  }
  char *text = qnTextOf(label);
  if (text == nullptr) {
    AWT_EXIT_VOID(3);
    return "java/lang/OutOfMemoryError";
  }
  AWT_TRACE("text='%s'", text);
  if (!WinSetWindowText(cd->hwnd, text)) QN_ERROR();
  awtFree(text);
  AWT_EXIT_VOID(1);
  return nullptr;
}

extern "C" {

void Ivelk_awt_oryn_MButtonPeer_create(Dvelk_awt_oryn_MButtonPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  HObject *target = peerFields(block->self)->target;
  // A null target is allowed through here, because createButtonControl checks it again and answers
  // with the NullPointerException.
  HObject *label = target != nullptr ? unhandAs<Classjava_awt_Button>(target)->label : nullptr;
  block->exception = createButtonControl(kButton, block->self, block->parent, label, BS_PUSHBUTTON);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MButtonPeer_setLabel(Dvelk_awt_oryn_MButtonPeer_setLabel *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  block->exception = setButtonLabel(block->self, block->label);
  AWT_EXIT_VOID(1);
}

MRESULT ButtonOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  // The low half of mp2 tells what sent the command and the low half of mp1 its id. Commands from
  // other sources, which might carry the same number, are left to the previous procedure.
  if (msg == WM_COMMAND && SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON) {
    const USHORT id = SHORT1FROMMP(mp1);
    ButtonData *found = nullptr;
    // The lock stays held through report: the WM_DESTROY path hands this lock to
    // unlinkFromButtonList before it frees a record, so the button found here must not be used
    // after unlocking.
    lockButtonList(buttonListLock);
    for (ButtonData *bd = buttonList; bd != nullptr; bd = bd->next) {
      if (bd->id == id) {
        found = bd;
        break;
      }
    }
    AWT_TRACE("Found xo=%p", static_cast<void *>(found));
    if (found != nullptr) {
      AWT_TRACE("Button pushed...");
      report(&found->cd, "action", "()V", {});
    }
    unlockButtonList(buttonListLock);
  }
  // Every message goes on to the procedure the owner had before, including a click that was just
  // reported.
  const MRESULT result = callOwnerPrevious(OBJTYPE_BUTTON, hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

MRESULT ButtonSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  // The input handler may hand back a different message, and everything below, the WM_DESTROY test
  // included, works with that one.
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  auto *bd = reinterpret_cast<ButtonData *>(liveRecordOf(hwnd));
  // Copied out now because WM_DESTROY frees the record, yet the control's own procedure still has
  // to see that message.
  const PFNWP pfnwp = bd != nullptr ? bd->pfnwp : nullptr;
  if (msg == WM_DESTROY && bd != nullptr) {
    // The order matters: the record leaves the list first, so a click can no longer find it, then
    // its id is released, and the window word is cleared before the memory goes, so that later
    // messages do not reach a freed record.
    unlinkFromButtonList(buttonList, buttonListLock, bd);
    freeIDType(bd->id);
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    ForgetPeerRecord(&bd->cd);
    awtFree(bd);
  }
  // Without a record the control's own procedure is unknown, so the default one answers.
  const MRESULT result =
      pfnwp != nullptr ? pfnwp(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
