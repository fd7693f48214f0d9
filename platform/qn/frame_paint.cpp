// Painting a frame's decorations: the border, the title bar (in the active or
// inactive colours) with the window text, the system-menu button with the
// frame icon, and the minimise and maximise buttons. The client and the
// menu bar are children and paint themselves; the frame's space never draws
// over them (the class clips its children).
//
// Colours are the system colours unless the frame has its own presentation
// parameters: PP_ACTIVECOLOR, PP_INACTIVECOLOR (title bar),
// PP_ACTIVETEXTFGNDCOLOR, PP_INACTIVETEXTFGNDCOLOR (title text),
// PP_BORDERCOLOR (the face of the border and the buttons).
#include <algorithm>
#include <cstring>
#include <vector>

#include "control_look.h"
#include "desktop.h"
#include "errors.h"
#include "frame_state.h"
#include "ps_bridge.h"
#include "qn/qn_gpi.h"

namespace qn::frame {

namespace {

constexpr LONG kTitleLcid = 1;
constexpr LONG kTitleFontPels = 12;
constexpr LONG kTitlePadding = 4;

uint32_t sysRgb(LONG sysclr) { return gfx::systemColorRgb(sysclr); }

uint32_t presColor(HWND hwnd, ULONG id, uint32_t fallback) {
  BYTE bgr[4] = {0, 0, 0, 0};
  ULONG found = 0;
  if (WinQueryPresParam(hwnd, id, 0, &found, 3, bgr, QPF_NOINHERIT) < 3) return fallback;
  return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | uint32_t{bgr[0]};
}

struct Colors {
  uint32_t face, light, dark, outline, title, titleText, glyph;
};

Colors colorsOf(HWND hwnd, bool active) {
  Colors c{};
  c.face = presColor(hwnd, PP_BORDERCOLOR, sysRgb(SYSCLR_DIALOGBACKGROUND));
  c.light = sysRgb(SYSCLR_BUTTONLIGHT);
  c.dark = sysRgb(SYSCLR_BUTTONDARK);
  c.outline = sysRgb(SYSCLR_WINDOWTEXT);
  c.glyph = sysRgb(SYSCLR_WINDOWTEXT);
  if (active) {
    c.title = presColor(hwnd, PP_ACTIVECOLOR, sysRgb(SYSCLR_ACTIVETITLE));
    c.titleText = presColor(hwnd, PP_ACTIVETEXTFGNDCOLOR, sysRgb(SYSCLR_ACTIVETITLETEXT));
  } else {
    c.title = presColor(hwnd, PP_INACTIVECOLOR, sysRgb(SYSCLR_INACTIVETITLE));
    c.titleText = presColor(hwnd, PP_INACTIVETEXTFGNDCOLOR, sysRgb(SYSCLR_INACTIVETITLETEXT));
  }
  return c;
}

// Fills and edges in an RGB space.
class Painter {
 public:
  explicit Painter(HPS hps) : hps_(hps) {}

  void fill(LONG x0, LONG y0, LONG x1, LONG y1, uint32_t rgb) const {
    if (x1 <= x0 || y1 <= y0) return;
    RECTL r{x0, y0, x1, y1};
    WinFillRect(hps_, &r, static_cast<LONG>(rgb));
  }
  void fill(const RECTL &r, uint32_t rgb) const { fill(r.xLeft, r.yBottom, r.xRight, r.yTop, rgb); }

  void outline(const RECTL &r, uint32_t rgb) const {
    fill(r.xLeft, r.yBottom, r.xRight, r.yBottom + 1, rgb);
    fill(r.xLeft, r.yTop - 1, r.xRight, r.yTop, rgb);
    fill(r.xLeft, r.yBottom, r.xLeft + 1, r.yTop, rgb);
    fill(r.xRight - 1, r.yBottom, r.xRight, r.yTop, rgb);
  }

  // A 1-pel edge just inside r: light above and left, dark below and right;
  // the other way round when sunken.
  void bevel(const RECTL &r, uint32_t light, uint32_t dark, look::Edge edge) const {
    const uint32_t upper = edge == look::Edge::Sunken ? dark : light;
    const uint32_t lower = edge == look::Edge::Sunken ? light : dark;
    fill(r.xLeft, r.yTop - 1, r.xRight, r.yTop, upper);
    fill(r.xLeft, r.yBottom, r.xLeft + 1, r.yTop, upper);
    fill(r.xLeft, r.yBottom, r.xRight, r.yBottom + 1, lower);
    fill(r.xRight - 1, r.yBottom, r.xRight, r.yTop, lower);
  }

 private:
  HPS hps_;
};

RECTL inset(const RECTL &r, LONG by) {
  return RECTL{r.xLeft + by, r.yBottom + by, r.xRight - by, r.yTop - by};
}
LONG widthOf(const RECTL &r) { return r.xRight - r.xLeft; }
LONG heightOf(const RECTL &r) { return r.yTop - r.yBottom; }

// ---- the pieces -------------------------------------------------------------------------

void paintBorder(const Painter &p, LONG cx, LONG cy, LONG border, const Colors &c) {
  p.fill(0, 0, cx, cy, c.face);
  if (border <= 0) return;
  const RECTL all{0, 0, cx, cy};
  p.outline(all, c.outline);
  if (border >= 3) p.bevel(inset(all, 1), c.light, c.dark, look::Edge::Raised);
}

void paintButtonFace(const Painter &p, const RECTL &r, const Colors &c, look::Edge edge) {
  p.fill(r, c.face);
  p.bevel(r, c.light, c.dark, edge);
}

void paintMinGlyph(const Painter &p, const RECTL &r, const Colors &c, LONG shift) {
  const LONG mx = r.xLeft + widthOf(r) / 2 + shift;
  const LONG y = r.yBottom + heightOf(r) / 4 - shift;
  p.fill(mx - 3, y + 1, mx + 3, y + 4, c.glyph);
}

void paintMaxGlyph(const Painter &p, const RECTL &r, const Colors &c, LONG shift, bool restore) {
  const LONG mx = r.xLeft + widthOf(r) / 2 + shift;
  const LONG my = r.yBottom + heightOf(r) / 2 - shift;
  if (!restore) {
    const RECTL box{mx - 5, my - 5, mx + 5, my + 5};
    p.outline(box, c.glyph);
    p.fill(box.xLeft, box.yTop - 2, box.xRight, box.yTop, c.glyph);
    return;
  }
  const RECTL back{mx - 2, my - 1, mx + 5, my + 5};
  const RECTL front{mx - 5, my - 5, mx + 2, my + 1};
  p.outline(back, c.glyph);
  p.fill(back.xLeft, back.yTop - 2, back.xRight, back.yTop, c.glyph);
  p.fill(inset(front, 0), c.face);
  p.outline(front, c.glyph);
  p.fill(front.xLeft, front.yTop - 2, front.xRight, front.yTop, c.glyph);
}

void paintSystemMenu(HPS hps, const Painter &p, const RECTL &r, const FrameState &state, const Colors &c) {
  paintButtonFace(p, r, c, look::Edge::Raised);
  test::PointerImage image;
  if (iconImage(state.icon, std::min(widthOf(r), heightOf(r)) - 4, &image)) {
    drawImage(hps, image, inset(r, 2), c.face);
    return;
  }
  // Without an icon, the bar of the system menu.
  const LONG mx = r.xLeft + widthOf(r) / 2;
  const LONG my = r.yBottom + heightOf(r) / 2;
  p.fill(mx - 5, my - 2, mx + 6, my + 1, c.dark);
  p.fill(mx - 6, my - 1, mx + 5, my + 2, c.glyph);
}

void paintTitle(HPS hps, HWND hwnd, const RECTL &r, const Colors &c) {
  const Painter p(hps);
  p.fill(r, c.title);
  char text[256];
  const LONG n = WinQueryWindowText(hwnd, sizeof text, text);
  drawLabel(hps, WinQueryCp(WinQueryQueueOfWindow(hwnd)), text, n, r, c.titleText, "Helv Bold",
            kTitleFontPels);
}

}  // namespace

// ---- shared with the minimised frame's icon
// -----------------------------------------------------------------------

// The image of the icon closest to side pels without being larger, else the
// smallest one.
bool iconImage(HPOINTER icon, LONG side, test::PointerImage *out) {
  if (!icon) return false;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const PointerShape *shape = d.pointers.get(icon);
  if (!shape || shape->images.empty()) return false;
  const test::PointerImage *best = nullptr;
  for (const test::PointerImage &im : shape->images) {
    const bool fits = static_cast<LONG>(im.cx) <= side && static_cast<LONG>(im.cy) <= side;
    if (!best) {
      best = &im;
      continue;
    }
    const bool bestFits = static_cast<LONG>(best->cx) <= side && static_cast<LONG>(best->cy) <= side;
    if (fits && (!bestFits || im.cx > best->cx)) best = &im;
    if (!fits && !bestFits && im.cx < best->cx) best = &im;
  }
  *out = *best;
  return true;
}

// Draws an ARGB image over a background colour, centred in r (scaled down
// when it is larger).
void drawImage(HPS hps, const test::PointerImage &im, const RECTL &r, uint32_t background) {
  const LONG cx = static_cast<LONG>(im.cx);
  const LONG cy = static_cast<LONG>(im.cy);
  const size_t stride = (static_cast<size_t>(cx) * 3 + 3) & ~size_t{3};
  std::vector<BYTE> bits(stride * static_cast<size_t>(cy), 0);
  for (LONG y = 0; y < cy; ++y) {
    for (LONG x = 0; x < cx; ++x) {
      const uint32_t pel = im.argb[static_cast<size_t>(y) * im.cx + static_cast<size_t>(x)];
      const uint32_t a = pel >> 24;
      BYTE *out = &bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
      for (int channel = 0; channel < 3; ++channel) {  // blue, green, red
        const uint32_t src = (pel >> (8 * channel)) & 0xFF;
        const uint32_t dst = (background >> (8 * channel)) & 0xFF;
        out[channel] = static_cast<BYTE>((src * a + dst * (255 - a) + 127) / 255);
      }
    }
  }
  BITMAPINFO2 bmi{};
  bmi.cbFix = 16;
  bmi.cx = im.cx;
  bmi.cy = im.cy;
  bmi.cPlanes = 1;
  bmi.cBitCount = 24;
  const LONG w = std::min(cx, widthOf(r));
  const LONG h = std::min(cy, heightOf(r));
  const LONG x0 = r.xLeft + (widthOf(r) - w) / 2;
  const LONG y0 = r.yBottom + (heightOf(r) - h) / 2;
  POINTL apt[4] = {{x0, y0}, {x0 + w - 1, y0 + h - 1}, {0, 0}, {cx, cy}};
  GpiDrawBits(hps, bits.data(), &bmi, 4, apt, ROP_SRCCOPY, BBO_IGNORE);
}

void drawLabel(HPS hps, ULONG codePage, const char *text, LONG n, const RECTL &r, uint32_t rgb,
               const char *face, LONG pels) {
  if (n <= 0 || widthOf(r) <= 2 * kTitlePadding) return;
  GpiSetCp(hps, codePage);
  FATTRS fat{};
  fat.usRecordLength = sizeof fat;
  std::strncpy(fat.szFacename, face, sizeof fat.szFacename - 1);
  fat.fsFontUse = FATTR_FONTUSE_OUTLINE;
  if (GpiCreateLogFont(hps, nullptr, kTitleLcid, &fat) != GPI_ERROR) GpiSetCharSet(hps, kTitleLcid);
  SIZEF box{pels << 16, pels << 16};
  GpiSetCharBox(hps, &box);
  // Centred when it fits, else from the left so that its start shows.
  const LONG width = look::textWidth(hps, n, text);
  const bool fits = width <= widthOf(r) - 2 * kTitlePadding;
  RECTL place{fits ? r.xLeft + 1 : r.xLeft + kTitlePadding, r.yBottom, r.xRight - 1, r.yTop};
  look::drawText(hps, n, text, &place, static_cast<LONG>(rgb), 0, (fits ? DT_CENTER : DT_LEFT) | DT_VCENTER);
  GpiSetCharSet(hps, 0);
  GpiDeleteSetId(hps, kTitleLcid);
}

void paintFrame(HWND hwnd, const FrameState &state) {
  // Painting is no call of the application's: it leaves no error behind.
  const ERRORID before = takeLastError();
  RECTL area{};
  const HPS hps = WinBeginPaint(hwnd, 0, &area);
  Layout l;
  SWP swp{};
  if (hps && currentLayout(hwnd, state, &l) && WinQueryWindowPos(hwnd, &swp)) {
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    const Painter p(hps);
    const Colors c = colorsOf(hwnd, WinQueryActiveWindow(HWND_DESKTOP) == hwnd);
    paintBorder(p, swp.cx, swp.cy, l.border, c);
    if (!isEmpty(l.titleRow)) {
      if (!isEmpty(l.systemMenu)) paintSystemMenu(hps, p, l.systemMenu, state, c);
      const bool minDown = state.pressed == Part::MinButton && state.pressedInside;
      const bool maxDown = state.pressed == Part::MaxButton && state.pressedInside;
      if (!isEmpty(l.minButton)) {
        paintButtonFace(p, l.minButton, c, minDown ? look::Edge::Sunken : look::Edge::Raised);
        paintMinGlyph(p, l.minButton, c, minDown ? 1 : 0);
      }
      if (!isEmpty(l.maxButton)) {
        paintButtonFace(p, l.maxButton, c, maxDown ? look::Edge::Sunken : look::Edge::Raised);
        paintMaxGlyph(p, l.maxButton, c, maxDown ? 1 : 0,
                      (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MAXIMIZED) != 0);
      }
      if (!isEmpty(l.titleBar)) paintTitle(hps, hwnd, l.titleBar, c);
    }
  }
  if (hps) WinEndPaint(hps);
  (void)takeLastError();
  if (before) setLastError(before);
}

}  // namespace qn::frame
