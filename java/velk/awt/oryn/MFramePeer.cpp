// velk.awt.oryn.MFramePeer: the peer of a Frame, a QN standard frame window
// with an inner canvas that holds the frame's components.
//
// The inner canvas reports its events in its own (client) coordinates;
// Java gives a frame's events and graphics in frame coordinates, whose
// origin is the outer corner of the frame. The peer therefore moves the
// points of the mouse and exposure callbacks by the insets before they
// become AWT events. Key callbacks keep their point: a key may reach the
// frame window itself, whose reports are in frame coordinates already, or
// its canvas, and the callback does not say which. Moves, resizes and
// minimising are the frame's own callbacks.
//
// Fields after MComponentPeer's: insets (java.awt.Insets), which the native
// side keeps up to date whenever the frame changes size.
#include "velk/awt/oryn/MFramePeer.hpp"

#include "java/awt/EventIds.hpp"
#include "kovai/vm.hpp"
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

namespace ev = java::awt::event;

constexpr const char *kFrameSig = "(Ljava/awt/Frame;)V";

struct Origin {
  int32_t left = 0;
  int32_t top = 0;
};

// Where the client area starts in frame coordinates.
Origin clientOrigin(HObject *peer) {
  HObject *insets = vm::get_ref(peer, "insets");
  if (insets == nullptr) return {};
  return {vm::get_int(insets, "left"), vm::get_int(insets, "top")};
}

void post(HObject *peer, int32_t id, int32_t x, int32_t y) {
  HObject *target = vm::get_ref(peer, "target");
  if (target == nullptr) return;
  HObject *e = vm::construct(ev::kEventClass, ev::kEventConstructor, target, vm::JLong{0}, id, x, y, 0, 0,
                             static_cast<HObject *>(nullptr));
  if (e != nullptr) vm::call(target, "postEvent", "(Ljava/awt/Event;)Z", e);
}

// The inherited callbacks with the point moved into frame coordinates:
// (JIIIII)V and (JIIII)V are when, data, x, y, ...
void withFrameCoordinates5(vm::Call &c, const char *name) {
  const Origin o = clientOrigin(c.self());
  c.call_super(name, "(JIIIII)V", vm::JLong{c.long_arg(0)}, c.words()[2], c.int_arg(2) + o.left,
               c.int_arg(3) + o.top, c.int_arg(4), c.int_arg(5));
}

void withFrameCoordinates4(vm::Call &c, const char *name) {
  const Origin o = clientOrigin(c.self());
  c.call_super(name, "(JIIII)V", vm::JLong{c.long_arg(0)}, c.words()[2], c.int_arg(2) + o.left,
               c.int_arg(3) + o.top, c.int_arg(4));
}

// What the frame peer sets up after creation, from the Frame's fields.
void configureFrame(HObject *self, HObject *target) {
  if (HObject *title = vm::get_ref(target, "title"))
    vm::call(self, "pSetTitle", "(Ljava/lang/String;)V", title);
  vm::call(self, "setResizable", "(Z)V", vm::get_bool(target, "resizable"));
  if (const int32_t cursor = vm::get_int(target, "cursorType"); cursor != 0)
    vm::call(self, "setCursor", "(I)V", cursor);
  if (HObject *menuBar = vm::get_ref(target, "menuBar")) {
    vm::call(menuBar, "addNotify", "()V");
    if (!vm::exception_pending()) vm::call(self, "setMenuBar", "(Ljava/awt/MenuBar;)V", menuBar);
  }
}

}  // namespace

namespace velk::awt::oryn {

HObject *beginTopLevelPeer(vm::Call &c) {
  HObject *self = c.self();
  HObject *target = c.ref_arg(0);
  c.call_super("<init>", "(Ljava/awt/Component;)V", target);
  if (vm::exception_pending()) return nullptr;
  HObject *insets = vm::construct("java/awt/Insets", "(IIII)V", 0, 0, 0, 0);
  if (insets == nullptr) return nullptr;
  vm::set_ref(self, "insets", insets);
  if (target == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return nullptr;
  }
  // The callbacks find the peer through the target, so it is set before
  // the window exists.
  vm::set_ref(target, "peer", self);
  return target;
}

void constructTopLevelPeer(vm::Call &c, void (*configure)(HObject *self, HObject *target)) {
  HObject *self = c.self();
  HObject *target = beginTopLevelPeer(c);
  if (target == nullptr) return;
  HObject *insets = vm::get_ref(self, "insets");
  vm::call(self, "initialize", "()V");
  if (!vm::exception_pending()) vm::call(self, "setInsets", "(Ljava/awt/Insets;)V", insets);
  if (configure != nullptr && !vm::exception_pending()) configure(self, target);
  if (vm::exception_pending()) abandonPeer(self, target);
}

}  // namespace velk::awt::oryn

namespace {

const vm::ClassRegistration framePeerClass([] {
  vm::ClassBuilder b("velk/awt/oryn/MFramePeer");
  b.extends("velk/awt/oryn/MComponentPeer")
      .field("insets", "Ljava/awt/Insets;")
      .constructor(kFrameSig, [](vm::Call &c) { velk::awt::oryn::constructTopLevelPeer(c, configureFrame); })
      // For the peers built on this one (dialogs, plain windows).
      .constructor("(Ljava/awt/Component;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/awt/Component;)V", c.ref_arg(0)); })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("pSetTitle", "(Ljava/lang/String;)V")
      .native_method("pSetIconImage", "(Lvelk/awt/image/ImageRepresentation;)V")
      .native_method("setInsets", "(Ljava/awt/Insets;)V")
      .native_method("setResizable", "(Z)V")
      .native_method("setMenuBar", "(Ljava/awt/MenuBar;)V")
      .native_method("setCursor", "(I)V")
      .method("insets", "()Ljava/awt/Insets;", [](vm::Call &c) { return vm::get_ref(c.self(), "insets"); })
      // The native side has written the new position into the target.
      .method("handleMoved", "(II)V",
              [](vm::Call &c) { post(c.self(), ev::WINDOW_MOVED, c.int_arg(0), c.int_arg(1)); })
      // ... and the new size and insets: lay the frame out again.
      .method("handleResize", "(II)V",
              [](vm::Call &c) {
                HObject *target = vm::get_ref(c.self(), "target");
                if (target == nullptr) return;
                vm::call(target, "invalidate", "()V");
                if (!vm::exception_pending()) vm::call(target, "validate", "()V");
              })
      .method("handleIconify", "()V", [](vm::Call &c) { post(c.self(), ev::WINDOW_ICONIFY, 0, 0); })
      .method("handleDeiconify", "()V", [](vm::Call &c) { post(c.self(), ev::WINDOW_DEICONIFY, 0, 0); })
      .method("handleExpose", "(IIII)V",
              [](vm::Call &c) {
                const Origin o = clientOrigin(c.self());
                c.call_super("handleExpose", "(IIII)V", c.int_arg(0) + o.left, c.int_arg(1) + o.top,
                             c.int_arg(2), c.int_arg(3));
              })
      .method("handleMouseEnter", "(JII)V",
              [](vm::Call &c) {
                const Origin o = clientOrigin(c.self());
                c.call_super("handleMouseEnter", "(JII)V", vm::JLong{c.long_arg(0)}, c.int_arg(1) + o.left,
                             c.int_arg(2) + o.top);
              })
      .method("handleMouseExit", "(JII)V", [](vm::Call &c) {
        const Origin o = clientOrigin(c.self());
        c.call_super("handleMouseExit", "(JII)V", vm::JLong{c.long_arg(0)}, c.int_arg(1) + o.left,
                     c.int_arg(2) + o.top);
      });
  b.method("handleMouseDown", "(JIIIII)V", [](vm::Call &c) { withFrameCoordinates5(c, "handleMouseDown"); });
  for (const char *name : {"handleMouseUp", "handleMouseMoved", "handleMouseDrag"})
    b.method(name, "(JIIII)V", [name](vm::Call &c) { withFrameCoordinates4(c, name); });
  return b;
});

}  // namespace
