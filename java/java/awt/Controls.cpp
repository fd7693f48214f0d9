/*
 * Gives simple controls their peer on demand, adds the label accessors to a class builder and
 * measures text through the toolkit's font metrics. A pending VM exception, not a return value,
 * tells addControlPeer and textSize that a call failed.
 */
#include "java/awt/Controls.hpp"

#include "java/awt/Toolkit.hpp"
#include "velk/awt/oryn/OrynFontMetrics.hpp"

namespace java::awt {

void addControlPeer(vm::Call &c, const char *peerClass) {
  HObject *self = c.self();
  if (vm::get_ref(self, "peer") == nullptr) {
    if (defaultToolkit() == nullptr) return;
    // The peer's constructor sets this component's peer field.
    vm::construct(peerClass, "(Ljava/awt/Component;)V", self);
    // A failing constructor may already have set the field; clearing it lets a later addNotify try
    // again rather than take that peer as finished.
    if (vm::exception_pending()) {
      vm::set_ref(self, "peer", nullptr);
      return;
    }
  }
  c.call_super("addNotify", kVoidSig);
}

void addLabelMethods(vm::ClassBuilder &b) {
  b.method("getLabel", "()Ljava/lang/String;", [](vm::Call &c) {
     return vm::get_ref(c.self(), "label");
   }).method("setLabel", "(Ljava/lang/String;)V", [](vm::Call &c) {
    vm::set_ref(c.self(), "label", c.ref_arg(0));
    // Without a peer only the field changes.
    toPeer(c.self(), "setLabel", "(Ljava/lang/String;)V", c.ref_arg(0));
    vm::call(c.self(), "invalidate", kVoidSig);
  });
}

Size textSize(HObject *component, HObject *text) {
  HObject *font = vm::call(component, "getFont", "()Ljava/awt/Font;").as_ref();
  if (vm::exception_pending()) return {};
  if (font == nullptr)
    font = vm::construct("java/awt/Font", "(Ljava/lang/String;II)V", vm::make_string("Dialog"), 0, 12);
  HObject *metrics = font != nullptr ? velk::awt::oryn::fontMetricsFor(font) : nullptr;
  if (metrics == nullptr) return {};
  Size s;
  // Null text skips stringWidth but still gets a line height.
  if (text != nullptr) s.width = vm::call(metrics, "stringWidth", "(Ljava/lang/String;)I", text).as_int();
  if (!vm::exception_pending()) s.height = vm::call(metrics, "getHeight", "()I").as_int();
  return s;
}

}  // namespace java::awt
