// velk.awt.oryn.MToolkit, the toolkit of this system, seen from C++.
//
// Constructing it ("()V") starts the native side: init, then a Java thread
// that becomes the server thread in eventLoop (the constructor waits on the
// toolkit object until the loop is ready), then a Java thread that becomes
// the callback thread in callbackLoop.
#pragma once

#include "kovai/vm.hpp"

namespace velk::awt::oryn {

inline constexpr const char *kMToolkitClass = "velk/awt/oryn/MToolkit";

// The first toolkit constructed (null before), and its two threads.
HObject *toolkit();
vm::Thread serverThread();
vm::Thread callbackThread();

}  // namespace velk::awt::oryn
