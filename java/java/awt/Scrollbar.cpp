// java.awt.Scrollbar: a value between a minimum and a maximum, of which a
// visible amount shows, moved by lines and pages. The user's scrolling
// arrives from the peer, which sets the value and posts the SCROLL_ event
// with the value as an Integer.
#include <algorithm>

#include "java/awt/AwtSupport.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt;

constexpr int32_t kHorizontal = 0;
constexpr int32_t kVertical = 1;
// Preferred size across and along the bar; preferredSize swaps the two by orientation.
constexpr int32_t kThickness = 16;
constexpr int32_t kLength = 100;

// Null until addNotify has made a peer, so each caller tests the result and otherwise works on the
// fields alone.
HObject *peerOf(HObject *self) { return vm::get_ref(self, "peer"); }

// The classic rules: a maximum below the minimum becomes the minimum, the
// value is kept within them, and a negative visible amount is none.
void setValues(HObject *self, int32_t value, int32_t visible, int32_t minimum, int32_t maximum) {
  // The maximum is corrected first because std::clamp needs a lower bound no greater than the
  // upper one. With value 50, visible -5, minimum 10 and maximum 5, the maximum becomes 10, the
  // value 10 and the visible amount 0.
  maximum = std::max(maximum, minimum);
  value = std::clamp(value, minimum, maximum);
  visible = std::max(visible, 0);
  vm::set_int(self, "value", value);
  vm::set_int(self, "sVisible", visible);
  vm::set_int(self, "minimum", minimum);
  vm::set_int(self, "maximum", maximum);
  // The peer gets the corrected numbers, not the caller's, so both sides hold the same range.
  if (HObject *peer = peerOf(self)) vm::call(peer, "setValues", "(IIII)V", value, visible, minimum, maximum);
}

// Shared by the three constructors. The range goes through setValues, so a new scrollbar obeys the
// same rules as one changed later.
void init(vm::Call &c, int32_t orientation, int32_t value, int32_t visible, int32_t minimum,
          int32_t maximum) {
  HObject *self = c.self();
  c.call_super("<init>", kVoidSig);
  // Throwing here only leaves an exception pending in the VM; the return is what stops the C++
  // code before it stores the bad orientation.
  if (orientation != kHorizontal && orientation != kVertical) {
    vm::throw_exception("java/lang/IllegalArgumentException", "illegal scrollbar orientation");
    return;
  }
  vm::set_int(self, "orientation", orientation);
  vm::set_int(self, "lineIncrement", 1);
  vm::set_int(self, "pageIncrement", 10);
  setValues(self, value, visible, minimum, maximum);
}

HObject *preferredSize(vm::Call &c) {
  // A vertical bar asks for 16 by 100, a horizontal one for 100 by 16. The same function answers
  // minimumSize, so the two sizes are equal.
  const bool vertical = vm::get_int(c.self(), "orientation") == kVertical;
  return newDimension(vertical ? kThickness : kLength, vertical ? kLength : kThickness);
}

// The constructors without a range pass 0 for both limits, so setValue can only give 0 until
// setValues has widened the range.
const vm::ClassRegistration scrollbarClass([] {
  return vm::ClassBuilder("java/awt/Scrollbar")
      .extends("java/awt/Component")
      .field("value", "I")
      .field("maximum", "I")
      .field("minimum", "I")
      .field("sVisible", "I")
      .field("orientation", "I")
      .field("lineIncrement", "I")
      .field("pageIncrement", "I")
      .constructor("()V", [](vm::Call &c) { init(c, kVertical, 0, 0, 0, 0); })
      .constructor("(I)V", [](vm::Call &c) { init(c, c.int_arg(0), 0, 0, 0, 0); })
      .constructor(
          "(IIIII)V",
          [](vm::Call &c) { init(c, c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3), c.int_arg(4)); })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                // An existing peer is kept, so a repeated addNotify makes no second control and
                // only runs the superclass part.
                if (peerOf(self) == nullptr) {
                  HObject *peer =
                      vm::construct("velk/awt/oryn/MScrollbarPeer", "(Ljava/awt/Scrollbar;)V", self);
                  // On failure the peer field is left null, so later calls keep to the fields and
                  // another addNotify tries again. The superclass part is skipped and the
                  // exception stays pending for the caller.
                  if (vm::exception_pending()) {
                    vm::set_ref(self, "peer", nullptr);
                    return;
                  }
                  vm::set_ref(self, "peer", peer);
                }
                c.call_super("addNotify", kVoidSig);
              })
      .method("getOrientation", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "orientation"); })
      .method("getValue", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "value"); })
      .method("getMinimum", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "minimum"); })
      .method("getMaximum", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "maximum"); })
      .method("getVisible", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "sVisible"); })
      .method("getLineIncrement", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "lineIncrement"); })
      .method("getPageIncrement", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "pageIncrement"); })
      .method("setValue", "(I)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                // Uses the stored limits, which setValues keeps in order as std::clamp requires.
                // The upper limit is the maximum itself, without taking off the visible amount:
                // with limits 0 and 100 and 10 visible, setValue(120) stores 100.
                const int32_t value =
                    std::clamp(c.int_arg(0), vm::get_int(self, "minimum"), vm::get_int(self, "maximum"));
                vm::set_int(self, "value", value);
                if (HObject *peer = peerOf(self)) vm::call(peer, "setValue", "(I)V", value);
              })
      .method(
          "setValues", "(IIII)V",
          [](vm::Call &c) { setValues(c.self(), c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3)); })
      .method("setLineIncrement", "(I)V",
              [](vm::Call &c) {
                // Stored without a range check, and kept in the field so that a getter can answer
                // without a peer.
                vm::set_int(c.self(), "lineIncrement", c.int_arg(0));
                if (HObject *peer = peerOf(c.self()))
                  vm::call(peer, "setLineIncrement", "(I)V", c.int_arg(0));
              })
      .method("setPageIncrement", "(I)V",
              [](vm::Call &c) {
                vm::set_int(c.self(), "pageIncrement", c.int_arg(0));
                if (HObject *peer = peerOf(c.self()))
                  vm::call(peer, "setPageIncrement", "(I)V", c.int_arg(0));
              })
      .method("preferredSize", kDimensionResultSig, preferredSize)
      .method("minimumSize", kDimensionResultSig, preferredSize);
});

}  // namespace
