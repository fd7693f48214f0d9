// What programs of the classic AWT call on java.awt.Event besides its
// fields: the shorter constructors, translate, and the modifier queries.
#pragma once

#include "kovai/vm.hpp"

namespace java::awt {

// Adds them to the builder of java.awt.Event.
void addEventMethods(vm::ClassBuilder &event);

}  // namespace java::awt
