// WC_COMBOBOX as a drop-down list (CBS_DROPDOWNLIST; the other styles look
// and act the same here): an entry field child (CBID_EDIT) at the top that
// shows the selected item, a drop button beside it, and a list box child
// (CBID_LIST) below, inside the combo box's own rectangle. The list shows
// while it is open; whoever owns the combo box grows it to make room when
// told CBN_SHOWLIST. Closed, the list child keeps the height of one item.
//
// It opens by a click on the entry or the button and by Alt+Down, and
// closes on a choice from the list, a click elsewhere, Enter or Esc; the
// Up and Down keys choose the item before or after. The LM_ messages go to
// the list. The owner hears CBN_SHOWLIST when the list opens and
// CBN_EFCHANGE whenever the selection changes, also by LM_SELECTITEM.
#include <algorithm>

#include "builtin_classes.h"
#include "control_support.h"

namespace qn {
namespace controls {
namespace {

struct ComboBox {
  HWND entry = NULLHANDLE;
  HWND list = NULLHANDLE;
  LONG entryHeight = 20;
  LONG itemHeight = 16;
  bool open = false;
};

ControlStateTable<ComboBox> &states() {
  static ControlStateTable<ComboBox> table;
  return table;
}

PFNWP entryProc = nullptr;  // the entry field class's procedure, under the combo's subclass

LONG buttonWidth() { return WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL); }

void layout(HWND hwnd, const ComboBox &c) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  const LONG entryY = r.yTop - c.entryHeight;
  WinSetWindowPos(c.entry, NULLHANDLE, 0, entryY, std::max<LONG>(0, r.xRight - buttonWidth()), c.entryHeight,
                  SWP_MOVE | SWP_SIZE | SWP_SHOW);
  if (c.open)
    WinSetWindowPos(c.list, NULLHANDLE, 0, 0, r.xRight, std::max<LONG>(0, entryY), SWP_MOVE | SWP_SIZE);
  else
    WinSetWindowPos(c.list, NULLHANDLE, 0, entryY - c.itemHeight, r.xRight, c.itemHeight,
                    SWP_MOVE | SWP_SIZE);
  RECTL button{r.xRight - buttonWidth(), entryY, r.xRight, r.yTop};
  WinInvalidateRect(hwnd, &button, FALSE);
}

void showSelection(HWND hwnd, const ComboBox &c) {
  const LONG i = LONGFROMMR(WinSendMsg(c.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
  char text[256] = {};
  if (i >= 0) WinSendMsg(c.list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
  WinSetWindowText(c.entry, text);
  (void)hwnd;
}

void showList(HWND hwnd, ComboBox &c, bool open) {
  if (c.open == open) return;
  c.open = open;
  if (open) {
    notifyOwner(hwnd, CBN_SHOWLIST, MPFROMHWND(hwnd));
    layout(hwnd, c);
    WinShowWindow(c.list, TRUE);
    WinSetCapture(HWND_DESKTOP, hwnd);
  } else {
    WinShowWindow(c.list, FALSE);
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    layout(hwnd, c);
  }
}

void step(ComboBox &c, LONG delta) {
  const LONG count = LONGFROMMR(WinSendMsg(c.list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  if (count == 0) return;
  const LONG now = LONGFROMMR(WinSendMsg(c.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
  const LONG to = std::clamp<LONG>(now < 0 ? 0 : now + delta, 0, count - 1);
  if (to != now) WinSendMsg(c.list, LM_SELECTITEM, MPFROMSHORT(to), MPFROMLONG(TRUE));
}

bool key(HWND hwnd, ComboBox &c, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return false;
  switch (SHORT2FROMMP(mp2)) {
    case VK_DOWN:
      if (flags & KC_ALT)
        showList(hwnd, c, !c.open);
      else
        step(c, 1);
      return true;
    case VK_UP:
      step(c, -1);
      return true;
    case VK_NEWLINE:
    case VK_ENTER:
    case VK_ESC:
      if (!c.open) return false;
      showList(hwnd, c, false);
      return true;
    default:
      return false;
  }
}

// A press while the list is open (the combo box holds the pointer): on the
// list it chooses and closes, on the list's scroll bar it scrolls, anywhere
// else it closes.
void pressWhileOpen(HWND hwnd, ComboBox &c, MPARAM mp1, MPARAM mp2) {
  POINTL p = pointOf(mp1);
  const HWND under = WinWindowFromPoint(hwnd, &p, TRUE);
  if (under == c.list || (under != NULLHANDLE && WinQueryWindow(under, QW_PARENT) == c.list)) {
    POINTL local = pointOf(mp1);
    WinMapWindowPoints(hwnd, under, &local, 1);
    WinSendMsg(under, WM_BUTTON1DOWN, MPFROM2SHORT(local.x, local.y), mp2);
    if (under == c.list) {
      showList(hwnd, c, false);
    } else {
      WinSendMsg(under, WM_BUTTON1UP, MPFROM2SHORT(local.x, local.y), mp2);
      WinSetCapture(HWND_DESKTOP, hwnd);
    }
    return;
  }
  showList(hwnd, c, false);
}

// The entry child: a press opens or closes the list, the keys are the combo box's.
MRESULT EntrySubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const HWND combo = WinQueryWindow(hwnd, QW_PARENT);
  if (const std::shared_ptr<ComboBox> c = states().find(combo)) {
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
      if (WinIsWindowEnabled(combo)) {
        WinSetFocus(HWND_DESKTOP, hwnd);
        showList(combo, *c, !c->open);
      }
      return MRFROMLONG(TRUE);
    }
    if (msg == WM_CHAR && key(combo, *c, mp1, mp2)) return MRFROMLONG(TRUE);
  }
  return entryProc != nullptr ? entryProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void paint(HWND hwnd, const ComboBox &c) {
  PaintSession ps(hwnd);
  if (ps.hps() == NULLHANDLE) return;
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  const look::Palette palette = look::paletteOf(hwnd);
  const RECTL button{r.xRight - buttonWidth(), r.yTop - c.entryHeight, r.xRight, r.yTop};
  buttonFace(ps.hps(), button, palette, c.open ? look::Edge::Sunken : look::Edge::Raised);
  arrowGlyph(ps.hps(), button, Direction::Down,
             WinIsWindowEnabled(hwnd) ? palette.text : palette.disabledText);
}

MRESULT ComboBoxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    const auto c = states().make(hwnd);
    {
      MeasureSession m(hwnd);
      const LONG text = m.metrics().lMaxAscender + m.metrics().lMaxDescender;
      if (text > 0) {
        c->entryHeight = text + 8;
        c->itemHeight = text + 2;
      }
    }
    ENTRYFDATA efd{sizeof(ENTRYFDATA), 255, 0, 0};
    c->entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, "", ES_MARGIN | ES_READONLY, 0, 0, 0, 0, hwnd, HWND_TOP,
                               CBID_EDIT, &efd, nullptr);
    c->list =
        WinCreateWindow(hwnd, WC_LISTBOX, "", 0, 0, 0, 0, 0, hwnd, HWND_TOP, CBID_LIST, nullptr, nullptr);
    WinSendMsg(c->list, LM_SETITEMHEIGHT, MPFROMLONG(c->itemHeight), MPVOID);
    const PFNWP previous = WinSubclassWindow(c->entry, EntrySubclassProc);
    if (entryProc == nullptr) entryProc = previous;
    return MRFROMLONG(FALSE);
  }
  const std::shared_ptr<ComboBox> c = states().find(hwnd);
  if (c == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      states().drop(hwnd);
      return MRFROMLONG(0);
    case WM_PAINT:
      paint(hwnd, *c);
      return MRFROMLONG(0);
    case WM_SIZE:
      layout(hwnd, *c);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_ENABLE:
      WinEnableWindow(c->entry, LONGFROMMP(mp1) != 0);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED:
      WinInvalidateRect(hwnd, nullptr, TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (c->open)
        pressWhileOpen(hwnd, *c, mp1, mp2);
      else if (WinIsWindowEnabled(hwnd))
        showList(hwnd, *c, true);
      return MRFROMLONG(TRUE);
    case WM_CHAR:
      if (key(hwnd, *c, mp1, mp2)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == CBID_LIST && SHORT2FROMMP(mp1) == LN_SELECT) {
        showSelection(hwnd, *c);
        notifyOwner(hwnd, CBN_EFCHANGE, MPFROMHWND(hwnd));
      }
      return MRFROMLONG(0);
    case CBM_SHOWLIST:
      showList(hwnd, *c, LONGFROMMP(mp1) != 0);
      return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING:
      return MRFROMLONG(c->open ? TRUE : FALSE);
    case CBM_HILITE:
      return MRFROMLONG(FALSE);
    case WM_SETTEXT:
    case WM_QUERYTEXT:
    case WM_QUERYTEXTLENGTH:
      return WinSendMsg(c->entry, msg, mp1, mp2);
    default:
      if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) {
        const MRESULT result = WinSendMsg(c->list, msg, mp1, mp2);
        // A deleted or replaced item may have been the one shown.
        if (msg == LM_DELETEITEM || msg == LM_DELETEALL || msg == LM_SETITEMTEXT) showSelection(hwnd, *c);
        return result;
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace controls

WindowClass comboBoxClass() {
  return WindowClass{WC_COMBOBOX, controls::ComboBoxWndProc, CS_CLIPCHILDREN, 4};
}

}  // namespace qn
