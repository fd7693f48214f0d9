/*
 * Keeps windows in a handle table and links them by raw pointers into a tree under two roots.
 * Geometry and visibility are worked out on demand by walking parent links upward, while child
 * lists, front window first, decide what covers what. Each change of links or screen size made
 * here bumps the generation, which tells holders of cached regions to ask again.
 */
#include "window_tree.h"

#include <algorithm>

namespace qn {

// The roots are members, outside the handle table, and have no parent, which is what ends every
// upward walk.
WindowTree::WindowTree(int32_t screenWidth, int32_t screenHeight) {
  desktop_.hwnd = HWND_DESKTOP;
  desktop_.style = WS_VISIBLE | WS_CLIPCHILDREN;
  desktop_.cx = screenWidth;
  desktop_.cy = screenHeight;
  object_.hwnd = HWND_OBJECT;
}

void WindowTree::setScreenSize(int32_t width, int32_t height) {
  desktop_.cx = width;
  desktop_.cy = height;
  bump();
}

Window *WindowTree::find(HWND hwnd) const {
  if (hwnd == HWND_DESKTOP) return const_cast<Window *>(&desktop_);
  if (hwnd == HWND_OBJECT) return const_cast<Window *>(&object_);
  return windows_.get(hwnd);
}

static void insertChild(Window &parent, Window *child, HWND insertBehind) {
  auto &list = parent.children;
  if (insertBehind == HWND_BOTTOM) {
    list.push_back(child);
    return;
  }
  // A sibling that is not found in the list falls through to the front, as for HWND_TOP.
  if (insertBehind != HWND_TOP) {
    auto it = std::find_if(list.begin(), list.end(), [&](Window *w) { return w->hwnd == insertBehind; });
    if (it != list.end()) {
      list.insert(it + 1, child);
      return;
    }
  }
  list.insert(list.begin(), child);
}

HWND WindowTree::add(std::unique_ptr<Window> window, Window &parent, HWND insertBehind) {
  Window *raw = window.get();
  const HWND hwnd = windows_.add(std::move(window));
  // Nothing has been linked yet, so a full table leaves the tree unchanged.
  if (!hwnd) return 0;
  raw->hwnd = hwnd;
  raw->parent = &parent;
  insertChild(parent, raw, insertBehind);
  bump();
  return hwnd;
}

std::unique_ptr<Window> WindowTree::remove(Window &window) {
  if (window.parent) {
    auto &list = window.parent->children;
    list.erase(std::remove(list.begin(), list.end(), &window), list.end());
  }
  // Any children left are cut loose, so that none points to a record the caller may now free.
  for (Window *child : window.children) child->parent = nullptr;
  window.children.clear();
  bump();
  return windows_.remove(window.hwnd);
}

void WindowTree::setZOrder(Window &window, HWND insertBehind) {
  // Its own handle must be refused: once unlinked, the window would not be found in the list and
  // would jump to the front.
  if (!window.parent || insertBehind == window.hwnd) return;
  auto &list = window.parent->children;
  list.erase(std::remove(list.begin(), list.end(), &window), list.end());
  insertChild(*window.parent, &window, insertBehind);
  bump();
}

// The window goes in front of its new siblings. Its x and y stay as they are and now count from
// the new parent's corner.
void WindowTree::setParent(Window &window, Window &newParent) {
  if (window.parent) {
    auto &list = window.parent->children;
    list.erase(std::remove(list.begin(), list.end(), &window), list.end());
  }
  window.parent = &newParent;
  insertChild(newParent, &window, HWND_TOP);
  bump();
}

bool WindowTree::isUnderDesktop(const Window &w) const {
  for (const Window *p = &w; p; p = p->parent) {
    if (p == &desktop_) return true;
  }
  return false;
}

bool WindowTree::isOnScreen(const Window &w) const {
  for (const Window *p = &w; p; p = p->parent) {
    // Tested before shownFlag, so the desktop's own style does not matter. Under the object root,
    // which has no WS_VISIBLE, the walk ends with false.
    if (p == &desktop_) return true;
    if (!p->shownFlag()) return false;
  }
  return false;
}

bool WindowTree::isAncestorOrSelf(const Window &ancestor, const Window &w) const {
  for (const Window *p = &w; p; p = p->parent) {
    if (p == &ancestor) return true;
  }
  return false;
}

bool WindowTree::isEffectivelyDisabled(const Window &w) const {
  for (const Window *p = &w; p && !isRoot(*p); p = p->parent) {
    if (p->style & WS_DISABLED) return true;
  }
  return false;
}

Window *WindowTree::topLevelOf(Window &w) {
  Window *p = &w;
  while (p->parent && !isRoot(*p->parent)) p = p->parent;
  // Null when w is itself a root.
  return isRoot(*p) ? nullptr : p;
}

POINTL WindowTree::rootOrigin(const Window &w) const {
  POINTL o{0, 0};
  for (const Window *p = &w; p && !isRoot(*p); p = p->parent) {
    o.x += p->x;
    o.y += p->y;
  }
  return o;
}

gfx::Rect WindowTree::screenRect(const Window &w) const {
  const POINTL o = rootOrigin(w);
  return gfx::Rect{o.x, o.y, o.x + std::max<LONG>(w.cx, 0), o.y + std::max<LONG>(w.cy, 0)};
}

// Starts from the window's rectangle cut to all its ancestors, then takes away the rectangles of
// shown windows in front of it.
gfx::Region WindowTree::visibleRegion(const Window &w, IncludeChildren children) const {
  gfx::Region region;
  if (!isOnScreen(w)) return region;
  const gfx::Rect own = screenRect(w);
  gfx::Rect clip = own;
  for (const Window *p = w.parent; p; p = p->parent) clip = clip.intersected(screenRect(*p));
  if (clip.isEmpty()) return region;
  region.set(clip);
  // Goes up level by level, since a window in front of an ancestor also covers w. Lists are front
  // first, so the loop stops at the window's own branch: what follows lies behind it.
  for (const Window *level = &w; level->parent; level = level->parent) {
    for (const Window *sibling : level->parent->children) {
      if (sibling == level) break;
      if (sibling->shownFlag()) region.subtract(screenRect(*sibling));
    }
  }
  if (children == IncludeChildren::No) {
    for (const Window *child : w.children) {
      if (child->shownFlag()) region.subtract(screenRect(*child));
    }
  }
  return region;
}

// Null when pt is outside w; whether w itself is shown is not asked. Within each level the first
// shown child that holds the point wins, being the frontmost.
Window *WindowTree::windowFromPoint(Window &w, POINTL pt, Depth depth) const {
  if (pt.x < 0 || pt.y < 0 || pt.x >= w.cx || pt.y >= w.cy) return nullptr;
  Window *at = &w;
  POINTL local = pt;
  for (;;) {
    Window *hit = nullptr;
    for (Window *child : at->children) {
      if (!child->shownFlag()) continue;
      // The far edges are outside: a child with x 10 and cx 5 takes 10 to 14, so neighbours that
      // touch never share a pel.
      if (local.x >= child->x && local.x < child->x + child->cx && local.y >= child->y &&
          local.y < child->y + child->cy) {
        hit = child;
        break;
      }
    }
    if (!hit) return at;
    // Makes the point relative to the child just entered, as its children's positions are.
    local.x -= hit->x;
    local.y -= hit->y;
    at = hit;
    if (depth == Depth::Child) return at;
  }
}

void WindowTree::forEachInSubtree(Window &root, const std::function<void(Window &)> &f) {
  f(root);
  // Copy: f may not change links, but keep iteration independent of them.
  const std::vector<Window *> kids = root.children;
  for (Window *child : kids) forEachInSubtree(*child, f);
}

}  // namespace qn
