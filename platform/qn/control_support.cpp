#include "control_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "ps_bridge.h"

namespace qn::controls {

namespace {

constexpr LONG kFontLcid = 2;
constexpr LONG kDefaultFontPels = 12;

// "<points>.<face>" of PP_FONTNAMESIZE; false when it cannot be read.
bool parseFontNameSize(const char *value, LONG *pels, std::string_view *face) {
  char *end = nullptr;
  const long points = std::strtol(value, &end, 10);
  if (end == value || *end != '.' || points <= 0 || points > 200) return false;
  *pels = static_cast<LONG>(points);
  *face = std::string_view(end + 1);
  return !face->empty();
}

}  // namespace

uint32_t systemColor(LONG sysColor) { return gfx::systemColorRgb(sysColor); }

uint32_t colorOf(HWND hwnd, ULONG presParam, LONG sysColor) {
  BYTE bgr[4] = {0, 0, 0, 0};
  ULONG found = 0;
  const ERRORID before = takeLastError();
  const ULONG n = WinQueryPresParam(hwnd, presParam, 0, &found, 3, bgr, QPF_NOINHERIT);
  (void)takeLastError();
  if (before) setLastError(before);
  if (n < 3) return systemColor(sysColor);
  return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | uint32_t{bgr[0]};
}

void notifyOwner(HWND hwnd, USHORT code, MPARAM mp2) {
  const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (owner == NULLHANDLE) return;
  const USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), mp2);
}

FONTMETRICS selectControlFont(HWND hwnd, HPS hps) {
  char value[64] = {};
  ULONG found = 0;
  LONG pels = kDefaultFontPels;
  std::string_view face = "System Proportional";
  const ERRORID before = takeLastError();
  if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof value - 1, value, 0) > 0) {
    LONG p = 0;
    std::string_view f;
    if (parseFontNameSize(value, &p, &f)) {
      pels = p;
      face = f;
    }
  }
  GpiSetCp(hps, WinQueryCp(WinQueryQueueOfWindow(hwnd)));
  FATTRS fat{};
  fat.usRecordLength = sizeof fat;
  const size_t n = std::min(face.size(), sizeof fat.szFacename - 1);
  std::memcpy(fat.szFacename, face.data(), n);
  fat.fsFontUse = FATTR_FONTUSE_OUTLINE;
  if (GpiCreateLogFont(hps, nullptr, kFontLcid, &fat) != GPI_ERROR) GpiSetCharSet(hps, kFontLcid);
  SIZEF box{pels << 16, pels << 16};
  GpiSetCharBox(hps, &box);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  (void)takeLastError();
  if (before) setLastError(before);
  return fm;
}

void releaseControlFont(HPS hps) {
  GpiSetCharSet(hps, 0);
  GpiDeleteSetId(hps, kFontLcid);
}

PaintSession::PaintSession(HWND hwnd) : before_(takeLastError()) {
  hps_ = WinBeginPaint(hwnd, NULLHANDLE, &area_);
  if (hps_ == NULLHANDLE) return;
  GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr);
  metrics_ = selectControlFont(hwnd, hps_);
}

PaintSession::~PaintSession() {
  if (hps_ != NULLHANDLE) {
    releaseControlFont(hps_);
    WinEndPaint(hps_);
  }
  (void)takeLastError();
  if (before_) setLastError(before_);
}

MeasureSession::MeasureSession(HWND hwnd) {
  const ERRORID before = takeLastError();
  hps_ = WinGetPS(hwnd);
  if (hps_ != NULLHANDLE) metrics_ = selectControlFont(hwnd, hps_);
  (void)takeLastError();
  if (before) setLastError(before);
}

MeasureSession::~MeasureSession() {
  if (hps_ == NULLHANDLE) return;
  const ERRORID before = takeLastError();
  releaseControlFont(hps_);
  WinReleasePS(hps_);
  (void)takeLastError();
  if (before) setLastError(before);
}

void fill(HPS hps, const RECTL &r, uint32_t rgb) {
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  RECTL copy = r;
  WinFillRect(hps, &copy, static_cast<LONG>(rgb));
}

void edge(HPS hps, const RECTL &r, Edge kind) {
  const uint32_t light = systemColor(SYSCLR_BUTTONLIGHT);
  const uint32_t dark = systemColor(SYSCLR_BUTTONDARK);
  const uint32_t upper = kind == Edge::Sunken ? dark : light;
  const uint32_t lower = kind == Edge::Sunken ? light : dark;
  fill(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, upper);
  fill(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, upper);
  fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, lower);
  fill(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, lower);
}

void buttonFace(HPS hps, const RECTL &r, uint32_t face, Edge kind) {
  fill(hps, r, face);
  edge(hps, r, kind);
}

void arrowGlyph(HPS hps, const RECTL &r, Direction d, uint32_t rgb) {
  const LONG size = std::max<LONG>(1, std::min(widthOf(r), heightOf(r)) / 4);
  const LONG cx = r.xLeft + widthOf(r) / 2;
  const LONG cy = r.yBottom + heightOf(r) / 2;
  // Rows (or columns) of a triangle, from its tip.
  for (LONG i = 0; i < size; ++i) {
    switch (d) {
      case Direction::Up:
        fill(hps, RECTL{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, rgb);
        break;
      case Direction::Down:
        fill(hps, RECTL{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, rgb);
        break;
      case Direction::Left:
        fill(hps, RECTL{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, rgb);
        break;
      case Direction::Right:
        fill(hps, RECTL{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, rgb);
        break;
    }
  }
}

void drawText(HPS hps, LONG x, LONG y, const char *text, LONG n, const RECTL &clip, uint32_t rgb) {
  if (n <= 0 || clip.xRight <= clip.xLeft || clip.yTop <= clip.yBottom) return;
  GpiSetColor(hps, static_cast<LONG>(rgb));
  POINTL at{x, y};
  RECTL c = clip;
  GpiCharStringPosAt(hps, &at, &c, CHS_CLIP, n, text, nullptr);
}

std::vector<LONG> textPositions(HPS hps, const char *text, LONG n) {
  std::vector<LONG> xs(static_cast<size_t>(std::max<LONG>(n, 0)) + 1, 0);
  if (n <= 0) return xs;
  std::vector<POINTL> positions(static_cast<size_t>(n) + 1);
  if (GpiQueryCharStringPos(hps, 0, n, text, nullptr, positions.data()))
    for (size_t i = 0; i < positions.size(); ++i) xs[i] = positions[i].x - positions[0].x;
  return xs;
}

bool shiftDown() { return (WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000) != 0; }
bool ctrlDown() { return (WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000) != 0; }

}  // namespace qn::controls
