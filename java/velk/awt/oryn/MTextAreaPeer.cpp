// velk.awt.oryn.MTextAreaPeer: the peer of a TextArea. It gives the new
// control the TextArea's text, editability and selection; keys and the
// mouse reach Java through the callbacks every component peer has.
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

const vm::ClassRegistration textAreaPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MTextAreaPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/TextArea;)V",
                   [](vm::Call &c) {
                     HObject *target = velk::awt::oryn::initializePeer(c);
                     if (target == nullptr) return;
                     if (!vm::exception_pending()) velk::awt::oryn::adoptTextState(c.self(), target);
                     if (vm::exception_pending()) velk::awt::oryn::abandonPeer(c.self(), target);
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
