// velk.awt.oryn.MTextFieldPeer: the peer of a TextField. It gives the new
// field the TextField's text, editability, echo character and selection,
// and turns Enter (action) into ACTION_EVENT with the text.
#include "java/awt/EventIds.hpp"
#include "kovai/vm.hpp"

namespace {

namespace ev = java::awt::event;

void action(vm::Call &c) {
  HObject *target = vm::get_ref(c.self(), "target");
  if (target == nullptr) return;
  HObject *text = vm::call(target, "getText", "()Ljava/lang/String;").as_ref();
  if (vm::exception_pending()) return;
  HObject *e = vm::construct(ev::kEventClass, "(Ljava/lang/Object;ILjava/lang/Object;)V", target,
                             ev::ACTION_EVENT, text);
  if (e != nullptr) vm::call(target, "postEvent", "(Ljava/awt/Event;)Z", e);
}

// The state a text component had without a peer, given to its new control.
void adoptTextState(HObject *self, HObject *target) {
  if (HObject *text = vm::get_ref(target, "text")) vm::call(self, "setText", "(Ljava/lang/String;)V", text);
  if (vm::exception_pending()) return;
  vm::call(self, "pSetEditable", "(Z)V", vm::get_bool(target, "editable"));
  if (vm::exception_pending()) return;
  vm::call(self, "select", "(II)V", vm::get_int(target, "selStart"), vm::get_int(target, "selEnd"));
}

const vm::ClassRegistration textFieldPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MTextFieldPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/TextField;)V",
                   [](vm::Call &c) {
                     HObject *self = c.self();
                     HObject *target = c.ref_arg(0);
                     c.call_super("<init>", "(Ljava/awt/Component;)V", target);
                     if (vm::exception_pending() || target == nullptr) return;
                     vm::set_ref(target, "peer", self);
                     vm::call(self, "initialize", "()V");
                     if (vm::exception_pending()) return;
                     if (const int32_t echo = vm::get_int(target, "echoChar"); echo != 0)
                       vm::call(self, "setEchoCharacter", "(C)V", echo);
                     if (!vm::exception_pending()) adoptTextState(self, target);
                   })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("getText", "()Ljava/lang/String;")
      .native_method("setText", "(Ljava/lang/String;)V")
      .native_method("pSetEditable", "(Z)V")
      .native_method("dispose", "()V")
      .native_method("setEchoCharacter", "(C)V")
      .native_method("select", "(II)V")
      .native_method("getSelectionStart", "()I")
      .native_method("getSelectionEnd", "()I")
      .method("action", "()V", action);
});

}  // namespace
