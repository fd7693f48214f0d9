// The window tree: the desktop and object roots, parent and child links in
// z-order, handles, geometry in screen coordinates, visible regions and hit
// testing. Knows nothing of messages or threads; the desktop calls it under
// its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "handles/handle_table.h"
#include "rect.h"
#include "region.h"
#include "window.h"

namespace qn {

enum class IncludeChildren : bool { No = false, Yes = true };
// How far windowFromPoint goes: the child at the point, or its deepest descendant there.
enum class Depth : bool { Child = false, Deepest = true };

class WindowTree {
 public:
  WindowTree(int32_t screenWidth, int32_t screenHeight);

  [[nodiscard]] Window *find(HWND hwnd) const;
  [[nodiscard]] Window &desktop() { return desktop_; }
  [[nodiscard]] Window &objectRoot() { return object_; }
  [[nodiscard]] bool isRoot(const Window &w) const { return &w == &desktop_ || &w == &object_; }
  [[nodiscard]] size_t count() const { return windows_.size(); }

  // Links the window into parent's children at the z position given by
  // insertBehind (HWND_TOP, HWND_BOTTOM or a sibling). 0 when full.
  HWND add(std::unique_ptr<Window> window, Window &parent, HWND insertBehind);
  // Unlinks a window whose children are gone and hands its record back.
  std::unique_ptr<Window> remove(Window &window);
  void setZOrder(Window &window, HWND insertBehind);
  void setParent(Window &window, Window &newParent);

  // On the screen: under the desktop, it and each ancestor shown and not
  // minimised.
  [[nodiscard]] bool isOnScreen(const Window &w) const;
  [[nodiscard]] bool isUnderDesktop(const Window &w) const;
  [[nodiscard]] bool isAncestorOrSelf(const Window &ancestor, const Window &w) const;
  // Disabled itself or through an ancestor: gets no device input.
  [[nodiscard]] bool isEffectivelyDisabled(const Window &w) const;
  // The child of the desktop (or of the object root) that holds w.
  [[nodiscard]] Window *topLevelOf(Window &w);

  // Origin of w relative to the root it lives under (the screen for the
  // desktop's windows).
  [[nodiscard]] POINTL rootOrigin(const Window &w) const;
  [[nodiscard]] gfx::Rect screenRect(const Window &w) const;

  // Screen coordinates: w's rectangle clipped by its ancestors, less the
  // siblings above it and above each ancestor; less its children when
  // children is No. Empty when w is not on the screen.
  [[nodiscard]] gfx::Region visibleRegion(const Window &w, IncludeChildren children) const;
  // The region the window draws in: children excluded when it clips them.
  [[nodiscard]] gfx::Region drawRegion(const Window &w) const {
    return visibleRegion(w, w.clipsChildren() ? IncludeChildren::No : IncludeChildren::Yes);
  }

  // The topmost shown window under pt (w's coordinates) as WinWindowFromPoint
  // answers it.
  [[nodiscard]] Window *windowFromPoint(Window &w, POINTL pt, Depth depth) const;

  // Pre-order (a window before its children, children front to back).
  void forEachInSubtree(Window &root, const std::function<void(Window &)> &f);

  // Moves on with every change of position, size, z-order, visibility or
  // links; callers bump it after changing a window's fields.
  [[nodiscard]] uint64_t generation() const { return generation_; }
  void bump() { ++generation_; }

  void setScreenSize(int32_t width, int32_t height);

 private:
  Window desktop_;
  Window object_;
  handles::HandleTable<Window> windows_{handles::Kind::Window};
  uint64_t generation_ = 1;
};

}  // namespace qn
