// java.lang.Boolean: the argument of a check box's ACTION_EVENT.
#include "kovai/vm.hpp"

namespace {

// Boxes a boolean: the constructor stores it in the value field, and the other methods read it
// back from there as a boolean or as the text true or false.
const vm::ClassRegistration booleanClass([] {
  return vm::ClassBuilder("java/lang/Boolean")
      .field("value", "Z")
      .constructor("(Z)V", [](vm::Call &c) { vm::set_bool(c.self(), "value", c.bool_arg(0)); })
      .method("booleanValue", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "value"); })
      .method("toString", "()Ljava/lang/String;", [](vm::Call &c) {
        return vm::make_string(vm::get_bool(c.self(), "value") ? "true" : "false");
      });
});

}  // namespace
