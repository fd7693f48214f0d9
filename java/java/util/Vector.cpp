// java.util.Vector: a growable array of objects, as the item lists of List
// and Choice keep them. Out-of-range indexes raise
// ArrayIndexOutOfBoundsException.
#include <algorithm>

#include "kovai/vm.hpp"

namespace {

// Keeps a list in an object array, elementData, of which the first elementCount slots are in use.
// Both ways of adding go through insertAt, which checks the index, lets grow provide a free slot
// and then shifts the tail. Index checks compare with the count and not with the array's length,
// so spare slots cannot be reached. inRange raises the exception itself, and its callers only have
// to return.
constexpr int32_t kInitialCapacity = 10;

std::span<HObject *> elementsOf(HObject *self) { return vm::ref_elements(vm::get_ref(self, "elementData")); }
int32_t countOf(HObject *self) { return vm::get_int(self, "elementCount"); }

bool inRange(int32_t index, int32_t limit) {
  if (index >= 0 && index < limit) return true;
  vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
  return false;
}

// Room for one more element; false (OutOfMemoryError pending) without memory.
bool grow(HObject *self) {
  const std::span<HObject *> old = elementsOf(self);
  const int32_t count = countOf(self);
  if (static_cast<size_t>(count) < old.size()) return true;
  // Doubling keeps repeated adding cheap. From a count of 0 the capacity becomes max(10, 0) = 10,
  // and a full array of 10 is replaced by one of 20.
  const int32_t capacity = std::max(kInitialCapacity, count * 2);
  HObject *bigger = vm::new_array(T_CLASS, capacity);
  if (bigger == nullptr) {
    vm::throw_exception("java/lang/OutOfMemoryError");
    return false;
  }
  std::copy(old.begin(), old.begin() + count, vm::ref_elements(bigger).begin());
  vm::set_ref(self, "elementData", bigger);
  return true;
}

void insertAt(HObject *self, HObject *element, int32_t index) {
  const int32_t count = countOf(self);
  // The limit is count + 1 because inserting at index count, just after the last element, is
  // allowed; addElement does exactly that.
  if (!inRange(index, count + 1) || !grow(self)) return;
  // Taken only after grow, which may have put a new array in elementData.
  const std::span<HObject *> e = elementsOf(self);
  // Copies from the end because source and destination overlap. With count 3 and index 1, slot 2
  // moves to 3 and then 1 to 2; a forward copy would overwrite slot 2 before it was moved.
  std::copy_backward(e.begin() + index, e.begin() + count, e.begin() + count + 1);
  e[static_cast<size_t>(index)] = element;
  vm::set_int(self, "elementCount", count + 1);
}

const vm::ClassRegistration vectorClass([] {
  return vm::ClassBuilder("java/util/Vector")
      .field("elementData", "[Ljava/lang/Object;")
      .field("elementCount", "I")
      .constructor("()V", [](vm::Call &) {})
      .method("size", "()I", [](vm::Call &c) { return countOf(c.self()); })
      .method("elementAt", "(I)Ljava/lang/Object;",
              [](vm::Call &c) -> HObject * {
                if (!inRange(c.int_arg(0), countOf(c.self()))) return nullptr;
                return elementsOf(c.self())[static_cast<size_t>(c.int_arg(0))];
              })
      .method("setElementAt", "(Ljava/lang/Object;I)V",
              [](vm::Call &c) {
                if (inRange(c.int_arg(1), countOf(c.self())))
                  elementsOf(c.self())[static_cast<size_t>(c.int_arg(1))] = c.ref_arg(0);
              })
      .method("addElement", "(Ljava/lang/Object;)V",
              [](vm::Call &c) { insertAt(c.self(), c.ref_arg(0), countOf(c.self())); })
      .method("insertElementAt", "(Ljava/lang/Object;I)V",
              [](vm::Call &c) { insertAt(c.self(), c.ref_arg(0), c.int_arg(1)); })
      .method("removeElementAt", "(I)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                const int32_t count = countOf(self);
                const int32_t index = c.int_arg(0);
                if (!inRange(index, count)) return;
                const std::span<HObject *> e = elementsOf(self);
                std::copy(e.begin() + index + 1, e.begin() + count, e.begin() + index);
                // After the shift the last element is still in its old slot as well; clearing it
                // keeps the array from holding on to a removed object.
                e[static_cast<size_t>(count - 1)] = nullptr;
                vm::set_int(self, "elementCount", count - 1);
              })
      .method("removeAllElements", "()V", [](vm::Call &c) {
        HObject *self = c.self();
        // The whole array is cleared but kept, so the next additions reuse its capacity.
        const std::span<HObject *> e = elementsOf(self);
        std::fill(e.begin(), e.end(), nullptr);
        vm::set_int(self, "elementCount", 0);
      });
});

}  // namespace
