// A set of pels as a list of y-x banded rectangles (pixman_region32 inside).
//
// Coordinates are device coordinates, y upward; rectangles are half-open
// (see rect.h). Bands are kept bottom to top, and within a band left to
// right; rectanglesTopDown() gives the order of RECTDIR_LFRT_TOPBOT.
//
// Value type: copies are deep. Operations that need memory report false
// when it runs out and leave the region empty, so a failed clip computation
// never draws outside what it should.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <span>
#include <vector>

#include "rect.h"

namespace qn::gfx {

class Region {
 public:
  Region();
  explicit Region(const Rect &r);
  Region(const Region &other);
  Region(Region &&other) noexcept;
  Region &operator=(const Region &other);
  Region &operator=(Region &&other) noexcept;
  ~Region();

  [[nodiscard]] static Region fromRects(std::span<const Rect> rects);

  [[nodiscard]] bool isEmpty() const;
  [[nodiscard]] Rect extents() const;
  [[nodiscard]] bool contains(int32_t x, int32_t y) const;
  // True when every pel of r is in the region.
  [[nodiscard]] bool containsRect(const Rect &r) const;
  // True when some pel of r is in the region.
  [[nodiscard]] bool intersects(const Rect &r) const;
  [[nodiscard]] size_t rectCount() const;
  // The rectangles, bottom band first; valid until the region changes.
  [[nodiscard]] std::span<const Rect> rectangles() const;
  // The rectangles with the top band first, each band left to right.
  [[nodiscard]] std::vector<Rect> rectanglesTopDown() const;

  void clear();
  bool set(const Rect &r);
  bool unite(const Region &other);
  bool unite(const Rect &r);
  bool intersect(const Region &other);
  bool intersect(const Rect &r);
  bool subtract(const Region &other);
  bool subtract(const Rect &r);
  bool xorWith(const Region &other);
  void offset(int32_t dx, int32_t dy);

  friend bool operator==(const Region &a, const Region &b);

  // Checks the banding invariants (debug aid, also used by tests).
  [[nodiscard]] bool selfCheck() const;

  [[nodiscard]] pixman_region32_t *raw() { return &region_; }
  [[nodiscard]] const pixman_region32_t *raw() const { return &region_; }

 private:
  bool finish(pixman_bool_t ok);
  pixman_region32_t region_;
};

}  // namespace qn::gfx
