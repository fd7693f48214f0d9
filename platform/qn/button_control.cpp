// The button control (class WC_BUTTON): push buttons, check boxes and radio
// buttons, by the primary style (BS_PRIMARYSTYLES).
//
// A click is a press of mouse button 1 and its release inside the button
// (the pointer is captured meanwhile; a release outside clicks nothing), a
// space bar pressed and released while the button has the focus, or
// BM_CLICK. A click of a push button posts WM_COMMAND (CMDSRC_PUSHBUTTON) to
// the owner; a check box or radio button sends WM_CONTROL (BN_CLICKED) to
// the owner, and the automatic styles first change their own check state.
// A second quick press reaches a push button as a press; a check box or
// radio button gets WM_BUTTON1DBLCLK, tells its owner BN_DBLCLICKED and
// clicks nothing.
//
// BM_SETCHECK changes the check state and notifies nobody.
#include <algorithm>
#include <string>

#include "builtin_classes.h"
#include "control_look.h"
#include "control_state.h"
#include "qn/qn_gpi.h"

namespace qn {

namespace {

// One record per button window, made on WM_CREATE and dropped on WM_DESTROY. The mouse and the
// space bar can hold the button down at the same time, so each has its own flag; hilite is only
// the look, and BM_SETHILITE can change it with no press under way.
struct ButtonState {
  ULONG check = 0;        // 0 unchecked, 1 checked, 2 indeterminate
  bool hilite = false;    // drawn pressed
  bool tracking = false;  // mouse button 1 went down on it and is not up yet
  // Set by the first key-down of the space bar and cleared by its key-up or by the loss of the
  // focus; a key-up clicks only while this is set.
  bool spaceDown = false;
  bool focused = false;
};

ControlStateTable<ButtonState> &states() {
  static ControlStateTable<ButtonState> table;
  return table;
}

ULONG primaryStyle(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE) & BS_PRIMARYSTYLES; }

bool isPushButton(ULONG kind) { return kind == BS_PUSHBUTTON || kind == BS_USERBUTTON; }
bool isRadio(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

void invalidate(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// Repaints only on a real change, so WM_MOUSEMOVE can call it for every move without causing
// needless painting.
void setHilite(HWND hwnd, ButtonState &s, bool on) {
  if (s.hilite == on) return;
  s.hilite = on;
  invalidate(hwnd);
}

// Sends rather than posts, so the owner has dealt with the notification before the button goes on.
// The first parameter carries the button's id in its low half and the code in its high half.
void notifyOwner(HWND hwnd, USHORT code) {
  const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (owner == NULLHANDLE) return;
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code), MPFROMHWND(hwnd));
}

enum class ByPointer : bool { No = false, Yes = true };

// The common end of mouse, keyboard and BM_CLICK clicks. Automatic styles change their check state
// before the owner is told, so an owner that asks with BM_QUERYCHECK while handling BN_CLICKED
// gets the new state.
void click(HWND hwnd, ButtonState &s, ByPointer byPointer) {
  const ULONG kind = primaryStyle(hwnd);
  if (isPushButton(kind)) {
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (owner != NULLHANDLE)
      WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)),
                 MPFROM2SHORT(CMDSRC_PUSHBUTTON, byPointer == ByPointer::Yes ? TRUE : FALSE));
    return;
  }
  switch (kind) {
    case BS_AUTOCHECKBOX:
      // An indeterminate state left by BM_SETCHECK also goes to unchecked: 0 becomes 1, while 1
      // and 2 become 0.
      s.check = s.check ? 0 : 1;
      invalidate(hwnd);
      break;
    case BS_AUTO3STATE:
      // Cycles 0, 1, 2 and back to 0.
      s.check = (s.check + 1) % 3;
      invalidate(hwnd);
      break;
    case BS_AUTORADIOBUTTON:
      // A click never unchecks a radio button; one already checked skips the repaint, but its
      // owner is still notified.
      if (s.check != 1) {
        s.check = 1;
        invalidate(hwnd);
      }
      break;
    default:  // the owner decides
      break;
  }
  notifyOwner(hwnd, BN_CLICKED);
}

// ---- painting ---------------------------------------------------------------------

void paintText(HPS hps, HWND hwnd, const RECTL &r, const look::Palette &p, ULONG flags, bool enabled,
               bool focused) {
  const LONG n = WinQueryWindowTextLength(hwnd);
  // One byte more than the text for the terminating zero; a length of zero or less still gives a
  // valid one-byte buffer.
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  const LONG got = WinQueryWindowText(hwnd, n + 1, text.data());
  RECTL area = r;
  const LONG fore = static_cast<LONG>(enabled ? p.text : p.disabledText);
  look::drawText(hps, got, text.data(), &area, fore, static_cast<LONG>(p.face), flags | DT_MNEMONIC);
  if (!focused) return;
  // The second call only measures: DT_QUERYEXTENT turns extent into the rectangle the text
  // occupies, and the focus ring is built around that.
  RECTL extent = r;
  look::drawText(hps, got, text.data(), &extent, fore, 0, flags | DT_MNEMONIC | DT_QUERYEXTENT);
  // Text from x 10 to 50 gets a ring from 8 to 52, which is then cut to r so that long text cannot
  // push it outside the text area.
  const RECTL ring{extent.xLeft - 2, extent.yBottom - 1, extent.xRight + 2, extent.yTop + 1};
  look::focusRect(hps,
                  RECTL{std::max(ring.xLeft, r.xLeft), std::max(ring.yBottom, r.yBottom),
                        std::min(ring.xRight, r.xRight), std::min(ring.yTop, r.yTop)},
                  p.text);
}

void paint(HWND hwnd, const ButtonState &s) {
  RECTL update{};
  const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  if (hps == NULLHANDLE) return;
  // Switches the presentation space to RGB values, so the palette's colours are not taken as
  // colour indices.
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  const look::Palette p = look::paletteOf(hwnd);
  const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  const ULONG kind = style & BS_PRIMARYSTYLES;
  const bool enabled = !(style & WS_DISABLED);
  const look::WindowFont font(hps, hwnd);
  if (isPushButton(kind)) {
    look::pushButtonFrame(hps, all, p, s.hilite ? look::Pressed::Yes : look::Pressed::No,
                          (style & BS_DEFAULT) ? look::DefaultButton::Yes : look::DefaultButton::No);
    // A pressed button moves its text one unit right and one down; y grows upwards, so down means
    // subtracting. For a 100 by 30 default button that is pressed, edge is 4 and inside runs from
    // 5 to 97 across and from 3 to 25 upwards.
    const LONG shift = s.hilite ? 1 : 0;
    const LONG edge = (style & BS_DEFAULT) ? 4 : 3;
    const RECTL inside{all.xLeft + edge + shift, all.yBottom + edge - shift, all.xRight - edge + shift,
                       all.yTop - edge - shift};
    paintText(hps, hwnd, inside, p, DT_CENTER | DT_VCENTER, enabled, s.focused);
  } else {
    look::fill(hps, all, p.background);
    const LONG side = look::kIndicatorSide;
    const LONG y0 = all.yBottom + (all.yTop - all.yBottom - side) / 2;
    const RECTL box{all.xLeft + 1, y0, all.xLeft + 1 + side, y0 + side};
    const auto checked = s.check ? look::Checked::Yes : look::Checked::No;
    const auto pressed = s.hilite ? look::Pressed::Yes : look::Pressed::No;
    const auto on = enabled ? look::Enabled::Yes : look::Enabled::No;
    if (isRadio(kind))
      look::radioButton(hps, box, p, checked, pressed, on);
    else
      look::checkBox(hps, box, p, checked, pressed, on);
    // paintText uses the palette's face colour behind the text, but this text lies on the window
    // background, hence the altered copy.
    look::Palette textColors = p;
    textColors.face = p.background;
    const RECTL text{box.xRight + look::kTextGap, all.yBottom, all.xRight, all.yTop};
    paintText(hps, hwnd, text, textColors, DT_LEFT | DT_VCENTER, enabled, s.focused);
  }
  WinEndPaint(hps);
}

// ---- input ------------------------------------------------------------------------

bool inside(HWND hwnd, MPARAM mp1) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  // While the pointer is captured it may be left of or below the button, so the halves must be
  // read as signed: 0xFFFB is -5, not 65531.
  const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

// The capture brings the moves and the release here even when the pointer has left the button;
// tracking marks them as part of this press.
void press(HWND hwnd, ButtonState &s) {
  if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
  WinSetCapture(HWND_DESKTOP, hwnd);
  s.tracking = true;
  setHilite(hwnd, s, true);
}

// The click comes last, after tracking, capture and highlight are reset, so whatever the owner
// does in response meets a button at rest.
void release(HWND hwnd, ButtonState &s, MPARAM mp1) {
  s.tracking = false;
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  const bool clicked = inside(hwnd, mp1);
  setHilite(hwnd, s, false);
  if (clicked) click(hwnd, s, ByPointer::Yes);
}

bool isSpace(MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1);
  return ((fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE) ||
         ((fs & KC_CHAR) && (SHORT1FROMMP(mp2) & 0xFF) == ' ');
}

MRESULT key(HWND hwnd, ButtonState &s, MPARAM mp1, MPARAM mp2) {
  if (!isSpace(mp1, mp2)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (SHORT1FROMMP(mp1) & KC_KEYUP) {
    if (s.spaceDown) {
      s.spaceDown = false;
      // While the mouse still holds the button, the highlight belongs to the mouse press and
      // stays.
      if (!s.tracking) setHilite(hwnd, s, false);
      click(hwnd, s, ByPointer::No);
    }
  } else if (!s.spaceDown) {
    s.spaceDown = true;
    setHilite(hwnd, s, true);
  }
  return MRFROMLONG(TRUE);
}

MRESULT ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    states().make(hwnd);
    return MRFROMLONG(FALSE);
  }
  // Holding the shared pointer for the whole call keeps s valid even if an owner destroys the
  // button while being notified and the table drops its entry.
  const std::shared_ptr<ButtonState> state = states().find(hwnd);
  if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  ButtonState &s = *state;
  const ULONG kind = primaryStyle(hwnd);
  switch (msg) {
    case WM_DESTROY:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      states().drop(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT:
      paint(hwnd, s);
      return MRFROMLONG(0);
    case WM_ERASEBACKGROUND:
      return MRFROMLONG(FALSE);
    case WM_BUTTON1DOWN:
      press(hwnd, s);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
      if (isPushButton(kind)) {
        press(hwnd, s);
      } else {
        // No tracking starts here, so the WM_BUTTON1UP that follows does not count as a click.
        notifyOwner(hwnd, BN_DBLCLICKED);
      }
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      // Dragging off the button lifts the highlight and dragging back restores it; the press
      // itself lasts until the release.
      if (s.tracking) setHilite(hwnd, s, inside(hwnd, mp1));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (s.tracking) release(hwnd, s, mp1);
      return MRFROMLONG(TRUE);
    case WM_CHAR:
      return key(hwnd, s, mp1, mp2);
    case WM_SETFOCUS:
      s.focused = SHORT1FROMMP(mp2) != 0;
      // The key-up will go to another window, so the half-finished space press is abandoned;
      // otherwise a later key-up could click.
      if (!s.focused && s.spaceDown) {
        s.spaceDown = false;
        if (!s.tracking) setHilite(hwnd, s, false);
      }
      invalidate(hwnd);
      return MRFROMLONG(0);
    case BM_CLICK:
      click(hwnd, s, ByPointer::No);
      return MRFROMLONG(0);
    case BM_QUERYCHECK:
      return MRFROMLONG(s.check);
    case BM_QUERYCHECKINDEX:
      return MRFROMLONG(isRadio(kind) && s.check ? 0 : -1);
    case BM_SETCHECK: {
      const ULONG before = s.check;
      // The remainder keeps the state within 0 to 2, so 3 is stored as 0 and 4 as 1. The sender
      // gets the previous state back.
      s.check = static_cast<ULONG>(SHORT1FROMMP(mp1)) % 3;
      if (s.check != before) invalidate(hwnd);
      return MRFROMLONG(before);
    }
    case BM_QUERYHILITE:
      return MRFROMLONG(s.hilite ? TRUE : FALSE);
    case BM_SETHILITE: {
      const bool before = s.hilite;
      setHilite(hwnd, s, SHORT1FROMMP(mp1) != 0);
      return MRFROMLONG(before ? TRUE : FALSE);
    }
    case BM_SETDEFAULT:
      // The mask limits the change to BS_DEFAULT; paint() reads that bit from the style to choose
      // the frame and the text margin.
      WinSetWindowBits(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? BS_DEFAULT : 0, BS_DEFAULT);
      invalidate(hwnd);
      return MRFROMLONG(TRUE);
    case WM_SETTEXT: {
      // The default procedure handles the new text first, since paint() asks the window for its
      // text instead of keeping a copy.
      const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      invalidate(hwnd);
      return r;
    }
    case WM_ENABLE:
      // Disabling the button in the middle of a mouse press cancels it, so the later release finds
      // tracking off and clicks nothing.
      if (!SHORT1FROMMP(mp1) && s.tracking) {
        s.tracking = false;
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        setHilite(hwnd, s, false);
      }
      invalidate(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED:
      invalidate(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

WindowClass buttonControlClass() { return WindowClass{WC_BUTTON, ButtonWndProc, 0, 8}; }

}  // namespace qn
