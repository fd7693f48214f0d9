// What the scroll bar, entry field, multi-line edit, list box and combo box
// share beyond the look of all controls (control_look.h): their state
// table, the point of a mouse message, notifications to the owner, a paint
// in the control's colours and font, arrow glyphs, and character positions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "control_look.h"
#include "control_state.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"

namespace qn::controls {

// The point of a mouse message: two signed 16-bit words.
[[nodiscard]] inline POINTL pointOf(MPARAM mp1) {
  return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}
[[nodiscard]] inline bool contains(const RECTL &r, POINTL p) {
  return p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop;
}
[[nodiscard]] inline LONG widthOf(const RECTL &r) { return r.xRight - r.xLeft; }
[[nodiscard]] inline LONG heightOf(const RECTL &r) { return r.yTop - r.yBottom; }
[[nodiscard]] inline RECTL inset(const RECTL &r, LONG by) {
  return RECTL{r.xLeft + by, r.yBottom + by, r.xRight - by, r.yTop - by};
}

// The control's own colour parameter, else the system colour.
[[nodiscard]] inline uint32_t colorOf(HWND hwnd, ULONG presParam, LONG sysColor) {
  return look::presColor(hwnd, presParam, look::systemRgb(sysColor), look::Inherit::No);
}

// WM_CONTROL with the control's id and the code to its owner.
void notifyOwner(HWND hwnd, USHORT code, MPARAM mp2);

// A paint of the control: the space in RGB mode with the control's font
// selected; the errors of painting never reach the application.
class PaintSession {
 public:
  explicit PaintSession(HWND hwnd);
  ~PaintSession();
  PaintSession(const PaintSession &) = delete;
  PaintSession &operator=(const PaintSession &) = delete;
  [[nodiscard]] HPS hps() const { return hps_; }
  [[nodiscard]] const RECTL &area() const { return area_; }
  [[nodiscard]] const FONTMETRICS &metrics() const { return metrics_; }

 private:
  HPS hps_;
  RECTL area_{};
  FONTMETRICS metrics_{};
  ERRORID before_;
  std::optional<look::WindowFont> font_;
};

// A space with the control's font for measuring outside painting.
class MeasureSession {
 public:
  explicit MeasureSession(HWND hwnd);
  ~MeasureSession();
  MeasureSession(const MeasureSession &) = delete;
  MeasureSession &operator=(const MeasureSession &) = delete;
  [[nodiscard]] HPS hps() const { return hps_; }
  [[nodiscard]] const FONTMETRICS &metrics() const { return metrics_; }

 private:
  HPS hps_;
  FONTMETRICS metrics_{};
  ERRORID before_;
  std::optional<look::WindowFont> font_;
};

// A raised (or sunken) face in the button colour.
void buttonFace(HPS hps, const RECTL &r, const look::Palette &p, look::Edge edge);
enum class Direction { Up, Down, Left, Right };
// A filled triangle centred in r.
void arrowGlyph(HPS hps, const RECTL &r, Direction d, uint32_t rgb);
// n bytes of text with the baseline starting at (x, y), clipped to clip.
void drawText(HPS hps, LONG x, LONG y, const char *text, LONG n, const RECTL &clip, uint32_t rgb);
// The x offset of each character start and of the end (n + 1 values).
std::vector<LONG> textPositions(HPS hps, const char *text, LONG n);

// The shift and ctrl keys for the message being processed.
[[nodiscard]] bool shiftDown();
[[nodiscard]] bool ctrlDown();

}  // namespace qn::controls
