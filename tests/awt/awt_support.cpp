#include "awt_support.hpp"

#include <gtest/gtest.h>

#include "kovai/vm.hpp"
#include "qn/qn_test.h"

namespace awt_test {

bool up() {
  static const bool started = [] {
    qn::clock::set_manual(100000);
    const awt::Status s = awt::Toolkit::start();
    if (!s) ADD_FAILURE() << s.error;
    return s.ok;
  }();
  return started;
}

void settle() { ASSERT_TRUE(awt::Toolkit::sync()) << "the system did not become idle"; }

Log &log() {
  static Log instance;
  return instance;
}

awt::EventHandler logging(const std::string &name, bool taken) {
  return [name, taken](awt::Event &e) {
    log().add(name + ": " + e.describe());
    return taken;
  };
}

awt::Point screenPoint(const awt::Component &c, int x, int y) {
  // Each component's position is in its parent's coordinates; the top of
  // the chain (a frame, or the desktop at 0, 0) is placed on the screen.
  awt::Point p{x, y};
  for (std::optional<awt::Component> at = c; at;) {
    p.x += at->location().x;
    p.y += at->location().y;
    // A window's location is on the screen, whatever frame owns it.
    if (vm::is_instance_of(at->handle(), "java/awt/Window")) break;
    std::optional<awt::Container> parent = at->parent();
    at.reset();
    if (parent) at = *parent;
  }
  return p;
}

uint32_t pixel(const awt::Component &c, int x, int y) {
  const awt::Point p = screenPoint(c, x, y);
  return qn::test::screen_pixel(p.x, qn::input::y_from_top(p.y));
}

size_t countOf(const awt::Component &c, uint32_t rgb) {
  const awt::Size s = c.size();
  size_t n = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) n += pixel(c, x, y) == rgb ? 1 : 0;
  return n;
}

void moveTo(const awt::Component &c, int x, int y) {
  const awt::Point p = screenPoint(c, x, y);
  qn::input::mouse_move_from_top(p.x, p.y);
  kovaw_test::idle();
}

}  // namespace awt_test
