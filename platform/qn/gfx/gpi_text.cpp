// Fonts and text.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "gpi_internal.h"

using namespace qn::gfx;

namespace qn::gfx {

namespace {

// Both metrics queries below pass this one resolution, so GpiQueryFonts and GpiQueryFontMetrics
// report on the same scale.
constexpr int kFontDpi = 96;
constexpr int32_t kNominalPels = 16;  // GpiQueryFonts reports 12 points at 96 dpi

// Turns a 16.16 size into whole pels, dropping the sign and rounding halves up: 0x000C8000 (12.5)
// gives 13. A box of 0 or 0x4000 (0.25) would round to 0 and is raised to 1. The 64-bit step keeps
// the magnitude of the lowest FIXED value representable.
int32_t pelsOf(FIXED f) {
  return std::max<int32_t>(1, static_cast<int32_t>((std::abs(int64_t{f}) + 0x8000) >> 16));
}

// The sized font a space draws with now.
SizedFont *currentFont(PresentationSpace &ps) {
  Engine &e = Engine::instance();
  const FontFace *face = nullptr;
  ULONG cp = ps.codePage;
  if (ps.charSet) {
    auto it = ps.fonts.find(ps.charSet);
    if (it != ps.fonts.end()) {
      face = it->second.face;
      // A code page of 0 in the font's attributes leaves the space's own in force.
      if (it->second.attrs.usCodePage) cp = it->second.attrs.usCodePage;
    }
  }
  // Reached for character set 0, for an id with no font, and for a font stored with a null face.
  if (!face) face = e.fonts.defaultFace();
  return e.fonts.sized(face, pelsOf(ps.charBox.cx), pelsOf(ps.charBox.cy), cp);
}

// Sets the error itself, so callers just return. Id 0 stands for the default font and can be
// neither created nor deleted; GpiSetCharSet accepts it and so makes its own check.
bool validLcid(LONG lcid) {
  if (lcid >= 1 && lcid <= 254) return true;
  setLastError(QNERR_INVALID_FONT);
  return false;
}

}  // namespace

}  // namespace qn::gfx

extern "C" {

// plReqFonts carries the room for records in and the number written out; the result is how many
// matching fonts did not fit. With 5 matches and room for 2, it writes 2 and returns 3; with room
// for 0 it returns 5, which is how a caller learns the count.
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   PFONTMETRICS afmMetrics) {
  SpaceCall ps("GpiQueryFonts", hps);
  if (!ps) return GPI_ALTERROR;
  Engine &e = Engine::instance();
  if (!plReqFonts || *plReqFonts < 0 || lMetricsLength < 0 ||
      (*plReqFonts > 0 && lMetricsLength > 0 && !afmMetrics)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ALTERROR;
  }
  if (!(flOptions & QF_PUBLIC)) {
    *plReqFonts = 0;
    return 0;
  }
  const std::vector<FontFace> &faces = e.fonts.faces();
  auto matches = [&](const FontFace &f) { return !pszFacename || f.faceName == pszFacename; };
  bool anyFace = false;
  for (const FontFace &f : faces) anyFace = anyFace || matches(f);
  // A face of that exact name rules out matching by family; the family is compared only when no
  // face has the name. A null name matches every face, so it reaches the family comparison only if
  // there are no faces, and then nothing is compared.
  auto selected = [&](const FontFace &f) { return anyFace ? matches(f) : f.family == pszFacename; };
  LONG total = 0, filled = 0;
  size_t bytes = std::min<size_t>(static_cast<size_t>(lMetricsLength), sizeof(FONTMETRICS));
  for (const FontFace &f : faces) {
    if (!selected(f)) continue;
    ++total;
    if (filled >= *plReqFonts || bytes == 0) continue;
    FONTMETRICS fm;
    SizedFont *sf = e.fonts.sized(&f, kNominalPels, kNominalPels, 850);
    if (sf) {
      e.fonts.metrics(*sf, kFontDpi, fm);
    } else {
      // Without a sized font just the names, match number and outline flag are known; the rest
      // must be zero because the struct is copied out to the caller.
      std::memset(&fm, 0, sizeof fm);
      std::snprintf(fm.szFacename, sizeof fm.szFacename, "%s", f.faceName.c_str());
      std::snprintf(fm.szFamilyname, sizeof fm.szFamilyname, "%s", f.family.c_str());
      fm.lMatch = f.match;
      fm.fsDefn = FM_DEFN_OUTLINE;
    }
    // Records lie lMetricsLength apart even when that differs from the size of FONTMETRICS: a
    // shorter record is cut off, and a longer one keeps its tail untouched.
    std::memcpy(reinterpret_cast<uint8_t *>(afmMetrics) +
                    static_cast<size_t>(filled) * static_cast<size_t>(lMetricsLength),
                &fm, bytes);
    ++filled;
  }
  if (bytes == 0) filled = 0;
  *plReqFonts = filled;
  return total - filled;
}

// Stores a font under an id of this space, replacing one already there. Since currentFont looks
// the id up at each use, replacing the selected id changes the next text drawn.
LONG GpiCreateLogFont(HPS hps, PCSZ, LONG lLcid, PFATTRS pfatAttrs) {
  SpaceCall ps("GpiCreateLogFont", hps);
  if (!ps) return GPI_ERROR;
  Engine &e = Engine::instance();
  if (!validLcid(lLcid)) return GPI_ERROR;
  if (!pfatAttrs || pfatAttrs->usRecordLength < offsetof(FATTRS, usCodePage)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  LogicalFont lf;
  std::memcpy(&lf.attrs, pfatAttrs, std::min<size_t>(pfatAttrs->usRecordLength, sizeof(FATTRS)));
  // The caller's name may fill the whole field, and the look-up below reads it as a C string.
  lf.attrs.szFacename[FACESIZE - 1] = 0;
  lf.face = e.fonts.find(lf.attrs.szFacename, lf.attrs.lMatch);
  // A family name with selection bits means that style of the family.
  bool bold = lf.attrs.fsSelection & FATTR_SEL_BOLD, italic = lf.attrs.fsSelection & FATTR_SEL_ITALIC;
  // Skipped when a match number was given or the face found is already styled. Both bits on family
  // F look up "F Bold Italic"; if there is no such face, the plain one stays and still counts as a
  // match.
  if (lf.face && lf.attrs.lMatch == 0 && (bold || italic) && !lf.face->bold && !lf.face->italic) {
    std::string styled = lf.face->family + (bold ? " Bold" : "") + (italic ? " Italic" : "");
    if (const FontFace *f = e.fonts.find(styled.c_str(), 0)) lf.face = f;
  }
  LONG result = FONT_MATCH;
  if (!lf.face) {
    lf.face = e.fonts.find("Helv", 0);
    result = FONT_DEFAULT;
  }
  ps->fonts[lLcid] = lf;
  return result;
}

BOOL GpiDeleteSetId(HPS hps, LONG lLcid) {
  SpaceCall ps("GpiDeleteSetId", hps);
  if (!ps || !validLcid(lLcid)) return FALSE;
  if (ps->fonts.erase(lLcid) == 0) {
    setLastError(QNERR_INVALID_FONT);
    return FALSE;
  }
  // Otherwise GpiQueryCharSet would go on answering the deleted id, and a new font created under
  // it would become current unasked.
  if (ps->charSet == lLcid) ps->charSet = 0;
  return TRUE;
}

BOOL GpiSetCharSet(HPS hps, LONG lLcid) {
  SpaceCall ps("GpiSetCharSet", hps);
  if (!ps) return FALSE;
  if (lLcid != 0 && ps->fonts.find(lLcid) == ps->fonts.end()) {
    setLastError(QNERR_INVALID_FONT);
    return FALSE;
  }
  ps->charSet = lLcid;
  return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
  SpaceCall ps("GpiQueryCharSet", hps);
  return ps ? ps->charSet : GPI_ALTERROR;
}

BOOL GpiSetCharBox(HPS hps, PSIZEF psizfxBox) {
  SpaceCall ps("GpiSetCharBox", hps);
  if (!ps) return FALSE;
  if (!psizfxBox) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  // Kept unrounded and with its sign, so a query returns exactly what was set; pelsOf rounds when
  // a font is chosen.
  ps->charBox = *psizfxBox;
  return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, PSIZEF psizfxSize) {
  SpaceCall ps("GpiQueryCharBox", hps);
  if (!ps || !psizfxSize) return FALSE;
  *psizfxSize = ps->charBox;
  return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  SpaceCall ps("GpiQueryFontMetrics", hps);
  if (!ps) return FALSE;
  Engine &e = Engine::instance();
  if (lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  SizedFont *sf = currentFont(*ps);
  if (!sf) {
    setLastError(QNERR_INVALID_FONT);
    return FALSE;
  }
  FONTMETRICS fm;
  e.fonts.metrics(*sf, kFontDpi, fm);
  std::memcpy(pfmMetrics, &fm, std::min<size_t>(static_cast<size_t>(lMetricsLength), sizeof fm));
  return TRUE;
}

// Writes lCount + 1 points, so aptlPositions needs room for one more than the characters: the
// start, then the pen after each. Advances of 7 and 9 give x of 0, 7 and 16, relative to the
// origin and not to the current position.
BOOL GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, PCSZ pchString, PLONG alXincrements,
                           PPOINTL aptlPositions) {
  SpaceCall ps("GpiQueryCharStringPos", hps);
  if (!ps) return FALSE;
  Engine &e = Engine::instance();
  bool vector = flOptions & CHS_VECTOR;
  if (lCount < 0 || !aptlPositions || (lCount > 0 && !pchString) ||
      (vector && lCount > 0 && !alXincrements)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  SizedFont *sf = vector ? nullptr : currentFont(*ps);
  int64_t x = 0;
  aptlPositions[0] = POINTL{0, 0};
  for (LONG i = 0; i < lCount; ++i) {
    x += vector ? alXincrements[i] : (sf ? e.fonts.advance(*sf, static_cast<uint8_t>(pchString[i])) : 0);
    // The sum stays in 64 bits and only the stored value is clamped, so a long string sticks at
    // the limit instead of wrapping.
    aptlPositions[i + 1] = POINTL{saturate32(x), 0};
  }
  return TRUE;
}

LONG GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions, LONG lCount,
                        PCSZ pchString, PLONG alAdx) {
  SpaceCall ps("GpiCharStringPosAt", hps);
  if (!ps) return GPI_ERROR;
  Engine &e = Engine::instance();
  bool vector = flOptions & CHS_VECTOR;
  if (lCount < 0 || (lCount > 0 && !pchString) || (vector && lCount > 0 && !alAdx) ||
      ((flOptions & (CHS_OPAQUE | CHS_CLIP)) && !prclRect)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  POINTL pen = pptlStart ? *pptlStart : ps->position;
  SizedFont *sf = currentFont(*ps);
  Target t;
  if (!e.target(*ps, t)) return GPI_ERROR;
  // The background goes down before any glyph, or it would cover the text. It ignores the space's
  // mix, and a back colour without a device pixel just skips it.
  if (t.surface && (flOptions & CHS_OPAQUE)) {
    uint32_t back;
    if (e.devicePixel(*ps, *t.surface, ps->backColor, back)) {
      Painter bp(*t.surface, t.clip, t.origin, back, Mix::Overpaint);
      bp.fillRect(Rect{prclRect->xLeft, prclRect->yBottom, prclRect->xRight, prclRect->yTop});
    }
  }
  uint32_t pixel = 0;
  // With no surface or no usable colour nothing is drawn, but the loop still runs so that the pen
  // moves as it would have.
  if (t.surface && !e.devicePixel(*ps, *t.surface, ps->color, pixel)) t.surface = nullptr;
  Rect box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  if (flOptions & CHS_CLIP) box = Rect{prclRect->xLeft, prclRect->yBottom, prclRect->xRight, prclRect->yTop};
  std::optional<Painter> painter;
  if (t.surface) painter.emplace(*t.surface, t.clip, t.origin, pixel, mixOf(ps->mix));
  // The pen in 64 bits: text may start anywhere and run past the 32-bit
  // range; only what lands in the window is drawn.
  int64_t penX = pen.x, penY = pen.y;
  // Painter::bitmap1 skips clipping for glyphs wholly inside this window, so it must never reach
  // beyond the painter's own.
  Rect window = painter ? painter->window().intersected(box) : Rect{};
  for (LONG i = 0; i < lCount; ++i) {
    auto c = static_cast<uint8_t>(pchString[i]);
    const Glyph *g = sf ? &e.fonts.glyph(*sf, c) : nullptr;
    if (painter && g && !g->bits.empty()) {
      // Row r of the glyph (0 the top) lies in pel row pen.y + top - r, so a
      // letter standing on the baseline has its lowest pels one row above
      // the start point's row.
      painter->bitmap1(g->bits.data(), g->pitch, g->width, g->rows, penX + g->left, penY + g->top, window);
    }
    // Glyphs without pels advance the pen too; with neither a vector nor a font it stays put.
    penX += vector ? alAdx[i] : (g ? g->advance : 0);
  }
  pen.x = saturate32(penX);
  // The position moves even when the caller gave a start point, so a following GpiCharString
  // continues after this text.
  ps->position = pen;
  return GPI_OK;
}

// Takes no lock itself; GpiCharStringPosAt does that and checks the space, so a fault set under
// either name fails this call.
LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCSZ pchString) {
  if (injectedFault("GpiCharStringAt")) return GPI_ERROR;
  return GpiCharStringPosAt(hps, pptlStart, nullptr, 0, lCount, pchString, nullptr);
}

// The null start point means the current position, which makes successive calls run on along one
// line.
LONG GpiCharString(HPS hps, LONG lCount, PCSZ pchString) {
  if (injectedFault("GpiCharString")) return GPI_ERROR;
  return GpiCharStringPosAt(hps, nullptr, nullptr, 0, lCount, pchString, nullptr);
}

}  // extern "C"
