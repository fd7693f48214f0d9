// Fonts and font metrics through OrynFontMetrics and the Java Font: face
// mapping, point sizes, the cache, the metrics, the no-memory path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics_support.hpp"
#include "kovaz/kovaz_test.h"
#include "velk/awt/oryn/OrynFontMetrics.hpp"
#include "velk/awt_diag.h"
#include "velk/awt_font.h"
#include "velk/awt_memory.h"

namespace graphics_test {
namespace {

// Checks how a Java Font is turned into a native FontData and how that feeds the metrics object.
// describe() asks for the metrics of a font, which fills the font's pData, and the tests then
// inspect the structure behind it. Descriptions are shared through a cache that no test here
// clears, so a test that needs a new one must pick a combination of face, style and size that is
// not in use elsewhere. Captured trace text tells a cache hit from a new entry.
class Fonts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(toolkitUp(), nullptr); }
  void TearDown() override { EXPECT_EQ(takeException(), ""); }

  static HObject *metricsOf(HObject *font) { return velk::awt::oryn::fontMetricsFor(font); }
  // The native description a font gets on first use.
  static FontData *describe(HObject *font) {
    // The metrics are requested only for their side effect of setting pData. The result may be
    // shared with equal fonts, so callers must neither change nor free it.
    EXPECT_NE(metricsOf(font), nullptr);
    return static_cast<FontData *>(vm::get_ptr(font, "pData"));
  }
};

struct FaceCase {
  const char *java;
  const char *qn;
};

// Names have to match exactly: "Courier " with a trailing blank is unknown, and unknown names such
// as "Zapf" fall back to Helv. The mapping is traced even if the cache then supplies the
// description, as for the several names that end up as Helv here.
TEST_F(Fonts, JavaNamesMapToQnFaces) {
  const FaceCase cases[] = {
      {"Helvetica", "Helv"}, {"TimesRoman", "Tms Rmn"}, {"Courier", "Courier"}, {"Dialog", "Helv"},
      {"Symbol", "Symbol"},  {"helvetica", "Helv"},     {"Zapf", "Helv"},       {"", "Helv"},
      {"Courier ", "Helv"},
  };
  for (const FaceCase &c : cases) {
    SCOPED_TRACE(c.java);
    kovaz::test::Capture capture(AWT_MASK_NATIVE);
    FontData *fd = describe(newFont(c.java, 0, 12));
    ASSERT_NE(fd, nullptr);
    EXPECT_STREQ(fd->name, c.qn);
    EXPECT_TRUE(capture.contains(std::string("Java font '") + c.java + "' mapped to '" + c.qn + "'"));
  }
}

struct PointCase {
  LONG resolution, size, points;
};

// At 96 dots per inch a size is multiplied by 72 / 96: 16 gives 12 and 20 gives 15. Results can
// come out lower than that, as 18 gives 13.5 but 12 is expected. Small and negative sizes end at
// 8. The INT32_MAX case needs an intermediate product wider than 32 bits.
TEST_F(Fonts, JavaSizesBecomePointSizes) {
  const PointCase cases[] = {
      {96, 12, 8},  {96, 14, 10},  {96, 16, 12}, {96, 18, 12},  {96, 20, 15},
      {96, 8, 8},   {96, 1, 8},    {96, -5, 8},  {96, 24, 18},  {72, 16, 12},
      {120, 12, 8}, {120, 20, 10}, {120, 15, 8}, {120, 30, 15}, {96, INT32_MAX, 1610612735},
  };
  for (const PointCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.resolution) + "," + std::to_string(c.size));
    EXPECT_EQ(PointSizeAtResolution(c.resolution, c.size), c.points);
  }
  // The desktop's fonts are at 96 dots per inch.
  kovaz::test::Capture capture(AWT_MASK_NATIVE);
  EXPECT_EQ(GetPointSize(18), 12);
  EXPECT_TRUE(capture.contains("(Res=96) Java->QN height 18->12")) << capture.text();
}

// The text is the point size, a dot, the face and the style words, so TimesRoman with style 3
// (bold 1 plus italic 2) at size 12 becomes "8.Tms Rmn Bold Italic". The style and size fields
// keep the Java values, not the converted ones.
TEST_F(Fonts, TheFontNameSizeIsThePresentationParameterForm) {
  struct Case {
    const char *name;
    int style, size;
    const char *text;
  };
  const Case cases[] = {
      {"TimesRoman", 3, 12, "8.Tms Rmn Bold Italic"},
      {"Helvetica", 1, 16, "12.Helv Bold"},
      {"Courier", 2, 20, "15.Courier Italic"},
      {"Dialog", 0, 14, "10.Helv"},
  };
  for (const Case &c : cases) {
    FontData *fd = describe(newFont(c.name, c.style, c.size));
    ASSERT_NE(fd, nullptr);
    EXPECT_STREQ(fd->fontNameSize, c.text);
    EXPECT_EQ(fd->style, static_cast<ULONG>(c.style));
    EXPECT_EQ(fd->size, static_cast<ULONG>(c.size));
  }
}

TEST_F(Fonts, TheGraphicsAttributesNameAnOutlineFontAndItsBox) {
  FontData *fd = describe(newFont("TimesRoman", 1, 16));
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->graphicsFattrs.usRecordLength, sizeof(FATTRS));
  EXPECT_EQ(fd->graphicsFattrs.fsFontUse, FATTR_FONTUSE_OUTLINE);
  EXPECT_STREQ(fd->graphicsFattrs.szFacename, "Tms Rmn Bold");
  EXPECT_NE(fd->graphicsFattrs.lMatch, 0);
  // 12 points at 96 dots per inch: 16 pels.
  EXPECT_EQ(fd->sizef.cy, 16 << 16);
  EXPECT_EQ(fd->sizef.cx, fd->sizef.cy);
  const FATTRS zero{};
  EXPECT_EQ(std::memcmp(&fd->imageFattrs, &zero, sizeof zero), 0);
  // A proportional face must give W more room than i. This rules out a table filled with one
  // default width.
  EXPECT_GT(fd->widths[size_t{'W'}], fd->widths[size_t{'i'}]);
  EXPECT_GT(fd->widths[size_t{'i'}], 1);
}

// Size 22 with this face and style occurs in no other test here, so the description is really
// built and not found in the cache. Size 22 becomes 16 points, and 16 * 96 / 72 = 21.3 is cut to
// 21 pels.
TEST_F(Fonts, ANewDescriptionTracesHowItWasFound) {
  kovaz::test::Capture capture(AWT_MASK_NATIVE | AWT_MASK_FONT);
  FontData *fd = describe(newFont("TimesRoman", 3, 22));
  ASSERT_NE(fd, nullptr);
  for (const char *text :
       {"Java font 'TimesRoman' mapped to 'Tms Rmn'", "(Res=96) Java->QN height 22->16", "Bold set",
        "Italic set", "Graphics font name=Tms Rmn Bold Italic", "fonts found by GpiQueryFonts",
        "Dump of all found fonts...", "Font [0]", "Using font [", "Height in pels = 21",
        "Height in world coordinates = 21", "Adding new font definition to font cache"})
    EXPECT_TRUE(capture.contains(text)) << text << "\n" << capture.text();
  EXPECT_EQ(fd->sizef.cy, 21 << 16);
}

TEST_F(Fonts, EqualFontsShareOneDescription) {
  FontData *a = describe(newFont("Helvetica", 1, 13));
  // Opened only after the first description exists, so the cache hit must come from the second
  // font.
  kovaz::test::Capture capture(AWT_MASK_NATIVE);
  FontData *b = describe(newFont("Helvetica", 1, 13));
  EXPECT_TRUE(capture.contains("Found matching font definition in font cache")) << capture.text();
  // Dialog and Helvetica both map to Helv. Sharing one description shows that the cache compares
  // the mapped face and not the Java name.
  FontData *c = describe(newFont("Dialog", 1, 13));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_NE(a, describe(newFont("Helvetica", 0, 13)));
  EXPECT_NE(a, describe(newFont("Helvetica", 1, 20)));
  EXPECT_NE(a, describe(newFont("Courier", 1, 13)));
  // Sizes that come out at the same point size still differ in `size`.
  EXPECT_NE(describe(newFont("Helvetica", 0, 12)), describe(newFont("Helvetica", 0, 13)));
  bool cached = false;
  for (FontData *e = FontCacheHead(); e != nullptr; e = e->next) cached = cached || e == a;
  EXPECT_TRUE(cached);
}

// The height is ascent + descent + a leading of 1, and the max values repeat the plain ones. The
// Java widths array must agree with the native table in all 256 entries. Both ways of asking for
// the metrics of one font must return the same object.
TEST_F(Fonts, MetricsComeFromTheFontWithALeadingOfOne) {
  HObject *font = newFont("Courier", 0, 16);
  kovaz::test::Capture capture(AWT_MASK_NATIVE);
  HObject *fm = metricsOf(font);
  ASSERT_NE(fm, nullptr);
  EXPECT_TRUE(capture.contains("ascent     = ")) << capture.text();
  EXPECT_TRUE(capture.contains("maxAdvance = "));
  auto get = [&](const char *name) { return vm::get_int(fm, name); };
  EXPECT_EQ(get("leading"), 1);
  EXPECT_GT(get("ascent"), 0);
  EXPECT_GT(get("descent"), 0);
  EXPECT_EQ(get("height"), get("ascent") + get("descent") + 1);
  EXPECT_EQ(get("maxHeight"), get("height"));
  EXPECT_EQ(get("maxAscent"), get("ascent"));
  EXPECT_EQ(get("maxDescent"), get("descent"));
  EXPECT_EQ(vm::call(fm, "getHeight", "()I").as_int(), get("height"));
  // Courier: every character advances alike.
  auto widths = vm::int_elements(vm::get_ref(fm, "widths"));
  ASSERT_EQ(widths.size(), 256u);
  EXPECT_EQ(widths['i'], widths['W']);
  EXPECT_EQ(get("maxAdvance"), widths['W']);
  auto *fd = static_cast<FontData *>(vm::get_ptr(font, "pData"));
  for (int c = 0; c < 256; ++c) EXPECT_EQ(widths[static_cast<size_t>(c)], fd->widths[c]) << c;
  // One metrics object per font.
  EXPECT_EQ(metricsOf(font), fm);
  EXPECT_EQ(vm::call_static(velk::awt::oryn::kOrynFontMetricsClass, "getFontMetrics",
                            "(Ljava/awt/Font;)Ljava/awt/FontMetrics;", font)
                .as_ref(),
            fm);
}

// The object is created without a font, so init fails. stringWidth on the half-made object must
// still answer 0 without raising anything.
TEST_F(Fonts, MetricsOfNoFontRaiseNullPointer) {
  HObject *fm = vm::new_object(velk::awt::oryn::kOrynFontMetricsClass);
  vm::call(fm, "init", "()V");
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  EXPECT_EQ(vm::call(fm, "stringWidth", "(Ljava/lang/String;)I", vm::make_string("x")).as_int(), 0);
  EXPECT_EQ(takeException(), "");
}

// Each round fails the n-th allocation, so all three steps of building a description are
// interrupted once. The font must keep a null pData each time, and the later describe() must
// succeed, which shows that no partial entry was left to be found.
TEST_F(Fonts, WithoutMemoryAFontIsLeftUndescribedAndTriesAgain) {
  // Everything made once per thread or process is made first.
  ASSERT_NE(describe(newFont("Symbol", 0, 12)), nullptr);
  // The allocations: the description itself, its presentation-parameter
  // text, the list of candidate fonts.
  for (unsigned long n : {1ul, 2ul, 3ul}) {
    SCOPED_TRACE(n);
    // Sizes 18, 19 and 20 give each round a font that is not yet cached. A cache hit would need
    // none of these allocations.
    HObject *font = newFont("Symbol", 0, 17 + static_cast<int>(n));
    HObject *fm = vm::new_object(velk::awt::oryn::kOrynFontMetricsClass);
    vm::set_ref(fm, "font", font);
    // init allocates its int[256] through the VM, not through the library.
    awtAllocFailAt(n);
    vm::call(fm, "init", "()V");
    awtAllocFailAt(0);
    EXPECT_EQ(takeException(), "java/lang/OutOfMemoryError");
    EXPECT_EQ(vm::get_ptr(font, "pData"), nullptr);
    FontData *fd = describe(font);
    ASSERT_NE(fd, nullptr);
    EXPECT_NE(fd->fontNameSize, nullptr);
  }
}

}  // namespace
}  // namespace graphics_test
