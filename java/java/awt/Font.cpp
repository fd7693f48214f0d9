// java.awt.Font: a face name, style and point size; pData is the native
// font record's.
#include "kovai/vm.hpp"

namespace {

// Registers a font class whose constructor stores the face name, style and size that the getters
// read back. The constructor leaves pData at its default of 0.
const vm::ClassRegistration fontClass([] {
  return vm::ClassBuilder("java/awt/Font")
      .field("pData", "I")
      .field("family", "Ljava/lang/String;")
      .field("name", "Ljava/lang/String;")
      .field("style", "I")
      .field("size", "I")
      .constructor("(Ljava/lang/String;II)V",
                   [](vm::Call &c) {
                     vm::set_ref(c.self(), "name", c.ref_arg(0));
                     // The family is the same string reference as the name; no lookup derives a
                     // separate family from the face.
                     vm::set_ref(c.self(), "family", c.ref_arg(0));
                     vm::set_int(c.self(), "style", c.int_arg(1));
                     vm::set_int(c.self(), "size", c.int_arg(2));
                   })
      .method("getName", "()Ljava/lang/String;", [](vm::Call &c) { return vm::get_ref(c.self(), "name"); })
      .method("getStyle", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "style"); })
      .method("getSize", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "size"); });
});

}  // namespace
