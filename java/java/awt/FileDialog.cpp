// java.awt.FileDialog: a modal dialog in which the person chooses a file to
// load or a name to save under; its peer (velk.awt.oryn.MFileDialogPeer,
// made by the toolkit's createFileDialog) shows the window system's file
// dialog. show() returns once the person has chosen or cancelled: getFile()
// then gives the name chosen (null after a cancel) and getDirectory() its
// directory, ending in a separator. A show() while the dialog is already up
// (from another thread) does nothing and returns at once. Titles and names
// of any length are kept; the dialog starts from the directory and name cut
// to the window system's full file name (259 characters), and a longer
// name typed into it is refused there.
//
// Fields after Dialog's: mode (I), dir (Ljava/lang/String;), file
// (Ljava/lang/String;).
#include "java/awt/FileDialog.hpp"

#include "java/awt/AwtSupport.hpp"
#include "java/awt/Controls.hpp"
#include "java/awt/Toolkit.hpp"

namespace {

using namespace java::awt;

constexpr const char *kStringSig = "(Ljava/lang/String;)V";

void setUp(vm::Call &c, HObject *parent, HObject *title, int32_t mode) {
  if (mode != file_dialog::LOAD && mode != file_dialog::SAVE) {
    vm::throw_exception("java/lang/IllegalArgumentException", "illegal file dialog mode");
    return;
  }
  c.call_super("<init>", "(Ljava/awt/Frame;Ljava/lang/String;Z)V", parent, title, true);
  if (vm::exception_pending()) return;
  vm::set_int(c.self(), "mode", mode);
}

void addNotify(vm::Call &c) {
  HObject *self = c.self();
  if (vm::get_ref(self, "peer") == nullptr) {
    HObject *toolkit = defaultToolkit();
    if (toolkit == nullptr) return;
    // The dialog is owned by its frame's window, which must exist first.
    HObject *parent = vm::get_ref(self, "parent");
    if (parent != nullptr && vm::get_ref(parent, "peer") == nullptr) vm::call(parent, "addNotify", kVoidSig);
    if (vm::exception_pending()) return;
    vm::call(toolkit, "createFileDialog", "(Ljava/awt/FileDialog;)Ljava/awt/peer/FileDialogPeer;", self);
    if (vm::exception_pending()) {
      vm::set_ref(self, "peer", nullptr);
      return;
    }
  }
  c.call_super("addNotify", kVoidSig);
}

void show(vm::Call &c) {
  HObject *self = c.self();
  if (vm::get_ref(self, "peer") == nullptr) vm::call(self, "addNotify", kVoidSig);
  HObject *peer = vm::get_ref(self, "peer");
  if (vm::exception_pending() || peer == nullptr) return;
  {
    vm::Synchronized lock(self);
    if (vm::get_bool(self, "visible")) return;
    vm::set_bool(self, "visible", true);
  }
  // Returns when the dialog has closed and the peer has been told the outcome.
  vm::call(peer, "pShow", kVoidSig);
  vm::Synchronized lock(self);
  vm::set_bool(self, "visible", false);
}

const vm::ClassRegistration fileDialogClass([] {
  return vm::ClassBuilder("java/awt/FileDialog")
      .extends("java/awt/Dialog")
      .field("mode", "I")
      .field("dir", "Ljava/lang/String;")
      .field("file", "Ljava/lang/String;")
      .constructor("(Ljava/awt/Frame;Ljava/lang/String;)V",
                   [](vm::Call &c) { setUp(c, c.ref_arg(0), c.ref_arg(1), file_dialog::LOAD); })
      .constructor("(Ljava/awt/Frame;Ljava/lang/String;I)V",
                   [](vm::Call &c) { setUp(c, c.ref_arg(0), c.ref_arg(1), c.int_arg(2)); })
      .method("getMode", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "mode"); })
      .method("getDirectory", "()Ljava/lang/String;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "dir"); })
      .method("setDirectory", kStringSig,
              [](vm::Call &c) {
                vm::set_ref(c.self(), "dir", c.ref_arg(0));
                toPeer(c.self(), "setDirectory", kStringSig, c.ref_arg(0));
              })
      .method("getFile", "()Ljava/lang/String;", [](vm::Call &c) { return vm::get_ref(c.self(), "file"); })
      .method("setFile", kStringSig,
              [](vm::Call &c) {
                vm::set_ref(c.self(), "file", c.ref_arg(0));
                toPeer(c.self(), "setFile", kStringSig, c.ref_arg(0));
              })
      .method("addNotify", kVoidSig, addNotify)
      .method("show", kVoidSig, show);
});

}  // namespace
