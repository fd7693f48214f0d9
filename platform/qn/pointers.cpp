// The system pointer shapes, drawn here as small 32 x 32 images.
#include <cmath>
#include <cstdlib>

#include "desktop.h"

namespace qn {

namespace {

constexpr uint32_t kSize = 32;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A transparent image to draw on. Rows are stored bottom-up, and the hot spot is passed in that
// stored form, not flipped like the drawing coordinates: callers write kSize - 1 - 16 = 15 for
// drawing row 16.
struct Canvas {
  test::PointerImage img;
  Canvas(uint32_t hx, uint32_t hy) {
    img.cx = kSize;
    img.cy = kSize;
    img.xHotspot = hx;
    img.yHotspot = hy;
    img.argb.assign(kSize * kSize, 0);
  }
  // Coordinates from the top-left, as the shapes are easier to think of.
  void set(int x, int y, uint32_t c) {
    // Shapes may run over the edge; pels outside are dropped.
    if (x < 0 || y < 0 || x >= static_cast<int>(kSize) || y >= static_cast<int>(kSize)) return;
    // The top row, y = 0, lands in stored row 31, from index 992 on.
    img.argb[static_cast<size_t>(kSize - 1 - y) * kSize + static_cast<size_t>(x)] = c;
  }
  // Takes one step per pel of the longer axis, so the line has no gaps; equal ends give a single
  // point. From (8, 2) to (24, 30) there are 28 steps, and step 14 sets (16, 16). The width grows
  // only to the right, so a horizontal line is thickened by a second call one row down.
  void line(int x0, int y0, int x1, int y1, uint32_t c, int width = 1) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const int x = steps ? x0 + (x1 - x0) * i / steps : x0;
      const int y = steps ? y0 + (y1 - y0) * i / steps : y0;
      for (int d = 0; d < width; ++d) set(x + d, y, c);
    }
  }
  // Both corners are included: 4..9 is 6 pels wide.
  void box(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y <= y1; ++y) line(x0, y, x1, y, c);
  }
};

test::PointerImage shape(int sptr) {
  switch (sptr) {
    case SPTR_TEXT: {
      Canvas c(8, kSize - 1 - 16);
      c.line(8, 4, 8, 28, kBlack);
      c.line(5, 4, 11, 4, kBlack);
      c.line(5, 28, 11, 28, kBlack);
      return c.img;
    }
    case SPTR_WAIT: {
      Canvas c(16, kSize - 1 - 16);
      c.line(8, 2, 24, 2, kBlack);
      c.line(8, 30, 24, 30, kBlack);
      c.line(8, 2, 24, 30, kBlack, 2);
      c.line(24, 2, 8, 30, kBlack, 2);
      return c.img;
    }
    case SPTR_MOVE:
    case SPTR_SIZE: {
      Canvas c(16, kSize - 1 - 16);
      c.line(16, 2, 16, 30, kBlack, 2);
      c.line(2, 16, 30, 16, kBlack);
      c.line(2, 17, 30, 17, kBlack);
      return c.img;
    }
    case SPTR_SIZENWSE: {
      Canvas c(16, kSize - 1 - 16);
      c.line(4, 4, 28, 28, kBlack, 2);
      c.box(4, 4, 9, 9, kBlack);
      c.box(23, 23, 28, 28, kBlack);
      return c.img;
    }
    case SPTR_SIZENESW: {
      Canvas c(16, kSize - 1 - 16);
      c.line(28, 4, 4, 28, kBlack, 2);
      c.box(23, 4, 28, 9, kBlack);
      c.box(4, 23, 9, 28, kBlack);
      return c.img;
    }
    case SPTR_SIZEWE: {
      Canvas c(16, kSize - 1 - 16);
      c.line(2, 15, 30, 15, kBlack);
      c.line(2, 16, 30, 16, kBlack);
      c.line(2, 15, 7, 10, kBlack);
      c.line(2, 16, 7, 21, kBlack);
      c.line(30, 15, 25, 10, kBlack);
      c.line(30, 16, 25, 21, kBlack);
      return c.img;
    }
    case SPTR_SIZENS: {
      Canvas c(16, kSize - 1 - 16);
      c.line(15, 2, 15, 30, kBlack);
      c.line(16, 2, 16, 30, kBlack);
      c.line(15, 2, 10, 7, kBlack);
      c.line(16, 2, 21, 7, kBlack);
      c.line(15, 30, 10, 25, kBlack);
      c.line(16, 30, 21, 25, kBlack);
      return c.img;
    }
    case SPTR_ILLEGAL: {
      Canvas c(16, kSize - 1 - 16);
      // Steps of 3 degrees on a radius of 12 move about 0.63 pel, less than one, so the ring
      // closes without gaps.
      for (int a = 0; a < 360; a += 3) {
        const double r = a * 3.14159265358979 / 180.0;
        c.set(16 + static_cast<int>(12 * std::cos(r)), 16 + static_cast<int>(12 * std::sin(r)), kBlack);
      }
      c.line(8, 8, 24, 24, kBlack, 2);
      return c.img;
    }
    case SPTR_APPICON:
    case SPTR_ICONINFORMATION:
    case SPTR_ICONWARNING:
    case SPTR_ICONERROR: {
      Canvas c(0, 0);
      const uint32_t colour = sptr == SPTR_ICONERROR     ? 0xFFD02020u
                              : sptr == SPTR_ICONWARNING ? 0xFFE0C000u
                              : sptr == SPTR_APPICON     ? 0xFF808080u
                                                         : 0xFF2050D0u;
      c.box(2, 2, 29, 29, colour);
      c.box(14, 8, 17, 24, kWhite);
      return c.img;
    }
    case SPTR_ARROW:
    default: {
      Canvas c(0, kSize - 1);  // the tip, top-left
      // Row y runs from x = 0 to y / 2 + 1, black at both ends and white between: row 19 ends at x
      // = 10. The line below closes the shape.
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x <= y / 2 + 1 && x < 12; ++x)
          c.set(x, y, x == 0 || x == y / 2 + 1 ? kBlack : kWhite);
      }
      c.line(0, 20, 12, 20, kBlack);
      return c.img;
    }
  }
}

}  // namespace

// Stores the handle for each SPTR_ value at that same index. Entry 0 stays 0, since the shapes
// start at 1, and values without a drawing of their own get the arrow through the default case of
// shape().
void Desktop::makeSystemPointers() {
  systemPointers.assign(SPTR_CPTR + 1, 0);
  for (int i = 1; i <= SPTR_CPTR; ++i) {
    auto p = std::make_unique<PointerShape>();
    p->images.push_back(shape(i));
    p->system = true;
    systemPointers[static_cast<size_t>(i)] = pointers.add(std::move(p));
  }
}

}  // namespace qn
