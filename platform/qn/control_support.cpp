/*
 * Gives the controls their working sessions, owner notifications, and small drawing and measuring
 * helpers. A PaintSession or MeasureSession opens a space, sets the queue's code page, selects the
 * window's font and reads its metrics; its destructor undoes this in reverse. Both set the
 * thread's earlier error aside and put it back at the end. hps() is NULLHANDLE when no space was
 * obtained.
 */
#include "control_support.h"

#include <algorithm>

#include "errors.h"

namespace qn::controls {

void notifyOwner(HWND hwnd, USHORT code, MPARAM mp2) {
  const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (owner == NULLHANDLE) return;
  // WinSendMsg returns only after the owner has handled the message, and the owner may destroy the
  // control meanwhile.
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code), mp2);
}

PaintSession::PaintSession(HWND hwnd) : before_(takeLastError()) {
  hps_ = WinBeginPaint(hwnd, NULLHANDLE, &area_);
  if (hps_ == NULLHANDLE) return;
  GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr);
  GpiSetCp(hps_, WinQueryCp(WinQueryQueueOfWindow(hwnd)));
  font_.emplace(hps_, hwnd);
  // Read after the font is selected, so that the metrics describe it.
  GpiQueryFontMetrics(hps_, sizeof metrics_, &metrics_);
}

PaintSession::~PaintSession() {
  // WindowFont still needs the space to restore it, so it goes before WinEndPaint; as a plain
  // member it would outlive this body.
  font_.reset();
  if (hps_ != NULLHANDLE) WinEndPaint(hps_);
  (void)takeLastError();
  if (before_) setLastError(before_);
}

// No RGB colour table here, since this space is for measuring.
MeasureSession::MeasureSession(HWND hwnd) : before_(takeLastError()) {
  hps_ = WinGetPS(hwnd);
  if (hps_ == NULLHANDLE) return;
  GpiSetCp(hps_, WinQueryCp(WinQueryQueueOfWindow(hwnd)));
  font_.emplace(hps_, hwnd);
  GpiQueryFontMetrics(hps_, sizeof metrics_, &metrics_);
}

MeasureSession::~MeasureSession() {
  font_.reset();
  if (hps_ != NULLHANDLE) WinReleasePS(hps_);
  (void)takeLastError();
  if (before_) setLastError(before_);
}

void buttonFace(HPS hps, const RECTL &r, const look::Palette &p, look::Edge edge) {
  look::fill(hps, r, p.face);
  look::bevel(hps, r, p, edge);
}

void arrowGlyph(HPS hps, const RECTL &r, Direction d, uint32_t rgb) {
  // A 16-pel square gives size 4: the Up arrow has rows 1, 3, 5 and 7 pels wide, from y = 10 down
  // to 7.
  const LONG size = std::max<LONG>(1, std::min(widthOf(r), heightOf(r)) / 4);
  const LONG cx = r.xLeft + widthOf(r) / 2;
  const LONG cy = r.yBottom + heightOf(r) / 2;
  // One row (or column) of the triangle per step from its tip.
  for (LONG i = 0; i < size; ++i) {
    switch (d) {
      case Direction::Up:
        look::fill(hps, RECTL{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, rgb);
        break;
      case Direction::Down:
        look::fill(hps, RECTL{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, rgb);
        break;
      case Direction::Left:
        look::fill(hps, RECTL{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, rgb);
        break;
      case Direction::Right:
        look::fill(hps, RECTL{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, rgb);
        break;
    }
  }
}

void drawText(HPS hps, LONG x, LONG y, const char *text, LONG n, const RECTL &clip, uint32_t rgb) {
  if (n <= 0 || clip.xRight <= clip.xLeft || clip.yTop <= clip.yBottom) return;
  // The colour stays set in the space afterwards, unlike in look::drawText.
  GpiSetColor(hps, static_cast<LONG>(rgb));
  POINTL at{x, y};
  RECTL c = clip;
  GpiCharStringPosAt(hps, &at, &c, CHS_CLIP, n, text, nullptr);
}

// The result has n + 1 entries even when the query fails; they are then all 0.
std::vector<LONG> textPositions(HPS hps, const char *text, LONG n) {
  std::vector<LONG> xs(static_cast<size_t>(std::max<LONG>(n, 0)) + 1, 0);
  if (n <= 0) return xs;
  std::vector<POINTL> positions(static_cast<size_t>(n) + 1);
  if (GpiQueryCharStringPos(hps, 0, n, text, nullptr, positions.data()))
    for (size_t i = 0; i < positions.size(); ++i) xs[i] = positions[i].x - positions[0].x;
  return xs;
}

// 0x8000 is the bit for a key held down.
bool shiftDown() { return (WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000) != 0; }
bool ctrlDown() { return (WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000) != 0; }

}  // namespace qn::controls
