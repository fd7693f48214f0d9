// Text: Graphics.drawString of a 20-character string on a canvas, the
// library's whole path from the native to the pels (font selection, text
// conversion, the glyph cache, the painter), against cairo's image backend
// drawing the same string with the same font file at the same pel size,
// antialiasing off and hinted for monochrome, as the engine renders.
// After the usual report a table gives cairo's CPU time over qn's per face
// (above 1: qn is faster).
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include "facade/awt.hpp"
#include "font_catalog.h"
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

void drawQn(benchmark::State &state, const Face &face) {
  awt::Graphics g = gCanvas->graphics();
  g.set_font(awt::Font(face.java, face.style, kSize));
  g.set_color(awt::Color::black);
  g.draw_string(kText, 10, 40);  // the glyphs are rendered once, here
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
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, 10, 40);
  cairo_show_text(cr, kText);  // its glyph cache too
  for (auto _ : state) {
    cairo_move_to(cr, 10, 40);
    cairo_show_text(cr, kText);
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
