// java.awt.Event: one user or window-system event. `data` carries the
// native side's saved message; `when` is a long (two words).
#include "java/awt/EventMethods.hpp"
#include "kovai/vm.hpp"

namespace {

const vm::ClassRegistration eventClass([] {
  vm::ClassBuilder b = vm::ClassBuilder("java/awt/Event")
                           .field("data", "I")
                           .field("target", "Ljava/lang/Object;")
                           .field("when", "J")
                           .field("id", "I")
                           .field("x", "I")
                           .field("y", "I")
                           .field("key", "I")
                           .field("modifiers", "I")
                           .field("clickCount", "I")
                           .field("arg", "Ljava/lang/Object;")
                           .field("evt", "Ljava/awt/Event;")
                           // Event(Object target, long when, int id, int x, int y, int key,
                           //       int modifiers, Object arg)
                           .constructor("(Ljava/lang/Object;JIIIIILjava/lang/Object;)V", [](vm::Call &c) {
                             HObject *self = c.self();
                             vm::set_ref(self, "target", c.ref_arg(0));
                             vm::set_long(self, "when", c.long_arg(1));
                             vm::set_int(self, "id", c.int_arg(2));
                             vm::set_int(self, "x", c.int_arg(3));
                             vm::set_int(self, "y", c.int_arg(4));
                             vm::set_int(self, "key", c.int_arg(5));
                             vm::set_int(self, "modifiers", c.int_arg(6));
                             vm::set_ref(self, "arg", c.ref_arg(7));
                           });
  java::awt::addEventMethods(b);
  return b;
});

}  // namespace
