// One workload, four painters, one surface size (1024 x 768, 32-bit pels):
//   qn      the graphics engine through its public interface (GpiWCBitBlt as
//           the library fills rectangles, GpiLine, GpiBeginArea/GpiEndArea)
//   cairo   cairo's image backend, antialiasing off
//   pixman  pixman_image_fill_rectangles / pixman_composite_triangles
//   limit   memset of exactly the pels the engine paints, row by row
// After the run a table gives each peer's CPU time relative to qn's (CPU
// time, as the machine may be shared). The "allocs" counter is the number of
// operator new calls per iteration after warm-up.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "kovaw_test/counting_new.hpp"
#include "qn/qn_gpi.h"
#include "rasterizer.h"

namespace {

using kovaw_test::gAllocations;

constexpr int kWidth = 1024, kHeight = 768;

struct Workload {
  struct R {
    int x, y, w, h;
  };
  struct L {
    int x0, y0, x1, y1;
  };
  std::vector<R> rects;
  std::vector<L> lines;
  std::vector<std::vector<POINTL>> polygons;  // convex, 3 to 8 points
  Workload() {
    std::mt19937 rng(42);
    for (int i = 0; i < 200; ++i) {
      int w = 8 + int(rng() % 250), h = 8 + int(rng() % 200);
      rects.push_back({int(rng() % (kWidth - w)), int(rng() % (kHeight - h)), w, h});
    }
    for (int i = 0; i < 2000; ++i)
      lines.push_back({int(rng() % kWidth), int(rng() % kHeight), int(rng() % kWidth), int(rng() % kHeight)});
    for (int i = 0; i < 200; ++i) {
      int n = 3 + int(rng() % 6), r = 20 + int(rng() % 120);
      int cx = r + int(rng() % (kWidth - 2 * r)), cy = r + int(rng() % (kHeight - 2 * r));
      std::vector<POINTL> pts;
      double phase = double(rng() % 360);
      for (int k = 0; k < n; ++k) {
        double a = (phase + 360.0 * k / n) * 3.14159265358979 / 180;
        pts.push_back({cx + LONG(std::lround(r * std::cos(a))), cy + LONG(std::lround(r * std::sin(a)))});
      }
      polygons.push_back(pts);
    }
  }
};

const Workload &workload() {
  static const Workload w;
  return w;
}

// ---- the engine ------------------------------------------------------------

struct Engine {
  HDC dc;
  HPS ps;
  HBITMAP bm;
  Engine() {
    dc = DevOpenDC(0, OD_MEMORY, "*", 5, nullptr, 0);
    SIZEL page{kWidth, kHeight};
    ps = GpiCreatePS(0, dc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 h{};
    h.cbFix = 16;
    h.cx = kWidth;
    h.cy = kHeight;
    h.cPlanes = 1;
    h.cBitCount = 24;
    bm = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
    GpiSetBitmap(ps, bm);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
  }
  ~Engine() {
    GpiSetBitmap(ps, 0);
    GpiDeleteBitmap(bm);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
  }
};

void rectsQn(Engine &e, uint32_t color) {
  GpiSetColor(e.ps, LONG(color));
  for (const auto &r : workload().rects) {
    POINTL pts[4] = {{r.x, r.y}, {r.x + r.w - 1, r.y + r.h - 1}, {r.x, r.y}, {r.x + r.w, r.y + r.h}};
    GpiWCBitBlt(e.ps, 0, 4, pts, ROP_PATCOPY, BBO_OR);
  }
}

void linesQn(Engine &e, uint32_t color) {
  GpiSetColor(e.ps, LONG(color));
  for (const auto &l : workload().lines) {
    POINTL a{l.x0, l.y0}, b{l.x1, l.y1};
    GpiMove(e.ps, &a);
    GpiLine(e.ps, &b);
  }
}

void polygonsQn(Engine &e, uint32_t color) {
  GpiSetColor(e.ps, LONG(color));
  for (const auto &p : workload().polygons) {
    GpiMove(e.ps, const_cast<POINTL *>(&p[0]));
    GpiBeginArea(e.ps, BA_NOBOUNDARY | BA_ALTERNATE);
    GpiPolyLine(e.ps, LONG(p.size() - 1), const_cast<POINTL *>(&p[1]));
    GpiEndArea(e.ps);
  }
}

template <class F>
void runQn(benchmark::State &state, F draw) {
  Engine e;
  uint32_t c = 0x102030;
  draw(e, c);  // warm-up
  long before = gAllocations.load();
  long iterations = 0;
  for (auto _ : state) {
    draw(e, c);
    c ^= 0x5A5A5A;
    ++iterations;
  }
  state.counters["allocs"] = double(gAllocations.load() - before) / double(std::max(1L, iterations));
}

// ---- cairo -----------------------------------------------------------------

struct Cairo {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t *cr = cairo_create(surface);
  Cairo() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_line_width(cr, 1.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void color(uint32_t c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  }
};

void rectsCairo(Cairo &k, uint32_t color) {
  k.color(color);
  for (const auto &r : workload().rects) {
    cairo_rectangle(k.cr, r.x, r.y, r.w, r.h);
    cairo_fill(k.cr);
  }
}

void linesCairo(Cairo &k, uint32_t color) {
  k.color(color);
  for (const auto &l : workload().lines) {
    cairo_move_to(k.cr, l.x0 + 0.5, l.y0 + 0.5);
    cairo_line_to(k.cr, l.x1 + 0.5, l.y1 + 0.5);
    cairo_stroke(k.cr);
  }
}

void polygonsCairo(Cairo &k, uint32_t color) {
  k.color(color);
  for (const auto &p : workload().polygons) {
    cairo_move_to(k.cr, p[0].x, p[0].y);
    for (size_t i = 1; i < p.size(); ++i) cairo_line_to(k.cr, p[i].x, p[i].y);
    cairo_close_path(k.cr);
    cairo_fill(k.cr);
  }
}

template <class F>
void runCairo(benchmark::State &state, F draw) {
  Cairo k;
  uint32_t c = 0x102030;
  draw(k, c);
  for (auto _ : state) {
    draw(k, c);
    c ^= 0x5A5A5A;
  }
  cairo_surface_flush(k.surface);
}

// ---- pixman ------------------------------------------------------------------

struct Pixman {
  std::vector<uint32_t> bits = std::vector<uint32_t>(size_t(kWidth) * kHeight);
  pixman_image_t *image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, bits.data(), kWidth * 4);
  ~Pixman() { pixman_image_unref(image); }
  static pixman_color_t color(uint32_t c) {
    return pixman_color_t{uint16_t(((c >> 16) & 255) * 257), uint16_t(((c >> 8) & 255) * 257),
                          uint16_t((c & 255) * 257), 0xFFFF};
  }
};

void rectsPixman(Pixman &p, uint32_t color) {
  pixman_color_t c = Pixman::color(color);
  static std::vector<pixman_rectangle16_t> rects = [] {
    std::vector<pixman_rectangle16_t> v;
    for (const auto &r : workload().rects)
      v.push_back({int16_t(r.x), int16_t(r.y), uint16_t(r.w), uint16_t(r.h)});
    return v;
  }();
  pixman_image_fill_rectangles(PIXMAN_OP_SRC, p.image, &c, int(rects.size()), rects.data());
}

void polygonsPixman(Pixman &p, uint32_t color) {
  pixman_color_t c = Pixman::color(color);
  pixman_image_t *solid = pixman_image_create_solid_fill(&c);
  static std::vector<pixman_triangle_t> tris = [] {
    std::vector<pixman_triangle_t> v;
    for (const auto &poly : workload().polygons)
      for (size_t i = 1; i + 1 < poly.size(); ++i)
        v.push_back({{pixman_int_to_fixed(poly[0].x), pixman_int_to_fixed(poly[0].y)},
                     {pixman_int_to_fixed(poly[i].x), pixman_int_to_fixed(poly[i].y)},
                     {pixman_int_to_fixed(poly[i + 1].x), pixman_int_to_fixed(poly[i + 1].y)}});
    return v;
  }();
  // One polygon at a time, as the others draw them.
  size_t k = 0;
  for (const auto &poly : workload().polygons) {
    size_t n = poly.size() - 2;
    pixman_composite_triangles(PIXMAN_OP_SRC, solid, p.image, PIXMAN_a1, 0, 0, 0, 0, int(n), &tris[k]);
    k += n;
  }
  pixman_image_unref(solid);
}

template <class F>
void runPixman(benchmark::State &state, F draw) {
  Pixman p;
  uint32_t c = 0x102030;
  draw(p, c);
  for (auto _ : state) {
    draw(p, c);
    c ^= 0x5A5A5A;
  }
}

// ---- the limit: the engine's own pels, written with std::fill_n -------------

struct Spans {
  std::vector<qn::gfx::Span> spans;
};

Spans spansOf(int kind) {
  Spans s;
  const Workload &w = workload();
  if (kind == 0)
    for (const auto &r : w.rects)
      for (int y = r.y; y < r.y + r.h; ++y) s.spans.push_back({y, r.x, r.x + r.w});
  if (kind == 1)
    for (const auto &l : w.lines)
      qn::gfx::forEachLineRun(qn::gfx::Point{l.x0, l.y0}, qn::gfx::Point{l.x1, l.y1},
                              [&](int32_t y, int32_t x0, int32_t x1) {
                                s.spans.push_back({y, x0, x1});
                              });
  if (kind == 2)
    for (const auto &p : w.polygons) {
      qn::gfx::AreaPath path;
      qn::gfx::SpanList out;
      path.moveTo({p[0].x, p[0].y});
      for (size_t i = 1; i < p.size(); ++i) path.lineTo({p[i].x, p[i].y});
      path.fill(out);
      for (const auto &sp : out.spans()) s.spans.push_back(sp);
    }
  return s;
}

void runLimit(benchmark::State &state, int kind) {
  Spans s = spansOf(kind);
  std::vector<uint32_t> bits(size_t(kWidth) * kHeight);
  uint32_t c = 0x102030;
  for (auto _ : state) {
    for (const auto &sp : s.spans)
      std::memset(bits.data() + size_t(sp.y) * kWidth + sp.x0, int(c & 0xFF), size_t(sp.x1 - sp.x0) * 4);
    benchmark::DoNotOptimize(bits.data());
    c ^= 0x5A5A5A;
  }
}

void Rects_qn(benchmark::State &s) { runQn(s, rectsQn); }
void Rects_cairo(benchmark::State &s) { runCairo(s, rectsCairo); }
void Rects_pixman(benchmark::State &s) { runPixman(s, rectsPixman); }
void Rects_limit(benchmark::State &s) { runLimit(s, 0); }
void Lines_qn(benchmark::State &s) { runQn(s, linesQn); }
void Lines_cairo(benchmark::State &s) { runCairo(s, linesCairo); }
void Lines_limit(benchmark::State &s) { runLimit(s, 1); }
void Polygons_qn(benchmark::State &s) { runQn(s, polygonsQn); }
void Polygons_cairo(benchmark::State &s) { runCairo(s, polygonsCairo); }
void Polygons_pixman(benchmark::State &s) { runPixman(s, polygonsPixman); }
void Polygons_limit(benchmark::State &s) { runLimit(s, 2); }

BENCHMARK(Rects_qn)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rects_cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rects_pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rects_limit)->Unit(benchmark::kMicrosecond);
BENCHMARK(Lines_qn)->Unit(benchmark::kMicrosecond);
BENCHMARK(Lines_cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(Lines_limit)->Unit(benchmark::kMicrosecond);
BENCHMARK(Polygons_qn)->Unit(benchmark::kMicrosecond);
BENCHMARK(Polygons_cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(Polygons_pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(Polygons_limit)->Unit(benchmark::kMicrosecond);

// Collects the times to print the ratios after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
      if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-10s %14s %14s %14s\n", "workload", "cairo / qn", "pixman / qn", "limit / qn");
    for (const char *w : {"Rects", "Lines", "Polygons"}) {
      double qn = times_[std::string(w) + "_qn"];
      auto ratio = [&](const char *peer) {
        auto it = times_.find(std::string(w) + "_" + peer);
        return it == times_.end() || qn == 0 ? std::string("-")
                                             : std::to_string(it->second / qn).substr(0, 5);
      };
      std::printf("%-10s %14s %14s %14s\n", w, ratio("cairo").c_str(), ratio("pixman").c_str(),
                  ratio("limit").c_str());
    }
    std::printf(
        "(above 1: qn is faster than the peer; limit / qn is the share of the memset speed qn reaches)\n");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
