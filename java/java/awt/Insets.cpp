// java.awt.Insets: the borders of a container, in pels.
#include "kovai/vm.hpp"

namespace {

// Registers a plain holder of four ints; the constructor takes them as top, left, bottom, right,
// so the vertical and horizontal borders alternate in the argument list.
const vm::ClassRegistration insetsClass([] {
  return vm::ClassBuilder("java/awt/Insets")
      .field("top", "I")
      .field("left", "I")
      .field("bottom", "I")
      .field("right", "I")
      .constructor("(IIII)V", [](vm::Call &c) {
        vm::set_int(c.self(), "top", c.int_arg(0));
        vm::set_int(c.self(), "left", c.int_arg(1));
        vm::set_int(c.self(), "bottom", c.int_arg(2));
        vm::set_int(c.self(), "right", c.int_arg(3));
      });
});

}  // namespace
