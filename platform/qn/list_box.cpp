// WC_LISTBOX: a column of text items, each with a handle for the program,
// single or multiple selection (LS_MULTIPLESEL, read from the style each
// time, so WinSetWindowBits switches it), and a vertical scroll bar of its
// own, a WC_SCROLLBAR child at the right edge that it owns.
//
// The owner hears LN_SELECT whenever the selection changes (by the mouse,
// the keys or LM_SELECTITEM alike) and LN_ENTER for a double click or
// Enter, each with the list box as mp2.
//
// The selected items are kept in an ordered set of indexes besides their
// flags, so that LM_QUERYSELECTION answers the next selected item without
// walking the items in between. Only the rows that change are repainted.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "builtin_classes.h"
#include "control_support.h"

namespace qn {
namespace controls {
namespace {

// Only names the child when it is created; the WM_VSCROLL case does not compare it.
constexpr ULONG kScrollBarId = 0x7F32;
constexpr LONG kTextIndent = 3;

struct Item {
  std::string text;
  // The program's own value: stored by LM_SETITEMHANDLE, handed back by LM_QUERYITEMHANDLE, 0
  // until set and not dereferenced here.
  uintptr_t handle = 0;
};

// State of one list box window. Each index in selected names an existing item, so insertions and
// deletions must shift the set along with the items. The cursor stays within the items, or at 0
// when there are none. itemHeight stays at least 1, because paint divides by it.
struct ListBox {
  std::vector<Item> items;
  std::set<LONG> selected;  // indexes, in order
  LONG top = 0;             // first item shown
  LONG cursor = 0;          // the item with the keyboard focus
  LONG itemHeight = 16;
  HWND scrollBar = NULLHANDLE;
  bool focused = false;
};

ControlStateTable<ListBox> &states() {
  static ControlStateTable<ListBox> table;
  return table;
}

// An item index travels in 16 bits: 0 to 0xFFEF are items, the values
// above stand for LIT_END, LIT_NONE, LIT_FIRST and the other negatives.
LONG indexOf(MPARAM mp1) {
  const LONG index = SHORT1FROMMP(mp1);
  // 0xFFFF becomes -1 and 0xFFF0 becomes -16, so the special values can be tested as negatives,
  // while 0xFFEF stays 65519.
  return index >= 0xFFF0 ? index - 0x10000 : index;
}

LONG countOf(const ListBox &l) { return static_cast<LONG>(l.items.size()); }
bool multiple(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & LS_MULTIPLESEL) != 0; }
bool isSelected(const ListBox &l, LONG i) { return l.selected.count(i) != 0; }

RECTL clientRect(HWND hwnd, const ListBox &l) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  // The scroll bar's width comes off first, so the inset leaves room for the outline that paint
  // draws to the left of the bar.
  if (l.scrollBar != NULLHANDLE) r.xRight -= WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  return inset(r, 1);
}

LONG rowsShown(HWND hwnd, const ListBox &l) {
  // Counts rows that fit whole: 100 pels at a height of 16 give 6, and the other 4 pels show part
  // of a seventh. The minimum of 1 keeps paging moving in a window too small for a row.
  return std::max<LONG>(1, heightOf(clientRect(hwnd, l)) / std::max<LONG>(1, l.itemHeight));
}

// The rectangle of item i's row (window coordinates; the first row at the top).
RECTL rowRect(HWND hwnd, const ListBox &l, LONG i) {
  const RECTL c = clientRect(hwnd, l);
  // Window y grows upward, so later items lie lower: with c.yTop 100, top 3 and height 16, item 5
  // spans y 52 to 68.
  const LONG yTop = c.yTop - (i - l.top) * l.itemHeight;
  return RECTL{c.xLeft, yTop - l.itemHeight, c.xRight, yTop};
}

void redrawItem(HWND hwnd, const ListBox &l, LONG i) {
  // An i equal to top + rows passes, because the row cut off by the bottom edge is visible too.
  if (i < l.top || i > l.top + rowsShown(hwnd, l)) return;
  RECTL r = rowRect(hwnd, l, i);
  WinInvalidateRect(hwnd, &r, FALSE);
}

void redrawFrom(HWND hwnd, const ListBox &l, LONG i) {
  if (i > l.top + rowsShown(hwnd, l)) return;
  const RECTL c = clientRect(hwnd, l);
  // Reaches down to the bottom edge, since an insertion or deletion moves every row below it. A
  // change above top counts as one at top, because the shown rows shift then as well.
  RECTL r{c.xLeft, c.yBottom, c.xRight, std::min(c.yTop, rowRect(hwnd, l, std::max(i, l.top)).yTop)};
  WinInvalidateRect(hwnd, &r, FALSE);
}

void updateScrollBar(HWND hwnd, const ListBox &l) {
  if (l.scrollBar == NULLHANDLE) return;
  const LONG rows = rowsShown(hwnd, l);
  // The greatest top that setTop allows, so slider positions are item indexes: 20 items in 6 rows
  // give the range 0 to 14. The caps at 0xFFFF are there because the values travel in 16 bits.
  const LONG last = std::max<LONG>(0, countOf(l) - rows);
  WinSendMsg(l.scrollBar, SBM_SETSCROLLBAR, MPFROMSHORT(std::min<LONG>(l.top, 0xFFFF)),
             MPFROM2SHORT(0, std::min<LONG>(last, 0xFFFF)));
  WinSendMsg(l.scrollBar, SBM_SETTHUMBSIZE,
             MPFROM2SHORT(std::min<LONG>(rows, 0xFFFF), std::min<LONG>(countOf(l), 0xFFFF)), MPVOID);
}

void layoutScrollBar(HWND hwnd, const ListBox &l) {
  if (l.scrollBar == NULLHANDLE) return;
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  WinSetWindowPos(l.scrollBar, NULLHANDLE, r.xRight - cx, 0, cx, r.yTop, SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

void setTop(HWND hwnd, ListBox &l, LONG top) {
  // Keeps the last page full: 20 items in 6 rows stop at top 14, and a list that fits whole stays
  // at 0.
  top = std::clamp<LONG>(top, 0, std::max<LONG>(0, countOf(l) - rowsShown(hwnd, l)));
  // An unchanged top leaves the scroll bar alone too, so callers that changed the item count or
  // the window size must call updateScrollBar themselves.
  if (top == l.top) return;
  l.top = top;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  updateScrollBar(hwnd, l);
}

void showItem(HWND hwnd, ListBox &l, LONG i) {
  const LONG rows = rowsShown(hwnd, l);
  if (i < l.top) setTop(hwnd, l, i);
  // Scrolls just far enough to make i the last whole row: with 6 rows and top 0, item 8 gives top
  // 3.
  if (i >= l.top + rows) setTop(hwnd, l, i - rows + 1);
}

void notifySelect(HWND hwnd) { notifyOwner(hwnd, LN_SELECT, MPFROMHWND(hwnd)); }

// Selects or deselects item i; in a single-selection list selecting it
// deselects the others. True when anything changed.
bool select(HWND hwnd, ListBox &l, LONG i, bool on) {
  bool changed = false;
  // More than one other item can be selected here, as the style may have been switched from
  // multiple to single since; all but i are dropped.
  if (on && !multiple(hwnd)) {
    for (auto it = l.selected.begin(); it != l.selected.end();) {
      if (*it == i) {
        ++it;
        continue;
      }
      redrawItem(hwnd, l, *it);
      // Erasing invalidates this iterator, so the row is redrawn before it and the loop goes on
      // from the one returned.
      it = l.selected.erase(it);
      changed = true;
    }
  }
  // Both calls report whether the set really changed, so selecting a selected item answers false
  // and the callers send no second LN_SELECT.
  if (on ? l.selected.insert(i).second : l.selected.erase(i) != 0) {
    redrawItem(hwnd, l, i);
    changed = true;
  }
  return changed;
}

bool deselectAll(HWND hwnd, ListBox &l) {
  if (l.selected.empty()) return false;
  // Comes before the clear, after which nothing would tell which rows to repaint.
  for (LONG i : l.selected) redrawItem(hwnd, l, i);
  l.selected.clear();
  return true;
}

void moveCursor(HWND hwnd, ListBox &l, LONG i) {
  const LONG old = l.cursor;
  // Keys may ask for an index outside the list, such as -1 for Up on the first item; the clamp
  // ends at the nearest item, or at 0 in an empty list.
  l.cursor = std::clamp<LONG>(i, 0, std::max<LONG>(0, countOf(l) - 1));
  redrawItem(hwnd, l, old);
  redrawItem(hwnd, l, l.cursor);
  showItem(hwnd, l, l.cursor);
}

// Shifts the indexes at and after `from` by delta (an insertion or a deletion).
void shiftSelection(ListBox &l, LONG from, LONG delta) {
  // The tail is copied out and erased before it goes back, because a shifted index may equal one
  // not yet moved: from 5 with delta 1, {2, 5, 6} becomes {2, 6, 7}.
  std::vector<LONG> moved(l.selected.lower_bound(from), l.selected.end());
  l.selected.erase(l.selected.lower_bound(from), l.selected.end());
  for (LONG i : moved) l.selected.insert(i + delta);
}

// Answers the index where the item landed, or LIT_ERROR for an index outside the list. A null text
// makes an empty item.
LONG insertItem(HWND hwnd, ListBox &l, LONG index, const char *text) {
  const LONG count = countOf(l);
  std::string s = text != nullptr ? text : "";
  if (index == LIT_END) {
    index = count;
  } else if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
    const bool up = index == LIT_SORTASCENDING;
    // The binary search needs the items to be in this order already. The comparison is by bytes,
    // so case counts, and a new item goes before those with equal text.
    auto it = std::lower_bound(l.items.begin(), l.items.end(), s, [up](const Item &a, const std::string &b) {
      return up ? a.text < b : a.text > b;
    });
    index = static_cast<LONG>(it - l.items.begin());
  } else if (index < 0 || index > count) {
    return LIT_ERROR;
  }
  l.items.insert(l.items.begin() + index, Item{std::move(s), 0});
  // count is the number before the insertion, so appending shifts nothing. Otherwise the selection
  // and the cursor move along with their items.
  if (index < count) shiftSelection(l, index, 1);
  if (l.cursor >= index && index < count) ++l.cursor;
  redrawFrom(hwnd, l, index);
  updateScrollBar(hwnd, l);
  return index;
}

// Answers the number of items left, or LIT_ERROR for an index outside the list.
LONG deleteItem(HWND hwnd, ListBox &l, LONG index) {
  if (index < 0 || index >= countOf(l)) return LIT_ERROR;
  l.items.erase(l.items.begin() + index);
  // Must precede the shift, which moves only later indexes: deleting item 2 with {2, 3} selected
  // leaves {2}, the former item 3.
  l.selected.erase(index);
  shiftSelection(l, index + 1, -1);
  if (l.cursor > index) --l.cursor;
  l.cursor = std::min<LONG>(l.cursor, std::max<LONG>(0, countOf(l) - 1));
  redrawFrom(hwnd, l, index);
  // Passes the same top again for its clamp: going from 20 items to 19 in 6 rows lowers a top of
  // 14 to 13. The scroll bar is updated separately, since the count changed even if top did not.
  setTop(hwnd, l, l.top);
  updateScrollBar(hwnd, l);
  return countOf(l);
}

LONG itemAt(HWND hwnd, const ListBox &l, POINTL p) {
  const RECTL c = clientRect(hwnd, l);
  if (!contains(c, p)) return LIT_NONE;
  // The top edge is exclusive, hence the 1: with c.yTop 100 and height 16, y 99 to 84 hit the
  // first row and 83 the second.
  const LONG i = l.top + (c.yTop - 1 - p.y) / std::max<LONG>(1, l.itemHeight);
  return i < countOf(l) ? i : LIT_NONE;
}

void click(HWND hwnd, ListBox &l, POINTL p, bool doubleClick) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  const LONG i = itemAt(hwnd, l, p);
  if (i == LIT_NONE) return;
  moveCursor(hwnd, l, i);
  if (doubleClick) {
    // In a multiple-selection list the first press of the pair has already toggled the item, so
    // the double click leaves the selection alone and only reports LN_ENTER.
    if (!multiple(hwnd) && select(hwnd, l, i, true)) notifySelect(hwnd);
    notifyOwner(hwnd, LN_ENTER, MPFROMHWND(hwnd));
    return;
  }
  const bool on = multiple(hwnd) ? !isSelected(l, i) : true;
  if (select(hwnd, l, i, on)) notifySelect(hwnd);
}

bool key(HWND hwnd, ListBox &l, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  // False sends the message on to WinDefWindowProc; so do keys without a virtual key, which become
  // 0 below and reach the default case.
  if ((flags & KC_KEYUP) || countOf(l) == 0) return false;
  const USHORT vk = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  const LONG rows = rowsShown(hwnd, l);
  LONG to = l.cursor;
  switch (vk) {
    case VK_UP:
      to = l.cursor - 1;
      break;
    case VK_DOWN:
      to = l.cursor + 1;
      break;
    case VK_PAGEUP:
      to = l.cursor - rows;
      break;
    case VK_PAGEDOWN:
      to = l.cursor + rows;
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = countOf(l) - 1;
      break;
    case VK_SPACE:
      if (multiple(hwnd) && select(hwnd, l, l.cursor, !isSelected(l, l.cursor))) notifySelect(hwnd);
      return true;
    case VK_NEWLINE:
    case VK_ENTER:
      notifyOwner(hwnd, LN_ENTER, MPFROMHWND(hwnd));
      return true;
    default:
      return false;
  }
  moveCursor(hwnd, l, to);
  // At either end of the list the clamped cursor may not move; select then answers false and the
  // owner hears nothing. In a multiple-selection list the cursor moves without selecting.
  if (!multiple(hwnd) && select(hwnd, l, l.cursor, true)) notifySelect(hwnd);
  return true;
}

void paint(HWND hwnd, const ListBox &l) {
  PaintSession ps(hwnd);
  if (ps.hps() == NULLHANDLE) return;
  const HPS hps = ps.hps();
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  if (l.scrollBar != NULLHANDLE) all.xRight -= WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  const look::Palette palette = look::paletteOf(hwnd);
  const bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
  const uint32_t back = colorOf(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD);
  const uint32_t fore = enabled ? colorOf(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT) : palette.disabledText;
  const RECTL c = clientRect(hwnd, l);
  const RECTL &area = ps.area();
  // The border, then the rows that meet the area to paint.
  look::outline(hps, all, palette.dark);
  // Rows are counted down from the client top: with c.yTop 100 and height 16, an area from y 60 to
  // 90 meets rows 0 to 2. The maximum covers an area that reaches up into the border.
  const LONG firstRow = std::max<LONG>(0, (c.yTop - area.yTop) / l.itemHeight);
  const LONG lastRow = std::max<LONG>(0, (c.yTop - area.yBottom) / l.itemHeight);
  const FONTMETRICS &fm = ps.metrics();
  for (LONG row = firstRow; row <= lastRow; ++row) {
    const LONG i = l.top + row;
    RECTL r = rowRect(hwnd, l, i);
    // Cuts the last row at the client area, so that its fill does not cover the border.
    r.yBottom = std::max(r.yBottom, c.yBottom);
    if (r.yTop <= r.yBottom) break;
    // Rows past the last item are filled too, or deleted items would stay on the screen.
    if (i >= countOf(l)) {
      look::fill(hps, r, back);
      continue;
    }
    const bool sel = isSelected(l, i);
    look::fill(hps, r, sel ? look::systemRgb(SYSCLR_HILITEBACKGROUND) : back);
    const Item &item = l.items[static_cast<size_t>(i)];
    // Taken from the uncut row, so that text in a partly visible bottom row keeps its place
    // instead of moving up.
    const LONG baseline = rowRect(hwnd, l, i).yBottom + fm.lMaxDescender + 1;
    drawText(hps, r.xLeft + kTextIndent, baseline, item.text.data(), static_cast<LONG>(item.text.size()), r,
             sel ? look::systemRgb(SYSCLR_HILITEFOREGROUND) : fore);
    if (l.focused && i == l.cursor)
      look::focusRect(hps, r, sel ? look::systemRgb(SYSCLR_HILITEFOREGROUND) : fore);
  }
}

LONG itemHeightOf(HWND hwnd) {
  MeasureSession m(hwnd);
  const LONG h = m.metrics().lMaxAscender + m.metrics().lMaxDescender + 2;
  // Falls back to 16 when the font metrics come back as zero.
  return h > 2 ? h : 16;
}

MRESULT ListBoxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    const auto l = states().make(hwnd);
    l->itemHeight = itemHeightOf(hwnd);
    // The list box is also the owner, so the bar's WM_VSCROLL messages arrive in this procedure.
    l->scrollBar = WinCreateWindow(hwnd, WC_SCROLLBAR, "", SBS_VERT, 0, 0, 0, 0, hwnd, HWND_TOP, kScrollBarId,
                                   nullptr, nullptr);
    layoutScrollBar(hwnd, *l);  // a list box made at its size gets no WM_SIZE
    return MRFROMLONG(FALSE);
  }
  // Held for the whole message: if the owner answers a notification by destroying the window,
  // WM_DESTROY drops the table's entry, and this pointer keeps the state alive until the handler
  // returns.
  const std::shared_ptr<ListBox> l = states().find(hwnd);
  if (l == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const LONG index = indexOf(mp1);
  switch (msg) {
    case WM_DESTROY:
      states().drop(hwnd);
      return MRFROMLONG(0);
    case WM_PAINT:
      paint(hwnd, *l);
      return MRFROMLONG(0);
    case WM_SIZE:
      layoutScrollBar(hwnd, *l);
      // A taller window shows more rows, so top may have to come down to keep the last page full.
      setTop(hwnd, *l, l->top);
      updateScrollBar(hwnd, *l);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED:
      // The measured height also replaces one set through LM_SETITEMHEIGHT.
      l->itemHeight = itemHeightOf(hwnd);
      updateScrollBar(hwnd, *l);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
      l->focused = SHORT1FROMMP(mp2) != 0;
      redrawItem(hwnd, *l, l->cursor);
      notifyOwner(hwnd, l->focused ? LN_SETFOCUS : LN_KILLFOCUS, MPFROMHWND(hwnd));
      return MRFROMLONG(0);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (WinIsWindowEnabled(hwnd)) click(hwnd, *l, pointOf(mp1), msg == WM_BUTTON1DBLCLK);
      return MRFROMLONG(TRUE);
    case WM_CHAR:
      if (WinIsWindowEnabled(hwnd) && key(hwnd, *l, mp1, mp2)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_VSCROLL: {
      const LONG rows = rowsShown(hwnd, *l);
      switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP:
          setTop(hwnd, *l, l->top - 1);
          break;
        case SB_LINEDOWN:
          setTop(hwnd, *l, l->top + 1);
          break;
        case SB_PAGEUP:
          setTop(hwnd, *l, l->top - rows);
          break;
        case SB_PAGEDOWN:
          setTop(hwnd, *l, l->top + rows);
          break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION:
          // The position is used as an item index, matching the range that updateScrollBar gave
          // the bar.
          setTop(hwnd, *l, SHORT1FROMMP(mp2));
          break;
        default:
          break;
      }
      notifyOwner(hwnd, LN_SCROLL, MPFROMHWND(hwnd));
      return MRFROMLONG(0);
    }
    case LM_QUERYITEMCOUNT:
      return MRFROMLONG(countOf(*l));
    case LM_INSERTITEM:
      return MRFROMLONG(insertItem(hwnd, *l, index, static_cast<const char *>(PVOIDFROMMP(mp2))));
    case LM_DELETEITEM:
      return MRFROMLONG(deleteItem(hwnd, *l, index));
    case LM_DELETEALL:
      l->items.clear();
      l->selected.clear();
      l->top = l->cursor = 0;
      updateScrollBar(hwnd, *l);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
      const bool on = LONGFROMMP(mp2) != 0;
      bool changed = false;
      // LIT_NONE with a zero mp2 clears the selection; any other index outside the list answers
      // FALSE.
      if (index == LIT_NONE && !on) {
        changed = deselectAll(hwnd, *l);
      } else if (index < 0 || index >= countOf(*l)) {
        return MRFROMLONG(FALSE);
      } else {
        changed = select(hwnd, *l, index, on);
      }
      if (changed) notifySelect(hwnd);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
      // Looks strictly after index: with {2, 5} selected, LIT_FIRST gives 2, then 2 gives 5 and 5
      // gives LIT_NONE, so a program walks the selection by passing each answer back.
      auto it = index == LIT_FIRST ? l->selected.begin() : l->selected.upper_bound(index);
      return MRFROMLONG(it == l->selected.end() ? LIT_NONE : *it);
    }
    case LM_SETITEMHANDLE:
      if (index < 0 || index >= countOf(*l)) return MRFROMLONG(FALSE);
      l->items[static_cast<size_t>(index)].handle = reinterpret_cast<uintptr_t>(mp2);
      return MRFROMLONG(TRUE);
    case LM_QUERYITEMHANDLE:
      if (index < 0 || index >= countOf(*l)) return MRFROMLONG(0);
      return reinterpret_cast<MRESULT>(l->items[static_cast<size_t>(index)].handle);
    case LM_SETITEMTEXT:
      if (index < 0 || index >= countOf(*l)) return MRFROMLONG(FALSE);
      l->items[static_cast<size_t>(index)].text =
          mp2 != nullptr ? static_cast<const char *>(PVOIDFROMMP(mp2)) : "";
      redrawItem(hwnd, *l, index);
      return MRFROMLONG(TRUE);
    case LM_QUERYITEMTEXTLENGTH:
      if (index < 0 || index >= countOf(*l)) return MRFROMLONG(LIT_ERROR);
      return MRFROMLONG(static_cast<LONG>(l->items[static_cast<size_t>(index)].text.size()));
    case LM_QUERYITEMTEXT: {
      char *buffer = static_cast<char *>(PVOIDFROMMP(mp2));
      const LONG size = static_cast<SHORT>(SHORT2FROMMP(mp1));
      if (index < 0 || index >= countOf(*l) || buffer == nullptr || size <= 0) return MRFROMLONG(0);
      const std::string &t = l->items[static_cast<size_t>(index)].text;
      // The size includes the terminating zero: "Hello" with size 4 gives "Hel" and answers 3.
      const size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
      t.copy(buffer, n);
      buffer[n] = '\0';
      return MRFROMLONG(static_cast<LONG>(n));
    }
    case LM_SETTOPINDEX:
      // Index 0 is accepted even for an empty list. setTop may settle on a lower top than asked
      // for, and the answer is still TRUE.
      if (index < 0 || index >= std::max<LONG>(1, countOf(*l))) return MRFROMLONG(FALSE);
      setTop(hwnd, *l, index);
      return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX:
      return MRFROMLONG(countOf(*l) == 0 ? LIT_NONE : l->top);
    case LM_SETITEMHEIGHT:
      l->itemHeight = std::max<LONG>(1, LONGFROMMP(mp1));
      updateScrollBar(hwnd, *l);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace controls

// CS_CLIPCHILDREN keeps the list's own painting off the scroll bar child.
WindowClass listBoxClass() {
  return WindowClass{WC_LISTBOX, controls::ListBoxWndProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 4};
}

}  // namespace qn
