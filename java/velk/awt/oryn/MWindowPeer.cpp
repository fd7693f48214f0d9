// velk.awt.oryn.MWindowPeer: the peer of a plain Window, a top-level window
// without decoration, built as a frame's (whose callbacks it inherits).
#include "velk/awt/oryn/MFramePeer.hpp"

namespace {

const vm::ClassRegistration windowPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MWindowPeer")
      .extends("velk/awt/oryn/MFramePeer")
      .constructor("(Ljava/awt/Window;)V",
                   [](vm::Call &c) { velk::awt::oryn::constructTopLevelPeer(c, nullptr); })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("setInsets", "(Ljava/awt/Insets;)V");
});

}  // namespace
