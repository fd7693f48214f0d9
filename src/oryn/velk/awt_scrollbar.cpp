// The scroll-bar peer: a QN scroll bar behind a Java Scrollbar. Java values
// are 32-bit; the control counts in 16 bits, so a wide range is divided by
// an integer scale and a range reaching below zero is moved up by an
// offset. The user's scrolling goes back to Java, in Java units, as lineUp,
// lineDown, pageUp, pageDown or dragAbsolute; the slider moves only when
// Java answers with setValue or setValues.
//
// Scroll bars take their ids from a space of their own, unique among all
// live scroll bars, so that an owner can find the record from the id of a
// scroll message alone.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kovai/kovai.h"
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
#include "velk/java_records.h"

extern "C" {

// objectType OBJTYPE_SCROLLBAR.
typedef struct ScrollbarData {
  ComponentData cd;
  USHORT id;  // unique among the live scroll bars
  PFNWP pfnwp;
  ULONG scale;  // Java units per control unit, at least 1
  BOOL incrementSet;
  LONG lineIncrement;  // control units
  LONG pageIncrement;
  ULONG offset;  // added to a scaled Java value to give a control position
  struct ScrollbarData *next;
} ScrollbarData;

ScrollbarData *scrollbarList = nullptr;
HMTX scrollbarListLock = NULLHANDLE;
BOOL scrollbarInitialised = FALSE;

MRESULT ScrollbarSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ScrollbarOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // extern "C"

namespace {

constexpr LONG kControlMax = 0xFFFF;  // the last position a control holds
constexpr USHORT kLastId = 65535;

const ControlKind kScrollbarControl{OBJTYPE_SCROLLBAR,          WC_SCROLLBAR,
                                    sizeof(ScrollbarData),      ControlId::Own,
                                    ScrollbarOwnerSubClassProc, ScrollbarSubClassProc};

// Holds scrollbarListLock for a scope.
class ListLock {
 public:
  ListLock() {
    if (const APIRET rc = DosRequestMutexSem(scrollbarListLock, SEM_INDEFINITE_WAIT); rc != 0) ORYN_ERROR(rc);
  }
  ~ListLock() {
    if (const APIRET rc = DosReleaseMutexSem(scrollbarListLock); rc != 0) ORYN_ERROR(rc);
  }
  ListLock(const ListLock &) = delete;
  ListLock &operator=(const ListLock &) = delete;
};

ScrollbarData *scrollbarOf(HWND hwnd) {
  ComponentData *cd = liveRecordOf(hwnd);
  return cd != nullptr && cd->objectType == OBJTYPE_SCROLLBAR ? reinterpret_cast<ScrollbarData *>(cd)
                                                              : nullptr;
}

ScrollbarData *scrollbarOfPeer(HObject *peer) {
  ComponentData *cd = recordOfPeer(peer);
  return cd != nullptr && cd->objectType == OBJTYPE_SCROLLBAR ? reinterpret_cast<ScrollbarData *>(cd)
                                                              : nullptr;
}

// The smallest id no live scroll bar carries; kLastId when all below it are taken.
USHORT freeScrollbarId() {
  // A bitmap of the ids in use keeps the search linear in the list.
  std::vector<bool> used(kLastId, false);
  for (const ScrollbarData *s = scrollbarList; s != nullptr; s = s->next)
    if (s->id < kLastId) used[s->id] = true;
  USHORT id = 0;
  while (id < kLastId && used[id]) ++id;
  return id;
}

void unlink(ScrollbarData *record) {
  ScrollbarData **link = &scrollbarList;
  while (*link != nullptr && *link != record) link = &(*link)->next;
  if (*link == record) *link = record->next;
}

// The control's mapping of a Java range.
struct Mapping {
  ULONG scale = 1;
  ULONG offset = 0;
  LONG value = 0;  // scaled
  LONG visible = 0;
  LONG minimum = 0;  // rebased
  LONG maximum = 0;
};

// Divides a Java range down to the control's 16 bits. A range within
// +-32766 stays as it is; a wider one is divided by maximum / 32767. That
// divisor is no use for a range whose minimum reaches further below zero
// than its maximum above (it can be 0 or negative): then, and whenever the
// rebased range would still not fit, the scale is the smallest that makes
// it fit.
Mapping mapRange(LONG value, LONG visible, LONG minimum, LONG maximum, ULONG mask) {
  Mapping m;
  int64_t scale = 1;
  if (std::llabs(minimum) > 0x7FFE || std::llabs(maximum) > 0x7FFE) {
    AWT_TRACE_MASK(mask, "Scaling down Java Range to fit QN range");
    scale = std::max<int64_t>(1, maximum / 0x7FFF);
  }
  auto fits = [&](int64_t s) {
    const int64_t lo = minimum / s;
    const int64_t hi = maximum / s;
    return hi - std::min<int64_t>(lo, 0) <= kControlMax;
  };
  while (!fits(scale)) scale = std::max(scale + 1, (int64_t{maximum} - minimum) / kControlMax);
  m.scale = static_cast<ULONG>(scale);
  m.value = static_cast<LONG>(value / scale);
  m.visible = static_cast<LONG>(visible / scale);
  m.minimum = static_cast<LONG>(minimum / scale);
  m.maximum = static_cast<LONG>(maximum / scale);
  if (m.minimum < 0) {
    m.offset = static_cast<ULONG>(-int64_t{m.minimum});
    AWT_TRACE_MASK(mask, "Rebasing to +ve range, offset=%lu", (unsigned long)m.offset);
    m.minimum = 0;
    m.maximum += static_cast<LONG>(m.offset);
  }
  return m;
}

// A control position for a scaled Java value.
LONG positionOf(const ScrollbarData *s, int64_t scaledValue) {
  return static_cast<LONG>(std::clamp<int64_t>(scaledValue + s->offset, 0, kControlMax));
}

// The Java value of a control position (Java ints wrap).
intptr_t javaValueOf(const ScrollbarData *s, LONG position) {
  const int64_t v = (int64_t{position} - s->offset) * s->scale;
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

const char *callbackOf(USHORT command) {
  switch (command) {
    case SB_LINEUP:
      return "lineUp";
    case SB_LINEDOWN:
      return "lineDown";
    case SB_PAGEUP:
      return "pageUp";
    case SB_PAGEDOWN:
      return "pageDown";
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION:
      return "dragAbsolute";
    default:
      return nullptr;
  }
}

void userScrolled(MPARAM mp1, MPARAM mp2, ULONG mask) {
  const USHORT id = SHORT1FROMMP(mp1);
  const USHORT command = SHORT2FROMMP(mp2);
  ListLock lock;
  {
    ScrollbarData *s = scrollbarList;
    while (s != nullptr && s->id != id) s = s->next;
    if (s == nullptr) return;
    const char *method = callbackOf(command);
    if (method == nullptr) return;
    const LONG current = SHORT1FROMMR(SEND_AGAIN_ON_FAILURE(s->cd.hwnd, SBM_QUERYPOS, MPVOID, MPVOID));
    const LONG last = SHORT2FROMMR(SEND_AGAIN_ON_FAILURE(s->cd.hwnd, SBM_QUERYRANGE, MPVOID, MPVOID));
    LONG position = current;
    switch (command) {
      case SB_LINEUP:
        position = std::max<LONG>(current - s->lineIncrement, 0);
        break;
      case SB_LINEDOWN:
        position = std::min<LONG>(current + s->lineIncrement, last);
        break;
      case SB_PAGEUP:
        position = std::max<LONG>(current - s->pageIncrement, 0);
        break;
      case SB_PAGEDOWN:
        position = std::min<LONG>(current + s->pageIncrement, last);
        break;
      default:
        position = SHORT1FROMMP(mp2);
        break;
    }
    intptr_t javaValue = javaValueOf(s, position);
    AWT_TRACE_MASK(mask, "%s(%li)", method, (long)javaValue);
    if (!QueueCallBack(s->cd.hjava, method, "(I)V", 1, &javaValue))
      AwtSignal("java/lang/OutOfMemoryError", nullptr);
  }
}

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MScrollbarPeer_pCreate(Dvelk_awt_oryn_MScrollbarPeer_pCreate *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  Classvelk_awt_oryn_MComponentPeer *self = peerFields(block->self);
  ComponentData *parent = recordOfPeer(block->parent);
  if (block->parent == nullptr || self->target == nullptr || parent == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  if (!scrollbarInitialised) {
    AWT_TRACE("Initialising global data");
    if (const APIRET rc = DosCreateMutexSem(nullptr, &scrollbarListLock, 0, FALSE); rc != 0) ORYN_ERROR(rc);
    scrollbarInitialised = TRUE;
  }
  ListLock lock;
  const USHORT id = freeScrollbarId();
  const char *badOrientation = nullptr;
  const HWND hwndParent = getClient(parent);
  ULONG style = SBS_HORZ;
  switch (unhandAs<Classjava_awt_Scrollbar>(self->target)->orientation) {
    case 0:
      AWT_TRACE("horizontal scroll bar");
      break;
    case 1:
      AWT_TRACE("vertical scroll bar");
      style = SBS_VERT;
      break;
    default:
      badOrientation = "java/lang/IllegalArgumentException";
      break;
  }
  NewControl control =
      startControl(kScrollbarControl, block->self, parent, hwndParent, {.style = style, .id = id});
  if (id == kLastId) block->exception = "java/lang/InternalError";
  if (control.exception != nullptr) block->exception = control.exception;
  if (badOrientation != nullptr) block->exception = badOrientation;

  if (control.made()) {
    auto *record = reinterpret_cast<ScrollbarData *>(control.record);
    record->id = id;
    record->scale = 1;
    record->lineIncrement = 1;
    record->pageIncrement = 10;
  }
  if (ScrollbarData *record = finishControl<ScrollbarData>(kScrollbarControl, block->self, control)) {
    record->next = scrollbarList;
    scrollbarList = record;
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MScrollbarPeer_setValues(Dvelk_awt_oryn_MScrollbarPeer_setValues *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ScrollbarData *s = scrollbarOfPeer(block->self);
  if (s == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  const Mapping m =
      mapRange(static_cast<LONG>(block->value), static_cast<LONG>(block->visible),
               static_cast<LONG>(block->minimum), static_cast<LONG>(block->maximum), awt_trace_.mask);
  s->scale = m.scale;
  s->offset = m.offset;
  if (!s->incrementSet) s->pageIncrement = m.visible;
  const LONG position = positionOf(s, m.value);
  const LONG visible = std::clamp<LONG>(m.visible, 0, kControlMax);
  if (!LONGFROMMR(WinSendMsg(s->cd.hwnd, SBM_SETSCROLLBAR, MPFROMSHORT(position),
                             MPFROM2SHORT(m.minimum, m.maximum))))
    QN_ERROR();
  if (!LONGFROMMR(
          WinSendMsg(s->cd.hwnd, SBM_SETTHUMBSIZE, MPFROM2SHORT(visible, m.maximum - m.minimum), MPVOID)))
    QN_ERROR();
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MScrollbarPeer_setValue(Dvelk_awt_oryn_MScrollbarPeer_setValue *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ScrollbarData *s = scrollbarOfPeer(block->self);
  if (s == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  const LONG position = positionOf(s, static_cast<int64_t>(static_cast<LONG>(block->value)) / s->scale);
  if (!LONGFROMMR(WinSendMsg(s->cd.hwnd, SBM_SETPOS, MPFROMSHORT(position), MPVOID))) QN_ERROR();
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MScrollbarPeer_setLineIncrement(Dvelk_awt_oryn_MScrollbarPeer_setLineIncrement *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ScrollbarData *s = scrollbarOfPeer(block->self)) {
    s->lineIncrement = static_cast<LONG>(block->inc);
    s->incrementSet = TRUE;
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MScrollbarPeer_setPageIncrement(Dvelk_awt_oryn_MScrollbarPeer_setPageIncrement *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (ScrollbarData *s = scrollbarOfPeer(block->self)) {
    s->pageIncrement = static_cast<LONG>(block->inc);
    s->incrementSet = TRUE;
  }
  AWT_EXIT_VOID(1);
}

MRESULT ScrollbarOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && scrollbarInitialised)
    userScrolled(mp1, mp2, awt_trace_.mask);
  const MRESULT result = callOwnerPrevious(OBJTYPE_SCROLLBAR, hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "rc=%p", result);
  ExitServer(token);
  return result;
}

MRESULT ScrollbarSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  ScrollbarData *s = scrollbarOf(hwnd);
  const PFNWP pfn = s != nullptr ? s->pfnwp : nullptr;
  if (msg == WM_DESTROY && s != nullptr) {
    {
      ListLock lock;
      unlink(s);
    }
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
    ForgetPeerRecord(&s->cd);
    awtFree(s);
  }
  const MRESULT result = pfn != nullptr ? pfn(hwnd, msg, mp1, mp2) : MRFROMLONG(0);
  AWT_EXIT(1, "rc=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
