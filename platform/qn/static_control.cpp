// The static control (class WC_STATIC). SS_TEXT shows the window text, of
// any length, in the window's font and colours (presentation parameters,
// inherited; else the system's), placed by the DT_ flags of the style
// (DT_LEFT, DT_CENTER, DT_RIGHT with DT_TOP, DT_VCENTER, DT_BOTTOM, and
// DT_WORDBREAK, DT_MNEMONIC, DT_HALFTONE); a disabled one shows it greyed.
// SS_GROUPBOX draws a frame with the text in its top edge; the rectangle
// and frame styles fill or outline the window in the foreground, halftone or
// background colour. A static control takes no input of its own.
#include <algorithm>
#include <string>

#include "builtin_classes.h"
#include "control_look.h"
#include "qn/qn_gpi.h"

namespace qn {

namespace {

constexpr ULONG kTextFlags =
    DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_HALFTONE | DT_MNEMONIC | DT_WORDBREAK;

std::string windowText(HWND hwnd) {
  const LONG n = WinQueryWindowTextLength(hwnd);
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  text.resize(static_cast<size_t>(WinQueryWindowText(hwnd, n + 1, text.data())));
  return text;
}

void paintGroupBox(HPS hps, HWND hwnd, const RECTL &all, const look::Palette &p, bool enabled) {
  look::fill(hps, all, p.background);
  const std::string text = windowText(hwnd);
  const LONG lineCy = look::lineHeight(hps);
  const LONG top = all.yTop - lineCy / 2;
  const RECTL frame{all.xLeft, all.yBottom, all.xRight, top};
  look::outline(hps, frame, p.dark);
  look::outline(hps, RECTL{frame.xLeft + 1, frame.yBottom - 1, frame.xRight + 1, frame.yTop - 1}, p.light);
  if (text.empty()) return;
  RECTL label{all.xLeft + 2 * look::kTextGap, all.yTop - lineCy, all.xRight - 2 * look::kTextGap, all.yTop};
  const LONG fore = static_cast<LONG>(enabled ? p.text : p.disabledText);
  RECTL extent = label;
  look::drawText(hps, static_cast<LONG>(text.size()), text.data(), &extent, fore, 0,
                 DT_LEFT | DT_QUERYEXTENT);
  look::fill(hps,
             RECTL{extent.xLeft - 2, label.yBottom, std::min(extent.xRight + 2, label.xRight), label.yTop},
             p.background);
  look::drawText(hps, static_cast<LONG>(text.size()), text.data(), &label, fore,
                 static_cast<LONG>(p.background), DT_LEFT);
}

void paint(HWND hwnd) {
  RECTL update{};
  const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  if (hps == NULLHANDLE) return;
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  const look::Palette p = look::paletteOf(hwnd);
  const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  const bool enabled = !(style & WS_DISABLED);
  const look::WindowFont font(hps, hwnd);
  const uint32_t halftone = look::systemRgb(SYSCLR_BUTTONDARK);
  switch (style & 0x7F & ~SS_AUTOSIZE) {
    case SS_TEXT: {
      look::fill(hps, all, p.background);
      const std::string text = windowText(hwnd);
      ULONG flags = style & kTextFlags;
      if (!enabled) flags |= DT_HALFTONE;
      RECTL r = all;
      look::drawText(hps, static_cast<LONG>(text.size()), text.data(), &r, static_cast<LONG>(p.text),
                     static_cast<LONG>(p.background), flags);
      break;
    }
    case SS_GROUPBOX:
      paintGroupBox(hps, hwnd, all, p, enabled);
      break;
    case SS_FGNDRECT:
      look::fill(hps, all, p.text);
      break;
    case SS_HALFTONERECT:
      look::fill(hps, all, halftone);
      break;
    case SS_FGNDFRAME:
      look::fill(hps, all, p.background);
      look::outline(hps, all, p.text);
      break;
    case SS_HALFTONEFRAME:
      look::fill(hps, all, p.background);
      look::outline(hps, all, halftone);
      break;
    case SS_BKGNDFRAME:
      look::outline(hps, all, p.background);
      break;
    default:  // SS_BKGNDRECT and the image styles, which show no image here
      look::fill(hps, all, p.background);
      break;
  }
  WinEndPaint(hps);
}

MRESULT StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd);
      return MRFROMLONG(0);
    case WM_ERASEBACKGROUND:
      return MRFROMLONG(FALSE);
    case WM_SETTEXT: {
      const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

WindowClass staticControlClass() { return WindowClass{WC_STATIC, StaticWndProc, 0, 8}; }

}  // namespace qn
