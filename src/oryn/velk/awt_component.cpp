// The operations every component peer shares, run on the server thread:
// enable, show, reshape, repaint, dispose, font and colours, focus, and the
// return of saved input events from Java.
//
// Each kind of component is treated a little differently, by the record's
// objectType: top-level windows are kept on the screen and disable their
// owner while they are modal and visible; lists, text fields and combo
// boxes are placed inside the Java bounds by their own rules; a file dialog,
// which has no window until it is shown, is left alone by everything but
// dispose.
#include <cstdint>
#include <cstring>

#include "kovai/kovai.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_event.h"
#include "velk/awt_font.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_peers.h"
#include "velk/awt_requests.h"
#include "velk/java_records.h"

namespace {

// The record of a peer whose window the operations may touch: none for a
// peer without one and for a file dialog, which has no window of its own.
ComponentData *windowRecordOf(HObject *peer, ULONG mask) {
  ComponentData *cd = recordOfPeer(peer);
  if (cd == nullptr || cd->objectType == OBJTYPE_FILEDIALOG) return nullptr;
  AWT_TRACE_MASK(mask, "Using window handle=%p", asPointer(cd->hwnd));
  return cd;
}

enum class Enabled { No, Yes };
enum class Shown { No, Yes };

void setWindowEnabled(HWND hwnd, Enabled enabled) {
  if (!WinEnableWindow(hwnd, enabled == Enabled::Yes)) QN_ERROR();
}

void setWindowShown(HWND hwnd, Shown shown) {
  if (!WinShowWindow(hwnd, shown == Shown::Yes)) QN_ERROR();
}

// A modal top-level window keeps its owner disabled while it is visible.
void setModalOwnerEnabled(ComponentData *cd, Enabled enabled, ULONG mask) {
  if (frameDataOf(cd)->modal != 1) return;
  const HWND owner = WinQueryWindow(cd->hwnd, QW_OWNER);
  if (owner == NULLHANDLE || owner == cd->hwnd) return;
  AWT_TRACE_MASK(
      mask, enabled == Enabled::Yes ? "Modal window - enabling owner" : "Modal window - disabling owner");
  setWindowEnabled(owner, enabled);
}

// The window's size and its position inside the Java bounds, by kind.
struct Placement {
  LONG cx;
  LONG cy;
  LONG dx;  // offsets from the Java position (QN orientation)
  LONG dy;
};

LONG limitToScreen(LONG size, LONG screen) {
  // Compared as unsigned: a negative size becomes the screen size.
  return static_cast<ULONG>(size) > static_cast<ULONG>(screen) ? screen : size;
}

// The height of a combo box with its list closed: its entry field plus
// twice the gap between the field's top and the combo box's top.
LONG closedComboHeight(HWND combo, LONG requested, ULONG mask) {
  const HWND entry = WinWindowFromID(combo, CBID_EDIT);
  SWP entrySwp{};
  SWP comboSwp{};
  if (!WinQueryWindowPos(entry, &entrySwp)) QN_ERROR();
  if (!WinQueryWindowPos(combo, &comboSwp)) QN_ERROR();
  if (entrySwp.cy == 0 || comboSwp.cy == 0) {
    AWT_TRACE_MASK(mask, "height is 0, forcing resize");
    if (!WinSetWindowPos(combo, NULLHANDLE, 0, 0, 100, 100, SWP_SIZE)) QN_ERROR();
    if (!WinUpdateWindow(combo)) QN_ERROR();
    if (!WinQueryWindowPos(entry, &entrySwp)) QN_ERROR();
    if (!WinQueryWindowPos(combo, &comboSwp)) QN_ERROR();
  }
  LONG height = 2 * (comboSwp.cy - entrySwp.y - entrySwp.cy) + entrySwp.cy;
  ULONG minor = 0;
  const APIRET rc = DosQuerySysInfo(QSV_VERSION_MINOR, QSV_VERSION_MINOR, &minor, sizeof minor);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
  AWT_TRACE_MASK(mask, "OS minor version=%lu", (unsigned long)minor);
  if (minor > 30) height -= 1;
  AWT_TRACE_MASK(mask, "Requested Combo height was %lu, using %lu", (unsigned long)requested,
                 (unsigned long)height);
  return height;
}

// The selection of a multi-line edit, kept across a reshape.
struct Selection {
  MRESULT anchor;
  MRESULT cursor;
};

Placement placementOf(ComponentData *cd, LONG w, LONG h, ULONG mask) {
  switch (cd->objectType) {
    case OBJTYPE_FRAME:
    case OBJTYPE_WINDOW:
      return {limitToScreen(w, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN)),
              limitToScreen(h, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)), 0, 0};
    case OBJTYPE_LIST:
      return {w - 4, h - 4, 1, 1};
    case OBJTYPE_TEXTFIELD: {
      const TextFieldData *tf = reinterpret_cast<const TextFieldData *>(cd);
      return {w - 2 * tf->xMargin, h - 2 * tf->yMargin, tf->xMargin, tf->yMargin};
    }
    case OBJTYPE_CHOICE: {
      ChoiceData *choice = reinterpret_cast<ChoiceData *>(cd);
      choice->closedHeight = closedComboHeight(cd->hwnd, h, mask);
      return {w, choice->closedHeight, 0, 0};
    }
    default:
      return {w, h, 0, 0};
  }
}

void reshape(ComponentData *cd, LONG x, LONG y, LONG w, LONG h, ULONG mask) {
  const HWND hwnd = cd->hwnd;
  const bool textArea = cd->objectType == OBJTYPE_TEXTAREA;
  Selection sel{};
  if (textArea) {
    sel.anchor = WinSendMsg(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL), MPVOID);
    sel.cursor = WinSendMsg(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL), MPVOID);
  }
  // The window is hidden while it changes and comes back only if it was
  // visible; the size is set first, since cnvY reads the new height.
  SWP swp{};
  if (!WinQueryWindowPos(hwnd, &swp)) QN_ERROR();
  setWindowShown(hwnd, Shown::No);
  const Placement p = placementOf(cd, w, h, mask);
  if (!WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, p.cx, p.cy, SWP_SIZE)) QN_ERROR();
  const LONG qy = cnvY(hwnd, y) + p.dy;
  if (!WinSetWindowPos(hwnd, NULLHANDLE, x + p.dx, qy, 0, 0, SWP_MOVE | (swp.fl & SWP_SHOW))) QN_ERROR();
  if (textArea && !LONGFROMMR(WinSendMsg(hwnd, MLM_SETSEL, MPFROMP(sel.anchor), MPFROMP(sel.cursor))))
    QN_ERROR();
}

// Sets a colour presentation parameter unless the window has it already.
void setColour(HObject *self, HObject *colour, ULONG pp, const char **exception, ULONG mask) {
  if (colour == nullptr) {
    *exception = "java/lang/NullPointerException";
    return;
  }
  ComponentData *cd = windowRecordOf(self, mask);
  if (cd == nullptr || cd->objectType == OBJTYPE_SCROLLBAR) return;
  const ULONG value = static_cast<ULONG>(unhandAs<Classjava_awt_Color>(colour)->value);
  BYTE bgr[3] = {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>((value >> 8) & 0xFF),
                 static_cast<BYTE>((value >> 16) & 0xFF)};
  AWT_TRACE_MASK(mask, "RGB=(%hx,%hx,%hx)", (unsigned short)bgr[2], (unsigned short)bgr[1],
                 (unsigned short)bgr[0]);
  BYTE current[3] = {0, 0, 0};
  ULONG found = 0;
  const ULONG cb = WinQueryPresParam(cd->hwnd, pp, 0, &found, sizeof current, current, QPF_NOINHERIT);
  if (cb > sizeof current) QN_ERROR();
  if (cb == sizeof current && std::memcmp(current, bgr, sizeof bgr) == 0) return;
  if (!WinSetPresParam(cd->hwnd, pp, sizeof bgr, bgr)) QN_ERROR();
}

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MComponentPeer_pInitialize(Dvelk_awt_oryn_MComponentPeer_pInitialize *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  HObject *target = peerFields(block->self)->target;
  if (target == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask);
  if (cd != nullptr && unhandAs<Classjava_awt_Component>(target)->enabled == 0)
    setWindowEnabled(cd->hwnd, Enabled::No);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_setData(Dvelk_awt_oryn_MComponentPeer_setData *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (block->event == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  unhandAs<Classjava_awt_Event>(block->event)->data = static_cast<intptr_t>(block->data);
  block->reply = block->event;
  AWT_EXIT(1, "reply=%p", static_cast<void *>(block->reply));
}

void Ivelk_awt_oryn_MComponentPeer_handleEvent(Dvelk_awt_oryn_MComponentPeer_handleEvent *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (block->event == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  if (unhandAs<Classjava_awt_Event>(block->event)->data != 0) {
    DispatchInputEvent(block->event);
    block->reply = 1;
  }
  AWT_EXIT(1, "reply=%li", (long)block->reply);
}

void Ivelk_awt_oryn_MComponentPeer_pEnable(Dvelk_awt_oryn_MComponentPeer_pEnable *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask))
    setWindowEnabled(cd->hwnd, Enabled::Yes);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_pDisable(Dvelk_awt_oryn_MComponentPeer_pDisable *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask))
    setWindowEnabled(cd->hwnd, Enabled::No);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_pShow(Dvelk_awt_oryn_MComponentPeer_pShow *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask);
  if (cd != nullptr) {
    setWindowShown(cd->hwnd, Shown::Yes);
    if (cd->objectType == OBJTYPE_TEXTAREA) {
      if (LONGFROMMR(WinSendMsg(cd->hwnd, MLM_ENABLEREFRESH, MPVOID, MPVOID)) != TRUE) QN_ERROR();
    } else if (isFrameRecord(cd)) {
      if (!WinSetActiveWindow(HWND_DESKTOP, cd->hwnd)) QN_ERROR();
      setModalOwnerEnabled(cd, Enabled::No, awt_trace_.mask);
    }
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_pHide(Dvelk_awt_oryn_MComponentPeer_pHide *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask);
  if (cd != nullptr) {
    setWindowShown(cd->hwnd, Shown::No);
    if (isFrameRecord(cd)) setModalOwnerEnabled(cd, Enabled::Yes, awt_trace_.mask);
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_pReshape(Dvelk_awt_oryn_MComponentPeer_pReshape *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask);
  if (cd == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  LONG x = static_cast<LONG>(block->x);
  LONG y = static_cast<LONG>(block->y);
  const LONG w = static_cast<LONG>(block->w);
  const LONG h = static_cast<LONG>(block->h);
  TopLevelOriginFixup(cd->hwnd, &x, &y);
  const Dimensions d = cd->dimensions;
  if (d.x == x && d.y == y && d.w == w && d.h == h) {
    AWT_EXIT_VOID(3);
    return;
  }
  cd->dimensions = {x, y, w, h};
  reshape(cd, x, y, w, h, awt_trace_.mask);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_pRepaint(Dvelk_awt_oryn_MComponentPeer_pRepaint *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask);
  if (cd != nullptr) {
    // Java coordinates as given: Java does the painting.
    const intptr_t words[] = {static_cast<LONG>(block->x), static_cast<LONG>(block->y),
                              static_cast<LONG>(block->w), static_cast<LONG>(block->h)};
    if (!QueueCallBack(cd->hjava, "handleRepaint", "(IIII)V", 4, words))
      block->exception = "java/lang/OutOfMemoryError";
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_pDispose(Dvelk_awt_oryn_MComponentPeer_pDispose *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *cd = recordOfPeer(block->self);
  if (cd == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (cd->objectType == OBJTYPE_FILEDIALOG) {
    FileDialogData *fd = reinterpret_cast<FileDialogData *>(cd);
    awtFree(fd->title);
    awtFree(fd->file);
    awtFree(fd->directory);
    awtFree(fd);
  } else {
    AWT_TRACE("Using window handle=%p", asPointer(cd->hwnd));
    // The window's procedure frees the record at WM_DESTROY.
    if (!WinDestroyWindow(cd->hwnd)) QN_ERROR();
  }
  peerFields(block->self)->pData = 0;
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_setFont(Dvelk_awt_oryn_MComponentPeer_setFont *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (block->f == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  Classjava_awt_Font *font = unhandAs<Classjava_awt_Font>(block->f);
  if (font->pData == 0) block->exception = InternalCreateFont(block->f);
  const FontData *fd = reinterpret_cast<const FontData *>(font->pData.load());
  ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask);
  if (cd != nullptr && fd != nullptr && fd->fontNameSize != nullptr) {
    // Room for the whole text, so that a long one can be found equal too.
    const size_t cbName = std::strlen(fd->fontNameSize) + 1;
    char current[64] = {};
    const ULONG cbBuffer = cbName + 1 > 20 ? static_cast<ULONG>(sizeof current) : 20;
    ULONG found = 0;
    const ULONG cb =
        WinQueryPresParam(cd->hwnd, PP_FONTNAMESIZE, 0, &found, cbBuffer, current, QPF_NOINHERIT);
    if (cb > cbBuffer) QN_ERROR();
    const bool same = cb == cbName && std::memcmp(current, fd->fontNameSize, cbName) == 0;
    if (!same && !WinSetPresParam(cd->hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(cbName), fd->fontNameSize))
      QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_setForeground(Dvelk_awt_oryn_MComponentPeer_setForeground *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  setColour(block->self, block->c, PP_FOREGROUNDCOLOR, &block->exception, awt_trace_.mask);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_setBackground(Dvelk_awt_oryn_MComponentPeer_setBackground *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  setColour(block->self, block->c, PP_BACKGROUNDCOLOR, &block->exception, awt_trace_.mask);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MComponentPeer_requestFocus(Dvelk_awt_oryn_MComponentPeer_requestFocus *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ComponentData *cd = windowRecordOf(block->self, awt_trace_.mask))
    if (!WinSetFocus(HWND_DESKTOP, cd->hwnd)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

void ForgetPeerRecord(ComponentData *cd) {
  AWT_ENTRY(AWT_MASK_NATIVE, "cd=%p", static_cast<void *>(cd));
  HObject *peer = cd != nullptr && cd->hjava != nullptr
                      ? unhandAs<Classjava_awt_Component>(cd->hjava)->peer.load()
                      : nullptr;
  if (peer != nullptr && recordOfPeer(peer) == cd) {
    AWT_TRACE("Peer %p loses its record", static_cast<void *>(peer));
    peerFields(peer)->pData = 0;
  }
  AWT_EXIT_VOID(1);
}

// Focus traversal is left to the window system.
void Ivelk_awt_oryn_MComponentPeer_nextFocus(Dvelk_awt_oryn_MComponentPeer_nextFocus *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  AWT_EXIT_VOID(1);
}

}  // extern "C"
