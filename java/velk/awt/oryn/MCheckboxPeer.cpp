// velk.awt.oryn.MCheckboxPeer: the peer of a Checkbox, a QN check box or
// radio button. A click ("action" (Z)V with the control's new state) sets
// the Checkbox's state, through its group for a member of one, and is an
// ACTION_EVENT whose arg is that state as a java.lang.Boolean.
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

void configure(HObject *self, HObject *target) {
  if (vm::get_bool(target, "state")) vm::call(self, "setState", "(Z)V", true);
}

void action(vm::Call &c) {
  HObject *target = vm::get_ref(c.self(), "target");
  if (target == nullptr) return;
  const bool state = c.bool_arg(0);
  vm::call(target, "setState", "(Z)V", state);
  if (vm::exception_pending()) return;
  HObject *arg = vm::construct("java/lang/Boolean", "(Z)V", state);
  if (arg != nullptr) velk::awt::oryn::postAction(c.self(), arg);
}

const vm::ClassRegistration checkboxPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MCheckboxPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/Component;)V",
                   [](vm::Call &c) { velk::awt::oryn::constructControlPeer(c, configure); })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("setLabel", "(Ljava/lang/String;)V")
      .native_method("setState", "(Z)V")
      .native_method("setCheckboxGroup", "(Ljava/awt/CheckboxGroup;)V")
      .method("action", "(Z)V", action);
});

}  // namespace
