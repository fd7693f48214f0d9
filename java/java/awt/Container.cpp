/*
 * Keeps a container's children in a Java array with spare slots, of which the first ncomponents
 * are in use, and passes layout, events and peer creation down to them. add and remove change the
 * array, the count and the child's parent field together under the container's monitor, then
 * invalidate the container so that the next validate lays it out again. Walks over the children
 * use childrenOf, which copies them under the same monitor, so calls made during a walk may change
 * the container. Children get peers only once the container has one.
 */
#include "java/awt/Container.hpp"

#include <algorithm>

#include "java/awt/AwtSupport.hpp"

namespace java::awt {
namespace {

constexpr const char *kComponentArgSig = "(Ljava/awt/Component;)V";
constexpr const char *kEventArgSig = "(Ljava/awt/Event;)V";
// Containers nest far less deeply than this; the limit only stops a walk
// over a tree that is damaged.
constexpr int kMaxDepth = 10000;

// Checks against the array's length, not the count, so a spare slot can be read; callers that need
// a real child compare with ncomponents first.
HObject *childAt(HObject *self, int32_t index) {
  const std::span<HObject *> slots = vm::ref_elements(vm::get_ref(self, "component"));
  return index >= 0 && static_cast<size_t>(index) < slots.size() ? slots[static_cast<size_t>(index)]
                                                                 : nullptr;
}

// Room for one more child; false (OutOfMemoryError pending) when there is none.
bool reserveOne(HObject *self) {
  HObject *array = vm::get_ref(self, "component");
  const std::span<HObject *> slots = vm::ref_elements(array);
  const int32_t count = vm::get_int(self, "ncomponents");
  if (static_cast<size_t>(count) < slots.size()) return true;
  // The constructor makes no array, so the first add allocates 4 slots; after that a full array
  // doubles, 4 to 8 to 16.
  const int32_t capacity = std::max<int32_t>(4, count * 2);
  HObject *grown = vm::new_array(T_CLASS, capacity);
  if (grown == nullptr) {
    vm::throw_exception("java/lang/OutOfMemoryError");
    return false;
  }
  std::copy(slots.begin(), slots.begin() + count, vm::ref_elements(grown).begin());
  // The old array is out of use from here on, so a span taken before this call must be fetched
  // again, as add does.
  vm::set_ref(self, "component", grown);
  return true;
}

// Walks from the container up to its top-level parent. Refusing a candidate found there, or the
// container itself, keeps the tree free of cycles, which the upward walks over parent depend on.
bool isAncestorOrSelf(HObject *candidate, HObject *container) {
  HObject *c = container;
  for (int depth = 0; c != nullptr && depth < kMaxDepth; ++depth) {
    if (c == candidate) return true;
    c = vm::get_ref(c, "parent");
  }
  return false;
}

// A container that is already invalid has passed that up before, so a run of adds climbs the tree
// only once.
void invalidateIfValid(HObject *self) {
  if (vm::get_bool(self, "valid")) vm::call(self, "invalidate", kVoidSig);
}

HObject *add(vm::Call &c) {
  HObject *self = c.self();
  HObject *comp = c.ref_arg(0);
  const int32_t pos = c.int_arg(1);
  if (comp == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return nullptr;
  }
  // The position is checked and used under one lock, so another thread's add or remove cannot
  // change the count in between.
  vm::Synchronized lock(self);
  // -1 means append; otherwise 0 up to and including the count is allowed. This and the ancestor
  // test come before any change, so a refused component stays with its old parent.
  if (pos > vm::get_int(self, "ncomponents") || (pos < 0 && pos != -1)) {
    vm::throw_exception("java/lang/IllegalArgumentException", "illegal component position");
    return nullptr;
  }
  if (isAncestorOrSelf(comp, self)) {
    vm::throw_exception("java/lang/IllegalArgumentException", "adding container's parent to itself");
    return nullptr;
  }
  if (HObject *oldParent = vm::get_ref(comp, "parent")) {
    vm::call(oldParent, "remove", kComponentArgSig, comp);
    if (vm::exception_pending()) return nullptr;
  }
  // The removal above may have been from this container and moved the rest.
  const int32_t count = vm::get_int(self, "ncomponents");
  // Of three children, moving the first to position 3 passes the check above, but its removal
  // leaves two, so it goes in at 2, the new end.
  const int32_t at = pos == -1 || pos > count ? count : pos;
  if (!reserveOne(self)) return nullptr;
  const std::span<HObject *> slots = vm::ref_elements(vm::get_ref(self, "component"));
  // Opens the gap from the back because source and target overlap: with 3 children and at 1, slot
  // 2 moves to 3, then 1 to 2. reserveOne has made sure that slot 3 exists.
  std::copy_backward(slots.begin() + at, slots.begin() + count, slots.begin() + count + 1);
  slots[static_cast<size_t>(at)] = comp;
  vm::set_int(self, "ncomponents", count + 1);
  vm::set_ref(comp, "parent", self);
  invalidateIfValid(self);
  // Without a peer here the child waits: this container's own addNotify will reach it through
  // childrenOf.
  if (vm::get_ref(self, "peer") != nullptr) vm::call(comp, "addNotify", kVoidSig);
  return comp;
}

void remove(vm::Call &c) {
  HObject *self = c.self();
  HObject *comp = c.ref_arg(0);
  if (comp == nullptr) return;
  vm::Synchronized lock(self);
  // A component that belongs elsewhere, or nowhere, is ignored without an exception.
  if (vm::get_ref(comp, "parent") != self) return;
  const int32_t count = vm::get_int(self, "ncomponents");
  const std::span<HObject *> slots = vm::ref_elements(vm::get_ref(self, "component"));
  const auto end = slots.begin() + count;
  const auto it = std::find(slots.begin(), end, comp);
  if (it == end) return;
  // The child gives up its peer and the layout forgets it while its parent field still points
  // here; the links are cut afterwards.
  if (vm::get_ref(self, "peer") != nullptr) vm::call(comp, "removeNotify", kVoidSig);
  if (HObject *layout = vm::get_ref(self, "layoutMgr"))
    vm::call(layout, "removeLayoutComponent", kRemoveLayoutSig, comp);
  vm::set_ref(comp, "parent", nullptr);
  // Closes the gap: removing the first of A, B, C moves B and C down one. The last slot would
  // still hold C, so it is cleared, which keeps the spare slots null.
  std::copy(it + 1, end, it);
  slots[static_cast<size_t>(count - 1)] = nullptr;
  vm::set_int(self, "ncomponents", count - 1);
  invalidateIfValid(self);
}

void validate(vm::Call &c) {
  HObject *self = c.self();
  vm::Synchronized lock(self);
  if (vm::get_bool(self, "valid")) return;
  // Valid only after the layout: reshaping the children invalidates them,
  // and that must not climb back up through this container.
  vm::call(self, "layout", kVoidSig);
  // A layout that threw leaves the container invalid, so the next validate tries again.
  if (vm::exception_pending()) return;
  vm::set_bool(self, "valid", true);
  // The children come after the layout, which has given them the sizes that their own layouts work
  // with.
  for (HObject *child : childrenOf(self)) {
    if (!vm::get_bool(child, "valid")) vm::call(child, "validate", kVoidSig);
    if (vm::exception_pending()) return;
  }
}

// The layout's answer, or the plain component's without a layout.
HObject *layoutSize(vm::Call &c, const char *layoutMethod, const char *componentMethod) {
  if (HObject *layout = vm::get_ref(c.self(), "layoutMgr"))
    return vm::call(layout, layoutMethod, kLayoutSizeSig, c.self()).as_ref();
  // The plain component answers with its current size.
  return c.call_super(componentMethod, kDimensionResultSig).as_ref();
}

HObject *insets(vm::Call &c) {
  // Top-level peers keep the window's borders in an Insets of their own.
  if (HObject *peer = vm::get_ref(c.self(), "peer")) {
    // The field is looked up in the peer's own class, since not every peer has one; those without
    // it give four zeros.
    const vm::Field f = vm::Field::find(obj_classblock(peer), "insets");
    if (f.valid()) {
      if (HObject *own = vm::get_ref(peer, f)) {
        const Edges e = edgesOf(own);
        // A new object each time, so a caller that changes the result does not change the peer's
        // borders.
        return newInsets(e.top, e.left, e.bottom, e.right);
      }
    }
  }
  return newInsets(0, 0, 0, 0);
}

// Looks one level down only: the answer is a direct child, the container itself when no visible
// child is hit, or null for a point outside. Where children overlap, the one earlier in the array
// wins.
HObject *locate(vm::Call &c) {
  HObject *self = c.self();
  const int32_t x = c.int_arg(0);
  const int32_t y = c.int_arg(1);
  if (!vm::call(self, "inside", "(II)Z", x, y).as_bool()) return nullptr;
  for (HObject *child : childrenOf(self)) {
    if (!isVisible(child)) continue;
    const Bounds b = boundsOf(child);
    // inside expects the child's own coordinates: for a child at (10, 20), the point (15, 25) is
    // asked as (5, 5).
    if (vm::call(child, "inside", "(II)Z", x - b.x, y - b.y).as_bool()) return child;
  }
  return self;
}

// Descends level by level: each container moves the event into the coordinates of the child it
// found and delivers it there, until a component finds no child deeper and posts it. postEvent
// then adds the offsets back on its way up.
void deliverEvent(vm::Call &c) {
  HObject *self = c.self();
  HObject *e = c.ref_arg(0);
  if (e == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return;
  }
  const int32_t x = vm::get_int(e, "x");
  const int32_t y = vm::get_int(e, "y");
  HObject *child = vm::call(self, "locate", "(II)Ljava/awt/Component;", x, y).as_ref();
  if (child != nullptr && child != self) {
    const Bounds b = boundsOf(child);
    vm::set_int(e, "x", x - b.x);
    vm::set_int(e, "y", y - b.y);
    vm::call(child, "deliverEvent", kEventArgSig, e);
  } else {
    vm::call(self, "postEvent", "(Ljava/awt/Event;)Z", e);
  }
}

HObject *getComponent(vm::Call &c) {
  HObject *self = c.self();
  const int32_t n = c.int_arg(0);
  // Compares with the count because the array is usually longer: with 3 children in 4 slots, index
  // 3 must raise the exception and not return null.
  if (n < 0 || n >= vm::get_int(self, "ncomponents")) {
    vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException", "No such child");
    return nullptr;
  }
  return childAt(self, n);
}

HObject *getComponents(vm::Call &c) {
  const std::vector<HObject *> children = childrenOf(c.self());
  // A separate array of exactly the number of children, so the caller may change it without
  // touching the container.
  HObject *array = vm::new_array(T_CLASS, static_cast<int>(children.size()));
  if (array == nullptr) {
    vm::throw_exception("java/lang/OutOfMemoryError");
    return nullptr;
  }
  std::copy(children.begin(), children.end(), vm::ref_elements(array).begin());
  return array;
}

const vm::ClassRegistration containerClass([] {
  return vm::ClassBuilder(kContainerClass)
      .extends(kComponentClass)
      .field("ncomponents", "I")
      .field("component", "[Ljava/awt/Component;")
      .field("layoutMgr", "Ljava/awt/LayoutManager;")
      .constructor("()V", [](vm::Call &c) { c.call_super("<init>", kVoidSig); })
      .method("countComponents", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "ncomponents"); })
      .method("getComponent", "(I)Ljava/awt/Component;", getComponent)
      .method("getComponents", "()[Ljava/awt/Component;", getComponents)
      .method("insets", kInsetsResultSig, insets)
      .method("add", "(Ljava/awt/Component;)Ljava/awt/Component;",
              [](vm::Call &c) {
                // Calls the positional add by name, so a subclass that overrides it sees these
                // components too.
                return vm::call(c.self(), "add", "(Ljava/awt/Component;I)Ljava/awt/Component;", c.ref_arg(0),
                                -1)
                    .as_ref();
              })
      .method("add", "(Ljava/awt/Component;I)Ljava/awt/Component;", add)
      // The name tells the layout where the component goes ("North", ...).
      .method(
          "add", "(Ljava/lang/String;Ljava/awt/Component;)Ljava/awt/Component;",
          [](vm::Call &c) -> HObject * {
            HObject *self = c.self();
            HObject *comp =
                vm::call(self, "add", "(Ljava/awt/Component;)Ljava/awt/Component;", c.ref_arg(1)).as_ref();
            // The layout hears only of a component that was really added. Without a layout the
            // name is dropped.
            if (comp == nullptr || vm::exception_pending()) return nullptr;
            if (HObject *layout = vm::get_ref(self, "layoutMgr"))
              vm::call(layout, "addLayoutComponent", kAddLayoutSig, c.ref_arg(0), comp);
            return comp;
          })
      .method("remove", kComponentArgSig, remove)
      .method("removeAll", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                vm::Synchronized lock(self);
                // Takes the last child each time, so nothing has to move, and stops at the first
                // exception with the remaining children still in place.
                for (int32_t n = vm::get_int(self, "ncomponents"); n > 0 && !vm::exception_pending(); --n)
                  vm::call(self, "remove", kComponentArgSig, childAt(self, n - 1));
              })
      .method("getLayout", "()Ljava/awt/LayoutManager;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "layoutMgr"); })
      .method("setLayout", "(Ljava/awt/LayoutManager;)V",
              [](vm::Call &c) {
                // Null is allowed: layout then does nothing, the children keep the bounds they
                // were given, and the preferred size falls back to the current size.
                vm::set_ref(c.self(), "layoutMgr", c.ref_arg(0));
                vm::call(c.self(), "invalidate", kVoidSig);
              })
      .method("layout", kVoidSig,
              [](vm::Call &c) {
                if (HObject *layout = vm::get_ref(c.self(), "layoutMgr"))
                  vm::call(layout, "layoutContainer", kLayoutSig, c.self());
              })
      .method("validate", kVoidSig, validate)
      .method("preferredSize", kDimensionResultSig,
              [](vm::Call &c) { return layoutSize(c, "preferredLayoutSize", "preferredSize"); })
      .method("minimumSize", kDimensionResultSig,
              [](vm::Call &c) { return layoutSize(c, "minimumLayoutSize", "minimumSize"); })
      .method("locate", "(II)Ljava/awt/Component;", locate)
      .method("deliverEvent", kEventArgSig, deliverEvent)
      // The container's own peer comes first (made by its class's
      // addNotify before it calls this one), then the children's inside it.
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                c.call_super("addNotify", kVoidSig);
                for (HObject *child : childrenOf(c.self())) {
                  // A child whose peer could not be made ends the walk; the children after it get
                  // none in this call.
                  if (vm::exception_pending()) return;
                  vm::call(child, "addNotify", kVoidSig);
                }
              })
      // Children first: their windows die with the container's, and their
      // peers must not keep records that are gone.
      .method("removeNotify", kVoidSig, [](vm::Call &c) {
        for (HObject *child : childrenOf(c.self())) vm::call(child, "removeNotify", kVoidSig);
        c.call_super("removeNotify", kVoidSig);
      });
});

}  // namespace

// Accepts null and components that are not containers, whose class lacks the two fields, and
// answers both with an empty list.
std::vector<HObject *> childrenOf(HObject *container) {
  if (container == nullptr) return {};
  const vm::Field count = vm::Field::find(obj_classblock(container), "ncomponents");
  const vm::Field array = vm::Field::find(obj_classblock(container), "component");
  if (!count.valid() || !array.valid()) return {};
  // The children as they are between two changes: add and remove move the
  // array's slots while they hold the container's monitor.
  vm::Synchronized lock(container);
  const std::span<HObject *> slots = vm::ref_elements(vm::get_ref(container, array));
  // The count is raised to at least 0 before the cast, as a negative one would become a huge
  // size_t, and is then held to the array's length.
  const size_t n = std::min(slots.size(), static_cast<size_t>(std::max(0, vm::get_int(container, count))));
  return {slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(n)};
}

}  // namespace java::awt
