// The painter's clipped row loops against its pel-by-pel reference.
#include "painter.h"

#include <gtest/gtest.h>

#include <random>

#include "region.h"

using namespace qn::gfx;

TEST(Painter, FastSpansMatchReferenceForEveryDepthAndMix) {
  std::mt19937 rng(3);
  const Mix mixes[] = {Mix::Overpaint, Mix::Xor, Mix::Or, Mix::And, Mix::LeaveAlone, Mix::Invert};
  for (int bits : {1, 8, 16, 24})
    for (Mix mix : mixes)
      for (int iter = 0; iter < 20; ++iter) {
        auto a = Surface::create(33, 21, bits), b = Surface::create(33, 21, bits);
        for (int y = 0; y < 21; ++y)
          for (int x = 0; x < 33; ++x) {
            uint32_t v = rng() & a->pixelMask();
            a->setPixel(x, y, v);
            b->setPixel(x, y, v);
          }
        Region clip;
        for (int k = int(rng() % 4); k >= 0; --k) {
          int x0 = int(rng() % 33), y0 = int(rng() % 21);
          clip.unite(Rect{x0, y0, x0 + int(rng() % 15) + 1, y0 + int(rng() % 10) + 1});
        }
        clip.intersect(a->bounds());
        Point origin{int(rng() % 7) - 3, int(rng() % 7) - 3};
        uint32_t pixel = rng();
        Painter fast(*a, clip.rectangles(), origin, pixel, mix), ref(*b, clip.rectangles(), origin, pixel, mix);
        for (int s = 0; s < 30; ++s) {
          int y = int(rng() % 27) - 3, x0 = int(rng() % 40) - 4, x1 = x0 + int(rng() % 20);
          fast.fillSpan(y, x0, x1);
          ref.fillSpanReference(y, x0, x1);
        }
        for (int y = 0; y < 21; ++y)
          for (int x = 0; x < 33; ++x) ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << bits << " " << int(mix);
      }
}

TEST(Painter, FillRectEqualsItsSpans) {
  auto a = Surface::create(20, 20, 24), b = Surface::create(20, 20, 24);
  Region clip(Rect{0, 0, 20, 20});
  clip.subtract(Rect{5, 5, 9, 9});
  Painter pa(*a, clip.rectangles(), Point{2, -1}, 0x123456, Mix::Xor);
  Painter pb(*b, clip.rectangles(), Point{2, -1}, 0x123456, Mix::Xor);
  pa.fillRect(Rect{-4, 2, 15, 30});
  for (int y = 2; y < 30; ++y) pb.fillSpanReference(y, -4, 15);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(a->pixel(x, y), b->pixel(x, y));
}
