// The text-area peer: a QN multi-line edit behind a Java TextArea, in the
// format where a single line feed ends a line, so that one Java character
// is one position. Text going in loses the carriage return of each CR LF
// pair; text coming out has single line feeds.
//
// The control's transfer buffer is sized in 16 bits, so text moves in
// pieces of at most kPiece bytes: a text of any length goes in and comes
// out whole.
#include <algorithm>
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

extern "C" MRESULT TextAreaSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

namespace {

constexpr ULONG kPiece = 0xFFFF;

const ControlKind kTextAreaControl{OBJTYPE_TEXTAREA, WC_MLE,  sizeof(TextAreaData),
                                   ControlId::Own,   nullptr, TextAreaSubClassProc};

TextAreaData *textAreaOf(ComponentData *cd) {
  return cd != nullptr && cd->objectType == OBJTYPE_TEXTAREA ? reinterpret_cast<TextAreaData *>(cd) : nullptr;
}
TextAreaData *textAreaOfPeer(HObject *peer) { return textAreaOf(recordOfPeer(peer)); }

LONG textLength(HWND hwnd) {
  return LONGFROMMR(WinSendMsg(hwnd, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)));
}

// Drops the carriage return of every CR LF pair, in one pass; a lone CR
// stays. Answers the new length.
size_t dropCarriageReturns(char *text, size_t n) {
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') continue;
    text[out++] = text[i];
  }
  text[out] = '\0';
  return out;
}

// Imports a Java string into the control at pos; the exception to raise, or null.
const char *inX(HWND hwnd, HObject *txt, LONG pos, ULONG mask) {
  int n = 0;
  char *text = qnTextOf(txt, &n);
  if (text == nullptr) return "java/lang/OutOfMemoryError";
  const size_t m = dropCarriageReturns(text, static_cast<size_t>(n));
  AwtTraceDump(mask, text, static_cast<ULONG>(std::min<size_t>(m, 256)));
  LONG point = pos;
  for (size_t done = 0; done < m;) {
    const ULONG piece = static_cast<ULONG>(std::min<size_t>(m - done, kPiece));
    // The control keeps the buffer it was last given: without this one it
    // would read an earlier, freed one.
    if (!LONGFROMMR(WinSendMsg(hwnd, MLM_SETIMPORTEXPORT, MPFROMP(text + done), MPFROMSHORT(piece)))) {
      QN_ERROR();
      break;
    }
    ULONG count = piece;
    const LONG imported = LONGFROMMR(WinSendMsg(hwnd, MLM_IMPORT, MPFROMP(&point), MPFROMP(&count)));
    if (imported <= 0) break;  // the control's limit: nothing more goes in
    done += static_cast<size_t>(imported);
  }
  awtFree(text);
  return nullptr;
}

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MTextAreaPeer_create(Dvelk_awt_oryn_MTextAreaPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *parent = recordOfPeer(block->parent);
  if (parent == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  NewControl control = startControl(kTextAreaControl, block->self, parent, getClient(parent),
                                    {.style = MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL});
  block->exception = control.exception;
  if (control.hwnd == NULLHANDLE) {
    finishControl<TextAreaData>(kTextAreaControl, block->self, control);
    AWT_EXIT_VOID(3);
    return;
  }
  if (LONGFROMMR(WinSendMsg(control.hwnd, MLM_SETTEXTLIMIT, MPFROMLONG(-1), MPVOID)) != 0) QN_ERROR();
  if (LONGFROMMR(WinSendMsg(control.hwnd, MLM_FORMAT, MPFROMSHORT(MLFIE_NOTRANS), MPVOID)) != 0) QN_ERROR();
  finishControl<TextAreaData>(kTextAreaControl, block->self, control);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextAreaPeer_pSetEditable(Dvelk_awt_oryn_MTextAreaPeer_pSetEditable *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (TextAreaData *ta = textAreaOfPeer(block->self)) {
    const bool readOnly = block->e == 0;
    WinSendMsg(ta->cd.hwnd, MLM_SETREADONLY, MPFROMSHORT(readOnly ? 1 : 0), MPVOID);
    // The answer is the former state: whether the change took is asked.
    if ((LONGFROMMR(WinSendMsg(ta->cd.hwnd, MLM_QUERYREADONLY, MPVOID, MPVOID)) != 0) != readOnly) QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextAreaPeer_select(Dvelk_awt_oryn_MTextAreaPeer_select *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (TextAreaData *ta = textAreaOfPeer(block->self)) {
    if (!LONGFROMMR(
            WinSendMsg(ta->cd.hwnd, MLM_SETSEL, MPFROMLONG(block->selStart), MPFROMLONG(block->selEnd))))
      QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextAreaPeer_getSelectionStart(Dvelk_awt_oryn_MTextAreaPeer_getSelectionStart *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (TextAreaData *ta = textAreaOfPeer(block->self))
    block->reply = LONGFROMMR(WinSendMsg(ta->cd.hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL), MPVOID));
  AWT_EXIT(1, "reply=%li", (long)block->reply);
}

void Ivelk_awt_oryn_MTextAreaPeer_getSelectionEnd(Dvelk_awt_oryn_MTextAreaPeer_getSelectionEnd *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (TextAreaData *ta = textAreaOfPeer(block->self))
    block->reply = LONGFROMMR(WinSendMsg(ta->cd.hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL), MPVOID));
  AWT_EXIT(1, "reply=%li", (long)block->reply);
}

void Ivelk_awt_oryn_MTextAreaPeer_setText(Dvelk_awt_oryn_MTextAreaPeer_setText *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  TextAreaData *ta = textAreaOfPeer(block->self);
  if (ta == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  const LONG length = textLength(ta->cd.hwnd);
  if (block->txt == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(3);
    return;
  }
  WinSendMsg(ta->cd.hwnd, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(length));
  block->exception = inX(ta->cd.hwnd, block->txt, 0, awt_trace_.mask);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextAreaPeer_getText(Dvelk_awt_oryn_MTextAreaPeer_getText *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  TextAreaData *ta = textAreaOfPeer(block->self);
  if (ta == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  const HWND hwnd = ta->cd.hwnd;
  const size_t n = static_cast<size_t>(std::max<LONG>(0, textLength(hwnd)));
  char *text = static_cast<char *>(awtAlloc(n + 1));
  if (text == nullptr) {
    block->exception = "java/lang/OutOfMemoryError";
    AWT_EXIT_VOID(3);
    return;
  }
  std::memset(text, 0, n + 1);
  LONG start = 0;
  for (size_t done = 0; done < n;) {
    const ULONG piece = static_cast<ULONG>(std::min<size_t>(n - done, kPiece));
    // As for an import: without this buffer the control would write into an
    // earlier, freed one.
    if (!LONGFROMMR(WinSendMsg(hwnd, MLM_SETIMPORTEXPORT, MPFROMP(text + done), MPFROMSHORT(piece)))) {
      QN_ERROR();
      break;
    }
    ULONG count = piece;
    const LONG exported = LONGFROMMR(WinSendMsg(hwnd, MLM_EXPORT, MPFROMP(&start), MPFROMP(&count)));
    if (exported != static_cast<LONG>(piece)) QN_ERROR();
    if (exported <= 0) break;
    done += static_cast<size_t>(exported);
  }
  AwtTraceDump(awt_trace_.mask, text, static_cast<ULONG>(std::min<size_t>(n, 256)));
  block->reply = javaStringOfQnText(text, static_cast<int>(n));
  awtFree(text);
  AWT_EXIT(1, "reply=%p", P(block->reply));
}

void Ivelk_awt_oryn_MTextAreaPeer_insertText(Dvelk_awt_oryn_MTextAreaPeer_insertText *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  TextAreaData *ta = textAreaOfPeer(block->self);
  if (ta == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (block->txt == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(3);
    return;
  }
  block->exception = inX(ta->cd.hwnd, block->txt, static_cast<LONG>(block->pos), awt_trace_.mask);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MTextAreaPeer_replaceText(Dvelk_awt_oryn_MTextAreaPeer_replaceText *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  TextAreaData *ta = textAreaOfPeer(block->self);
  if (ta == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (block->txt == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(3);
    return;
  }
  WinSendMsg(ta->cd.hwnd, MLM_DELETE, MPFROMLONG(block->start), MPFROMLONG(block->end - block->start));
  block->exception = inX(ta->cd.hwnd, block->txt, static_cast<LONG>(block->start), awt_trace_.mask);
  AWT_EXIT_VOID(1);
}

MRESULT TextAreaSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  TextAreaData *ta = textAreaOf(liveRecordOf(hwnd));
  const PFNWP pfn = ta != nullptr ? ta->pfnwp : nullptr;
  if (msg == WM_DESTROY && ta != nullptr) {
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    ForgetPeerRecord(&ta->cd);
    awtFree(ta);
  } else if (msg == MLM_SETBACKCOLOR) {
    mp1 = MPFROMLONG(LONGFROMMP(mp1) & 0x00FFFFFF);
  }
  const MRESULT result = pfn != nullptr ? pfn(hwnd, msg, mp1, mp2) : MRFROMLONG(0);
  AWT_EXIT(1, "rc=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
