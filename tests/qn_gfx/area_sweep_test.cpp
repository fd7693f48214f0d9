// Area fills of many edges and long polylines: the row sweep against the
// reference fill, and the span merge against a plain set of pels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "rasterizer.h"

using namespace qn::gfx;

namespace {

using Figure = std::vector<Point>;
using Pels = std::set<std::pair<int32_t, int32_t>>;  // (y, x)

// The pels of spans that lie in window.
Pels pelsOf(const SpanList &s, const Rect &window) {
  // The span is cut to the window before the loop, so even one billions of pels long costs only
  // the window's width. Both right ends are exclusive.
  Pels p;
  for (const Span &sp : s.spans())
    for (int64_t x = std::max(sp.x0, window.x0); x < std::min(sp.x1, window.x1); ++x)
      if (sp.y >= window.y0 && sp.y < window.y1) p.emplace(sp.y, static_cast<int32_t>(x));
  return p;
}

// Rows must ascend, and within a row a gap must separate the spans. Touching ones count as
// unmerged: 0 to 5 followed by 5 to 8 fails, because 5 < 5 is false.
void expectNormalized(const SpanList &s, const std::string &what) {
  auto spans = s.spans();
  for (size_t i = 1; i < spans.size(); ++i) {
    bool ordered =
        spans[i - 1].y < spans[i].y || (spans[i - 1].y == spans[i].y && spans[i - 1].x1 < spans[i].x0);
    ASSERT_TRUE(ordered) << what << " span " << i;
  }
}

// Feeds the same figures to two separate paths and fills one with the sweep, the other with the
// reference. Each figure needs at least one point, as f[0] is read unchecked; one of a single
// point is just a moveTo.
void fillBoth(const std::vector<Figure> &figures, const Rect &window, SpanList &fast, SpanList &ref) {
  AreaPath a, b;
  for (const Figure &f : figures) {
    a.moveTo(f[0]);
    b.moveTo(f[0]);
    for (size_t i = 1; i < f.size(); ++i) {
      a.lineTo(f[i]);
      b.lineTo(f[i]);
    }
  }
  a.fill(fast, window);
  b.fillReference(ref, window);
}

// The modulus 2 * range + 1 makes both ends reachable: a range of 60 gives -60 to 60. The braces
// fix the order of the two draws, x before y, so a seed always gives the same figure.
Figure randomFigure(std::mt19937 &rng, int points, int range) {
  Figure f;
  for (int i = 0; i < points; ++i)
    f.push_back({int(rng() % (2 * range + 1)) - range, int(rng() % (2 * range + 1)) - range});
  return f;
}

// A comb of n teeth of the given width and pitch standing on a base.
Figure comb(int n, int width, int pitch, int height) {
  // The base is 4 high and the teeth rise from it to the full height. With width 1 and pitch 3 the
  // first tooth covers x 0 to 1 and the next one starts at 3; a width below the pitch keeps the
  // gaps open.
  Figure f{{0, 0}};
  for (int i = 0; i < n; ++i) {
    int x = i * pitch;
    f.push_back({x, height});
    f.push_back({x + width, height});
    f.push_back({x + width, 4});
    f.push_back({x + pitch, 4});
  }
  f.push_back({n * pitch, 0});
  return f;
}

// A star of n points, every other vertex joined: its edges cross each other.
Figure star(int n, int step, int radius) {
  Figure f;
  for (int i = 0; i < n; ++i) {
    // For n = 5 and step 2 the vertices come in the order 0, 2, 4, 1, 3. If n and step share a
    // factor, the outline repeats itself: 9 and 3 run round the same triangle three times, which
    // gives coinciding edges.
    double a = 2 * 3.14159265358979 * (i * step % n) / n;
    f.push_back({int(std::lround(radius * std::cos(a))), int(std::lround(radius * std::sin(a)))});
  }
  return f;
}

struct Case {
  const char *name;
  std::function<std::vector<Figure>(std::mt19937 &)> make;
  int rounds;
};

}  // namespace

TEST(AreaSweep, MatchesTheReferenceOnFiguresOfManyEdges) {
  const Case cases[] = {
      {"long random polygon",
       [](std::mt19937 &r) { return std::vector<Figure>{randomFigure(r, 40 + int(r() % 200), 60)}; }, 40},
      {"several random figures",
       [](std::mt19937 &r) {
         std::vector<Figure> v;
         for (int k = 0; k < 6; ++k) v.push_back(randomFigure(r, 3 + int(r() % 12), 30));
         return v;
       },
       60},
      {"comb",
       [](std::mt19937 &r) {
         return std::vector<Figure>{
             comb(10 + int(r() % 60), 1 + int(r() % 3), 4 + int(r() % 3), 30 + int(r() % 40))};
       },
       20},
      {"slanted thin slivers",
       [](std::mt19937 &r) {
         std::vector<Figure> v;
         for (int k = 0; k < 20; ++k) {
           int x = int(r() % 100) - 50, y = int(r() % 100) - 50, dx = int(r() % 80) - 40,
               dy = int(r() % 80) - 40;
           // A parallelogram one pel wide. dy can be 0, which flattens it to a horizontal line.
           v.push_back({{x, y}, {x + dx, y + dy}, {x + dx + 1, y + dy}, {x + 1, y}});
         }
         return v;
       },
       40},
      {"star",
       [](std::mt19937 &r) {
         return std::vector<Figure>{star(5 + 2 * int(r() % 20), 2 + int(r() % 3), 20 + int(r() % 60))};
       },
       30},
      {"dense area chart (many edges ending inside a span)",
       [](std::mt19937 &r) {
         Figure f{{0, 0}};
         int n = 100 + int(r() % 400), width = 20 + int(r() % 40);
         // Far more points than columns: with n = 100 and width = 20 the first six all fall on x =
         // 0, so many edges are vertical or end within one column.
         for (int i = 0; i < n; ++i) f.push_back({i * (width - 1) / (n - 1), 5 + int(r() % 60)});
         f.push_back({width - 1, 0});
         return std::vector<Figure>{f};
       },
       30},
      {"comb crossed by long flat slivers",
       [](std::mt19937 &r) {
         std::vector<Figure> v{comb(20 + int(r() % 40), 1, 3, 40)};
         for (int k = 0; k < 25; ++k) {
           int y = 5 + int(r() % 10), w = 60 + int(r() % 100);
           // The slivers start at y 5 or higher, above the base of 4, and so cut through the
           // separate teeth. They rise by at most 3 over 65 pels or more, so one row of a sliver
           // can span many teeth.
           v.push_back({{-5, y}, {w, y + 1 + int(r() % 3)}, {w, y + 5}, {-5, y + 2}});
         }
         return v;
       },
       30},
      {"horizontal edges and single points",
       [](std::mt19937 &r) {
         std::vector<Figure> v;
         for (int k = 0; k < 10; ++k) {
           int x = int(r() % 60) - 30, y = int(r() % 60) - 30, w = int(r() % 40);
           // w and the height can both be 0, so some of these figures shrink to a line or a point.
           v.push_back({{x, y}, {x + w, y}, {x + w, y + int(r() % 3)}, {x, y}});
           v.push_back({{x, -y}});
         }
         return v;
       },
       40},
  };
  // One generator serves all the cases in turn, so adding a case or changing its rounds also
  // changes the figures of those after it.
  std::mt19937 rng(77);
  for (const Case &c : cases)
    for (int round = 0; round < c.rounds; ++round) {
      std::vector<Figure> figures = c.make(rng);
      SpanList fast, ref;
      fillBoth(figures, kEverywhere, fast, ref);
      std::string what = std::string(c.name) + " round " + std::to_string(round);
      expectNormalized(fast, what);
      // Compared first, because the loop below indexes both lists by the length of the fast one.
      ASSERT_EQ(fast.spans().size(), ref.spans().size()) << what;
      for (size_t i = 0; i < fast.spans().size(); ++i) {
        ASSERT_EQ(fast.spans()[i].y, ref.spans()[i].y) << what;
        ASSERT_EQ(fast.spans()[i].x0, ref.spans()[i].x0) << what;
        ASSERT_EQ(fast.spans()[i].x1, ref.spans()[i].x1) << what;
      }
    }
}

TEST(AreaSweep, AWindowCutsOutExactlyTheReferencePels) {
  std::mt19937 rng(5);
  for (int round = 0; round < 80; ++round) {
    std::vector<Figure> figures{randomFigure(rng, 3 + int(rng() % 30), 400)};
    int x0 = int(rng() % 200) - 100, y0 = int(rng() % 200) - 100;
    Rect window{x0, y0, x0 + 1 + int(rng() % 90), y0 + 1 + int(rng() % 90)};
    SpanList fast, ref;
    fillBoth(figures, window, fast, ref);
    expectNormalized(fast, "round " + std::to_string(round));
    // Compares pels inside the window, not spans, so the two lists may differ in what they hold
    // outside it.
    ASSERT_EQ(pelsOf(fast, window), pelsOf(ref, window)) << "round " << round;
  }
}

TEST(AreaSweep, ASinkReceivesExactlyTheSpansOfTheList) {
  // Handed over in batches and, for bands of vertical edges, as one row
  // for many: put together, the same spans as the list, each pel once.
  struct Recorder final : SpanSink {
    std::vector<Span> spans;
    void paint(std::span<const Span> s) override { spans.insert(spans.end(), s.begin(), s.end()); }
    // The y of the spans in row is ignored: the row stands for each y from y0 up to but not
    // including y1, and is written out once for each.
    void paintRows(std::span<const Span> row, int32_t y0, int32_t y1) override {
      for (int32_t y = y0; y < y1; ++y)
        for (const Span &sp : row) spans.push_back(Span{y, sp.x0, sp.x1});
    }
  };
  std::mt19937 rng(31);
  for (int round = 0; round < 120; ++round) {
    std::vector<Figure> figures;
    // The figure follows round % 3 and the window round % 4, so each kind also meets a small
    // window: rounds 3, 7 and 11 give kinds 0, 1 and 2.
    switch (round % 3) {
      case 0:
        figures = {comb(5 + int(rng() % 200), 1 + int(rng() % 3), 4 + int(rng() % 3), 30 + int(rng() % 40))};
        break;
      case 1:
        figures = {randomFigure(rng, 3 + int(rng() % 300), 80)};
        break;
      default:
        figures = {star(5 + 2 * int(rng() % 20), 2, 40), comb(8, 2, 5, 50)};
        break;
    }
    Rect window = kEverywhere;
    if (round % 4 == 3) window = Rect{int(rng() % 40) - 20, int(rng() % 40) - 20, 30 + int(rng() % 200), 60};
    AreaPath a, b;
    for (const Figure &f : figures) {
      a.moveTo(f[0]);
      b.moveTo(f[0]);
      for (size_t i = 1; i < f.size(); ++i) {
        a.lineTo(f[i]);
        b.lineTo(f[i]);
      }
    }
    Recorder sink;
    SpanList list;
    a.fill(sink, window);
    b.fill(list, window);
    // The sink may get its spans in any order, so they are sorted as the list is. Nothing is
    // merged here: a span handed over twice or split in two would show up in the count.
    std::sort(sink.spans.begin(), sink.spans.end(),
              [](const Span &l, const Span &r) { return l.y != r.y ? l.y < r.y : l.x0 < r.x0; });
    ASSERT_EQ(sink.spans.size(), list.spans().size()) << "round " << round;
    for (size_t i = 0; i < sink.spans.size(); ++i) {
      ASSERT_EQ(sink.spans[i].y, list.spans()[i].y) << "round " << round;
      ASSERT_EQ(sink.spans[i].x0, list.spans()[i].x0) << "round " << round;
      ASSERT_EQ(sink.spans[i].x1, list.spans()[i].x1) << "round " << round;
    }
  }
}

TEST(AreaSweep, FarCoordinatesCostWhatTheWindowHolds) {
  // Edges billions of pels long, each crossing a 64 x 64 window: the sweep
  // visits the window's rows only and matches the reference there.
  const Rect window{-32, -32, 32, 32};
  // The coordinates reach both ends of the 32-bit range, so a single edge can be 4294967295 pels
  // wide, a difference that no longer fits in 32 bits.
  const std::vector<Figure> figures[] = {
      {{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN + 7}}},
      {{{INT32_MIN, 3}, {INT32_MAX, -5}, {INT32_MAX, 30}, {INT32_MIN, 20}}},
      {{{-5, INT32_MIN}, {9, INT32_MAX}, {20, INT32_MAX}, {17, INT32_MIN}}},
      {{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}}},
  };
  for (size_t i = 0; i < std::size(figures); ++i) {
    SpanList fast, ref;
    fillBoth(figures[i], window, fast, ref);
    // Allows 8 spans for each of the window's 64 rows; a sweep over the full height of the figures
    // would far exceed these 512.
    EXPECT_LE(fast.spans().size(), 64u * 8) << i;
    EXPECT_EQ(pelsOf(fast, window), pelsOf(ref, window)) << i;
  }
}

TEST(SpanMerge, ManySpansInOneRowBecomeTheirUnion) {
  std::mt19937 rng(12);
  for (int round = 0; round < 30; ++round) {
    SpanList list;
    Pels expected;
    int rows = 1 + int(rng() % 4), count = 1 + int(rng() % 3000);
    for (int k = 0; k < count; ++k) {
      // x1 can equal x0, and such an empty span must add no pel. Up to 3000 spans in at most 4
      // rows overlap, touch and repeat often, which the set of expected pels absorbs.
      int y = int(rng() % rows), x0 = int(rng() % 4000) - 2000, x1 = x0 + int(rng() % 12);
      list.add(y, x0, x1);
      for (int x = x0; x < x1; ++x) expected.emplace(y, x);
    }
    // The spans were added in random order and overlapping, so the checks below hold only after
    // this call.
    list.normalize();
    expectNormalized(list, "round " + std::to_string(round));
    ASSERT_EQ(pelsOf(list, kEverywhere), expected) << round;
  }
}
