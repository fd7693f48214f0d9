// velk.awt.oryn.MDialogPeer: the peer of a Dialog, a top-level window built
// as a frame's (whose callbacks it inherits) with the dialog's own natives.
#include "velk/awt/oryn/MFramePeer.hpp"

namespace {

void configure(HObject *self, HObject *target) {
  if (HObject *title = vm::get_ref(target, "title"))
    vm::call(self, "pSetTitle", "(Ljava/lang/String;)V", title);
  vm::call(self, "setResizable", "(Z)V", vm::get_bool(target, "resizable"));
}

const vm::ClassRegistration dialogPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MDialogPeer")
      .extends("velk/awt/oryn/MFramePeer")
      .constructor("(Ljava/awt/Dialog;)V",
                   [](vm::Call &c) { velk::awt::oryn::constructTopLevelPeer(c, configure); })
      // For the file dialog peer, which has no window of its own.
      .constructor("(Ljava/awt/Component;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/awt/Component;)V", c.ref_arg(0)); })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("pSetTitle", "(Ljava/lang/String;)V")
      .native_method("setInsets", "(Ljava/awt/Insets;)V")
      .native_method("setResizable", "(Z)V");
});

}  // namespace
