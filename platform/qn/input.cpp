// Input policy: where device input goes (capture, hit testing, focus), double
// clicks, key states, activation and focus.
#include <cstdlib>

#include "desktop.h"
#include "errors.h"

namespace qn {

namespace {

bool isButtonPress(ULONG msg) {
  return msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN || msg == WM_BUTTON1DBLCLK ||
         msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
}

USHORT buttonVirtualKey(int button) {
  switch (button) {
    case 1:
      return VK_BUTTON1;
    case 2:
      return VK_BUTTON2;
    default:
      return VK_BUTTON3;
  }
}

// Relies on the message numbers of a button being consecutive: down, up, double click. A release
// ignores dbl.
ULONG buttonMessage(int button, RawKind kind, bool dbl) {
  const ULONG base = button == 1 ? WM_BUTTON1DOWN : button == 2 ? WM_BUTTON2DOWN : WM_BUTTON3DOWN;
  if (kind == RawKind::ButtonUp) return base + 1;
  return dbl ? base + 2 : base;
}

}  // namespace

void Desktop::queueInput(const RawInput &event) {
  input.events.push_back(event);
  wakeAllQueues();
}

// Turns a raw event into a message for the window that should get it and returns that window's
// queue, or null when there is no taker. Recording the event is left to inputTaken(), so the
// double-click test here compares with the press recorded last.
MessageQueue *Desktop::routeInput(const RawInput &event, QMSG *msg) {
  *msg = QMSG{};
  msg->time = event.time;
  msg->ptl = event.pos;
  Window *target = nullptr;
  if (event.kind == RawKind::KeyDown || event.kind == RawKind::KeyUp) {
    target = tree.find(input.focus);
    // Keys fall back to the active window when the focus is empty, stale or a root. A disabled
    // focus window gets no such fallback: the key is dropped.
    if (!target || tree.isRoot(*target)) target = tree.find(input.active);
    if (!target || tree.isRoot(*target) || tree.isEffectivelyDisabled(*target) || !target->queue)
      return nullptr;
    msg->hwnd = target->hwnd;
    msg->msg = WM_CHAR;
    // Flags sit in the low word, the repeat count from bit 16 and the scan code from bit 24: flags
    // 1, repeat 1 and scan code 0x1E give 0x1E010001.
    msg->mp1 = reinterpret_cast<MPARAM>(static_cast<uintptr_t>(static_cast<ULONG>(event.kcFlags) |
                                                               (static_cast<ULONG>(event.repeat) << 16) |
                                                               (static_cast<ULONG>(event.scanCode) << 24)));
    msg->mp2 = reinterpret_cast<MPARAM>(static_cast<uintptr_t>(static_cast<ULONG>(event.character) |
                                                               (static_cast<ULONG>(event.virtualKey) << 16)));
    return target->queue;
  }

  Window *captured = tree.find(input.capture);
  // Capture skips both the hit test and the disabled check, so the captured window gets mouse
  // input wherever the pointer is.
  if (captured && !tree.isRoot(*captured)) {
    target = captured;
  } else {
    target = tree.windowFromPoint(tree.desktop(), event.pos, Depth::Deepest);
    if (!target || tree.isRoot(*target) || tree.isEffectivelyDisabled(*target)) return nullptr;
  }
  if (!target->queue) return nullptr;
  const POINTL origin = tree.rootOrigin(*target);
  // Relative to the window's origin, and negative left of or below it, which can happen under
  // capture: position (90, 60) with origin (100, 50) gives (-10, 10).
  const LONG lx = event.pos.x - origin.x;
  const LONG ly = event.pos.y - origin.y;
  msg->hwnd = target->hwnd;
  if (event.kind == RawKind::MouseMove) {
    msg->msg = WM_MOUSEMOVE;
  } else {
    bool dbl = false;
    if (event.kind == RawKind::ButtonDown) {
      const auto &last = input.lastPress;
      // wasDouble keeps a third quick press from counting as another double click: the run is
      // down, double, down. The time and distance limits are inclusive.
      dbl = last.valid && !last.wasDouble && last.button == event.button && last.hwnd == target->hwnd &&
            event.time - last.time <= static_cast<uint32_t>(sysValues[SV_DBLCLKTIME]) &&
            std::labs(static_cast<long>(event.pos.x - last.pos.x)) <= sysValues[SV_CXDBLCLK] &&
            std::labs(static_cast<long>(event.pos.y - last.pos.y)) <= sysValues[SV_CYDBLCLK];
    }
    msg->msg = buttonMessage(event.button, event.kind, dbl);
  }
  const USHORT keyFlags = event.kcFlags & (KC_SHIFT | KC_CTRL | KC_ALT);
  msg->mp1 = MPFROM2SHORT(static_cast<SHORT>(lx), static_cast<SHORT>(ly));
  msg->mp2 = MPFROM2SHORT(0, keyFlags);
  return target->queue;
}

void Desktop::inputTaken(const RawInput &event, const QMSG &msg) {
  switch (event.kind) {
    case RawKind::ButtonDown: {
      input.keyState[buttonVirtualKey(event.button)] |= 0x8000;
      if (msg.hwnd) {
        input.lastPress.button = event.button;
        input.lastPress.time = event.time;
        input.lastPress.hwnd = msg.hwnd;
        input.lastPress.pos = event.pos;
        input.lastPress.wasDouble =
            msg.msg == WM_BUTTON1DBLCLK || msg.msg == WM_BUTTON2DBLCLK || msg.msg == WM_BUTTON3DBLCLK;
        input.lastPress.valid = true;
      }
      break;
    }
    case RawKind::ButtonUp:
      input.keyState[buttonVirtualKey(event.button)] &= static_cast<USHORT>(~0x8000u);
      break;
    case RawKind::KeyDown:
      if (event.virtualKey) {
        USHORT &s = input.keyState[event.virtualKey & 0xFF];
        // The toggle bit flips on the change from up to down, so it is handled before 0x8000 is
        // set and auto-repeat leaves it alone. Starting at 0: press 0x8001, repeat 0x8001, release
        // 0x0001, next press 0x8000.
        if (!(s & 0x8000)) s ^= 0x0001;
        s |= 0x8000;
      }
      break;
    case RawKind::KeyUp:
      if (event.virtualKey) input.keyState[event.virtualKey & 0xFF] &= static_cast<USHORT>(~0x8000u);
      break;
    case RawKind::MouseMove:
      break;
  }
}

void Desktop::preprocessInput(Lock &lk, QMSG *msg) {
  if (isButtonPress(msg->msg)) {
    Window *w = tree.find(msg->hwnd);
    Window *top = w ? tree.topLevelOf(*w) : nullptr;
    if (top && tree.isUnderDesktop(*top) && input.active != top->hwnd)
      setActive(lk, top->hwnd, AndFocus::Yes);
    return;
  }
  if (msg->msg == WM_CHAR) {
    const HWND target = msg->hwnd;
    // The handler gets a pointer to the message itself, so changes it makes to *msg reach the
    // caller.
    send(lk, target, WM_TRANSLATEACCEL, msg, nullptr);
  }
}

bool Desktop::setFocus(Lock &lk, HWND hwndNew) {
  if (hwndNew == HWND_DESKTOP) hwndNew = 0;
  Window *w = nullptr;
  if (hwndNew) {
    w = window(hwndNew);
    if (!w) return false;
  }
  HWND old = input.focus;
  if (old && !tree.find(old)) old = 0;
  if (old == hwndNew) return true;
  // Stored before any message goes out, so handlers see the new focus. AndFocus::No below keeps
  // setActive() from calling back into setFocus().
  input.focus = hwndNew;
  if (w) {
    Window *top = tree.topLevelOf(*w);
    if (top && tree.isUnderDesktop(*top) && input.active != top->hwnd) setActive(lk, top->hwnd, AndFocus::No);
  }
  if (old && tree.find(old)) send(lk, old, WM_SETFOCUS, MPFROMHWND(hwndNew), MPFROMSHORT(FALSE));
  // Handlers run by the sends above may have moved the focus or destroyed the window, so both are
  // checked again.
  if (hwndNew && input.focus == hwndNew && tree.find(hwndNew)) {
    send(lk, hwndNew, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
  }
  return true;
}

bool Desktop::setActive(Lock &lk, HWND hwnd, AndFocus focus) {
  if (hwnd == HWND_DESKTOP || hwnd == 0) {
    const HWND old = input.active;
    input.active = 0;
    if (old && tree.find(old)) send(lk, old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(0));
    return true;
  }
  Window *w = window(hwnd);
  if (!w) return false;
  Window *top = tree.topLevelOf(*w);
  if (!top) {
    setLastError(QNERR_INVALID_PARAMETER);
    return false;
  }
  const HWND topHwnd = top->hwnd;
  HWND old = input.active;
  if (old && !tree.find(old)) old = 0;
  if (old != topHwnd) {
    input.active = topHwnd;
    if (top->parent == &tree.desktop() && tree.desktop().children.front() != top) {
      // Has to be taken before setZOrder() moves the window, because afterLayoutChange() is given
      // the earlier state.
      const gfx::Region before = coveredArea(*top);
      tree.setZOrder(*top, HWND_TOP);
      afterLayoutChange(*top, before, Repaint::Uncovered);
    }
    if (old) send(lk, old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(topHwnd));
    if (tree.find(topHwnd)) send(lk, topHwnd, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
  }
  // A WM_ACTIVATE handler may have activated something else, and then the focus is not touched
  // here. Focus already inside the window stays there; otherwise the top-level window gets it, and
  // setFocus() finds it active and does not call back.
  if (focus == AndFocus::Yes && input.active == topHwnd) {
    Window *focused = tree.find(input.focus);
    Window *t = tree.find(topHwnd);
    if (t && !(focused && tree.isAncestorOrSelf(*t, *focused))) setFocus(lk, topHwnd);
  }
  return true;
}

// Picks a successor for gone: its owner if that is a shown frame directly on the desktop, else the
// first such frame among the desktop's children that is enabled. With no candidate nothing
// changes.
void Desktop::activateNext(Lock &lk, HWND gone) {
  Window *g = tree.find(gone);
  auto takes = [&](Window *x) {
    return x != nullptr && x != g && x->parent == &tree.desktop() && x->shownFlag() && !x->destroying &&
           x->windowClass != nullptr && x->windowClass->name == WC_FRAME;
  };
  Window *next = nullptr;
  // The owner first, even while it is disabled: a modal window is hidden
  // before its owner is enabled again.
  if (g != nullptr && takes(tree.find(g->owner))) next = tree.find(g->owner);
  for (Window *x : tree.desktop().children) {
    if (next != nullptr) break;
    if (takes(x) && !(x->style & WS_DISABLED)) next = x;
  }
  if (next != nullptr) setActive(lk, next->hwnd, AndFocus::Yes);
}

void Desktop::forgetInputWindow(Lock &lk, Window &w) {
  // Copied now because handlers run by setFocus() may destroy w; activateNext() looks the handle
  // up again and copes with a missing window.
  const HWND hwnd = w.hwnd;
  auto inside = [&](HWND h) {
    const Window *x = tree.find(h);
    return x && tree.isAncestorOrSelf(w, *x);
  };
  if (inside(input.capture)) input.capture = 0;
  const bool wasActive = inside(input.active);
  // Cleared before setFocus(), which may activate the parent's top-level window; input.active is
  // then no longer 0 and activateNext() is skipped.
  if (wasActive) input.active = 0;
  if (inside(input.focus)) {
    Window *self = tree.find(hwnd);
    HWND next = 0;
    if (self && self->parent && !tree.isRoot(*self->parent)) next = self->parent->hwnd;
    setFocus(lk, next);
  }
  if (wasActive && input.active == 0) activateNext(lk, hwnd);
}

}  // namespace qn
