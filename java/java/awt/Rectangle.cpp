// java.awt.Rectangle: x, y of the top-left corner, width and height.
#include "kovai/vm.hpp"

namespace {

// The constructor without arguments sets nothing, so the four int fields keep Java's default of 0:
// an empty rectangle at the origin.
const vm::ClassRegistration rectangleClass([] {
  return vm::ClassBuilder("java/awt/Rectangle")
      .field("x", "I")
      .field("y", "I")
      .field("width", "I")
      .field("height", "I")
      .constructor("()V", [](vm::Call &) {})
      .constructor("(IIII)V", [](vm::Call &c) {
        vm::set_int(c.self(), "x", c.int_arg(0));
        vm::set_int(c.self(), "y", c.int_arg(1));
        // Width and height are stored as given, negative ones included.
        vm::set_int(c.self(), "width", c.int_arg(2));
        vm::set_int(c.self(), "height", c.int_arg(3));
      });
});

}  // namespace
