/*
 * Draws the common parts of controls into a presentation space and lays out their text. Colours
 * come first: paletteOf gathers them from the window and the system, and the drawing functions
 * take the finished Palette or a single colour. The shapes are all built from rectangles passed to
 * fill. Text is separate: a WindowFont keeps the window's font selected for as long as it lives,
 * while drawText, textWidth and lineHeight measure with whatever font the space has at that
 * moment. WinDrawText checks its arguments and hands the work to drawText.
 */
#include "control_look.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "ps_bridge.h"
#include "qn/qn_gpi.h"

namespace qn::look {

namespace {

constexpr LONG kFontLcid = 200;  // the set id the window font takes in a control's space
// Points are 72 to the inch, so pelsOfPoints scales by 96 / 72; the 36 it adds is half of 72 and
// rounds to the nearest pel. 10 points give 996 / 72 = 13.
constexpr int kScreenDpi = 96;   // the font resolution of the screen

LONG widthOf(const RECTL &r) { return r.xRight - r.xLeft; }
LONG heightOf(const RECTL &r) { return r.yTop - r.yBottom; }

// Averages each colour byte separately, so that no carry runs into the next channel. Halves round
// down: black and white give 0x7F7F7F.
uint32_t mix(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return out;
}

// A filled disc of radius r around (cx + 0.5, cy + 0.5), by rows.
void disc(HPS hps, LONG cx, LONG cy, LONG radius, uint32_t rgb) {
  for (LONG dy = -radius; dy <= radius; ++dy) {
    // The limit r * r + r is (r + 0.5) squared in whole numbers, which avoids single-pel tips.
    // Radius 2 has limit 6 and rows 3, 5, 5, 5 and 3 pels wide; a negative radius draws nothing.
    LONG dx = 0;
    while ((dx + 1) * (dx + 1) + dy * dy <= radius * radius + radius) ++dx;
    fill(hps, RECTL{cx - dx, cy + dy, cx + dx + 1, cy + dy + 1}, rgb);
  }
}

}  // namespace

uint32_t systemRgb(LONG sysclr) { return gfx::systemColorRgb(sysclr); }

uint32_t presColor(HWND hwnd, ULONG id, uint32_t fallback, Inherit inherit) {
  BYTE bgr[4] = {0, 0, 0, 0};
  ULONG found = 0;
  const ULONG options = inherit == Inherit::Yes ? 0 : QPF_NOINHERIT;
  if (WinQueryPresParam(hwnd, id, 0, &found, 3, bgr, options) < 3) return fallback;
  // The bytes arrive as blue, green, red: 0x10, 0x20, 0x30 become 0x302010.
  return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | uint32_t{bgr[0]};
}

Palette paletteOf(HWND hwnd) {
  Palette p;
  // background and face read the same parameter and differ only in the fallback, so setting
  // PP_BACKGROUNDCOLOR changes both.
  p.background = presColor(hwnd, PP_BACKGROUNDCOLOR, systemRgb(SYSCLR_DIALOGBACKGROUND));
  p.face = presColor(hwnd, PP_BACKGROUNDCOLOR, systemRgb(SYSCLR_BUTTONMIDDLE));
  p.light = systemRgb(SYSCLR_BUTTONLIGHT);
  p.dark = systemRgb(SYSCLR_BUTTONDARK);
  p.outline = systemRgb(SYSCLR_WINDOWFRAME);
  p.text = presColor(hwnd, PP_FOREGROUNDCOLOR, systemRgb(SYSCLR_WINDOWTEXT));
  p.disabledText = presColor(hwnd, PP_DISABLEDFOREGROUNDCOLOR, systemRgb(SYSCLR_DISABLEDTEXT));
  p.field = systemRgb(SYSCLR_ENTRYFIELD);
  p.mark = systemRgb(SYSCLR_WINDOWTEXT);
  return p;
}

void fill(HPS hps, const RECTL &r, uint32_t rgb) {
  // bevel relies on this: in a ring one pel wide or high, one of its lower edges is empty.
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  RECTL copy = r;
  WinFillRect(hps, &copy, static_cast<LONG>(rgb));
}

void outline(HPS hps, const RECTL &r, uint32_t rgb) {
  fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, rgb);
  fill(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, rgb);
  fill(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, rgb);
  fill(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, rgb);
}

// Draws one ring per pel of width, each a pel further in, and stops once the rectangle is used up.
// The upper colour takes the top right and bottom left corners, the lower colour only the bottom
// right.
void bevel(HPS hps, const RECTL &r, const Palette &p, Edge edge, LONG width) {
  const uint32_t upper = edge == Edge::Sunken ? p.dark : p.light;
  const uint32_t lower = edge == Edge::Sunken ? p.light : p.dark;
  for (LONG k = 0; k < width; ++k) {
    const RECTL e{r.xLeft + k, r.yBottom + k, r.xRight - k, r.yTop - k};
    if (widthOf(e) <= 0 || heightOf(e) <= 0) return;
    fill(hps, RECTL{e.xLeft, e.yTop - 1, e.xRight, e.yTop}, upper);
    fill(hps, RECTL{e.xLeft, e.yBottom, e.xLeft + 1, e.yTop}, upper);
    fill(hps, RECTL{e.xLeft + 1, e.yBottom, e.xRight, e.yBottom + 1}, lower);
    fill(hps, RECTL{e.xRight - 1, e.yBottom, e.xRight, e.yTop - 1}, lower);
  }
}

void focusRect(HPS hps, const RECTL &r, uint32_t rgb) {
  if (widthOf(r) <= 0 || heightOf(r) <= 0) return;
  for (LONG x = r.xLeft; x < r.xRight; x += 2) {
    fill(hps, RECTL{x, r.yBottom, x + 1, r.yBottom + 1}, rgb);
    fill(hps, RECTL{x, r.yTop - 1, x + 1, r.yTop}, rgb);
  }
  for (LONG y = r.yBottom; y < r.yTop; y += 2) {
    fill(hps, RECTL{r.xLeft, y, r.xLeft + 1, y + 1}, rgb);
    fill(hps, RECTL{r.xRight - 1, y, r.xRight, y + 1}, rgb);
  }
}

// Paints from the outside in, over the face. The second outline moves the bevel in by one pel: it
// covers pels 1 and 2 from the edge normally, 2 and 3 for the default button.
void pushButtonFrame(HPS hps, const RECTL &r, const Palette &p, Pressed pressed, DefaultButton isDefault) {
  fill(hps, r, p.face);
  outline(hps, r, p.outline);
  RECTL inner{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
  if (isDefault == DefaultButton::Yes) {
    outline(hps, inner, p.outline);
    inner = RECTL{inner.xLeft + 1, inner.yBottom + 1, inner.xRight - 1, inner.yTop - 1};
  }
  bevel(hps, inner, p, pressed == Pressed::Yes ? Edge::Sunken : Edge::Raised, 2);
}

void checkBox(HPS hps, const RECTL &box, const Palette &p, Checked checked, Pressed pressed,
              Enabled enabled) {
  fill(hps, box, pressed == Pressed::Yes ? p.face : p.field);
  bevel(hps, box, p, Edge::Sunken, 1);
  outline(hps, RECTL{box.xLeft + 1, box.yBottom + 1, box.xRight - 1, box.yTop - 1}, p.outline);
  if (checked == Checked::No) return;
  checkMark(hps, box, enabled == Enabled::Yes ? p.mark : p.disabledText);
}

// In a 13-pel box at 0,0 yMid is 6: the short stroke fills columns 3 to 5, its lower end falling
// from 5 to 3, and the long one columns 6 to 9, rising from 3 to 6. Each column is three pels
// high. Only the long stroke grows with the box width.
void checkMark(HPS hps, const RECTL &box, uint32_t ink) {
  // A tick: down from the left to the bottom third, then up to the right.
  const LONG x0 = box.xLeft + 3;
  const LONG yMid = box.yBottom + heightOf(box) / 2;
  for (LONG k = 0; k < 3; ++k) fill(hps, RECTL{x0 + k, yMid - k - 1, x0 + k + 1, yMid - k + 2}, ink);
  const LONG xTurn = x0 + 3;
  const LONG yLow = yMid - 3;
  for (LONG k = 0; xTurn + k < box.xRight - 3; ++k)
    fill(hps, RECTL{xTurn + k, yLow + k, xTurn + k + 1, yLow + k + 3}, ink);
}

void radioButton(HPS hps, const RECTL &box, const Palette &p, Checked checked, Pressed pressed,
                 Enabled enabled) {
  const LONG side = std::min(widthOf(box), heightOf(box));
  const LONG radius = side / 2;
  const LONG cx = box.xLeft + widthOf(box) / 2;
  const LONG cy = box.yBottom + heightOf(box) / 2;
  // Each smaller disc covers the middle of the last and leaves a ring, so the order matters. A
  // side of 13 gives radii 6, 5 and 4, and a dot of radius 3.
  disc(hps, cx, cy, radius, p.dark);
  disc(hps, cx, cy, radius - 1, p.outline);
  disc(hps, cx, cy, radius - 2, pressed == Pressed::Yes ? p.face : p.field);
  if (checked == Checked::Yes)
    disc(hps, cx, cy, radius / 2, enabled == Enabled::Yes ? p.mark : p.disabledText);
}

// ---- text ------------------------------------------------------------------

LONG pelsOfPoints(LONG points) { return std::max<LONG>(1, (points * kScreenDpi + 36) / 72); }

// Every early return leaves selected_ false: the space keeps the font it had, and the destructor
// has nothing to undo.
WindowFont::WindowFont(HPS hps, HWND hwnd) : hps_(hps) {
  char value[FACESIZE + 16] = {};
  ULONG found = 0;
  const ULONG cb = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof value - 1, value, 0);
  if (cb == 0) return;
  value[std::min<size_t>(cb, sizeof value - 1)] = '\0';
  char *dot = std::strchr(value, '.');
  if (dot == nullptr || dot == value) return;
  const LONG points = std::strtol(value, nullptr, 10);
  // The upper bound also keeps the shift to fixed point below in range: 1000 points are 1333 pels.
  if (points <= 0 || points > 1000) return;
  FATTRS fat{};
  fat.usRecordLength = sizeof fat;
  std::strncpy(fat.szFacename, dot + 1, sizeof fat.szFacename - 1);
  // An outline font takes its size from the character box, which is set below.
  fat.fsFontUse = FATTR_FONTUSE_OUTLINE;
  if (GpiCreateLogFont(hps, nullptr, kFontLcid, &fat) == GPI_ERROR) return;
  if (!GpiSetCharSet(hps, kFontLcid)) {
    // The destructor skips a font that was not selected, so the set id must be freed here.
    GpiDeleteSetId(hps, kFontLcid);
    return;
  }
  GpiQueryCharBox(hps, &oldBox_);
  const LONG pels = pelsOfPoints(points);
  // SIZEF holds 16.16 fixed-point numbers, hence the shift.
  SIZEF box{pels << 16, pels << 16};
  GpiSetCharBox(hps, &box);
  selected_ = true;
}

WindowFont::~WindowFont() {
  if (!selected_) return;
  // Back to the default set first: GPI does not delete a set id that is still selected.
  GpiSetCharSet(hps_, 0);
  GpiDeleteSetId(hps_, kFontLcid);
  GpiSetCharBox(hps_, &oldBox_);
}

// The query yields n + 1 positions, the last being the end of the text, so the last character's
// advance is counted. A failed query answers 0, like empty text.
LONG textWidth(HPS hps, LONG n, const char *text) {
  if (n <= 0 || text == nullptr) return 0;
  std::vector<POINTL> positions(static_cast<size_t>(n) + 1);
  if (!GpiQueryCharStringPos(hps, 0, n, const_cast<char *>(text), nullptr, positions.data())) return 0;
  return positions[static_cast<size_t>(n)].x - positions[0].x;
}

LONG lineHeight(HPS hps) {
  FONTMETRICS fm{};
  if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) return 0;
  return fm.lMaxAscender + fm.lMaxDescender;
}

LONG drawText(HPS hps, LONG n, const char *text, RECTL *r, LONG fore, LONG back, ULONG flags) {
  if (r == nullptr || text == nullptr) return 0;
  if (n < 0) n = static_cast<LONG>(std::strlen(text));
  if (flags & DT_TEXTATTRS) {
    fore = GpiQueryColor(hps);
    back = GpiQueryBackColor(hps);
  }
  // With DT_MNEMONIC the '~' is not shown: it marks the next character.
  std::string shown(text, static_cast<size_t>(n));
  LONG mnemonic = -1;
  if (flags & DT_MNEMONIC) {
    std::string out;
    for (size_t k = 0; k < shown.size(); ++k) {
      // A '~' at the very end marks nothing and stays visible; of several marks only the first is
      // underlined. "E~xit~" shows "Exit~" with mnemonic 1.
      if (shown[k] == '~' && k + 1 < shown.size()) {
        if (mnemonic < 0) mnemonic = static_cast<LONG>(out.size());
        continue;
      }
      out += shown[k];
    }
    shown = out;
  }
  LONG count = static_cast<LONG>(shown.size());
  const LONG room = widthOf(*r);
  // Where each character starts: one query for the whole line.
  std::vector<POINTL> pos(static_cast<size_t>(count) + 1);
  if (count > 0 && !GpiQueryCharStringPos(hps, 0, count, shown.data(), nullptr, pos.data())) count = 0;
  auto widthTo = [&](LONG k) { return k <= 0 ? 0 : pos[static_cast<size_t>(k)].x - pos[0].x; };
  LONG used = n;  // bytes of the caller's text that the line takes
  if ((flags & DT_WORDBREAK) && widthTo(count) > room) {
    // The whole words that fit; the first word alone when none does.
    LONG fit = 0;
    // A line may end before a blank or at the end of the text. With room for 9 equal characters,
    // "one two three" is tried at 3, 7 and 13, and fit stays 7.
    for (LONG k = 1; k <= count; ++k) {
      if (k < count && shown[static_cast<size_t>(k)] != ' ') continue;
      if (widthTo(k) > room) {
        if (fit == 0) fit = k;
        break;
      }
      fit = k;
    }
    count = fit;
    // Back to the caller's bytes: the '~' marks count too, and the blanks that end the line.
    used = 0;
    // This test for '~' must match the one that built shown, or the count drifts. For "~one two
    // three" and fit 7, used reaches 8, then 9 past the blank, where the caller's next line
    // starts.
    for (LONG seen = 0; used < n && seen < fit; ++used) {
      if ((flags & DT_MNEMONIC) && text[used] == '~' && used + 1 < n) continue;
      ++seen;
    }
    while (used < n && text[used] == ' ') ++used;
  }

  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  const LONG width = widthTo(count);
  const LONG height = fm.lMaxAscender + fm.lMaxDescender;
  LONG x = r->xLeft;
  // Text wider than the room gets a negative offset when centred, so both ends are clipped alike.
  if (flags & DT_CENTER)
    x = r->xLeft + (room - width) / 2;
  else if (flags & DT_RIGHT)
    x = r->xRight - width;
  LONG yBottom = r->yTop - height;  // DT_TOP
  if (flags & DT_VCENTER)
    yBottom = r->yBottom + (heightOf(*r) - height) / 2;
  else if (flags & DT_BOTTOM)
    yBottom = r->yBottom;

  // Must come before erasing and drawing; after a word break the extent covers just the part that
  // fits.
  if (flags & DT_QUERYEXTENT) {
    *r = RECTL{x, yBottom, x + width, yBottom + height};
    return used;
  }
  if (flags & DT_ERASERECT) WinFillRect(hps, r, back);
  LONG ink = fore;
  if (flags & DT_HALFTONE)
    ink = static_cast<LONG>(mix(static_cast<uint32_t>(fore), static_cast<uint32_t>(back)));
  const LONG oldColor = GpiQueryColor(hps);
  GpiSetColor(hps, ink);
  // The baseline lies lMaxDescender above the bottom of the line.
  POINTL at{x, yBottom + fm.lMaxDescender};
  RECTL clip = *r;
  if (count > 0) GpiCharStringPosAt(hps, &at, &clip, CHS_CLIP, count, shown.data(), nullptr);
  // A word break may have cut off the marked character; then there is no underline.
  if (mnemonic >= 0 && mnemonic < count) {
    const LONG ux = x + widthTo(mnemonic);
    const LONG uw = std::max<LONG>(1, widthTo(mnemonic + 1) - widthTo(mnemonic));
    const LONG uy = yBottom + fm.lMaxDescender - 1;
    // CHS_CLIP limits only the characters, so the underline is cut to *r by hand.
    RECTL line{std::max(ux, r->xLeft), uy, std::min(ux + uw, r->xRight), uy + 1};
    if (line.xRight > line.xLeft && uy >= r->yBottom && uy < r->yTop) WinFillRect(hps, &line, ink);
  }
  GpiSetColor(hps, oldColor);
  return used;
}

}  // namespace qn::look

extern "C" {

LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
  FONTMETRICS fm{};
  // The metrics serve only to test the space. This comes first, so a bad space is reported ahead
  // of a null argument.
  if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) return 0;  // a bad space: its error stays
  if (lpchText == nullptr || prcl == nullptr) {
    qn::setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  return qn::look::drawText(hps, cchText, lpchText, prcl, clrFore, clrBack, flCmd);
}

}  // extern "C"
