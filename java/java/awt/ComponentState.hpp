// The state of java.awt.Component beyond its events: its place in the
// containment tree, bounds, visibility, enabling, colours and font (taken
// from the parent while the component has none of its own), sizes for the
// layout managers, validation, graphics, focus and the peer's life.
//
// Every change is made to the Java fields first and then handed to the peer
// when there is one; a component without a peer keeps the values until
// addNotify gives it one (the peer's initialize reads them).
#pragma once

#include "kovai/vm.hpp"

namespace java::awt {

// Adds those methods to the builder of java.awt.Component.
void addComponentStateMethods(vm::ClassBuilder &component);

// The nearest component from `component` upwards whose field ("foreground",
// "background", "font") is set; null when none is.
HObject *inheritedAttribute(HObject *component, const char *field);

}  // namespace java::awt
