// java.awt.TextField: one line of text, with an echo character for
// passwords; Enter posts ACTION_EVENT with the text.
#include <algorithm>

#include "java/awt/AwtSupport.hpp"
#include "java/awt/TextMetrics.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt;

// A negative column count becomes 0, which sizeFor takes as not given. Null text is passed on and
// becomes an empty string in the TextComponent constructor.
void init(vm::Call &c, HObject *text, int32_t columns) {
  c.call_super("<init>", "(Ljava/lang/String;)V", text);
  vm::set_int(c.self(), "columns", std::max(columns, 0));
}

// Room for the columns (or the text when no columns were given) in the font.
HObject *sizeFor(vm::Call &c) {
  HObject *self = c.self();
  int32_t columns = vm::get_int(self, "columns");
  if (columns == 0) {
    HObject *text = vm::get_ref(self, "text");
    // At least one column, so an empty field still has room for a character.
    columns = std::max(1, text != nullptr ? vm::get_int(text, "count") : 0);
  }
  const TextMetrics m = textMetricsOf(self);
  // For "hello" without columns, a character width of 7 and a line height of 14, this gives 7 * 5
  // + 10 = 45 by 14 + 8 = 22. Metrics of zero leave just the margins, 10 by 8.
  return newDimension(m.charWidth * columns + 10, m.lineHeight + 8);
}

const vm::ClassRegistration textFieldClass([] {
  return vm::ClassBuilder("java/awt/TextField")
      .extends("java/awt/TextComponent")
      .field("columns", "I")
      .field("echoChar", "C")
      .constructor("()V", [](vm::Call &c) { init(c, nullptr, 0); })
      .constructor("(I)V", [](vm::Call &c) { init(c, nullptr, c.int_arg(0)); })
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { init(c, c.ref_arg(0), 0); })
      .constructor("(Ljava/lang/String;I)V", [](vm::Call &c) { init(c, c.ref_arg(0), c.int_arg(1)); })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                if (vm::get_ref(self, "peer") == nullptr) {
                  vm::construct("velk/awt/oryn/MTextFieldPeer", "(Ljava/awt/TextField;)V", self);
                  // After a failure the field works without a peer: the exception stays pending,
                  // the superclass part is skipped and a later addNotify may try again.
                  if (vm::exception_pending()) {
                    vm::set_ref(self, "peer", nullptr);
                    return;
                  }
                }
                c.call_super("addNotify", kVoidSig);
              })
      .method("getColumns", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "columns"); })
      .method("getEchoChar", "()C", [](vm::Call &c) { return vm::get_int(c.self(), "echoChar"); })
      .method("echoCharIsSet", "()Z", [](vm::Call &c) { return vm::get_int(c.self(), "echoChar") != 0; })
      .method("setEchoCharacter", "(C)V",
              [](vm::Call &c) {
                // A Java char is an unsigned 16-bit value, so only the low 16 bits are kept, both
                // here and for the peer. Setting 0 turns the echo off, as echoCharIsSet tests for
                // anything but 0.
                vm::set_int(c.self(), "echoChar", c.int_arg(0) & 0xFFFF);
                if (HObject *peer = vm::get_ref(c.self(), "peer"))
                  vm::call(peer, "setEchoCharacter", "(C)V", c.int_arg(0) & 0xFFFF);
              })
      .method("preferredSize", kDimensionResultSig, sizeFor)
      .method("minimumSize", kDimensionResultSig, sizeFor);
});

}  // namespace
