// WC_ENTRYFIELD: one line of editable text with a text limit, an insertion
// point and a selection (anchor and cursor), read-only and unreadable
// (echoed as asterisks) styles, a margin and horizontal autoscroll. The
// editing keys: the arrows, Home and End (with Shift, extending the
// selection), Backspace, Delete, Insert (insert and overtype), and the
// printable characters, which replace the selection. The mouse places the
// cursor and drags a selection.
//
// The owner hears EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE (every change of the
// text, also by WM_SETTEXT) and EN_OVERFLOW (a change refused by the limit),
// each with the field as mp2.
#include <algorithm>
#include <string>

#include "builtin_classes.h"
#include "control_support.h"

namespace qn {
namespace controls {
namespace {

// Applies when the creator passes no ENTRYFDATA.
constexpr size_t kDefaultLimit = 32;
constexpr LONG kMarginPels = 2;
constexpr char kEchoChar = '*';

// anchor and cursor are character offsets from 0 to text.size(). Equal offsets mean no selection,
// and the anchor may lie on either side of the cursor, so code that needs an ordered range uses
// selMin and selMax.
struct EntryField {
  std::string text;
  size_t limit = kDefaultLimit;
  size_t anchor = 0;
  size_t cursor = 0;
  bool readOnly = false;
  bool unreadable = false;
  bool margin = false;
  bool overtype = false;
  bool focused = false;
  bool selecting = false;  // button 1 is down on the field
  bool changed = false;    // since the last EM_QUERYCHANGED
  LONG scrollX = 0;        // pels of text scrolled out to the left
};

ControlStateTable<EntryField> &states() {
  static ControlStateTable<EntryField> table;
  return table;
}

size_t selMin(const EntryField &f) { return std::min(f.anchor, f.cursor); }
size_t selMax(const EntryField &f) { return std::max(f.anchor, f.cursor); }

// What is shown: the text, or one echo character per character.
std::string shown(const EntryField &f) {
  // The echo string is as long as the text, so cursor and selection offsets index either one.
  return f.unreadable ? std::string(f.text.size(), kEchoChar) : f.text;
}

RECTL textArea(HWND hwnd, const EntryField &f) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  return inset(r, f.margin ? kMarginPels : 1);
}

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// Scrolls so that the cursor shows.
void keepCursorVisible(HWND hwnd, EntryField &f) {
  // Without a presentation space nothing can be measured, and the scroll offset stays as it was.
  MeasureSession m(hwnd);
  if (m.hps() == NULLHANDLE) return;
  const std::string s = shown(f);
  const std::vector<LONG> xs = textPositions(m.hps(), s.data(), static_cast<LONG>(s.size()));
  // One pel is held back for the cursor line. In an area 100 wide room is 99, so a cursor at x 150
  // scrolls the text by 51 and is drawn in the last column.
  const LONG room = std::max<LONG>(1, widthOf(textArea(hwnd, f)) - 1);
  const LONG x = xs[std::min(f.cursor, s.size())];
  if (x < f.scrollX) f.scrollX = x;
  if (x - f.scrollX > room) f.scrollX = x - room;
  f.scrollX = std::max<LONG>(0, std::min(f.scrollX, xs.back()));
}

// Common end of each edit. The owner is told last, when text, cursor and scroll offset already
// agree.
void changed(HWND hwnd, EntryField &f) {
  f.changed = true;
  keepCursorVisible(hwnd, f);
  redraw(hwnd);
  notifyOwner(hwnd, EN_CHANGE, MPFROMHWND(hwnd));
}

void moveCursor(HWND hwnd, EntryField &f, size_t to, bool extend) {
  // The clamp lets callers pass one past the end, as the right arrow does. With extend the anchor
  // stays put, and that is what makes or grows a selection.
  f.cursor = std::min(to, f.text.size());
  if (!extend) f.anchor = f.cursor;
  keepCursorVisible(hwnd, f);
  redraw(hwnd);
}

// Replaces the selection by s (up to the limit); false when nothing fits.
bool replaceSelection(HWND hwnd, EntryField &f, const std::string &s) {
  const size_t lo = selMin(f);
  size_t hi = selMax(f);
  // Overtyping treats the characters under the cursor as selected, but not past the end of the
  // text. In a full field a typed character can thus still replace one, while at the very end it
  // overflows.
  if (lo == hi && f.overtype && !s.empty()) hi = std::min(f.text.size(), lo + s.size());
  // Room is counted as if the selection were already gone: limit 32, 30 characters and 4 selected
  // leave 26, so 6 fit. The inner min keeps the unsigned subtraction from wrapping when the limit
  // was lowered below the text's length.
  const size_t room = f.limit - std::min(f.limit, f.text.size() - (hi - lo));
  // A piece that fits only in part still goes in: with room for 6 of 10 characters, the owner
  // hears EN_OVERFLOW and the first 6 are inserted.
  if (room < s.size()) {
    notifyOwner(hwnd, EN_OVERFLOW, MPFROMHWND(hwnd));
    if (room == 0) return false;
  }
  const std::string piece = s.substr(0, room);
  f.text.replace(lo, hi - lo, piece);
  f.anchor = f.cursor = lo + piece.size();
  changed(hwnd, f);
  return true;
}

void eraseRange(HWND hwnd, EntryField &f, size_t lo, size_t hi) {
  // An empty range is no change, so the owner gets no EN_CHANGE.
  if (hi <= lo) return;
  f.text.erase(lo, hi - lo);
  f.anchor = f.cursor = lo;
  changed(hwnd, f);
}

// True means the key is used up, even where it had no effect, such as Backspace at the start or in
// a read-only field. False lets key() try it as a character.
bool virtualKey(HWND hwnd, EntryField &f, USHORT vk, bool shift) {
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow first collapses the selection to its end on that side and does not
      // step further.
      if (!shift && f.anchor != f.cursor)
        moveCursor(hwnd, f, selMin(f), false);
      else
        moveCursor(hwnd, f, f.cursor > 0 ? f.cursor - 1 : 0, shift);
      return true;
    case VK_RIGHT:
      if (!shift && f.anchor != f.cursor)
        moveCursor(hwnd, f, selMax(f), false);
      else
        moveCursor(hwnd, f, f.cursor + 1, shift);
      return true;
    case VK_HOME:
      moveCursor(hwnd, f, 0, shift);
      return true;
    case VK_END:
      moveCursor(hwnd, f, f.text.size(), shift);
      return true;
    case VK_INSERT:
      f.overtype = !f.overtype;
      return true;
    case VK_BACKSPACE:
      if (f.readOnly) return true;
      if (f.anchor != f.cursor)
        eraseRange(hwnd, f, selMin(f), selMax(f));
      else if (f.cursor > 0)
        eraseRange(hwnd, f, f.cursor - 1, f.cursor);
      return true;
    case VK_DELETE:
      if (f.readOnly) return true;
      if (f.anchor != f.cursor)
        eraseRange(hwnd, f, selMin(f), selMax(f));
      else if (f.cursor < f.text.size())
        eraseRange(hwnd, f, f.cursor, f.cursor + 1);
      return true;
    default:
      return false;
  }
}

bool key(HWND hwnd, EntryField &f, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return false;
  // Virtual keys go first, so a key that carries both a virtual code and a character is not also
  // typed.
  if ((flags & KC_VIRTUALKEY) && virtualKey(hwnd, f, SHORT2FROMMP(mp2), (flags & KC_SHIFT) != 0)) return true;
  const USHORT ch = SHORT1FROMMP(mp2) & 0xFF;
  // Control codes, and characters pressed with Ctrl or Alt, are left to the default procedure.
  if (!(flags & KC_CHAR) || (flags & (KC_CTRL | KC_ALT)) || ch < 0x20 || ch == 0x7F) return false;
  // A read-only field still swallows printable characters, as does a full one, where
  // replaceSelection has already reported the overflow.
  if (!f.readOnly) replaceSelection(hwnd, f, std::string(1, static_cast<char>(ch)));
  return true;
}

// The character boundary nearest to x (window coordinates).
size_t charAt(HWND hwnd, const EntryField &f, LONG x) {
  MeasureSession m(hwnd);
  if (m.hps() == NULLHANDLE) return 0;
  const std::string s = shown(f);
  const std::vector<LONG> xs = textPositions(m.hps(), s.data(), static_cast<LONG>(s.size()));
  // Turns the window position into a position within the unscrolled text, the scale xs is measured
  // on.
  const LONG at = x - textArea(hwnd, f).xLeft + f.scrollX;
  size_t best = 0;
  // With boundaries at 0, 8 and 16, a click at 11 gives 1. A tie, as at 12, keeps the lower
  // boundary. Clicks beyond either end land on the first or last one.
  for (size_t i = 1; i < xs.size(); ++i)
    if (std::abs(xs[i] - at) < std::abs(xs[best] - at)) best = i;
  return best;
}

void paint(HWND hwnd, const EntryField &f) {
  PaintSession ps(hwnd);
  if (ps.hps() == NULLHANDLE) return;
  const HPS hps = ps.hps();
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  const look::Palette palette = look::paletteOf(hwnd);
  const bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
  const uint32_t back = colorOf(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD);
  const uint32_t fore = enabled ? colorOf(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT) : palette.disabledText;
  look::fill(hps, all, back);
  if (f.margin) look::bevel(hps, all, palette, look::Edge::Sunken);

  const RECTL area = textArea(hwnd, f);
  const std::string s = shown(f);
  const LONG n = static_cast<LONG>(s.size());
  const std::vector<LONG> xs = textPositions(hps, s.data(), n);
  const FONTMETRICS &fm = ps.metrics();
  const LONG lineCy = fm.lMaxAscender + fm.lMaxDescender;
  // Coordinates grow upwards. In an area 20 high with ascender 12 and descender 4, the line is 16
  // high, so the baseline sits 2 + 4 = 6 above the bottom.
  const LONG baseline = area.yBottom + (heightOf(area) - lineCy) / 2 + fm.lMaxDescender;
  // Left of the area once the text is scrolled, so the fills below are cut to the area and
  // drawText is handed it too.
  const LONG x0 = area.xLeft - f.scrollX;
  const size_t lo = selMin(f), hi = selMax(f);
  if (f.focused && lo != hi) {
    const RECTL sel{x0 + xs[lo], baseline - fm.lMaxDescender, x0 + xs[hi], baseline + fm.lMaxAscender};
    look::fill(hps,
               RECTL{std::max(sel.xLeft, area.xLeft), std::max(sel.yBottom, area.yBottom),
                     std::min(sel.xRight, area.xRight), std::min(sel.yTop, area.yTop)},
               look::systemRgb(SYSCLR_HILITEBACKGROUND));
  }
  // Text before, inside and after the selection, each in its colour.
  const size_t selLo = f.focused ? lo : 0, selHi = f.focused ? hi : 0;
  drawText(hps, x0, baseline, s.data(), static_cast<LONG>(selLo), area, fore);
  drawText(hps, x0 + xs[selLo], baseline, s.data() + selLo, static_cast<LONG>(selHi - selLo), area,
           look::systemRgb(SYSCLR_HILITEFOREGROUND));
  drawText(hps, x0 + xs[selHi], baseline, s.data() + selHi, n - static_cast<LONG>(selHi), area, fore);
  // The cursor line shows only with focus and without a selection, and only while it falls inside
  // the area.
  if (f.focused && lo == hi) {
    const LONG cx = x0 + xs[std::min(f.cursor, s.size())];
    if (cx >= area.xLeft && cx < area.xRight)
      look::fill(hps,
                 RECTL{cx, std::max(area.yBottom, baseline - fm.lMaxDescender), cx + 1,
                       std::min(area.yTop, baseline + fm.lMaxAscender)},
                 fore);
  }
}

void setText(HWND hwnd, EntryField &f, const char *text) {
  std::string s = text != nullptr ? text : "";
  // Text over the limit is cut without EN_OVERFLOW, unlike typed text. The read-only style is not
  // consulted, so a program can still set the text.
  if (s.size() > f.limit) s.resize(f.limit);
  f.text = std::move(s);
  f.anchor = f.cursor = 0;
  f.scrollX = 0;
  changed(hwnd, f);
}

MRESULT EntryFieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    const auto s = states().make(hwnd);
    const auto *cs = static_cast<const CREATESTRUCT *>(PVOIDFROMMP(mp2));
    const ULONG style = cs != nullptr ? cs->flStyle : 0;
    s->readOnly = (style & ES_READONLY) != 0;
    s->unreadable = (style & ES_UNREADABLE) != 0;
    s->margin = (style & ES_MARGIN) != 0;
    if (const auto *data = static_cast<const ENTRYFDATA *>(PVOIDFROMMP(mp1)); data != nullptr) {
      // Set before the initial text is stored, since that text is cut to this limit. Creation does
      // not go through changed(), so the field starts out unchanged and sends no EN_CHANGE.
      s->limit = data->cchEditLimit;
      s->anchor = 0;
      s->cursor = 0;
    }
    if (cs != nullptr && cs->pszText != nullptr) {
      s->text = cs->pszText;
      if (s->text.size() > s->limit) s->text.resize(s->limit);
    }
    return MRFROMLONG(FALSE);
  }
  // The shared pointer keeps the state alive for the whole message, even if the window is
  // destroyed during a call made below and its table entry is dropped.
  const std::shared_ptr<EntryField> f = states().find(hwnd);
  if (f == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
      states().drop(hwnd);
      return MRFROMLONG(0);
    case WM_PAINT:
      paint(hwnd, *f);
      return MRFROMLONG(0);
    case WM_SIZE:
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
      keepCursorVisible(hwnd, *f);
      redraw(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
      // A nonzero value means the focus arrives. Losing it keeps anchor and cursor, so the
      // selection shows again when the focus returns.
      f->focused = SHORT1FROMMP(mp2) != 0;
      redraw(hwnd);
      notifyOwner(hwnd, f->focused ? EN_SETFOCUS : EN_KILLFOCUS, MPFROMHWND(hwnd));
      return MRFROMLONG(0);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
      if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
      // With Shift the old anchor stays and the click extends the selection; otherwise both
      // offsets move to the click.
      moveCursor(hwnd, *f, charAt(hwnd, *f, pointOf(mp1).x), shiftDown());
      f->selecting = true;
      // Captured so that a drag leaving the window still reaches the field, as does the release
      // that ends it.
      WinSetCapture(HWND_DESKTOP, hwnd);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      if (f->selecting) moveCursor(hwnd, *f, charAt(hwnd, *f, pointOf(mp1).x), true);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (f->selecting) {
        f->selecting = false;
        // Released only if still held here, so a capture taken by another window in the meantime
        // is left alone.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      }
      return MRFROMLONG(TRUE);
    case WM_CHAR:
      if (WinIsWindowEnabled(hwnd) && key(hwnd, *f, mp1, mp2)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETTEXT:
      setText(hwnd, *f, static_cast<const char *>(PVOIDFROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case WM_QUERYTEXT: {
      char *buffer = static_cast<char *>(PVOIDFROMMP(mp1));
      const LONG size = LONGFROMMP(mp2);
      if (buffer == nullptr || size <= 0) return MRFROMLONG(0);
      // One byte of the buffer is kept for the terminator: size 5 returns at most 4 characters.
      // The count returned leaves the terminator out.
      const size_t n = std::min(f->text.size(), static_cast<size_t>(size - 1));
      f->text.copy(buffer, n);
      buffer[n] = '\0';
      return MRFROMLONG(static_cast<LONG>(n));
    }
    case WM_QUERYTEXTLENGTH:
      return MRFROMLONG(static_cast<LONG>(f->text.size()));
    case EM_QUERYSEL:
      return MRFROM2SHORT(static_cast<USHORT>(selMin(*f)), static_cast<USHORT>(selMax(*f)));
    case EM_SETSEL: {
      // Offsets past the end are clamped, so 0 and 0xFFFF select the whole of a shorter text. The
      // first may be the larger; EM_QUERYSEL answers in ascending order regardless.
      const size_t lo = std::min<size_t>(SHORT1FROMMP(mp1), f->text.size());
      const size_t hi = std::min<size_t>(SHORT2FROMMP(mp1), f->text.size());
      f->anchor = lo;
      f->cursor = hi;
      keepCursorVisible(hwnd, *f);
      redraw(hwnd);
      return MRFROMLONG(TRUE);
    }
    case EM_SETTEXTLIMIT:
      // Text already longer than the new limit is not cut; only later insertions and WM_SETTEXT
      // are held to it.
      f->limit = SHORT1FROMMP(mp1);
      return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY:
      return MRFROMLONG(f->readOnly ? TRUE : FALSE);
    case EM_SETREADONLY: {
      const bool was = f->readOnly;
      f->readOnly = SHORT1FROMMP(mp1) != 0;
      return MRFROMLONG(was ? TRUE : FALSE);
    }
    case EM_SETINSERTMODE: {
      const bool wasInsert = !f->overtype;
      // A nonzero parameter selects insert mode. The answer is the mode before the call, so a
      // caller can restore it.
      f->overtype = SHORT1FROMMP(mp1) == 0;
      return MRFROMLONG(wasInsert ? TRUE : FALSE);
    }
    case EM_QUERYCHANGED: {
      const bool was = f->changed;
      // Asking resets the flag, so each answer covers the changes since the previous question.
      f->changed = false;
      return MRFROMLONG(was ? TRUE : FALSE);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace controls

WindowClass entryFieldClass() {
  // The baseline depends on the window's height, so CS_SIZEREDRAW's full repaint on a size change
  // is needed to move the text.
  return WindowClass{WC_ENTRYFIELD, controls::EntryFieldWndProc, CS_SIZEREDRAW, 4};
}

}  // namespace qn
