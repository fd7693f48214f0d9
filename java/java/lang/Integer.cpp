// java.lang.Integer: the int a scroll event carries as its argument.
#include "kovai/vm.hpp"

namespace {

const vm::ClassRegistration integerClass([] {
  return vm::ClassBuilder("java/lang/Integer")
      .field("value", "I")
      .constructor("(I)V", [](vm::Call &c) { vm::set_int(c.self(), "value", c.int_arg(0)); })
      .method("intValue", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "value"); });
});

}  // namespace
