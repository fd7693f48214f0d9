// What every component peer does with the native side's callbacks: mouse,
// key, focus and close reports become java.awt.Events posted to the target;
// exposed and repainted areas are painted through the target's paint and
// update. Key events go back to the peer's native handleEvent, so that a
// handler that changes the key changes what the control gets, and one that
// takes the event keeps the key from the control.
#pragma once

#include "kovai/vm.hpp"

namespace velk::awt::oryn {

// Adds the callback methods, getGraphics and initialize to the builder of
// velk.awt.oryn.MComponentPeer.
//
// initialize()V sets a new peer up for its target: create(the parent's
// peer) (the native of the peer's own class), pInitialize, the target's
// colours and font, its bounds, and pShow when the target is visible.
void addPeerCallbacks(vm::ClassBuilder &peer);

// The constructor (Ljava/awt/Component;)V of a control's peer: the target's
// peer field is set first (the callbacks find the peer through it), then
// initialize, then configure (when given) with what the peer's own class
// sets up after creation. A failure leaves the target without a peer.
void constructControlPeer(vm::Call &c, void (*configure)(HObject *self, HObject *target));

// What a peer's own constructor without constructControlPeer's font and
// clean-up starts with: the superclass constructor (Ljava/awt/Component;)V,
// the target's peer field, then initialize. Answers the target; null when
// the superclass constructor failed, or when there is no target and
// without says Stop (Initialize: a peer without a target is initialized
// all the same).
enum class WithoutTarget { Stop, Initialize };
HObject *initializePeer(vm::Call &c, WithoutTarget without = WithoutTarget::Stop);

// The state a text component had without a peer, given to its new
// control: the text, editability and selection.
void adoptTextState(HObject *self, HObject *target);

// A peer whose set-up failed: the target loses it, and the native record
// and windows made before the failure are disposed of; the exception
// pending stays pending.
void abandonPeer(HObject *peer, HObject *target);

// Posts an ACTION_EVENT with arg to the peer's target.
void postAction(HObject *peer, HObject *arg);

// Posts the event (target, id, arg) to target.
void postEvent(HObject *target, int32_t id, HObject *arg);

}  // namespace velk::awt::oryn
