// Double buffering through the façade: every frame of a small animation is
// drawn into an off-screen image first and then copied to the window in
// one drawImage, so the window never shows a half-drawn frame.
//
//   double-buffer [FRAMES] [SCREENSHOT.png]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "facade/awt.hpp"
#include "qn/qn_test.h"

namespace {

constexpr int kWidth = 240, kHeight = 160;

// One frame of the scene: a ball crossing a striped background.
void drawScene(awt::Graphics &g, int frame) {
  for (int y = 0; y < kHeight; y += 20) {
    g.set_color(y / 20 % 2 ? awt::Color(200, 220, 255) : awt::Color(230, 240, 255));
    g.fill_rect({0, y, kWidth, 20});
  }
  const int x = 10 + frame * 7 % (kWidth - 60);
  g.set_color(awt::Color(200, 40, 40));
  g.fill_oval({x, 50, 40, 40});
  g.set_color(awt::Color(0, 0, 0));
  g.draw_string("frame " + std::to_string(frame), 8, kHeight - 10);
}

}  // namespace

int main(int argc, char **argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 30;
  if (auto s = awt::Toolkit::start(); !s) {
    std::fprintf(stderr, "double-buffer: %s\n", s.error.c_str());
    return 1;
  }
  awt::Frame frame("Double buffering");
  awt::Canvas canvas;
  int current = 0;
  awt::Image buffer = awt::Image::offscreen(kWidth, kHeight);
  if (!buffer) {
    std::fprintf(stderr, "double-buffer: no off-screen image\n");
    return 1;
  }
  auto paint = [&](awt::Graphics &g) {
    awt::Graphics off = buffer.graphics();
    drawScene(off, current);
    g.draw_image(buffer, 0, 0);
  };
  canvas.on_paint(paint);
  // Repaints come straight to paint: no clearing first, so no flicker.
  canvas.on_update(paint);
  frame.add(canvas, awt::Border::Center);
  frame.resize(kWidth + 20, kHeight + 40);
  if (auto s = frame.show(); !s) {
    std::fprintf(stderr, "double-buffer: %s\n", s.error.c_str());
    return 1;
  }
  for (current = 0; current < frames; ++current) {
    canvas.repaint();
    if (!awt::Toolkit::sync()) return 1;
  }
  if (argc > 2 && !qn::test::save_screenshot(argv[2])) return 1;
  return 0;
}
