// Calls that the standard controls and the frame window provide. Until they
// are linked in, these weak definitions fail cleanly; the real ones replace
// them at link time.
#include "errors.h"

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

}  // extern "C"
