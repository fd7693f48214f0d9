// java.awt.Checkbox: a check box with a label and a state, or a radio button
// when it belongs to a CheckboxGroup. A click is an ACTION_EVENT whose arg
// is the new state (java.lang.Boolean); selecting a member of a group clears
// the others. Its peer is velk.awt.oryn.MCheckboxPeer.
//
// Fields after Component's: label (Ljava/lang/String;), state (Z), group
// (Ljava/awt/CheckboxGroup;).
#include <algorithm>

#include "java/awt/Controls.hpp"

namespace {

using namespace java::awt;

constexpr int32_t kIndicator = 13;  // the square or circle
constexpr int32_t kGap = 4;
constexpr const char *kGroupSig = "(Ljava/awt/CheckboxGroup;)V";
constexpr const char *kSetCurrentSig = "(Ljava/awt/Checkbox;)V";

HObject *preferred(vm::Call &c) {
  const Size t = textSize(c.self(), vm::get_ref(c.self(), "label"));
  return newDimension(1 + kIndicator + kGap + t.width + 2 * kGap, std::max(kIndicator, t.height) + kGap);
}

// The state as the box shows it, and its group told when it became the one.
void setState(HObject *self, bool state) {
  vm::set_bool(self, "state", state);
  toPeer(self, "setState", "(Z)V", state);
  HObject *group = vm::get_ref(self, "group");
  if (group == nullptr || vm::exception_pending()) return;
  if (state)
    vm::call(group, "setCurrent", kSetCurrentSig, self);
  else if (vm::get_ref(group, "currentChoice") == self)
    vm::set_ref(group, "currentChoice", nullptr);  // the group has none on now
}

enum class InitialState { Off, On };

void setUp(vm::Call &c, HObject *label, HObject *group, InitialState state) {
  c.call_super("<init>", kVoidSig);
  if (vm::exception_pending()) return;
  HObject *self = c.self();
  vm::set_ref(self, "label", label);
  vm::set_ref(self, "group", group);
  if (state == InitialState::On) setState(self, true);
}

// A group it leaves forgets it; the group it joins takes it as the one
// when it is set.
void setGroup(HObject *self, HObject *group) {
  HObject *old = vm::get_ref(self, "group");
  if (old == group) return;
  if (old != nullptr && vm::get_ref(old, "currentChoice") == self) vm::set_ref(old, "currentChoice", nullptr);
  vm::set_ref(self, "group", group);
  toPeer(self, "setCheckboxGroup", kGroupSig, group);
  if (group != nullptr && vm::get_bool(self, "state") && !vm::exception_pending())
    vm::call(group, "setCurrent", kSetCurrentSig, self);
}

const vm::ClassRegistration checkboxClass([] {
  vm::ClassBuilder b("java/awt/Checkbox");
  b.extends(kComponentClass)
      .field("label", "Ljava/lang/String;")
      .field("state", "Z")
      .field("group", "Ljava/awt/CheckboxGroup;")
      .constructor("()V", [](vm::Call &c) { setUp(c, nullptr, nullptr, InitialState::Off); })
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) { setUp(c, c.ref_arg(0), nullptr, InitialState::Off); })
      .constructor("(Ljava/lang/String;Ljava/awt/CheckboxGroup;Z)V",
                   [](vm::Call &c) {
                     setUp(c, c.ref_arg(0), c.ref_arg(1),
                           c.bool_arg(2) ? InitialState::On : InitialState::Off);
                   })
      .method("getState", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "state"); })
      .method("setState", "(Z)V", [](vm::Call &c) { setState(c.self(), c.bool_arg(0)); })
      .method("getCheckboxGroup", "()Ljava/awt/CheckboxGroup;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "group"); })
      .method("setCheckboxGroup", kGroupSig, [](vm::Call &c) { setGroup(c.self(), c.ref_arg(0)); })
      .method("addNotify", kVoidSig, [](vm::Call &c) { addControlPeer(c, "velk/awt/oryn/MCheckboxPeer"); })
      .method("preferredSize", kDimensionResultSig, preferred)
      .method("minimumSize", kDimensionResultSig, preferred);
  addLabelMethods(b);
  return b;
});

}  // namespace
