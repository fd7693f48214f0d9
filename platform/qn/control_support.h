// What the scroll bar, entry field, multi-line edit, list box and combo box
// share: their state kept in the second window word (the first is left to
// programs), their colours and font, and the few drawing strokes of their
// look (raised and sunken edges, arrow glyphs, text in the control's font).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "qn/qn.h"
#include "qn/qn_gpi.h"

namespace qn::controls {

// Window-word bytes of every control class: word 0 for programs, word 1
// (offset 4) for the control's own state.
inline constexpr ULONG kControlWindowData = 8;
inline constexpr LONG kStateWord = 4;

template <class State>
State *stateOf(HWND hwnd) {
  return static_cast<State *>(WinQueryWindowPtr(hwnd, kStateWord));
}
template <class State>
void attachState(HWND hwnd, State *state) {
  WinSetWindowPtr(hwnd, kStateWord, state);
}
template <class State>
void dropState(HWND hwnd) {
  delete stateOf<State>(hwnd);
  WinSetWindowPtr(hwnd, kStateWord, nullptr);
}

// The point of a mouse message: two signed 16-bit words.
[[nodiscard]] inline POINTL pointOf(MPARAM mp1) {
  return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}
[[nodiscard]] inline bool contains(const RECTL &r, POINTL p) {
  return p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop;
}

// The control's own colour parameter (0x00RRGGBB), else the system colour.
[[nodiscard]] uint32_t colorOf(HWND hwnd, ULONG presParam, LONG sysColor);
[[nodiscard]] uint32_t systemColor(LONG sysColor);

// Sends a notification to the owner: WM_CONTROL with the id and code.
void notifyOwner(HWND hwnd, USHORT code, MPARAM mp2);

// A paint of the control: begins and ends the paint, puts the space in RGB
// mode and the control's font (PP_FONTNAMESIZE, else the system face), and
// keeps the errors of painting away from the application.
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
};

// A presentation space for measuring text in the control's font, outside
// painting.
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
};

// Selects the control's font into a space; the metrics of it.
FONTMETRICS selectControlFont(HWND hwnd, HPS hps);
void releaseControlFont(HPS hps);

void fill(HPS hps, const RECTL &r, uint32_t rgb);
// A 1-pel edge just inside r: light above and left, dark below and right
// (raised), or the other way round (sunken).
enum class Edge { Raised, Sunken };
void edge(HPS hps, const RECTL &r, Edge kind);
// A raised button face with its edges.
void buttonFace(HPS hps, const RECTL &r, uint32_t face, Edge kind);
enum class Direction { Up, Down, Left, Right };
// A filled triangle centred in r.
void arrowGlyph(HPS hps, const RECTL &r, Direction d, uint32_t rgb);
// n bytes of text with the baseline starting at (x, y), clipped to clip.
void drawText(HPS hps, LONG x, LONG y, const char *text, LONG n, const RECTL &clip, uint32_t rgb);
// The x offset of each character start and of the end (n + 1 values).
std::vector<LONG> textPositions(HPS hps, const char *text, LONG n);

[[nodiscard]] inline LONG widthOf(const RECTL &r) { return r.xRight - r.xLeft; }
[[nodiscard]] inline LONG heightOf(const RECTL &r) { return r.yTop - r.yBottom; }
[[nodiscard]] inline RECTL inset(const RECTL &r, LONG by) {
  return RECTL{r.xLeft + by, r.yBottom + by, r.xRight - by, r.yTop - by};
}

// Whether the shift key is down for the message being processed.
[[nodiscard]] bool shiftDown();
[[nodiscard]] bool ctrlDown();

}  // namespace qn::controls
