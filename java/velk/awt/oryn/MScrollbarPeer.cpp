// velk.awt.oryn.MScrollbarPeer: the peer of a Scrollbar. The user's
// scrolling comes back as lineUp, lineDown, pageUp, pageDown and
// dragAbsolute with the new value, which the peer gives the Scrollbar and
// posts as the matching SCROLL_ event.
#include "java/awt/EventIds.hpp"
#include "velk/awt/oryn/MComponentPeerCallbacks.hpp"

namespace {

namespace ev = java::awt::event;

constexpr int32_t kDefaultLineIncrement = 1;
constexpr int32_t kDefaultPageIncrement = 10;

void scrolled(vm::Call &c, int32_t id) {
  HObject *target = vm::get_ref(c.self(), "target");
  if (target == nullptr) return;
  const int32_t value = c.int_arg(0);
  vm::call(target, "setValue", "(I)V", value);
  if (vm::exception_pending()) return;
  HObject *arg = vm::construct("java/lang/Integer", "(I)V", vm::get_int(target, "value"));
  if (arg != nullptr) velk::awt::oryn::postEvent(target, id, arg);
}

// The control, with the Scrollbar's range; increments the program changed
// before the peer existed.
void create(vm::Call &c) {
  HObject *self = c.self();
  vm::call(self, "pCreate", "(Lvelk/awt/oryn/MComponentPeer;)V", c.ref_arg(0));
  if (vm::exception_pending()) return;
  HObject *target = vm::get_ref(self, "target");
  vm::call(self, "setValues", "(IIII)V", vm::get_int(target, "value"), vm::get_int(target, "sVisible"),
           vm::get_int(target, "minimum"), vm::get_int(target, "maximum"));
  if (const int32_t line = vm::get_int(target, "lineIncrement"); line != kDefaultLineIncrement)
    vm::call(self, "setLineIncrement", "(I)V", line);
  if (const int32_t page = vm::get_int(target, "pageIncrement"); page != kDefaultPageIncrement)
    vm::call(self, "setPageIncrement", "(I)V", page);
}

const vm::ClassRegistration scrollbarPeerClass([] {
  return vm::ClassBuilder("velk/awt/oryn/MScrollbarPeer")
      .extends("velk/awt/oryn/MComponentPeer")
      .constructor(
          "(Ljava/awt/Scrollbar;)V",
          [](vm::Call &c) { velk::awt::oryn::initializePeer(c, velk::awt::oryn::WithoutTarget::Initialize); })
      .method("create", "(Lvelk/awt/oryn/MComponentPeer;)V", create)
      .native_method("pCreate", "(Lvelk/awt/oryn/MComponentPeer;)V")
      .native_method("setValue", "(I)V")
      .native_method("setValues", "(IIII)V")
      .native_method("setLineIncrement", "(I)V")
      .native_method("setPageIncrement", "(I)V")
      .method("lineUp", "(I)V", [](vm::Call &c) { scrolled(c, ev::SCROLL_LINE_UP); })
      .method("lineDown", "(I)V", [](vm::Call &c) { scrolled(c, ev::SCROLL_LINE_DOWN); })
      .method("pageUp", "(I)V", [](vm::Call &c) { scrolled(c, ev::SCROLL_PAGE_UP); })
      .method("pageDown", "(I)V", [](vm::Call &c) { scrolled(c, ev::SCROLL_PAGE_DOWN); })
      .method("dragAbsolute", "(I)V", [](vm::Call &c) { scrolled(c, ev::SCROLL_ABSOLUTE); });
});

}  // namespace
