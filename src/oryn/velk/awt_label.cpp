// The label peer: a static text control (SS_TEXT, vertically centred) in the
// parent's client window. A static control's alignment is fixed when it is
// made, so setAlignment destroys the control and makes a new one in its
// place with the same text, colours of its own, font of its own, enabled
// state, visibility and bounds. The text is carried over whole, whatever
// its length.
#include <cstdint>

#include "qn/qn.h"
#include "velk/awt_control.h"
#include "velk/awt_diag.h"
#include "velk/awt_event.h"
#include "velk/awt_label.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_peers.h"
#include "velk/awt_requests.h"
#include "velk/awt_text.h"
#include "velk/libstubs.h"

namespace {

// Creates label controls, sets their text and rebuilds them when the alignment changes. Both
// creation and rebuilding go through create, which ties a new window and a LabelData record to the
// Java peer. The requests find that record again through labelRecordOf, and the window procedure
// finds it from the window. The record lives as long as its window: LabelSubClassProc frees it on
// WM_DESTROY, so a record pointer must not be kept across a WinDestroyWindow.
const ControlKind kLabelControl{OBJTYPE_LABEL,  WC_STATIC, sizeof(LabelData),
                                ControlId::Own, nullptr,   LabelSubClassProc};

// Null when the peer has no record or one of another type. The cast relies on the ComponentData
// being the start of LabelData.
LabelData *labelRecordOf(HObject *peer) {
  ComponentData *cd = recordOfPeer(peer);
  return cd != nullptr && cd->objectType == OBJTYPE_LABEL ? reinterpret_cast<LabelData *>(cd) : nullptr;
}

// Returns the exception class name, or null if there is nothing to throw. align is a DT_ flag that
// is joined to the fixed label style.
const char *create(HObject *self, ULONG align, HWND hwndParent) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,align=%lx,hwndParent=%p", P(self), (unsigned long)align,
            asPointer(hwndParent));
  NewControl control =
      startControl(kLabelControl, self, nullptr, hwndParent, {.style = AWT_LABEL_STYLE | align});
  const char *exception = control.exception;
  if (control.record != nullptr) AWT_TRACE("Created window hwnd=%p", asPointer(control.hwnd));
  finishControl<LabelData>(kLabelControl, self, control);
  AWT_EXIT(1, "rc=%s", exception != nullptr ? exception : "");
  return exception;
}

// 1 is centre and 2 is right; 0 and every other value give left.
ULONG styleOfAlignment(intptr_t alignment) {
  switch (alignment) {
    case 1:
      return DT_CENTER;
    case 2:
      return DT_RIGHT;
    default:
      return DT_LEFT;
  }
}

// A presentation parameter of the control's own, kept across its re-creation.
struct OwnParam {
  ULONG id;
  // The bytes the query returned; 0 means that the control has no such parameter of its own, and
  // restoreOwn then sets nothing.
  ULONG cb = 0;
  BYTE value[64] = {};
};

// QPF_NOINHERIT leaves out values that come from the parent. If they were saved too, restoreOwn
// would pin them on the new label, which would then stop following its parent.
void saveOwn(HWND hwnd, OwnParam &p) {
  ULONG found = 0;
  const ULONG size = p.id == PP_FONTNAMESIZE ? sizeof p.value : 4;
  p.cb = WinQueryPresParam(hwnd, p.id, 0, &found, size, p.value, QPF_NOINHERIT);
}

void restoreOwn(HWND hwnd, const OwnParam &p) {
  if (p.cb == 0) return;
  ULONG cb = 4;
  // A font is set with the length of its string and the terminator, not with the size of the
  // buffer: "10.Helv" has 7 characters, so cb becomes 8. Colours keep the 4 bytes.
  if (p.id == PP_FONTNAMESIZE) {
    cb = 0;
    while (cb < sizeof p.value - 1 && p.value[cb] != 0) ++cb;
    cb += 1;
  }
  if (!WinSetPresParam(hwnd, p.id, cb, const_cast<BYTE *>(p.value))) QN_ERROR();
}

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MLabelPeer_create(Dvelk_awt_oryn_MLabelPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *parent = recordOfPeer(block->parent);
  if (parent == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  block->exception = create(block->self, DT_LEFT, getClient(parent));
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MLabelPeer_setText(Dvelk_awt_oryn_MLabelPeer_setText *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  // A peer without a label record is passed over without an exception.
  if (LabelData *ld = labelRecordOf(block->self)) {
    char *text = qnTextOf(block->label);
    if (text == nullptr) {
      block->exception = "java/lang/OutOfMemoryError";
      AWT_EXIT_VOID(2);
      return;
    }
    AWT_TRACE("text='%s'", text);
    if (!WinSetWindowText(ld->cd.hwnd, text)) QN_ERROR();
    awtFree(text);
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MLabelPeer_setAlignment(Dvelk_awt_oryn_MLabelPeer_setAlignment *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  LabelData *ld = labelRecordOf(block->self);
  if (ld == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  const HWND old = ld->cd.hwnd;
  // The whole text: a label keeps what the program gave it.
  const LONG length = WinQueryWindowTextLength(old);
  // One byte more for the terminator, so an empty label still gets a buffer of 1.
  const size_t size = static_cast<size_t>(length > 0 ? length : 0) + 1;
  char *text = static_cast<char *>(awtAlloc(size));
  if (text == nullptr) {
    // Nothing is lost: the label stays as it is.
    block->exception = "java/lang/OutOfMemoryError";
    AWT_EXIT_VOID(3);
    return;
  }
  queryWindowText(old, static_cast<LONG>(size), text);
  OwnParam own[3] = {{PP_BACKGROUNDCOLOR}, {PP_FOREGROUNDCOLOR}, {PP_FONTNAMESIZE}};
  // Everything the new label needs is read from here on while the old window still exists.
  for (OwnParam &p : own) saveOwn(old, p);
  const BOOL enabled = WinIsWindowEnabled(old);
  SWP swp{};
  if (!WinQueryWindowPos(old, &swp)) QN_ERROR();
  const HWND parent = WinQueryWindow(old, QW_PARENT);
  // WM_DESTROY reaches LabelSubClassProc during this call and frees the record, so ld must not be
  // used below.
  if (!WinDestroyWindow(old)) QN_ERROR();

  block->exception = create(block->self, styleOfAlignment(block->alignment), parent);
  // The new window has a new record, so it is looked up again. If create failed there is none, and
  // only the text is left to free.
  if (LabelData *now = labelRecordOf(block->self)) {
    const HWND hwnd = now->cd.hwnd;
    for (const OwnParam &p : own) restoreOwn(hwnd, p);
    if (!WinSetWindowText(hwnd, text)) QN_ERROR();
    if (!enabled && !WinEnableWindow(hwnd, FALSE)) QN_ERROR();
    if ((swp.fl & SWP_SHOW) && !WinShowWindow(hwnd, TRUE)) QN_ERROR();
    if (!WinSetWindowPos(hwnd, NULLHANDLE, swp.x, swp.y, swp.cx, swp.cy, SWP_SIZE | SWP_MOVE)) QN_ERROR();
  }
  awtFree(text);
  AWT_EXIT_VOID(1);
}

MRESULT LabelSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  // The message may come back changed; everything below, the original procedure included, works
  // with the returned value.
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  ComponentData *cd = liveRecordOf(hwnd);
  auto *ld = cd != nullptr && cd->objectType == OBJTYPE_LABEL ? reinterpret_cast<LabelData *>(cd) : nullptr;
  // Read before the record is freed, because the original procedure must still get WM_DESTROY.
  const PFNWP pfnwp = ld != nullptr ? ld->pfnwp : nullptr;
  if (msg == WM_DESTROY && ld != nullptr) {
    // The window word is cleared before the free, so that later messages to this window cannot
    // find the freed record.
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    ForgetPeerRecord(&ld->cd);
    awtFree(ld);
  }
  AWT_TRACE("Calling original window proc %p", reinterpret_cast<void *>(pfnwp));
  const MRESULT result =
      pfnwp != nullptr ? pfnwp(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
