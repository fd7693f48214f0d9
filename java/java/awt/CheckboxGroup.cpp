// java.awt.CheckboxGroup: of the check boxes that name it as their group,
// at most one is on. Selecting one clears the one before it.
//
// Fields: currentChoice (Ljava/awt/Checkbox;).
#include "kovai/vm.hpp"

namespace {

constexpr const char *kCheckboxSig = "(Ljava/awt/Checkbox;)V";

void setCurrent(vm::Call &c) {
  HObject *self = c.self();
  HObject *box = c.ref_arg(0);
  // A box of another group is not ours to select.
  if (box != nullptr && vm::get_ref(box, "group") != self) return;
  HObject *old = vm::get_ref(self, "currentChoice");
  vm::set_ref(self, "currentChoice", box);
  if (old != nullptr && old != box) vm::call(old, "setState", "(Z)V", false);
  if (box != nullptr && !vm::get_bool(box, "state") && !vm::exception_pending())
    vm::call(box, "setState", "(Z)V", true);
}

const vm::ClassRegistration checkboxGroupClass([] {
  return vm::ClassBuilder("java/awt/CheckboxGroup")
      .field("currentChoice", "Ljava/awt/Checkbox;")
      .constructor("()V", [](vm::Call &) {})
      .method("getCurrent", "()Ljava/awt/Checkbox;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "currentChoice"); })
      .method("setCurrent", kCheckboxSig, setCurrent);
});

}  // namespace
