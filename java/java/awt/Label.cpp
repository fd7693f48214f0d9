// java.awt.Label: one line of text that the user does not change, aligned
// LEFT (0), CENTER (1) or RIGHT (2). Its peer is velk.awt.oryn.MLabelPeer.
//
// Fields after Component's: text (Ljava/lang/String;, null shows empty),
// alignment (I).
#include "java/awt/Controls.hpp"

namespace {

using namespace java::awt;

// Keeps a label's text and alignment in the Java object and passes changes on to the peer. The
// fields are set before the peer is told, and the preferred size is computed from the text field
// alone, so it can be asked for without reading anything back from the peer. The constructors
// share setUp, which ends in the same checked setAlignment that the Java method uses.
constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 2;
constexpr int32_t kPadWidth = 8;
constexpr int32_t kPadHeight = 4;

HObject *preferred(vm::Call &c) {
  const Size t = textSize(c.self(), vm::get_ref(c.self(), "text"));
  return newDimension(t.width + kPadWidth, t.height + kPadHeight);
}

bool setAlignment(HObject *self, int32_t alignment) {
  // The test relies on the three alignments being the consecutive values 0 to 2; a refused value
  // leaves both field and peer as they were.
  if (alignment < kLeft || alignment > kRight) {
    vm::throw_exception("java/lang/IllegalArgumentException", "improper alignment");
    return false;
  }
  vm::set_int(self, "alignment", alignment);
  toPeer(self, "setAlignment", "(I)V", alignment);
  return true;
}

void setUp(vm::Call &c, HObject *text, int32_t alignment) {
  c.call_super("<init>", kVoidSig);
  // A failed Component constructor ends the set-up here, with its exception still pending for the
  // caller.
  if (vm::exception_pending()) return;
  vm::set_ref(c.self(), "text", text);
  setAlignment(c.self(), alignment);
}

const vm::ClassRegistration labelClass([] {
  return vm::ClassBuilder("java/awt/Label")
      .extends(kComponentClass)
      .field("text", "Ljava/lang/String;")
      .field("alignment", "I")
      .constructor("()V", [](vm::Call &c) { setUp(c, nullptr, kLeft); })
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { setUp(c, c.ref_arg(0), kLeft); })
      .constructor("(Ljava/lang/String;I)V", [](vm::Call &c) { setUp(c, c.ref_arg(0), c.int_arg(1)); })
      .method("getText", "()Ljava/lang/String;", [](vm::Call &c) { return vm::get_ref(c.self(), "text"); })
      .method("setText", "(Ljava/lang/String;)V",
              [](vm::Call &c) {
                vm::set_ref(c.self(), "text", c.ref_arg(0));
                toPeer(c.self(), "setText", "(Ljava/lang/String;)V", c.ref_arg(0));
                // The preferred size follows the text, so the old layout no longer holds. A new
                // alignment does not change the size, which is why setAlignment has no such call.
                vm::call(c.self(), "invalidate", kVoidSig);
              })
      .method("getAlignment", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "alignment"); })
      .method("setAlignment", "(I)V", [](vm::Call &c) { setAlignment(c.self(), c.int_arg(0)); })
      .method("addNotify", kVoidSig, [](vm::Call &c) { addControlPeer(c, "velk/awt/oryn/MLabelPeer"); })
      .method("preferredSize", kDimensionResultSig, preferred)
      .method("minimumSize", kDimensionResultSig, preferred);
});

}  // namespace
