// velk.awt.oryn.MMenuBarPeer, MMenuItemPeer, MMenuPeer (extends
// MMenuItemPeer) and MCheckboxMenuItemPeer (extends MMenuItemPeer): the
// peers of the menu tree. Each constructor sets the target's peer and makes
// the native side (create with the frame or the parent); a failure leaves
// the target without a peer. A choice is "action" ()V, for a checkbox item
// "action" (Z)V with the state asked for, which the item takes (and the
// mark with it) before the ACTION_EVENT with the label goes up the tree.
//
// Fields: MMenuBarPeer pData (I), target; MMenuItemPeer pData (I),
// isCheckbox (Z), target.
#include "java/awt/EventIds.hpp"
#include "kovai/vm.hpp"

namespace {

namespace ev = java::awt::event;

void postAction(HObject *peer) {
  HObject *target = vm::get_ref(peer, "target");
  if (target == nullptr) return;
  HObject *e = vm::construct(ev::kEventClass, ev::kEventConstructor, target, vm::JLong{0}, ev::ACTION_EVENT,
                             0, 0, 0, 0, vm::get_ref(target, "label"));
  if (e != nullptr) vm::call(target, "postEvent", "(Ljava/awt/Event;)Z", e);
}

// Sets the target up, then create(arg) of createName/createSig; on failure
// the target keeps no peer.
void construct(vm::Call &c, const char *createName, const char *createSig, HObject *arg) {
  HObject *self = c.self();
  HObject *target = c.ref_arg(0);
  vm::set_ref(self, "target", target);
  if (target == nullptr) return;
  vm::set_ref(target, "peer", self);
  vm::call(self, createName, createSig, arg);
  if (vm::exception_pending()) vm::set_ref(target, "peer", nullptr);
}

const vm::ClassRegistration menuBarPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MMenuBarPeer")
      .field("pData", "I")
      .field("target", "Ljava/awt/MenuBar;")
      .constructor("(Ljava/awt/MenuBar;)V",
                   [](vm::Call &c) {
                     HObject *frame = c.ref_arg(0) != nullptr ? vm::get_ref(c.ref_arg(0), "parent") : nullptr;
                     construct(c, "create", "(Ljava/awt/Frame;)V", frame);
                   })
      .native_method("create", "(Ljava/awt/Frame;)V")
      .native_method("dispose", "()V");
});

HObject *parentOf(vm::Call &c) {
  return c.ref_arg(0) != nullptr ? vm::get_ref(c.ref_arg(0), "parent") : nullptr;
}

const vm::ClassRegistration menuItemPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MMenuItemPeer")
      .field("pData", "I")
      .field("isCheckbox", "Z")
      .field("target", "Ljava/awt/MenuItem;")
      .constructor("(Ljava/awt/MenuItem;)V",
                   [](vm::Call &c) { construct(c, "create", "(Ljava/awt/Menu;)V", parentOf(c)); })
      .native_method("create", "(Ljava/awt/Menu;)V")
      .native_method("pEnable", "(Z)V")
      .native_method("dispose", "()V")
      .method("action", "()V", [](vm::Call &c) { postAction(c.self()); });
});

const vm::ClassRegistration menuPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MMenuPeer")
      .extends("velk/awt/oryn/MMenuItemPeer")
      .constructor("(Ljava/awt/Menu;)V",
                   [](vm::Call &c) {
                     HObject *parent = parentOf(c);
                     if (parent != nullptr && vm::is_instance_of(parent, "java/awt/MenuBar"))
                       construct(c, "createMenu", "(Ljava/awt/MenuBar;)V", parent);
                     else
                       construct(c, "createSubMenu", "(Ljava/awt/Menu;)V", parent);
                   })
      .native_method("createMenu", "(Ljava/awt/MenuBar;)V")
      .native_method("createSubMenu", "(Ljava/awt/Menu;)V")
      .native_method("pEnable", "(Z)V")
      .native_method("dispose", "()V");
});

const vm::ClassRegistration checkboxMenuItemPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MCheckboxMenuItemPeer")
      .extends("velk/awt/oryn/MMenuItemPeer")
      .constructor("(Ljava/awt/CheckboxMenuItem;)V",
                   [](vm::Call &c) {
                     vm::set_bool(c.self(), "isCheckbox", true);
                     construct(c, "create", "(Ljava/awt/Menu;)V", parentOf(c));
                   })
      .native_method("setState", "(Z)V")
      .method("action", "(Z)V", [](vm::Call &c) {
        HObject *target = vm::get_ref(c.self(), "target");
        if (target == nullptr) return;
        vm::call(target, "setState", "(Z)V", c.bool_arg(0));
        if (!vm::exception_pending()) postAction(c.self());
      });
});

}  // namespace
