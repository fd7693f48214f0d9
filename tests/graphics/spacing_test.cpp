// Text spacing: a font's widths are the advances the window system gives its
// glyphs, so that the library's text and the window system's own text (the
// title bar's, drawn without increments) of one font are spaced alike.
// FreeType, opened here on the same font file, is the oracle.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graphics_support.hpp"
#include "qn/qn_gpi.h"
#include "velk/awt/oryn/OrynFontMetrics.hpp"
#include "velk/awt_font.h"

namespace graphics_test {
namespace {

constexpr uint32_t kRed = 0xFF0000;

// Latin-1 bytes: the Java characters 0-255 are the bytes of code page 1004.
constexpr const char *kSample = "Plain AaBbQq, caf\xE9 Wij!";

struct FontFile {
  std::string path;
  int index = 0;
  int weight = 0, slant = 0;
};

// The installed font file whose name is base, as fontconfig lists it.
std::optional<FontFile> installedFile(const std::string &base) {
  static std::map<std::string, FontFile> files;
  if (files.empty()) {
    FcInit();
    FcPattern *all = FcPatternCreate();
    FcObjectSet *props = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
    if (FcFontSet *set = FcFontList(nullptr, all, props)) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        FontFile f;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        f.path = reinterpret_cast<const char *>(file);
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &f.index);
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &f.weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &f.slant);
        const size_t slash = f.path.rfind('/');
        files.emplace(slash == std::string::npos ? f.path : f.path.substr(slash + 1), f);
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(props);
    FcPatternDestroy(all);
    FcFini();
  }
  auto it = files.find(base);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

// The window system's description of the font a FontData selects.
std::optional<FONTMETRICS> publicFontOf(const FontData *fd) {
  const HPS hps = WinGetPS(HWND_DESKTOP);
  std::vector<FONTMETRICS> list(64);
  LONG wanted = static_cast<LONG>(list.size());
  GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), list.data());
  WinReleasePS(hps);
  for (LONG i = 0; i < wanted; ++i)
    if (list[static_cast<size_t>(i)].lMatch == fd->graphicsFattrs.lMatch) return list[static_cast<size_t>(i)];
  return std::nullopt;
}

class FreeTypeFace {
 public:
  FreeTypeFace(const FontFile &file, int pels) {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, file.path.c_str(), file.index, &face_) != 0) face_ = nullptr;
    if (face_ != nullptr) FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(pels), static_cast<FT_UInt>(pels));
  }
  ~FreeTypeFace() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FreeTypeFace(const FreeTypeFace &) = delete;
  FreeTypeFace &operator=(const FreeTypeFace &) = delete;

  bool open() const { return face_ != nullptr; }

  // The sum of the hinted advances (1-bit rendering, as the screen draws),
  // rounded to whole pels glyph by glyph.
  int32_t advance(const std::string &latin1) const {
    int32_t sum = 0;
    for (unsigned char c : latin1) {
      const FT_UInt index = FT_Get_Char_Index(face_, c);
      if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) continue;
      sum += static_cast<int32_t>((face_->glyph->advance.x + 32) >> 6);
    }
    return sum;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

struct FontCase {
  const char *name;
  int style;
  int size;
};

std::vector<FontCase> latinFonts() {
  std::vector<FontCase> cases;
  for (const char *name : {"Helvetica", "TimesRoman", "Courier"})
    for (int style = 0; style < 4; ++style)
      for (int size : {12, 14, 20, 32}) cases.push_back({name, style, size});
  return cases;
}

std::string describeCase(const FontCase &c) {
  return std::string(c.name) + " style " + std::to_string(c.style) + " size " + std::to_string(c.size);
}

class Spacing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { canvas_ = new TestCanvas(420, 60); }
  static void TearDownTestSuite() {
    delete canvas_;
    canvas_ = nullptr;
  }
  void SetUp() override { canvas_->clear(); }
  void TearDown() override { EXPECT_EQ(takeException(), ""); }

  static TestCanvas *canvas_;
};

TestCanvas *Spacing::canvas_ = nullptr;

TEST_F(Spacing, StringWidthIsTheSumOfTheHintedAdvances) {
  int checked = 0;
  for (const FontCase &c : latinFonts()) {
    SCOPED_TRACE(describeCase(c));
    HObject *font = newFont(c.name, c.style, c.size);
    HObject *fm = velk::awt::oryn::fontMetricsFor(font);
    ASSERT_NE(fm, nullptr);
    const auto *fd = static_cast<const FontData *>(vm::get_ptr(font, "pData"));
    ASSERT_NE(fd, nullptr);
    const std::optional<FONTMETRICS> pub = publicFontOf(fd);
    ASSERT_TRUE(pub.has_value());
    const std::optional<FontFile> file = installedFile(pub->szFontFile);
    ASSERT_TRUE(file.has_value()) << pub->szFontFile;
    const bool bold = (c.style & 1) != 0, italic = (c.style & 2) != 0;
    // A style the file lacks is made by the window system itself, which
    // FreeType alone does not reproduce.
    if ((file->weight >= FC_WEIGHT_DEMIBOLD) != bold || (file->slant != FC_SLANT_ROMAN) != italic) continue;
    FreeTypeFace ft(*file, fd->sizef.cy >> 16);
    ASSERT_TRUE(ft.open()) << file->path;

    const int32_t width =
        vm::call(fm, "stringWidth", "(Ljava/lang/String;)I", vm::make_string(kSample)).as_int();
    EXPECT_EQ(width, ft.advance(kSample));
    EXPECT_EQ(vm::call(fm, "charWidth", "(C)I", static_cast<uint16_t>('W')).as_int(), ft.advance("W"));
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no installed font file has the styles asked for";
}

TEST_F(Spacing, TheLibrarysTextCoversTheColumnsOfTheWindowSystemsText) {
  constexpr int32_t x = 6, baseline = 42;
  for (const FontCase &c : latinFonts()) {
    if (c.size > 20) continue;  // the sample fits the canvas up to there
    SCOPED_TRACE(describeCase(c));
    canvas_->clear();
    HObject *font = newFont(c.name, c.style, c.size);
    HObject *g = canvas_->graphics();
    vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
    vm::call(g, "setFont", "(Ljava/awt/Font;)V", font);
    vm::call(g, "drawString", "(Ljava/lang/String;II)V", vm::make_string(kSample), x, baseline);
    vm::call(g, "dispose", "()V");
    const auto library = canvas_->picture(0, 0, canvas_->width(), canvas_->height(), kRed);
    ASSERT_GT(canvas_->countOf(kRed), 0u);

    // The same text as the title bar draws its own: the font selected into a
    // window PS, the string placed by the glyphs' advances.
    canvas_->clear();
    const auto *fd = static_cast<const FontData *>(vm::get_ptr(font, "pData"));
    ASSERT_NE(fd, nullptr);
    const HWND hwnd = canvas_->hwnd();
    const int32_t height = canvas_->height();
    runOnServerThread([&] {
      const HPS hps = WinGetPS(hwnd);
      GpiSetCp(hps, 1004);
      GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
      GpiSetColor(hps, static_cast<LONG>(kRed));
      FATTRS attrs = fd->graphicsFattrs;
      SIZEF box = fd->sizef;
      GpiCreateLogFont(hps, nullptr, 1, &attrs);
      GpiSetCharSet(hps, 1);
      GpiSetCharBox(hps, &box);
      POINTL at{x, height - 1 - baseline};
      GpiCharStringPosAt(hps, &at, nullptr, 0, static_cast<LONG>(std::strlen(kSample)), kSample, nullptr);
      WinReleasePS(hps);
    });
    EXPECT_EQ(canvas_->picture(0, 0, canvas_->width(), canvas_->height(), kRed), library);
  }
}

}  // namespace
}  // namespace graphics_test
