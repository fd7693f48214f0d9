// velk.awt.oryn.MLabelPeer: the peer of a Label, a QN static text. It is
// made empty and left-aligned; the text and the alignment follow.
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

void configure(HObject *self, HObject *target) {
  vm::call(self, "setText", "(Ljava/lang/String;)V", vm::get_ref(target, "text"));
  if (const int32_t alignment = vm::get_int(target, "alignment"); alignment != 0 && !vm::exception_pending())
    vm::call(self, "setAlignment", "(I)V", alignment);
}

const vm::ClassRegistration labelPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MLabelPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/Component;)V",
                   [](vm::Call &c) { velk::awt::oryn::constructControlPeer(c, configure); })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("setText", "(Ljava/lang/String;)V")
      .native_method("setAlignment", "(I)V");
});

}  // namespace
