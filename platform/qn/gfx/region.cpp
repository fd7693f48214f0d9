/*
 * Wraps pixman's 32-bit regions in a value type whose set operations change region_ in place.
 * Results of pixman calls that may allocate go through finish(), which empties the region on
 * failure and passes the outcome on. The Rect overloads of unite, intersect and subtract settle an
 * empty rectangle themselves, then build a temporary Region for the Region overload. region_ stays
 * initialised from constructor to destructor, so code that replaces it releases the old contents
 * first.
 */
#include "region.h"

#include <algorithm>

namespace qn::gfx {

// pixman_box32_t and Rect are the same four int32_t in the same order, which
// lets rectangles() hand out pixman's array without copying.
static_assert(sizeof(Rect) == sizeof(pixman_box32_t));
static_assert(offsetof(pixman_box32_t, x1) == offsetof(Rect, x0));
static_assert(offsetof(pixman_box32_t, y1) == offsetof(Rect, y0));
// pixman's x2 and y2 are the exclusive edges that Rect calls x1 and y1, so the name x1 means a
// different edge in the two types.
static_assert(offsetof(pixman_box32_t, x2) == offsetof(Rect, x1));
static_assert(offsetof(pixman_box32_t, y2) == offsetof(Rect, y1));

Region::Region() { pixman_region32_init(&region_); }

Region::Region(const Rect &r) {
  // set() starts with fini, which needs an initialised region to release.
  pixman_region32_init(&region_);
  set(r);
}

Region::Region(const Region &other) {
  pixman_region32_init(&region_);
  finish(pixman_region32_copy(&region_, const_cast<pixman_region32_t *>(&other.region_)));
}

Region::Region(Region &&other) noexcept {
  region_ = other.region_;
  // The struct copy took over the pointer to other's box storage; initialising other again leaves
  // it empty and keeps its destructor from freeing that storage a second time.
  pixman_region32_init(&other.region_);
}

Region &Region::operator=(const Region &other) {
  if (this != &other) finish(pixman_region32_copy(&region_, const_cast<pixman_region32_t *>(&other.region_)));
  return *this;
}

Region &Region::operator=(Region &&other) noexcept {
  if (this != &other) {
    pixman_region32_fini(&region_);
    region_ = other.region_;
    pixman_region32_init(&other.region_);
  }
  return *this;
}

Region::~Region() { pixman_region32_fini(&region_); }

Region Region::fromRects(std::span<const Rect> rects) {
  Region r;
  // Stops at the first failure: finish() has emptied r by then, and going on would return a region
  // made of the later rectangles alone.
  for (const Rect &rc : rects)
    if (!r.unite(rc)) break;
  return r;
}

bool Region::finish(pixman_bool_t ok) {
  if (ok) return true;
  pixman_region32_clear(&region_);
  return false;
}

bool Region::isEmpty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t *>(&region_)); }

Rect Region::extents() const {
  const pixman_box32_t *e = pixman_region32_extents(const_cast<pixman_region32_t *>(&region_));
  if (isEmpty()) return Rect{};
  return Rect{e->x1, e->y1, e->x2, e->y2};
}

bool Region::contains(int32_t x, int32_t y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t *>(&region_), x, y, nullptr);
}

bool Region::containsRect(const Rect &r) const {
  if (r.isEmpty()) return true;
  pixman_box32_t b{r.x0, r.y0, r.x1, r.y1};
  // pixman answers IN, PART or OUT. Full cover needs IN, while intersects() accepts PART as well;
  // an empty r counts as contained yet intersects nothing.
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t *>(&region_), &b) ==
         PIXMAN_REGION_IN;
}

bool Region::intersects(const Rect &r) const {
  if (r.isEmpty()) return false;
  pixman_box32_t b{r.x0, r.y0, r.x1, r.y1};
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t *>(&region_), &b) !=
         PIXMAN_REGION_OUT;
}

size_t Region::rectCount() const {
  return static_cast<size_t>(pixman_region32_n_rects(const_cast<pixman_region32_t *>(&region_)));
}

std::span<const Rect> Region::rectangles() const {
  int n = 0;
  const pixman_box32_t *boxes = pixman_region32_rectangles(const_cast<pixman_region32_t *>(&region_), &n);
  if (n <= 0) return {};
  return {reinterpret_cast<const Rect *>(boxes), static_cast<size_t>(n)};
}

std::vector<Rect> Region::rectanglesTopDown() const {
  std::span<const Rect> rs = rectangles();
  std::vector<Rect> out;
  out.reserve(rs.size());
  // Bands are runs with equal y0; reverse the band order, keep each band.
  size_t end = rs.size();
  // Walks back from the last band. With y0 values 0, 0, 5 the first pass copies index 2, the
  // second copies 0 and 1 in their stored order.
  while (end > 0) {
    size_t begin = end - 1;
    while (begin > 0 && rs[begin - 1].y0 == rs[end - 1].y0) --begin;
    out.insert(out.end(), rs.begin() + static_cast<std::ptrdiff_t>(begin),
               rs.begin() + static_cast<std::ptrdiff_t>(end));
    end = begin;
  }
  return out;
}

void Region::clear() { pixman_region32_clear(&region_); }

bool Region::set(const Rect &r) {
  pixman_region32_fini(&region_);
  if (r.isEmpty()) {
    pixman_region32_init(&region_);
    return true;
  }
  // From a box, not from origin and size: no width arithmetic to overflow.
  pixman_box32_t box{r.x0, r.y0, r.x1, r.y1};
  return finish(pixman_region32_init_rects(&region_, &box, 1));
}

bool Region::unite(const Region &other) {
  return finish(pixman_region32_union(&region_, &region_, const_cast<pixman_region32_t *>(&other.region_)));
}

bool Region::unite(const Rect &r) {
  if (r.isEmpty()) return true;
  Region o(r);
  return unite(o);
}

bool Region::intersect(const Region &other) {
  return finish(
      pixman_region32_intersect(&region_, &region_, const_cast<pixman_region32_t *>(&other.region_)));
}

bool Region::intersect(const Rect &r) {
  if (r.isEmpty()) {
    clear();
    return true;
  }
  Region o(r);
  return intersect(o);
}

bool Region::subtract(const Region &other) {
  return finish(
      pixman_region32_subtract(&region_, &region_, const_cast<pixman_region32_t *>(&other.region_)));
}

bool Region::subtract(const Rect &r) {
  if (r.isEmpty()) return true;
  Region o(r);
  return subtract(o);
}

bool Region::xorWith(const Region &other) {
  // The result is (this - other) joined with (other - this). The second part is taken first, while
  // *this is unchanged: with x spans 0..10 and 5..15 on the same rows, onlyOther becomes 10..15
  // and *this then shrinks to 0..5.
  Region onlyOther(other);
  // The failure happened in the temporary, so finish(false) is what empties *this; a failing
  // subtract() below has already done that itself.
  if (!onlyOther.subtract(*this)) return finish(false);
  if (!subtract(other)) return false;
  return unite(onlyOther);
}

void Region::offset(int32_t dx, int32_t dy) { pixman_region32_translate(&region_, dx, dy); }

bool operator==(const Region &a, const Region &b) {
  return pixman_region32_equal(const_cast<pixman_region32_t *>(&a.region_),
                               const_cast<pixman_region32_t *>(&b.region_));
}

bool Region::selfCheck() const {
  return pixman_region32_selfcheck(const_cast<pixman_region32_t *>(&region_));
}

}  // namespace qn::gfx
