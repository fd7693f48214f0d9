// The user's moving and sizing of a frame: a press on the title bar or the
// size border sends the frame WM_TRACKFRAME with the edges to drag (all four
// for a move); the frame asks itself WM_QUERYTRACKINFO, in which a subclass
// may narrow the sizes allowed, takes the mouse capture and follows the
// pointer until button 1 is released, moving and sizing itself as it goes.
#include <algorithm>

#include "frame_state.h"

namespace qn::frame {

namespace {

// The grid a drag snaps to: moves of whole steps only.
LONG snapped(LONG delta, LONG grid) { return grid > 1 ? delta / grid * grid : delta; }

// One dimension of the rectangle: the dragged edges follow the pointer, the
// size stays within [min, max], and the edge that is not dragged stays put.
void dragSpan(LONG *low, LONG *high, LONG delta, bool lowEdge, bool highEdge, LONG minSize, LONG maxSize) {
  if (lowEdge) *low += delta;
  if (highEdge) *high += delta;
  if (lowEdge == highEdge) return;  // moved, or not dragged in this dimension
  const LONG size = std::clamp(*high - *low, std::max<LONG>(minSize, 0), std::max(minSize, maxSize));
  if (lowEdge)
    *low = *high - size;
  else
    *high = *low + size;
}

}  // namespace

MRESULT queryTrackInfo(HWND hwnd, ULONG flags, TRACKINFO *info) {
  if (!info) return MRFROMLONG(FALSE);
  const std::shared_ptr<FrameState> state = stateOf(hwnd);
  SWP swp{};
  SWP parent{};
  if (!state || !WinQueryWindowPos(hwnd, &swp) ||
      !WinQueryWindowPos(WinQueryWindow(hwnd, QW_PARENT), &parent))
    return MRFROMLONG(FALSE);
  Layout l;
  if (!currentLayout(hwnd, *state, &l)) return MRFROMLONG(FALSE);
  *info = TRACKINFO{};
  info->cxBorder = l.border;
  info->cyBorder = l.border;
  info->cxGrid = 1;
  info->cyGrid = 1;
  info->cxKeyboard = 8;
  info->cyKeyboard = 8;
  info->rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
  info->rclBoundary = RECTL{0, 0, parent.cx, parent.cy};
  // Small enough to keep the buttons and a little of the title in view.
  const LONG rowCy = l.titleRow.yTop - l.titleRow.yBottom;
  const LONG menuCy = l.menu.yTop - l.menu.yBottom;
  const LONG buttons = (l.systemMenu.xRight - l.systemMenu.xLeft) + (l.minButton.xRight - l.minButton.xLeft) +
                       (l.maxButton.xRight - l.maxButton.xLeft);
  info->ptlMinTrackSize = POINTL{2 * l.border + buttons + 2 * rowCy, 2 * l.border + rowCy + menuCy};
  info->ptlMaxTrackSize =
      POINTL{WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
  info->fs = flags & TF_MOVE;
  return MRFROMLONG(TRUE);
}

MRESULT beginTracking(HWND hwnd, FrameState &state, ULONG flags) {
  flags &= TF_MOVE;
  if (!flags || state.tracking) return MRFROMLONG(FALSE);
  TRACKINFO info{};
  if (!WinSendMsg(hwnd, WM_QUERYTRACKINFO, MPFROMLONG(flags), &info)) return MRFROMLONG(FALSE);
  // The frame may have gone while it was asked.
  const std::shared_ptr<FrameState> alive = stateOf(hwnd);
  if (alive.get() != &state) return MRFROMLONG(FALSE);
  info.fs = flags;
  POINTL start{};
  if (state.pressAt)
    start = *state.pressAt;
  else if (!WinQueryPointerPos(HWND_DESKTOP, &start))
    return MRFROMLONG(FALSE);
  if (!WinSetCapture(HWND_DESKTOP, hwnd)) return MRFROMLONG(FALSE);
  state.track = info;
  state.trackStart = start;
  state.tracking = true;
  return MRFROMLONG(TRUE);
}

void endTracking(HWND hwnd, FrameState &state) {
  state.tracking = false;
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
}

bool trackPointer(HWND hwnd, FrameState &state, ULONG msg, MPARAM mp1) {
  // Someone else took the capture: the drag is over.
  if (WinQueryCapture(HWND_DESKTOP) != hwnd) {
    state.tracking = false;
    return false;
  }
  POINTL at = pointOf(mp1);
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &at, 1);
  const TRACKINFO &t = state.track;
  const LONG dx = snapped(at.x - state.trackStart.x, t.cxGrid);
  const LONG dy = snapped(at.y - state.trackStart.y, t.cyGrid);
  RECTL r = t.rclTrack;
  dragSpan(&r.xLeft, &r.xRight, dx, t.fs & TF_LEFT, t.fs & TF_RIGHT, t.ptlMinTrackSize.x,
           t.ptlMaxTrackSize.x);
  dragSpan(&r.yBottom, &r.yTop, dy, t.fs & TF_BOTTOM, t.fs & TF_TOP, t.ptlMinTrackSize.y,
           t.ptlMaxTrackSize.y);

  SWP swp{};
  if (WinQueryWindowPos(hwnd, &swp)) {
    const LONG cx = r.xRight - r.xLeft;
    const LONG cy = r.yTop - r.yBottom;
    ULONG fl = 0;
    if (r.xLeft != swp.x || r.yBottom != swp.y) fl |= SWP_MOVE;
    if (cx != swp.cx || cy != swp.cy) fl |= SWP_SIZE;
    if (fl) WinSetWindowPos(hwnd, 0, r.xLeft, r.yBottom, cx, cy, fl);
  }
  if (msg == WM_BUTTON1UP) endTracking(hwnd, state);
  return true;
}

}  // namespace qn::frame
