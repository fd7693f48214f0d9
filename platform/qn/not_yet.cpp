// Calls that the file dialog provides. Until they
// are linked in, these weak definitions fail cleanly; the real ones replace
// them at link time.
#include "errors.h"

using namespace qn;

extern "C" {

__attribute__((weak)) HWND WinFileDlg(HWND, HWND, PFILEDLG pfild) {
  if (pfild) pfild->lReturn = DID_ERROR;
  setLastError(QNERR_NOT_IMPLEMENTED);
  return 0;
}

}  // extern "C"
