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
      .method("setMenuBar", "(Ljava/awt/MenuBar;)V",
              [](vm::Call &c) {
                vm::set_ref(c.self(), "menuBar", c.ref_arg(0));
                if (c.ref_arg(0) != nullptr)
                  toPeer(c.self(), "setMenuBar", "(Ljava/awt/MenuBar;)V", c.ref_arg(0));
              })
      .method("getIconImage", "()Ljava/awt/Image;", [](vm::Call &c) { return vm::get_ref(c.self(), "icon"); })
      // The native side has no frame icons of Java's: the image is kept only.
      .method("setIconImage", "(Ljava/awt/Image;)V",
              [](vm::Call &c) { vm::set_ref(c.self(), "icon", c.ref_arg(0)); });
  addTitleMethods(b);
  return b;
});

}  // namespace
