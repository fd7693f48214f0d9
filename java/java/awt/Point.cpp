// java.awt.Point: an x and a y.
#include "java/awt/AwtSupport.hpp"

namespace {

// There is no constructor without arguments here: a point is made from its two coordinates, which
// are stored unchecked, so negative ones are kept.
const vm::ClassRegistration pointClass([] {
  return vm::ClassBuilder(java::awt::kPointClass)
      .field("x", "I")
      .field("y", "I")
      .constructor("(II)V",
                   [](vm::Call &c) {
                     vm::set_int(c.self(), "x", c.int_arg(0));
                     vm::set_int(c.self(), "y", c.int_arg(1));
                   })
      .method("move", "(II)V",
              [](vm::Call &c) {
                vm::set_int(c.self(), "x", c.int_arg(0));
                vm::set_int(c.self(), "y", c.int_arg(1));
              })
      .method("translate", "(II)V", [](vm::Call &c) {
        // Adds to the stored coordinates where move replaces them: (3, 4) translated by (2, -1)
        // becomes (5, 3).
        vm::set_int(c.self(), "x", vm::get_int(c.self(), "x") + c.int_arg(0));
        vm::set_int(c.self(), "y", vm::get_int(c.self(), "y") + c.int_arg(1));
      });
});

}  // namespace
