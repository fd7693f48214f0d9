// The library's entry from the loader. The stubs of the native methods are
// generated from the table of natives (libstubs_table.cpp in the build).
#include "velk/libstubs.h"
#include "kovai/kovai.h"
#include "kovaz/kovaz.h"
#include "oryn/os_types.h"
#include "velk/awt_diag.h"
#include "velk/awt_toolkit.h"

extern "C" {

HMODULE hmodule = NULLHANDLE;

ULONG DllMain(HMODULE hmod, ULONG reason) {
  ERZTRACE32(ERZ_KIND_DLLMAIN, 0, "DllMain", nullptr, nullptr);
  AWT_ENTRY(AWT_MASK_NATIVE, "hmod=%p, reason=%lu", reinterpret_cast<void *>(static_cast<uintptr_t>(hmod)),
            static_cast<unsigned long>(reason));
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      AWT_TRACE("reason=DLL_PROCESS_ATTACH");
      hmodule = hmod;
      break;
    case DLL_PROCESS_DETACH:
      AWT_TRACE("reason=DLL_PROCESS_DETACH");
      break;
    default:
      break;
  }
  AWT_EXIT(1, "rc=TRUE");
  return TRUE;
}

}  // extern "C"
