// velk.awt.oryn.MListPeer: the peer of a List. It gives the new list box
// the List's items, mode and selection; handleListChanged(index) becomes
// LIST_SELECT or LIST_DESELECT with the index, action(index) ACTION_EVENT
// with the item's text.
#include "java/awt/EventIds.hpp"
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

namespace ev = java::awt::event;

HObject *targetOf(vm::Call &c) { return vm::get_ref(c.self(), "target"); }

using velk::awt::oryn::postEvent;

// The callback brings just the index, so the new state is read back from the control through
// isSelected. If row 2 has just been selected, the List gets itemChanged(2, true) and then
// LIST_SELECT is posted with an Integer 2; if it was deselected, false and LIST_DESELECT.
void handleListChanged(vm::Call &c) {
  HObject *target = targetOf(c);
  const int32_t index = c.int_arg(0);
  if (target == nullptr) return;
  const bool on = vm::call(c.self(), "isSelected", "(I)Z", index).as_bool();
  if (vm::exception_pending()) return;
  // The List is told before the event is posted, so a handler of the event runs after itemChanged.
  vm::call(target, "itemChanged", "(IZ)V", index, on);
  HObject *arg = vm::construct("java/lang/Integer", "(I)V", index);
  if (arg != nullptr) postEvent(target, on ? ev::LIST_SELECT : ev::LIST_DESELECT, arg);
}

void action(vm::Call &c) {
  HObject *target = targetOf(c);
  const int32_t index = c.int_arg(0);
  // The index is checked against the List's own count: with three items 0 to 2 pass, while -1 and
  // 3 end here without an event. The null test has to come first, as countItems is called on the
  // target.
  if (target == nullptr || index < 0 || index >= vm::call(target, "countItems", "()I").as_int()) return;
  HObject *item = vm::call(target, "getItem", "(I)Ljava/lang/String;", index).as_ref();
  if (!vm::exception_pending()) postEvent(target, ev::ACTION_EVENT, item);
}

// Order matters: the selection mode is set before any row is selected, and the rows exist before
// select and makeVisible refer to them by index. Once an exception is pending the remaining calls
// on the peer are skipped, and the constructor cleans up.
void adoptListState(HObject *self, HObject *target) {
  vm::call(self, "setMultipleSelections", "(Z)V", vm::get_bool(target, "multipleSelections"));
  const int32_t count = vm::call(target, "countItems", "()I").as_int();
  for (int32_t i = 0; i < count && !vm::exception_pending(); ++i) {
    HObject *item = vm::call(target, "getItem", "(I)Ljava/lang/String;", i).as_ref();
    vm::call(self, "addItem", "(Ljava/lang/String;I)V", item, i);
  }
  for (int32_t i : vm::int_elements(vm::get_ref(target, "selected")))
    if (!vm::exception_pending()) vm::call(self, "select", "(I)V", i);
  // Row 0 is a valid row to scroll to; a negative visibleIndex asks for no scrolling.
  if (const int32_t v = vm::get_int(target, "visibleIndex"); v >= 0 && !vm::exception_pending())
    vm::call(self, "makeVisible", "(I)V", v);
}

const vm::ClassRegistration listPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MListPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/List;)V",
                   [](vm::Call &c) {
                     HObject *target = velk::awt::oryn::initializePeer(c);
                     if (target == nullptr) return;
                     // initializePeer can answer the target with an exception pending, so null
                     // alone does not tell failure. A failed initialize skips the adoption and
                     // goes straight to abandonPeer, as does a failure during the adoption.
                     if (!vm::exception_pending()) adoptListState(c.self(), target);
                     if (vm::exception_pending()) velk::awt::oryn::abandonPeer(c.self(), target);
                   })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("setMultipleSelections", "(Z)V")
      .native_method("isSelected", "(I)Z")
      .native_method("addItem", "(Ljava/lang/String;I)V")
      .native_method("delItems", "(II)V")
      .native_method("select", "(I)V")
      .native_method("deselect", "(I)V")
      .native_method("makeVisible", "(I)V")
      .method("handleListChanged", "(I)V", handleListChanged)
      .method("action", "(I)V", action);
});

}  // namespace
