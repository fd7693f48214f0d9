// java.awt.Button: a push button with a label; a press is an ACTION_EVENT
// whose arg is the label. Its peer is velk.awt.oryn.MButtonPeer.
//
// Fields after Component's: label (Ljava/lang/String;, null shows empty).
#include "java/awt/Controls.hpp"

namespace {

using namespace java::awt;

constexpr int32_t kPadWidth = 24;  // around the label: the bevels and some air
constexpr int32_t kPadHeight = 10;

HObject *preferred(vm::Call &c) {
  const Size t = textSize(c.self(), vm::get_ref(c.self(), "label"));
  return newDimension(t.width + kPadWidth, t.height + kPadHeight);
}

const vm::ClassRegistration buttonClass([] {
  vm::ClassBuilder b("java/awt/Button");
  b.extends(kComponentClass)
      .field("label", "Ljava/lang/String;")
      .constructor("()V", [](vm::Call &c) { c.call_super("<init>", kVoidSig); })
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) {
                     c.call_super("<init>", kVoidSig);
                     vm::set_ref(c.self(), "label", c.ref_arg(0));
                   })
      .method("addNotify", kVoidSig, [](vm::Call &c) { addControlPeer(c, "velk/awt/oryn/MButtonPeer"); })
      .method("preferredSize", kDimensionResultSig, preferred)
      .method("minimumSize", kDimensionResultSig, preferred);
  addLabelMethods(b);
  return b;
});

}  // namespace
