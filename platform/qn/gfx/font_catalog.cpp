/*
 * Maps a fixed set of font families to installed files and serves metrics and one-bit glyphs from
 * them at any pixel size up to a limit. The first request loads the face list through fontconfig;
 * FreeType opens a file only when a size of it is first wanted. Sized fonts are cached, and their
 * glyphs are measured or rendered on demand. Sizes of one face share a single FreeType face, so
 * its pixel size and transform are shared state that each glyph load sets anew.
 */
#include "font_catalog.h"

#include <fontconfig/fontconfig.h>

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code_page.h"

namespace qn::gfx {

namespace {

// symbol marks a face addressed by raw byte codes instead of a code page. stylesToo asks for
// regular, bold, italic and bold italic; without it only the regular face is made.
struct FamilySource {
  const char *family;
  const char *fcFamily;
  bool symbol;
  bool stylesToo;
};

// The order decides the match numbers handed out by load(): Helv gets 1 to 4, Tms Rmn 5 to 8,
// Courier 9 to 12, Symbol 13 to 16 and System Proportional 17. Inserting or moving a row renumbers
// the faces after it.
constexpr FamilySource kFamilies[] = {
    {"Helv", "Liberation Sans", false, true},
    {"Tms Rmn", "Liberation Serif", false, true},
    {"Courier", "Liberation Mono", false, true},
    {"Symbol", "Standard Symbols PS", true, true},
    {"System Proportional", "Liberation Sans", false, false},
};

struct Located {
  std::string file;
  int index = 0;
  bool styleFound = false;  // the file has the style asked for
};

// fontconfig answers with the nearest font it has, not only an exact one, so the style of the
// answer is checked and reported in styleFound. file stays empty when nothing matches.
Located locate(const char *fcFamily, bool bold, bool italic, bool symbol) {
  Located out;
  FcPattern *pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(fcFamily));
  // A symbol face is addressed by its own byte codes. The Type 1 outline
  // carries that encoding; the OpenType file of the same face maps only
  // Unicode, where the Latin codes the text uses have no glyphs.
  if (symbol) FcPatternAddString(pat, FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("Type 1"));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern *match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8 *file = nullptr;
    int index = 0, weight = 0, slant = 0;
    // The string belongs to the matched pattern, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      out.file = reinterpret_cast<char *>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    out.index = index;
    // Demibold and heavier count as bold, and oblique counts as italic.
    out.styleFound = (weight >= FC_WEIGHT_DEMIBOLD) == bold && (slant != FC_SLANT_ROMAN) == italic;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return out;
}

// Byte -> Unicode of a code page (850, 437, 1004; 850 for any other), from
// the system's own tables; a byte without a character keeps its value.
std::array<uint32_t, 256> codePageTable(ULONG cp) {
  const qn::CodePage *page = qn::CodePage::find(cp);
  if (!page) page = qn::CodePage::find(850);
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    const uint16_t ch = page->toUnicode(static_cast<uint8_t>(i));
    t[i] = ch == qn::CodePage::kNoCharacter ? i : ch;
  }
  return t;
}

// 26.6 fixed point to whole pixels, rounded up: 64 gives 1, 65 gives 2.
int32_t ceil26(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

}  // namespace

FontCatalog::FontCatalog() = default;

FontCatalog::~FontCatalog() {
  // Faces go first, since closing the library also frees the faces still open in it.
  for (FontFace &f : faces_)
    if (f.face) FT_Done_Face(f.face);
  if (library_) FT_Done_FreeType(library_);
}

// Fills faces_ once. Pointers to its elements are handed out and used as cache keys, so the vector
// must not grow or be reordered afterwards.
void FontCatalog::load() {
  if (loaded_) return;
  loaded_ = true;
  FcInit();
  FT_Init_FreeType(&library_);
  LONG match = 1;
  for (const FamilySource &src : kFamilies) {
    for (int style = 0; style < (src.stylesToo ? 4 : 1); ++style) {
      bool bold = style & 1, italic = style & 2;
      FontFace f;
      f.family = src.family;
      f.faceName = f.family + (bold ? " Bold" : "") + (italic ? " Italic" : "");
      f.bold = bold;
      f.italic = italic;
      f.symbolEncoding = src.symbol;
      Located loc = locate(src.fcFamily, bold, italic, src.symbol);
      // If either requested style is missing, both are made from the regular file: a bold italic
      // request that finds only a bold file is emboldened and slanted from regular, so no style is
      // applied twice.
      if (!loc.styleFound && (bold || italic)) {
        // Style the regular file ourselves.
        loc = locate(src.fcFamily, false, false, src.symbol);
        f.emboldened = bold;
        f.slanted = italic;
      }
      f.file = loc.file;
      f.faceIndex = loc.index;
      f.match = match++;
      faces_.push_back(std::move(f));
    }
  }
  // fontconfig only finds the files; what it keeps goes now (nothing else in
  // the process uses it).
  FcFini();
}

const std::vector<FontFace> &FontCatalog::faces() {
  load();
  return faces_;
}

// A positive match number wins over the name; a number that is not found falls back to the name.
// Names are compared exactly, including case.
const FontFace *FontCatalog::find(const char *faceName, LONG match) {
  load();
  if (match > 0)
    for (const FontFace &f : faces_)
      if (f.match == match) return &f;
  if (!faceName || !*faceName) return nullptr;
  for (const FontFace &f : faces_)
    if (f.faceName == faceName) return &f;
  for (const FontFace &f : faces_)
    if (f.family == faceName) return &f;
  return nullptr;
}

const FontFace *FontCatalog::defaultFace() { return find("System Proportional", 0); }

SizedFont *FontCatalog::sized(const FontFace *face, int32_t pxWidth, int32_t pxHeight, ULONG codePage) {
  load();
  if (!face || !library_) return nullptr;
  pxWidth = std::clamp(pxWidth, 1, 2048);
  pxHeight = std::clamp(pxHeight, 1, 2048);
  // Symbol faces ignore the code page, so one cache entry serves them all.
  if (face->symbolEncoding) codePage = 0;
  auto key = std::make_tuple(face, pxWidth, pxHeight, codePage);
  auto it = sized_.find(key);
  if (it != sized_.end()) return it->second.get();
  auto *mutableFace = const_cast<FontFace *>(face);
  // The file is opened on first use and stays open for all sizes. A failure is not remembered: the
  // next call tries again.
  if (!mutableFace->face) {
    if (face->file.empty() ||
        FT_New_Face(library_, face->file.c_str(), face->faceIndex, &mutableFace->face) != 0) {
      mutableFace->face = nullptr;
      return nullptr;
    }
    if (face->symbolEncoding) {
      if (FT_Select_Charmap(mutableFace->face, FT_ENCODING_ADOBE_CUSTOM) != 0)
        FT_Select_Charmap(mutableFace->face, FT_ENCODING_MS_SYMBOL);
    }
  }
  FT_Face ft = mutableFace->face;
  if (FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(pxWidth), static_cast<FT_UInt>(pxHeight)) != 0)
    return nullptr;
  auto sf = std::make_unique<SizedFont>();
  sf->face = face;
  sf->pxWidth = pxWidth;
  sf->pxHeight = pxHeight;
  sf->codePage = codePage;
  if (face->symbolEncoding) {
    // A Microsoft symbol character map keeps its codes from 0xF000 up, so byte 0x41 is looked up
    // as 0xF041; other maps take the byte itself.
    for (uint32_t i = 0; i < 256; ++i)
      sf->unicode[i] = ft->charmap && ft->charmap->encoding == FT_ENCODING_MS_SYMBOL ? 0xF000 + i : i;
  } else {
    sf->unicode = codePageTable(codePage);
  }
  const FT_Size_Metrics &m = ft->size->metrics;
  sf->ascender = ceil26(m.ascender);
  // FreeType gives the descender as negative below the baseline; here it is kept as a positive
  // depth.
  sf->descender = ceil26(-m.descender);
  sf->maxAdvance = ceil26(m.max_advance);
  // Null for fonts without an OS/2 table, such as Type 1 files; the averages then fall back to
  // half the pixel size. The x-height field exists only from table version 2.
  auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  FT_Fixed xs = m.x_scale;
  sf->avgWidth = os2 ? ceil26(FT_MulFix(os2->xAvgCharWidth, xs)) : pxWidth / 2;
  sf->xHeight = os2 && os2->version >= 2 ? ceil26(FT_MulFix(os2->sxHeight, m.y_scale)) : pxHeight / 2;
  sf->underscoreSize = std::max(1, ceil26(FT_MulFix(ft->underline_thickness, m.y_scale)));
  sf->underscorePosition = std::max(1, ceil26(FT_MulFix(-ft->underline_position, m.y_scale)));
  // Taken before the move into the cache. The caller may keep it, as the font stays at its address
  // while the map grows.
  SizedFont *raw = sf.get();
  sized_.emplace(key, std::move(sf));
  // The largest advance among the glyphs the code page reaches (the face's
  // own maximum covers glyphs text never uses).
  int32_t widest = 0;
  for (int c = 32; c < 256; ++c) widest = std::max(widest, advance(*raw, static_cast<uint8_t>(c)));
  if (widest > 0) raw->maxAdvance = widest;
  return raw;
}

const Glyph &FontCatalog::glyph(SizedFont &font, uint8_t c) {
  Glyph &g = font.glyphs[c];
  if (!g.rendered) loadGlyph(font, c, true);
  return g;
}

int32_t FontCatalog::advance(SizedFont &font, uint8_t c) {
  Glyph &g = font.glyphs[c];
  if (!g.measured) loadGlyph(font, c, false);
  return g.advance;
}

void FontCatalog::loadGlyph(SizedFont &font, uint8_t c, bool render) {
  Glyph &g = font.glyphs[c];
  // Marked before anything can fail, so a glyph that cannot be loaded is not tried again on every
  // call.
  g.measured = true;
  g.rendered = g.rendered || render;
  FT_Face ft = font.face->face;
  if (!ft) return;
  // Another size of the same face may have been used since, so the size is set again for each
  // load.
  FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(font.pxWidth), static_cast<FT_UInt>(font.pxHeight));
  FT_UInt index = FT_Get_Char_Index(ft, font.unicode[c]);
  // Other characters without a glyph go on with index 0, the font's missing-glyph shape.
  if (index == 0 && c < 32) return;  // control codes draw nothing and take no room
  // In 16.16 fixed point 0x3800 is 0.21875, so a point 16 pixels above the baseline moves 3.5
  // pixels right.
  FT_Matrix shear{0x10000, font.face->slanted ? 0x3800 : 0, 0, 0x10000};
  FT_Set_Transform(ft, &shear, nullptr);
  // Embedded bitmaps are refused because the slant and the emboldening need an outline.
  if (FT_Load_Glyph(ft, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) {
    FT_Set_Transform(ft, nullptr, nullptr);
    return;
  }
  FT_GlyphSlot slot = ft->glyph;
  if (font.face->emboldened && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(slot);
  // Read after emboldening, which can change the advance, and rounded to the nearest pixel: 95
  // gives 1, 96 gives 2.
  g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  if (render && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
    const FT_Bitmap &bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int32_t>(bm.width);
    g.rows = static_cast<int32_t>(bm.rows);
    // Rows are stored without padding, 9 pixels in 2 bytes, while FreeType's rows may be longer;
    // hence the copy row by row.
    g.pitch = (g.width + 7) / 8;
    g.bits.resize(static_cast<size_t>(g.pitch) * static_cast<size_t>(g.rows));
    for (int32_t r = 0; r < g.rows; ++r)
      std::memcpy(g.bits.data() + static_cast<size_t>(r) * static_cast<size_t>(g.pitch),
                  bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch, static_cast<size_t>(g.pitch));
  }
  // The transform stays with the shared face, so it is cleared on this path as on the failing one.
  FT_Set_Transform(ft, nullptr, nullptr);
}

void FontCatalog::metrics(SizedFont &font, int dpi, FONTMETRICS &fm) {
  std::memset(&fm, 0, sizeof fm);
  const FontFace &f = *font.face;
  std::snprintf(fm.szFacename, sizeof fm.szFacename, "%s", f.faceName.c_str());
  std::snprintf(fm.szFamilyname, sizeof fm.szFamilyname, "%s", f.family.c_str());
  const char *base = std::strrchr(f.file.c_str(), '/');
  std::snprintf(fm.szFontFile, sizeof fm.szFontFile, "%s", base ? base + 1 : f.file.c_str());
  fm.lMatch = f.match;
  fm.fsDefn = FM_DEFN_OUTLINE;
  if (f.face && FT_IS_FIXED_WIDTH(f.face)) fm.fsDefn |= FM_DEFN_FIXED;
  fm.fsSelection = static_cast<USHORT>((f.italic ? FM_SEL_ITALIC : 0) | (f.bold ? FM_SEL_BOLD : 0));
  // Symbol fonts carry code page 0 and are reported as 850.
  fm.usCodePage = static_cast<USHORT>(font.codePage ? font.codePage : 850);
  fm.usWeightClass = f.bold ? 7 : 4;
  fm.sFirstChar = 32;
  fm.sLastChar = 255;
  fm.sDefaultChar = '?';
  fm.sXDeviceRes = fm.sYDeviceRes = static_cast<SHORT>(dpi);
  // In tenths of a point: 16 pixels at 96 dpi give 16 * 720 / 96 = 120, or 12 points.
  fm.sNominalPointSize = static_cast<SHORT>(font.pxHeight * 720 / std::max(dpi, 1));
  fm.lEmHeight = font.pxHeight;
  fm.lXHeight = font.xHeight;
  fm.lMaxAscender = font.ascender;
  fm.lMaxDescender = font.descender;
  fm.lMaxBaselineExt = font.ascender + font.descender;
  // The part of the line height beyond the em: ascender 15 and descender 4 at 16 pixels leave 3.
  fm.lInternalLeading = std::max(0, fm.lMaxBaselineExt - font.pxHeight);
  fm.lExternalLeading = 0;
  fm.lAveCharWidth = font.avgWidth;
  fm.lMaxCharInc = font.maxAdvance;
  fm.lUnderscoreSize = font.underscoreSize;
  fm.lUnderscorePosition = font.underscorePosition;
  if (f.face) {
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
    static_assert(sizeof(PANOSE) == 10);
    if (os2) std::memcpy(&fm.panose, os2->panose, sizeof(PANOSE));
  }
}

}  // namespace qn::gfx
