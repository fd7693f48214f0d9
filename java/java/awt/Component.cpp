// java.awt.Component: the fields the native peers read and write, in the
// order the natives expect them.
#include "java/awt/ComponentEvents.hpp"
#include "java/awt/ComponentImages.hpp"
#include "java/awt/ComponentState.hpp"
#include "kovai/vm.hpp"

namespace {

const vm::ClassRegistration componentClass([] {
  vm::ClassBuilder b = vm::ClassBuilder("java/awt/Component")
                           .field("peer", "Ljava/awt/peer/ComponentPeer;")
                           .field("parent", "Ljava/awt/Container;")
                           .field("x", "I")
                           .field("y", "I")
                           .field("width", "I")
                           .field("height", "I")
                           .field("foreground", "Ljava/awt/Color;")
                           .field("background", "Ljava/awt/Color;")
                           .field("font", "Ljava/awt/Font;")
                           .field("visible", "Z")
                           .field("enabled", "Z")
                           .field("valid", "Z")
                           .constructor("()V", [](vm::Call &c) {
                             // valid stays false, as in any new Java object, so the first validate
                             // does its work; peer and parent stay null, and a new component is
                             // not showing yet.
                             vm::set_bool(c.self(), "visible", true);
                             vm::set_bool(c.self(), "enabled", true);
                           });
  // Each helper adds its methods to this one builder in place, and the groups lean on each other:
  // the delayed repaint of the state methods and imageUpdate of the image methods both call the
  // repaint that the event methods add.
  java::awt::addComponentEventMethods(b);
  java::awt::addComponentStateMethods(b);
  java::awt::addComponentImageMethods(b);
  return b;
});

}  // namespace
