/*
 * Turns what the native side reports about a component into Java events or paint calls on the
 * peer's target, and sets up and tears down the peers themselves. A handler registered by
 * addPeerCallbacks reads its arguments by position, builds an Event and posts it to the target.
 * Peer and component refer to each other through the fields target and peer, and both are set
 * before initialize creates the window. Failures travel as pending VM exceptions, so steps that
 * depend on earlier ones test for them first.
 */
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

#include "java/awt/EventIds.hpp"
#include "velk/awt/oryn/OrynGraphics.hpp"

namespace velk::awt::oryn {
namespace {

namespace ev = java::awt::event;

// Also the signature of handleEvent, so release uses it for both purposes.
constexpr const char *kPostEventSig = "(Ljava/awt/Event;)Z";
constexpr const char *kSetDataSig = "(ILjava/awt/Event;)Ljava/awt/Event;";

HObject *targetOf(HObject *peer) { return vm::get_ref(peer, "target"); }

HObject *newEvent(HObject *target, int64_t when, int32_t id, int32_t x, int32_t y, int32_t key,
                  int32_t modifiers) {
  // The last argument is the event's arg; the cast makes it a null object reference.
  return vm::construct(ev::kEventClass, ev::kEventConstructor, target, vm::JLong{when}, id, x, y, key,
                       modifiers, static_cast<HObject *>(nullptr));
}

// Accepts null for either argument, so callers can pass the result of newEvent straight in; a
// failed construction then posts nothing and its exception stays pending.
void post(HObject *target, HObject *e) {
  if (target != nullptr && e != nullptr) vm::call(target, "postEvent", kPostEventSig, e);
}

// Frees a saved key message without delivering it: an event that is no key
// event carries it back.
void release(HObject *peer, HObject *target, int32_t data) {
  HObject *carrier = newEvent(target, 0, 0, 0, 0, 0, 0);
  if (carrier == nullptr) return;
  vm::call(peer, "setData", kSetDataSig, data, carrier);
  // Handed straight to the peer rather than posted, so the target's handlers never see the carrier
  // event.
  if (!vm::exception_pending()) vm::call(peer, "handleEvent", kPostEventSig, carrier);
}

// (JIIIII)V: when, data, x, y, key, modifiers.
void keyEvent(vm::Call &c, int32_t id) {
  HObject *self = c.self();
  HObject *target = targetOf(self);
  const int32_t data = c.int_arg(1);
  HObject *e = newEvent(target, c.long_arg(0), id, c.int_arg(2), c.int_arg(3), c.int_arg(4), c.int_arg(5));
  if (e == nullptr) return;
  // Ties the native key message to the event before it is posted, so the peer can find it again if
  // the event comes back. The event that setData returns is the one used from here on.
  e = vm::call(self, "setData", kSetDataSig, data, e).as_ref();
  if (vm::exception_pending() || e == nullptr) return;
  post(target, e);
  // The peer that took the event back cleared its data; still set, no peer
  // did: a handler took the key.
  if (!vm::exception_pending() && vm::get_word(e, "data") != 0) release(self, target, data);
}

// (JIIII)V: when, data, x, y, modifiers.
void mouseEvent(vm::Call &c, int32_t id) {
  HObject *target = targetOf(c.self());
  // Argument 1, the native data, is skipped: x and y are arguments 2 and 3 and the modifiers
  // argument 4. The key is 0.
  post(target, newEvent(target, c.long_arg(0), id, c.int_arg(2), c.int_arg(3), 0, c.int_arg(4)));
}

// (JIIIII)V: when, data, x, y, clickCount, modifiers.
void mouseDown(vm::Call &c) {
  HObject *target = targetOf(c.self());
  HObject *e = newEvent(target, c.long_arg(0), ev::MOUSE_DOWN, c.int_arg(2), c.int_arg(3), 0, c.int_arg(5));
  if (e == nullptr) return;
  // The click count is no constructor argument, so it is stored afterwards; that is why a null
  // event must be caught here and not left to post.
  vm::set_int(e, "clickCount", c.int_arg(4));
  post(target, e);
}

// (JII)V: when, x, y.
void crossingEvent(vm::Call &c, int32_t id) {
  HObject *target = targetOf(c.self());
  // There is no data argument here, so x and y move up to positions 1 and 2.
  post(target, newEvent(target, c.long_arg(0), id, c.int_arg(1), c.int_arg(2), 0, 0));
}

// For events that carry only a target and an id. The int that gotFocus and lostFocus receive is
// not used.
void plainEvent(vm::Call &c, int32_t id) {
  HObject *target = targetOf(c.self());
  post(target, newEvent(target, 0, id, 0, 0, 0, 0));
}

// paint or update of the target, clipped to the area (Java coordinates).
void paintArea(vm::Call &c, const char *method) {
  HObject *self = c.self();
  HObject *target = targetOf(self);
  // An area reported just before the peer was disposed has no window left
  // to paint.
  if (target == nullptr || vm::get_word(self, "pData") == 0) return;
  HObject *g = vm::call(self, "getGraphics", "()Ljava/awt/Graphics;").as_ref();
  if (vm::exception_pending()) {
    // Disposed by another thread since the test above: nothing to paint,
    // as if the area had come a moment later.
    if (vm::get_word(self, "pData") == 0) vm::clear_exception();
    // With the native record still in place the failure is a real one, and its exception stays
    // pending.
    return;
  }
  // Without a Graphics there is nothing to clip or dispose of, but the target's method is still
  // called, with null.
  if (g != nullptr) {
    vm::call(g, "clipRect", "(IIII)V", c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3));
    if (vm::exception_pending()) return;
  }
  vm::call(target, method, "(Ljava/awt/Graphics;)V", g);
  if (g != nullptr && !vm::exception_pending()) vm::call(g, "dispose", "()V");
}

// Graphics for the peer's window in the target's colour and font.
HObject *getGraphics(vm::Call &c) { return graphicsForPeer(c.self()); }

// Builds the native side in a fixed order: create, pInitialize, colours and font, position and
// size, and last pShow, so the window has its looks and place before it is seen.
void initialize(vm::Call &c) {
  HObject *self = c.self();
  HObject *target = targetOf(self);
  if (target == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return;
  }
  HObject *parent = vm::get_ref(target, "parent");
  // A target without a parent, or whose parent has no peer yet, passes null to create.
  HObject *parentPeer = parent != nullptr ? vm::get_ref(parent, "peer") : nullptr;
  vm::call(self, "create", "(Lvelk/awt/oryn/MComponentPeer;)V", parentPeer);
  if (vm::exception_pending()) return;
  vm::call(self, "pInitialize", "()V");
  if (vm::exception_pending()) return;
  // Only values set on the target itself are passed on; a null one is skipped.
  if (HObject *fg = vm::get_ref(target, "foreground"))
    vm::call(self, "setForeground", "(Ljava/awt/Color;)V", fg);
  if (HObject *bg = vm::get_ref(target, "background"))
    vm::call(self, "setBackground", "(Ljava/awt/Color;)V", bg);
  if (HObject *font = vm::get_ref(target, "font")) vm::call(self, "setFont", "(Ljava/awt/Font;)V", font);
  if (vm::exception_pending()) return;
  vm::call(self, "pReshape", "(IIII)V", vm::get_int(target, "x"), vm::get_int(target, "y"),
           vm::get_int(target, "width"), vm::get_int(target, "height"));
  if (!vm::exception_pending() && vm::get_bool(target, "visible")) vm::call(self, "pShow", "()V");
}

}  // namespace

void abandonPeer(HObject *peer, HObject *target) {
  // Unlinked first, so the component no longer refers to a peer that is being torn down.
  vm::set_ref(target, "peer", nullptr);
  // No native record was made, so there is nothing to dispose of and the pending exception is left
  // as it is.
  if (vm::get_word(peer, "pData") == 0) return;
  // What the native side did make goes again; the first failure stays the one reported.
  const auto pending = vm::pending_exception();
  // Cleared so that pDispose runs with no exception pending. The second clear drops a failure of
  // pDispose itself, and the first failure is then raised anew from its class name and message.
  vm::clear_exception();
  vm::call(peer, "pDispose", "()V");
  vm::clear_exception();
  if (pending)
    vm::throw_exception(pending->class_name.c_str(), pending->message ? pending->message->c_str() : nullptr);
}

void constructControlPeer(vm::Call &c, void (*configure)(HObject *self, HObject *target)) {
  HObject *self = c.self();
  HObject *target = c.ref_arg(0);
  c.call_super("<init>", "(Ljava/awt/Component;)V", target);
  if (vm::exception_pending()) return;
  if (target == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return;
  }
  // Set before initialize, because callbacks may arrive as soon as the window exists.
  vm::set_ref(target, "peer", self);
  vm::call(self, "initialize", "()V");
  // A control without a font of its own shows the one its sizes are
  // measured in: its parent's, or Dialog 12.
  if (!vm::exception_pending() && vm::get_ref(target, "font") == nullptr) {
    HObject *font = vm::call(target, "getFont", "()Ljava/awt/Font;").as_ref();
    if (font == nullptr && !vm::exception_pending())
      font = vm::construct("java/awt/Font", "(Ljava/lang/String;II)V", vm::make_string("Dialog"), 0, 12);
    if (font != nullptr && !vm::exception_pending()) vm::call(self, "setFont", "(Ljava/awt/Font;)V", font);
  }
  // Runs last, on a control that already has its window and font; null means there is nothing more
  // to set, as for a button.
  if (!vm::exception_pending() && configure != nullptr) configure(self, target);
  // The one place where a failure of initialize, the font or configure is undone.
  if (vm::exception_pending()) abandonPeer(self, target);
}

// Unlike constructControlPeer, this does not abandon the peer when initialize fails: the target is
// returned with the exception pending and the caller must deal with it. For a null target, Stop
// returns before initialize, while Initialize goes on to call it; the result is null either way.
HObject *initializePeer(vm::Call &c, WithoutTarget without) {
  HObject *target = c.ref_arg(0);
  c.call_super("<init>", "(Ljava/awt/Component;)V", target);
  if (vm::exception_pending()) return nullptr;
  if (target != nullptr)
    vm::set_ref(target, "peer", c.self());
  else if (without == WithoutTarget::Stop)
    return nullptr;
  vm::call(c.self(), "initialize", "()V");
  return target;
}

// The text goes in before the selection, whose start and end are positions in it. A null text is
// skipped.
void adoptTextState(HObject *self, HObject *target) {
  if (HObject *text = vm::get_ref(target, "text")) vm::call(self, "setText", "(Ljava/lang/String;)V", text);
  if (vm::exception_pending()) return;
  vm::call(self, "pSetEditable", "(Z)V", vm::get_bool(target, "editable"));
  if (vm::exception_pending()) return;
  vm::call(self, "select", "(II)V", vm::get_int(target, "selStart"), vm::get_int(target, "selEnd"));
}

void postEvent(HObject *target, int32_t id, HObject *arg) {
  post(target, vm::construct(ev::kEventClass, "(Ljava/lang/Object;ILjava/lang/Object;)V", target, id, arg));
}

void postAction(HObject *peer, HObject *arg) {
  HObject *target = targetOf(peer);
  if (target == nullptr) return;
  // Uses the long constructor with time, position, key and modifiers all 0, where postEvent uses
  // the short one that takes only target, id and arg.
  HObject *e = vm::construct(ev::kEventClass, ev::kEventConstructor, target, vm::JLong{0}, ev::ACTION_EVENT,
                             0, 0, 0, 0, arg);
  post(target, e);
}

// Each signature must match the positions its handler reads; the long counts as one argument, so
// in "(JIIII)V" when is 0 and the modifiers are 4. Expose leads to paint and repaint to update.
void addPeerCallbacks(vm::ClassBuilder &peer) {
  peer.method("handleKeyPress", "(JIIIII)V", [](vm::Call &c) { keyEvent(c, ev::KEY_PRESS); })
      .method("handleKeyRelease", "(JIIIII)V", [](vm::Call &c) { keyEvent(c, ev::KEY_RELEASE); })
      .method("handleActionKey", "(JIIIII)V", [](vm::Call &c) { keyEvent(c, ev::KEY_ACTION); })
      .method("handleActionKeyRelease", "(JIIIII)V", [](vm::Call &c) { keyEvent(c, ev::KEY_ACTION_RELEASE); })
      .method("handleMouseDown", "(JIIIII)V", mouseDown)
      .method("handleMouseUp", "(JIIII)V", [](vm::Call &c) { mouseEvent(c, ev::MOUSE_UP); })
      .method("handleMouseMoved", "(JIIII)V", [](vm::Call &c) { mouseEvent(c, ev::MOUSE_MOVE); })
      .method("handleMouseDrag", "(JIIII)V", [](vm::Call &c) { mouseEvent(c, ev::MOUSE_DRAG); })
      .method("handleMouseEnter", "(JII)V", [](vm::Call &c) { crossingEvent(c, ev::MOUSE_ENTER); })
      .method("handleMouseExit", "(JII)V", [](vm::Call &c) { crossingEvent(c, ev::MOUSE_EXIT); })
      .method("gotFocus", "(I)V", [](vm::Call &c) { plainEvent(c, ev::GOT_FOCUS); })
      .method("lostFocus", "(I)V", [](vm::Call &c) { plainEvent(c, ev::LOST_FOCUS); })
      .method("handleQuit", "()V", [](vm::Call &c) { plainEvent(c, ev::WINDOW_DESTROY); })
      .method("handleExpose", "(IIII)V", [](vm::Call &c) { paintArea(c, "paint"); })
      .method("handleRepaint", "(IIII)V", [](vm::Call &c) { paintArea(c, "update"); })
      .method("getGraphics", "()Ljava/awt/Graphics;", getGraphics)
      .method("initialize", "()V", initialize);
}

}  // namespace velk::awt::oryn
