// Invalid regions, WM_PAINT, window presentation spaces and scrolling. The
// spaces and pels themselves belong to the graphics engine (ps_bridge.h),
// which is always called with the desktop's lock released.
#include <algorithm>

#include "desktop.h"
#include "errors.h"
#include "ps_bridge.h"
#include "qn/qn_gpi.h"

using namespace qn;

namespace {

// Keeps the corner order without sorting or checking it: xLeft and yBottom become x0 and y0,
// xRight and yTop become x1 and y1.
gfx::Rect toRect(const RECTL &r) { return gfx::Rect{r.xLeft, r.yBottom, r.xRight, r.yTop}; }
RECTL toRectl(const gfx::Rect &r) { return RECTL{r.x0, r.y0, r.x1, r.y1}; }

// Gives WinScrollWindow its return value: no rectangles is RGN_NULL, one is RGN_RECT, two or more
// are RGN_COMPLEX.
LONG regionKind(const gfx::Region &r) {
  if (r.isEmpty()) return RGN_NULL;
  return r.rectCount() == 1 ? RGN_RECT : RGN_COMPLEX;
}

}  // namespace

extern "C" {

BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
  WindowCall call("WinInvalidateRect", hwnd, WindowCall::Roots::Accepted);
  if (!call) return FALSE;
  Desktop &d = call.d;
  Window *w = call.w;
  // A null rectangle stands for the whole window in its own coordinates, so a 200 by 100 window
  // gives 0,0 to 200,100.
  const gfx::Rect r = prcl ? toRect(*prcl) : gfx::Rect{0, 0, w->cx, w->cy};
  // An empty rectangle changes nothing, yet the call still succeeds.
  if (!r.isEmpty())
    d.invalidate(*w, gfx::Region(r), fIncludeChildren ? IncludeChildren::Yes : IncludeChildren::No);
  return TRUE;
}

BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren) {
  if (injectedFault("WinInvalidateRegion")) return FALSE;
  gfx::Region region;
  // The handle is resolved before the desktop's lock is taken, as calls into gfx must be. A null
  // handle is not an error: it means the whole window, whose size can be read further down once
  // the lock is held.
  if (hrgn && !gfx::regionOfHandle(hrgn, &region)) {
    setLastError(QNERR_INVALID_HRGN);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.windowOrRoot(hwnd);
  if (!w) return FALSE;
  if (!hrgn) region.set(gfx::Rect{0, 0, w->cx, w->cy});
  d.invalidate(*w, region, fIncludeChildren ? IncludeChildren::Yes : IncludeChildren::No);
  return TRUE;
}

BOOL WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return FALSE;
  const gfx::Rect r = prcl ? toRect(*prcl) : gfx::Rect{0, 0, w->cx, w->cy};
  // The lambda calls itself, hence std::function. At each level the rectangle is moved into the
  // child's coordinates: x from 10 to 50 becomes -20 to 20 in a child placed at x = 30.
  std::function<void(Window &, gfx::Rect)> validate = [&](Window &x, gfx::Rect local) {
    gfx::Region left = x.invalid;
    left.subtract(local);
    d.setInvalid(x, std::move(left));
    if (!fIncludeChildren) return;
    for (Window *c : x.children) validate(*c, local.translated(-c->x, -c->y));
  };
  validate(*w, r);
  return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return FALSE;
  // With a valid window the extents are written even when nothing is invalid; the return value is
  // what tells the two cases apart.
  const gfx::Rect e = w->invalid.extents();
  if (prcl) *prcl = toRectl(e);
  return !w->invalid.isEmpty();
}

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
  WindowCall call("WinBeginPaint", hwnd, WindowCall::Roots::Accepted);
  if (!call) return 0;
  Desktop &d = call.d;
  Lock &lk = call.lk;
  Window *w = call.w;
  gfx::Region area;
  // A root gets an empty area here, so no erase message follows for it.
  if (!d.tree.isRoot(*w)) {
    area = w->invalid;
    gfx::Region visible = d.tree.drawRegion(*w);
    const POINTL origin = d.tree.rootOrigin(*w);
    // drawRegion is in root coordinates while w->invalid is in the window's own, so the visible
    // part is shifted back before the two are intersected.
    visible.offset(-origin.x, -origin.y);
    area.intersect(visible);
    // The invalid region is emptied before painting begins, so that whatever is invalidated while
    // the caller paints is kept for the next WM_PAINT. WinEndPaint therefore has no region to
    // validate.
    d.setInvalid(*w, gfx::Region());
  }
  // Both gfx and the erase message need the lock released. From here on the code works with the
  // copied area and the handle, since w may not outlive the lock.
  lk.unlock();
  const HPS hps = gfx::createWindowPS(hwnd, &area);
  RECTL bounds = toRectl(area.extents());
  if (prclPaint) *prclPaint = bounds;
  if (!hps) return 0;
  // A nonzero answer asks for the fill with SYSCLR_WINDOW. WinDefWindowProc answers zero, so a
  // window that leaves the message to it gets no fill here.
  if (!area.isEmpty() &&
      WinSendMsg(hwnd, WM_ERASEBACKGROUND, reinterpret_cast<MPARAM>(static_cast<uintptr_t>(hps)), &bounds)) {
    gfx::fillRectPS(hps, bounds, SYSCLR_WINDOW);
  }
  return hps;
}

BOOL WinEndPaint(HPS hps) {
  if (injectedFault("WinEndPaint")) return FALSE;
  if (!gfx::releaseWindowPS(hps)) {
    setLastError(QNERR_INVALID_HPS);
    return FALSE;
  }
  return TRUE;
}

BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  if (injectedFault("WinFillRect")) return FALSE;
  if (!prcl) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  return gfx::fillRectPS(hps, *prcl, lColor) ? TRUE : FALSE;
}

HPS WinGetPS(HWND hwnd) {
  // The inner scope ends the lock before gfx is called; only the handle is carried out of it.
  if (injectedFault("WinGetPS")) return 0;
  {
    Desktop &d = Desktop::current();
    Lock lk(d.mu);
    if (!d.windowOrRoot(hwnd)) return 0;
  }
  return gfx::createWindowPS(hwnd, nullptr);
}

BOOL WinReleasePS(HPS hps) {
  if (injectedFault("WinReleasePS")) return FALSE;
  if (!gfx::releaseWindowPS(hps)) {
    setLastError(QNERR_INVALID_HPS);
    return FALSE;
  }
  return TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
  WindowCall call("WinUpdateWindow", hwnd);
  if (!call) return FALSE;
  Desktop &d = call.d;
  Lock &lk = call.lk;
  Window *w = call.w;
  // Handles are gathered first and looked up again before each send, because a WM_PAINT handler
  // may destroy windows or change the tree that is being walked.
  std::vector<HWND> order;
  d.tree.forEachInSubtree(*w, [&](Window &x) {
    if (!x.invalid.isEmpty() && d.tree.isOnScreen(x)) order.push_back(x.hwnd);
  });
  for (HWND h : order) {
    Window *x = d.tree.find(h);
    // An earlier handler may already have painted or validated this window, in which case it gets
    // no message.
    if (x && !x->invalid.isEmpty()) d.send(lk, h, WM_PAINT, nullptr, nullptr);
  }
  return TRUE;
}

HDC WinOpenWindowDC(HWND hwnd) {
  if (injectedFault("WinOpenWindowDC")) return 0;
  {
    Desktop &d = Desktop::current();
    Lock lk(d.mu);
    if (!d.windowOrRoot(hwnd)) return 0;
  }
  return gfx::windowDC(hwnd);
}

HDC WinQueryWindowDC(HWND hwnd) { return WinOpenWindowDC(hwnd); }

LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL prclScroll, PRECTL prclClip, HRGN hrgnUpdate,
                     PRECTL prclUpdate, ULONG fs) {
  // Works in three stages: the regions and child positions are settled under the lock, the pels
  // are copied with it released, and then windows are looked up afresh to be invalidated and told
  // of the move.
  WindowCall call("WinScrollWindow", hwnd);
  if (!call) return RGN_ERROR;
  Desktop &d = call.d;
  Lock &lk = call.lk;
  Window *w = call.w;
  const gfx::Rect whole{0, 0, w->cx, w->cy};
  // The scroll rectangle is the source; its pels land moved by (dx, dy),
  // wherever that is in the window and inside the clip rectangle. Only pels
  // visible at both ends are copied (with the children when they move
  // along); the destination pels that get nothing and the source pels that
  // nothing covers are the uncovered area.
  // (Not clipped to the window: a source beyond its edge still has a
  // destination inside it, which then gets nothing.)
  const gfx::Rect scroll = prclScroll ? toRect(*prclScroll) : whole;
  const gfx::Rect clip = prclClip ? toRect(*prclClip).intersected(whole) : whole;
  const POINTL origin = d.tree.rootOrigin(*w);
  gfx::Region visible =
      d.tree.visibleRegion(*w, (fs & SW_SCROLLCHILDREN) ? IncludeChildren::Yes : IncludeChildren::No);
  visible.offset(-origin.x, -origin.y);
  const gfx::Rect destination = scroll.translated(dx, dy).intersected(clip);
  // Follows the source pels: visible at the start, shifted, then cut to the destination and to
  // what is visible there. In a fully visible window 100 high with dy = 10 and no rectangles
  // given, source rows 0 to 90 arrive at rows 10 to 100.
  gfx::Region copied = visible;
  copied.intersect(scroll);
  copied.offset(dx, dy);
  copied.intersect(destination);
  copied.intersect(visible);
  // Builds source plus destination, less what was copied. In the same example that is rows 0 to
  // 100 less rows 10 to 100, which leaves rows 0 to 10 to repaint.
  gfx::Region uncovered(scroll.intersected(clip).intersected(whole));
  uncovered.subtract(destination);
  uncovered.unite(destination);
  uncovered.subtract(copied);
  uncovered.intersect(visible);

  // The invalid area of the source travels with the pels.
  {
    gfx::Region moving = w->invalid;
    moving.intersect(scroll);
    moving.offset(dx, dy);
    moving.intersect(destination);
    // Old invalid parts inside the destination are dropped, because that area is now described by
    // what moved in. With dy = 10, invalid rows 20 to 30 become rows 30 to 40.
    gfx::Region rest = w->invalid;
    rest.subtract(destination);
    rest.unite(moving);
    d.setInvalid(*w, std::move(rest));
  }

  std::vector<HWND> moved;
  if (fs & SW_SCROLLCHILDREN) {
    for (Window *c : w->children) {
      const gfx::Rect r{c->x, c->y, c->x + c->cx, c->y + c->cy};
      // The test uses the child's position before the move; a child that does not touch the scroll
      // rectangle stays where it is.
      if (r.intersected(scroll).isEmpty()) continue;
      c->x += dx;
      c->y += dy;
      moved.push_back(c->hwnd);
    }
    if (!moved.empty()) d.tree.bump();
  }

  // The copy is done in screen coordinates, so both the target region and the source rectangle are
  // shifted by the window's root origin.
  gfx::Region copiedScreen = copied;
  copiedScreen.offset(origin.x, origin.y);
  const gfx::Rect source = scroll.intersected(whole).translated(origin.x, origin.y);
  lk.unlock();
  if (!copiedScreen.isEmpty()) gfx::scrollScreen(source, dx, dy, copiedScreen);
  lk.lock();

  // The window may have been destroyed while the lock was released, so the old pointer is replaced
  // by a fresh lookup.
  w = d.tree.find(hwnd);
  if (w && (fs & SW_INVALIDATERGN)) d.invalidate(*w, uncovered, IncludeChildren::Yes);
  // A moved child repaints what of it the copy did not bring along.
  for (HWND h : moved) {
    Window *c = d.tree.find(h);
    if (!c) continue;
    // visibleRegion already reflects the child's new position. What remains after the copied part
    // is removed is then shifted into the child's coordinates, which is what invalidate is given
    // throughout.
    gfx::Region missing = d.tree.visibleRegion(*c, IncludeChildren::Yes);
    missing.subtract(copiedScreen);
    if (missing.isEmpty()) continue;
    const POINTL co = d.tree.rootOrigin(*c);
    missing.offset(-co.x, -co.y);
    d.invalidate(*c, missing, IncludeChildren::Yes);
  }
  lk.unlock();
  for (HWND h : moved) WinSendMsg(h, WM_MOVE, nullptr, nullptr);
  if (prclUpdate) *prclUpdate = toRectl(uncovered.extents());
  if (hrgnUpdate && !gfx::setRegionOfHandle(hrgnUpdate, uncovered)) {
    setLastError(QNERR_INVALID_HRGN);
    return RGN_ERROR;
  }
  return regionKind(uncovered);
}

}  // extern "C"
