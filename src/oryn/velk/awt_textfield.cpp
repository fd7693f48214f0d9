// The text-field peer: a QN entry field behind a Java TextField. Text moves
// between Java strings and the field with code-page conversion; the field
// is created read-only and stays so until Java makes it editable; echo mode
// re-creates the field with the unreadable style, carrying its text,
// colours, font, state and place over; Enter is reported as action.
//
// The field takes up to kTextLimit characters, and text is read back
// through a buffer one byte longer, so a full field reads back whole.
#include <cstring>

#include "kovai/kovai.h"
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
#include "velk/java_records.h"

// Declared ahead because kTextFieldControl below stores its address.
extern "C" MRESULT TextFieldSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

namespace {

constexpr USHORT kTextLimit = 256;
constexpr LONG kTextBuffer = kTextLimit + 1;

const ControlKind kTextFieldControl{OBJTYPE_TEXTFIELD, WC_ENTRYFIELD, sizeof(TextFieldData),
                                    ControlId::Own,    nullptr,       TextFieldSubClassProc};

// The cast is valid only for a record whose type is OBJTYPE_TEXTFIELD, so a missing record or
// another kind of control gives null. Callers must check for it; the natives below then leave the
// field alone.
TextFieldData *textFieldOfPeer(HObject *peer) {
  ComponentData *cd = recordOfPeer(peer);
  return cd != nullptr && cd->objectType == OBJTYPE_TEXTFIELD ? reinterpret_cast<TextFieldData *>(cd)
                                                              : nullptr;
}

// Makes the entry field of a peer, with echo when echo is not 0, and its
// record; the exception to raise, or null.
const char *create(HObject *self, UCHAR echo, HWND hwndParent) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,echo=%lu,hwndParent=%p", P(self), (unsigned long)echo,
            asPointer(hwndParent));
  // setEchoCharacter depends on ES_READONLY being set here: it takes a former state of "not
  // read-only" as an error when it restores the state.
  ULONG style = ES_AUTOSCROLL | ES_MARGIN | ES_READONLY;
  if (echo != 0) style |= ES_UNREADABLE;
  ENTRYFDATA efd{};
  efd.cb = sizeof efd;
  efd.cchEditLimit = kTextLimit;
  NewControl control =
      startControl(kTextFieldControl, self, nullptr, hwndParent, {.style = style, .ctlData = &efd});
  const char *exception = control.exception;
  AWT_TRACE("Created hwnd=%p", asPointer(control.hwnd));
  // The record may be touched only when the control was made. Each margin is half the window's
  // size right after creation, so 12 by 10 gives 6 and 5. finishControl below runs in either case.
  if (control.made()) {
    SWP swp{};
    if (!WinQueryWindowPos(control.hwnd, &swp)) QN_ERROR();
    auto *record = reinterpret_cast<TextFieldData *>(control.record);
    record->xMargin = swp.cx / 2;
    record->yMargin = swp.cy / 2;
  }
  finishControl<TextFieldData>(kTextFieldControl, self, control);
  AWT_EXIT(1, "rc=%p", static_cast<const void *>(exception));
  return exception;
}

// A presentation parameter of the old field, to be set again on the new one.
struct SavedParam {
  ULONG id;
  BYTE value[64];
  // Zero means the old field had no such value of its own, and nothing is set on the new one.
  ULONG length;
};

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MTextFieldPeer_create(Dvelk_awt_oryn_MTextFieldPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *parent = recordOfPeer(block->parent);
  // Both the parent's record and the peer's Java target must exist before a window is made, since
  // the window is created under the parent's client window.
  if (parent == nullptr || peerFields(block->self)->target == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  block->exception = create(block->self, 0, getClient(parent));
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextFieldPeer_getText(Dvelk_awt_oryn_MTextFieldPeer_getText *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  TextFieldData *tf = textFieldOfPeer(block->self);
  if (tf == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  char *text = static_cast<char *>(awtAlloc(kTextBuffer));
  if (text == nullptr) {
    block->exception = "java/lang/OutOfMemoryError";
    AWT_EXIT_VOID(3);
    return;
  }
  // queryWindowText puts a terminator in the buffer before it asks, so a failed query reads as an
  // empty string and strlen stays within the buffer.
  queryWindowText(tf->cd.hwnd, kTextBuffer, text);
  const int length = static_cast<int>(std::strlen(text));
  AwtTraceDump(awt_trace_.mask, text, static_cast<ULONG>(length));
  // The conversion to the Java code page happens in place, so the dump has to come first to show
  // the text as the field held it.
  block->reply = javaStringOfQnText(text, length);
  awtFree(text);
  AWT_EXIT(1, "reply=%p", P(block->reply));
}

void Ivelk_awt_oryn_MTextFieldPeer_setText(Dvelk_awt_oryn_MTextFieldPeer_setText *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  TextFieldData *tf = textFieldOfPeer(block->self);
  if (tf == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (block->l == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(3);
    return;
  }
  int length = 0;
  // The converted copy belongs to this function. It must outlive WinSetWindowText and is freed
  // right after, whether or not that call succeeded.
  char *text = qnTextOf(block->l, &length);
  if (text == nullptr) {
    block->exception = "java/lang/OutOfMemoryError";
    AWT_EXIT_VOID(4);
    return;
  }
  AwtTraceDump(awt_trace_.mask, text, static_cast<ULONG>(length));
  if (!WinSetWindowText(tf->cd.hwnd, text)) QN_ERROR();
  awtFree(text);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextFieldPeer_pSetEditable(Dvelk_awt_oryn_MTextFieldPeer_pSetEditable *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (TextFieldData *tf = textFieldOfPeer(block->self)) {
    // Java passes "editable" while the control stores "read-only", so the flag is inverted.
    const BOOL readOnly = block->editable == 0 ? TRUE : FALSE;
    WinSendMsg(tf->cd.hwnd, EM_SETREADONLY, MPFROMSHORT(readOnly), MPVOID);
    // The answer is the former state: whether the change took is asked.
    if ((LONGFROMMR(WinSendMsg(tf->cd.hwnd, EM_QUERYREADONLY, MPVOID, MPVOID)) != 0) != (readOnly != 0))
      QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

// Only traces: the record is released by TextFieldSubClassProc when the window gets WM_DESTROY.
void Ivelk_awt_oryn_MTextFieldPeer_dispose(Dvelk_awt_oryn_MTextFieldPeer_dispose *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextFieldPeer_select(Dvelk_awt_oryn_MTextFieldPeer_select *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (TextFieldData *tf = textFieldOfPeer(block->self)) {
    // Both offsets travel in one parameter as 16-bit halves, start in the low one: a selection
    // from 2 to 5 is sent as 0x00050002.
    if (!LONGFROMMR(WinSendMsg(tf->cd.hwnd, EM_SETSEL, MPFROM2SHORT(block->selStart, block->selEnd), MPVOID)))
      QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextFieldPeer_getSelectionStart(Dvelk_awt_oryn_MTextFieldPeer_getSelectionStart *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  // The low half of the answer is the start and the high half, read by getSelectionEnd, is the
  // end. Without a field the reply keeps the value it came with.
  if (TextFieldData *tf = textFieldOfPeer(block->self))
    block->reply = SHORT1FROMMR(WinSendMsg(tf->cd.hwnd, EM_QUERYSEL, MPVOID, MPVOID));
  AWT_EXIT(1, "reply=%li", (long)block->reply);
}

void Ivelk_awt_oryn_MTextFieldPeer_getSelectionEnd(Dvelk_awt_oryn_MTextFieldPeer_getSelectionEnd *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (TextFieldData *tf = textFieldOfPeer(block->self))
    block->reply = SHORT2FROMMR(WinSendMsg(tf->cd.hwnd, EM_QUERYSEL, MPVOID, MPVOID));
  AWT_EXIT(1, "reply=%li", (long)block->reply);
}

void Ivelk_awt_oryn_MTextFieldPeer_setEchoCharacter(Dvelk_awt_oryn_MTextFieldPeer_setEchoCharacter *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  TextFieldData *tf = textFieldOfPeer(block->self);
  if (tf == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  // Everything to be carried over is read while the old window still exists; the steps up to
  // WinDestroyWindow must stay ahead of it.
  const HWND old = tf->cd.hwnd;
  SavedParam params[] = {{PP_BACKGROUNDCOLOR, {}, 0}, {PP_FOREGROUNDCOLOR, {}, 0}, {PP_FONTNAMESIZE, {}, 0}};
  for (SavedParam &p : params) {
    ULONG found = 0;
    // A colour takes 4 bytes, while the font name and size is a string that may use the whole
    // array. QPF_NOINHERIT limits the query to values set on the field itself, so inherited ones
    // are not pinned to the new field.
    const ULONG room = p.id == PP_FONTNAMESIZE ? sizeof p.value : 4;
    p.length = WinQueryPresParam(old, p.id, 0, &found, room, p.value, QPF_NOINHERIT);
  }
  char text[kTextBuffer] = {};
  queryWindowText(old, kTextBuffer, text);
  const BOOL readOnly = LONGFROMMR(WinSendMsg(old, EM_QUERYREADONLY, MPVOID, MPVOID)) != 0;
  const BOOL enabled = WinIsWindowEnabled(old);
  SWP swp{};
  if (!WinQueryWindowPos(old, &swp)) QN_ERROR();
  const HWND parent = WinQueryWindow(old, QW_PARENT);
  // Copied by value, because destroying the window makes TextFieldSubClassProc free the record
  // that tf points to.
  const Dimensions saved = tf->cd.dimensions;

  if (!WinDestroyWindow(old)) QN_ERROR();
  // create uses the low byte only as a switch: 0x2A adds ES_UNREADABLE, 0 gives a readable field.
  block->exception = create(block->self, static_cast<UCHAR>(block->c & 0xFF), parent);
  // tf is stale by now, so the new record is looked up through the peer. If there is none, the
  // exception from create stands.
  TextFieldData *now = textFieldOfPeer(block->self);
  if (now != nullptr) {
    const HWND hwnd = now->cd.hwnd;
    for (SavedParam &p : params) {
      if (p.length == 0) continue;
      // The font string is passed with its terminator and without the unused rest of the array:
      // "10.Helv" has 7 characters and gives 8. Stopping the scan at 63 keeps the length within
      // the 64 bytes.
      const ULONG length =
          p.id == PP_FONTNAMESIZE
              ? static_cast<ULONG>(strnlen(reinterpret_cast<char *>(p.value), sizeof p.value - 1)) + 1
              : p.length;
      if (!WinSetPresParam(hwnd, p.id, length, p.value)) QN_ERROR();
    }
    if (!WinSetWindowText(hwnd, text)) QN_ERROR();
    // The answer is the previous state: read-only, as every new field is.
    if (!LONGFROMMR(WinSendMsg(hwnd, EM_SETREADONLY, MPFROMSHORT(readOnly), MPVOID))) QN_ERROR();
    if (!WinEnableWindow(hwnd, enabled)) QN_ERROR();
    // A field that was hidden stays hidden; swp serves only for this test.
    if ((swp.fl & SWP_SHOW) && !WinShowWindow(hwnd, TRUE)) QN_ERROR();
    // The place comes from the dimensions kept in the old record and goes through the ordinary
    // component reshape, whose exception becomes the result of the whole call.
    Dvelk_awt_oryn_MComponentPeer_pReshape reshape{block->self, saved.x, saved.y, saved.w, saved.h, nullptr};
    Ivelk_awt_oryn_MComponentPeer_pReshape(&reshape);
    block->exception = reshape.exception;
  }
  AWT_EXIT_VOID(1);
}

MRESULT TextFieldSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  // The message number may come back changed, so all tests below, and the original procedure, see
  // the new one.
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  ComponentData *cd = liveRecordOf(hwnd);
  TextFieldData *tf =
      cd != nullptr && cd->objectType == OBJTYPE_TEXTFIELD ? reinterpret_cast<TextFieldData *>(cd) : nullptr;
  // Fetched before the WM_DESTROY branch frees the record, because the original procedure must
  // still receive that message afterwards.
  const PFNWP pfn = tf != nullptr ? tf->pfnwp : nullptr;
  if (msg == WM_DESTROY && tf != nullptr) {
    // The window's pointer and the peer's link to the record are dropped before the memory is
    // freed, so neither is left pointing at it.
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    ForgetPeerRecord(&tf->cd);
    awtFree(tf);
  } else if (msg == WM_CHAR && tf != nullptr) {
    const USHORT flags = SHORT1FROMMP(mp1);
    const USHORT vk = SHORT2FROMMP(mp2);
    // Only the press counts, not the release, so one stroke does not report twice. VK_NEWLINE is
    // the main Enter key and VK_ENTER the one on the keypad. The message still goes on to the
    // field's own procedure.
    if ((flags & KC_CHAR) && !(flags & KC_KEYUP) && (vk == VK_NEWLINE || vk == VK_ENTER)) {
      AWT_TRACE("Enter: action");
      report(&tf->cd, "action", "()V", {});
    }
  }
  // A window without a live record has no original procedure to call, and its messages are
  // answered with 0.
  const MRESULT result = pfn != nullptr ? pfn(hwnd, msg, mp1, mp2) : MRFROMLONG(0);
  AWT_EXIT(1, "rc=%p", result);
  // Pairs with EnterServer at the top; a return added in between would have to give the token back
  // too.
  ExitServer(token);
  return result;
}

}  // extern "C"
