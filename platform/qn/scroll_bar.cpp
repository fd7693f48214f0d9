// WC_SCROLLBAR: a horizontal or vertical scroll bar with two arrow buttons,
// the page areas and a thumb. It never moves by itself: every click, held
// button, drag and key is told to the owner as WM_HSCROLL or WM_VSCROLL
// (mp1 the id, mp2 the position in the low and the SB_ command in the high
// word), and the owner answers with SBM_SETPOS or SBM_SETSCROLLBAR. Only a
// thumb being dragged is drawn where the pointer puts it.
//
// Positions are unsigned 16-bit values; the range is first..last. A held
// arrow or page area repeats on the system timer, first after kFirstRepeat
// and then every kRepeat milliseconds.
#include <algorithm>

#include "builtin_classes.h"
#include "control_support.h"

namespace qn {
namespace controls {
namespace {

constexpr ULONG kRepeatTimer = 0x7F31;
constexpr ULONG kFirstRepeat = 400;
constexpr ULONG kRepeat = 50;
constexpr LONG kMinThumb = 8;

// Up means toward the first position and Down toward the last, whichever way the bar lies.
enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// The state of one scroll bar window. first <= last holds throughout, and pressed is other than
// None only from button down to button up.
struct ScrollBar {
  bool vertical = false;
  LONG first = 0;
  LONG last = 0;
  LONG pos = 0;
  LONG visible = 0;  // thumb size: visible of total (0: a square thumb)
  LONG total = 0;
  Part pressed = Part::None;
  // Set only while kRepeatTimer runs, so that stopRepeat knows whether there is a timer to stop.
  bool repeating = false;
  LONG grab = 0;       // pointer offset into the thumb when the drag began
  // A position in first..last, not a pel offset.
  LONG trackPos = 0;   // where the dragged thumb stands
  bool moved = false;  // the drag changed the position
};

// The geometry along the bar: the low end is the left (horizontal) or the
// bottom (vertical) edge.
struct Layout {
  // Spans are half-open: the low pel belongs to the span, the high one does not.
  LONG length = 0;    // along the bar
  LONG arrow = 0;     // each arrow button
  LONG trackLow = 0;  // the page areas and the thumb lie in trackLow..trackHigh
  LONG trackHigh = 0;
  LONG thumbLow = 0;
  LONG thumbHigh = 0;
};

LONG rangeOf(const ScrollBar &s) { return s.last - s.first; }

// The thumb takes the visible share of the track: 25 of 100 on a track of 200 gives 50. Without
// sizes it is as long as an arrow button. The lower limit is itself cut to the track, since
// std::clamp needs its bounds in order: a track of 5 gives a thumb of 5, not 8.
LONG thumbLength(const ScrollBar &s, LONG track, LONG arrow) {
  if (track <= 0) return 0;
  LONG len = arrow;
  if (s.total > 0 && s.visible > 0)
    len = static_cast<LONG>(static_cast<int64_t>(track) * std::min(s.visible, s.total) / s.total);
  return std::clamp<LONG>(len, std::min<LONG>(kMinThumb, track), track);
}

// Works out the layout from the current window size on each call, so nothing needs updating on a
// resize. A bar 200 long and 20 across has arrows of 20 and a track of 20..180. With a square
// thumb of 20 there is room for 140, so position 25 of 0..100 gives an offset of 35: the thumb is
// at 55..75 in a horizontal bar and at 125..145 in a vertical one.
Layout layoutOf(HWND hwnd, const ScrollBar &s, LONG position) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  Layout l;
  l.length = s.vertical ? swp.cy : swp.cx;
  const LONG across = s.vertical ? swp.cx : swp.cy;
  // On a bar too short for two square buttons the arrows share the length and the track is empty.
  l.arrow = std::max<LONG>(0, std::min(across, l.length / 2));
  l.trackLow = l.arrow;
  l.trackHigh = l.length - l.arrow;
  const LONG track = l.trackHigh - l.trackLow;
  const LONG thumb = thumbLength(s, track, l.arrow);
  const LONG room = track - thumb;
  const LONG range = rangeOf(s);
  LONG offset = 0;
  if (range > 0 && room > 0)
    offset = static_cast<LONG>(static_cast<int64_t>(room) *
                               (std::clamp(position, s.first, s.last) - s.first) / range);
  // A vertical bar has its first position at the top.
  if (s.vertical) {
    l.thumbHigh = l.trackHigh - offset;
    l.thumbLow = l.thumbHigh - thumb;
  } else {
    l.thumbLow = l.trackLow + offset;
    l.thumbHigh = l.thumbLow + thumb;
  }
  return l;
}

// The position a thumb whose low end stands at `low` shows.
LONG positionAt(const ScrollBar &s, const Layout &l, LONG low) {
  const LONG thumb = l.thumbHigh - l.thumbLow;
  const LONG room = l.trackHigh - l.trackLow - thumb;
  // A thumb that cannot move stands for the first position; this also keeps the division below
  // from a zero room.
  if (room <= 0 || rangeOf(s) <= 0) return s.first;
  LONG offset = s.vertical ? l.trackHigh - (low + thumb) : low - l.trackLow;
  offset = std::clamp<LONG>(offset, 0, room);
  // Adding room / 2 rounds to the nearest position: with a room of 140 and a range of 100, offset
  // 36 gives 3670 / 140 = 26.
  return s.first + static_cast<LONG>((static_cast<int64_t>(offset) * rangeOf(s) + room / 2) / room);
}

LONG along(const ScrollBar &s, POINTL p) { return s.vertical ? p.y : p.x; }

// Only the coordinate along the bar counts, so a captured pointer that strays sideways still hits
// the same part. An empty thumb is never hit.
Part hitTest(const ScrollBar &s, const Layout &l, POINTL p) {
  const LONG a = along(s, p);
  if (a < 0 || a >= l.length) return Part::None;
  // Toward the first position: the top (vertical) or the left.
  const bool lowIsFirst = !s.vertical;
  if (a < l.trackLow) return lowIsFirst ? Part::LineUp : Part::LineDown;
  if (a >= l.trackHigh) return lowIsFirst ? Part::LineDown : Part::LineUp;
  if (a >= l.thumbLow && a < l.thumbHigh && l.thumbHigh > l.thumbLow) return Part::Thumb;
  if (a < l.thumbLow) return lowIsFirst ? Part::PageUp : Part::PageDown;
  return lowIsFirst ? Part::PageDown : Part::PageUp;
}

// Callers pass only arrow and page parts; None and Thumb are dealt with before.
USHORT commandOf(Part p) {
  switch (p) {
    case Part::LineUp:
      return SB_LINEUP;
    case Part::LineDown:
      return SB_LINEDOWN;
    case Part::PageUp:
      return SB_PAGEUP;
    case Part::PageDown:
      return SB_PAGEDOWN;
    default:
      return SB_ENDSCROLL;
  }
}

// WinSendMsg returns only after the owner has handled the message, so its SBM_SETPOS may already
// have changed s.pos when this returns. Without an owner the message is dropped.
void tellOwner(HWND hwnd, const ScrollBar &s, USHORT command, LONG position) {
  const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (owner == NULLHANDLE) return;
  const USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  WinSendMsg(owner, s.vertical ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(id),
             MPFROM2SHORT(static_cast<USHORT>(position), command));
}

RECTL rectAlong(const ScrollBar &s, LONG low, LONG high, LONG across) {
  return s.vertical ? RECTL{0, low, across, high} : RECTL{low, 0, high, across};
}

void paint(HWND hwnd, const ScrollBar &s) {
  PaintSession ps(hwnd);
  if (ps.hps() == NULLHANDLE) return;
  const HPS hps = ps.hps();
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  const LONG across = s.vertical ? swp.cx : swp.cy;
  // During a drag the thumb follows trackPos, so a position set by the owner meanwhile does not
  // pull it from under the pointer.
  const Layout l = layoutOf(hwnd, s, s.pressed == Part::Thumb ? s.trackPos : s.pos);
  look::Palette palette = look::paletteOf(hwnd);
  palette.face = look::systemRgb(SYSCLR_BUTTONMIDDLE);
  const bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
  const uint32_t glyph = enabled ? palette.text : palette.disabledText;
  const uint32_t trough = colorOf(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_SCROLLBAR);
  const uint32_t pressedTrough = palette.dark;

  // The page areas, darker while held.
  const bool lowIsFirst = !s.vertical;
  // In a vertical bar the low end is the bottom, which leads to the last position, so the area
  // below the thumb is PageDown.
  const Part lowPage = lowIsFirst ? Part::PageUp : Part::PageDown;
  const Part highPage = lowIsFirst ? Part::PageDown : Part::PageUp;
  look::fill(hps, rectAlong(s, l.trackLow, l.thumbLow, across),
             s.pressed == lowPage ? pressedTrough : trough);
  look::fill(hps, rectAlong(s, l.thumbHigh, l.trackHigh, across),
             s.pressed == highPage ? pressedTrough : trough);
  if (l.thumbHigh > l.thumbLow)
    buttonFace(hps, rectAlong(s, l.thumbLow, l.thumbHigh, across), palette, look::Edge::Raised);

  const Part lowArrow = lowIsFirst ? Part::LineUp : Part::LineDown;
  const Part highArrow = lowIsFirst ? Part::LineDown : Part::LineUp;
  const RECTL lowRect = rectAlong(s, 0, l.arrow, across);
  const RECTL highRect = rectAlong(s, l.length - l.arrow, l.length, across);
  buttonFace(hps, lowRect, palette, s.pressed == lowArrow ? look::Edge::Sunken : look::Edge::Raised);
  buttonFace(hps, highRect, palette, s.pressed == highArrow ? look::Edge::Sunken : look::Edge::Raised);
  arrowGlyph(hps, lowRect, s.vertical ? Direction::Down : Direction::Left, glyph);
  arrowGlyph(hps, highRect, s.vertical ? Direction::Up : Direction::Right, glyph);
}

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// Sends nothing to the owner, so an owner that answers a scroll message with SBM_SETPOS starts no
// loop. An unchanged position causes no repaint.
void setPosition(HWND hwnd, ScrollBar &s, LONG position) {
  const LONG clamped = std::clamp(position, s.first, std::max(s.first, s.last));
  if (clamped == s.pos) return;
  s.pos = clamped;
  redraw(hwnd);
}

void stopRepeat(HWND hwnd, ScrollBar &s) {
  if (!s.repeating) return;
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  s.repeating = false;
}

// An arrow or page area is told to the owner at once and then repeats by timer; a thumb press only
// notes where the drag starts.
void buttonDown(HWND hwnd, ScrollBar &s, POINTL p) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  const Layout l = layoutOf(hwnd, s, s.pos);
  const Part part = hitTest(s, l, p);
  if (part == Part::None) return;
  s.pressed = part;
  // With the capture, moves and the button up arrive here even when the pointer has left the bar.
  WinSetCapture(HWND_DESKTOP, hwnd);
  if (part == Part::Thumb) {
    // Keeping the offset within the thumb stops it from jumping to the pointer: pressed at 60 with
    // its low end at 55, the grab is 5.
    s.grab = along(s, p) - l.thumbLow;
    s.trackPos = s.pos;
    s.moved = false;
    return;
  }
  redraw(hwnd);
  tellOwner(hwnd, s, commandOf(part), s.pos);
  s.repeating = WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kFirstRepeat) != 0;
}

void mouseMove(HWND hwnd, ScrollBar &s, POINTL p) {
  if (s.pressed != Part::Thumb) return;
  const Layout l = layoutOf(hwnd, s, s.trackPos);
  // In the 200-pel horizontal bar above, moving from 60 to 74 puts the low end at 69, offset 49,
  // which gives position 35.
  const LONG position = positionAt(s, l, along(s, p) - s.grab);
  // Several pels can mean the same position; the owner hears only of changes.
  if (position == s.trackPos) return;
  s.trackPos = position;
  s.moved = true;
  redraw(hwnd);
  tellOwner(hwnd, s, SB_SLIDERTRACK, position);
}

// Ends the press in a fixed order: the state is cleared first, so that paint shows s.pos again,
// and only then is the owner told. A thumb whose new position the owner does not set therefore
// goes back. SB_SLIDERPOSITION is sent only if the drag changed something, SB_ENDSCROLL after each
// press.
void buttonUp(HWND hwnd, ScrollBar &s) {
  if (s.pressed == Part::None) return;
  const Part was = s.pressed;
  s.pressed = Part::None;
  stopRepeat(hwnd, s);
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  redraw(hwnd);
  if (was == Part::Thumb && s.moved) tellOwner(hwnd, s, SB_SLIDERPOSITION, s.trackPos);
  tellOwner(hwnd, s, SB_ENDSCROLL, was == Part::Thumb ? s.trackPos : s.pos);
}

// A held arrow or page area goes on while the pointer stays on it.
void repeat(HWND hwnd, ScrollBar &s) {
  // A timer message may still be queued when the button is already up.
  if (s.pressed == Part::None || s.pressed == Part::Thumb) {
    stopRepeat(hwnd, s);
    return;
  }
  POINTL p{};
  WinQueryPointerPos(HWND_DESKTOP, &p);
  // hitTest works in window coordinates.
  WinMapWindowPoints(HWND_DESKTOP, hwnd, &p, 1);
  // Starting the same timer id again replaces the long first delay with the short one. It also
  // goes on while the pointer is off the part, so scrolling resumes when it comes back. Once the
  // thumb has moved under the pointer, the hit is Thumb and paging pauses.
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeat);
  if (hitTest(s, layoutOf(hwnd, s, s.pos), p) == s.pressed) tellOwner(hwnd, s, commandOf(s.pressed), s.pos);
}

// Returns true if the key was used. Key releases and keys without a virtual key code go to the
// default procedure. As with the mouse, s.pos is left for the owner to set.
bool key(HWND hwnd, ScrollBar &s, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return false;
  const USHORT vk = SHORT2FROMMP(mp2);
  const USHORT back = s.vertical ? VK_UP : VK_LEFT;
  const USHORT forward = s.vertical ? VK_DOWN : VK_RIGHT;
  if (vk == back || vk == forward || vk == VK_PAGEUP || vk == VK_PAGEDOWN) {
    const USHORT command = vk == back        ? SB_LINEUP
                           : vk == forward   ? SB_LINEDOWN
                           : vk == VK_PAGEUP ? SB_PAGEUP
                                             : SB_PAGEDOWN;
    tellOwner(hwnd, s, command, s.pos);
  } else if (vk == VK_HOME || vk == VK_END) {
    // Home and End name their target directly, like a thumb dropped at that end.
    tellOwner(hwnd, s, SB_SLIDERPOSITION, vk == VK_HOME ? s.first : s.last);
  } else {
    return false;
  }
  // s.pos is read afresh here, so it includes an answer the owner gave to the message above.
  tellOwner(hwnd, s, SB_ENDSCROLL, s.pos);
  return true;
}

ControlStateTable<ScrollBar> &states() {
  static ControlStateTable<ScrollBar> table;
  return table;
}

MRESULT ScrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    const auto *cs = static_cast<const CREATESTRUCT *>(PVOIDFROMMP(mp2));
    // The direction is read once, from the style at creation; later style changes do not turn the
    // bar.
    states().make(hwnd)->vertical = cs != nullptr && (cs->flStyle & SBS_VERT) != 0;
    return MRFROMLONG(FALSE);
  }
  // This shared pointer keeps the state alive to the end of the message, even if the owner
  // destroys the window while being told and WM_DESTROY drops the table entry.
  const std::shared_ptr<ScrollBar> s = states().find(hwnd);
  if (s == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
      stopRepeat(hwnd, *s);
      states().drop(hwnd);
      return MRFROMLONG(0);
    case WM_PAINT:
      paint(hwnd, *s);
      return MRFROMLONG(0);
    case WM_ERASEBACKGROUND:
      // paint fills the track, thumb and arrows itself, so erasing first would only add flicker.
      return MRFROMLONG(FALSE);
    case WM_SIZE:
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
      redraw(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    // The second of two quick clicks arrives as a double click and must scroll like the first.
    case WM_BUTTON1DBLCLK:
      if (WinIsWindowEnabled(hwnd)) buttonDown(hwnd, *s, pointOf(mp1));
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      mouseMove(hwnd, *s, pointOf(mp1));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      buttonUp(hwnd, *s);
      return MRFROMLONG(TRUE);
    case WM_TIMER:
      // Timers with other ids are not the bar's own.
      if (SHORT1FROMMP(mp1) != kRepeatTimer) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      repeat(hwnd, *s);
      return MRFROMLONG(0);
    case WM_CHAR:
      if (WinIsWindowEnabled(hwnd) && key(hwnd, *s, mp1, mp2)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case SBM_SETSCROLLBAR:
      s->first = SHORT1FROMMP(mp2);
      // A reversed range collapses to its first value: 10 and 5 become 10..10. The clamp on the
      // next line relies on this order.
      s->last = std::max<LONG>(s->first, SHORT2FROMMP(mp2));
      s->pos = std::clamp<LONG>(SHORT1FROMMP(mp1), s->first, s->last);
      redraw(hwnd);
      return MRFROMLONG(TRUE);
    case SBM_SETPOS:
      setPosition(hwnd, *s, SHORT1FROMMP(mp1));
      return MRFROMLONG(TRUE);
    case SBM_QUERYPOS:
      return MRFROMSHORT(static_cast<USHORT>(s->pos));
    case SBM_QUERYRANGE:
      return MRFROM2SHORT(static_cast<USHORT>(s->first), static_cast<USHORT>(s->last));
    case SBM_SETTHUMBSIZE:
      // Sets only how long the thumb is drawn; range and position stay. Zero in either value
      // brings back the square thumb.
      s->visible = SHORT1FROMMP(mp1);
      s->total = SHORT2FROMMP(mp1);
      redraw(hwnd);
      return MRFROMLONG(TRUE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace controls

WindowClass scrollBarClass() {
  return WindowClass{WC_SCROLLBAR, controls::ScrollBarWndProc, CS_SIZEREDRAW, 4};
}

}  // namespace qn
