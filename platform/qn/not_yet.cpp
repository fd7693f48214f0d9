// Calls that the standard controls and the frame window provide. Until they
// are linked in, these weak definitions fail cleanly; the real ones replace
// them at link time.
#include "errors.h"
#include "ps_bridge.h"

using namespace qn;

extern "C" {

__attribute__((weak)) HWND WinCreateStdWindow(HWND, ULONG, PULONG, PCSZ, PCSZ, ULONG, HMODULE, ULONG,
                                              HWND *phwndClient) {
  if (phwndClient) *phwndClient = 0;
  setLastError(QNERR_NOT_IMPLEMENTED);
  return 0;
}

__attribute__((weak)) HWND WinCreateMenu(HWND, PVOID) {
  setLastError(QNERR_NOT_IMPLEMENTED);
  return 0;
}

__attribute__((weak)) HWND WinFileDlg(HWND, HWND, PFILEDLG pfild) {
  if (pfild) pfild->lReturn = DID_ERROR;
  setLastError(QNERR_NOT_IMPLEMENTED);
  return 0;
}

__attribute__((weak)) LONG WinDrawText(HPS, LONG, PCSZ, PRECTL, LONG, LONG, ULONG) {
  setLastError(QNERR_NOT_IMPLEMENTED);
  return 0;
}

}  // extern "C"

// FIXME: stand-ins for the graphics engine's bridge until the engine is
// committed; its definitions replace these.
namespace qn::gfx {
__attribute__((weak)) HPS createWindowPS(HWND, const Region *) { return 0; }
__attribute__((weak)) bool releaseWindowPS(HPS) { return false; }
__attribute__((weak)) HWND windowOfPS(HPS) { return 0; }
__attribute__((weak)) bool fillRectPS(HPS, const RECTL &, LONG) { return false; }
__attribute__((weak)) bool regionOfHandle(HRGN, Region *) { return false; }
__attribute__((weak)) bool setRegionOfHandle(HRGN, const Region &) { return false; }
__attribute__((weak)) HDC windowDC(HWND) { return 0; }
__attribute__((weak)) void windowDestroyed(HWND) {}
__attribute__((weak)) void scrollScreen(const Rect &, int32_t, int32_t, const Region &) {}
}  // namespace qn::gfx
