// The frame window: its class, WinCreateStdWindow, the layout of its pieces
// and the placing of its client and menu bar, the clicks on its title bar,
// border and buttons, the system commands, the focus it hands on to its
// client, and the rules between owners and the windows they own.
#include "frame_window.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "builtin_classes.h"
#include "desktop.h"
#include "errors.h"
#include "frame_state.h"

namespace qn::frame {

namespace {

// ---- the table of frame states ------------------------------------------------

std::mutex &tableMutex() {
  static auto *m = new std::mutex;  // frames may outlive static destruction
  return *m;
}

std::unordered_map<HWND, std::shared_ptr<FrameState>> &table() {
  static auto *t = new std::unordered_map<HWND, std::shared_ptr<FrameState>>;
  return *t;
}

void dropState(HWND hwnd) {
  // Declared outside the locked block so that the state's last reference, if this is it, and the
  // icon are released after the lock is given back.
  std::shared_ptr<FrameState> gone;
  {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(hwnd);
    if (it == table().end()) return;
    gone = std::move(it->second);
    table().erase(it);
  }
  if (gone->icon) WinDestroyPointer(gone->icon);
}

// ---- styles and pieces ---------------------------------------------------------

// FS_ style bits of the create flags that have one.
ULONG frameStyleOf(ULONG fcf) {
  struct Bit {
    ULONG fcf;
    ULONG fs;
  };
  // Create flags with no entry here, such as those of the title row, have no style bit and are
  // known only from FrameState::flCreate.
  static constexpr Bit kBits[] = {
      {FCF_SIZEBORDER, FS_SIZEBORDER},
      {FCF_DLGBORDER, FS_DLGBORDER},
      {FCF_BORDER, FS_BORDER},
      {FCF_TASKLIST, FS_TASKLIST},
      {FCF_NOBYTEALIGN, FS_NOBYTEALIGN},
      {FCF_NOMOVEWITHOWNER, FS_NOMOVEWITHOWNER},
      {FCF_ICON, FS_ICON},
      {FCF_ACCELTABLE, FS_ACCELTABLE},
      {FCF_SHELLPOSITION, FS_SHELLPOSITION},
  };
  ULONG fs = 0;
  for (const Bit &b : kBits)
    if (fcf & b.fcf) fs |= b.fs;
  return fs;
}

// The widest claim wins: a frame with both FS_SIZEBORDER and FS_BORDER gets the sizing width.
// Layout uses this one width for all four sides.
LONG borderWidth(ULONG style) {
  if (style & FS_SIZEBORDER) return WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
  if (style & FS_DLGBORDER) return WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
  if (style & FS_BORDER) return WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
  return 0;
}

// One of these flags is enough for a title row; computeLayout then cuts the pieces asked for out
// of it.
constexpr ULONG kTitleRowFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_HIDEBUTTON;

bool isFrameWindow(HWND hwnd) {
  char name[32];
  return WinQueryClassName(hwnd, sizeof name, name) > 0 && std::string_view(name) == WC_FRAME;
}

// A hidden menu bar counts as none, so the layout gives it no row and the client takes the space.
HWND shownMenuOf(HWND hwnd) {
  const HWND menu = WinWindowFromID(hwnd, FID_MENU);
  return menu && (WinQueryWindowULong(menu, QWL_STYLE) & WS_VISIBLE) ? menu : 0;
}

bool isMinimized(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) != 0; }
bool isMaximized(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MAXIMIZED) != 0; }

// p is in window coordinates, with the origin at the bottom left. The pieces are tested before the
// border, and what none of them claims is the client. A piece the frame lacks has an empty
// rectangle, which holds no point.
Part partIn(const Layout &l, LONG cx, LONG cy, POINTL p) {
  if (p.x < 0 || p.y < 0 || p.x >= cx || p.y >= cy) return Part::Outside;
  if (contains(l.systemMenu, p)) return Part::SystemMenu;
  if (contains(l.minButton, p)) return Part::MinButton;
  if (contains(l.maxButton, p)) return Part::MaxButton;
  if (contains(l.titleBar, p)) return Part::TitleBar;
  if (contains(l.menu, p)) return Part::Menu;
  if (p.x < l.border || p.y < l.border || p.x >= cx - l.border || p.y >= cy - l.border) return Part::Border;
  return Part::Client;
}

// The edges a press on the size border drags: along an edge, within a title
// bar's height of a corner, both edges of that corner.
ULONG edgesIn(const Layout &l, LONG cx, LONG cy, ULONG style, POINTL p) {
  if (!(style & FS_SIZEBORDER) || partIn(l, cx, cy, p) != Part::Border) return 0;
  // With a border of 4, a title bar height of 20 and a frame of 300 x 200, a press at (2, 100)
  // drags the left edge only. At (2, 10) the press is also within 20 of the bottom, so it drags
  // the left and bottom edges together.
  const LONG corner = std::max(l.border, WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
  bool left = p.x < l.border, right = p.x >= cx - l.border;
  bool bottom = p.y < l.border, top = p.y >= cy - l.border;
  if (left || right) {
    if (p.y < corner)
      bottom = true;
    else if (p.y >= cy - corner)
      top = true;
  }
  if (top || bottom) {
    if (p.x < corner)
      left = true;
    else if (p.x >= cx - corner)
      right = true;
  }
  return (left ? TF_LEFT : 0u) | (right ? TF_RIGHT : 0u) | (bottom ? TF_BOTTOM : 0u) | (top ? TF_TOP : 0u);
}

LONG pointerForEdges(ULONG edges) {
  const bool horizontal = edges & (TF_LEFT | TF_RIGHT);
  const bool vertical = edges & (TF_TOP | TF_BOTTOM);
  if (horizontal && vertical) {
    // y grows upwards, yet the names follow the screen: top left and bottom right lie on one
    // diagonal and share a pointer, the other two corners share the other.
    const bool nwse = ((edges & TF_LEFT) && (edges & TF_TOP)) || ((edges & TF_RIGHT) && (edges & TF_BOTTOM));
    return nwse ? SPTR_SIZENWSE : SPTR_SIZENESW;
  }
  if (horizontal) return SPTR_SIZEWE;
  if (vertical) return SPTR_SIZENS;
  return SPTR_ARROW;
}

// ---- placing the client and the menu bar ----------------------------------------

void place(HWND child, const RECTL &r) {
  // Callers pass on what they looked up, which is 0 for a frame without a menu bar or client.
  if (!child) return;
  SWP swp{};
  if (!WinQueryWindowPos(child, &swp)) return;
  const LONG cx = std::max<LONG>(r.xRight - r.xLeft, 0);
  const LONG cy = std::max<LONG>(r.yTop - r.yBottom, 0);
  // Only a real change is asked for, so formatting a frame whose children already fit sends them
  // nothing.
  ULONG fl = 0;
  if (swp.x != r.xLeft || swp.y != r.yBottom) fl |= SWP_MOVE;
  if (swp.cx != cx || swp.cy != cy) fl |= SWP_SIZE;
  if (fl) WinSetWindowPos(child, 0, r.xLeft, r.yBottom, cx, cy, fl | SWP_NOADJUST);
}

void format(HWND hwnd, const FrameState &state) {
  Layout l;
  if (!currentLayout(hwnd, state, &l)) return;
  place(shownMenuOf(hwnd), l.menu);
  place(WinWindowFromID(hwnd, FID_CLIENT), l.client);
}

// ---- owners ---------------------------------------------------------------------

// The frames a move is being passed on through on this thread: two frames
// that own each other must not pass a move back and forth for ever.
thread_local std::vector<HWND> tMovingOwners;

void moveOwnedWith(HWND owner, LONG dx, LONG dy) {
  if (std::find(tMovingOwners.begin(), tMovingOwners.end(), owner) != tMovingOwners.end()) return;
  // The owned windows are collected first and moved after the enumeration has ended, since moving
  // them sends messages that may change the window list.
  std::vector<HWND> owned;
  if (const HENUM e = WinBeginEnumWindows(HWND_DESKTOP)) {
    while (const HWND w = WinGetNextWindow(e))
      if (w != owner && WinQueryWindow(w, QW_OWNER) == owner) owned.push_back(w);
    WinEndEnumWindows(e);
  }
  // A moved frame gets its own WM_WINDOWPOSCHANGED and comes back here for the windows it owns, so
  // the move reaches the whole chain. If A owns B and B owns A, moving A moves B; B's pass then
  // finds A in this list and leaves it where it is.
  tMovingOwners.push_back(owner);
  for (HWND w : owned) {
    if (std::find(tMovingOwners.begin(), tMovingOwners.end(), w) != tMovingOwners.end()) continue;
    if (!isFrameWindow(w) || (WinQueryWindowULong(w, QWL_STYLE) & FS_NOMOVEWITHOWNER)) continue;
    SWP swp{};
    if (WinQueryWindowPos(w, &swp))
      WinSetWindowPos(w, 0, swp.x + dx, swp.y + dy, 0, 0, SWP_MOVE | SWP_NOADJUST);
  }
  tMovingOwners.pop_back();
}

// Puts every top-level window owned by owner (and those owned by them, and
// so on) above it, keeping their order among themselves.
void raiseOwned(HWND owner) {
  // Works on the window tree directly, under the desktop lock, one level of ownership at a time:
  // first the windows owned by the frame, then those owned by them. Each level thus ends up above
  // the one before it.
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *top = d.tree.find(owner);
  if (!top || top->parent != &d.tree.desktop()) return;
  // A window enters this set once, which ends the loop when owners form a circle and keeps the
  // frame itself from being raised over its own windows.
  std::unordered_set<const Window *> seen{top};
  std::vector<const Window *> level{top};
  while (!level.empty()) {
    std::vector<const Window *> next;
    // A copy, because setZOrder reorders the children while they are walked. The front child is
    // the topmost, so the walk goes from the bottom up: with X above Y, Y is raised first and X
    // after it, and X is above Y again.
    const std::vector<Window *> bottomFirst(d.tree.desktop().children.rbegin(),
                                            d.tree.desktop().children.rend());
    for (Window *w : bottomFirst) {
      if (seen.count(w)) continue;
      const bool owned =
          std::any_of(level.begin(), level.end(), [&](const Window *o) { return w->owner == o->hwnd; });
      if (!owned) continue;
      seen.insert(w);
      next.push_back(w);
      // Already on top, so there is nothing to move or repaint. It was still added to the next
      // level, as the windows it owns may lie lower.
      if (d.tree.desktop().children.front() == w) continue;
      // Must be taken before the order changes: afterLayoutChange gets it as the state to compare
      // with.
      const gfx::Region before = d.coveredArea(*w);
      d.tree.setZOrder(*w, HWND_TOP);
      d.afterLayoutChange(*w, before, Repaint::Uncovered);
    }
    level = std::move(next);
  }
}

// A minimised frame gives the activation to the topmost window still shown.
void activateAnother(HWND hwnd) {
  // A frame that was not active has no activation to give away, so minimising it leaves the active
  // window alone.
  if (WinQueryActiveWindow(HWND_DESKTOP) != hwnd) return;
  HWND next = 0;
  if (const HENUM e = WinBeginEnumWindows(HWND_DESKTOP)) {
    while (const HWND w = WinGetNextWindow(e)) {
      // The enumeration starts at the top, so the first window that passes these tests is the one
      // wanted.
      if (w == hwnd || !WinIsWindowVisible(w) || isMinimized(w) || !WinIsWindowEnabled(w)) continue;
      next = w;
      break;
    }
    WinEndEnumWindows(e);
  }
  if (next) {
    WinSetActiveWindow(HWND_DESKTOP, next);
  } else {
    // No window is left to take over; focus and activation are both cleared so that keys do not go
    // on to the minimised frame.
    WinSetFocus(HWND_DESKTOP, 0);
    WinSetActiveWindow(HWND_DESKTOP, 0);
  }
}

// ---- focus ---------------------------------------------------------------------------

bool canTakeFocus(HWND frame, HWND w) {
  // The saved window may have been destroyed, hidden, disabled or moved to another parent since
  // the frame lost the activation, so it is checked afresh. WinIsWindow comes before the calls
  // that need a live handle.
  return w && w != frame && WinIsWindow(0, w) && WinIsChild(w, frame) && WinIsWindowVisible(w) &&
         WinIsWindowEnabled(w);
}

void passFocusOn(HWND hwnd, FrameState &state) {
  HWND target = canTakeFocus(hwnd, state.focusSave) ? state.focusSave : WinWindowFromID(hwnd, FID_CLIENT);
  // Cleared before the focus moves, as WinSetFocus sends messages that can come back to this
  // frame. A saved window is used once; without it or a client, the focus stays where it is.
  state.focusSave = 0;
  if (target) WinSetFocus(HWND_DESKTOP, target);
}

// ---- commands --------------------------------------------------------------------------

void postSysCommand(HWND hwnd, USHORT cmd, USHORT source) {
  // Posted, not sent: the mouse message that led here is finished before the frame is minimised,
  // hidden or closed.
  WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(source, TRUE));
}

void sysCommand(HWND hwnd, const FrameState &state, USHORT cmd) {
  switch (cmd) {
    case SC_CLOSE: {
      // The close request goes straight to the client, where the application can answer it; only a
      // frame without one gets it itself.
      const HWND client = WinWindowFromID(hwnd, FID_CLIENT);
      WinPostMsg(client ? client : hwnd, WM_CLOSE, MPVOID, MPVOID);
      break;
    }
    case SC_MINIMIZE:
      // The flag decides, not the button drawn: a frame with only FCF_HIDEBUTTON shows a button in
      // this place but ignores SC_MINIMIZE.
      if ((state.flCreate & FCF_MINBUTTON) && !isMinimized(hwnd))
        WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      if ((state.flCreate & FCF_MAXBUTTON) && !isMaximized(hwnd))
        WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW | SWP_ACTIVATE);
      break;
    case SC_RESTORE:
      // Serves both states; a frame that is neither minimised nor maximised has nothing to go back
      // to, and the command does nothing.
      if (isMinimized(hwnd) || isMaximized(hwnd))
        WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW | SWP_ACTIVATE);
      break;
    case SC_HIDE:
      WinShowWindow(hwnd, FALSE);
      break;
    case SC_NEXT: {
      // The bottom window comes to the top: repeated, it cycles through all.
      HWND last = 0;
      // Each match overwrites the one before, so after a walk from top to bottom the lowest usable
      // window remains.
      if (const HENUM e = WinBeginEnumWindows(HWND_DESKTOP)) {
        while (const HWND w = WinGetNextWindow(e))
          if (w != hwnd && WinIsWindowVisible(w) && !isMinimized(w) && WinIsWindowEnabled(w)) last = w;
        WinEndEnumWindows(e);
      }
      if (last) WinSetActiveWindow(HWND_DESKTOP, last);
      break;
    }
    case SC_APPMENU:
      if (const HWND menu = shownMenuOf(hwnd)) WinSendMsg(menu, MM_STARTMENUMODE, MPFROMSHORT(FALSE), MPVOID);
      break;
    // FIXME: the system menu (SC_SYSMENU, a click on its button); keyboard
    // moving and sizing (SC_MOVE, SC_SIZE) come with the system menu.
    default:
      break;
  }
}

// ---- messages ----------------------------------------------------------------------------

MRESULT onCreate(HWND hwnd, MPARAM mp1) {
  // The state goes into the table as the last step. Messages caused before that, by setting the
  // style bits for example, find no state and get the default handling in FrameWndProc.
  auto state = std::make_shared<FrameState>();
  const auto *data = static_cast<const FRAMECDATA *>(PVOIDFROMMP(mp1));
  // A frame made without FRAMECDATA, or with a shorter record, is still created: its flags stay 0,
  // so it has no title row and no icon.
  const bool complete = data && data->cb >= sizeof(FRAMECDATA);
  if (complete) state->flCreate = data->flCreateFlags;
  // Needed for frames made directly with WinCreateWindow; WinCreateStdWindow has already put these
  // bits into the style it passes.
  if (const ULONG fs = frameStyleOf(state->flCreate)) WinSetWindowBits(hwnd, QWL_STYLE, fs, fs);
  if (complete && (state->flCreate & FCF_ICON))
    state->icon = WinLoadIcon(HWND_DESKTOP, data->hmodResources, data->idResources);
  std::lock_guard<std::mutex> lock(tableMutex());
  table()[hwnd] = std::move(state);
  return MRFROMLONG(0);
}

void invalidatePart(HWND hwnd, const RECTL &r) {
  if (isEmpty(r)) return;
  RECTL copy = r;
  WinInvalidateRect(hwnd, &copy, FALSE);
}

MRESULT onButton1(HWND hwnd, FrameState &state, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Layout l;
  SWP swp{};
  if (!currentLayout(hwnd, state, &l) || !WinQueryWindowPos(hwnd, &swp))
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const POINTL p = pointOf(mp1);
  const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  const bool doubleClick = msg == WM_BUTTON1DBLCLK;
  // A drag this press starts is measured from the press.
  const auto track = [&](ULONG edges) {
    // The press is in window coordinates, while beginTracking measures from a screen position.
    // WM_TRACKFRAME is sent rather than handled by a direct call, so that a subclass sees it.
    // pressAt is set only during that send: a WM_TRACKFRAME a program sends at another time starts
    // from the current pointer position instead.
    POINTL at = p;
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &at, 1);
    state.pressAt = at;
    WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMLONG(edges), MPVOID);
    state.pressAt.reset();
  };
  switch (partIn(l, swp.cx, swp.cy, p)) {
    case Part::TitleBar:
      // Without a maximise button the second press of a double click is treated like the first and
      // may start a move. A maximised frame is not moved at all.
      if (doubleClick && (state.flCreate & FCF_MAXBUTTON)) {
        postSysCommand(hwnd, isMaximized(hwnd) ? SC_RESTORE : SC_MAXIMIZE, CMDSRC_OTHER);
      } else if (!isMaximized(hwnd)) {
        track(TF_MOVE);
      }
      return MRFROMLONG(TRUE);
    case Part::Border:
      if (const ULONG edges = edgesIn(l, swp.cx, swp.cy, style, p); edges && !isMaximized(hwnd)) track(edges);
      return MRFROMLONG(TRUE);
    case Part::SystemMenu:
      postSysCommand(hwnd, doubleClick ? SC_CLOSE : SC_SYSMENU, CMDSRC_MENU);
      return MRFROMLONG(TRUE);
    case Part::MinButton:
    case Part::MaxButton:
      // Nothing is carried out until the button is released. The capture brings that release here
      // even when the pointer has left the frame. A double click takes the same path, so quick
      // repeated clicks each count as a press.
      state.pressed = partIn(l, swp.cx, swp.cy, p);
      state.pressedInside = true;
      WinSetCapture(HWND_DESKTOP, hwnd);
      invalidatePart(hwnd, state.pressed == Part::MinButton ? l.minButton : l.maxButton);
      return MRFROMLONG(TRUE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT onMouseMove(HWND hwnd, FrameState &state, MPARAM mp1, MPARAM mp2) {
  // trackPointer returns false when another window has taken the capture; the drag is then over
  // and this move is handled like any other.
  if (state.tracking && trackPointer(hwnd, state, WM_MOUSEMOVE, mp1)) return MRFROMLONG(TRUE);
  Layout l;
  SWP swp{};
  if (!currentLayout(hwnd, state, &l) || !WinQueryWindowPos(hwnd, &swp))
    return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
  const POINTL p = pointOf(mp1);
  if (state.pressed != Part::Outside) {
    const RECTL &button = state.pressed == Part::MinButton ? l.minButton : l.maxButton;
    // Repaints only when the pointer crosses the button's edge, not at every move: the button
    // comes up when the pointer leaves it and goes down again when it returns.
    if (contains(button, p) != state.pressedInside) {
      state.pressedInside = !state.pressedInside;
      invalidatePart(hwnd, button);
    }
  }
  // While a button is held the arrow stays, even when the pointer passes over the size border.
  const ULONG edges = state.pressed == Part::Outside
                          ? edgesIn(l, swp.cx, swp.cy, WinQueryWindowULong(hwnd, QWL_STYLE), p)
                          : 0;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, pointerForEdges(edges), FALSE));
  return MRFROMLONG(TRUE);
}

MRESULT onButton1Up(HWND hwnd, FrameState &state, MPARAM mp1, MPARAM mp2) {
  // The release also carries the final position: trackPointer moves the frame there once more
  // before it ends the drag.
  if (state.tracking && trackPointer(hwnd, state, WM_BUTTON1UP, mp1)) return MRFROMLONG(TRUE);
  if (state.pressed == Part::Outside) return WinDefWindowProc(hwnd, WM_BUTTON1UP, mp1, mp2);
  // The press is copied and cleared before the capture is given up, so that messages sent by that
  // change no longer see a pressed button.
  const Part pressed = state.pressed;
  const bool inside = state.pressedInside;
  state.pressed = Part::Outside;
  state.pressedInside = false;
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
  Layout l;
  if (currentLayout(hwnd, state, &l))
    invalidatePart(hwnd, pressed == Part::MinButton ? l.minButton : l.maxButton);
  // Letting go away from the button cancels the press. Whether the pointer is inside was settled
  // by the last WM_MOUSEMOVE.
  if (inside) {
    // The button beside the maximise button hides the frame when it is a hide button.
    const bool hides = (state.flCreate & FCF_HIDEBUTTON) && !(state.flCreate & FCF_MINBUTTON);
    const USHORT cmd = pressed == Part::MinButton ? (hides ? SC_HIDE : SC_MINIMIZE)
                       : isMaximized(hwnd)        ? SC_RESTORE
                                                  : SC_MAXIMIZE;
    postSysCommand(hwnd, cmd, CMDSRC_PUSHBUTTON);
  }
  return MRFROMLONG(TRUE);
}

// A frame is never smaller than its decorations: its insets stay the same
// at every size, also before a program has given it a size of its own.
void onAdjust(HWND hwnd, const FrameState &state, SWP *swp) {
  if (!swp || !(swp->fl & SWP_SIZE)) return;
  // The heights of the rows do not depend on the frame's size, so a layout of size 0 x 0 gives
  // them. With a border of 4, a title row of 20 and a menu of 18, rows is 38 and the frame is kept
  // at least 8 wide and 46 high.
  const Layout l =
      computeLayout(0, 0, WinQueryWindowULong(hwnd, QWL_STYLE), state.flCreate, shownMenuOf(hwnd) != 0);
  const LONG rows = (l.titleRow.yTop - l.titleRow.yBottom) + (l.menu.yTop - l.menu.yBottom);
  swp->cx = std::max(swp->cx, 2 * l.border);
  swp->cy = std::max(swp->cy, 2 * l.border + rows);
}

// WM_MINMAXFRAME comes before the change: the frame says where it goes, so
// that WM_WINDOWPOSCHANGED reports a maximise or restore as the move and the
// size it is. A minimised frame keeps its place and size.
void onMinMax(HWND hwnd, SWP *swp) {
  if (!swp) return;
  if (swp->fl & SWP_MAXIMIZE) {
    SWP parent{};
    if (!WinQueryWindowPos(WinQueryWindow(hwnd, QW_PARENT), &parent)) return;
    // Positions are relative to the parent, so (0, 0) with the parent's size fills it exactly.
    swp->x = 0;
    swp->y = 0;
    swp->cx = parent.cx;
    swp->cy = parent.cy;
    swp->fl |= SWP_MOVE | SWP_SIZE;
  } else if ((swp->fl & SWP_RESTORE) && !(swp->fl & SWP_MINIMIZE)) {
    Desktop &d = Desktop::current();
    Lock lk(d.mu);
    const Window *w = d.tree.find(hwnd);
    // Without a saved rectangle the request stays as it came, with no move or size added.
    if (!w || !w->hasRestore) return;
    swp->x = w->restore.xLeft;
    swp->y = w->restore.yBottom;
    swp->cx = w->restore.xRight - w->restore.xLeft;
    swp->cy = w->restore.yTop - w->restore.yBottom;
    swp->fl |= SWP_MOVE | SWP_SIZE;
  }
}

void onPosChanged(HWND hwnd, FrameState &state, const SWP *swp) {
  if (!swp) return;
  // The message brings two records in a row: the new position with the flags of the change, then
  // the old position.
  const SWP &now = swp[0];
  const SWP &old = swp[1];
  if (now.fl & (SWP_SIZE | SWP_MAXIMIZE | SWP_RESTORE | SWP_SHOW)) format(hwnd, state);
  // A maximise or restore counts as a move too, since onMinMax adds SWP_MOVE: going from (100, 50)
  // to (0, 0) shifts the owned frames by -100 and -50.
  if ((now.fl & SWP_MOVE) && (now.x != old.x || now.y != old.y))
    moveOwnedWith(hwnd, now.x - old.x, now.y - old.y);
  if (now.fl & (SWP_ZORDER | SWP_SHOW)) raiseOwned(hwnd);
  if (now.fl & SWP_MINIMIZE) {
    if (state.tracking) endTracking(hwnd, state);
    activateAnother(hwnd);
  }
  // The maximise button changes its picture and the frame its size, so all of it is painted again.
  if (now.fl & (SWP_MAXIMIZE | SWP_RESTORE)) invalidatePart(hwnd, RECTL{0, 0, now.cx, now.cy});
  if (now.fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE | SWP_SHOW | SWP_HIDE)) {
    // The style after the change decides, not the flags: a minimised frame that is hidden loses
    // its desktop icon and gets a new one when it is shown again. Both calls do no harm when
    // repeated.
    const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    if ((style & WS_MINIMIZED) && (style & WS_VISIBLE))
      showMinimizedIcon(hwnd, state);
    else
      dropMinimizedIcon(state);
  }
}

void onActivate(HWND hwnd, FrameState &state, bool active) {
  if (!active) {
    // Remembered for passFocusOn when the focus comes back. If the focus is not on a child of this
    // frame, an earlier saved window is kept.
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (focus && focus != hwnd && WinIsChild(focus, hwnd)) state.focusSave = focus;
  }
  Layout l;
  if (currentLayout(hwnd, state, &l)) invalidatePart(hwnd, l.titleRow);
  if (active) raiseOwned(hwnd);
}

MRESULT FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return onCreate(hwnd, mp1);
  if (msg == WM_DESTROY) {
    // The desktop icon has to go first: dropState takes away the table entry through which its
    // handle is found.
    if (const std::shared_ptr<FrameState> state = stateOf(hwnd)) dropMinimizedIcon(*state);
    dropState(hwnd);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
  const std::shared_ptr<FrameState> keep = stateOf(hwnd);
  // Messages that arrive before WM_CREATE has stored the state, or after WM_DESTROY has dropped
  // it, end here.
  if (!keep) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  FrameState &state = *keep;
  switch (msg) {
    case WM_PAINT:
      paintFrame(hwnd, state);
      return MRFROMLONG(0);
    case WM_ERASEBACKGROUND:
      return MRFROMLONG(FALSE);  // the decorations cover everything
    case WM_WINDOWPOSCHANGED:
      onPosChanged(hwnd, state, static_cast<const SWP *>(PVOIDFROMMP(mp1)));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_MINMAXFRAME:
      onMinMax(hwnd, static_cast<SWP *>(PVOIDFROMMP(mp1)));
      return MRFROMLONG(FALSE);
    case WM_ADJUSTWINDOWPOS:
      onAdjust(hwnd, state, static_cast<SWP *>(PVOIDFROMMP(mp1)));
      return MRFROMLONG(0);
    case WM_ACTIVATE:
      onActivate(hwnd, state, SHORT1FROMMP(mp1) != 0);
      return MRFROMLONG(0);
    case WM_SETFOCUS:
      // mp2 tells gaining from losing; only on gaining is the focus handed on to a child.
      if (SHORT1FROMMP(mp2)) passFocusOn(hwnd, state);
      return MRFROMLONG(0);
    case WM_SETTEXT: {
      // The default handling stores the new text and must run first, because painting reads the
      // text back from the window. The desktop icon shows the same title and is repainted as well.
      const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      Layout l;
      if (currentLayout(hwnd, state, &l)) invalidatePart(hwnd, l.titleBar);
      if (state.minimizedIcon) WinInvalidateRect(state.minimizedIcon, nullptr, FALSE);
      return r;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      return onButton1(hwnd, state, msg, mp1, mp2);
    case WM_MOUSEMOVE:
      return onMouseMove(hwnd, state, mp1, mp2);
    case WM_BUTTON1UP:
      return onButton1Up(hwnd, state, mp1, mp2);
    case WM_TRACKFRAME:
      return beginTracking(hwnd, state, LONGFROMMP(mp1));
    case WM_QUERYTRACKINFO:
      return queryTrackInfo(hwnd, LONGFROMMP(mp1), static_cast<TRACKINFO *>(PVOIDFROMMP(mp2)));
    case WM_SYSCOMMAND:
      sysCommand(hwnd, state, SHORT1FROMMP(mp1));
      return MRFROMLONG(0);
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_HELP:
      // The application's window answers these; without one, the default.
      if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WinSendMsg(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_UPDATEFRAME:
      // Only FCF_MENU is taken from the message, and it is added, never removed; other bits cannot
      // change the decorations this way. The menu row itself depends on the shown FID_MENU child.
      state.flCreate |= LONGFROMMP(mp1) & FCF_MENU;
      format(hwnd, state);
      // Larger than the frame on purpose, so that its size need not be asked for.
      invalidatePart(hwnd, RECTL{0, 0, 0x7FFF, 0x7FFF});
      return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED:
      invalidatePart(hwnd, RECTL{0, 0, 0x7FFF, 0x7FFF});
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Where frames with FCF_SHELLPOSITION go: cascading from the top left.
std::atomic<unsigned> shellPlacements{0};

void shellPosition(HWND hwnd) {
  const LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  const LONG step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + 4;
  // After eight frames the cascade starts again at the first place.
  const LONG n = static_cast<LONG>(shellPlacements.fetch_add(1) % 8);
  const LONG cx = screenCx * 5 / 8;
  const LONG cy = screenCy * 5 / 8;
  // y counts from the bottom, so the distance from the top is converted. On a 1280 x 1024 screen
  // with a title bar of 20, step is 24 and the frame is 800 x 640: the first goes to (24, 360),
  // the second to (48, 336).
  const LONG fromTop = step + n * step;
  WinSetWindowPos(hwnd, 0, step + n * step, screenCy - fromTop - cy, cx, cy, SWP_MOVE | SWP_SIZE);
}

}  // namespace

// ---- shared with the other frame files ---------------------------------------------------

std::shared_ptr<FrameState> stateOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(tableMutex());
  auto it = table().find(hwnd);
  return it == table().end() ? nullptr : it->second;
}

// Rows are cut from the top down and the client gets the rest. For 300 x 200 with a border of 4, a
// title row of 20, buttons 24 wide and a menu of 18: the title row spans y 176 to 196, the system
// menu x 4 to 24, the minimise button 248 to 272, the maximise button 272 to 296 and the title bar
// 24 to 248. The menu spans y 158 to 176 and the client 4 to 158.
Layout computeLayout(LONG cx, LONG cy, ULONG style, ULONG flCreate, bool hasMenu) {
  Layout l;
  const LONG b = borderWidth(style);
  l.border = b;
  LONG top = cy - b;  // the top of what is still free
  if (flCreate & kTitleRowFlags) {
    const LONG rowCy = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    const LONG buttonCx = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    l.titleRow = RECTL{b, top - rowCy, cx - b, top};
    LONG left = b, right = cx - b;
    if (flCreate & FCF_SYSMENU) {
      l.systemMenu = RECTL{left, top - rowCy, left + rowCy, top};
      left += rowCy;
    }
    // Taken before the minimise button, which puts it at the far right; without it the minimise
    // button moves there.
    if (flCreate & FCF_MAXBUTTON) {
      l.maxButton = RECTL{right - buttonCx, top - rowCy, right, top};
      right -= buttonCx;
    }
    // The minimise and hide buttons share one place, so having both flags still gives one button.
    if (flCreate & (FCF_MINBUTTON | FCF_HIDEBUTTON)) {
      l.minButton = RECTL{right - buttonCx, top - rowCy, right, top};
      right -= buttonCx;
    }
    // In a frame too narrow for its buttons the title bar becomes empty instead of having its
    // right edge left of its left one. The client below is limited in the same way.
    l.titleBar = RECTL{left, top - rowCy, std::max(left, right), top};
    top -= rowCy;
  }
  if (hasMenu) {
    const LONG menuCy = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    l.menu = RECTL{b, top - menuCy, cx - b, top};
    top -= menuCy;
  }
  l.client = RECTL{b, b, std::max(b, cx - b), std::max(b, top)};
  return l;
}

bool currentLayout(HWND hwnd, const FrameState &state, Layout *out) {
  SWP swp{};
  // Size, style and menu are read anew at each call and nothing is cached, so a layout taken
  // before a change must not be used after it.
  if (!WinQueryWindowPos(hwnd, &swp)) return false;
  *out = computeLayout(swp.cx, swp.cy, WinQueryWindowULong(hwnd, QWL_STYLE), state.flCreate,
                       shownMenuOf(hwnd) != 0);
  return true;
}

bool layoutOf(HWND hwndFrame, Layout *out) {
  const std::shared_ptr<FrameState> state = stateOf(hwndFrame);
  return state && out && currentLayout(hwndFrame, *state, out);
}

Part partAt(HWND hwndFrame, POINTL ptl) {
  Layout l;
  SWP swp{};
  if (!layoutOf(hwndFrame, &l) || !WinQueryWindowPos(hwndFrame, &swp)) return Part::Outside;
  return partIn(l, swp.cx, swp.cy, ptl);
}

ULONG sizingEdgesAt(HWND hwndFrame, POINTL ptl) {
  Layout l;
  SWP swp{};
  if (!layoutOf(hwndFrame, &l) || !WinQueryWindowPos(hwndFrame, &swp)) return 0;
  return edgesIn(l, swp.cx, swp.cy, WinQueryWindowULong(hwndFrame, QWL_STYLE), ptl);
}

}  // namespace qn::frame

namespace qn {

WindowClass frameWindowClass() {
  return WindowClass{WC_FRAME, frame::FrameWndProc, CS_FRAME | CS_CLIPCHILDREN, 8};
}

}  // namespace qn

using namespace qn;

extern "C" HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                   PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                                   HWND *phwndClient) {
  // Cleared first, so the caller finds 0 here on each failing return.
  if (phwndClient) *phwndClient = 0;
  if (injectedFault("WinCreateStdWindow")) return 0;
  if (!pflCreateFlags) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  const ULONG fcf = *pflCreateFlags;
  FRAMECDATA data{};
  data.cb = sizeof data;
  data.flCreateFlags = fcf;
  data.hmodResources = hmod;
  data.idResources = idResources;
  // WS_VISIBLE is held back until the client exists and has been placed; otherwise the frame would
  // appear without it and at size 0.
  const ULONG style = (flStyle & ~WS_VISIBLE) | frame::frameStyleOf(fcf);
  const HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle ? pszTitle : "", style, 0, 0, 0, 0, 0,
                                     HWND_TOP, 0, &data, nullptr);
  if (!frame) return 0;
  HWND client = 0;
  if (pszClientClass && *pszClientClass) {
    // FID_CLIENT is how format, the focus and the commands find this window later. It is made
    // visible at once but appears only together with the frame.
    client = WinCreateWindow(frame, pszClientClass, "", flClientStyle | WS_VISIBLE, 0, 0, 0, 0, frame,
                             HWND_TOP, FID_CLIENT, nullptr, nullptr);
    if (!client) {
      // Saved because destroying the frame makes calls that could replace the error; the caller is
      // to learn why the client failed.
      const ERRORID error = takeLastError();
      WinDestroyWindow(frame);
      setLastError(error);
      return 0;
    }
  }
  // Either way the frame is given a size, and the resulting WM_WINDOWPOSCHANGED makes onPosChanged
  // place the client. In the second case the size of 0 asked for is raised to the minimum by
  // onAdjust.
  if (fcf & FCF_SHELLPOSITION) {
    frame::shellPosition(frame);
  } else {
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_SIZE);  // its smallest size, with the client placed
  }
  if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
  if (phwndClient) *phwndClient = client;
  return frame;
}
