// Device input: random sequences of mouse and key events against a live
// desktop with a frame holding a canvas (or, without frames, a canvas on
// the desktop). After each sequence, with every button released and the
// system idle, the window system's invariants must hold: no capture left
// but a canvas's under the pointer,
// the focus on a window that exists or on none, and the system still
// answering.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "facade/awt.hpp"
#include "qn/qn.h"
#include "qn/qn_test.h"

namespace {

struct Scene {
  awt::Desktop desktop;
  awt::Frame frame{"Fuzz"};
  awt::Canvas canvas;
  awt::Canvas loose;
};

Scene *scene = nullptr;

void fail(const char *what) {
  std::fprintf(stderr, "device input: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qn::clock::set_manual(100000);
  if (!awt::Toolkit::start()) fail("the toolkit did not start");
  scene = new Scene;
  if (!scene->desktop.show()) fail("no desktop");
  scene->canvas.on_paint([](awt::Graphics &g) { g.fill_rect({0, 0, 20, 20}); });
  scene->frame.add(scene->canvas, awt::Border::Center);
  scene->frame.reshape({100, 80, 300, 200});
  (void)scene->frame.show();
  scene->loose.reshape({500, 400, 120, 90});
  scene->desktop.add(scene->loose);
  if (!awt::Toolkit::sync()) fail("not idle after set-up");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  bool down[4] = {};
  for (size_t k = 0; k + 3 < size && k < 4 * 64; k += 4) {
    const uint8_t op = data[k], a = data[k + 1], b = data[k + 2], c = data[k + 3];
    switch (op % 6) {
      case 0:
        qn::input::mouse_move_from_top(a * 4, b * 3);
        break;
      case 1: {
        const int button = a % 3 + 1;
        if (!down[button]) qn::input::button_down(button);
        down[button] = true;
        break;
      }
      case 2: {
        const int button = a % 3 + 1;
        if (down[button]) qn::input::button_up(button);
        down[button] = false;
        break;
      }
      case 3:
        qn::input::press_key(b, a, 0, static_cast<qn::input::Modifiers>(c % 8));
        break;
      case 4:
        qn::input::press_function_key(a % 12 + 1);
        break;
      default:
        (void)qn::test::wait_all_idle();
        break;
    }
  }
  for (int button = 1; button <= 3; ++button)
    if (down[button]) qn::input::button_up(button);
  if (!awt::Toolkit::sync()) fail("the system did not become idle");
  // A canvas holds the pointer while it is over it, to see it leave; any
  // other capture must have ended with the buttons.
  if (const HWND held = WinQueryCapture(HWND_DESKTOP); held != NULLHANDLE) {
    POINTL at{};
    if (!WinQueryPointerPos(HWND_DESKTOP, &at)) fail("no pointer position");
    if (WinWindowFromPoint(HWND_DESKTOP, &at, TRUE) != held) fail("the capture outlived the buttons");
  }
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  if (focus != NULLHANDLE && !WinIsWindow(NULLHANDLE, focus)) fail("the focus is on a window that is gone");
  return 0;
}
