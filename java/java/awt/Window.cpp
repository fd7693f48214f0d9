// java.awt.Window: a top-level container, hidden until shown, laid out in a
// BorderLayout. Showing it makes its peer (and its children's) first and
// lays it out; disposing of it hides it and releases the peers.
//
// Fields after Container's: warningString (Ljava/lang/String;), the text a
// top-level peer shows along its bottom edge when it is not null.
#include "java/awt/AwtSupport.hpp"
#include "java/awt/Toolkit.hpp"

namespace {

using namespace java::awt;

constexpr const char *kWindowPeerClass = "velk/awt/oryn/MWindowPeer";

void setUp(vm::Call &c) {
  c.call_super("<init>", kVoidSig);
  if (vm::exception_pending()) return;
  vm::set_bool(c.self(), "visible", false);
  HObject *layout = vm::construct("java/awt/BorderLayout", "()V");
  if (layout != nullptr) vm::call(c.self(), "setLayout", "(Ljava/awt/LayoutManager;)V", layout);
}

void ensurePeer(HObject *self) {
  if (vm::get_ref(self, "peer") == nullptr) vm::call(self, "addNotify", kVoidSig);
}

const vm::ClassRegistration windowClass([] {
  return vm::ClassBuilder("java/awt/Window")
      .extends(kContainerClass)
      .field("warningString", "Ljava/lang/String;")
      .constructor("()V", setUp)
      // A window owned by a frame: the frame is its parent.
      .constructor("(Ljava/awt/Frame;)V",
                   [](vm::Call &c) {
                     setUp(c);
                     vm::set_ref(c.self(), "parent", c.ref_arg(0));
                   })
      .method("getWarningString", "()Ljava/lang/String;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "warningString"); })
      // Subclasses (Frame) make their own peer before calling this; a plain
      // window gets the window peer when the toolkit has one.
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                if (vm::get_ref(self, "peer") == nullptr && vm::find_class(kWindowPeerClass) != nullptr) {
                  if (defaultToolkit() == nullptr) return;
                  vm::construct(kWindowPeerClass, "(Ljava/awt/Window;)V", self);
                  if (vm::exception_pending()) {
                    vm::set_ref(self, "peer", nullptr);
                    return;
                  }
                }
                c.call_super("addNotify", kVoidSig);
              })
      // Sized to what the layout prefers, then laid out.
      .method("pack", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                ensurePeer(self);
                if (vm::exception_pending()) return;
                const Size d = preferredSizeOf(self);
                vm::call(self, "resize", "(II)V", d.width, d.height);
                if (!vm::exception_pending()) vm::call(self, "validate", kVoidSig);
              })
      .method("show", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                ensurePeer(self);
                if (vm::exception_pending()) return;
                vm::call(self, "validate", kVoidSig);
                if (vm::exception_pending()) return;
                if (vm::get_bool(self, "visible"))
                  vm::call(self, "toFront", kVoidSig);
                else
                  c.call_super("show", kVoidSig);
              })
      .method("dispose", kVoidSig,
              [](vm::Call &c) {
                vm::call(c.self(), "hide", kVoidSig);
                vm::call(c.self(), "removeNotify", kVoidSig);
              })
      // Showing a top-level peer again activates it, which brings it forward.
      .method("toFront", kVoidSig,
              [](vm::Call &c) {
                if (HObject *peer = vm::get_ref(c.self(), "peer")) vm::call(peer, "pShow", kVoidSig);
              })
      .method("toBack", kVoidSig, [](vm::Call &) {});
});

}  // namespace
