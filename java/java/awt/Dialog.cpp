// java.awt.Dialog: a top-level window with a title bar, owned by a frame
// (its parent), laid out in a BorderLayout; its peer is
// velk.awt.oryn.MDialogPeer. A modal dialog disables its frame while it is
// shown; show() returns at once, as the AWT of this toolkit always has.
//
// Fields after Window's: title (Ljava/lang/String;), resizable (Z), modal (Z).
#include "java/awt/Controls.hpp"
#include "java/awt/Toolkit.hpp"
#include "java/awt/TopLevel.hpp"

namespace {

using namespace java::awt;

void setUp(vm::Call &c, HObject *frame, HObject *title, bool modal) {
  c.call_super("<init>", "(Ljava/awt/Frame;)V", frame);
  if (vm::exception_pending()) return;
  setUpTitle(c.self(), title);
  vm::set_bool(c.self(), "modal", modal);
}

const vm::ClassRegistration dialogClass([] {
  vm::ClassBuilder b("java/awt/Dialog");
  b.extends("java/awt/Window")
      .field("title", "Ljava/lang/String;")
      .field("resizable", "Z")
      .field("modal", "Z")
      .constructor("(Ljava/awt/Frame;Z)V",
                   [](vm::Call &c) { setUp(c, c.ref_arg(0), nullptr, c.bool_arg(1)); })
      .constructor("(Ljava/awt/Frame;Ljava/lang/String;Z)V",
                   [](vm::Call &c) { setUp(c, c.ref_arg(0), c.ref_arg(1), c.bool_arg(2)); })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                if (vm::get_ref(self, "peer") == nullptr) {
                  if (defaultToolkit() == nullptr) return;
                  vm::construct("velk/awt/oryn/MDialogPeer", "(Ljava/awt/Dialog;)V", self);
                  if (vm::exception_pending()) {
                    vm::set_ref(self, "peer", nullptr);
                    return;
                  }
                }
                c.call_super("addNotify", kVoidSig);
              })
      .method("isModal", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "modal"); });
  addTitleMethods(b);
  return b;
});

}  // namespace
