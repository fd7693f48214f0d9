// A minimised frame on the desktop: a small window in a row along the bottom
// of the screen with the frame's icon and its title, under every other
// window. A double click restores the frame; the system commands the icon
// gets from the keyboard (Alt+F5 and the others, once it is active) and a
// close request go to the frame.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "builtin_classes.h"
#include "desktop.h"
#include "frame_state.h"
#include "qn/qn_gpi.h"

namespace qn::frame {

namespace {

constexpr const char *kIconClass = "QN.FrameIcon";
constexpr LONG kIconCx = 72;
constexpr LONG kIconCy = 56;
constexpr LONG kGap = 8;
constexpr LONG kImageSide = 32;
constexpr LONG kLabelPels = 10;
constexpr uint32_t kLabelColor = 0xFFFFFF;

// The frame is kept in the second window word: the first stays 0, as
// programs read it as their own record on any window.
constexpr LONG kFrameWord = 4;

HWND frameOf(HWND icon) { return static_cast<HWND>(WinQueryWindowULong(icon, kFrameWord)); }

bool isIconWindow(HWND hwnd) {
  char name[32];
  return WinQueryClassName(hwnd, sizeof name, name) > 0 && std::string_view(name) == kIconClass;
}

uint32_t desktopColor() {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.cfg.desktopColor;
}

void paintIcon(HWND hwnd) {
  RECTL area{};
  const HPS hps = WinBeginPaint(hwnd, 0, &area);
  if (!hps) return;
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  const uint32_t background = desktopColor();
  RECTL all{0, 0, kIconCx, kIconCy};
  WinFillRect(hps, &all, static_cast<LONG>(background));
  const HWND frame = frameOf(hwnd);
  const std::shared_ptr<FrameState> state = stateOf(frame);
  test::PointerImage image;
  bool haveImage = state && iconImage(state->icon, kImageSide, &image);
  if (!haveImage)
    haveImage = iconImage(WinQuerySysPointer(HWND_DESKTOP, SPTR_APPICON, FALSE), kImageSide, &image);
  const LONG imageTop = kIconCy - 2;
  if (haveImage) {
    drawImage(hps, image,
              RECTL{(kIconCx - kImageSide) / 2, imageTop - kImageSide, (kIconCx + kImageSide) / 2, imageTop},
              background);
  }
  char text[128];
  const LONG n = WinQueryWindowText(frame, sizeof text, text);
  drawLabel(hps, WinQueryCp(WinQueryQueueOfWindow(frame)), text, n,
            RECTL{0, 0, kIconCx, imageTop - kImageSide}, kLabelColor, "Helv", kLabelPels);
  WinEndPaint(hps);
}

MRESULT IconWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      paintIcon(hwnd);
      return MRFROMLONG(0);
    case WM_ERASEBACKGROUND:
      return MRFROMLONG(FALSE);
    case WM_BUTTON1DBLCLK:
      WinPostMsg(frameOf(hwnd), WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return MRFROMLONG(TRUE);
    case WM_SYSCOMMAND:
    case WM_CLOSE:
      WinPostMsg(frameOf(hwnd), msg, mp1, mp2);
      return MRFROMLONG(0);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The first place in the rows along the bottom that no other icon takes.
POINTL freePlace() {
  std::vector<POINTL> taken;
  if (const HENUM e = WinBeginEnumWindows(HWND_DESKTOP)) {
    while (const HWND w = WinGetNextWindow(e)) {
      SWP swp{};
      if (isIconWindow(w) && WinQueryWindowPos(w, &swp)) taken.push_back(POINTL{swp.x, swp.y});
    }
    WinEndEnumWindows(e);
  }
  const LONG perRow =
      std::max<LONG>(1, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - kGap) / (kIconCx + kGap));
  for (LONG k = 0;; ++k) {
    const POINTL p{kGap + (k % perRow) * (kIconCx + kGap), kGap + (k / perRow) * (kIconCy + kGap)};
    const bool used =
        std::any_of(taken.begin(), taken.end(), [&](POINTL t) { return t.x == p.x && t.y == p.y; });
    if (!used) return p;
  }
}

}  // namespace

void showMinimizedIcon(HWND frame, FrameState &state) {
  if (state.minimizedIcon && WinIsWindow(0, state.minimizedIcon)) return;
  const POINTL at = freePlace();
  state.minimizedIcon = WinCreateWindow(HWND_DESKTOP, kIconClass, "", 0, at.x, at.y, kIconCx, kIconCy, 0,
                                        HWND_BOTTOM, 0, nullptr, nullptr);
  if (!state.minimizedIcon) return;
  WinSetWindowULong(state.minimizedIcon, kFrameWord, frame);
  WinShowWindow(state.minimizedIcon, TRUE);
}

void dropMinimizedIcon(FrameState &state) {
  const HWND icon = state.minimizedIcon;
  state.minimizedIcon = 0;
  if (icon) WinDestroyWindow(icon);
}

}  // namespace qn::frame

namespace qn {

WindowClass frameIconClass() { return WindowClass{frame::kIconClass, frame::IconWndProc, 0, 8}; }

}  // namespace qn
