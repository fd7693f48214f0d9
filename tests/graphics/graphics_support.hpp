// Helpers of the graphics and font tests: the toolkit started once, a
// canvas to draw on (a Java Canvas whose peer window lives in a plain host
// window on the server thread), Java objects, and the pels of the screen
// in the canvas's Java coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kovai/vm.hpp"
#include "qn/qn.h"

namespace graphics_test {

// The toolkit, constructed on the first call; null when it did not start.
HObject *toolkitUp();

// Runs fn on the server thread, inside the loop's dispatch (server lock
// held), and waits until it has returned.
void runOnServerThread(const std::function<void()> &fn);

// Runs body on a new Java thread and waits until it has returned.
void runOnJavaThread(const std::function<void()> &body);

// Waits until the server thread and the callback thread have nothing left
// to do (painting included).
void settle();

HObject *newColor(uint32_t rgb);
HObject *newFont(const char *name, int style, int size);
HObject *newIntArray(const std::vector<int32_t> &values);
HObject *newCharArray(const std::u16string &chars);
HObject *newByteArray(const std::string &bytes);

// The class name of the exception pending on this thread, cleared; "" when
// none is pending.
std::string takeException();

// A canvas of the given size in a host window of its own, shown and
// painted (background light grey 0xBFBFBF).
class TestCanvas {
 public:
  static constexpr uint32_t kBackground = 0xBFBFBF;

  TestCanvas(int32_t width, int32_t height);
  ~TestCanvas();
  TestCanvas(const TestCanvas &) = delete;
  TestCanvas &operator=(const TestCanvas &) = delete;

  HObject *canvas() const { return canvas_; }  // the java.awt.Canvas
  HObject *peer() const { return peer_; }      // its MCanvasPeer
  HWND hwnd() const;                           // the canvas window
  HWND host() const { return host_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // A new graphics on the canvas, in black and Dialog 12 (as getGraphics).
  HObject *graphics() const;

  // The pel at Java (x, y) of the canvas, 0x00RRGGBB.
  uint32_t pixel(int32_t x, int32_t y) const;
  // The rows y0 .. y0+h-1, columns x0 .. x0+w-1 as text: '#' for pels of
  // colour rgb, '.' for others.
  std::vector<std::string> picture(int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t rgb) const;
  // The smallest Java rectangle holding every pel of colour rgb in the
  // canvas, as {x, y, w, h}; nothing when there is none.
  std::optional<std::vector<int32_t>> boundsOf(uint32_t rgb) const;
  size_t countOf(uint32_t rgb) const;
  // Paints the whole canvas in its background colour again (paint mode).
  void clear() const;

 private:
  int32_t width_;
  int32_t height_;
  HWND host_ = NULLHANDLE;
  void *hostRecord_ = nullptr;
  HObject *hostComponent_ = nullptr;
  HObject *canvas_ = nullptr;
  HObject *peer_ = nullptr;
};

}  // namespace graphics_test
