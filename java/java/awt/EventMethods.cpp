/*
 * Extends the event class's builder with two shorter constructors, a shift of the coordinates and
 * tests of the modifier bits. Both constructors go through setUp, passing null or 0 for what their
 * signatures lack, and the modifier queries share hasModifier.
 */
#include "java/awt/EventMethods.hpp"

#include "java/awt/EventIds.hpp"

namespace java::awt {
namespace {

namespace ev = java::awt::event;

// Leaves data, clickCount and evt unwritten, so they keep their defaults.
void setUp(HObject *self, HObject *target, int64_t when, int32_t id, int32_t x, int32_t y, int32_t key,
           int32_t modifiers, HObject *arg) {
  vm::set_ref(self, "target", target);
  vm::set_long(self, "when", when);
  vm::set_int(self, "id", id);
  vm::set_int(self, "x", x);
  vm::set_int(self, "y", y);
  vm::set_int(self, "key", key);
  vm::set_int(self, "modifiers", modifiers);
  vm::set_ref(self, "arg", arg);
}

// With modifiers 3 (shift 1 plus control 2), mask 2 gives 2, so true, while META_MASK 4 gives 0,
// so false.
bool hasModifier(vm::Call &c, int32_t mask) { return (vm::get_int(c.self(), "modifiers") & mask) != 0; }

}  // namespace

void addEventMethods(vm::ClassBuilder &event) {
  // Event(Object target, long when, int id, int x, int y, int key, int modifiers)
  event
      .constructor("(Ljava/lang/Object;JIIIII)V",
                   [](vm::Call &c) {
                     // Indexes count arguments, not words: the long at 1 takes one index, so id is
                     // at 2.
                     setUp(c.self(), c.ref_arg(0), c.long_arg(1), c.int_arg(2), c.int_arg(3), c.int_arg(4),
                           c.int_arg(5), c.int_arg(6), nullptr);
                   })
      // Event(Object target, int id, Object arg)
      .constructor(
          "(Ljava/lang/Object;ILjava/lang/Object;)V",
          [](vm::Call &c) { setUp(c.self(), c.ref_arg(0), 0, c.int_arg(1), 0, 0, 0, 0, c.ref_arg(2)); })
      .method("translate", "(II)V",
              [](vm::Call &c) {
                // The shift is relative: x 10 with a first argument of -3 becomes 7.
                vm::set_int(c.self(), "x", vm::get_int(c.self(), "x") + c.int_arg(0));
                vm::set_int(c.self(), "y", vm::get_int(c.self(), "y") + c.int_arg(1));
              })
      .method("shiftDown", "()Z", [](vm::Call &c) { return hasModifier(c, ev::SHIFT_MASK); })
      .method("controlDown", "()Z", [](vm::Call &c) { return hasModifier(c, ev::CTRL_MASK); })
      .method("metaDown", "()Z", [](vm::Call &c) { return hasModifier(c, ev::META_MASK); });
}

}  // namespace java::awt
