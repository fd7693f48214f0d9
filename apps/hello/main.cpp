/*
 * Opens a 320 by 240 frame whose canvas paints a red oval, and exits with 0 only when the toolkit
 * starts, the frame shows and the final sync succeeds.
 */
#include <cstdio>

#include "facade/awt.hpp"

int main() {
  if (auto s = awt::Toolkit::start(); !s) {
    std::fprintf(stderr, "hello: %s\n", s.error.c_str());
    return 1;
  }
  awt::Frame frame("Hello");
  awt::Canvas canvas;
  canvas.on_paint([](awt::Graphics &g) {
    g.set_color(awt::Color::red);
    g.fill_oval({10, 10, 80, 40});
  });
  frame.add(canvas, awt::Border::Center);
  frame.resize(320, 240);
  if (auto s = frame.show(); !s) {
    std::fprintf(stderr, "hello: %s\n", s.error.c_str());
    return 1;
  }
  // True once the window is on the screen and painted.
  return awt::Toolkit::sync() ? 0 : 1;
}
