// java.awt.Choice: a drop-down list of items with one of them selected. The
// first item added becomes the selection; the user's choice arrives from
// the peer, which has written selectedIndex, as ACTION_EVENT with the item.
//
// Bad use: a null item raises NullPointerException, an index outside the
// items IllegalArgumentException (select) or ArrayIndexOutOfBoundsException
// (getItem, remove).
#include <algorithm>

#include "java/awt/AwtSupport.hpp"
#include "java/awt/TextMetrics.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt;

HObject *peerOf(HObject *self) { return vm::get_ref(self, "peer"); }
HObject *itemsOf(HObject *self) { return vm::get_ref(self, "pItems"); }
int32_t countOf(HObject *self) { return vm::call(itemsOf(self), "size", "()I").as_int(); }
// No range check here: for an index outside the items elementAt leaves an exception pending, which
// getItem passes on.
HObject *itemAt(HObject *self, int32_t i) {
  return vm::call(itemsOf(self), "elementAt", "(I)Ljava/lang/Object;", i).as_ref();
}

// Both select methods, addItem and remove end here. The index is checked before anything is
// written, so a refused one leaves selectedIndex and the peer as they were; on an empty list even
// 0 is refused.
void select(HObject *self, int32_t index) {
  if (index < 0 || index >= countOf(self)) {
    vm::throw_exception("java/lang/IllegalArgumentException", "illegal Choice item position");
    return;
  }
  vm::set_int(self, "selectedIndex", index);
  if (HObject *peer = peerOf(self)) vm::call(peer, "select", "(I)V", index);
}

// Serves as both preferred and minimum size. With a longest item of 10 characters, charWidth 7 and
// lineHeight 16, the result is 7 * 10 + 30 = 100 by 24.
HObject *sizeFor(vm::Call &c) {
  HObject *self = c.self();
  // An empty list, or one with only short items, is still sized for four characters.
  int32_t widest = 4;
  for (int32_t i = 0, n = countOf(self); i < n; ++i)
    if (HObject *item = itemAt(self, i)) widest = std::max(widest, vm::get_int(item, "count"));
  const TextMetrics m = textMetricsOf(self);
  return newDimension(m.charWidth * widest + 30, m.lineHeight + 8);
}

const vm::ClassRegistration choiceClass([] {
  return vm::ClassBuilder("java/awt/Choice")
      .extends("java/awt/Component")
      .field("pItems", "Ljava/util/Vector;")
      .field("selectedIndex", "I")
      .constructor("()V",
                   [](vm::Call &c) {
                     c.call_super("<init>", kVoidSig);
                     vm::set_ref(c.self(), "pItems", vm::construct("java/util/Vector", kVoidSig));
                     // -1 stands for no selection: getSelectedItem answers null for it, and
                     // addItem takes it as the sign to select item 0.
                     vm::set_int(c.self(), "selectedIndex", -1);
                   })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                if (peerOf(self) == nullptr) {
                  vm::construct("velk/awt/oryn/MChoicePeer", "(Ljava/awt/Choice;)V", self);
                  // A failed construction leaves peer null, so a later addNotify tries again
                  // instead of going on with a half-made peer.
                  if (vm::exception_pending()) {
                    vm::set_ref(self, "peer", nullptr);
                    return;
                  }
                }
                c.call_super("addNotify", kVoidSig);
              })
      .method("countItems", "()I", [](vm::Call &c) { return countOf(c.self()); })
      .method("getItem", "(I)Ljava/lang/String;", [](vm::Call &c) { return itemAt(c.self(), c.int_arg(0)); })
      .method("addItem", "(Ljava/lang/String;)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                HObject *item = c.ref_arg(0);
                if (item == nullptr) {
                  vm::throw_exception("java/lang/NullPointerException");
                  return;
                }
                vm::call(itemsOf(self), "addElement", "(Ljava/lang/Object;)V", item);
                if (vm::exception_pending()) return;
                // The item is already in the Vector, so its position is the new count less one:
                // the third item goes to the peer at 2.
                if (HObject *peer = peerOf(self))
                  vm::call(peer, "addItem", "(Ljava/lang/String;I)V", item, countOf(self) - 1);
                // This comes after the peer has the item, since select passes the index on to the
                // peer at once.
                if (!vm::exception_pending() && vm::get_int(self, "selectedIndex") < 0) select(self, 0);
              })
      .method("remove", "(I)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                const int32_t index = c.int_arg(0);
                vm::call(itemsOf(self), "removeElementAt", "(I)V", index);
                if (vm::exception_pending()) return;
                if (HObject *peer = peerOf(self)) vm::call(peer, "remove", "(I)V", index);
                const int32_t selected = vm::get_int(self, "selectedIndex");
                // Removing an item before the selected one moves the selection down with its item:
                // with 2 selected, removing 0 leaves 1. The second test covers a selected last
                // item that was removed; -1 is set when nothing is left.
                if (selected > index || selected >= countOf(self))
                  vm::set_int(self, "selectedIndex", countOf(self) > 0 ? std::max(0, selected - 1) : -1);
                // The selected item itself went, so its successor is selected, or the new last
                // item if it had none: of three items, removing selected 1 selects 1 again,
                // removing selected 2 selects 1.
                if (selected == index && countOf(self) > 0 && !vm::exception_pending())
                  select(self, std::min(index, countOf(self) - 1));
              })
      .method("select", "(I)V", [](vm::Call &c) { select(c.self(), c.int_arg(0)); })
      .method("select", "(Ljava/lang/String;)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                const std::u16string wanted = vm::to_u16string(c.ref_arg(0));
                // The first of equal items wins, and a text that matches none leaves the selection
                // unchanged without an exception.
                for (int32_t i = 0, n = countOf(self); i < n; ++i)
                  if (vm::to_u16string(itemAt(self, i)) == wanted) {
                    select(self, i);
                    return;
                  }
              })
      .method("getSelectedIndex", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "selectedIndex"); })
      .method("getSelectedItem", "()Ljava/lang/String;",
              [](vm::Call &c) -> HObject * {
                const int32_t i = vm::get_int(c.self(), "selectedIndex");
                return i >= 0 ? itemAt(c.self(), i) : nullptr;
              })
      .method("preferredSize", kDimensionResultSig, sizeFor)
      .method("minimumSize", kDimensionResultSig, sizeFor);
});

}  // namespace
