// velk.awt.oryn.MButtonPeer: the peer of a Button, a QN push button; a
// press ("action" ()V) is an ACTION_EVENT whose arg is the label.
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

const vm::ClassRegistration buttonPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MButtonPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/Component;)V",
                   [](vm::Call &c) { velk::awt::oryn::constructControlPeer(c, nullptr); })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("setLabel", "(Ljava/lang/String;)V")
      .method("action", "()V", [](vm::Call &c) {
        HObject *target = vm::get_ref(c.self(), "target");
        if (target != nullptr) velk::awt::oryn::postAction(c.self(), vm::get_ref(target, "label"));
      });
});

}  // namespace
