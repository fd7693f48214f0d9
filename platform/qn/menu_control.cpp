// WC_MENU: the menu bar of a frame (WinCreateMenu, id FID_MENU) and the
// pull-down menus that hang from its entries and from each other.
//
// A menu window holds items (MENUITEM plus text); an item with MIS_SUBMENU
// carries the pull-down it opens. A pull-down is made as a child of the
// window holding its item, owned by it; while it is open it is lifted onto
// the desktop, above every other window, and put back when it closes.
//
// Menu mode belongs to the menu bar (the window with no menu for an
// owner): it holds the pointer and the keyboard focus while a pull-down is
// open or an entry is selected. It starts with a press on an entry, with
// MM_STARTMENUMODE, with SC_APPMENU, or with F10 or a lone Alt that no
// window answered (WinDefWindowProc); the arrows move, Enter chooses, Esc
// closes one level, a press outside every open menu closes all.
//
// How a choice travels: the window holding the chosen item posts
// WM_COMMAND (id, CMDSRC_MENU, TRUE when chosen by the pointer) to its
// owner. Every menu window that gets a WM_COMMAND sends it on to its own
// owner, so the message climbs pull-down by pull-down through the menu bar
// to the frame (which hands it to its client): each owner on the way, and
// whatever subclasses it, sees the one message once. A window acting on
// the command should act only where the chain passes the owner it is
// responsible for (for a cascaded item, say, the owner of the pull-down
// holding its menu), else the command is seen by each owner above too.
//
// An entry with MIS_FLUSHRIGHT (a help menu, say) and those after it are
// laid out, painted and hit at the right end of the bar; the keyboard still
// walks the entries in their order.
//
// WM_INITMENU (entry id, pull-down) goes to the owner of the window holding
// the entry before its pull-down opens; WM_MENUSELECT (id, TRUE when chosen;
// the window holding it) to the same owner when the selection moves and
// when an item is chosen.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "builtin_classes.h"
#include "control_support.h"

namespace qn {
namespace controls {
namespace {

struct Item {
  MENUITEM mi{};
  std::string text;
  LONG width = -1;  // of the text in pels, measured on first need
};

struct Menu {
  std::vector<Item> items;
  // Where the first item of each id is, kept while items are only appended
  // (made again by the next append after an insertion or a deletion; until
  // then a lookup walks the items), so that filling a long menu and setting
  // its items' attributes stays linear.
  std::unordered_map<USHORT, LONG> positions;
  bool positionsValid = true;
  LONG selected = -1;     // index of the highlighted item, -1 for none
  HWND bar = NULLHANDLE;  // for an open pull-down: the menu bar whose menu mode shows it

  // Menu mode, on the menu bar only.
  bool active = false;
  bool byPointer = false;  // the last action in menu mode came from the pointer
  std::vector<HWND> open;  // the open pull-downs, outermost first
  HWND focusSave = NULLHANDLE;
  bool ending = false;
};

ControlStateTable<Menu> &states() {
  static ControlStateTable<Menu> table;
  return table;
}

constexpr LONG kBarPad = 8;        // left and right of a bar entry's text
constexpr LONG kMarkColumn = 18;   // left of a pull-down item's text: the check mark
constexpr LONG kArrowColumn = 16;  // right of it: the cascade arrow
constexpr LONG kSeparatorHeight = 6;

bool isBarWindow(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID) == FID_MENU; }

bool isSeparator(const Item &it) { return (it.mi.afStyle & MIS_SEPARATOR) != 0; }
bool isDisabled(const Item &it) { return (it.mi.afAttribute & MIA_DISABLED) != 0; }
bool selectable(const Item &it) { return !isSeparator(it) && !(it.mi.afStyle & MIS_STATIC); }
HWND subMenuOf(const Item &it) {
  return (it.mi.afStyle & MIS_SUBMENU) && WinIsWindow(0, it.mi.hwndSubMenu) ? it.mi.hwndSubMenu : NULLHANDLE;
}

LONG indexOf(const Menu &m, USHORT id) {
  if (m.positionsValid) {
    const auto at = m.positions.find(id);
    return at != m.positions.end() ? at->second : -1;
  }
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i].mi.id == id) return static_cast<LONG>(i);
  return -1;
}

void appendPosition(Menu &m) {
  if (!m.positionsValid) {
    m.positions.clear();
    for (size_t i = 0; i + 1 < m.items.size(); ++i)
      m.positions.emplace(m.items[i].mi.id, static_cast<LONG>(i));
    m.positionsValid = true;
  }
  m.positions.emplace(m.items.back().mi.id, static_cast<LONG>(m.items.size() - 1));
}

// ---- geometry ------------------------------------------------------------------

LONG itemHeight(HWND hwnd) {
  MeasureSession m(hwnd);
  const LONG text = m.metrics().lMaxAscender + m.metrics().lMaxDescender;
  return std::max<LONG>(text + 4, 12);
}

void measure(HWND hwnd, Menu &m) {
  bool missing = false;
  for (const Item &it : m.items) missing = missing || it.width < 0;
  if (!missing) return;
  MeasureSession s(hwnd);
  for (Item &it : m.items)
    if (it.width < 0)
      it.width =
          it.text.empty() ? 0 : look::textWidth(s.hps(), static_cast<LONG>(it.text.size()), it.text.data());
}

// A pull-down is as wide as its widest text with the mark and arrow
// columns, but never wider than the screen: a longer text is cut at its
// right edge (measure first).
LONG pullDownWidth(const Menu &m) {
  LONG width = 0;
  for (const Item &it : m.items) width = std::max(width, it.width);
  const LONG screen = std::max<LONG>(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 2 * kMarkColumn);
  return std::min<LONG>(std::min<LONG>(width, kMaxPosition) + kMarkColumn + kArrowColumn + 4, screen);
}

// Rectangles of every item in the coordinates of a window of size r; for a
// bar a row from the left, the entries from the first MIS_FLUSHRIGHT one on
// moved to the right end (never over those left of them); for a pull-down a
// column from the top.
std::vector<RECTL> layoutOf(HWND hwnd, Menu &m, const RECTL &r) {
  measure(hwnd, m);
  std::vector<RECTL> out;
  out.reserve(m.items.size());
  const LONG h = itemHeight(hwnd);
  const LONG cy = r.yTop;
  if (isBarWindow(hwnd)) {
    LONG x = 0;
    size_t right = m.items.size();
    for (size_t i = 0; i < m.items.size(); ++i) {
      const Item &it = m.items[i];
      if ((it.mi.afStyle & MIS_FLUSHRIGHT) && right == m.items.size()) right = i;
      const LONG w = isSeparator(it) ? kSeparatorHeight : it.width + 2 * kBarPad;
      out.push_back(RECTL{x, 0, std::min<LONG>(x + w, kMaxPosition), cy});
      x = std::min<LONG>(x + w, kMaxPosition);
    }
    if (right < out.size()) {
      const LONG shift = std::max<LONG>(r.xRight - x, 0);
      for (size_t i = right; i < out.size(); ++i) {
        out[i].xLeft = std::min<LONG>(out[i].xLeft + shift, kMaxPosition);
        out[i].xRight = std::min<LONG>(out[i].xRight + shift, kMaxPosition);
      }
    }
    return out;
  }
  const LONG width = pullDownWidth(m);
  LONG top = cy - 2;
  for (const Item &it : m.items) {
    const LONG ih = isSeparator(it) ? kSeparatorHeight : h;
    out.push_back(RECTL{2, top - ih, width - 2, top});
    top = std::max<LONG>(top - ih, kMinPosition);
  }
  return out;
}

// The size a pull-down takes to show all its items.
SIZEL pullDownSize(HWND hwnd, Menu &m) {
  measure(hwnd, m);
  int64_t height = 4;
  const LONG h = itemHeight(hwnd);
  for (const Item &it : m.items) height += isSeparator(it) ? kSeparatorHeight : h;
  return SIZEL{pullDownWidth(m), static_cast<LONG>(std::min<int64_t>(height, kMaxPosition))};
}

RECTL windowRect(HWND hwnd) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  return r;
}

// The item under a point given in hwnd's coordinates, -1 for none.
LONG itemAt(HWND hwnd, Menu &m, POINTL p) {
  const RECTL r = windowRect(hwnd);
  if (!contains(r, p)) return -1;
  const std::vector<RECTL> rects = layoutOf(hwnd, m, r);
  for (size_t i = 0; i < rects.size(); ++i)
    if (contains(rects[i], p)) return static_cast<LONG>(i);
  return -1;
}

// ---- painting --------------------------------------------------------------------

void paintMenu(HWND hwnd, Menu &m) {
  PaintSession ps(hwnd);
  if (ps.hps() == NULLHANDLE) return;
  const HPS hps = ps.hps();
  const RECTL r = windowRect(hwnd);
  const look::Palette palette = look::paletteOf(hwnd);
  const uint32_t back = colorOf(hwnd, PP_MENUBACKGROUNDCOLOR, SYSCLR_MENU);
  const uint32_t fore = colorOf(hwnd, PP_MENUFOREGROUNDCOLOR, SYSCLR_MENUTEXT);
  const uint32_t hiliteBack = look::systemRgb(SYSCLR_HILITEBACKGROUND);
  const uint32_t hiliteFore = look::systemRgb(SYSCLR_HILITEFOREGROUND);
  const bool bar = isBarWindow(hwnd);
  look::fill(hps, r, back);
  if (bar) {
    look::fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, palette.dark);
  } else {
    look::outline(hps, r, palette.outline);
    look::bevel(hps, inset(r, 1), palette, look::Edge::Raised);
  }
  const std::vector<RECTL> rects = layoutOf(hwnd, m, r);
  const FONTMETRICS &fm = ps.metrics();
  const LONG textHeight = fm.lMaxAscender + fm.lMaxDescender;
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECTL &ir = rects[i];
    if (ir.yTop < ps.area().yBottom || ir.yBottom > ps.area().yTop) continue;
    const Item &it = m.items[i];
    if (isSeparator(it)) {
      const LONG y = ir.yBottom + heightOf(ir) / 2;
      if (!bar) {
        look::fill(hps, RECTL{ir.xLeft + 2, y, ir.xRight - 2, y + 1}, palette.dark);
        look::fill(hps, RECTL{ir.xLeft + 2, y - 1, ir.xRight - 2, y}, palette.light);
      }
      continue;
    }
    const bool hilite = static_cast<LONG>(i) == m.selected && (!bar || m.active);
    if (hilite) look::fill(hps, ir, hiliteBack);
    const uint32_t ink = isDisabled(it) ? palette.disabledText : hilite ? hiliteFore : fore;
    const LONG baseline = ir.yBottom + (heightOf(ir) - textHeight) / 2 + fm.lMaxDescender;
    const LONG x = bar ? ir.xLeft + kBarPad : ir.xLeft + kMarkColumn;
    const RECTL textClip = bar ? ir : RECTL{ir.xLeft, ir.yBottom, ir.xRight - kArrowColumn, ir.yTop};
    drawText(hps, x, baseline, it.text.data(), static_cast<LONG>(it.text.size()), textClip, ink);
    if (bar) continue;
    if (it.mi.afAttribute & MIA_CHECKED) {
      const LONG side = std::min<LONG>(look::kIndicatorSide, heightOf(ir));
      const LONG y0 = ir.yBottom + (heightOf(ir) - side) / 2;
      look::checkMark(hps, RECTL{ir.xLeft + 2, y0, ir.xLeft + 2 + side, y0 + side}, ink);
    }
    if (it.mi.afStyle & MIS_SUBMENU)
      arrowGlyph(hps, RECTL{ir.xRight - kArrowColumn, ir.yBottom + 2, ir.xRight - 4, ir.yTop - 2},
                 Direction::Right, ink);
  }
}

void repaint(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// ---- the items ------------------------------------------------------------------

// Where an item with this id is: the window holding it and its index there.
struct Found {
  HWND hwnd = NULLHANDLE;
  std::shared_ptr<Menu> menu;
  LONG index = -1;
};

Found find(HWND hwnd, USHORT id, bool search, int depth = 0) {
  const std::shared_ptr<Menu> m = states().find(hwnd);
  if (m == nullptr) return {};
  const LONG i = indexOf(*m, id);
  if (i >= 0) return Found{hwnd, m, i};
  if (!search || depth > 64) return {};
  for (const Item &it : m->items)
    if (const HWND sub = subMenuOf(it)) {
      Found f = find(sub, id, true, depth + 1);
      if (f.menu) return f;
    }
  return {};
}

// An open pull-down that changed size takes its new size.
void refit(HWND hwnd, Menu &m) {
  repaint(hwnd);
  if (m.bar == NULLHANDLE) return;
  const SIZEL size = pullDownSize(hwnd, m);
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  WinSetWindowPos(hwnd, NULLHANDLE, swp.x, swp.y + swp.cy - size.cy, size.cx, size.cy, SWP_MOVE | SWP_SIZE);
}

// ---- menu mode ------------------------------------------------------------------

void sendToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (const HWND owner = WinQueryWindow(hwnd, QW_OWNER)) WinSendMsg(owner, msg, mp1, mp2);
}

void select(HWND hwnd, Menu &m, LONG index) {
  if (m.selected == index) return;
  m.selected = index;
  repaint(hwnd);
  if (index >= 0 && index < static_cast<LONG>(m.items.size()))
    sendToOwner(hwnd, WM_MENUSELECT, MPFROM2SHORT(m.items[index].mi.id, FALSE), MPFROMHWND(hwnd));
}

// Closes the open pull-downs from level `from` on (0: all of them); put
// back under their holders unless those are being destroyed.
enum class PutBack : bool { No = false, Yes = true };
void closeFrom(Menu &bar, size_t from, PutBack putBack = PutBack::Yes) {
  while (bar.open.size() > from) {
    const HWND p = bar.open.back();
    bar.open.pop_back();
    if (const std::shared_ptr<Menu> pm = states().find(p)) {
      pm->selected = -1;
      pm->bar = NULLHANDLE;
    }
    WinShowWindow(p, FALSE);
    const HWND owner = WinQueryWindow(p, QW_OWNER);
    if (owner != NULLHANDLE && putBack == PutBack::Yes) WinSetParent(p, owner, FALSE);
  }
}

void endMenuMode(HWND barHwnd, Menu &bar) {
  if (!bar.active || bar.ending) return;
  bar.ending = true;
  closeFrom(bar, 0);
  bar.active = false;
  bar.selected = -1;
  repaint(barHwnd);
  if (WinQueryCapture(HWND_DESKTOP) == barHwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (WinQueryFocus(HWND_DESKTOP) == barHwnd) {
    const HWND back = WinIsWindow(0, bar.focusSave) ? bar.focusSave : WinQueryWindow(barHwnd, QW_OWNER);
    WinSetFocus(HWND_DESKTOP, back);
  }
  bar.focusSave = NULLHANDLE;
  bar.ending = false;
}

void startMenuMode(HWND barHwnd, Menu &bar) {
  if (bar.active) return;
  bar.active = true;
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  bar.focusSave = focus != barHwnd ? focus : NULLHANDLE;
  WinSetFocus(HWND_DESKTOP, barHwnd);
  WinSetCapture(HWND_DESKTOP, barHwnd);
}

// The window of level k of menu mode: 0 the bar, then the open pull-downs.
HWND levelWindow(HWND barHwnd, const Menu &bar, size_t k) { return k == 0 ? barHwnd : bar.open[k - 1]; }

// Opens the pull-down of the selected item of level k (closing deeper ones).
void openSelected(HWND barHwnd, Menu &bar, size_t k, bool selectFirst) {
  closeFrom(bar, k);
  const HWND holder = levelWindow(barHwnd, bar, k);
  const std::shared_ptr<Menu> hm = k == 0 ? nullptr : states().find(holder);
  Menu &h = k == 0 ? bar : *hm;
  if (h.selected < 0 || h.selected >= static_cast<LONG>(h.items.size())) return;
  const Item &it = h.items[h.selected];
  const HWND sub = subMenuOf(it);
  if (sub == NULLHANDLE || isDisabled(it)) return;
  sendToOwner(holder, WM_INITMENU, MPFROMSHORT(it.mi.id), MPFROMHWND(sub));
  const std::shared_ptr<Menu> sm = states().find(sub);
  if (sm == nullptr || !bar.active) return;
  // WM_INITMENU may have changed the holder's items: find the entry again.
  const RECTL hr = windowRect(holder);
  const std::vector<RECTL> rects = layoutOf(holder, h, hr);
  if (h.selected < 0 || h.selected >= static_cast<LONG>(rects.size())) return;
  RECTL er = rects[h.selected];
  WinMapWindowPoints(holder, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&er), 2);
  const SIZEL size = pullDownSize(sub, *sm);
  const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG x = k == 0 ? er.xLeft : er.xRight;
  LONG top = k == 0 ? er.yBottom : er.yTop + 2;
  if (x + size.cx > cxScreen) x = k == 0 ? cxScreen - size.cx : er.xLeft - size.cx;
  x = std::max<LONG>(x, 0);
  if (top - size.cy < 0) top = std::min<LONG>(size.cy, k == 0 ? er.yBottom : kMaxPosition);
  sm->bar = barHwnd;
  sm->selected = -1;
  if (selectFirst)
    for (size_t i = 0; i < sm->items.size(); ++i)
      if (selectable(sm->items[i])) {
        sm->selected = static_cast<LONG>(i);
        break;
      }
  WinSetParent(sub, HWND_DESKTOP, FALSE);
  WinSetWindowPos(sub, HWND_TOP, x, top - size.cy, size.cx, size.cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  bar.open.push_back(sub);
}

// The chosen item of window hwnd: menu mode ends, then the command leaves.
void choose(HWND barHwnd, Menu &bar, HWND hwnd, const Item &it) {
  const USHORT id = it.mi.id;
  const bool byPointer = bar.byPointer;
  endMenuMode(barHwnd, bar);
  sendToOwner(hwnd, WM_MENUSELECT, MPFROM2SHORT(id, TRUE), MPFROMHWND(hwnd));
  if (const HWND owner = WinQueryWindow(hwnd, QW_OWNER))
    WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, byPointer ? TRUE : FALSE));
}

// The selected item of level k acted on (Enter, a release over it).
void activate(HWND barHwnd, Menu &bar, size_t k, bool selectFirst) {
  const HWND hwnd = levelWindow(barHwnd, bar, k);
  const std::shared_ptr<Menu> hm = k == 0 ? nullptr : states().find(hwnd);
  Menu &h = k == 0 ? bar : *hm;
  if (h.selected < 0 || h.selected >= static_cast<LONG>(h.items.size())) return;
  const Item it = h.items[h.selected];
  if (!selectable(it) || isDisabled(it)) return;
  if (subMenuOf(it) != NULLHANDLE)
    openSelected(barHwnd, bar, k, selectFirst);
  else
    choose(barHwnd, bar, hwnd, it);
}

// Where a screen point is in menu mode: the deepest level whose window
// holds it, and the item there (-1 none); level -1 outside them all.
struct Hit {
  LONG level = -1;
  LONG index = -1;
};

Hit hitTest(HWND barHwnd, Menu &bar, POINTL screen) {
  for (size_t k = bar.open.size() + 1; k-- > 0;) {
    const HWND w = levelWindow(barHwnd, bar, k);
    const std::shared_ptr<Menu> m = k == 0 ? nullptr : states().find(w);
    if (k > 0 && m == nullptr) continue;
    POINTL p = screen;
    WinMapWindowPoints(HWND_DESKTOP, w, &p, 1);
    if (!contains(windowRect(w), p)) continue;
    return Hit{static_cast<LONG>(k), itemAt(w, k == 0 ? bar : *m, p)};
  }
  return {};
}

Menu &levelMenu(Menu &bar, std::shared_ptr<Menu> &keep, HWND w, size_t k) {
  if (k == 0) return bar;
  keep = states().find(w);
  return *keep;
}

void pointer(HWND barHwnd, Menu &bar, ULONG msg, MPARAM mp1) {
  POINTL screen = pointOf(mp1);
  WinMapWindowPoints(barHwnd, HWND_DESKTOP, &screen, 1);
  const Hit hit = hitTest(barHwnd, bar, screen);
  const bool press =
      msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN || msg == WM_BUTTON1DBLCLK;
  bar.byPointer = true;
  if (hit.level < 0) {
    if (press) endMenuMode(barHwnd, bar);
    return;
  }
  const size_t k = static_cast<size_t>(hit.level);
  const HWND w = levelWindow(barHwnd, bar, k);
  std::shared_ptr<Menu> keep;
  Menu &m = levelMenu(bar, keep, w, k);
  if (hit.index < 0) return;
  const Item &it = m.items[hit.index];
  if (press && k == 0 && hit.index == bar.selected && !bar.open.empty()) {
    endMenuMode(barHwnd, bar);
    return;
  }
  if (msg == WM_MOUSEMOVE || press) {
    if (m.selected != hit.index || press) {
      select(w, m, selectable(it) ? hit.index : -1);
      // Over the bar, a pull-down opens only once one is open or on a press.
      if (k > 0 || press || !bar.open.empty()) openSelected(barHwnd, bar, k, false);
    }
    return;
  }
  if (msg == WM_BUTTON1UP && m.selected == hit.index && subMenuOf(it) == NULLHANDLE)
    activate(barHwnd, bar, k, false);
}

// The next selectable item of m from `from` in steps of `step`, wrapping.
LONG nextSelectable(const Menu &m, LONG from, LONG step) {
  const LONG n = static_cast<LONG>(m.items.size());
  if (n == 0) return -1;
  LONG i = from;
  for (LONG tries = 0; tries < n; ++tries) {
    i = ((i + step) % n + n) % n;
    if (selectable(m.items[i])) return i;
  }
  return -1;
}

void moveInBar(HWND barHwnd, Menu &bar, LONG step) {
  const bool reopen = !bar.open.empty();
  closeFrom(bar, 0);
  select(barHwnd, bar, nextSelectable(bar, bar.selected < 0 ? (step > 0 ? -1 : 0) : bar.selected, step));
  if (reopen) openSelected(barHwnd, bar, 0, true);
}

bool key(HWND barHwnd, Menu &bar, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  if (!(flags & KC_VIRTUALKEY)) return bar.active;
  const USHORT vk = SHORT2FROMMP(mp2);
  if (flags & KC_KEYUP) {
    if (vk == VK_ALT && (flags & KC_LONEKEY)) endMenuMode(barHwnd, bar);
    return true;
  }
  bar.byPointer = false;
  const size_t k = bar.open.size();  // the deepest level
  const HWND w = levelWindow(barHwnd, bar, k);
  std::shared_ptr<Menu> keep;
  Menu &m = levelMenu(bar, keep, w, k);
  switch (vk) {
    case VK_LEFT:
      if (k >= 2)
        closeFrom(bar, k - 1);
      else
        moveInBar(barHwnd, bar, -1);
      break;
    case VK_RIGHT:
      if (k >= 1 && m.selected >= 0 && subMenuOf(m.items[m.selected]) != NULLHANDLE)
        openSelected(barHwnd, bar, k, true);
      else
        moveInBar(barHwnd, bar, 1);
      break;
    case VK_DOWN:
      if (k == 0)
        activate(barHwnd, bar, 0, true);
      else
        select(w, m, nextSelectable(m, m.selected, 1));
      break;
    case VK_UP:
      if (k > 0) select(w, m, nextSelectable(m, m.selected < 0 ? 0 : m.selected, -1));
      break;
    case VK_ENTER:
    case VK_NEWLINE:
      activate(barHwnd, bar, k, true);
      break;
    case VK_ESC:
      if (k == 0)
        endMenuMode(barHwnd, bar);
      else
        closeFrom(bar, k - 1);
      break;
    case VK_F10:
      endMenuMode(barHwnd, bar);
      break;
    // Alt ends menu mode when it is released alone (above), as it started it.
    default:
      break;
  }
  return true;
}

// The menu bar whose menu mode shows this pull-down, or null.
std::shared_ptr<Menu> barOf(const Menu &m) { return m.bar != NULLHANDLE ? states().find(m.bar) : nullptr; }

// ---- messages ----------------------------------------------------------------------

MRESULT itemMessage(HWND hwnd, Menu &m, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const USHORT id = SHORT1FROMMP(mp1);
  const bool search = SHORT2FROMMP(mp1) != 0;
  switch (msg) {
    case MM_INSERTITEM: {
      const auto *mi = static_cast<const MENUITEM *>(PVOIDFROMMP(mp1));
      if (mi == nullptr) return MRFROMLONG(MIT_ERROR);
      Item it;
      it.mi = *mi;
      if (const char *text = static_cast<const char *>(PVOIDFROMMP(mp2)); text && (mi->afStyle & MIS_TEXT))
        it.text = text;
      const LONG n = static_cast<LONG>(m.items.size());
      const LONG at = mi->iPosition < 0 || mi->iPosition > n ? n : mi->iPosition;
      it.mi.iPosition = static_cast<SHORT>(std::min<LONG>(at, 0x7FFF));
      m.items.insert(m.items.begin() + at, std::move(it));
      if (at == n)
        appendPosition(m);
      else
        m.positionsValid = false;
      if (m.selected >= at) ++m.selected;
      refit(hwnd, m);
      return MRFROMLONG(at);
    }
    case MM_DELETEITEM:
    case MM_REMOVEITEM: {
      Found f = find(hwnd, id, search);
      if (!f.menu) return MRFROMLONG(static_cast<LONG>(m.items.size()));
      const HWND sub = subMenuOf(f.menu->items[f.index]);
      if (f.menu->selected == f.index)
        f.menu->selected = -1;
      else if (f.menu->selected > f.index)
        --f.menu->selected;
      f.menu->items.erase(f.menu->items.begin() + f.index);
      f.menu->positionsValid = false;
      if (sub != NULLHANDLE) {
        // An open pull-down closes with everything below it before it goes.
        const std::shared_ptr<Menu> sm = states().find(sub);
        if (const std::shared_ptr<Menu> bar = sm ? barOf(*sm) : nullptr) {
          auto at = std::find(bar->open.begin(), bar->open.end(), sub);
          if (at != bar->open.end()) closeFrom(*bar, static_cast<size_t>(at - bar->open.begin()));
        }
        if (msg == MM_DELETEITEM) WinDestroyWindow(sub);
      }
      refit(f.hwnd, *f.menu);
      return MRFROMLONG(static_cast<LONG>(f.menu->items.size()));
    }
    case MM_QUERYITEM: {
      auto *out = static_cast<MENUITEM *>(PVOIDFROMMP(mp2));
      const Found f = find(hwnd, id, search);
      if (!f.menu || out == nullptr) return MRFROMLONG(FALSE);
      *out = f.menu->items[f.index].mi;
      out->iPosition = static_cast<SHORT>(std::min<LONG>(f.index, 0x7FFF));
      return MRFROMLONG(TRUE);
    }
    case MM_SETITEM: {
      const auto *in = static_cast<const MENUITEM *>(PVOIDFROMMP(mp2));
      if (in == nullptr) return MRFROMLONG(FALSE);
      const Found f = find(hwnd, in->id, search);
      if (!f.menu) return MRFROMLONG(FALSE);
      MENUITEM &mi = f.menu->items[f.index].mi;
      mi.afStyle = in->afStyle;
      mi.afAttribute = in->afAttribute;
      mi.hwndSubMenu = in->hwndSubMenu;
      mi.hItem = in->hItem;
      f.menu->items[f.index].width = -1;
      refit(f.hwnd, *f.menu);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMCOUNT:
      return MRFROMLONG(static_cast<LONG>(m.items.size()));
    case MM_ITEMPOSITIONFROMID: {
      const Found f = find(hwnd, id, search);
      return MRFROMLONG(f.menu ? f.index : MIT_NONE);
    }
    case MM_ITEMIDFROMPOSITION: {
      const LONG at = static_cast<SHORT>(SHORT1FROMMP(mp1));
      return MRFROMLONG(at >= 0 && at < static_cast<LONG>(m.items.size()) ? m.items[at].mi.id : MIT_ERROR);
    }
    case MM_QUERYITEMATTR: {
      const Found f = find(hwnd, id, search);
      return MRFROMLONG(f.menu ? f.menu->items[f.index].mi.afAttribute & SHORT1FROMMP(mp2) : 0);
    }
    case MM_SETITEMATTR: {
      const Found f = find(hwnd, id, search);
      if (!f.menu) return MRFROMLONG(FALSE);
      const USHORT mask = SHORT1FROMMP(mp2);
      USHORT &attr = f.menu->items[f.index].mi.afAttribute;
      attr = static_cast<USHORT>((attr & ~mask) | (SHORT2FROMMP(mp2) & mask));
      repaint(f.hwnd);
      return MRFROMLONG(TRUE);
    }
    case MM_ISITEMVALID: {
      const Found f = find(hwnd, id, search);
      return MRFROMLONG(f.menu && !isDisabled(f.menu->items[f.index]) ? TRUE : FALSE);
    }
    case MM_QUERYITEMTEXTLENGTH: {
      const Found f = find(hwnd, id, true);
      return MRFROMLONG(f.menu ? static_cast<LONG>(f.menu->items[f.index].text.size()) : 0);
    }
    case MM_QUERYITEMTEXT: {
      const Found f = find(hwnd, id, true);
      char *out = static_cast<char *>(PVOIDFROMMP(mp2));
      const LONG cch = static_cast<SHORT>(SHORT2FROMMP(mp1));
      if (!f.menu || out == nullptr || cch <= 0) return MRFROMLONG(0);
      const std::string &text = f.menu->items[f.index].text;
      const size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
      std::copy_n(text.data(), n, out);
      out[n] = '\0';
      return MRFROMLONG(static_cast<LONG>(n));
    }
    case MM_SETITEMTEXT: {
      const Found f = find(hwnd, id, true);
      if (!f.menu) return MRFROMLONG(FALSE);
      const char *text = static_cast<const char *>(PVOIDFROMMP(mp2));
      f.menu->items[f.index].text = text ? text : "";
      f.menu->items[f.index].width = -1;
      refit(f.hwnd, *f.menu);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMRECT: {
      const Found f = find(hwnd, id, search);
      auto *out = static_cast<RECTL *>(PVOIDFROMMP(mp2));
      if (!f.menu || out == nullptr) return MRFROMLONG(FALSE);
      const std::vector<RECTL> rects = layoutOf(f.hwnd, *f.menu, windowRect(f.hwnd));
      *out = rects[f.index];
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID:
      return MRFROMLONG(m.selected >= 0 && m.selected < static_cast<LONG>(m.items.size())
                            ? m.items[m.selected].mi.id
                            : MIT_NONE);
    default:
      return MRFROMLONG(0);
  }
}

MRESULT MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    states().make(hwnd);
    return MRFROMLONG(FALSE);
  }
  const std::shared_ptr<Menu> m = states().find(hwnd);
  if (m == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: {
      if (m->active) {
        closeFrom(*m, 0, PutBack::No);
        endMenuMode(hwnd, *m);
      }
      if (const std::shared_ptr<Menu> bar = barOf(*m)) {
        auto at = std::find(bar->open.begin(), bar->open.end(), hwnd);
        if (at != bar->open.end()) {
          const size_t level = static_cast<size_t>(at - bar->open.begin());
          closeFrom(*bar, level + 1, PutBack::No);
          bar->open.pop_back();
        }
      }
      // Pull-downs lifted onto the desktop are no children of this window
      // any more: they go with it all the same.
      std::vector<HWND> subs;
      for (const Item &it : m->items)
        if (const HWND sub = subMenuOf(it)) subs.push_back(sub);
      states().drop(hwnd);
      for (HWND sub : subs) WinDestroyWindow(sub);
      return MRFROMLONG(0);
    }
    case WM_PAINT:
      paintMenu(hwnd, *m);
      return MRFROMLONG(0);
    case WM_SIZE:
      // Entries at the right end move with the bar's width.
      repaint(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED:
      for (Item &it : m->items) it.width = -1;
      repaint(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
    case WM_HELP:
      // Up the chain of owners to the frame.
      if (const HWND owner = WinQueryWindow(hwnd, QW_OWNER)) return WinSendMsg(owner, msg, mp1, mp2);
      return MRFROMLONG(0);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1UP:
    case WM_MOUSEMOVE:
      if (isBarWindow(hwnd)) {
        if (!m->active && msg != WM_BUTTON1DOWN && msg != WM_BUTTON1DBLCLK)
          return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (!m->active) {
          if (itemAt(hwnd, *m, pointOf(mp1)) < 0) return MRFROMLONG(TRUE);
          startMenuMode(hwnd, *m);
        }
        pointer(hwnd, *m, msg, mp1);
      }
      return MRFROMLONG(TRUE);
    case WM_CHAR:
      if (isBarWindow(hwnd) && m->active && key(hwnd, *m, mp1, mp2)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
      // The focus taken elsewhere ends menu mode.
      if (!SHORT1FROMMP(mp2) && m->active && !m->ending) {
        m->focusSave = NULLHANDLE;
        endMenuMode(hwnd, *m);
      }
      return MRFROMLONG(0);
    case MM_STARTMENUMODE:
      if (!isBarWindow(hwnd) || m->items.empty()) return MRFROMLONG(FALSE);
      startMenuMode(hwnd, *m);
      m->byPointer = false;
      if (m->selected < 0) select(hwnd, *m, nextSelectable(*m, -1, 1));
      if (SHORT1FROMMP(mp1)) openSelected(hwnd, *m, 0, true);
      repaint(hwnd);
      return MRFROMLONG(TRUE);
    case MM_ENDMENUMODE:
      if (const std::shared_ptr<Menu> bar = isBarWindow(hwnd) ? m : barOf(*m))
        endMenuMode(bar == m ? hwnd : m->bar, *bar);
      return MRFROMLONG(TRUE);
    case MM_SELECTITEM: {
      const Found f = find(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
      if (!f.menu) return MRFROMLONG(FALSE);
      select(f.hwnd, *f.menu, f.index);
      return MRFROMLONG(TRUE);
    }
    default:
      if (msg >= MM_INSERTITEM && msg <= MM_QUERYITEMRECT) return itemMessage(hwnd, *m, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace controls

WindowClass menuClass() { return WindowClass{WC_MENU, controls::MenuWndProc, CS_SAVEBITS, 4}; }

}  // namespace qn

extern "C" {

// A menu bar for a frame: an empty, hidden menu window with id FID_MENU,
// owned by the frame. Templates are not read.
HWND WinCreateMenu(HWND hwndParent, PVOID) {
  return WinCreateWindow(hwndParent, WC_MENU, "", 0, 0, 0, 0, 0, hwndParent, HWND_TOP, FID_MENU, nullptr,
                         nullptr);
}

}  // extern "C"
