// java.awt.Frame: a top-level window with a title bar and a border, laid
// out in a BorderLayout; its peer is velk.awt.oryn.MFramePeer.
//
// Fields after Window's: title (Ljava/lang/String;, null for the system's
// default title), icon, menuBar, resizable (Z), cursorType (I, one of the
// cursor constants below).
#include "java/awt/AwtSupport.hpp"
#include "java/awt/Controls.hpp"
#include "java/awt/Toolkit.hpp"
#include "java/awt/TopLevel.hpp"

namespace {

using namespace java::awt;

constexpr const char *kFramePeerClass = "velk/awt/oryn/MFramePeer";

void setUp(vm::Call &c, HObject *title) {
  c.call_super("<init>", kVoidSig);
  if (vm::exception_pending()) return;
  setUpTitle(c.self(), title);
}

// A menu bar taken from its old frame; the one it replaces loses its peers.
// With a peer, the new bar gets its peers and is attached.
void setMenuBar(vm::Call &c) {
  HObject *self = c.self();
  HObject *mb = c.ref_arg(0);
  HObject *old = vm::get_ref(self, "menuBar");
  if (old == mb) return;
  if (mb != nullptr)
    if (HObject *owner = vm::get_ref(mb, "parent"); owner != nullptr && owner != self)
      vm::call(owner, "remove", "(Ljava/awt/MenuComponent;)V", mb);
  if (old != nullptr) vm::call(self, "remove", "(Ljava/awt/MenuComponent;)V", old);
  if (vm::exception_pending()) return;
  vm::set_ref(self, "menuBar", mb);
  if (mb == nullptr) return;
  vm::set_ref(mb, "parent", self);
  if (vm::get_ref(self, "peer") == nullptr) return;
  vm::call(mb, "addNotify", kVoidSig);
  if (!vm::exception_pending()) toPeer(self, "setMenuBar", "(Ljava/awt/MenuBar;)V", mb);
}

const vm::ClassRegistration frameClass([] {
  vm::ClassBuilder b("java/awt/Frame");
  b.extends("java/awt/Window")
      .field("title", "Ljava/lang/String;")
      .field("icon", "Ljava/awt/Image;")
      .field("menuBar", "Ljava/awt/MenuBar;")
      .field("resizable", "Z")
      .field("cursorType", "I")
      .constructor("()V", [](vm::Call &c) { setUp(c, nullptr); })
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { setUp(c, c.ref_arg(0)); })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                if (vm::get_ref(self, "peer") == nullptr) {
                  if (defaultToolkit() == nullptr) return;
                  // The peer's constructor sets this frame's peer field.
                  vm::construct(kFramePeerClass, "(Ljava/awt/Frame;)V", self);
                  if (vm::exception_pending()) return;
                }
                c.call_super("addNotify", kVoidSig);
              })
      .method("getCursorType", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "cursorType"); })
      .method("setCursor", "(I)V",
              [](vm::Call &c) {
                vm::set_int(c.self(), "cursorType", c.int_arg(0));
                toPeer(c.self(), "setCursor", "(I)V", c.int_arg(0));
              })
      .method("getMenuBar", "()Ljava/awt/MenuBar;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "menuBar"); })
      .method("setMenuBar", "(Ljava/awt/MenuBar;)V", setMenuBar)
      .method("remove", "(Ljava/awt/MenuComponent;)V",
              [](vm::Call &c) {
                if (c.ref_arg(0) == nullptr || c.ref_arg(0) != vm::get_ref(c.self(), "menuBar")) return;
                vm::call(c.ref_arg(0), "removeNotify", kVoidSig);
                vm::set_ref(c.ref_arg(0), "parent", nullptr);
                vm::set_ref(c.self(), "menuBar", nullptr);
              })
      .method("removeNotify", kVoidSig,
              [](vm::Call &c) {
                if (HObject *mb = vm::get_ref(c.self(), "menuBar")) vm::call(mb, "removeNotify", kVoidSig);
                c.call_super("removeNotify", kVoidSig);
              })
      .method("getIconImage", "()Ljava/awt/Image;", [](vm::Call &c) { return vm::get_ref(c.self(), "icon"); })
      // The native side has no frame icons of Java's: the image is kept only.
      .method("setIconImage", "(Ljava/awt/Image;)V",
              [](vm::Call &c) { vm::set_ref(c.self(), "icon", c.ref_arg(0)); });
  addTitleMethods(b);
  return b;
});

}  // namespace
