// The classic AWT event path and painting of java.awt.Component: events
// posted to a component go to its handleEvent, which hands them to
// mouseDown, keyDown, action, ...; an event no handler takes climbs to the
// parent and finally reaches the peer, which gives a saved native key back
// to its control. paint and update are called for exposed and repainted
// areas.
#pragma once

#include "kovai/vm.hpp"

namespace java::awt {

// Adds postEvent, deliverEvent, handleEvent, the per-event handlers,
// paint, update and repaint to the builder of java.awt.Component.
void addComponentEventMethods(vm::ClassBuilder &component);

}  // namespace java::awt
