// java.awt.BorderLayout: up to five children, named when they are added:
// "North" and "South" span the width at their preferred height, "East" and
// "West" fill the height between them at their preferred width, "Center"
// takes what is left. hgap and vgap separate the regions.
#include <algorithm>
#include <string>

#include "java/awt/AwtSupport.hpp"

namespace {

using namespace java::awt;

constexpr const char *kRegions[] = {"North", "South", "East", "West", "Center"};

// The field of a region: the names above, in lower case.
std::string slotOf(const std::string &region) {
  // Lowers just the first letter, 'N' - 'A' + 'a' giving 'n', so the argument must start with an
  // ASCII capital. Both callers pass entries of kRegions, which do.
  std::string slot = region;
  slot[0] = static_cast<char>(slot[0] - 'A' + 'a');
  return slot;
}

// A hidden child is treated like an empty region, so it takes up neither space nor a gap.
HObject *visibleIn(HObject *layout, const char *slot) {
  HObject *child = vm::get_ref(layout, slot);
  return isVisible(child) ? child : nullptr;
}

void addLayoutComponent(vm::Call &c) {
  const std::string name = vm::to_std_string(c.ref_arg(0));
  for (const char *region : kRegions) {
    if (name == region) {
      // A region holds one component: adding a second under the same name replaces the first in
      // this layout.
      vm::set_ref(c.self(), slotOf(region), c.ref_arg(1));
      return;
    }
  }
  vm::throw_exception("java/lang/IllegalArgumentException",
                      ("cannot add to layout: unknown constraint: " + name).c_str());
}

// Goes through all five regions without stopping at a match, because one component may have been
// added under several names.
void removeLayoutComponent(vm::Call &c) {
  for (const char *region : kRegions) {
    const std::string slot = slotOf(region);
    if (vm::get_ref(c.self(), slot) == c.ref_arg(0)) vm::set_ref(c.self(), slot, nullptr);
  }
}

// Shared by the preferred and minimum sizes, which differ in the measure passed in. With both gaps
// 5, a west of 40x100, a center of 200x150 and a north of 100x20, the middle row is 40 + 5 + 200 =
// 245 wide and 150 high; north then makes the height 150 + 20 + 5 = 175. Insets are added last.
HObject *layoutSize(vm::Call &c, Size (*measure)(HObject *)) {
  HObject *self = c.self();
  const int32_t hgap = vm::get_int(self, "hgap");
  const int32_t vgap = vm::get_int(self, "vgap");
  Size total;
  // The middle row: west, center and east side by side.
  for (const char *slot : {"east", "west"}) {
    if (HObject *child = visibleIn(self, slot)) {
      const Size d = measure(child);
      // The gap is counted with the side component, even when there is no center beside it.
      total.width += d.width + hgap;
      total.height = std::max(total.height, d.height);
    }
  }
  if (HObject *child = visibleIn(self, "center")) {
    const Size d = measure(child);
    total.width += d.width;
    total.height = std::max(total.height, d.height);
  }
  // North and south above and below it.
  for (const char *slot : {"north", "south"}) {
    if (HObject *child = visibleIn(self, slot)) {
      const Size d = measure(child);
      // The middle row's width must be complete by now: north and south share its columns, so they
      // widen the total only if they are wider than the whole row.
      total.width = std::max(total.width, d.width);
      total.height += d.height + vgap;
    }
  }
  const Edges in = insetsOf(c.ref_arg(0));
  return newDimension(total.width + in.left + in.right, total.height + in.top + in.bottom);
}

void place(HObject *child, int32_t x, int32_t y, int32_t w, int32_t h) {
  vm::call(child, "reshape", kReshapeSig, x, y, w, h);
}

// The four edges bound the space still free, and each placed child moves one of them inward. For a
// 300x200 container without insets and with gaps of 5, a north 20 high moves top to 25, a south 30
// high sits at y 170 and moves bottom to 165, an east 50 wide moves right to 245 and a west 40
// wide moves left to 45. Center gets 200x140 at 45, 25.
void layoutContainer(vm::Call &c) {
  HObject *self = c.self();
  HObject *target = c.ref_arg(0);
  const int32_t hgap = vm::get_int(self, "hgap");
  const int32_t vgap = vm::get_int(self, "vgap");
  const Edges in = insetsOf(target);
  int32_t top = in.top;
  // Read from the container's fields, so it must have its size before it is laid out.
  int32_t bottom = vm::get_int(target, "height") - in.bottom;
  int32_t left = in.left;
  int32_t right = vm::get_int(target, "width") - in.right;
  if (HObject *north = visibleIn(self, "north")) {
    const Size d = preferredSizeOf(north);
    place(north, left, top, right - left, d.height);
    top += d.height + vgap;
  }
  if (HObject *south = visibleIn(self, "south")) {
    const Size d = preferredSizeOf(south);
    place(south, left, bottom - d.height, right - left, d.height);
    bottom -= d.height + vgap;
  }
  // East and west come after north and south because their height is what those two have left
  // between top and bottom.
  if (HObject *east = visibleIn(self, "east")) {
    const Size d = preferredSizeOf(east);
    place(east, right - d.width, top, d.width, bottom - top);
    right -= d.width + hgap;
  }
  if (HObject *west = visibleIn(self, "west")) {
    const Size d = preferredSizeOf(west);
    place(west, left, top, d.width, bottom - top);
    left += d.width + hgap;
  }
  // Center is not asked for a preferred size; it is stretched or squeezed into the remainder.
  if (HObject *center = visibleIn(self, "center")) place(center, left, top, right - left, bottom - top);
}

// The component fields must keep the names that slotOf derives from kRegions and that the layout
// functions spell out, since children are stored and found by those strings.
const vm::ClassRegistration borderLayoutClass([] {
  return vm::ClassBuilder("java/awt/BorderLayout")
      .extends("java/awt/LayoutManager")
      .field("hgap", "I")
      .field("vgap", "I")
      .field("north", "Ljava/awt/Component;")
      .field("west", "Ljava/awt/Component;")
      .field("east", "Ljava/awt/Component;")
      .field("south", "Ljava/awt/Component;")
      .field("center", "Ljava/awt/Component;")
      .constructor("()V", [](vm::Call &) {})
      .constructor("(II)V",
                   [](vm::Call &c) {
                     vm::set_int(c.self(), "hgap", c.int_arg(0));
                     vm::set_int(c.self(), "vgap", c.int_arg(1));
                   })
      .method("addLayoutComponent", kAddLayoutSig, addLayoutComponent)
      .method("removeLayoutComponent", kRemoveLayoutSig, removeLayoutComponent)
      .method("preferredLayoutSize", kLayoutSizeSig,
              [](vm::Call &c) { return layoutSize(c, preferredSizeOf); })
      .method("minimumLayoutSize", kLayoutSizeSig, [](vm::Call &c) { return layoutSize(c, minimumSizeOf); })
      .method("layoutContainer", kLayoutSig, layoutContainer);
});

}  // namespace
