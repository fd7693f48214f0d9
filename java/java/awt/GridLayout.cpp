// java.awt.GridLayout: the children in a grid of equal cells, row by row,
// each cell as large as the largest child prefers (for the layout's sizes)
// or an equal share of the container (when laid out). rows or cols may be
// 0 (not both): that many as the children need. hgap and vgap separate the
// cells.
#include <algorithm>

#include "java/awt/AwtSupport.hpp"
#include "java/awt/Container.hpp"

namespace {

using namespace java::awt;

// Computes the grid's shape from the number of children, then either measures the container or
// places the children in it. Both paths start from gridOf, so a size asked for and a later layout
// agree on rows and columns as long as the children stay the same. layoutSize takes the widest and
// the tallest child separately, while layoutContainer ignores what the children prefer and divides
// the space inside the insets. The constructors refuse a shape of 0 by 0, which gridOf could not
// resolve as meant.
struct Grid {
  int32_t rows;
  int32_t cols;
  int32_t hgap;
  int32_t vgap;
};

// The grid for n children.
Grid gridOf(HObject *layout, int32_t n) {
  Grid g{vm::get_int(layout, "rows"), vm::get_int(layout, "cols"), vm::get_int(layout, "hgap"),
         vm::get_int(layout, "vgap")};
  // A positive rows wins and the stored cols is then ignored: 3 rows and 7 children give (7 + 2) /
  // 3 = 3 columns. With rows 0, 2 columns and 5 children give (5 + 1) / 2 = 3 rows. The lower
  // bound of 1 keeps the divisions in layoutContainer defined.
  if (g.rows > 0)
    g.cols = std::max(1, (n + g.rows - 1) / g.rows);
  else
    g.rows = std::max(1, (n + std::max(1, g.cols) - 1) / std::max(1, g.cols));
  return g;
}

HObject *layoutSize(vm::Call &c, Size (*measure)(HObject *)) {
  HObject *target = c.ref_arg(0);
  const std::vector<HObject *> children = childrenOf(target);
  const Grid g = gridOf(c.self(), static_cast<int32_t>(children.size()));
  Size cell;
  for (HObject *child : children) {
    const Size d = measure(child);
    cell.width = std::max(cell.width, d.width);
    cell.height = std::max(cell.height, d.height);
  }
  const Edges in = insetsOf(target);
  return newDimension(in.left + in.right + g.cols * cell.width + (g.cols - 1) * g.hgap,
                      in.top + in.bottom + g.rows * cell.height + (g.rows - 1) * g.vgap);
}

void layoutContainer(vm::Call &c) {
  HObject *target = c.ref_arg(0);
  const std::vector<HObject *> children = childrenOf(target);
  if (children.empty()) return;
  const Grid g = gridOf(c.self(), static_cast<int32_t>(children.size()));
  const Edges in = insetsOf(target);
  const int32_t width = vm::get_int(target, "width") - (in.left + in.right);
  const int32_t height = vm::get_int(target, "height") - (in.top + in.bottom);
  // The gaps come off before the division, which rounds down: 101 pels, 3 columns and hgap 5 give
  // (101 - 10) / 3 = 30, and the pel left over stays empty at the right. A container too small for
  // its gaps gives cells of size 0, not negative ones.
  const int32_t cellW = std::max(0, (width - (g.cols - 1) * g.hgap) / g.cols);
  const int32_t cellH = std::max(0, (height - (g.rows - 1) * g.vgap) / g.rows);
  for (size_t k = 0; k < children.size(); ++k) {
    const int32_t row = static_cast<int32_t>(k) / g.cols;
    const int32_t col = static_cast<int32_t>(k) % g.cols;
    vm::call(children[k], "reshape", kReshapeSig, in.left + col * (cellW + g.hgap),
             in.top + row * (cellH + g.vgap), cellW, cellH);
    if (vm::exception_pending()) return;
  }
}

void setUp(vm::Call &c, int32_t rows, int32_t cols, int32_t hgap, int32_t vgap) {
  // Negative counts are refused with the same exception, before any field is set.
  if (rows < 0 || cols < 0 || (rows == 0 && cols == 0)) {
    vm::throw_exception("java/lang/IllegalArgumentException", "rows and cols cannot both be zero");
    return;
  }
  vm::set_int(c.self(), "rows", rows);
  vm::set_int(c.self(), "cols", cols);
  vm::set_int(c.self(), "hgap", hgap);
  vm::set_int(c.self(), "vgap", vgap);
}

const vm::ClassRegistration gridLayoutClass([] {
  return vm::ClassBuilder("java/awt/GridLayout")
      .extends("java/awt/LayoutManager")
      .field("rows", "I")
      .field("cols", "I")
      .field("hgap", "I")
      .field("vgap", "I")
      .constructor("(II)V", [](vm::Call &c) { setUp(c, c.int_arg(0), c.int_arg(1), 0, 0); })
      .constructor("(IIII)V",
                   [](vm::Call &c) { setUp(c, c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3)); })
      .method("preferredLayoutSize", kLayoutSizeSig,
              [](vm::Call &c) { return layoutSize(c, preferredSizeOf); })
      .method("minimumLayoutSize", kLayoutSizeSig, [](vm::Call &c) { return layoutSize(c, minimumSizeOf); })
      .method("layoutContainer", kLayoutSig, layoutContainer);
});

}  // namespace
