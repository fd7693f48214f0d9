// velk.awt.oryn.MTextAreaPeer: the peer of a TextArea. It gives the new
// control the TextArea's text, editability and selection; keys and the
// mouse reach Java through the callbacks every component peer has.
#include "kovai/vm.hpp"

namespace {

const vm::ClassRegistration textAreaPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MTextAreaPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/TextArea;)V",
                   [](vm::Call &c) {
                     HObject *self = c.self();
                     HObject *target = c.ref_arg(0);
                     c.call_super("<init>", "(Ljava/awt/Component;)V", target);
                     if (vm::exception_pending() || target == nullptr) return;
                     vm::set_ref(target, "peer", self);
                     vm::call(self, "initialize", "()V");
                     if (vm::exception_pending()) return;
                     if (HObject *text = vm::get_ref(target, "text"))
                       vm::call(self, "setText", "(Ljava/lang/String;)V", text);
                     if (vm::exception_pending()) return;
                     vm::call(self, "pSetEditable", "(Z)V", vm::get_bool(target, "editable"));
                     if (vm::exception_pending()) return;
                     vm::call(self, "select", "(II)V", vm::get_int(target, "selStart"),
                              vm::get_int(target, "selEnd"));
                   })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("pSetEditable", "(Z)V")
      .native_method("select", "(II)V")
      .native_method("getSelectionStart", "()I")
      .native_method("getSelectionEnd", "()I")
      .native_method("setText", "(Ljava/lang/String;)V")
      .native_method("getText", "()Ljava/lang/String;")
      .native_method("insertText", "(Ljava/lang/String;I)V")
      .native_method("replaceText", "(Ljava/lang/String;II)V");
});

}  // namespace
