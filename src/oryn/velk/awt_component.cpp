// The operations every component peer shares, run on the server thread.
#include "velk/awt_diag.h"
#include "velk/awt_requests.h"

extern "C" {

// Focus traversal is left to the window system.
void Ivelk_awt_oryn_MComponentPeer_nextFocus(Dvelk_awt_oryn_MComponentPeer_nextFocus *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  AWT_EXIT_VOID(1);
}

}  // extern "C"
