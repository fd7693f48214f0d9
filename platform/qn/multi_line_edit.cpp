// WC_MLE: multi-line text with an anchor and a cursor, read-only, a text
// limit, colours of its own (MLM_SETBACKCOLOR, MLM_SETTEXTCOLOR), no word
// wrap, and vertical and horizontal scroll bars of its own (MLS_VSCROLL,
// MLS_HSCROLL; WC_SCROLLBAR children it owns). Text moves in and out
// through a transfer buffer the program names (MLM_SETIMPORTEXPORT,
// MLM_IMPORT, MLM_EXPORT); in every format a line feed ends a line.
//
// The editing keys: the arrows, Home and End (of the line; with Ctrl, of
// the text), Page Up and Down, with Shift extending the selection;
// Backspace, Delete, Enter and the printable characters. The mouse places
// the cursor and drags a selection.
//
// Only the lines an edit touches are repainted: the line itself, or from it
// to the bottom when lines came or went.
#include <algorithm>
#include <cstring>
#include <string>

#include "builtin_classes.h"
#include "control_support.h"
#include "text_buffer.h"

namespace qn {
namespace controls {
namespace {

// The children's ids are used at creation alone; the window procedure tells the two bars apart by
// message, WM_VSCROLL or WM_HSCROLL.
constexpr ULONG kVertId = 0x7F33;
constexpr ULONG kHorzId = 0x7F34;
// Pels between the left edge of the text area and the first character. paint, positionAt and
// showCursor must all count it, or clicks and scrolling would disagree with what is drawn.
constexpr LONG kIndent = 2;
constexpr LONG kNoLimit = -1;

// The state of one window. Positions are byte offsets into the text, line feeds included, and
// lines count from 0. anchor and cursor stay within 0 and the text's length; when they are equal,
// nothing is selected.
struct MultiLineEdit {
  TextBuffer text;
  size_t anchor = 0;
  size_t cursor = 0;
  bool readOnly = false;
  LONG limit = kNoLimit;
  ULONG format = MLFIE_CFTEXT;
  // Only the pointer is kept between messages, so the program must keep the buffer alive until it
  // names another.
  char *transfer = nullptr;  // the program's import/export buffer
  ULONG transferSize = 0;
  size_t top = 0;    // first line shown
  LONG scrollX = 0;  // pels scrolled out to the left
  // showCursor raises this when the cursor's line measures wider. It sets the range of the
  // horizontal bar.
  LONG widest = 0;   // pels of the widest line measured so far
  LONG lineHeight = 16;
  // While false, the redraw helpers invalidate nothing, though edits still change the text and
  // notify the owner.
  bool refresh = true;
  bool focused = false;
  // True from button down to button up, while mouse moves extend the selection.
  bool selecting = false;
  bool changed = false;
  // Needed beside the colour because 0 is itself a valid colour, black.
  bool hasBackColor = false;
  uint32_t backColor = 0;
  bool hasTextColor = false;
  uint32_t textColor = 0;
  HWND vert = NULLHANDLE;
  HWND horz = NULLHANDLE;
};

ControlStateTable<MultiLineEdit> &states() {
  static ControlStateTable<MultiLineEdit> table;
  return table;
}

size_t selMin(const MultiLineEdit &m) { return std::min(m.anchor, m.cursor); }
size_t selMax(const MultiLineEdit &m) { return std::max(m.anchor, m.cursor); }

// The window less its scroll bars and a thin edge. The origin is at the bottom left, so the
// horizontal bar raises yBottom. With 16-pel bars, a window of 200 by 100 leaves x 0 to 184 and y
// 16 to 100 before the inset.
RECTL textRect(HWND hwnd, const MultiLineEdit &m) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  if (m.vert != NULLHANDLE) r.xRight -= WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  if (m.horz != NULLHANDLE) r.yBottom += WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
  return inset(r, 1);
}

// Counts full rows and answers at least 1, so paging always moves. 100 pels at a line height of 16
// give 6 rows; the 4 pels left over hold part of a seventh.
LONG rowsShown(HWND hwnd, const MultiLineEdit &m) {
  return std::max<LONG>(1, heightOf(textRect(hwnd, m)) / std::max<LONG>(1, m.lineHeight));
}

RECTL lineRect(HWND hwnd, const MultiLineEdit &m, size_t line) {
  const RECTL c = textRect(hwnd, m);
  const LONG yTop = c.yTop - static_cast<LONG>(line - m.top) * m.lineHeight;
  return RECTL{c.xLeft, yTop - m.lineHeight, c.xRight, yTop};
}

// The test includes one line past the full rows, because the bottom row may be showing in part.
bool lineShown(HWND hwnd, const MultiLineEdit &m, size_t line) {
  return line >= m.top && line <= m.top + static_cast<size_t>(rowsShown(hwnd, m));
}

// Invalidates now and leaves the drawing to WM_PAINT. The FALSE keeps the scroll bar children out
// of it.
void redrawAll(HWND hwnd, const MultiLineEdit &m) {
  if (m.refresh) WinInvalidateRect(hwnd, nullptr, FALSE);
}

void redrawLine(HWND hwnd, const MultiLineEdit &m, size_t line) {
  if (!m.refresh || !lineShown(hwnd, m, line)) return;
  RECTL r = lineRect(hwnd, m, line);
  WinInvalidateRect(hwnd, &r, FALSE);
}

// For edits that change the number of lines, since everything below then shifts. A line above the
// top repaints the whole text area.
void redrawFromLine(HWND hwnd, const MultiLineEdit &m, size_t line) {
  if (!m.refresh || line > m.top + static_cast<size_t>(rowsShown(hwnd, m))) return;
  const RECTL c = textRect(hwnd, m);
  RECTL r{c.xLeft, c.yBottom, c.xRight, line < m.top ? c.yTop : lineRect(hwnd, m, line).yTop};
  WinInvalidateRect(hwnd, &r, FALSE);
}

// Starts no higher than top and stops at the first line out of view, so a selection of thousands
// of lines costs just the visible rows.
void redrawLines(HWND hwnd, const MultiLineEdit &m, size_t from, size_t to) {
  for (size_t line = std::max(from, m.top); line <= to && lineShown(hwnd, m, line); ++line)
    redrawLine(hwnd, m, line);
}

// Passes the current state to the bars and changes nothing in m. Call it whenever top, scrollX,
// widest, the line count or the window size changes. 100 lines with 20 rows shown give a range of
// 0 to 80 and a thumb of 20 in 100.
void updateScrollBars(HWND hwnd, const MultiLineEdit &m) {
  const LONG rows = rowsShown(hwnd, m);
  // The scroll bar messages carry 16-bit halves, so larger numbers are capped rather than wrapped.
  const LONG lines = static_cast<LONG>(std::min<size_t>(m.text.lineCount(), 0xFFFF));
  if (m.vert != NULLHANDLE) {
    WinSendMsg(m.vert, SBM_SETSCROLLBAR, MPFROMSHORT(std::min<size_t>(m.top, 0xFFFF)),
               MPFROM2SHORT(0, std::max<LONG>(0, lines - rows)));
    WinSendMsg(m.vert, SBM_SETTHUMBSIZE, MPFROM2SHORT(rows, lines), MPVOID);
  }
  if (m.horz != NULLHANDLE) {
    const LONG room = widthOf(textRect(hwnd, m));
    const LONG span = std::min<LONG>(std::max<LONG>(0, m.widest - room), 0xFFFF);
    WinSendMsg(m.horz, SBM_SETSCROLLBAR, MPFROMSHORT(std::min<LONG>(m.scrollX, 0xFFFF)),
               MPFROM2SHORT(0, span));
    WinSendMsg(m.horz, SBM_SETTHUMBSIZE,
               MPFROM2SHORT(std::min<LONG>(room, 0xFFFF), std::min<LONG>(m.widest, 0xFFFF)), MPVOID);
  }
}

// The vertical bar stands above the horizontal one, which stops short of it, so they don't overlap
// in the corner. WM_CREATE makes both with no size; this gives them their place and shows them.
void layoutScrollBars(HWND hwnd, const MultiLineEdit &m) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
  const LONG bottom = m.horz != NULLHANDLE ? cy : 0;
  if (m.vert != NULLHANDLE)
    WinSetWindowPos(m.vert, NULLHANDLE, r.xRight - cx, bottom, cx, r.yTop - bottom,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW);
  if (m.horz != NULLHANDLE)
    WinSetWindowPos(m.horz, NULLHANDLE, 0, 0, r.xRight - (m.vert != NULLHANDLE ? cx : 0), cy,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

// The x offsets of the characters of a line (length + 1 values).
std::vector<LONG> linePositions(HPS hps, const MultiLineEdit &m, size_t line) {
  const std::string s = m.text.text(m.text.lineStart(line), m.text.lineLength(line));
  return textPositions(hps, s.data(), static_cast<LONG>(s.size()));
}

// Limits top so that the last page stays full: with 100 lines and 20 rows, a request for 95 gives
// 80, and a text that fits gives 0. An unchanged top returns before the bars are updated, so
// callers that altered the line count or size must update them too.
void setTop(HWND hwnd, MultiLineEdit &m, size_t top) {
  const size_t rows = static_cast<size_t>(rowsShown(hwnd, m));
  const size_t last = m.text.lineCount() > rows ? m.text.lineCount() - rows : 0;
  top = std::min(top, last);
  if (top == m.top) return;
  m.top = top;
  redrawAll(hwnd, m);
  updateScrollBars(hwnd, m);
}

// Limits the left side alone. The WM_HSCROLL handler bounds the right by widest before calling,
// and showCursor passes offsets taken from the cursor's line.
void setScrollX(HWND hwnd, MultiLineEdit &m, LONG x) {
  x = std::max<LONG>(0, x);
  if (x == m.scrollX) return;
  m.scrollX = x;
  redrawAll(hwnd, m);
  updateScrollBars(hwnd, m);
}

// Scrolls so that the cursor shows.
void showCursor(HWND hwnd, MultiLineEdit &m) {
  const size_t line = m.text.lineOf(m.cursor);
  const size_t rows = static_cast<size_t>(rowsShown(hwnd, m));
  if (line < m.top) setTop(hwnd, m, line);
  if (line >= m.top + rows) setTop(hwnd, m, line - rows + 1);
  MeasureSession ms(hwnd);
  if (ms.hps() == NULLHANDLE) return;
  const std::vector<LONG> xs = linePositions(ms.hps(), m, line);
  // There is one offset more than there are characters, so a cursor at the end of the line has an
  // entry as well.
  const LONG x = xs[std::min(m.cursor - m.text.lineStart(line), xs.size() - 1)];
  // Done before scrolling sideways, so that the bar's range already covers this line when its
  // position is set.
  if (xs.back() > m.widest) {
    m.widest = xs.back();
    updateScrollBars(hwnd, m);
  }
  // The indent and one pel for the cursor itself are taken off, so that the cursor still shows at
  // the right edge.
  const LONG room = std::max<LONG>(1, widthOf(textRect(hwnd, m)) - kIndent - 1);
  if (x < m.scrollX) setScrollX(hwnd, m, x);
  // Scrolls just far enough: an x of 300 with room for 180 gives a scrollX of 120.
  if (x - m.scrollX > room) setScrollX(hwnd, m, x - room);
}

// Moves both ends, repaints and scrolls. Ends past the text are cut to its length, which lets
// callers pass cursor + 1 unchecked.
void setSelection(HWND hwnd, MultiLineEdit &m, size_t anchor, size_t cursor) {
  // The old lines are found before the ends move, because they must be repainted too to lose their
  // highlight or cursor.
  const size_t oldLo = m.text.lineOf(selMin(m)), oldHi = m.text.lineOf(selMax(m));
  m.anchor = std::min(anchor, m.text.length());
  m.cursor = std::min(cursor, m.text.length());
  redrawLines(hwnd, m, oldLo, oldHi);
  redrawLines(hwnd, m, m.text.lineOf(selMin(m)), m.text.lineOf(selMax(m)));
  showCursor(hwnd, m);
}

// Called last by insertText and eraseText, and only when bytes really came or went. Replacing a
// selection with text therefore notifies twice, once for each half.
void textChanged(HWND hwnd, MultiLineEdit &m) {
  m.changed = true;
  notifyOwner(hwnd, MLN_CHANGE, MPFROMHWND(hwnd));
}

// Inserts n bytes at pos, up to the limit; answers the number inserted.
size_t insertText(HWND hwnd, MultiLineEdit &m, size_t pos, const char *data, size_t n) {
  if (m.limit != kNoLimit) {
    // The comparison comes first because the lengths are unsigned and a text already over the
    // limit would wrap. With a limit of 10 and 8 bytes present, inserting 5 sends MLN_OVERFLOW and
    // puts in the first 2.
    const size_t room = static_cast<size_t>(m.limit) > m.text.length() ? m.limit - m.text.length() : 0;
    if (room < n) {
      notifyOwner(hwnd, MLN_OVERFLOW, MPFROMHWND(hwnd));
      n = room;
    }
  }
  if (n == 0) return 0;
  pos = std::min(pos, m.text.length());
  // The line and the line count are taken before the insertion, to compare with afterwards.
  const size_t line = m.text.lineOf(pos);
  const size_t linesBefore = m.text.lineCount();
  m.text.insert(pos, data, n);
  // Positions after the insertion move with their text.
  if (m.anchor >= pos) m.anchor += n;
  // A position equal to pos moves as well, so a cursor at the insertion point ends up behind the
  // new text: inserting 3 bytes at 5 moves 5 to 8 and leaves 4 alone.
  if (m.cursor >= pos) m.cursor += n;
  if (m.text.lineCount() != linesBefore) {
    redrawFromLine(hwnd, m, line);
    updateScrollBars(hwnd, m);
  } else {
    redrawLine(hwnd, m, line);
  }
  textChanged(hwnd, m);
  return n;
}

// Clamps the range to the text, removes it and answers the number of bytes removed. An empty
// range, such as Delete at the end of the text, changes nothing and sends no notification.
size_t eraseText(HWND hwnd, MultiLineEdit &m, size_t pos, size_t n) {
  pos = std::min(pos, m.text.length());
  n = std::min(n, m.text.length() - pos);
  if (n == 0) return 0;
  const size_t line = m.text.lineOf(pos);
  const size_t linesBefore = m.text.lineCount();
  m.text.erase(pos, n);
  // Positions behind the erased range move back by n, and those inside it fall to its start.
  // Erasing 4 bytes at 10 turns 20 into 16 and 12 into 10, and leaves 7.
  auto adjust = [&](size_t &p) { p = p >= pos + n ? p - n : std::min(p, pos); };
  adjust(m.anchor);
  adjust(m.cursor);
  if (m.text.lineCount() != linesBefore) {
    redrawFromLine(hwnd, m, line);
    // With fewer lines the old top may lie too far down, so it is clamped again. The bars are
    // updated separately because setTop returns early when top stays the same.
    setTop(hwnd, m, m.top);
    updateScrollBars(hwnd, m);
  } else {
    redrawLine(hwnd, m, line);
  }
  textChanged(hwnd, m);
  return n;
}

// Every keyed edit of a selection comes through here; with n of 0 it just deletes. Erasing first
// means the replaced bytes free room under the limit.
void replaceSelection(HWND hwnd, MultiLineEdit &m, const char *data, size_t n) {
  const size_t lo = selMin(m);
  eraseText(hwnd, m, lo, selMax(m) - lo);
  m.anchor = m.cursor = lo;
  const size_t done = insertText(hwnd, m, lo, data, n);
  // Uses the number of bytes that went in, not n, since the limit may have cut the text short.
  m.anchor = m.cursor = lo + done;
  showCursor(hwnd, m);
}

// The position at a point of the window.
size_t positionAt(HWND hwnd, const MultiLineEdit &m, POINTL p) {
  const RECTL c = textRect(hwnd, m);
  // yTop itself lies outside the area, hence the 1. With yTop 99 and a line height of 16, y 83 to
  // 98 is row 0 and y 82 starts row 1. Points above the text count as row 0.
  const LONG row = std::max<LONG>(0, (c.yTop - 1 - p.y) / std::max<LONG>(1, m.lineHeight));
  // Points below the last line fall on it. The subtraction needs lineCount() to be at least 1,
  // even for an empty text.
  const size_t line = std::min(m.top + static_cast<size_t>(row), m.text.lineCount() - 1);
  MeasureSession ms(hwnd);
  if (ms.hps() == NULLHANDLE) return m.text.lineStart(line);
  const std::vector<LONG> xs = linePositions(ms.hps(), m, line);
  // Turns the window's x into an offset along the line, the reverse of what paint does with x0.
  const LONG at = p.x - c.xLeft - kIndent + m.scrollX;
  // Picks the nearest gap between characters; a tie goes to the left one. With gaps at 0, 8 and
  // 16, an x of 11 or 12 gives 1 and 13 gives 2.
  size_t best = 0;
  for (size_t i = 1; i < xs.size(); ++i)
    if (std::abs(xs[i] - at) < std::abs(xs[best] - at)) best = i;
  return m.text.lineStart(line) + best;
}

// The position in `line` nearest to the x of pos on its own line.
size_t sameColumn(HWND hwnd, const MultiLineEdit &m, size_t pos, size_t line) {
  MeasureSession ms(hwnd);
  const size_t from = m.text.lineOf(pos);
  if (ms.hps() == NULLHANDLE) return m.text.lineStart(line);
  // The x is taken afresh from pos on each call and no wanted column is remembered, so after a
  // short line the cursor goes on from that line's x.
  const LONG x = linePositions(ms.hps(), m, from)[pos - m.text.lineStart(from)];
  const std::vector<LONG> xs = linePositions(ms.hps(), m, line);
  size_t best = 0;
  for (size_t i = 1; i < xs.size(); ++i)
    if (std::abs(xs[i] - x) < std::abs(xs[best] - x)) best = i;
  return m.text.lineStart(line) + best;
}

// Answers whether the key was used. The movement keys just work out `to` and share the
// setSelection at the end; the editing keys act and return at once.
bool virtualKey(HWND hwnd, MultiLineEdit &m, USHORT vk, USHORT flags) {
  const bool shift = (flags & KC_SHIFT) != 0;
  const bool ctrl = (flags & KC_CTRL) != 0;
  const size_t line = m.text.lineOf(m.cursor);
  const size_t rows = static_cast<size_t>(rowsShown(hwnd, m));
  const size_t lastLine = m.text.lineCount() - 1;
  size_t to = m.cursor;
  switch (vk) {
    case VK_LEFT:
      // Without Shift, a selection collapses to its near end instead of moving the cursor by one:
      // from 3 to 7, Left goes to 3 and Right to 7.
      to = !shift && m.anchor != m.cursor ? selMin(m) : (m.cursor > 0 ? m.cursor - 1 : 0);
      break;
    case VK_RIGHT:
      to = !shift && m.anchor != m.cursor ? selMax(m) : m.cursor + 1;
      break;
    case VK_UP:
      // On the first line Up goes to the start of the text, and on the last line Down goes to its
      // end.
      to = line > 0 ? sameColumn(hwnd, m, m.cursor, line - 1) : 0;
      break;
    case VK_DOWN:
      to = line < lastLine ? sameColumn(hwnd, m, m.cursor, line + 1) : m.text.length();
      break;
    case VK_PAGEUP:
      to = sameColumn(hwnd, m, m.cursor, line > rows ? line - rows : 0);
      break;
    case VK_PAGEDOWN:
      to = sameColumn(hwnd, m, m.cursor, std::min(lastLine, line + rows));
      break;
    case VK_HOME:
      to = ctrl ? 0 : m.text.lineStart(line);
      break;
    case VK_END:
      to = ctrl ? m.text.length() : m.text.lineStart(line) + m.text.lineLength(line);
      break;
    case VK_BACKSPACE:
    case VK_DELETE:
      // The key still counts as used, so a read-only text does not pass it on to the default
      // procedure.
      if (m.readOnly) return true;
      if (m.anchor != m.cursor) {
        replaceSelection(hwnd, m, "", 0);
      } else if (vk == VK_BACKSPACE && m.cursor > 0) {
        // At the start of a line this byte is the line feed before it, so the two lines join.
        eraseText(hwnd, m, m.cursor - 1, 1);
        showCursor(hwnd, m);
      } else if (vk == VK_DELETE) {
        eraseText(hwnd, m, m.cursor, 1);
        showCursor(hwnd, m);
      }
      return true;
    case VK_NEWLINE:
    case VK_ENTER:
      if (!m.readOnly) replaceSelection(hwnd, m, "\n", 1);
      return true;
    default:
      return false;
  }
  // With Shift the anchor stays and the selection grows or shrinks; without it both ends meet at
  // the new place.
  setSelection(hwnd, m, shift ? m.anchor : to, to);
  return true;
}

// The flags come in the low half of mp1; mp2 holds the character in its low half and the virtual
// key in its high half. False sends the message on to the default procedure.
bool key(HWND hwnd, MultiLineEdit &m, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return false;
  // Virtual keys go first, so that Enter or Backspace is not also typed as a character. One that
  // virtualKey doesn't use falls through to the character test.
  if ((flags & KC_VIRTUALKEY) && virtualKey(hwnd, m, SHORT2FROMMP(mp2), flags)) return true;
  const USHORT ch = SHORT1FROMMP(mp2) & 0xFF;
  // Tab is the one control character accepted as text, and MLS_IGNORETAB turns that off.
  const bool tab = ch == '\t' && !(WinQueryWindowULong(hwnd, QWL_STYLE) & MLS_IGNORETAB);
  if (!(flags & KC_CHAR) || (flags & (KC_CTRL | KC_ALT)) || ((ch < 0x20 || ch == 0x7F) && !tab)) return false;
  if (!m.readOnly) {
    const char c = static_cast<char>(ch);
    replaceSelection(hwnd, m, &c, 1);
  }
  return true;
}

// Draws just the rows that meet the update area, each in full: background, highlight, text, then
// cursor. It changes no state, so all scrolling and measuring must be done beforehand.
void paint(HWND hwnd, const MultiLineEdit &m) {
  PaintSession ps(hwnd);
  if (ps.hps() == NULLHANDLE) return;
  const HPS hps = ps.hps();
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  const look::Palette palette = look::paletteOf(hwnd);
  const bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
  const uint32_t back = m.hasBackColor ? m.backColor : colorOf(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD);
  uint32_t fore = m.hasTextColor ? m.textColor : colorOf(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT);
  // Comes after the program's own colour is chosen, so a disabled window looks disabled whatever
  // colour was set.
  if (!enabled) fore = palette.disabledText;
  const uint32_t hiBack = look::systemRgb(SYSCLR_HILITEBACKGROUND);
  const uint32_t hiFore = look::systemRgb(SYSCLR_HILITEFOREGROUND);
  if (WinQueryWindowULong(hwnd, QWL_STYLE) & MLS_BORDER) {
    RECTL edge = all;
    if (m.vert != NULLHANDLE) edge.xRight -= WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    if (m.horz != NULLHANDLE) edge.yBottom += WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    look::outline(hps, edge, palette.dark);
  }
  const RECTL c = textRect(hwnd, m);
  const RECTL &area = ps.area();
  const FONTMETRICS &fm = ps.metrics();
  // Rows are counted downward from the top of the text area. With yTop 99, a line height of 16 and
  // an update area from y 40 to 60, rows 2 to 3 are drawn. The division relies on lineHeightOf
  // answering more than 2.
  const LONG firstRow = std::max<LONG>(0, (c.yTop - area.yTop) / m.lineHeight);
  const LONG lastRow = std::max<LONG>(0, (c.yTop - area.yBottom) / m.lineHeight);
  const size_t lo = selMin(m), hi = selMax(m);
  for (LONG row = firstRow; row <= lastRow; ++row) {
    const size_t line = m.top + static_cast<size_t>(row);
    RECTL r = lineRect(hwnd, m, line);
    const LONG baseline = r.yBottom + fm.lMaxDescender + 1;
    // A row cut by the bottom edge is clipped after its baseline is fixed, so its text keeps its
    // place. The break below ends the loop once a row lies wholly under the area.
    r.yBottom = std::max(r.yBottom, c.yBottom);
    if (r.yTop <= r.yBottom) break;
    look::fill(hps, r, back);
    // Rows past the end of the text still get their background, which wipes out lines that were
    // deleted.
    if (line >= m.text.lineCount()) continue;
    const size_t start = m.text.lineStart(line);
    const std::string s = m.text.text(start, m.text.lineLength(line));
    const LONG n = static_cast<LONG>(s.size());
    const std::vector<LONG> xs = textPositions(hps, s.data(), n);
    // The x of the line's first character, which lies left of the area once the text is scrolled.
    const LONG x0 = r.xLeft + kIndent - m.scrollX;
    // The selected part of the line, clamped to it.
    const size_t a = std::clamp(lo, start, start + s.size()) - start;
    const size_t b = std::clamp(hi, start, start + s.size()) - start;
    // True when the selection runs over the line's end. It adds 4 pels of highlight, without which
    // a selected empty line would show nothing. For a line from 10 to 15 and a selection from 12
    // to 30, a is 2, b is 5 and this is true.
    const bool lineEndSelected = hi > start + s.size() && lo <= start + s.size();
    if (a < b || lineEndSelected)
      look::fill(hps,
                 RECTL{std::max(r.xLeft, x0 + xs[a]), r.yBottom,
                       std::min(r.xRight, x0 + xs[b] + (lineEndSelected ? 4 : 0)), r.yTop},
                 hiBack);
    // The line is drawn in three runs, before, inside and after the selection. Each starts at an
    // offset measured on the whole line, so the runs meet exactly.
    drawText(hps, x0, baseline, s.data(), static_cast<LONG>(a), r, fore);
    drawText(hps, x0 + xs[a], baseline, s.data() + a, static_cast<LONG>(b - a), r, hiFore);
    drawText(hps, x0 + xs[b], baseline, s.data() + b, n - static_cast<LONG>(b), r, fore);
    // The cursor is drawn as part of its line, so moving it or changing the focus takes a repaint
    // of that line. It is left out while there is a selection.
    if (m.focused && lo == hi && m.text.lineOf(m.cursor) == line) {
      const LONG cx = x0 + xs[m.cursor - start];
      if (cx >= r.xLeft && cx < r.xRight) look::fill(hps, RECTL{cx, r.yBottom, cx + 1, r.yTop}, fore);
    }
  }
}

// The height falls back to 16 when the metrics add up to nothing, so the result is always above 2
// and paint can divide by it.
LONG lineHeightOf(HWND hwnd) {
  MeasureSession ms(hwnd);
  const LONG h = ms.metrics().lMaxAscender + ms.metrics().lMaxDescender + 2;
  return h > 2 ? h : 16;
}

// MLM_IMPORT: *count bytes of the transfer buffer into the text at *point.
MRESULT import(HWND hwnd, MultiLineEdit &m, LONG *point, ULONG *count) {
  if (point == nullptr || count == nullptr || m.transfer == nullptr) return MRFROMLONG(0);
  // Reading starts at the front of the buffer on every call and stops at its stated size. With
  // *count 100 and a buffer of 64, 64 bytes go in, *point moves on by 64 and *count becomes 36,
  // ready for the next call.
  const size_t n = std::min<size_t>(*count, m.transfer != nullptr ? m.transferSize : 0);
  const size_t at = std::min<size_t>(static_cast<size_t>(std::max<LONG>(*point, 0)), m.text.length());
  const size_t done = insertText(hwnd, m, at, m.transfer, n);
  *point = static_cast<LONG>(at + done);
  *count -= static_cast<ULONG>(done);
  return MRFROMLONG(static_cast<LONG>(done));
}

// MLM_EXPORT: up to *count bytes from *start into the transfer buffer.
MRESULT exportText(const MultiLineEdit &m, LONG *start, ULONG *count) {
  if (start == nullptr || count == nullptr || m.transfer == nullptr) return MRFROMLONG(0);
  const size_t from = std::min<size_t>(static_cast<size_t>(std::max<LONG>(*start, 0)), m.text.length());
  // Copies no more than the buffer holds and adds no terminator, so the program must go by the
  // answer. From 4 in a text of 10 with *count 20, 6 bytes are copied, *start becomes 10 and
  // *count 14.
  const size_t n = m.text.copy(from, std::min<size_t>(*count, m.transferSize), m.transfer);
  *start = static_cast<LONG>(from + n);
  *count -= static_cast<ULONG>(n);
  return MRFROMLONG(static_cast<LONG>(n));
}

MRESULT MultiLineEditWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    const auto m = states().make(hwnd);
    const auto *cs = static_cast<const CREATESTRUCT *>(PVOIDFROMMP(mp2));
    const ULONG style = cs != nullptr ? cs->flStyle : 0;
    m->readOnly = (style & MLS_READONLY) != 0;
    m->lineHeight = lineHeightOf(hwnd);
    // The bars are owned by this window, so their scroll messages arrive here. They get their size
    // at WM_SIZE.
    if (style & MLS_VSCROLL)
      m->vert = WinCreateWindow(hwnd, WC_SCROLLBAR, "", SBS_VERT, 0, 0, 0, 0, hwnd, HWND_TOP, kVertId,
                                nullptr, nullptr);
    if (style & MLS_HSCROLL)
      m->horz = WinCreateWindow(hwnd, WC_SCROLLBAR, "", SBS_HORZ, 0, 0, 0, 0, hwnd, HWND_TOP, kHorzId,
                                nullptr, nullptr);
    // Goes straight into the buffer and not through insertText, so the first text neither notifies
    // the owner nor marks the text as changed.
    if (cs != nullptr && cs->pszText != nullptr) m->text.insert(0, cs->pszText, std::strlen(cs->pszText));
    return MRFROMLONG(FALSE);
  }
  // This shared pointer keeps the state alive until the message is done, even if a notification
  // leads to the window being destroyed meanwhile.
  const std::shared_ptr<MultiLineEdit> m = states().find(hwnd);
  if (m == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
      states().drop(hwnd);
      return MRFROMLONG(0);
    case WM_PAINT:
      paint(hwnd, *m);
      return MRFROMLONG(0);
    case WM_SIZE:
      layoutScrollBars(hwnd, *m);
      // A taller window shows more rows, so the old top may now be past the last full page.
      setTop(hwnd, *m, m->top);
      updateScrollBars(hwnd, *m);
      redrawAll(hwnd, *m);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED:
      m->lineHeight = lineHeightOf(hwnd);
      updateScrollBars(hwnd, *m);
      redrawAll(hwnd, *m);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_ENABLE:
      redrawAll(hwnd, *m);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
      m->focused = SHORT1FROMMP(mp2) != 0;
      // paint shows the cursor only with the focus, so its line must be redrawn either way.
      redrawLine(hwnd, *m, m->text.lineOf(m->cursor));
      notifyOwner(hwnd, m->focused ? MLN_SETFOCUS : MLN_KILLFOCUS, MPFROMHWND(hwnd));
      return MRFROMLONG(0);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
      if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
      const size_t at = positionAt(hwnd, *m, pointOf(mp1));
      // With Shift the old anchor stays and the click extends the selection; otherwise the click
      // starts a new one.
      setSelection(hwnd, *m, shiftDown() ? m->anchor : at, at);
      m->selecting = true;
      // The capture keeps mouse moves and the button release coming here when the pointer leaves
      // the window.
      WinSetCapture(HWND_DESKTOP, hwnd);
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
      if (m->selecting) setSelection(hwnd, *m, m->anchor, positionAt(hwnd, *m, pointOf(mp1)));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (m->selecting) {
        m->selecting = false;
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      }
      return MRFROMLONG(TRUE);
    case WM_CHAR:
      if (WinIsWindowEnabled(hwnd) && key(hwnd, *m, mp1, mp2)) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const bool vertical = msg == WM_VSCROLL;
      // A page is counted in lines vertically and in pels horizontally, where 10 pels of the old
      // view stay in sight.
      const LONG page = vertical ? rowsShown(hwnd, *m) : std::max<LONG>(1, widthOf(textRect(hwnd, *m)) - 10);
      const LONG line = vertical ? 1 : 10;
      const LONG now = vertical ? static_cast<LONG>(m->top) : m->scrollX;
      LONG to = now;
      switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP:
          to = now - line;
          break;
        case SB_LINEDOWN:
          to = now + line;
          break;
        case SB_PAGEUP:
          to = now - page;
          break;
        case SB_PAGEDOWN:
          to = now + page;
          break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION:
          to = SHORT1FROMMP(mp2);
          break;
        default:
          break;
      }
      // The clamp to 0 must come before the cast: a negative value would turn into a huge one and
      // jump to the end.
      if (vertical)
        setTop(hwnd, *m, static_cast<size_t>(std::max<LONG>(0, to)));
      else
        setScrollX(hwnd, *m, std::min(to, std::max<LONG>(0, m->widest - widthOf(textRect(hwnd, *m)))));
      return MRFROMLONG(0);
    }
    case WM_SETTEXT: {
      const char *text = static_cast<const char *>(PVOIDFROMMP(mp1));
      eraseText(hwnd, *m, 0, m->text.length());
      insertText(hwnd, *m, 0, text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
      // The insertion at 0 carried both ends behind the new text; this puts them back at its
      // start.
      m->anchor = m->cursor = 0;
      redrawAll(hwnd, *m);
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYTEXT: {
      char *buffer = static_cast<char *>(PVOIDFROMMP(mp1));
      const LONG size = LONGFROMMP(mp2);
      if (buffer == nullptr || size <= 0) return MRFROMLONG(0);
      // One byte is held back for the terminator, so a buffer of 5 gets at most 4 bytes of text.
      const size_t n = m->text.copy(0, static_cast<size_t>(size - 1), buffer);
      buffer[n] = '\0';
      return MRFROMLONG(static_cast<LONG>(n));
    }
    case WM_QUERYTEXTLENGTH:
    case MLM_QUERYTEXTLENGTH:
      return MRFROMLONG(static_cast<LONG>(m->text.length()));
    case MLM_SETTEXTLIMIT:
      // Any negative value means no limit, while 0 refuses every insertion. Text already over a
      // new limit stays.
      m->limit = LONGFROMMP(mp1) < 0 ? kNoLimit : LONGFROMMP(mp1);
      return MRFROMLONG(0);
    case MLM_QUERYTEXTLIMIT:
      return MRFROMLONG(m->limit);
    case MLM_FORMAT:
      m->format = ULONGFROMMP(mp1);
      return MRFROMLONG(0);
    case MLM_SETREADONLY: {
      const bool was = m->readOnly;
      m->readOnly = LONGFROMMP(mp1) != 0;
      return MRFROMLONG(was ? TRUE : FALSE);
    }
    case MLM_QUERYREADONLY:
      return MRFROMLONG(m->readOnly ? TRUE : FALSE);
    case MLM_QUERYCHANGED:
      return MRFROMLONG(m->changed ? TRUE : FALSE);
    case MLM_SETCHANGED: {
      const bool was = m->changed;
      m->changed = LONGFROMMP(mp1) != 0;
      return MRFROMLONG(was ? TRUE : FALSE);
    }
    case MLM_SETSEL:
      setSelection(hwnd, *m, static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp1))),
                   static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp2))));
      return MRFROMLONG(TRUE);
    case MLM_QUERYSEL:
      switch (SHORT1FROMMP(mp1)) {
        case MLFQS_MINSEL:
          return MRFROMLONG(static_cast<LONG>(selMin(*m)));
        case MLFQS_MAXSEL:
          return MRFROMLONG(static_cast<LONG>(selMax(*m)));
        case MLFQS_ANCHORSEL:
          return MRFROMLONG(static_cast<LONG>(m->anchor));
        case MLFQS_CURSORSEL:
          return MRFROMLONG(static_cast<LONG>(m->cursor));
        default:
          // Both ends share one result, the smaller in the low half, with 16 bits each. Longer
          // texts need the single queries above.
          return MRFROM2SHORT(static_cast<USHORT>(selMin(*m)), static_cast<USHORT>(selMax(*m)));
      }
    case MLM_QUERYFORMATTEXTLENGTH: {
      const size_t start =
          std::min<size_t>(static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp1))), m->text.length());
      const LONG n = LONGFROMMP(mp2);
      // A negative count means up to the end: from 4 in a text of 10, -1 gives 6, 3 gives 3 and 20
      // gives 6.
      const size_t count = n < 0 ? m->text.length() - start : std::min<size_t>(n, m->text.length() - start);
      return MRFROMLONG(static_cast<LONG>(count));
    }
    case MLM_DELETE: {
      const size_t start = static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp1)));
      const size_t done = eraseText(hwnd, *m, start, static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp2))));
      showCursor(hwnd, *m);
      return MRFROMLONG(static_cast<LONG>(done));
    }
    case MLM_INSERT: {
      const char *text = static_cast<const char *>(PVOIDFROMMP(mp1));
      if (text != nullptr && !m->readOnly) replaceSelection(hwnd, *m, text, std::strlen(text));
      return MRFROMLONG(TRUE);
    }
    case MLM_SETIMPORTEXPORT:
      m->transfer = static_cast<char *>(PVOIDFROMMP(mp1));
      m->transferSize = ULONGFROMMP(mp2);
      return MRFROMLONG(TRUE);
    case MLM_IMPORT:
      return import(hwnd, *m, static_cast<LONG *>(PVOIDFROMMP(mp1)), static_cast<ULONG *>(PVOIDFROMMP(mp2)));
    case MLM_EXPORT:
      return exportText(*m, static_cast<LONG *>(PVOIDFROMMP(mp1)), static_cast<ULONG *>(PVOIDFROMMP(mp2)));
    case MLM_QUERYLINECOUNT:
      return MRFROMLONG(static_cast<LONG>(m->text.lineCount()));
    case MLM_CHARFROMLINE: {
      const LONG line = LONGFROMMP(mp1);
      // A negative line means the cursor's line; a line past the end answers -1.
      const size_t l = line < 0 ? m->text.lineOf(m->cursor) : static_cast<size_t>(line);
      return MRFROMLONG(l < m->text.lineCount() ? static_cast<LONG>(m->text.lineStart(l)) : -1);
    }
    case MLM_LINEFROMCHAR: {
      const LONG pos = LONGFROMMP(mp1);
      return MRFROMLONG(static_cast<LONG>(m->text.lineOf(pos < 0 ? m->cursor : static_cast<size_t>(pos))));
    }
    case MLM_QUERYFIRSTCHAR:
      return MRFROMLONG(static_cast<LONG>(m->text.lineStart(std::min(m->top, m->text.lineCount() - 1))));
    case MLM_DISABLEREFRESH:
      m->refresh = false;
      return MRFROMLONG(TRUE);
    case MLM_ENABLEREFRESH:
      m->refresh = true;
      // Edits made while refresh was off invalidated nothing, so the whole window is repainted.
      redrawAll(hwnd, *m);
      return MRFROMLONG(TRUE);
    case MLM_SETBACKCOLOR: {
      const LONG was = m->hasBackColor ? static_cast<LONG>(m->backColor) : 0;
      m->backColor = ULONGFROMMP(mp1) & 0xFFFFFFu;
      m->hasBackColor = true;
      redrawAll(hwnd, *m);
      return MRFROMLONG(was);
    }
    case MLM_QUERYBACKCOLOR:
      // -1 means no colour was set; it can't be mistaken for one, since stored colours are cut to
      // 24 bits.
      return MRFROMLONG(m->hasBackColor ? static_cast<LONG>(m->backColor) : -1);
    case MLM_SETTEXTCOLOR: {
      const LONG was = m->hasTextColor ? static_cast<LONG>(m->textColor) : 0;
      m->textColor = ULONGFROMMP(mp1) & 0xFFFFFFu;
      m->hasTextColor = true;
      redrawAll(hwnd, *m);
      return MRFROMLONG(was);
    }
    case MLM_QUERYTEXTCOLOR:
      return MRFROMLONG(m->hasTextColor ? static_cast<LONG>(m->textColor) : -1);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace controls

WindowClass multiLineEditClass() {
  // CS_CLIPCHILDREN keeps paint from drawing over the scroll bars, and CS_SIZEREDRAW repaints the
  // window when its size changes.
  return WindowClass{WC_MLE, controls::MultiLineEditWndProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 4};
}

}  // namespace qn
