// java.awt.FontMetrics: the measurements of one font. It declares `font`;
// a toolkit's metrics class adds its fields behind it and does the measuring.
//
// Minimal for now: the AWT classes built later extend it.
#include "kovai/vm.hpp"

namespace {

const vm::ClassRegistration fontMetricsClass([] {
  return vm::ClassBuilder("java/awt/FontMetrics")
      .field("font", "Ljava/awt/Font;")
      .constructor("(Ljava/awt/Font;)V", [](vm::Call &c) { vm::set_ref(c.self(), "font", c.ref_arg(0)); })
      .method("getFont", "()Ljava/awt/Font;", [](vm::Call &c) { return vm::get_ref(c.self(), "font"); })
      // The width of one character, through the toolkit's charsWidth.
      .method("charWidth", "(I)I",
              [](vm::Call &c) -> int32_t {
                const uint16_t ch = static_cast<uint16_t>(c.int_arg(0));
                HObject *data = vm::new_array(T_CHAR, 1);
                if (data == nullptr) return 0;
                vm::char_elements(data)[0] = ch;
                return vm::call(c.self(), "charsWidth", "([CII)I", data, 0, 1).as_int();
              })
      .method("getHeight", "()I", [](vm::Call &c) -> int32_t {
        return vm::call(c.self(), "getLeading", "()I").as_int() +
               vm::call(c.self(), "getAscent", "()I").as_int() +
               vm::call(c.self(), "getDescent", "()I").as_int();
      });
});

}  // namespace
