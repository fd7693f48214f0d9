// The public fonts: the classic faces backed by installed outline fonts,
// found with fontconfig and rendered with FreeType (1-bit, no antialiasing).
//
//   "Helv"                 Liberation Sans   (metric-compatible with Helvetica)
//   "Tms Rmn"              Liberation Serif  (Times)
//   "Courier"              Liberation Mono   (Courier)
//   "Symbol"               Standard Symbols PS (its own encoding; bold and
//                          italic are emboldened / slanted by us)
//   "System Proportional"  Liberation Sans, regular only (the controls' face)
// each as "<family>", "<family> Bold", "<family> Italic", "<family> Bold Italic".
// When a file is missing, fontconfig's nearest match stands in.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "qn/qn_gpi.h"

namespace qn::gfx {

struct FontFace {
  std::string family;    // "Helv"
  std::string faceName;  // "Helv Bold Italic"
  std::string file;
  int faceIndex = 0;
  bool bold = false, italic = false;
  bool emboldened = false, slanted = false;  // styles made by us
  bool symbolEncoding = false;               // bytes are the font's own codes
  LONG match = 0;                            // match number, unique
  FT_Face face = nullptr;                    // opened on first use
};

// A glyph's advance is measured when its font is made; its bitmap is
// rendered when it is first drawn.
struct Glyph {
  bool measured = false;
  bool rendered = false;
  int32_t left = 0, top = 0;  // bitmap offset from the pen (top above the baseline)
  int32_t width = 0, rows = 0, pitch = 0;
  int32_t advance = 0;        // pels
  std::vector<uint8_t> bits;  // 1 bit per pel, MSB first, top row first
};

// One face at one pel size for one code page.
struct SizedFont {
  const FontFace *face = nullptr;
  int32_t pxWidth = 0, pxHeight = 0;
  ULONG codePage = 0;
  int32_t ascender = 0, descender = 0, maxAdvance = 0, avgWidth = 0, xHeight = 0;
  int32_t underscoreSize = 1, underscorePosition = 1;
  std::array<uint32_t, 256> unicode{};  // byte -> character code for the font
  std::array<Glyph, 256> glyphs;
};

class FontCatalog {
 public:
  FontCatalog();
  ~FontCatalog();
  FontCatalog(const FontCatalog &) = delete;
  FontCatalog &operator=(const FontCatalog &) = delete;

  [[nodiscard]] const std::vector<FontFace> &faces();
  // By match number when it names a font, else by face name, else the
  // family's regular face; null when neither matches.
  [[nodiscard]] const FontFace *find(const char *faceName, LONG match);
  [[nodiscard]] const FontFace *defaultFace();  // "System Proportional"

  // Null when the face's file cannot be opened.
  [[nodiscard]] SizedFont *sized(const FontFace *face, int32_t pxWidth, int32_t pxHeight, ULONG codePage);
  // The glyph of byte code c, rendered (once) for drawing.
  const Glyph &glyph(SizedFont &font, uint8_t c);
  // Its advance alone, measured once without rendering.
  int32_t advance(SizedFont &font, uint8_t c);

  // FONTMETRICS of a face at a size, for a device of dpi dots per inch.
  void metrics(SizedFont &font, int dpi, FONTMETRICS &out);

 private:
  void load();
  void loadGlyph(SizedFont &font, uint8_t c, bool render);
  bool loaded_ = false;
  FT_Library library_ = nullptr;
  std::vector<FontFace> faces_;
  std::map<std::tuple<const FontFace *, int32_t, int32_t, ULONG>, std::unique_ptr<SizedFont>> sized_;
};

}  // namespace qn::gfx
