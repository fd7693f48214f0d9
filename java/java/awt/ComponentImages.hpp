// java.awt.Component's image methods: createImage of a producer or of an
// off-screen size, prepareImage, checkImage, and imageUpdate, which repaints
// the component as pixels arrive.
#pragma once

#include "kovai/vm.hpp"

namespace java::awt {

// Adds those methods to the builder of java.awt.Component.
void addComponentImageMethods(vm::ClassBuilder &component);

}  // namespace java::awt
