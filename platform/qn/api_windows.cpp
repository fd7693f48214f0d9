// Classes, the window tree, window words, procedures, position and state.
#include <algorithm>
#include <cstring>

#include "desktop.h"
#include "errors.h"

using namespace qn;

namespace {

// Limit on the data bytes a class may ask for in WinRegisterClass; at 1024 a window gets 256 slots
// of words.
constexpr ULONG kMaxWindowData = 1024;

// Presentation parameters given at creation, read with bounds checks: a
// damaged block ends the list instead of being read beyond.
void readPresParams(const void *block, Window *w) {
  if (!block) return;
  const auto *pp = static_cast<const PRESPARAMS *>(block);
  const auto *start = reinterpret_cast<const BYTE *>(pp->aparam);
  const ULONG total = pp->cb;
  ULONG offset = 0;
  // Size of the fixed part in front of an entry's value. The loop goes on only while a complete
  // header still fits.
  const ULONG header = offsetof(PARAM, ab);
  while (offset + header <= total) {
    const auto *param = reinterpret_cast<const PARAM *>(start + offset);
    ULONG id = 0, cb = 0;
    // The fields are copied out bytewise because the block comes from the caller and its alignment
    // is not assured.
    std::memcpy(&id, &param->id, sizeof id);
    std::memcpy(&cb, &param->cb, sizeof cb);
    // The loop condition guarantees that the subtraction cannot wrap, whereas adding a huge cb to
    // offset could. With 20 bytes in total and a header of 8, the first entry may hold up to 12
    // bytes.
    if (cb > total - offset - header) break;
    const BYTE *value = start + offset + header;
    // If an id occurs twice, the later entry replaces the earlier one.
    w->presParams[id] = std::vector<BYTE>(value, value + cb);
    offset += header + cb;
    // Rounds up to a multiple of 4: 13 becomes 16 and 16 stays.
    offset = (offset + 3u) & ~3u;  // entries are word aligned
  }
}

// Reports a window's present state, both for WinQueryWindowPos and for the old and new entries of
// WM_WINDOWPOSCHANGED. The caller must hold the desktop's lock, as the parent's child list is
// read.
void fillSwp(const Window &w, SWP *swp) {
  *swp = SWP{};
  swp->fl = (w.style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  if (w.style & WS_MINIMIZED) swp->fl |= SWP_MINIMIZE;
  if (w.style & WS_MAXIMIZED) swp->fl |= SWP_MAXIMIZE;
  swp->x = w.x;
  swp->y = w.y;
  swp->cx = w.cx;
  swp->cy = w.cy;
  swp->hwnd = w.hwnd;
  swp->hwndInsertBehind = HWND_TOP;
  if (w.parent) {
    const auto &list = w.parent->children;
    // Children are listed from top to bottom, so the window to insert behind is the one just
    // before w. The first child has none and keeps HWND_TOP.
    auto it = std::find(list.begin(), list.end(), &w);
    if (it != list.begin() && it != list.end()) swp->hwndInsertBehind = (*(it - 1))->hwnd;
  }
}

// A window word: one pointer-sized slot per 4 bytes of the class's data.
uintptr_t *wordSlot(Window &w, LONG index, unsigned *shift) {
  // Odd and negative indexes are refused. Index 4 gives slot 1 with shift 0, and index 6 gives the
  // same slot with shift 16, its upper half word.
  if (index < 0 || (index % 2) != 0) return nullptr;
  const size_t slot = static_cast<size_t>(index) / 4;
  if (slot >= w.words.size()) return nullptr;
  *shift = static_cast<unsigned>(index % 4) * 8;
  return &w.words[slot];
}

}  // namespace

extern "C" {

// ---- classes ---------------------------------------------------------------

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (injectedFault("WinRegisterClass")) return FALSE;
  if (!pszClassName || !*pszClassName || !pfnWndProc || cbWindowData > kMaxWindowData) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // Registering a name again updates the same WindowClass object, so the pointers that existing
  // windows hold to it stay valid. Those windows keep the procedure and the number of words they
  // were created with.
  auto &slot = d.classes[pszClassName];
  if (!slot) slot = std::make_unique<WindowClass>();
  slot->name = pszClassName;
  slot->proc = pfnWndProc;
  slot->style = flStyle;
  slot->cbWindowData = cbWindowData;
  return TRUE;
}

BOOL WinQueryClassInfo(HAB, PCSZ pszClassName, PCLASSINFO pClassInfo) {
  if (!pszClassName || !pClassInfo) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  auto it = d.classes.find(pszClassName);
  if (it == d.classes.end()) {
    setLastError(QNERR_CLASS_NOT_FOUND);
    return FALSE;
  }
  pClassInfo->flClassStyle = it->second->style;
  pClassInfo->pfnWindowProc = it->second->proc;
  pClassInfo->cbWindowData = it->second->cbWindowData;
  return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w || !pch || cchMax <= 0) return 0;
  const std::string &name = w->windowClass ? w->windowClass->name : std::string();
  // cchMax includes the terminator, so a longer name is cut to cchMax - 1 characters.
  const size_t n = std::min(name.size(), static_cast<size_t>(cchMax - 1));
  std::memcpy(pch, name.data(), n);
  pch[n] = '\0';
  return static_cast<LONG>(n);
}

// ---- creation and destruction ----------------------------------------------

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
  if (injectedFault("WinCreateWindow")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // The new window is tied to the queue of the thread that creates it, so a thread without one
  // cannot create windows.
  MessageQueue *q = d.queueOfCurrentThread();
  if (!q) {
    setLastError(QNERR_NO_MSG_QUEUE);
    return 0;
  }
  Window *parent = d.windowOrRoot(hwndParent);
  if (!parent) return 0;
  // A parent that is being destroyed takes no new children, which would otherwise be added to a
  // subtree on its way out.
  if (parent->destroying) {
    setLastError(QNERR_INVALID_HWND);
    return 0;
  }
  // The roots own nothing: a root given as owner means none.
  if (hwndOwner == HWND_DESKTOP || hwndOwner == HWND_OBJECT) hwndOwner = 0;
  if (hwndOwner && !d.window(hwndOwner)) return 0;
  if (!pszClass) {
    setLastError(QNERR_CLASS_NOT_FOUND);
    return 0;
  }
  auto cls = d.classes.find(pszClass);
  if (cls == d.classes.end()) {
    setLastError(QNERR_CLASS_NOT_FOUND);
    return 0;
  }
  auto w = std::make_unique<Window>();
  w->owner = hwndOwner;
  w->windowClass = cls->second.get();
  w->proc = cls->second->proc;
  w->style = flStyle & ~WS_VISIBLE;  // shown only after WM_CREATE
  w->id = id;
  w->x = clampPosition(x);
  w->y = clampPosition(y);
  w->cx = clampSize(cx);
  w->cy = clampSize(cy);
  w->queue = q;
  // Rounds up to complete slots: 6 bytes of class data give (6 + 3) / 4 = 2 slots, zeroed.
  w->words.assign((cls->second->cbWindowData + 3) / 4, 0);
  if (pszName) w->text = pszName;
  readPresParams(pPresParams, w.get());
  // The tree takes over ownership here and w is empty afterwards, so the window is reached through
  // its handle from now on.
  const HWND hwnd = d.tree.add(std::move(w), *parent, hwndInsertBehind);
  if (!hwnd) {
    setLastError(QNERR_OUT_OF_MEMORY);
    return 0;
  }

  // WM_CREATE sees the caller's original values: sizes and positions before clamping, and a style
  // that still contains WS_VISIBLE.
  CREATESTRUCT cs{};
  cs.pPresParams = pPresParams;
  cs.pCtlData = pCtlData;
  cs.id = id;
  cs.hwndInsertBehind = hwndInsertBehind;
  cs.hwndOwner = hwndOwner;
  cs.cx = cx;
  cs.cy = cy;
  cs.x = x;
  cs.y = y;
  cs.flStyle = flStyle;
  cs.pszText = pszName;
  cs.pszClass = pszClass;
  cs.hwndParent = hwndParent;
  // A nonzero answer refuses the creation. The window is already in the tree by then, so it has to
  // be destroyed properly rather than just dropped.
  const MRESULT refused = d.send(lk, hwnd, WM_CREATE, pCtlData, &cs);
  if (refused) {
    d.destroyWindow(lk, hwnd);
    setLastError(QNERR_CREATE_REFUSED);
    return 0;
  }
  // The handler may have destroyed its own window and still answered zero, so the handle is looked
  // up before it is returned.
  Window *created = d.tree.find(hwnd);
  if (!created) {
    setLastError(QNERR_WINDOW_DESTROYED);
    return 0;
  }
  // Tests the argument and not the window's style, from which the bit was removed above.
  if (flStyle & WS_VISIBLE) {
    // The covered area is taken before the style changes, because afterLayoutChange needs the
    // state from before. The same order of area, change and layout update returns in WinSetParent,
    // WinSetWindowBits and WinSetWindowPos.
    const gfx::Region before = d.coveredArea(*created);
    created->style |= WS_VISIBLE;
    d.tree.bump();
    d.afterLayoutChange(*created, before, Repaint::Whole);
  }
  return hwnd;
}

BOOL WinDestroyWindow(HWND hwnd) {
  if (injectedFault("WinDestroyWindow")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.destroyWindow(lk, hwnd) ? TRUE : FALSE;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.tree.find(hwnd) != nullptr;
}

BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.windowOrRoot(hwnd);
  Window *p = d.windowOrRoot(hwndParent);
  // A window counts as its own child here, since the test accepts the window itself as well as its
  // ancestors.
  return w && p && d.tree.isAncestorOrSelf(*p, *w);
}

// ---- the tree ----------------------------------------------------------------

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  WindowCall call("WinQueryWindow", hwnd, WindowCall::Roots::Accepted);
  if (!call) return 0;
  Desktop &d = call.d;
  Window *w = call.w;
  // Step 1 goes to the sibling below and step -1 to the one above, in the top-to-bottom order of
  // the child list. At either end the answer is 0, without an error being set.
  auto siblingAt = [&](Window &x, int step) -> HWND {
    if (!x.parent) return 0;
    const auto &list = x.parent->children;
    auto it = std::find(list.begin(), list.end(), &x);
    if (it == list.end()) return 0;
    if (step < 0) return it == list.begin() ? 0 : (*(it - 1))->hwnd;
    return it + 1 == list.end() ? 0 : (*(it + 1))->hwnd;
  };
  switch (cmd) {
    case QW_NEXT:
      return siblingAt(*w, 1);
    case QW_PREV:
      return siblingAt(*w, -1);
    case QW_TOP:
      return w->children.empty() ? 0 : w->children.front()->hwnd;
    case QW_BOTTOM:
      return w->children.empty() ? 0 : w->children.back()->hwnd;
    case QW_OWNER:
    case QW_FRAMEOWNER:
      // The owner is kept as a handle that can outlive its window, so it is reported only while
      // that window still exists.
      return d.tree.find(w->owner) ? w->owner : 0;
    case QW_PARENT:
      return w->parent ? w->parent->hwnd : 0;
    case QW_NEXTTOP:
    case QW_PREVTOP: {
      // Any window inside a top-level window may be given; the step is taken from that top-level
      // window, not from w.
      Window *top = d.tree.topLevelOf(*w);
      return top ? siblingAt(*top, cmd == QW_NEXTTOP ? 1 : -1) : 0;
    }
    default:
      setLastError(QNERR_INVALID_PARAMETER);
      return 0;
  }
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  WindowCall call("WinSetOwner", hwnd);
  if (!call) return FALSE;
  Desktop &d = call.d;
  Window *w = call.w;
  // As in WinCreateWindow, a root given as owner means no owner.
  if (hwndNewOwner == HWND_DESKTOP || hwndNewOwner == HWND_OBJECT) hwndNewOwner = 0;
  if (hwndNewOwner && !d.window(hwndNewOwner)) return FALSE;
  w->owner = hwndNewOwner;
  return TRUE;
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
  if (injectedFault("WinSetParent")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  Window *p = d.windowOrRoot(hwndNewParent);
  if (!w || !p) return FALSE;
  // Refuses w itself and its descendants as the new parent, which would turn the tree into a ring
  // and leave the walks up the parents without an end.
  if (d.tree.isAncestorOrSelf(*w, *p)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  const gfx::Region before = d.coveredArea(*w);
  d.tree.setParent(*w, *p);
  // Without fRedraw the window still changes its parent, but this call brings about no repaint.
  if (fRedraw) {
    d.afterLayoutChange(*w, before, Repaint::Whole);
  }
  return TRUE;
}

HENUM WinBeginEnumWindows(HWND hwnd) {
  WindowCall call("WinBeginEnumWindows", hwnd, WindowCall::Roots::Accepted);
  if (!call) return 0;
  Desktop &d = call.d;
  Window *w = call.w;
  auto e = std::make_unique<Enumeration>();
  // Takes a snapshot of the direct children as handles. Windows created or reordered later do not
  // disturb an enumeration that is under way.
  for (Window *child : w->children) e->windows.push_back(child->hwnd);
  e->thread = std::this_thread::get_id();
  const HENUM h = d.enumerations.add(std::move(e));
  if (!h) setLastError(QNERR_OUT_OF_MEMORY);
  return h;
}

HWND WinGetNextWindow(HENUM henum) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Enumeration *e = d.enumerations.get(henum);
  if (!e) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  // Handles whose windows have gone since the snapshot are passed over. If the second of three
  // children is destroyed, the calls return the first, the third and then 0.
  while (e->next < e->windows.size()) {
    const HWND h = e->windows[e->next++];
    if (d.tree.find(h)) return h;
  }
  return 0;
}

BOOL WinEndEnumWindows(HENUM henum) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  if (!d.enumerations.remove(henum)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *p = d.windowOrRoot(hwndParent);
  if (!p) return 0;
  // Looks at direct children alone, not deeper. If several share the id, the topmost one is
  // returned.
  for (Window *child : p->children) {
    if (child->id == id) return child->hwnd;
  }
  return 0;
}

HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
  if (!pptl) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.windowOrRoot(hwnd);
  if (!w) return 0;
  // fChildren selects how deep the search goes: down to the deepest window at the point, or just
  // to a child of the given one.
  Window *hit = d.tree.windowFromPoint(*w, *pptl, fChildren ? Depth::Deepest : Depth::Child);
  return hit ? hit->hwnd : 0;
}

// ---- window words -------------------------------------------------------------

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return 0;
  switch (index) {
    case QWL_STYLE:
      return w->style;
    case QWS_ID:
      return w->id;
    case QWL_HMQ:
      return w->queue ? w->queue->hmq : 0;
    default:
      break;
  }
  // A ULONG takes up a complete slot, so the index must be a multiple of 4. wordSlot alone would
  // let index 2 through, hence the extra test.
  if (index < 0 || index % 4 != 0) {
    setLastError(QNERR_INVALID_INDEX);
    return 0;
  }
  unsigned shift = 0;
  uintptr_t *slot = wordSlot(*w, index, &shift);
  if (!slot) {
    setLastError(QNERR_INVALID_INDEX);
    return 0;
  }
  // A slot is as wide as a pointer; a pointer stored by WinSetWindowPtr is cut to a ULONG when
  // read this way.
  return static_cast<ULONG>(*slot);
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  // Style changes go through WinSetWindowBits with a full mask, so that a change of visibility
  // also updates the layout. This is done before the lock is taken here, since that function takes
  // it itself.
  if (index == QWL_STYLE) return WinSetWindowBits(hwnd, QWL_STYLE, ul, 0xFFFFFFFFu);
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return FALSE;
  if (index == QWS_ID) {
    w->id = ul;
    return TRUE;
  }
  unsigned shift = 0;
  uintptr_t *slot = index % 4 == 0 ? wordSlot(*w, index, &shift) : nullptr;
  if (!slot) {
    setLastError(QNERR_INVALID_INDEX);
    return FALSE;
  }
  *slot = ul;
  return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return 0;
  if (index == QWS_ID) return static_cast<USHORT>(w->id);
  unsigned shift = 0;
  uintptr_t *slot = wordSlot(*w, index, &shift);
  if (!slot) {
    setLastError(QNERR_INVALID_INDEX);
    return 0;
  }
  // Index 6 reads slot 1 shifted down by 16 bits, which is the half that WinSetWindowUShort writes
  // for the same index.
  return static_cast<USHORT>(*slot >> shift);
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return FALSE;
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  unsigned shift = 0;
  uintptr_t *slot = wordSlot(*w, index, &shift);
  if (!slot) {
    setLastError(QNERR_INVALID_INDEX);
    return FALSE;
  }
  // Clears just the addressed half word. With index 2, a slot of 0x11112222 and a new value of
  // 0xABCD, the slot becomes 0xABCD2222.
  const uintptr_t mask = static_cast<uintptr_t>(0xFFFF) << shift;
  *slot = (*slot & ~mask) | (static_cast<uintptr_t>(us) << shift);
  return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  WindowCall call("WinQueryWindowPtr", hwnd);
  if (!call) return nullptr;
  Window *w = call.w;
  if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
  unsigned shift = 0;
  // A complete pointer fits in one slot whatever its size, so pointer words are also spaced 4
  // apart by index.
  uintptr_t *slot = index % 4 == 0 ? wordSlot(*w, index, &shift) : nullptr;
  if (!slot) {
    setLastError(QNERR_INVALID_INDEX);
    return nullptr;
  }
  return reinterpret_cast<PVOID>(*slot);
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  WindowCall call("WinSetWindowPtr", hwnd);
  if (!call) return FALSE;
  Window *w = call.w;
  if (index == QWP_PFNWP) {
    w->proc = reinterpret_cast<PFNWP>(p);
    return TRUE;
  }
  unsigned shift = 0;
  uintptr_t *slot = index % 4 == 0 ? wordSlot(*w, index, &shift) : nullptr;
  if (!slot) {
    setLastError(QNERR_INVALID_INDEX);
    return FALSE;
  }
  *slot = reinterpret_cast<uintptr_t>(p);
  return TRUE;
}

BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
  WindowCall call("WinSetWindowBits", hwnd);
  if (!call) return FALSE;
  Desktop &d = call.d;
  Window *w = call.w;
  if (index == QWL_STYLE) {
    const ULONG old = w->style;
    const gfx::Region before = d.coveredArea(*w);
    w->style = (old & ~flMask) | (flData & flMask);
    // Of the style bits only these three lead to a layout update and repaint here; a change to
    // others is stored without one. A window that has just become visible is repainted whole,
    // otherwise just what was uncovered.
    if ((old ^ w->style) & (WS_VISIBLE | WS_MINIMIZED | WS_CLIPCHILDREN)) {
      d.tree.bump();
      d.afterLayoutChange(
          *w, before, (w->style & WS_VISIBLE) && !(old & WS_VISIBLE) ? Repaint::Whole : Repaint::Uncovered);
    }
    return TRUE;
  }
  unsigned shift = 0;
  uintptr_t *slot = index % 4 == 0 ? wordSlot(*w, index, &shift) : nullptr;
  if (!slot) {
    setLastError(QNERR_INVALID_INDEX);
    return FALSE;
  }
  const ULONG old = static_cast<ULONG>(*slot);
  *slot = (old & ~flMask) | (flData & flMask);
  return TRUE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  WindowCall call("WinSubclassWindow", hwnd);
  if (!call) return nullptr;
  Window *w = call.w;
  if (!pfnwp) {
    setLastError(QNERR_INVALID_PARAMETER);
    return nullptr;
  }
  // The previous procedure is returned for the new one to pass messages on to. A window without a
  // procedure yields WinDefWindowProc, so a null result means failure.
  const PFNWP old = w->proc ? w->proc : WinDefWindowProc;
  w->proc = pfnwp;
  return old;
}

// ---- position and state ---------------------------------------------------------

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  if (injectedFault("WinSetWindowPos")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const Window *target = d.window(hwnd);
  if (!target) return FALSE;
  // A window on its way out (its WM_DESTROY sent or coming) is off the
  // screen already: it is neither moved nor shown again, and hears nothing
  // more of it.
  if (target->destroying) return TRUE;
  // The sibling is checked before any message is sent, so a bad handle fails the call with the
  // window untouched.
  if ((fl & SWP_ZORDER) && hwndInsertBehind != HWND_TOP && hwndInsertBehind != HWND_BOTTOM &&
      !d.window(hwndInsertBehind)) {
    return FALSE;
  }

  // A working copy of the request that the window's handlers may alter through the pointer. What
  // is applied below comes from asked and not from the arguments, flags included.
  SWP asked{};
  asked.fl = fl;
  asked.x = x;
  asked.y = y;
  asked.cx = cx;
  asked.cy = cy;
  asked.hwndInsertBehind = hwndInsertBehind;
  asked.hwnd = hwnd;
  const ULONG minMax = SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE;
  if (fl & minMax) d.send(lk, hwnd, WM_MINMAXFRAME, &asked, nullptr);
  if (!(fl & SWP_NOADJUST) && (fl & (SWP_MOVE | SWP_SIZE | minMax))) {
    d.send(lk, hwnd, WM_ADJUSTWINDOWPOS, &asked, nullptr);
  }
  // The handlers of the two messages may have destroyed the window, so target is not used again
  // and the window is looked up anew.
  Window *w = d.window(hwnd);
  if (!w) return FALSE;

  SWP change[2];
  // Entry 1 records the state before the change; entry 0 is filled at the end with the new one.
  fillSwp(*w, &change[1]);
  const gfx::Region before = d.coveredArea(*w);
  const bool wasShown = w->shownFlag();
  const LONG oldCx = w->cx, oldCy = w->cy, oldX = w->x, oldY = w->y;
  const ULONG f = asked.fl;

  // Keeps the first rectangle saved. A window that is minimized and then maximized still returns
  // to its normal place, not to the one in between.
  auto saveRestore = [&] {
    if (w->hasRestore) return;
    w->restore = RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
    w->hasRestore = true;
  };
  // Minimize wins over maximize, and maximize over restore, when several flags are set. Minimizing
  // changes the style bits but not the size.
  if (f & SWP_MINIMIZE) {
    saveRestore();
    w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
  } else if (f & SWP_MAXIMIZE) {
    saveRestore();
    w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
    if (w->parent) {
      // A maximized window takes its parent's full size at the origin, in the parent's
      // coordinates.
      w->x = 0;
      w->y = 0;
      w->cx = w->parent->cx;
      w->cy = w->parent->cy;
    }
  } else if (f & SWP_RESTORE) {
    if (w->hasRestore) {
      // The rectangle was saved by its edges, so size is a difference: a window at 10,20 of 300 by
      // 200 is kept as 10,20,310,220 and gets 310 - 10 = 300 back as its width. Clearing
      // hasRestore lets the next minimize or maximize save afresh.
      w->x = w->restore.xLeft;
      w->y = w->restore.yBottom;
      w->cx = w->restore.xRight - w->restore.xLeft;
      w->cy = w->restore.yTop - w->restore.yBottom;
      w->hasRestore = false;
    }
    w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
  }
  // Explicit size and position come after the state changes and therefore override the rectangle
  // that maximize or restore has just set.
  if (f & SWP_SIZE) {
    w->cx = clampSize(asked.cx);
    w->cy = clampSize(asked.cy);
  }
  if (f & SWP_MOVE) {
    w->x = clampPosition(asked.x);
    w->y = clampPosition(asked.y);
  }
  if (f & SWP_ZORDER) {
    const HWND behind = asked.hwndInsertBehind;
    const Window *sibling = d.tree.find(behind);
    // A window that is no longer a sibling is ignored and the order stays as it was; the rest of
    // the request still takes effect.
    if (behind == HWND_TOP || behind == HWND_BOTTOM || (sibling && sibling->parent == w->parent)) {
      d.tree.setZOrder(*w, behind);
    }
  }
  if (f & SWP_SHOW) w->style |= WS_VISIBLE;
  // Applied after SWP_SHOW, so a request with both flags ends up hidden.
  if (f & SWP_HIDE) w->style &= ~WS_VISIBLE;
  d.tree.bump();

  const bool isShown = w->shownFlag();
  const bool geometry = w->cx != oldCx || w->cy != oldCy || w->x != oldX || w->y != oldY;
  if (!isShown) {
    // A window that is not shown gives up its pending invalid areas, and so do its descendants, so
    // WinUpdateWindow finds nothing to paint in them.
    d.tree.forEachInSubtree(*w, [&](Window &x2) { d.setInvalid(x2, gfx::Region()); });
  }
  if (!(f & SWP_NOREDRAW)) {
    // A change of size or position, or becoming shown, repaints the window whole; a change of
    // order alone repaints what was uncovered.
    d.afterLayoutChange(*w, before, geometry || (isShown && !wasShown) ? Repaint::Whole : Repaint::Uncovered);
  }

  // Activation may run handlers, so from here on the window is addressed by handle and looked up
  // again before it is used.
  if ((f & SWP_ACTIVATE) && isShown) d.setActive(lk, hwnd, AndFocus::Yes);
  if ((f & SWP_DEACTIVATE) && d.input.active == hwnd) d.setActive(lk, 0, AndFocus::No);
  // If the active window was hidden by this call, activation moves on to another one.
  if (wasShown && !isShown && d.input.active == hwnd) d.activateNext(lk, hwnd);

  // Sent when the shown state really changed: showing a window that is already shown sends no
  // WM_SHOW.
  if (wasShown != isShown && d.tree.find(hwnd)) d.send(lk, hwnd, WM_SHOW, MPFROMSHORT(isShown), nullptr);
  w = d.tree.find(hwnd);
  if (w && (f & (SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_HIDE | minMax))) {
    fillSwp(*w, &change[0]);
    // These flags are what WinDefWindowProc reads to decide on WM_SIZE and WM_MOVE. They come from
    // the request as the handlers left it.
    change[0].fl = f & (SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_HIDE | SWP_ACTIVATE |
                        SWP_DEACTIVATE | SWP_NOREDRAW | minMax);
    d.send(lk, hwnd, WM_WINDOWPOSCHANGED, &change[0], nullptr);
  }
  return TRUE;
}

BOOL WinSetMultWindowPos(HAB, PSWP pswp, ULONG cswp) {
  if (!pswp) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL ok = TRUE;
  // The entries are applied one after another. A failed one makes the result FALSE but neither
  // stops the rest nor undoes the earlier ones.
  for (ULONG i = 0; i < cswp; ++i) {
    const SWP &s = pswp[i];
    if (!WinSetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl)) ok = FALSE;
  }
  return ok;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  if (injectedFault("WinQueryWindowPos")) return FALSE;
  if (!pswp) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.windowOrRoot(hwnd);
  if (!w) return FALSE;
  fillSwp(*w, pswp);
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
  if (injectedFault("WinQueryWindowRect")) return FALSE;
  if (!prcl) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.windowOrRoot(hwnd);
  if (!w) return FALSE;
  *prcl = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL pptl, LONG cwpt) {
  if (injectedFault("WinMapWindowPoints")) return FALSE;
  // A null array is accepted when the count is 0; a negative count is refused.
  if ((!pptl && cwpt > 0) || cwpt < 0) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *from = d.windowOrRoot(hwndFrom);
  Window *to = d.windowOrRoot(hwndTo);
  if (!from || !to) return FALSE;
  const POINTL a = d.tree.rootOrigin(*from);
  const POINTL b = d.tree.rootOrigin(*to);
  for (LONG i = 0; i < cwpt; ++i) {
    // Adds the difference of the two origins: with from at x = 100 and to at x = 30, a point at 5
    // becomes 5 + 70 = 75. The difference is formed in 64 bits so that it cannot overflow.
    pptl[i].x = wrappingSum(pptl[i].x, int64_t{a.x} - b.x);
    pptl[i].y = wrappingSum(pptl[i].y, int64_t{a.y} - b.y);
  }
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  if (injectedFault("WinShowWindow")) return FALSE;
  // The zeros are not applied, because none of the move, size and order flags is set.
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.windowOrRoot(hwnd);
  if (!w) return FALSE;
  // The window and its ancestors below the root must have WS_VISIBLE. Being covered by another
  // window does not matter here.
  for (const Window *p = w; p && !d.tree.isRoot(*p); p = p->parent) {
    if (!(p->style & WS_VISIBLE)) return FALSE;
  }
  return TRUE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  WindowCall call("WinEnableWindow", hwnd);
  if (!call) return FALSE;
  Desktop &d = call.d;
  Lock &lk = call.lk;
  Window *w = call.w;
  const bool wasEnabled = !(w->style & WS_DISABLED);
  if (fEnable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window must not go on holding the mouse, so the capture is dropped if it lies
    // with the window or one of its descendants.
    if (const Window *captured = d.tree.find(d.input.capture);
        captured && d.tree.isAncestorOrSelf(*w, *captured))
      d.input.capture = 0;
  }
  // Sent after the style has changed, and only if the state differs; any nonzero fEnable counts as
  // enabled in the comparison.
  if (wasEnabled != (fEnable != 0)) d.send(lk, hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  // Looks at the window's own bit; a disabled parent does not count.
  return w && !(w->style & WS_DISABLED);
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // Index 0 is refused as well, so valid values run from 1 to SV_CSYSVALUES - 1. The check must
  // come before the array access.
  if (iSysValue <= 0 || iSysValue >= SV_CSYSVALUES) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  return d.sysValues[static_cast<size_t>(iSysValue)];
}

BOOL WinSetSysValue(HWND, LONG iSysValue, LONG lValue) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // The two screen sizes can be queried but not set through this call.
  if (iSysValue <= 0 || iSysValue >= SV_CSYSVALUES || iSysValue == SV_CXSCREEN || iSysValue == SV_CYSCREEN) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  d.sysValues[static_cast<size_t>(iSysValue)] = lValue;
  // The double-click time is also held in the configuration, and both copies have to change
  // together.
  if (iSysValue == SV_DBLCLKTIME) d.cfg.doubleClickTime = static_cast<uint32_t>(lValue);
  return TRUE;
}

}  // extern "C"
