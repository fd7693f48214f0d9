// The choice peer: a QN drop-down-list combo box behind a Java Choice. The
// combo box grows downward while its list is open and shrinks back when a
// 100 ms timer on its parent finds the list closed (TidyCombo); only one
// combo box is grown at a time. Only the user's choices reach Java: the
// peer's own select runs under a veto, and a mark in the items' handles
// (1 on the item selected at the last notification) keeps an item that is
// already the selection from being reported again.
#include <algorithm>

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

extern "C" {
// The combo box now grown, or NULLHANDLE. listOpening sets it; TidyCombo and the WM_DESTROY branch
// of ChoiceSubClassProc clear it, each stopping the timer as well, so the two change together.
HWND activeCombo = NULLHANDLE;
MRESULT ChoiceSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ChoiceOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
}

namespace {

// The timer belongs to the combo box's parent, so its ticks arrive in ChoiceOwnerSubClassProc.
// Starting and stopping must name the same window and id.
constexpr ULONG kTidyTimer = 12;
constexpr ULONG kTidyPeriod = 100;

// Create passes this to both startControl and finishControl. The id comes from the registry, which
// is how the owner procedure recognises a choice's WM_CONTROL through queryIDType.
const ControlKind kChoiceControl{OBJTYPE_CHOICE,          WC_COMBOBOX,
                                 sizeof(ChoiceData),      ControlId::Registry,
                                 ChoiceOwnerSubClassProc, ChoiceSubClassProc};

// Checks the type before the cast, so a null record or one of another kind gives null; callers
// need only test for null.
ChoiceData *choiceOf(ComponentData *cd) {
  return cd != nullptr && cd->objectType == OBJTYPE_CHOICE ? reinterpret_cast<ChoiceData *>(cd) : nullptr;
}
ChoiceData *choiceOfPeer(HObject *peer) { return choiceOf(recordOfPeer(peer)); }

// Sizes the combo box to height keeping its top edge, hidden meanwhile and
// shown again when it was shown.
void resizeKeepingTop(HWND combo, LONG height) {
  // Read before hiding: swp.fl must still tell whether the combo box was visible.
  SWP swp{};
  if (!WinQueryWindowPos(combo, &swp)) QN_ERROR();
  if (!WinShowWindow(combo, FALSE)) QN_ERROR();
  if (!WinSetWindowPos(combo, NULLHANDLE, 0, 0, swp.cx, height, SWP_SIZE)) QN_ERROR();
  const ULONG show = (swp.fl & SWP_SHOW) ? SWP_SHOW : 0;
  // y names the bottom edge, so the top is y + cy and the new bottom is that minus height. With
  // y=100, cy=20 and height=120 the box moves to y=0 and its top stays at 120.
  if (!WinSetWindowPos(combo, NULLHANDLE, swp.x, swp.y + swp.cy - height, 0, 0, SWP_MOVE | show)) QN_ERROR();
}

// Closes the list, shrinks the grown combo box to closedHeight and stops the timer. If the record
// is already gone, only the timer and activeCombo are cleaned up.
void TidyCombo() {
  AWT_ENTRY_VOID(AWT_MASK_WINPROC);
  if (activeCombo == NULLHANDLE) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (ChoiceData *ch = choiceOf(liveRecordOf(activeCombo))) {
    WinSendMsg(activeCombo, CBM_SHOWLIST, MPFROMLONG(FALSE), MPVOID);
    resizeKeepingTop(activeCombo, ch->closedHeight);
  }
  // The parent is found through activeCombo, so this must come before the handle is cleared.
  const HWND parent = WinQueryWindow(activeCombo, QW_PARENT);
  if (!WinStopTimer(WinQueryAnchorBlock(parent), parent, kTidyTimer)) QN_ERROR();
  activeCombo = NULLHANDLE;
  AWT_EXIT_VOID(1);
}

void listOpening(HWND parent, HWND combo) {
  // One handle and one timer serve all choices, so a combo box still grown is put back before
  // another takes its place.
  if (activeCombo != NULLHANDLE) TidyCombo();
  if (ChoiceData *ch = choiceOf(liveRecordOf(combo))) {
    const LONG n = LONGFROMMR(WinSendMsg(combo, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    SWP list{}, desktop{};
    if (!WinQueryWindowPos(WinWindowFromID(combo, CBID_LIST), &list)) QN_ERROR();
    if (!WinQueryWindowPos(HWND_DESKTOP, &desktop)) QN_ERROR();
    // Computed in 64 bits so that a long list cannot overflow before the cap at the desktop
    // height. A list height of 20, 5 items and closedHeight 24 give 124; no items give just
    // closedHeight, which the last reshape stored.
    const int64_t open = int64_t{list.cy} * n + ch->closedHeight;
    resizeKeepingTop(combo, static_cast<LONG>(std::min<int64_t>(open, desktop.cy)));
  }
  activeCombo = combo;
  if (WinStartTimer(WinQueryAnchorBlock(parent), parent, kTidyTimer, kTidyPeriod) == 0) QN_ERROR();
}

// Moves the mark to the selected item and reports the choice if that item was unmarked. With marks
// 0,1,0 and item 2 selected, the marks become 0,0,1 and action(2) is reported; a second
// notification finds mark 1 and reports nothing.
void selectionChanged(HWND combo, ULONG mask) {
  ChoiceData *ch = choiceOf(liveRecordOf(combo));
  if (ch == nullptr) return;
  const LONG s = LONGFROMMR(SEND_AGAIN_ON_FAILURE(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
  // The old mark must be read before the loop below clears them all.
  const intptr_t mark =
      reinterpret_cast<intptr_t>(SEND_AGAIN_ON_FAILURE(combo, LM_QUERYITEMHANDLE, MPFROMSHORT(s), MPVOID));
  const LONG n = LONGFROMMR(SEND_AGAIN_ON_FAILURE(combo, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (LONG i = 0; i < n; ++i)
    if (!LONGFROMMR(
            WinSendMsg(combo, LM_SETITEMHANDLE, MPFROMSHORT(i), reinterpret_cast<MPARAM>(intptr_t{0}))))
      QN_ERROR();
  if (s >= 0 &&
      !LONGFROMMR(WinSendMsg(combo, LM_SETITEMHANDLE, MPFROMSHORT(s), reinterpret_cast<MPARAM>(intptr_t{1}))))
    QN_ERROR();
  // The veto stops only the report. The marks have moved already, so an item selected by Java
  // counts as the current selection when the user picks it again. A negative s means nothing is
  // selected.
  if (mark == 0 && !ch->veto && s >= 0) {
    unhandAs<Classjava_awt_Choice>(ch->cd.hjava)->selectedIndex = s;
    AWT_TRACE_MASK(mask, "action(%li)", (long)s);
    report(&ch->cd, "action", "(I)V", {s});
  }
}

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MChoicePeer_create(Dvelk_awt_oryn_MChoicePeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *parent = recordOfPeer(block->parent);
  if (parent == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  NewControl control =
      startControl(kChoiceControl, block->self, parent, getClient(parent), {.style = CBS_DROPDOWNLIST});
  block->exception = control.exception;
  // The id is kept in the record because WM_DESTROY needs it for freeIDType; when finishControl
  // gives no record there is nothing to store it in.
  if (ChoiceData *record = finishControl<ChoiceData>(kChoiceControl, block->self, control))
    record->id = control.id;
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MChoicePeer_addItem(Dvelk_awt_oryn_MChoicePeer_addItem *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ChoiceData *ch = choiceOfPeer(block->self);
  if (block->item == nullptr || ch == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  char *text = qnTextOf(block->item);
  if (text == nullptr) {
    block->exception = "java/lang/OutOfMemoryError";
    AWT_EXIT_VOID(3);
    return;
  }
  // The reply is the index where the item landed; a different one is noted but raises no Java
  // exception.
  if (LONGFROMMR(WinSendMsg(ch->cd.hwnd, LM_INSERTITEM, MPFROMSHORT(block->index), MPFROMP(text))) !=
      block->index)
    QN_ERROR();
  // WinSendMsg returns only once the insertion is done, so the converted text must live until here
  // and no longer.
  awtFree(text);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MChoicePeer_select(Dvelk_awt_oryn_MChoicePeer_select *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ChoiceData *ch = choiceOfPeer(block->self);
  if (ch == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  // The selection change is notified while WinSendMsg runs, so selectionChanged sees the veto; it
  // must be lifted afterwards or the user's choices would go unreported.
  ch->veto = TRUE;
  if (!LONGFROMMR(WinSendMsg(ch->cd.hwnd, LM_SELECTITEM, MPFROMSHORT(block->index), MPFROMLONG(TRUE))))
    QN_ERROR();
  ch->veto = FALSE;
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MChoicePeer_remove(Dvelk_awt_oryn_MChoicePeer_remove *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ChoiceData *ch = choiceOfPeer(block->self);
  if (ch == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  // The marks are item handles and go with their items, so the remaining ones need no renumbering.
  WinSendMsg(ch->cd.hwnd, LM_DELETEITEM, MPFROMSHORT(block->index), MPVOID);
  AWT_EXIT_VOID(1);
}

MRESULT ChoiceOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  // A tick that finds the list still showing changes nothing and the timer runs on, so the shrink
  // follows the closing by roughly one period.
  if (msg == WM_TIMER && SHORT1FROMMP(mp1) == kTidyTimer) {
    if (activeCombo != NULLHANDLE && !LONGFROMMR(WinSendMsg(activeCombo, CBM_ISLISTSHOWING, MPVOID, MPVOID)))
      TidyCombo();
  } else if (msg == WM_CONTROL && queryIDType(SHORT1FROMMP(mp1)) == OBJTYPE_CHOICE) {
    const HWND combo = static_cast<HWND>(reinterpret_cast<uintptr_t>(mp2));
    if (SHORT2FROMMP(mp1) == CBN_SHOWLIST)
      listOpening(hwnd, combo);
    else if (SHORT2FROMMP(mp1) == CBN_EFCHANGE)
      selectionChanged(combo, awt_trace_.mask);
  }
  // Timer ticks and notifications handled above are passed on too, since other subclassed controls
  // may share this owner.
  const MRESULT result = callOwnerPrevious(OBJTYPE_CHOICE, hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "rc=%p", result);
  ExitServer(token);
  return result;
}

MRESULT ChoiceSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  // HandleInputEvent may answer with another message, so everything below must use the returned
  // one.
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  ChoiceData *ch = choiceOf(liveRecordOf(hwnd));
  // Taken now because WM_DESTROY frees the record, yet the previous procedure must still get that
  // message.
  const PFNWP pfn = ch != nullptr ? ch->pfnwp : nullptr;
  if (msg == WM_DESTROY && ch != nullptr) {
    // A grown combo box going away leaves no timer and no stale handle behind.
    if (activeCombo == hwnd) {
      const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
      WinStopTimer(WinQueryAnchorBlock(parent), parent, kTidyTimer);
      activeCombo = NULLHANDLE;
    }
    freeIDType(ch->id);
    // The window word is cleared first, so that messages during the rest of the destruction find
    // no freed record. ForgetPeerRecord still reads the record and so must precede awtFree.
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    ForgetPeerRecord(&ch->cd);
    awtFree(ch);
  }
  const MRESULT result = pfn != nullptr ? pfn(hwnd, msg, mp1, mp2) : MRFROMLONG(0);
  AWT_EXIT(1, "rc=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
