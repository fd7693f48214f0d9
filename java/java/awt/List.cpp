// java.awt.List: a scrolling list of text items with single or multiple
// selection. The selected indexes are kept in `selected` (ascending) and
// follow every change the peer reports, so reading the selection needs no
// trip to the window system. The peer reports changes on the callback
// thread while program threads read and change the selection, so every
// reading and changing of `selected` holds the list's monitor, as the
// methods of java.awt.List are synchronized.
//
// Bad use: getItem and delItem with an index outside the list raise
// ArrayIndexOutOfBoundsException; select, deselect and makeVisible outside
// it do nothing; addItem with an index of -1 or past the end appends.
#include <algorithm>
#include <vector>

#include "java/awt/AwtSupport.hpp"
#include "java/awt/TextMetrics.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt;

// Keeps the item texts in a Vector and the selection in a separate int array, and repeats the
// program's changes to the peer when there is one. Adding and deleting items renumbers the
// selection, so that its indexes go on naming the same items. addItem, delItems and select update
// the Java side first and call the peer last; the peer's own changes come in through itemChanged,
// which updates the selection and sends nothing back. Helpers that take the monitor are also
// called by code already holding it, which works because a Java monitor is reentrant.
constexpr int32_t kDefaultRows = 4;

HObject *peerOf(HObject *self) { return vm::get_ref(self, "peer"); }
HObject *itemsOf(HObject *self) { return vm::get_ref(self, "items"); }
int32_t countOf(HObject *self) { return vm::call(itemsOf(self), "size", "()I").as_int(); }

// Returns a copy made under the monitor, so a caller can go on reading it after the lock is
// released. A caller that means to write a changed copy back must hold the monitor across both
// steps, or a report from the peer in between would be lost.
std::vector<int32_t> selectedOf(HObject *self) {
  vm::Synchronized lock(self);
  const std::span<int32_t> e = vm::int_elements(vm::get_ref(self, "selected"));
  return {e.begin(), e.end()};
}

// Stores a new array and does not write into the old one. The indexes must already be ascending,
// since isSelected and noteState search them by halves.
void setSelected(HObject *self, const std::vector<int32_t> &indexes) {
  vm::Synchronized lock(self);
  HObject *a = vm::new_array(T_INT, static_cast<int>(indexes.size()));
  // On failure the field still holds the previous selection.
  if (a == nullptr && !indexes.empty()) {
    vm::throw_exception("java/lang/OutOfMemoryError");
    return;
  }
  std::copy(indexes.begin(), indexes.end(), vm::int_elements(a).begin());
  vm::set_ref(self, "selected", a);
}

bool isSelected(HObject *self, int32_t index) {
  const std::vector<int32_t> s = selectedOf(self);
  return std::binary_search(s.begin(), s.end(), index);
}

// Records the state of one item; in a single-selection list a selected
// item is the only one.
void noteState(HObject *self, int32_t index, bool on) {
  // Held from the read to the write, so that two changes at once cannot overwrite each other.
  vm::Synchronized lock(self);
  std::vector<int32_t> s = selectedOf(self);
  // Finds the item's place or the place where it belongs: with {1, 4} selected, index 3 points at
  // the 4, and inserting there gives {1, 3, 4}, still ascending.
  auto it = std::lower_bound(s.begin(), s.end(), index);
  const bool was = it != s.end() && *it == index;
  if (on && !vm::get_bool(self, "multipleSelections")) {
    // Replaces whatever was selected, so the former item needs no report of its own to be dropped.
    s.assign(1, index);
  } else if (on && !was) {
    s.insert(it, index);
  } else if (!on && was) {
    s.erase(it);
  } else {
    return;
  }
  setSelected(self, s);
}

// Moves the selected indexes at or after `from` by delta.
void shiftSelected(HObject *self, int32_t from, int32_t delta) {
  // Inserting an item at 2 turns {1, 2, 5} into {1, 3, 6}. Moving the whole upper part by +1 keeps
  // the order ascending, so no sort is needed.
  vm::Synchronized lock(self);
  std::vector<int32_t> s = selectedOf(self);
  for (int32_t &i : s)
    if (i >= from) i += delta;
  setSelected(self, s);
}

void addItem(HObject *self, HObject *item, int32_t index) {
  if (item == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return;
  }
  const int32_t count = countOf(self);
  // An index equal to count is left alone, as it already means the end.
  if (index < 0 || index > count) index = count;
  vm::call(itemsOf(self), "insertElementAt", "(Ljava/lang/Object;I)V", item, index);
  if (vm::exception_pending()) return;
  // Done after the insertion has succeeded; a failed insertion must not renumber the selection.
  // The peer then gets the corrected index, not the -1 the program may have passed.
  shiftSelected(self, index, 1);
  if (HObject *peer = peerOf(self)) vm::call(peer, "addItem", "(Ljava/lang/String;I)V", item, index);
}

// Removes the items from start to end, both included. An empty range returns before the bounds are
// checked, so it raises nothing even when its indexes lie outside the list.
void delItems(HObject *self, int32_t start, int32_t end) {
  const int32_t count = countOf(self);
  if (end < start) return;
  if (start < 0 || end >= count) {
    vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  // Goes from the end down, because each removal moves the later items: the indexes still to be
  // removed stay valid.
  for (int32_t i = end; i >= start; --i) vm::call(itemsOf(self), "removeElementAt", "(I)V", i);
  {
    vm::Synchronized lock(self);
    std::vector<int32_t> s;
    // Selected items inside the range are dropped and those after it move down by its length.
    // Deleting 2 to 4 with {1, 3, 6} selected leaves {1, 3}, where the 3 is the former 6.
    for (int32_t i : selectedOf(self)) {
      if (i < start) s.push_back(i);
      if (i > end) s.push_back(i - (end - start + 1));
    }
    setSelected(self, s);
  }
  if (HObject *peer = peerOf(self)) vm::call(peer, "delItems", "(II)V", start, end);
}

enum class Selection { Off, On };

// Serves both select and deselect. The selection is noted before the peer is called, so it is
// right at once and also without a peer.
void select(HObject *self, int32_t index, Selection selection) {
  const bool on = selection == Selection::On;
  if (index < 0 || index >= countOf(self)) return;
  noteState(self, index, on);
  if (HObject *peer = peerOf(self)) vm::call(peer, on ? "select" : "deselect", "(I)V", index);
}

enum class Selections { One, Many };

void init(vm::Call &c, int32_t rows, Selections selections) {
  const bool multiple = selections == Selections::Many;
  HObject *self = c.self();
  c.call_super("<init>", kVoidSig);
  vm::set_ref(self, "items", vm::construct("java/util/Vector", kVoidSig));
  // A count of 0 or less means the default; the constructor without arguments passes 0 for this.
  vm::set_int(self, "rows", rows > 0 ? rows : kDefaultRows);
  vm::set_bool(self, "multipleSelections", multiple);
  // Stands for no item, until makeVisible stores a valid index.
  vm::set_int(self, "visibleIndex", -1);
  setSelected(self, {});
}

// Answers both the preferred and the minimum size. The width does not depend on the items, so
// adding one does not change it: with a character width of 7, a line height of 14 and 4 rows the
// result is 7 * 15 + 24 = 129 by 4 * 16 + 6 = 70.
HObject *sizeFor(vm::Call &c) {
  HObject *self = c.self();
  const int32_t rows = std::max(1, vm::get_int(self, "rows"));
  const TextMetrics m = textMetricsOf(self);
  return newDimension(m.charWidth * 15 + 24, rows * (m.lineHeight + 2) + 6);
}

const vm::ClassRegistration listClass([] {
  return vm::ClassBuilder("java/awt/List")
      .extends("java/awt/Component")
      .field("items", "Ljava/util/Vector;")
      .field("rows", "I")
      .field("multipleSelections", "Z")
      .field("selected", "[I")
      .field("visibleIndex", "I")
      .constructor("()V", [](vm::Call &c) { init(c, 0, Selections::One); })
      .constructor(
          "(IZ)V",
          [](vm::Call &c) { init(c, c.int_arg(0), c.bool_arg(1) ? Selections::Many : Selections::One); })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                if (peerOf(self) == nullptr) {
                  vm::construct("velk/awt/oryn/MListPeer", "(Ljava/awt/List;)V", self);
                  if (vm::exception_pending()) {
                    // The field may already be set when the constructor fails. Clearing it lets a
                    // later addNotify try again and keeps the other methods from calling a
                    // half-made peer.
                    vm::set_ref(self, "peer", nullptr);
                    return;
                  }
                }
                c.call_super("addNotify", kVoidSig);
              })
      .method("countItems", "()I", [](vm::Call &c) { return countOf(c.self()); })
      .method(
          "getItem", "(I)Ljava/lang/String;",
          [](vm::Call &c) {
            return vm::call(itemsOf(c.self()), "elementAt", "(I)Ljava/lang/Object;", c.int_arg(0)).as_ref();
          })
      .method("addItem", "(Ljava/lang/String;)V", [](vm::Call &c) { addItem(c.self(), c.ref_arg(0), -1); })
      .method("addItem", "(Ljava/lang/String;I)V",
              [](vm::Call &c) { addItem(c.self(), c.ref_arg(0), c.int_arg(1)); })
      .method("delItem", "(I)V", [](vm::Call &c) { delItems(c.self(), c.int_arg(0), c.int_arg(0)); })
      .method("delItems", "(II)V", [](vm::Call &c) { delItems(c.self(), c.int_arg(0), c.int_arg(1)); })
      .method("clear", kVoidSig,
              [](vm::Call &c) {
                if (const int32_t n = countOf(c.self()); n > 0) delItems(c.self(), 0, n - 1);
              })
      .method("getSelectedIndex", "()I",
              [](vm::Call &c) {
                const std::vector<int32_t> s = selectedOf(c.self());
                // With several items selected the answer is -1, the same as with none;
                // getSelectedIndexes tells the two apart.
                return s.size() == 1 ? s[0] : -1;
              })
      .method("getSelectedIndexes", "()[I",
              [](vm::Call &c) {
                HObject *copy = nullptr;
                const std::vector<int32_t> s = selectedOf(c.self());
                // The program gets an array of its own, so writing into it does not alter the
                // list's selection.
                copy = vm::new_array(T_INT, static_cast<int>(s.size()));
                if (copy != nullptr) std::copy(s.begin(), s.end(), vm::int_elements(copy).begin());
                return copy;
              })
      .method("getSelectedItem", "()Ljava/lang/String;",
              [](vm::Call &c) -> HObject * {
                const std::vector<int32_t> s = selectedOf(c.self());
                if (s.size() != 1) return nullptr;
                return vm::call(itemsOf(c.self()), "elementAt", "(I)Ljava/lang/Object;", s[0]).as_ref();
              })
      .method("select", "(I)V", [](vm::Call &c) { select(c.self(), c.int_arg(0), Selection::On); })
      .method("deselect", "(I)V", [](vm::Call &c) { select(c.self(), c.int_arg(0), Selection::Off); })
      .method("isSelected", "(I)Z", [](vm::Call &c) { return isSelected(c.self(), c.int_arg(0)); })
      .method("getRows", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "rows"); })
      .method("allowsMultipleSelections", "()Z",
              [](vm::Call &c) { return vm::get_bool(c.self(), "multipleSelections"); })
      .method("setMultipleSelections", "(Z)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                vm::set_bool(self, "multipleSelections", c.bool_arg(0));
                if (!c.bool_arg(0)) {
                  vm::Synchronized lock(self);
                  std::vector<int32_t> s = selectedOf(self);
                  // With more than one item selected there is no telling which to keep, so all are
                  // dropped; a single selected item stays.
                  if (s.size() > 1) setSelected(self, {});
                }
                if (HObject *peer = peerOf(self))
                  vm::call(peer, "setMultipleSelections", "(Z)V", c.bool_arg(0));
              })
      .method("getVisibleIndex", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "visibleIndex"); })
      .method("makeVisible", "(I)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                if (c.int_arg(0) < 0 || c.int_arg(0) >= countOf(self)) return;
                // Remembered without a peer too, so getVisibleIndex gives the last index asked
                // for, not what the user has scrolled to.
                vm::set_int(self, "visibleIndex", c.int_arg(0));
                if (HObject *peer = peerOf(self)) vm::call(peer, "makeVisible", "(I)V", c.int_arg(0));
              })
      // The peer's reports: the item's state now, and the selection noted.
      .method("itemChanged", "(IZ)V", [](vm::Call &c) { noteState(c.self(), c.int_arg(0), c.bool_arg(1)); })
      .method("preferredSize", kDimensionResultSig, sizeFor)
      .method("minimumSize", kDimensionResultSig, sizeFor);
});

}  // namespace
