// velk.awt.oryn.MCanvasPeer: the peer of a Canvas, a plain window that Java
// draws on and that reports the mouse, focus and exposure of its area (the
// callbacks every component peer handles).
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

const vm::ClassRegistration canvasPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MCanvasPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      // MCanvasPeer(Component target): the canvas window inside the target's
      // parent, set up for the target. The callbacks reach the peer through
      // the target's peer field, so that is set before the window exists.
      .constructor(
          "(Ljava/awt/Component;)V",
          [](vm::Call &c) { velk::awt::oryn::initializePeer(c, velk::awt::oryn::WithoutTarget::Initialize); })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("scroll", "(II)V");
});

}  // namespace
