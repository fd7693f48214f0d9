// velk.awt.oryn.MComponentPeer: the base of every component peer, with the
// natives that all component peers share.
#include "kovai/vm.hpp"
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

// Subclasses inherit these fields, natives and callbacks by extending this class. The callbacks
// rely on two fields: target, where events go, and pData, where 0 means that there is no native
// record, either not yet made or already disposed of.
const vm::ClassRegistration componentPeerClass([] {
  // The constructor only stores the target and makes no window; that is the work of initialize,
  // which the subclass constructors call after this one. A null target is accepted here and
  // becomes a NullPointerException in initialize.
  vm::ClassBuilder b = vm::ClassBuilder("velk/awt/oryn/MComponentPeer")
                           .field("target", "Ljava/awt/Component;")
                           .field("pData", "I")  // the native record's address
                           .field("pWinMsg", "I")
                           .field("updateX1", "I")
                           .field("updateY1", "I")
                           .field("updateX2", "I")
                           .field("updateY2", "I")
                           .constructor("(Ljava/awt/Component;)V",
                                        [](vm::Call &c) { vm::set_ref(c.self(), "target", c.ref_arg(0)); })
                           .native_method("pInitialize", "()V")
                           .native_method("pShow", "()V")
                           .native_method("pHide", "()V")
                           .native_method("pEnable", "()V")
                           .native_method("pDisable", "()V")
                           .native_method("pReshape", "(IIII)V")
                           .native_method("pRepaint", "(IIII)V")
                           .native_method("pDispose", "()V")
                           .native_method("setForeground", "(Ljava/awt/Color;)V")
                           .native_method("setBackground", "(Ljava/awt/Color;)V")
                           .native_method("setFont", "(Ljava/awt/Font;)V")
                           .native_method("handleEvent", "(Ljava/awt/Event;)Z")
                           .native_method("requestFocus", "()V")
                           .native_method("nextFocus", "()V")
                           .native_method("setData", "(ILjava/awt/Event;)Ljava/awt/Event;");
  // The builder is a named variable because addPeerCallbacks takes it by reference and adds the
  // Java-side methods, initialize and getGraphics among them, before the class is returned.
  velk::awt::oryn::addPeerCallbacks(b);
  return b;
});

}  // namespace
