// velk.awt.oryn.MCanvasPeer: the peer of a Canvas, a plain window that Java
// draws on and that reports the mouse, focus and exposure of its area (the
// callbacks every component peer handles).
#include "kovai/vm.hpp"

namespace {

const vm::ClassRegistration canvasPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MCanvasPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      // MCanvasPeer(Component target): the canvas window inside the target's
      // parent, set up for the target. The callbacks reach the peer through
      // the target's peer field, so that is set before the window exists.
      .constructor("(Ljava/awt/Component;)V",
                   [](vm::Call &c) {
                     HObject *target = c.ref_arg(0);
                     c.call_super("<init>", "(Ljava/awt/Component;)V", target);
                     if (vm::exception_pending()) return;
                     if (target != nullptr) vm::set_ref(target, "peer", c.self());
                     vm::call(c.self(), "initialize", "()V");
                   })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("scroll", "(II)V");
});

}  // namespace
