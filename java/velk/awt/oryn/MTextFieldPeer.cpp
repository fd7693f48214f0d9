// velk.awt.oryn.MTextFieldPeer: the peer of a TextField. It gives the new
// field the TextField's text, editability, echo character and selection,
// and turns Enter (action) into ACTION_EVENT with the text.
#include "java/awt/EventIds.hpp"
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

namespace ev = java::awt::event;

// Enter arrives without an argument, so the text is asked of the TextField when the callback runs.
// If getText throws, no event is posted and the exception stays pending.
void action(vm::Call &c) {
  HObject *target = vm::get_ref(c.self(), "target");
  if (target == nullptr) return;
  HObject *text = vm::call(target, "getText", "()Ljava/lang/String;").as_ref();
  if (!vm::exception_pending()) velk::awt::oryn::postEvent(target, ev::ACTION_EVENT, text);
}

const vm::ClassRegistration textFieldPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MTextFieldPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/TextField;)V",
                   [](vm::Call &c) {
                     HObject *self = c.self();
                     HObject *target = velk::awt::oryn::initializePeer(c);
                     if (target == nullptr || vm::exception_pending()) return;
                     // Zero means that no echo character is set, and the control is left as it was
                     // created. Otherwise the character's code is passed on, 42 for an asterisk.
                     // This comes before the text is adopted: initialize may already have shown
                     // the control, and the text would otherwise appear in it unmasked.
                     if (const int32_t echo = vm::get_int(target, "echoChar"); echo != 0)
                       vm::call(self, "setEchoCharacter", "(C)V", echo);
                     if (!vm::exception_pending()) velk::awt::oryn::adoptTextState(self, target);
                     // A failure while setting the echo character or adopting the text takes the
                     // peer away from the TextField again; the exception stays pending for the
                     // caller of the constructor.
                     if (vm::exception_pending()) velk::awt::oryn::abandonPeer(self, target);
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
