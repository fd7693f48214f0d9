// The list peer: a QN list box behind a Java List. The list box's
// selection notification does not say which items changed, so each item's
// handle holds the state last reported to Java (1 selected, 0 not), and
// every notification compares it with the item's state now, reporting each
// difference as handleListChanged in index order. LN_ENTER (a double click
// or Enter) is reported as action with the item most recently selected.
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
// Creates list boxes, carries out the Java requests on them and reports the user's choices back.
// The requests find the ListData record through the peer and send LM_ messages to its window.
// Notifications take the other way: the list box sends WM_CONTROL to its owner, where
// ListOwnerSubClassProc finds the record from the window handle and calls Java. ListSubClassProc
// sits on the list box itself, passes input events on and releases the control id and the record
// on WM_DESTROY.
MRESULT ListSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ListOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
}

namespace {

// The first procedure is for the owner window, which gets the notifications, the second for the
// list box. The id comes from the registry, so it has to be given back with freeIDType.
const ControlKind kListControl{OBJTYPE_LIST,          WC_LISTBOX,      sizeof(ListData), ControlId::Registry,
                               ListOwnerSubClassProc, ListSubClassProc};

// Null for a missing record or one of another type, so callers need a single test.
ListData *listOf(ComponentData *cd) {
  return cd != nullptr && cd->objectType == OBJTYPE_LIST ? reinterpret_cast<ListData *>(cd) : nullptr;
}
ListData *listOfPeer(HObject *peer) { return listOf(recordOfPeer(peer)); }

// Whether item i is selected: the next selected item after i - 1 is i.
bool isItemSelected(HWND hwnd, LONG i) {
  // For item 5 the query starts after item 4 and answers 5 only if that item is selected; if 7 is
  // the next selected one, it answers 7 and the result is false. Item 0 has no predecessor, hence
  // LIT_FIRST.
  const LONG after = i == 0 ? LIT_FIRST : i - 1;
  return LONGFROMMR(SEND_AGAIN_ON_FAILURE(hwnd, LM_QUERYSELECTION, MPFROMSHORT(after), MPVOID)) == i;
}

enum class Selection { Off, On };

// The item's handle is left as it is, so the change counts as not yet reported until
// selectionChanged next compares the two.
void selectItem(ListData *l, LONG pos, Selection selection) {
  const BOOL on = selection == Selection::On;
  if (!LONGFROMMR(WinSendMsg(l->cd.hwnd, LM_SELECTITEM, MPFROMSHORT(pos), MPFROMLONG(on)))) QN_ERROR();
}

// If the reported states are 1, 0, 0 and the box now shows 0, 0, 1, items 0 and 2 are reported in
// that order, and lastSelected becomes 2. Items that were deselected do not alter lastSelected.
void selectionChanged(ListData *l, ULONG mask) {
  const HWND hwnd = l->cd.hwnd;
  const LONG count = LONGFROMMR(SEND_AGAIN_ON_FAILURE(hwnd, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (LONG i = 0; i < count; ++i) {
    const intptr_t now = isItemSelected(hwnd, i) ? 1 : 0;
    const intptr_t then =
        reinterpret_cast<intptr_t>(SEND_AGAIN_ON_FAILURE(hwnd, LM_QUERYITEMHANDLE, MPFROMSHORT(i), MPVOID));
    if (now == then) continue;
    // The new state is stored before the report, so a notification that arrives during the report
    // does not find the same difference again.
    if (!LONGFROMMR(WinSendMsg(hwnd, LM_SETITEMHANDLE, MPFROMSHORT(i), reinterpret_cast<MPARAM>(now))))
      QN_ERROR();
    AWT_TRACE_MASK(mask, "List item %i state changed now %sselected", (int)i, now ? "" : "de");
    report(&l->cd, "handleListChanged", "(I)V", {i});
    if (now) l->lastSelected = static_cast<USHORT>(i);
  }
}

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MListPeer_create(Dvelk_awt_oryn_MListPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *parent = recordOfPeer(block->parent);
  if (parent == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  // A new list starts with multiple selection; setMultipleSelections changes the style bit
  // afterwards.
  NewControl control =
      startControl(kListControl, block->self, parent, getClient(parent), {.style = LS_MULTIPLESEL});
  block->exception = control.exception;
  // The record keeps the id because ListSubClassProc must free it when the window goes. After a
  // failed start there is no record to fill.
  if (ListData *record = finishControl<ListData>(kListControl, block->self, control)) record->id = control.id;
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MListPeer_isSelected(Dvelk_awt_oryn_MListPeer_isSelected *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  // Without a list record the reply stays as the caller set it.
  if (ListData *l = listOfPeer(block->self))
    block->reply = isItemSelected(l->cd.hwnd, static_cast<LONG>(block->pos));
  AWT_EXIT(1, "reply=%li", (long)block->reply);
}

void Ivelk_awt_oryn_MListPeer_addItem(Dvelk_awt_oryn_MListPeer_addItem *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ListData *l = listOfPeer(block->self);
  // Unlike the other requests here, which pass over a missing record, this one throws for it.
  if (block->item == nullptr || l == nullptr) {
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
  // An index of -1 is LIT_END and appends the item.
  if (LONGFROMMR(WinSendMsg(l->cd.hwnd, LM_INSERTITEM, MPFROMSHORT(block->index), MPFROMP(text))) ==
      LIT_ERROR)
    QN_ERROR();
  // The text is ours to free once the send has returned, whether or not the insertion worked.
  awtFree(text);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MListPeer_makeVisible(Dvelk_awt_oryn_MListPeer_makeVisible *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ListData *l = listOfPeer(block->self)) {
    // Scrolls so that the item becomes the top line, as far as the list box allows.
    if (!LONGFROMMR(WinSendMsg(l->cd.hwnd, LM_SETTOPINDEX, MPFROMSHORT(block->pos), MPVOID))) QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MListPeer_select(Dvelk_awt_oryn_MListPeer_select *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ListData *l = listOfPeer(block->self)) selectItem(l, static_cast<LONG>(block->pos), Selection::On);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MListPeer_deselect(Dvelk_awt_oryn_MListPeer_deselect *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ListData *l = listOfPeer(block->self)) selectItem(l, static_cast<LONG>(block->pos), Selection::Off);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MListPeer_delItems(Dvelk_awt_oryn_MListPeer_delItems *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ListData *l = listOfPeer(block->self)) {
    // Both ends are included. Each deletion moves the later items down by one, so the same index
    // is deleted every time: start 2 and end 4 delete index 2 three times, which removes the old
    // items 2, 3 and 4. An end below start deletes nothing.
    for (long i = block->start; i <= block->end; ++i)
      WinSendMsg(l->cd.hwnd, LM_DELETEITEM, MPFROMSHORT(block->start), MPVOID);
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MListPeer_setMultipleSelections(Dvelk_awt_oryn_MListPeer_setMultipleSelections *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ListData *l = listOfPeer(block->self)) {
    // Going to single selection first clears every item, while the box still has the style that
    // allows several selected ones.
    if (block->v == 0) {
      const LONG count = LONGFROMMR(WinSendMsg(l->cd.hwnd, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
      for (LONG i = count - 1; i >= 0; --i) selectItem(l, i, Selection::Off);
    }
    // The last argument is the mask: only the LS_MULTIPLESEL bit changes, and the other style bits
    // stay.
    if (!WinSetWindowBits(l->cd.hwnd, QWL_STYLE, block->v != 0 ? LS_MULTIPLESEL : 0, LS_MULTIPLESEL))
      QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

MRESULT ListOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  // mp1 holds the control id in its low half and the notification code in its high half; mp2 is
  // the list box window. The id type is tested first, since the owner gets WM_CONTROL from other
  // kinds of controls too.
  if (msg == WM_CONTROL && queryIDType(SHORT1FROMMP(mp1)) == OBJTYPE_LIST) {
    ListData *l = listOf(liveRecordOf(static_cast<HWND>(reinterpret_cast<uintptr_t>(mp2))));
    if (l != nullptr && SHORT2FROMMP(mp1) == LN_SELECT) {
      selectionChanged(l, awt_trace_.mask);
    } else if (l != nullptr && SHORT2FROMMP(mp1) == LN_ENTER) {
      report(&l->cd, "action", "(I)V", {l->lastSelected});
    }
  }
  // The previous owner procedure gets every message, including the notifications handled above.
  const MRESULT result = callOwnerPrevious(OBJTYPE_LIST, hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "rc=%p", result);
  ExitServer(token);
  return result;
}

MRESULT ListSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  ListData *l = listOf(liveRecordOf(hwnd));
  // Read before the record is freed, so that the list box's own procedure still gets WM_DESTROY.
  const PFNWP pfn = l != nullptr ? l->pfnwp : nullptr;
  if (msg == WM_DESTROY && l != nullptr) {
    // The id is in the record, so it is given back before the free. The window word is cleared
    // before the free as well, so that later messages do not find the record.
    freeIDType(l->id);
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    ForgetPeerRecord(&l->cd);
    awtFree(l);
  }
  const MRESULT result = pfn != nullptr ? pfn(hwnd, msg, mp1, mp2) : MRFROMLONG(0);
  AWT_EXIT(1, "rc=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
