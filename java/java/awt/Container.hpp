// java.awt.Container, seen from C++: a component that holds other
// components in order (the first is in front), lays them out through its
// LayoutManager and gives them their peers after its own.
//
// Fields after Component's: ncomponents (I), component
// ([Ljava/awt/Component;, never shorter than ncomponents), layoutMgr
// (Ljava/awt/LayoutManager;).
#pragma once

#include <vector>

#include "kovai/vm.hpp"

namespace java::awt {

// The children of a container, in order; empty for null or a component
// that is no container.
std::vector<HObject *> childrenOf(HObject *container);

}  // namespace java::awt
