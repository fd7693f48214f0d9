#include "java/awt/ComponentState.hpp"

#include "java/awt/AwtSupport.hpp"
#include "velk/awt/oryn/OrynFontMetrics.hpp"

namespace java::awt {
namespace {

// Containers nest far less deeply than this; the limit only stops a walk
// over a damaged (cyclic) tree, which Container.add refuses to build.
constexpr int kMaxDepth = 10000;

HObject *peerOf(HObject *self) { return vm::get_ref(self, "peer"); }

// Calls the peer's method when the component has a peer.
template <class... A>
void toPeer(HObject *self, const char *name, const char *sig, A... args) {
  if (HObject *peer = peerOf(self)) vm::call(peer, name, sig, args...);
}

void setVisible(HObject *self, bool visible) {
  if (vm::get_bool(self, "visible") == visible) return;
  vm::set_bool(self, "visible", visible);
  toPeer(self, visible ? "pShow" : "pHide", kVoidSig);
  // Layouts leave hidden components out: the parent must lay out again.
  if (HObject *parent = vm::get_ref(self, "parent")) vm::call(parent, "invalidate", kVoidSig);
}

void setEnabled(HObject *self, bool enabled) {
  if (vm::get_bool(self, "enabled") == enabled) return;
  vm::set_bool(self, "enabled", enabled);
  toPeer(self, enabled ? "pEnable" : "pDisable", kVoidSig);
}

void reshape(vm::Call &c) {
  HObject *self = c.self();
  const Bounds old = boundsOf(self);
  const Bounds now{c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3)};
  const bool resized = old.width != now.width || old.height != now.height;
  if (!resized && old.x == now.x && old.y == now.y) return;
  vm::set_int(self, "x", now.x);
  vm::set_int(self, "y", now.y);
  vm::set_int(self, "width", now.width);
  vm::set_int(self, "height", now.height);
  toPeer(self, "pReshape", kReshapeSig, now.x, now.y, now.width, now.height);
  // A new size means a new layout inside, and (through invalidate) in the
  // containers above while they are valid.
  if (resized && !vm::exception_pending()) vm::call(self, "invalidate", kVoidSig);
}

// Sets a colour or font field and tells the peer; a null value clears the
// field, and the component inherits its parent's again.
void setAttribute(vm::Call &c, const char *field, const char *peerMethod, const char *peerSig) {
  HObject *self = c.self();
  HObject *value = c.ref_arg(0);
  vm::set_ref(self, field, value);
  if (value != nullptr) toPeer(self, peerMethod, peerSig, value);
}

void invalidate(vm::Call &c) {
  // Up the tree while the containers are valid: an invalid container has
  // had its own parents told already.
  HObject *self = c.self();
  vm::set_bool(self, "valid", false);
  HObject *parent = vm::get_ref(self, "parent");
  if (parent != nullptr && vm::get_bool(parent, "valid")) vm::call(parent, "invalidate", kVoidSig);
}

bool inside(HObject *self, int32_t x, int32_t y) {
  const Bounds b = boundsOf(self);
  return x >= 0 && y >= 0 && x < b.width && y < b.height;
}

// Visible with a peer, in a chain of such containers up to one without a
// parent (a top-level window).
bool isShowing(HObject *self) {
  for (int depth = 0; self != nullptr && depth < kMaxDepth; ++depth) {
    if (!vm::get_bool(self, "visible") || peerOf(self) == nullptr) return false;
    self = vm::get_ref(self, "parent");
  }
  return true;
}

}  // namespace

HObject *inheritedAttribute(HObject *component, const char *field) {
  for (int depth = 0; component != nullptr && depth < kMaxDepth; ++depth) {
    if (HObject *value = vm::get_ref(component, field)) return value;
    component = vm::get_ref(component, "parent");
  }
  return nullptr;
}

void addComponentStateMethods(vm::ClassBuilder &component) {
  component
      .method("getParent", "()Ljava/awt/Container;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "parent"); })
      .method("getPeer", "()Ljava/awt/peer/ComponentPeer;", [](vm::Call &c) { return peerOf(c.self()); })
      .method("isValid", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "valid"); })
      .method("isVisible", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "visible"); })
      .method("isEnabled", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "enabled"); })
      .method("isShowing", "()Z", [](vm::Call &c) { return isShowing(c.self()); })
      .method("location", "()Ljava/awt/Point;",
              [](vm::Call &c) {
                const Bounds b = boundsOf(c.self());
                return newPoint(b.x, b.y);
              })
      .method("size", kDimensionResultSig,
              [](vm::Call &c) {
                const Bounds b = boundsOf(c.self());
                return newDimension(b.width, b.height);
              })
      .method("bounds", "()Ljava/awt/Rectangle;",
              [](vm::Call &c) {
                const Bounds b = boundsOf(c.self());
                return newRectangle(b.x, b.y, b.width, b.height);
              })
      .method("enable", kVoidSig, [](vm::Call &c) { setEnabled(c.self(), true); })
      .method("disable", kVoidSig, [](vm::Call &c) { setEnabled(c.self(), false); })
      .method("enable", "(Z)V",
              [](vm::Call &c) { vm::call(c.self(), c.bool_arg(0) ? "enable" : "disable", kVoidSig); })
      .method("show", kVoidSig, [](vm::Call &c) { setVisible(c.self(), true); })
      .method("hide", kVoidSig, [](vm::Call &c) { setVisible(c.self(), false); })
      .method("show", "(Z)V",
              [](vm::Call &c) { vm::call(c.self(), c.bool_arg(0) ? "show" : "hide", kVoidSig); })
      .method("getForeground", "()Ljava/awt/Color;",
              [](vm::Call &c) { return inheritedAttribute(c.self(), "foreground"); })
      .method("getBackground", "()Ljava/awt/Color;",
              [](vm::Call &c) { return inheritedAttribute(c.self(), "background"); })
      .method("getFont", "()Ljava/awt/Font;",
              [](vm::Call &c) { return inheritedAttribute(c.self(), "font"); })
      .method("setForeground", "(Ljava/awt/Color;)V",
              [](vm::Call &c) { setAttribute(c, "foreground", "setForeground", "(Ljava/awt/Color;)V"); })
      .method("setBackground", "(Ljava/awt/Color;)V",
              [](vm::Call &c) { setAttribute(c, "background", "setBackground", "(Ljava/awt/Color;)V"); })
      .method("setFont", "(Ljava/awt/Font;)V",
              [](vm::Call &c) { setAttribute(c, "font", "setFont", "(Ljava/awt/Font;)V"); })
      .method("reshape", kReshapeSig, reshape)
      .method("move", "(II)V",
              [](vm::Call &c) {
                const Bounds b = boundsOf(c.self());
                vm::call(c.self(), "reshape", kReshapeSig, c.int_arg(0), c.int_arg(1), b.width, b.height);
              })
      .method("resize", "(II)V",
              [](vm::Call &c) {
                const Bounds b = boundsOf(c.self());
                vm::call(c.self(), "reshape", kReshapeSig, b.x, b.y, c.int_arg(0), c.int_arg(1));
              })
      .method("resize", "(Ljava/awt/Dimension;)V",
              [](vm::Call &c) {
                if (c.ref_arg(0) == nullptr) {
                  vm::throw_exception("java/lang/NullPointerException");
                  return;
                }
                const Size d = sizeOf(c.ref_arg(0));
                vm::call(c.self(), "resize", "(II)V", d.width, d.height);
              })
      // A plain component is as large as it was made.
      .method("preferredSize", kDimensionResultSig,
              [](vm::Call &c) { return vm::call(c.self(), "size", kDimensionResultSig).as_ref(); })
      .method("minimumSize", kDimensionResultSig,
              [](vm::Call &c) { return vm::call(c.self(), "size", kDimensionResultSig).as_ref(); })
      .method("layout", kVoidSig, [](vm::Call &) {})
      .method("validate", kVoidSig, [](vm::Call &c) { vm::set_bool(c.self(), "valid", true); })
      .method("invalidate", kVoidSig, invalidate)
      .method("getGraphics", "()Ljava/awt/Graphics;",
              [](vm::Call &c) -> HObject * {
                HObject *peer = peerOf(c.self());
                return peer != nullptr ? vm::call(peer, "getGraphics", "()Ljava/awt/Graphics;").as_ref()
                                       : nullptr;
              })
      .method("getFontMetrics", "(Ljava/awt/Font;)Ljava/awt/FontMetrics;",
              [](vm::Call &c) { return velk::awt::oryn::fontMetricsFor(c.ref_arg(0)); })
      .method("paintAll", kGraphicsArgSig,
              [](vm::Call &c) { vm::call(c.self(), "paint", kGraphicsArgSig, c.ref_arg(0)); })
      // The delay is not kept: the request goes to the native side at once,
      // which merges the repaints of one component that are still waiting.
      .method("repaint", "(J)V", [](vm::Call &c) { vm::call(c.self(), "repaint", kVoidSig); })
      .method("repaint", "(JIIII)V",
              [](vm::Call &c) {
                vm::call(c.self(), "repaint", kReshapeSig, c.int_arg(1), c.int_arg(2), c.int_arg(3),
                         c.int_arg(4));
              })
      .method("inside", "(II)Z", [](vm::Call &c) { return inside(c.self(), c.int_arg(0), c.int_arg(1)); })
      .method("locate", "(II)Ljava/awt/Component;",
              [](vm::Call &c) { return inside(c.self(), c.int_arg(0), c.int_arg(1)) ? c.self() : nullptr; })
      .method("requestFocus", kVoidSig, [](vm::Call &c) { toPeer(c.self(), "requestFocus", kVoidSig); })
      .method("nextFocus", kVoidSig, [](vm::Call &c) { toPeer(c.self(), "nextFocus", kVoidSig); })
      // A component gets its peer in the addNotify of its own class; here
      // only what every component does then: lay out again.
      .method("addNotify", kVoidSig, [](vm::Call &c) { vm::call(c.self(), "invalidate", kVoidSig); })
      .method("removeNotify", kVoidSig, [](vm::Call &c) {
        HObject *self = c.self();
        if (HObject *peer = peerOf(self)) {
          vm::call(peer, "pDispose", kVoidSig);
          vm::set_ref(self, "peer", nullptr);
        }
      });
}

}  // namespace java::awt
