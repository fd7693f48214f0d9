// The look the standard controls share: their colours (presentation
// parameters, inherited from owners and parents, else the system colours),
// 3-D bevels, the dotted focus rectangle, check marks and radio dots, the
// default button's heavier border, the greyed look of a disabled control,
// and text in the window's font with the system's spacing (WinDrawText).
//
// Every drawing function takes a space in RGB mode (GpiCreateLogColorTable
// with LCOLF_RGB) and rectangles in the space's coordinates, right and top
// exclusive.
#pragma once

#include <cstdint>

#include "qn/qn.h"
#include "qn/qn_gpi.h"

namespace qn::look {

// The colours a control paints with, 0x00RRGGBB each.
struct Palette {
  uint32_t background = 0;    // around the control's face (PP_BACKGROUNDCOLOR)
  uint32_t face = 0;          // of a push button (PP_BACKGROUNDCOLOR too)
  uint32_t light = 0;         // upper and left edges of a raised bevel
  uint32_t dark = 0;          // lower and right edges
  uint32_t outline = 0;       // the outer line and the default border
  uint32_t text = 0;          // PP_FOREGROUNDCOLOR
  uint32_t disabledText = 0;  // PP_DISABLEDFOREGROUNDCOLOR
  uint32_t field = 0;         // inside check boxes and radio buttons
  uint32_t mark = 0;          // the check mark and the radio dot
};

enum class Inherit : bool { No = false, Yes = true };

// A colour presentation parameter of hwnd, or fallback when it has none.
[[nodiscard]] uint32_t presColor(HWND hwnd, ULONG id, uint32_t fallback, Inherit inherit = Inherit::Yes);
// The system colour SYSCLR_ as RGB.
[[nodiscard]] uint32_t systemRgb(LONG sysclr);
// The palette of a control, from its presentation parameters. background
// falls back to the dialog background, face to the button colour.
[[nodiscard]] Palette paletteOf(HWND hwnd);

enum class Edge : bool { Raised = false, Sunken = true };
enum class Enabled : bool { No = false, Yes = true };
enum class Checked : bool { No = false, Yes = true };
enum class Pressed : bool { No = false, Yes = true };

// Solid rectangle; nothing for an empty one.
void fill(HPS hps, const RECTL &r, uint32_t rgb);
// A one-pel line just inside r.
void outline(HPS hps, const RECTL &r, uint32_t rgb);
// width pels of bevel just inside r: light above and left, dark below and
// right when raised; the other way round when sunken.
void bevel(HPS hps, const RECTL &r, const Palette &p, Edge edge, LONG width = 1);
// The dotted rectangle of the control with the keyboard focus.
void focusRect(HPS hps, const RECTL &r, uint32_t rgb);

// A push button filling r: outline, face and bevel (sunken while pressed),
// and for the default button a second outline inside the first.
enum class DefaultButton : bool { No = false, Yes = true };
void pushButtonFrame(HPS hps, const RECTL &r, const Palette &p, Pressed pressed, DefaultButton isDefault);
// The square of a check box with its mark.
void checkBox(HPS hps, const RECTL &box, const Palette &p, Checked checked, Pressed pressed, Enabled enabled);
// The tick of a check box (or a checked menu item) inside a square.
void checkMark(HPS hps, const RECTL &box, uint32_t ink);
// The circle of a radio button with its dot.
void radioButton(HPS hps, const RECTL &box, const Palette &p, Checked checked, Pressed pressed,
                 Enabled enabled);
// Side of the square or the circle.
inline constexpr LONG kIndicatorSide = 13;
// Pels between an indicator and its text, and between a face's edge and its text.
inline constexpr LONG kTextGap = 4;

// ---- text ------------------------------------------------------------------

// Selects the font of a window (its PP_FONTNAMESIZE, "<points>.<face>",
// inherited; else the system's) into a space, and takes it out again when
// it goes.
class WindowFont {
 public:
  WindowFont(HPS hps, HWND hwnd);
  ~WindowFont();
  WindowFont(const WindowFont &) = delete;
  WindowFont &operator=(const WindowFont &) = delete;

 private:
  HPS hps_;
  bool selected_ = false;
  SIZEF oldBox_{};
};

// Pels of the font that a point size stands for on the screen.
[[nodiscard]] LONG pelsOfPoints(LONG points);

// WinDrawText in the space's current font: n bytes of text (n < 0: up to
// its NUL) placed in *r by the DT_ flags. Answers the number of bytes drawn
// (DT_WORDBREAK: the whole words that fit on the line; a single word that
// does not fit is drawn clipped). DT_QUERYEXTENT draws nothing and narrows
// *r to the text's extent; DT_ERASERECT fills *r with back first;
// DT_HALFTONE draws in a lighter mix of fore and the background;
// DT_MNEMONIC underlines the character after a '~' and hides the '~';
// DT_TEXTATTRS takes the space's colours instead of fore and back.
LONG drawText(HPS hps, LONG n, const char *text, RECTL *r, LONG fore, LONG back, ULONG flags);

// Width in pels of n bytes in the space's current font.
[[nodiscard]] LONG textWidth(HPS hps, LONG n, const char *text);
// Height of a line of text in the space's current font (ascender + descender).
[[nodiscard]] LONG lineHeight(HPS hps);

}  // namespace qn::look
