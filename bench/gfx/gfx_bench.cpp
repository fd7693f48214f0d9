// The graphics engine against peers doing the same work in the same run, on
// 32-bit surfaces:
//   qn        the engine through its public interface (GpiWCBitBlt as the
//             library fills rectangles, GpiLine, GpiPolyLine,
//             GpiBeginArea/GpiEndArea)
//   cairo     cairo's image backend, antialiasing off, even-odd fills
//   pixman    pixman_image_fill_rectangles called once per rectangle;
//             pixman_composite_triangles with OP_OVER of a solid source
//   memset    memset of exactly the pels the engine paints, span by span
//             (the limit of a fill)
//   bresenham a plain Bresenham loop over the same buffer (one-pel lines)
//   lines     the same polyline drawn as single GpiLine calls
// Names are workload/painter; after the usual report a table gives every
// peer's CPU time over qn's for the same workload (above 1: qn is faster;
// for memset: the share of memset's speed qn reaches). The "allocs" counter
// is the number of operator new calls per iteration after warm-up.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kovaw_test/counting_new.hpp"
#include "qn/qn_gpi.h"
#include "rasterizer.h"
#include "ratio_reporter.hpp"

namespace {

using kovaw_test::gAllocations;

struct Size {
  int w, h;
};
// The surface for every workload but the combs. The pixman, memset and Bresenham painters have
// this size built in, so shapes given to them must fit it.
constexpr Size kScreen{1024, 768};

struct R {
  int x, y, w, h;
};
struct L {
  int x0, y0, x1, y1;
};
using Poly = std::vector<POINTL>;

// ---- workloads ---------------------------------------------------------------

std::vector<R> randomRects() {
  // A fixed seed gives every painter, in every run, the same rectangles; the generator's sequence
  // is set by the C++ standard.
  std::mt19937 rng(42);
  std::vector<R> v;
  for (int i = 0; i < 200; ++i) {
    // Widths run from 8 to 257 and heights from 8 to 207. The remainder below then keeps x + w at
    // 1023 or less and y + h at 767 or less, so nothing needs clipping.
    int w = 8 + int(rng() % 250), h = 8 + int(rng() % 200);
    v.push_back({int(rng() % unsigned(kScreen.w - w)), int(rng() % unsigned(kScreen.h - h)), w, h});
  }
  return v;
}

// n rectangles of one size at random places.
std::vector<R> squares(int side, int n) {
  // Seeding with the side keeps each size repeatable while giving the sizes different places.
  std::mt19937 rng{unsigned(side)};
  std::vector<R> v;
  for (int i = 0; i < n; ++i)
    v.push_back(
        {int(rng() % unsigned(kScreen.w - side)), int(rng() % unsigned(kScreen.h - side)), side, side});
  return v;
}

// Both ends lie on the screen, which bresenham relies on because it does not clip.
std::vector<L> randomLines() {
  std::mt19937 rng(43);
  std::vector<L> v;
  for (int i = 0; i < 2000; ++i)
    v.push_back(
        {int(rng() % kScreen.w), int(rng() % kScreen.h), int(rng() % kScreen.w), int(rng() % kScreen.h)});
  return v;
}

// The corners lie on a circle in order of angle, so the polygons are convex. polygonsPixman
// depends on that when it cuts them into triangles.
std::vector<Poly> convexPolygons() {
  std::mt19937 rng(44);
  std::vector<Poly> v;
  for (int i = 0; i < 200; ++i) {
    // 3 to 8 corners and a radius of 20 to 139. The centre is kept at least r from each side, so
    // the whole circle fits: at r = 139, cx has 746 possible values and cy 490.
    int n = 3 + int(rng() % 6), r = 20 + int(rng() % 120);
    int cx = r + int(rng() % unsigned(kScreen.w - 2 * r)), cy = r + int(rng() % unsigned(kScreen.h - 2 * r));
    Poly pts;
    double phase = double(rng() % 360);
    for (int k = 0; k < n; ++k) {
      double a = (phase + 360.0 * k / n) * 3.14159265358979 / 180;
      pts.push_back({cx + LONG(std::lround(r * std::cos(a))), cy + LONG(std::lround(r * std::sin(a)))});
    }
    v.push_back(pts);
  }
  return v;
}

// A comb of n teeth, 2 pels wide at a pitch of 4, 190 rows tall: those rows
// cross 2n edges each. Its surface is just wider than the comb.
constexpr int kCombRows = 200;
// The comb's last x is 4n + 2, which leaves a few columns free: for n = 10 the comb ends at 42 on
// a surface 48 wide.
Size combSize(int n) { return {4 * n + 8, kCombRows}; }
// Goes up the left side of each tooth, across its top and down to the spine at y 8, then on to the
// next. With n = 10 it starts (2,2), (2,196), (4,196), (4,8), (6,8).
Poly comb(int n) {
  Poly p{{2, 2}};
  for (int i = 0; i < n; ++i) {
    int x = 2 + 4 * i;
    p.push_back({x, kCombRows - 4});
    p.push_back({x + 2, kCombRows - 4});
    p.push_back({x + 2, 8});
    p.push_back({x + 4, 8});
  }
  // Back down to y 2; the edge from here to the first point is left for the painter to close.
  p.push_back({2 + 4 * n, 2});
  return p;
}

// An area chart: n points across the screen at random heights, closed along
// the bottom. A row crosses the curve wherever it passes that height.
Poly areaChart(int n) {
  // n must be at least 2, since x is spaced by n - 1. Above 1024 points several share a column:
  // with n = 4000 the first four all have x 0 and the fifth has x 1. Heights run from 10 to 709.
  std::mt19937 rng{unsigned(n)};
  Poly p{{0, 0}};
  for (int i = 0; i < n; ++i)
    p.push_back({LONG(int64_t{i} * (kScreen.w - 1) / (n - 1)), LONG(10 + rng() % 700)});
  p.push_back({kScreen.w - 1, 0});
  return p;
}

// A scribble of n points anywhere on the screen.
Poly scribble(int n) {
  // The added 1 keeps the seed apart from that of an area chart with the same n.
  std::mt19937 rng{unsigned(n) + 1};
  Poly p;
  for (int i = 0; i < n; ++i) p.push_back({LONG(rng() % kScreen.w), LONG(rng() % kScreen.h)});
  return p;
}

// ---- the engine ----------------------------------------------------------------

struct Engine {
  HDC dc;
  HPS ps;
  HBITMAP bm;
  explicit Engine(Size s) {
    dc = DevOpenDC(0, OD_MEMORY, "*", 5, nullptr, 0);
    SIZEL page{s.w, s.h};
    // Units are pels, so the workloads' coordinates are used unscaled, and the space is tied to
    // the memory device at once.
    ps = GpiCreatePS(0, dc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 h{};
    // Only the first 16 bytes of the header are given, through cBitCount: three 4-byte fields and
    // two 2-byte ones.
    h.cbFix = 16;
    h.cx = ULONG(s.w);
    h.cy = ULONG(s.h);
    h.cPlanes = 1;
    h.cBitCount = 24;
    bm = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
    GpiSetBitmap(ps, bm);
    // In RGB mode a colour value is the colour itself, so 0x102030 in runQn is not taken as an
    // index into a table.
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
  }
  // The destructor frees the handles, so a copy would free them a second time.
  Engine(const Engine &) = delete;
  Engine &operator=(const Engine &) = delete;
  ~Engine() {
    // The bitmap must be out of the presentation space before it can be deleted; then the space
    // goes before the device it is associated with.
    GpiSetBitmap(ps, 0);
    GpiDeleteBitmap(bm);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
  }
};

void rectsQn(Engine &e, const std::vector<R> &rects) {
  for (const R &r : rects) {
    // The target's corners are both included, hence the - 1, while the source's upper corner is
    // not. With x 10 and w 8 the target covers 10 to 17.
    POINTL pts[4] = {{r.x, r.y}, {r.x + r.w - 1, r.y + r.h - 1}, {r.x, r.y}, {r.x + r.w, r.y + r.h}};
    // No source space is needed, because ROP_PATCOPY takes its pels from the pattern alone.
    GpiWCBitBlt(e.ps, 0, 4, pts, ROP_PATCOPY, BBO_OR);
  }
}

void linesQn(Engine &e, const std::vector<L> &lines) {
  for (const L &l : lines) {
    POINTL a{l.x0, l.y0}, b{l.x1, l.y1};
    // GpiLine starts at the current position, so each separate line needs a move first.
    GpiMove(e.ps, &a);
    GpiLine(e.ps, &b);
  }
}

// The area is filled without its outline and by the even-odd rule, the same rule the cairo painter
// sets. Ending the area closes the figure, so the last edge is not drawn by hand.
void areaQn(Engine &e, const Poly &p) {
  GpiMove(e.ps, const_cast<POINTL *>(&p[0]));
  GpiBeginArea(e.ps, BA_NOBOUNDARY | BA_ALTERNATE);
  // The first point is already the current position, so one fewer is passed. The casts are there
  // because the interface takes pointers to non-const points.
  GpiPolyLine(e.ps, LONG(p.size() - 1), const_cast<POINTL *>(&p[1]));
  GpiEndArea(e.ps);
}

void polylineQn(Engine &e, const Poly &p) {
  GpiMove(e.ps, const_cast<POINTL *>(&p[0]));
  GpiPolyLine(e.ps, LONG(p.size() - 1), const_cast<POINTL *>(&p[1]));
}

// Each GpiLine leaves the current position at its end, so one move is enough for the whole chain.
// The drawing takes n - 1 calls where polylineQn takes one.
void polylineAsLinesQn(Engine &e, const Poly &p) {
  GpiMove(e.ps, const_cast<POINTL *>(&p[0]));
  for (size_t i = 1; i < p.size(); ++i) GpiLine(e.ps, const_cast<POINTL *>(&p[i]));
}

// The surface is made and drawn on once before timing, so neither the setup nor buffers first
// allocated while drawing show up in the time or in the allocation count.
void runQn(benchmark::State &state, Size size, LONG mix, const std::function<void(Engine &)> &draw) {
  Engine e(size);
  GpiSetMix(e.ps, mix);
  uint32_t c = 0x102030;
  GpiSetColor(e.ps, LONG(c));
  draw(e);  // warm-up
  long before = gAllocations.load();
  long iterations = 0;
  for (auto _ : state) {
    GpiSetColor(e.ps, LONG(c));
    draw(e);
    // Alternates between 0x102030 and 0x4A7A6A, so each round changes what the last one painted.
    // The other painters switch colours the same way.
    c ^= 0x5A5A5A;
    ++iterations;
  }
  // The lower bound of 1 avoids dividing by zero when the loop did not run.
  state.counters["allocs"] = double(gAllocations.load() - before) / double(std::max(1L, iterations));
}

// ---- cairo ---------------------------------------------------------------------

struct Cairo {
  // Must stay declared before cr: members are initialised in this order, and cr is created from
  // the surface.
  cairo_surface_t *surface;
  cairo_t *cr;
  explicit Cairo(Size s)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.w, s.h)), cr(cairo_create(surface)) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Replaces the pels without blending, as an overpainting fill does.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_line_width(cr, 1.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  Cairo(const Cairo &) = delete;
  Cairo &operator=(const Cairo &) = delete;
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void color(uint32_t c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  }
};

void rectsCairo(Cairo &k, const std::vector<R> &rects) {
  for (const R &r : rects) {
    cairo_rectangle(k.cr, r.x, r.y, r.w, r.h);
    // Filling also clears the path, so each rectangle is a fill of its own, matching the engine's
    // one call per rectangle.
    cairo_fill(k.cr);
  }
}

void linesCairo(Cairo &k, const std::vector<L> &lines) {
  for (const L &l : lines) {
    // Whole coordinates are corners of pels in cairo. Half a pel more puts a one-wide line over
    // the centres, so it covers one row or column and not parts of two.
    cairo_move_to(k.cr, l.x0 + 0.5, l.y0 + 0.5);
    cairo_line_to(k.cr, l.x1 + 0.5, l.y1 + 0.5);
    cairo_stroke(k.cr);
  }
}

void areaCairo(Cairo &k, const Poly &p) {
  cairo_move_to(k.cr, p[0].x, p[0].y);
  for (size_t i = 1; i < p.size(); ++i) cairo_line_to(k.cr, p[i].x, p[i].y);
  cairo_close_path(k.cr);
  cairo_fill(k.cr);
}

void runCairo(benchmark::State &state, Size size, const std::function<void(Cairo &)> &draw) {
  Cairo k(size);
  uint32_t c = 0x102030;
  k.color(c);
  draw(k);
  for (auto _ : state) {
    k.color(c);
    draw(k);
    c ^= 0x5A5A5A;
  }
  // Outside the timed loop, so it adds nothing to the result.
  cairo_surface_flush(k.surface);
}

// ---- pixman --------------------------------------------------------------------

struct Pixman {
  // The image below uses this memory directly, so the vector must be declared first and never
  // resized.
  std::vector<uint32_t> bits = std::vector<uint32_t>(size_t(kScreen.w) * kScreen.h);
  pixman_image_t *image =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreen.w, kScreen.h, bits.data(), kScreen.w * 4);
  Pixman() = default;
  Pixman(const Pixman &) = delete;
  Pixman &operator=(const Pixman &) = delete;
  ~Pixman() { pixman_image_unref(image); }
  // Widens 8 bits to pixman's 16 by repeating the byte: 0x10 * 257 is 0x1010, and 0xFF becomes
  // 0xFFFF, full strength.
  static pixman_color_t color(uint32_t c) {
    return pixman_color_t{uint16_t(((c >> 16) & 255) * 257), uint16_t(((c >> 8) & 255) * 257),
                          uint16_t((c & 255) * 257), 0xFFFF};
  }
};

void rectsPixman(benchmark::State &state, const std::vector<R> &rects) {
  Pixman p;
  uint32_t c = 0x102030;
  for (auto _ : state) {
    pixman_color_t pc = Pixman::color(c);
    for (const R &r : rects) {  // one call per rectangle, as the others fill them
      // The narrowing is harmless because all workloads stay below 1024.
      pixman_rectangle16_t one{int16_t(r.x), int16_t(r.y), uint16_t(r.w), uint16_t(r.h)};
      pixman_image_fill_rectangles(PIXMAN_OP_SRC, p.image, &pc, 1, &one);
    }
    c ^= 0x5A5A5A;
  }
}

void polygonsPixman(benchmark::State &state, const std::vector<Poly> &polys) {
  // Each polygon becomes a fan from its first corner: five corners give (0,1,2), (0,2,3) and
  // (0,3,4). The cutting is done before the loop, so pixman's time does not include it.
  std::vector<pixman_triangle_t> tris;
  for (const Poly &poly : polys)
    for (size_t i = 1; i + 1 < poly.size(); ++i)
      tris.push_back({{pixman_int_to_fixed(poly[0].x), pixman_int_to_fixed(poly[0].y)},
                      {pixman_int_to_fixed(poly[i].x), pixman_int_to_fixed(poly[i].y)},
                      {pixman_int_to_fixed(poly[i + 1].x), pixman_int_to_fixed(poly[i + 1].y)}});
  Pixman p;
  uint32_t c = 0x102030;
  for (auto _ : state) {
    pixman_color_t pc = Pixman::color(c);
    pixman_image_t *solid = pixman_image_create_solid_fill(&pc);
    // One polygon at a time, OVER with an opaque solid source: only the
    // polygon's own pels are touched.
    size_t k = 0;
    for (const Poly &poly : polys) {
      // Equals the number of triangles pushed for this polygon, so k stays in step with tris as
      // long as polys has the same order. A polygon needs at least three corners here.
      size_t n = poly.size() - 2;
      // The one-bit mask format turns antialiasing off, in line with the other painters.
      pixman_composite_triangles(PIXMAN_OP_OVER, solid, p.image, PIXMAN_a1, 0, 0, 0, 0, int(n), &tris[k]);
      k += n;
    }
    pixman_image_unref(solid);
    c ^= 0x5A5A5A;
  }
}

// ---- plain references: memset of the engine's spans, Bresenham -------------------

std::vector<qn::gfx::Span> spansOfRects(const std::vector<R> &rects) {
  // One span per row, with x1 excluded: x 10 and w 8 give 10 to 18.
  std::vector<qn::gfx::Span> s;
  for (const R &r : rects)
    for (int y = r.y; y < r.y + r.h; ++y) s.push_back({y, r.x, r.x + r.w});
  return s;
}

// Runs the polygons through the engine's own rasterizer, so memset later touches the same pels as
// the engine does and the comparison is about writing speed alone.
std::vector<qn::gfx::Span> spansOfPolygons(const std::vector<Poly> &polys) {
  std::vector<qn::gfx::Span> s;
  for (const Poly &p : polys) {
    qn::gfx::AreaPath path;
    qn::gfx::SpanList out;
    path.moveTo({p[0].x, p[0].y});
    for (size_t i = 1; i < p.size(); ++i) path.lineTo({p[i].x, p[i].y});
    path.fill(out);
    for (const auto &sp : out.spans()) s.push_back(sp);
  }
  return s;
}

// Only the colour's low byte can be used, so 0x102030 writes pels of 0x30303030. The amount of
// memory written is what counts, four bytes per pel.
void runMemset(benchmark::State &state, const std::vector<qn::gfx::Span> &spans) {
  std::vector<uint32_t> bits(size_t(kScreen.w) * kScreen.h);
  uint32_t c = 0x102030;
  for (auto _ : state) {
    for (const auto &sp : spans)
      std::memset(bits.data() + size_t(sp.y) * kScreen.w + sp.x0, int(c & 0xFF), size_t(sp.x1 - sp.x0) * 4);
    // Keeps the compiler from dropping writes to a buffer that nothing reads.
    benchmark::DoNotOptimize(bits.data());
    c ^= 0x5A5A5A;
  }
}

// Draws both end points, and a line of no length as one pel. dy is held negative, so err balances
// the two directions. From (0,0) to (3,1) err starts at 2 and the pels are (0,0), (1,0), (2,1),
// (3,1).
void bresenham(uint32_t *bits, int stride, L l, uint32_t c) {
  int x = l.x0, y = l.y0;
  int dx = std::abs(l.x1 - l.x0), sx = l.x0 < l.x1 ? 1 : -1;
  int dy = -std::abs(l.y1 - l.y0), sy = l.y0 < l.y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    bits[size_t(y) * size_t(stride) + size_t(x)] = c;
    if (x == l.x1 && y == l.y1) break;
    // Taken once before either test, since the first may change err. Both tests can pass in one
    // round, which gives a diagonal step.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void runBresenham(benchmark::State &state, const std::vector<L> &lines) {
  std::vector<uint32_t> bits(size_t(kScreen.w) * kScreen.h);
  uint32_t c = 0x102030;
  for (auto _ : state) {
    for (const L &l : lines) bresenham(bits.data(), kScreen.w, l, c);
    benchmark::DoNotOptimize(bits.data());
    c ^= 0x5A5A5A;
  }
}

// ---- registration ----------------------------------------------------------------

template <class F>
void add(const std::string &name, F f) {
  benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kMicrosecond);
}

void registerAll() {
  // Static because the registered functions run after registerAll has returned and still refer to
  // these.
  static const auto rects = randomRects();
  static const auto lines = randomLines();
  static const auto polygons = convexPolygons();
  add("Rects/qn",
      [](benchmark::State &s) { runQn(s, kScreen, FM_OVERPAINT, [](Engine &e) { rectsQn(e, rects); }); });
  add("Rects/cairo",
      [](benchmark::State &s) { runCairo(s, kScreen, [](Cairo &k) { rectsCairo(k, rects); }); });
  add("Rects/pixman", [](benchmark::State &s) { rectsPixman(s, rects); });
  // The spans are worked out before runMemset starts its timed loop, so finding them costs nothing
  // in the result.
  add("Rects/memset", [](benchmark::State &s) { runMemset(s, spansOfRects(rects)); });
  for (int side : {8, 64}) {
    // Enough rectangles that one round fills about as many pels either way.
    static std::map<int, std::vector<R>> small;
    // 20,000 squares of 64 pels make 1,280,000, and 400 of 4096 make 1,638,400.
    small[side] = squares(side, side == 8 ? 20000 : 400);
    // A map does not move its elements when others are added, so the pointer captured below stays
    // good after the next size goes in.
    const std::vector<R> *sq = &small[side];
    std::string w = "Rects" + std::to_string(side) + "x" + std::to_string(side);
    add(w + "/qn",
        [sq](benchmark::State &s) { runQn(s, kScreen, FM_OVERPAINT, [sq](Engine &e) { rectsQn(e, *sq); }); });
    add(w + "/pixman", [sq](benchmark::State &s) { rectsPixman(s, *sq); });
    add(w + "/memset", [sq](benchmark::State &s) { runMemset(s, spansOfRects(*sq)); });
  }
  add("Lines/qn",
      [](benchmark::State &s) { runQn(s, kScreen, FM_OVERPAINT, [](Engine &e) { linesQn(e, lines); }); });
  add("Lines/cairo",
      [](benchmark::State &s) { runCairo(s, kScreen, [](Cairo &k) { linesCairo(k, lines); }); });
  add("Lines/bresenham", [](benchmark::State &s) { runBresenham(s, lines); });
  add("Polygons/qn", [](benchmark::State &s) {
    runQn(s, kScreen, FM_OVERPAINT, [](Engine &e) {
      for (const Poly &p : polygons) areaQn(e, p);
    });
  });
  add("Polygons/cairo", [](benchmark::State &s) {
    runCairo(s, kScreen, [](Cairo &k) {
      for (const Poly &p : polygons) areaCairo(k, p);
    });
  });
  add("Polygons/pixman", [](benchmark::State &s) { polygonsPixman(s, polygons); });
  add("Polygons/memset", [](benchmark::State &s) { runMemset(s, spansOfPolygons(polygons)); });
  // One map holds three families, kept apart by key: -n for combs, n for charts and n + 1 for
  // scribbles. 1000 occurs in all three, so plain n would overwrite shapes already registered.
  static std::map<int, Poly> shapes;
  for (int n : {10, 100, 1000}) {
    shapes[-n] = comb(n);
    const Poly *p = &shapes[-n];
    // Captured by value for both painters, so they draw the comb on surfaces of the same size.
    Size size = combSize(n);
    std::string w = "Comb" + std::to_string(n);
    add(w + "/qn",
        [p, size](benchmark::State &s) { runQn(s, size, FM_OVERPAINT, [p](Engine &e) { areaQn(e, *p); }); });
    add(w + "/cairo",
        [p, size](benchmark::State &s) { runCairo(s, size, [p](Cairo &k) { areaCairo(k, *p); }); });
  }
  for (int n : {1000, 4000, 16000}) {
    shapes[n] = areaChart(n);
    const Poly *p = &shapes[n];
    std::string w = "AreaChart" + std::to_string(n);
    add(w + "/qn",
        [p](benchmark::State &s) { runQn(s, kScreen, FM_OVERPAINT, [p](Engine &e) { areaQn(e, *p); }); });
    add(w + "/cairo",
        [p](benchmark::State &s) { runCairo(s, kScreen, [p](Cairo &k) { areaCairo(k, *p); }); });
  }
  for (int n : {1000, 4000, 16000}) {
    shapes[n + 1] = scribble(n);
    const Poly *p = &shapes[n + 1];
    // Each scribble is registered under both mixes, and under each as one polyline call and as
    // single lines.
    for (LONG mix : {FM_OVERPAINT, FM_XOR}) {
      std::string w = std::string(mix == FM_XOR ? "PolylineXor" : "Polyline") + std::to_string(n);
      add(w + "/qn",
          [p, mix](benchmark::State &s) { runQn(s, kScreen, mix, [p](Engine &e) { polylineQn(e, *p); }); });
      add(w + "/lines", [p, mix](benchmark::State &s) {
        runQn(s, kScreen, mix, [p](Engine &e) { polylineAsLinesQn(e, *p); });
      });
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  // The benchmarks must be registered before they are run.
  registerAll();
  benchmark::Initialize(&argc, argv);
  // The painter named here is the part after the slash in the names above, so the two must agree.
  bench::RatioReporter reporter(
      "qn", "above 1: qn is faster than the peer; for memset, the share of memset's speed qn reaches");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
