// The window peer: a top-level window without any decoration (insets all
// 0), built as a frame's is; it reports its sizes but not its moves.
#include "velk/awt_diag.h"
#include "velk/awt_frame.h"
#include "velk/awt_requests.h"
#include "velk/libstubs.h"

extern "C" {

void Ivelk_awt_oryn_MWindowPeer_create(Dvelk_awt_oryn_MWindowPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  block->exception = createTopLevel(block->self, block->parent, AWT_WINDOW_CREATE_FLAGS, OBJTYPE_WINDOW);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MWindowPeer_setInsets(Dvelk_awt_oryn_MWindowPeer_setInsets *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  setInsetsRequest(block->self, block->insets);
  AWT_EXIT_VOID(1);
}

}  // extern "C"
