// Text: Graphics.drawString of a 20-character string on a canvas, the
// library's whole path from the native to the pels (font selection, text
// conversion, the glyph cache, the painter), against cairo's image backend
// drawing the same string with the same font file at the same pel size,
// antialiasing off and hinted for monochrome, as the engine renders.
// A symbol face draws the font's own glyph for each byte; cairo looks text up
// by Unicode, so it is given the characters those glyphs stand for, to draw
// the same glyphs. Each benchmark's "pels" counter is how many pels its one
// string blackens on white: qn's and cairo's match when both draw the same
// glyphs. After the usual report a table gives cairo's CPU time over
// qn's per face (above 1: qn is faster).
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "facade/awt.hpp"
#include "font_catalog.h"
#include "qn/qn_test.h"
#include "ratio_reporter.hpp"

namespace {

constexpr const char *kText = "The quick brown fox.";  // 20 characters
constexpr int kSize = 16;                              // Java size: 16 pels on the 96 dpi screen

struct Face {
  const char *java;  // the Java font name
  const char *qn;    // the engine's face, for its font file
  awt::FontStyle style;
};
const Face kFaces[] = {
    {"Helvetica", "Helv", awt::FontStyle::Plain},
    {"TimesRoman", "Tms Rmn", awt::FontStyle::Plain},
    {"Courier", "Courier", awt::FontStyle::Plain},
    {"Symbol", "Symbol", awt::FontStyle::Plain},
    {"Helvetica", "Helv Bold", awt::FontStyle::Bold},
    {"TimesRoman", "Tms Rmn Italic", awt::FontStyle::Italic},
};

awt::Canvas *gCanvas = nullptr;
awt::Frame *gFrame = nullptr;

void appendUtf8(std::string &out, FT_ULong c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The text as cairo must be given it to draw the glyphs the engine draws:
// for a symbol face, each byte's glyph in the font's own encoding (as the
// engine selects it) and the Unicode character the font maps to that glyph.
std::string cairoText(FT_Face ft, const qn::gfx::FontFace &face) {
  if (!face.symbolEncoding) return kText;
  bool msSymbol = false;
  if (FT_Select_Charmap(ft, FT_ENCODING_ADOBE_CUSTOM) != 0)
    msSymbol = FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) == 0;
  std::vector<FT_UInt> glyphs;
  for (const char *p = kText; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    glyphs.push_back(FT_Get_Char_Index(ft, msSymbol ? 0xF000 + c : c));
  }
  std::map<FT_UInt, FT_ULong> charOf;
  if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0) {
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(ft, &index); index != 0; c = FT_Get_Next_Char(ft, c, &index))
      charOf.emplace(index, c);
  }
  std::string out;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    auto it = charOf.find(glyphs[i]);
    appendUtf8(out, it != charOf.end() ? it->second : static_cast<unsigned char>(kText[i]));
  }
  return out;
}

// The black pels of the canvas, as the screen shows them.
size_t blackPelsOnScreen(const awt::Canvas &canvas, const awt::Frame &frame) {
  if (!awt::Toolkit::sync()) return 0;
  const awt::Point at{frame.location().x + canvas.location().x, frame.location().y + canvas.location().y};
  const awt::Size size = canvas.size();
  size_t n = 0;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      n += qn::test::screen_pixel(at.x + x, qn::input::y_from_top(at.y + y)) == 0 ? 1 : 0;
  return n;
}

void drawQn(benchmark::State &state, const Face &face) {
  awt::Graphics g = gCanvas->graphics();
  g.set_color(awt::Color::white);
  g.fill_rect({0, 0, gCanvas->size().width, gCanvas->size().height});
  g.set_font(awt::Font(face.java, face.style, kSize));
  g.set_color(awt::Color::black);
  g.draw_string(kText, 10, 40);  // the glyphs are rendered once, here
  state.counters["pels"] = static_cast<double>(blackPelsOnScreen(*gCanvas, *gFrame));
  for (auto _ : state) g.draw_string(kText, 10, 40);
}

void drawCairo(benchmark::State &state, const Face &face) {
  qn::gfx::FontCatalog catalog;
  const qn::gfx::FontFace *f = catalog.find(face.qn, 0);
  FT_Library library;
  FT_Face ft;
  if (!f || FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, f->file.c_str(), f->faceIndex, &ft) != 0) {
    state.SkipWithError("no font file");
    return;
  }
  const std::string text = cairoText(ft, *f);
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
  cairo_t *cr = cairo_create(surface);
  cairo_font_face_t *cf = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_TARGET_MONO);
  cairo_set_font_face(cr, cf);
  cairo_set_font_size(cr, kSize);
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, 10, 40);
  cairo_show_text(cr, text.c_str());  // its glyph cache too
  cairo_surface_flush(surface);
  size_t black = 0;
  const unsigned char *data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
      uint32_t pel;
      std::memcpy(&pel, data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface) + x * 4,
                  4);
      black += (pel & 0xFFFFFFu) == 0 ? 1 : 0;
    }
  state.counters["pels"] = static_cast<double>(black);
  for (auto _ : state) {
    cairo_move_to(cr, 10, 40);
    cairo_show_text(cr, text.c_str());
  }
  cairo_surface_flush(surface);
  cairo_font_options_destroy(options);
  cairo_destroy(cr);
  cairo_font_face_destroy(cf);
  cairo_surface_destroy(surface);
  FT_Done_Face(ft);
  FT_Done_FreeType(library);
}

}  // namespace

int main(int argc, char **argv) {
  if (auto s = awt::Toolkit::start(); !s) {
    std::fprintf(stderr, "the toolkit did not start: %s\n", s.error.c_str());
    return 1;
  }
  awt::Frame frame("bench_text");
  awt::Canvas canvas;
  frame.add(canvas, awt::Border::Center);
  frame.resize(600, 200);
  if (auto s = frame.show(); !s) {
    std::fprintf(stderr, "the frame did not show: %s\n", s.error.c_str());
    return 1;
  }
  if (!awt::Toolkit::sync()) return 1;
  gCanvas = &canvas;
  gFrame = &frame;
  for (const Face &f : kFaces) {
    std::string w = std::string("DrawString/") + f.qn;
    benchmark::RegisterBenchmark((w + "/qn").c_str(), drawQn, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((w + "/cairo").c_str(), drawCairo, f)->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("qn", "above 1: qn is faster than cairo");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
