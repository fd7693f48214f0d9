// The façade's file dialog: a handle over java.awt.FileDialog.
#include "facade/internal.hpp"

namespace awt {

namespace {

// Creates a java.awt.FileDialog in the VM and steers it through obj_. Setters go through the Java
// methods, while title, directory and file are read straight from the object's fields and so show
// what it holds at that moment.
constexpr const char *kStringSig = "(Ljava/lang/String;)V";

// Null becomes nullopt, which keeps a field that is not set apart from an empty string.
std::optional<std::string> stringField(HObject *obj, const char *field) {
  HObject *s = vm::get_ref(obj, field);
  if (s == nullptr) return std::nullopt;
  return vm::to_std_string(s);
}

}  // namespace

// The enum's number is handed over as Java's int mode, so Mode must keep Java's values, LOAD 0 and
// SAVE 1.
FileDialog::FileDialog(const Frame &owner, std::string_view title, Mode mode)
    : Component(detail::construct("java/awt/FileDialog", "(Ljava/awt/Frame;Ljava/lang/String;I)V",
                                  owner.handle(), vm::make_string(title), static_cast<int32_t>(mode))) {}

FileDialog::Mode FileDialog::mode() const {
  return vm::call(obj_, "getMode", "()I").as_int() == 0 ? Mode::Load : Mode::Save;
}
std::string FileDialog::title() const { return vm::to_std_string(vm::get_ref(obj_, "title")); }
void FileDialog::set_title(std::string_view title) {
  detail::call(obj_, "setTitle", kStringSig, vm::make_string(title));
}
std::optional<std::string> FileDialog::directory() const { return stringField(obj_, "dir"); }
void FileDialog::set_directory(std::string_view directory) {
  detail::call(obj_, "setDirectory", kStringSig, vm::make_string(directory));
}
std::optional<std::string> FileDialog::file() const { return stringField(obj_, "file"); }
void FileDialog::set_file(std::string_view file) {
  detail::call(obj_, "setFile", kStringSig, vm::make_string(file));
}
Status FileDialog::show() { return detail::with_peers(obj_, "show", "FileDialog.show"); }
void FileDialog::dispose() { detail::call(obj_, "dispose", "()V"); }

}  // namespace awt
