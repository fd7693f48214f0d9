// What the simple controls (Button, Checkbox, Label) share on the Java side:
// getting their peer, the label of Button and Checkbox, and sizes measured
// from their text in their font.
#pragma once

#include "java/awt/AwtSupport.hpp"

namespace java::awt {

// addNotify of a control: a new peer of peerClass, made with the
// constructor (Ljava/awt/Component;)V, unless the control has one; then
// Component's addNotify.
void addControlPeer(vm::Call &c, const char *peerClass);

// The width of text (null: empty) and the height of a line in the
// component's font (Dialog 12 when it has none).
Size textSize(HObject *component, HObject *text);

// getLabel and setLabel of a control with a label (Button, Checkbox): the
// field label, given to the peer's setLabel, and the control invalidated as
// its size follows the label.
void addLabelMethods(vm::ClassBuilder &b);

// Calls the peer's method when the component has a peer.
template <class... A>
void toPeer(HObject *component, const char *name, const char *sig, A... args) {
  if (HObject *peer = vm::get_ref(component, "peer")) vm::call(peer, name, sig, args...);
}

}  // namespace java::awt
