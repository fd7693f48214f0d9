/*
 * Routes events through a component and up its containers, and turns repaint requests into calls
 * on the peer. postEvent offers the event to handleEvent, which picks a handler by the event's id;
 * when that refuses, the parent's postEvent gets the same Event object, and this component's peer
 * comes last. The handlers registered here refuse everything, so a subclass takes an event by
 * overriding one. A true answer ends the climb, and so does a pending exception, which is left for
 * the caller.
 */
#include "java/awt/ComponentEvents.hpp"

#include "java/awt/EventIds.hpp"

namespace java::awt {
namespace {

namespace ev = java::awt::event;

constexpr const char *kEventSig = "(Ljava/awt/Event;)Z";
constexpr const char *kMouseSig = "(Ljava/awt/Event;II)Z";
constexpr const char *kKeySig = "(Ljava/awt/Event;I)Z";
constexpr const char *kArgSig = "(Ljava/awt/Event;Ljava/lang/Object;)Z";

struct EventFields {
  vm::Field id = vm::Field::find(ev::kEventClass, "id");
  vm::Field x = vm::Field::find(ev::kEventClass, "x");
  vm::Field y = vm::Field::find(ev::kEventClass, "y");
  vm::Field key = vm::Field::find(ev::kEventClass, "key");
  vm::Field arg = vm::Field::find(ev::kEventClass, "arg");
};

// The fields are looked up once, on the first call. A namespace-scope object would do it during
// static initialisation, when the registrations in other source files may not have run.
const EventFields &eventFields() {
  static const EventFields fields;
  return fields;
}

// A handler's answer; a handler that threw has taken nothing, and the
// exception stays pending for the caller.
bool taken(const vm::Value &v) { return !vm::exception_pending() && v.as_bool(); }

// The parent's postEvent asks the parent's own peer before it returns, so peers are asked from the
// outermost container inwards and this component's last.
bool postEvent(vm::Call &c) {
  HObject *self = c.self();
  HObject *e = c.ref_arg(0);
  if (e == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return false;
  }
  if (taken(vm::call(self, "handleEvent", kEventSig, e))) return true;
  // taken answers false both for a refusal and for a throw, so the pending exception needs its own
  // test before the event climbs on.
  if (vm::exception_pending()) return false;
  if (HObject *parent = vm::get_ref(self, "parent")) {
    // The parent sees the event in its own coordinates.
    const EventFields &f = eventFields();
    // An event at (3, 4) in a component at (10, 20) becomes (13, 24) for the parent. The Event
    // itself is changed, not a copy.
    vm::set_int(e, f.x, vm::get_int(e, f.x) + vm::get_int(self, "x"));
    vm::set_int(e, f.y, vm::get_int(e, f.y) + vm::get_int(self, "y"));
    if (taken(vm::call(parent, "postEvent", kEventSig, e))) return true;
    if (vm::exception_pending()) return false;
  }
  if (HObject *peer = vm::get_ref(self, "peer")) return taken(vm::call(peer, "handleEvent", kEventSig, e));
  return false;
}

bool handleEvent(vm::Call &c) {
  HObject *self = c.self();
  HObject *e = c.ref_arg(0);
  if (e == nullptr) return false;
  const EventFields &f = eventFields();
  const int32_t x = vm::get_int(e, f.x);
  const int32_t y = vm::get_int(e, f.y);
  switch (vm::get_int(e, f.id)) {
    case ev::MOUSE_ENTER:
      return taken(vm::call(self, "mouseEnter", kMouseSig, e, x, y));
    case ev::MOUSE_EXIT:
      return taken(vm::call(self, "mouseExit", kMouseSig, e, x, y));
    case ev::MOUSE_MOVE:
      return taken(vm::call(self, "mouseMove", kMouseSig, e, x, y));
    case ev::MOUSE_DOWN:
      return taken(vm::call(self, "mouseDown", kMouseSig, e, x, y));
    case ev::MOUSE_DRAG:
      return taken(vm::call(self, "mouseDrag", kMouseSig, e, x, y));
    case ev::MOUSE_UP:
      return taken(vm::call(self, "mouseUp", kMouseSig, e, x, y));
    case ev::KEY_PRESS:
    case ev::KEY_ACTION:
      return taken(vm::call(self, "keyDown", kKeySig, e, vm::get_int(e, f.key)));
    case ev::KEY_RELEASE:
    case ev::KEY_ACTION_RELEASE:
      return taken(vm::call(self, "keyUp", kKeySig, e, vm::get_int(e, f.key)));
    case ev::ACTION_EVENT:
      return taken(vm::call(self, "action", kArgSig, e, vm::get_ref(e, f.arg)));
    case ev::GOT_FOCUS:
      return taken(vm::call(self, "gotFocus", kArgSig, e, vm::get_ref(e, f.arg)));
    case ev::LOST_FOCUS:
      return taken(vm::call(self, "lostFocus", kArgSig, e, vm::get_ref(e, f.arg)));
    default:
      return false;
  }
}

bool notTaken(vm::Call &) { return false; }

// Clears the component to its background, then paints it.
void update(vm::Call &c) {
  HObject *self = c.self();
  HObject *g = c.ref_arg(0);
  // Without a Graphics there is nothing to clear, but paint is still called, with null.
  if (g != nullptr) {
    vm::call(g, "clearRect", "(IIII)V", 0, 0, vm::get_int(self, "width"), vm::get_int(self, "height"));
    if (vm::exception_pending()) return;
  }
  vm::call(self, "paint", "(Ljava/awt/Graphics;)V", g);
}

// A component without a peer drops the request.
void repaintArea(vm::Call &c) {
  if (HObject *peer = vm::get_ref(c.self(), "peer"))
    vm::call(peer, "pRepaint", "(IIII)V", c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3));
}

// Goes through the four-int repaint by name, so a subclass that overrides that one sees full
// repaints as well.
void repaintAll(vm::Call &c) {
  HObject *self = c.self();
  vm::call(self, "repaint", "(IIII)V", 0, 0, vm::get_int(self, "width"), vm::get_int(self, "height"));
}

}  // namespace

// The plain deliverEvent posts straight to the component itself; Container overrides it to look
// for the child under the point first.
void addComponentEventMethods(vm::ClassBuilder &component) {
  component.method("postEvent", kEventSig, postEvent)
      .method("deliverEvent", "(Ljava/awt/Event;)V",
              [](vm::Call &c) { vm::call(c.self(), "postEvent", kEventSig, c.ref_arg(0)); })
      .method("handleEvent", kEventSig, handleEvent)
      .method("mouseEnter", kMouseSig, notTaken)
      .method("mouseExit", kMouseSig, notTaken)
      .method("mouseMove", kMouseSig, notTaken)
      .method("mouseDown", kMouseSig, notTaken)
      .method("mouseDrag", kMouseSig, notTaken)
      .method("mouseUp", kMouseSig, notTaken)
      .method("keyDown", kKeySig, notTaken)
      .method("keyUp", kKeySig, notTaken)
      .method("action", kArgSig, notTaken)
      .method("gotFocus", kArgSig, notTaken)
      .method("lostFocus", kArgSig, notTaken)
      .method("paint", "(Ljava/awt/Graphics;)V", [](vm::Call &) {})
      .method("update", "(Ljava/awt/Graphics;)V", update)
      .method("repaint", "()V", repaintAll)
      .method("repaint", "(IIII)V", repaintArea);
}

}  // namespace java::awt
