// java.awt.Dimension: a width and a height.
#include "java/awt/AwtSupport.hpp"

namespace {

// Registers a width and height pair with the VM; the constructor without arguments writes nothing,
// so both fields keep Java's default of 0.
const vm::ClassRegistration dimensionClass([] {
  return vm::ClassBuilder(java::awt::kDimensionClass)
      .field("width", "I")
      .field("height", "I")
      .constructor("()V", [](vm::Call &) {})
      .constructor("(II)V",
                   [](vm::Call &c) {
                     vm::set_int(c.self(), "width", c.int_arg(0));
                     vm::set_int(c.self(), "height", c.int_arg(1));
                   })
      .constructor("(Ljava/awt/Dimension;)V", [](vm::Call &c) {
        // Both numbers are read into a local Size before either field of the new object is
        // written.
        const java::awt::Size d = java::awt::sizeOf(c.ref_arg(0));
        vm::set_int(c.self(), "width", d.width);
        vm::set_int(c.self(), "height", d.height);
      });
});

}  // namespace
