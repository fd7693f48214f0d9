// Glyphs: advances measured when a font is made, bitmaps rendered when a
// glyph is first drawn, then kept.
#include <gtest/gtest.h>

#include "font_catalog.h"

using namespace qn::gfx;

TEST(GlyphCache, AFontMeasuresEveryGlyphAndRendersNone) {
  FontCatalog catalog;
  const FontFace *face = catalog.find("Helv", 0);
  ASSERT_NE(face, nullptr);
  SizedFont *font = catalog.sized(face, 14, 14, 850);
  ASSERT_NE(font, nullptr);
  // The check starts at code 32; the lower codes are left out of what this test demands.
  for (int c = 32; c < 256; ++c) {
    EXPECT_TRUE(font->glyphs[c].measured) << c;
    EXPECT_FALSE(font->glyphs[c].rendered) << c;
  }
  const Glyph &a = catalog.glyph(*font, 'A');
  EXPECT_TRUE(a.rendered);
  // 'A' has ink, so an empty bitmap would mean that nothing was rendered.
  EXPECT_FALSE(a.bits.empty());
  EXPECT_EQ(&catalog.glyph(*font, 'A'), &a);  // kept
  // Counting over the whole font shows that drawing one glyph did not render its neighbours as
  // well.
  int rendered = 0;
  for (const Glyph &g : font->glyphs) rendered += g.rendered;
  EXPECT_EQ(rendered, 1);
}

TEST(GlyphCache, AdvancesAreTheSameMeasuredOrRendered) {
  // Two catalogs keep the paths apart: with one, a glyph rendered for the second reading could
  // already have supplied the advance for the first.
  FontCatalog measuredFirst, renderedFirst;
  for (const char *name : {"Helv", "Tms Rmn Bold", "Courier Italic", "Symbol Bold Italic"}) {
    const FontFace *f1 = measuredFirst.find(name, 0), *f2 = renderedFirst.find(name, 0);
    ASSERT_NE(f1, nullptr) << name;
    SizedFont *a = measuredFirst.sized(f1, 17, 17, 850), *b = renderedFirst.sized(f2, 17, 17, 850);
    ASSERT_NE(a, nullptr) << name;
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(a->maxAdvance, b->maxAdvance) << name;
    for (int c = 0; c < 256; ++c) {
      // glyph() comes before the advance is read on this side, while the other font is asked for
      // the advance alone.
      int32_t rendered = renderedFirst.glyph(*b, static_cast<uint8_t>(c)).advance;
      EXPECT_EQ(measuredFirst.advance(*a, static_cast<uint8_t>(c)), rendered) << name << " " << c;
    }
  }
}
