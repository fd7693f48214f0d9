// java.awt.FlowLayout: the children in rows, left to right at their
// preferred sizes, a new row when the next one does not fit; each row
// aligned (LEFT 0, CENTER 1, RIGHT 2) and its children centred vertically.
// hgap and vgap separate the children from each other and from the
// container's insets.
#include <algorithm>
#include <vector>

#include "java/awt/AwtSupport.hpp"
#include "java/awt/Container.hpp"

namespace {

using namespace java::awt;

// Alignments (LEFT 0 is the default: no shift).
constexpr int32_t kCenter = 1;
constexpr int32_t kRight = 2;

struct Gaps {
  int32_t align;
  int32_t hgap;
  int32_t vgap;
};

Gaps gapsOf(HObject *layout) {
  return {vm::get_int(layout, "align"), vm::get_int(layout, "hgap"), vm::get_int(layout, "vgap")};
}

// The size of all visible children in one row, with the gaps and insets.
HObject *rowSize(vm::Call &c, Size (*measure)(HObject *)) {
  HObject *target = c.ref_arg(0);
  const Gaps g = gapsOf(c.self());
  Size total;
  bool first = true;
  for (HObject *child : childrenOf(target)) {
    if (!isVisible(child)) continue;
    const Size d = measure(child);
    total.height = std::max(total.height, d.height);
    total.width += d.width + (first ? 0 : g.hgap);
    first = false;
  }
  const Edges in = insetsOf(target);
  return newDimension(total.width + in.left + in.right + 2 * g.hgap,
                      total.height + in.top + in.bottom + 2 * g.vgap);
}

struct Placed {
  HObject *child;
  Size size;
};

// Places one row of children starting at x (before alignment) and y, with
// `room` pels left over at its end.
void placeRow(const std::vector<Placed> &row, const Gaps &g, int32_t x, int32_t y, int32_t room,
              int32_t rowHeight) {
  if (g.align == kCenter) x += room / 2;
  if (g.align == kRight) x += room;
  for (const Placed &p : row) {
    vm::call(p.child, "move", "(II)V", x, y + (rowHeight - p.size.height) / 2);
    x += p.size.width + g.hgap;
  }
}

void layoutContainer(vm::Call &c) {
  HObject *target = c.ref_arg(0);
  const Gaps g = gapsOf(c.self());
  const Edges in = insetsOf(target);
  const int32_t maxWidth = vm::get_int(target, "width") - (in.left + in.right + 2 * g.hgap);
  const int32_t x0 = in.left + g.hgap;
  int32_t y = in.top + g.vgap;
  std::vector<Placed> row;
  int32_t rowWidth = 0;
  int32_t rowHeight = 0;
  for (HObject *child : childrenOf(target)) {
    if (!isVisible(child)) continue;
    const Size d = preferredSizeOf(child);
    vm::call(child, "resize", "(II)V", d.width, d.height);
    if (vm::exception_pending()) return;
    // A child wider than the row still gets a row of its own.
    if (!row.empty() && rowWidth + g.hgap + d.width > maxWidth) {
      placeRow(row, g, x0, y, maxWidth - rowWidth, rowHeight);
      y += rowHeight + g.vgap;
      row.clear();
      rowWidth = 0;
      rowHeight = 0;
    }
    rowWidth += (row.empty() ? 0 : g.hgap) + d.width;
    rowHeight = std::max(rowHeight, d.height);
    row.push_back({child, d});
  }
  placeRow(row, g, x0, y, maxWidth - rowWidth, rowHeight);
}

void setUp(HObject *self, int32_t align, int32_t hgap, int32_t vgap) {
  vm::set_int(self, "align", align);
  vm::set_int(self, "hgap", hgap);
  vm::set_int(self, "vgap", vgap);
}

const vm::ClassRegistration flowLayoutClass([] {
  return vm::ClassBuilder("java/awt/FlowLayout")
      .extends("java/awt/LayoutManager")
      .field("align", "I")
      .field("hgap", "I")
      .field("vgap", "I")
      .constructor("()V", [](vm::Call &c) { setUp(c.self(), kCenter, 5, 5); })
      .constructor("(I)V", [](vm::Call &c) { setUp(c.self(), c.int_arg(0), 5, 5); })
      .constructor("(III)V", [](vm::Call &c) { setUp(c.self(), c.int_arg(0), c.int_arg(1), c.int_arg(2)); })
      .method("preferredLayoutSize", kLayoutSizeSig, [](vm::Call &c) { return rowSize(c, preferredSizeOf); })
      .method("minimumLayoutSize", kLayoutSizeSig, [](vm::Call &c) { return rowSize(c, minimumSizeOf); })
      .method("layoutContainer", kLayoutSig, layoutContainer);
});

}  // namespace
