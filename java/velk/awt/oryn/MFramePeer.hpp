// The top-level peers (MFramePeer and the dialog and window peers built on
// it), seen from C++.
#pragma once

#include "kovai/vm.hpp"

namespace velk::awt::oryn {

// The first steps of every top-level peer's constructor (its one argument
// the target): the superclass, a new Insets in the peer's insets, the
// target's peer field. The target, or null with the exception pending when
// one of them failed.
HObject *beginTopLevelPeer(vm::Call &c);

// The constructor body of a top-level peer: beginTopLevelPeer, initialize
// (create with the parent's peer, which owns the window), setInsets, then
// configure with what the peer's own class sets up after creation. A
// failure of initialize leaves the target without a peer.
void constructTopLevelPeer(vm::Call &c, void (*configure)(HObject *self, HObject *target));

}  // namespace velk::awt::oryn
