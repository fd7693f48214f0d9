// velk.awt.oryn.MFileDialogPeer: the peer of a FileDialog, the window
// system's standard file dialog. It extends the dialog peer (whose title
// request keeps the title in its record) but makes no window: pCreate
// builds the native record from the target's mode, title and file, and
// pShow runs the modal dialog, calling back handleSelected with the full
// path the person chose or handleCancel, on the toolkit's server thread,
// before pShow returns.
//
// Fields: those of MFramePeer (MComponentPeer's, then insets), always 0.
#include <string>

#include "kovai/vm.hpp"
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"
#include "velk/awt/oryn/MFramePeer.hpp"

namespace {

constexpr const char *kStringSig = "(Ljava/lang/String;)V";

void construct(vm::Call &c) {
  HObject *self = c.self();
  HObject *target = velk::awt::oryn::beginTopLevelPeer(c);
  if (target == nullptr) return;
  HObject *parent = vm::get_ref(target, "parent");
  HObject *parentPeer = parent != nullptr ? vm::get_ref(parent, "peer") : nullptr;
  vm::call(self, "pCreate", "(Ljava/lang/Object;ILjava/lang/String;Ljava/lang/String;)V", parentPeer,
           vm::get_int(target, "mode"), vm::get_ref(target, "title"), vm::get_ref(target, "file"));
  if (!vm::exception_pending())
    if (HObject *dir = vm::get_ref(target, "dir")) vm::call(self, "setDirectory", kStringSig, dir);
  if (vm::exception_pending()) velk::awt::oryn::abandonPeer(self, target);
}

// The chosen full path: the directory (up to its last separator, which it
// keeps) and the file name go into the target, and so into the record for
// the next showing.
void handleSelected(vm::Call &c) {
  HObject *target = vm::get_ref(c.self(), "target");
  if (target == nullptr || c.ref_arg(0) == nullptr) return;
  const std::string path = vm::to_std_string(c.ref_arg(0));
  const std::string::size_type cut = path.find_last_of("\\/");
  if (cut != std::string::npos) {
    vm::call(target, "setDirectory", kStringSig, vm::make_string(path.substr(0, cut + 1)));
    if (vm::exception_pending()) return;
  }
  vm::call(target, "setFile", kStringSig,
           vm::make_string(cut != std::string::npos ? path.substr(cut + 1) : path));
}

const vm::ClassRegistration fileDialogPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MFileDialogPeer")
      .extends("velk/awt/oryn/MDialogPeer")
      .constructor("(Ljava/awt/FileDialog;)V", construct)
      .native_method("pCreate", "(Ljava/lang/Object;ILjava/lang/String;Ljava/lang/String;)V")
      .native_method("pShow", "()V")
      .native_method("pHide", "()V")
      .native_method("setDirectory", kStringSig)
      .native_method("setFile", kStringSig)
      .method("handleSelected", kStringSig, handleSelected)
      // No file: the record keeps its name for the next showing.
      .method("handleCancel", "()V", [](vm::Call &c) {
        if (HObject *target = vm::get_ref(c.self(), "target")) vm::set_ref(target, "file", nullptr);
      });
});

}  // namespace
