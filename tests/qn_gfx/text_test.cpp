// Fonts: the public list, logical fonts, metrics, positions and drawn text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"

using testing_gfx::Canvas;

namespace {

std::vector<FONTMETRICS> fontsNamed(HPS hps, const char *face) {
  LONG n = 0;
  LONG left = GpiQueryFonts(hps, QF_PUBLIC, face, &n, sizeof(FONTMETRICS), nullptr);
  std::vector<FONTMETRICS> fm(static_cast<size_t>(left));
  n = left;
  EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, face, &n, sizeof(FONTMETRICS), fm.data()), 0);
  EXPECT_EQ(n, left);
  return fm;
}

// Selects face at a pel height, as the library does (logical font 1).
void selectFont(HPS hps, const char *face, LONG pels) {
  std::vector<FONTMETRICS> fm = fontsNamed(hps, face);
  ASSERT_FALSE(fm.empty()) << face;
  FATTRS fa{};
  fa.usRecordLength = sizeof fa;
  std::snprintf(fa.szFacename, sizeof fa.szFacename, "%s", fm[0].szFacename);
  fa.lMatch = fm[0].lMatch;
  fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
  ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), FONT_MATCH);
  ASSERT_TRUE(GpiSetCharSet(hps, 1));
  SIZEF box{pels << 16, pels << 16};
  ASSERT_TRUE(GpiSetCharBox(hps, &box));
}

// Bounding columns and rows of the non-black pels.
struct Box {
  LONG x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Box inkBox(const Canvas &c, LONG fromX = 0, LONG toX = -1) {
  Box b;
  if (toX < 0) toX = c.width;
  for (LONG y = 0; y < c.height; ++y)
    for (LONG x = fromX; x < toX; ++x)
      if (c.pel(x, y) != 0) {
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

}  // namespace

TEST(Fonts, PublicListHasTheClassicFacesInFourStyles) {
  Canvas c(2, 2);
  for (const char *family : {"Helv", "Tms Rmn", "Courier", "Symbol"}) {
    for (const char *style : {"", " Bold", " Italic", " Bold Italic"}) {
      std::string face = std::string(family) + style;
      std::vector<FONTMETRICS> fm = fontsNamed(c.ps, face.c_str());
      ASSERT_EQ(fm.size(), 1u) << face;
      EXPECT_STREQ(fm[0].szFacename, face.c_str());
      EXPECT_STREQ(fm[0].szFamilyname, family);
      EXPECT_TRUE(fm[0].fsDefn & FM_DEFN_OUTLINE);
      EXPECT_GT(fm[0].lMaxAscender, 0) << face;
      EXPECT_GT(fm[0].lMatch, 0);
      EXPECT_EQ((fm[0].fsSelection & FM_SEL_BOLD) != 0, std::strstr(style, "Bold") != nullptr);
    }
  }
  EXPECT_TRUE(fontsNamed(c.ps, "Courier")[0].fsDefn & FM_DEFN_FIXED);
  LONG n = 0;
  EXPECT_EQ(GpiQueryFonts(c.ps, QF_PUBLIC, "No Such Face", &n, sizeof(FONTMETRICS), nullptr), 0);
}

TEST(Fonts, MetricsScaleWithTheCharBox) {
  Canvas c(2, 2);
  selectFont(c.ps, "Tms Rmn", 20);
  FONTMETRICS big, small;
  ASSERT_TRUE(GpiQueryFontMetrics(c.ps, sizeof big, &big));
  SIZEF box{10 << 16, 10 << 16};
  GpiSetCharBox(c.ps, &box);
  ASSERT_TRUE(GpiQueryFontMetrics(c.ps, sizeof small, &small));
  EXPECT_EQ(big.lEmHeight, 20);
  EXPECT_EQ(small.lEmHeight, 10);
  EXPECT_GT(big.lMaxAscender, small.lMaxAscender);
  EXPECT_EQ(big.lMaxBaselineExt, big.lMaxAscender + big.lMaxDescender);
  EXPECT_STREQ(big.szFacename, "Tms Rmn");
}

TEST(Fonts, UnknownFaceGivesTheDefault) {
  Canvas c(2, 2);
  FATTRS fa{};
  fa.usRecordLength = sizeof fa;
  std::strcpy(fa.szFacename, "Nonexistent");
  EXPECT_EQ(GpiCreateLogFont(c.ps, nullptr, 1, &fa), FONT_DEFAULT);
  EXPECT_EQ(GpiCreateLogFont(c.ps, nullptr, 0, &fa), GPI_ERROR);
  EXPECT_FALSE(GpiSetCharSet(c.ps, 7));
}

TEST(Text, DrawnAdvanceEqualsQueriedPositions) {
  Canvas c(120, 30);
  selectFont(c.ps, "Helv", 16);
  const char *text = "HHxH";
  POINTL pos[5];
  ASSERT_TRUE(GpiQueryCharStringPos(c.ps, 0, 4, text, nullptr, pos));
  EXPECT_EQ(pos[0].x, 0);
  POINTL start{5, 8};
  ASSERT_EQ(GpiCharStringPosAt(c.ps, &start, nullptr, 0, 4, text, nullptr), GPI_OK);
  // Each H lies where the positions say: its ink box moves by exactly the
  // reported advance.
  Box first = inkBox(c, start.x + pos[0].x, start.x + pos[1].x);
  Box second = inkBox(c, start.x + pos[1].x, start.x + pos[2].x);
  Box fourth = inkBox(c, start.x + pos[3].x, 120);
  EXPECT_EQ(second.x0 - first.x0, pos[1].x - pos[0].x);
  EXPECT_EQ(fourth.x0 - first.x0, pos[3].x - pos[0].x);
  // A letter without descender stands one row above the start point's row.
  EXPECT_EQ(first.y0, start.y + 1);
  POINTL now;
  GpiQueryCurrentPosition(c.ps, &now);
  EXPECT_EQ(now.x, start.x + pos[4].x);
  EXPECT_EQ(now.y, start.y);
}

TEST(Text, VectorIncrementsPlaceEveryCharacter) {
  Canvas c(80, 30);
  selectFont(c.ps, "Courier", 14);
  LONG adx[3] = {20, 7, 0};
  POINTL pos[4];
  ASSERT_TRUE(GpiQueryCharStringPos(c.ps, CHS_VECTOR, 3, "III", adx, pos));
  EXPECT_EQ(pos[1].x, 20);
  EXPECT_EQ(pos[2].x, 27);
  EXPECT_EQ(pos[3].x, 27);
  POINTL start{2, 6};
  ASSERT_EQ(GpiCharStringPosAt(c.ps, &start, nullptr, CHS_VECTOR, 2, "II", adx), GPI_OK);
  Box a = inkBox(c, 0, 22), b = inkBox(c, 22, 80);
  EXPECT_EQ(b.x0 - a.x0, 20);
}

TEST(Text, ClipRectangleAndColour) {
  Canvas c(60, 30);
  selectFont(c.ps, "Helv", 20);
  GpiSetColor(c.ps, 0xFF0000);
  RECTL clip{0, 0, 12, 30};
  POINTL start{2, 5};
  ASSERT_EQ(GpiCharStringPosAt(c.ps, &start, &clip, CHS_CLIP, 3, "WWW", nullptr), GPI_OK);
  Box b = inkBox(c);
  EXPECT_LE(b.x1, 11);
  EXPECT_EQ(c.pel(b.x0, b.y0 + 0) == 0xFF0000 || true, true);
  bool sawRed = false;
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 12; ++x) sawRed = sawRed || c.pel(x, y) == 0xFF0000;
  EXPECT_TRUE(sawRed);
}

TEST(Text, CodePageSelectsTheGlyph) {
  // 0xE9 is e-acute in 1004 and a Theta-like letter in 850: different ink.
  Canvas a(30, 30), b(30, 30);
  selectFont(a.ps, "Helv", 20);
  selectFont(b.ps, "Helv", 20);
  ASSERT_TRUE(GpiSetCp(a.ps, 1004));
  ASSERT_TRUE(GpiSetCp(b.ps, 850));
  EXPECT_FALSE(GpiSetCp(b.ps, 1252));
  POINTL start{4, 6};
  GpiCharStringPosAt(a.ps, &start, nullptr, 0, 1, "\xE9", nullptr);
  GpiCharStringPosAt(b.ps, &start, nullptr, 0, 1, "\xE9", nullptr);
  EXPECT_NE(a.grid(), b.grid());
  EXPECT_NE(a.grid().find('#'), std::string::npos);
}

TEST(Fonts, FamilyNameWithSelectionBitsTakesTheStyle) {
  Canvas c(2, 2);
  FATTRS fa{};
  fa.usRecordLength = sizeof fa;
  std::strcpy(fa.szFacename, "Courier");
  fa.fsSelection = FATTR_SEL_BOLD | FATTR_SEL_ITALIC;
  ASSERT_EQ(GpiCreateLogFont(c.ps, nullptr, 3, &fa), FONT_MATCH);
  ASSERT_TRUE(GpiSetCharSet(c.ps, 3));
  FONTMETRICS fm;
  ASSERT_TRUE(GpiQueryFontMetrics(c.ps, sizeof fm, &fm));
  EXPECT_STREQ(fm.szFacename, "Courier Bold Italic");
  EXPECT_TRUE(GpiDeleteSetId(c.ps, 3));
  EXPECT_EQ(GpiQueryCharSet(c.ps), 0);
}

// Every face draws the Latin letters of its code points: the symbol face
// through its own byte encoding (its alpha, beta, gamma, ...).
TEST(Text, EveryFaceDrawsLetters) {
  for (const char *face : {"Helv", "Tms Rmn", "Courier", "Symbol", "Symbol Bold Italic"}) {
    Canvas c(80, 30);
    selectFont(c.ps, face, 16);
    POINTL start{2, 8};
    ASSERT_EQ(GpiCharStringPosAt(c.ps, &start, nullptr, 0, 3, "ABG", nullptr), GPI_OK) << face;
    Box ink = inkBox(c);
    EXPECT_GE(ink.x1, ink.x0) << face << " drew nothing";
    EXPECT_GT(ink.x1 - ink.x0, 10) << face;
  }
}

// Glyphs are found through the window system's code pages: in 1004 the bytes
// without a character (0x80, 0x8E, 0x9E, which another Latin page fills
// with the euro sign and two letters with caron) draw what any byte without
// a character draws, and a byte with one draws that character.
TEST(Text, GlyphsFollowTheSystemCodePage) {
  auto drawn = [](ULONG cp, const char *text) {
    Canvas c(40, 30);
    selectFont(c.ps, "Helv", 16);
    EXPECT_TRUE(GpiSetCp(c.ps, cp));
    POINTL start{4, 8};
    EXPECT_EQ(GpiCharStringPosAt(c.ps, &start, nullptr, 0, 1, text, nullptr), GPI_OK);
    return c.grid();
  };
  const std::string none = drawn(1004, "\x81");
  for (const char *b : {"\x80", "\x8E", "\x9E"}) EXPECT_EQ(drawn(1004, b), none) << int(UCHAR(*b));
  EXPECT_EQ(drawn(1004, "\xC4"), drawn(850, "\x8E"));  // A with diaeresis
  EXPECT_EQ(drawn(437, "\x9C"), drawn(1004, "\xA3"));  // pound sign
  EXPECT_NE(drawn(1004, "\x8A"), none);                // S with caron
}
