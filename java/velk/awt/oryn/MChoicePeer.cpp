// velk.awt.oryn.MChoicePeer: the peer of a Choice. It gives the new combo
// box the Choice's items and selection; action(index), with selectedIndex
// already written, becomes ACTION_EVENT with the item's text.
#include "java/awt/EventIds.hpp"
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

namespace ev = java::awt::event;

// Turns a pick in the native list into an event. The index is checked against the Choice as it is
// now: with 3 items, 0 to 2 pass, while -1 and 3 return without an event. A peer without a target
// is dropped before countItems is called on it.
void action(vm::Call &c) {
  HObject *target = vm::get_ref(c.self(), "target");
  const int32_t index = c.int_arg(0);
  if (target == nullptr || index < 0 || index >= vm::call(target, "countItems", "()I").as_int()) return;
  HObject *item = vm::call(target, "getItem", "(I)Ljava/lang/String;", index).as_ref();
  // If getItem failed, its exception stays pending and nothing is posted.
  if (!vm::exception_pending()) velk::awt::oryn::postEvent(target, ev::ACTION_EVENT, item);
}

const vm::ClassRegistration choicePeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MChoicePeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor("(Ljava/awt/Choice;)V",
                   [](vm::Call &c) {
                     HObject *self = c.self();
                     // Null means there is no Choice to copy from. A non-null result can still
                     // come with an exception pending from initialize, hence the tests below.
                     HObject *target = velk::awt::oryn::initializePeer(c);
                     if (target == nullptr) return;
                     const int32_t count = vm::call(target, "countItems", "()I").as_int();
                     // Tested before the first item too, so a peer that failed to initialize gets
                     // none.
                     for (int32_t i = 0; i < count && !vm::exception_pending(); ++i)
                       vm::call(self, "addItem", "(Ljava/lang/String;I)V",
                                vm::call(target, "getItem", "(I)Ljava/lang/String;", i).as_ref(), i);
                     // Selected only after the items are in, since the index refers to them; a
                     // negative one leaves the selection alone.
                     if (const int32_t s = vm::get_int(target, "selectedIndex");
                         s >= 0 && !vm::exception_pending())
                       vm::call(self, "select", "(I)V", s);
                     // Undoes a failure of any step above: the Choice loses its peer and the
                     // native record is disposed of.
                     if (vm::exception_pending()) velk::awt::oryn::abandonPeer(self, target);
                   })
      .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("addItem", "(Ljava/lang/String;I)V")
      .native_method("select", "(I)V")
      .native_method("remove", "(I)V")
      .method("action", "(I)V", action);
});

}  // namespace
