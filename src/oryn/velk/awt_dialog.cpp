// The dialog peer: a top-level window built as a frame's is, with a title
// bar, a system menu and a size border but no minimise or maximise button
// and no icon, that does not move with its owner. A modal dialog keeps its
// owner disabled while it is shown (the component operations' show and
// hide; its destruction enables the owner too); nothing waits for it.
#include <cstdint>

#include "velk/awt_diag.h"
#include "velk/awt_filedialog.h"
#include "velk/awt_frame.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_requests.h"
#include "velk/libstubs.h"

extern "C" {

void Ivelk_awt_oryn_MDialogPeer_create(Dvelk_awt_oryn_MDialogPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  block->exception = createTopLevel(block->self, block->parent, AWT_DIALOG_CREATE_FLAGS, OBJTYPE_FRAME);
  ComponentData *cd = recordOfPeer(block->self);
  if (cd != nullptr && isFrameRecord(cd)) {
    const HObject *target = peerFields(block->self)->target;
    const BOOL modal = unhandAs<Classjava_awt_Dialog>(const_cast<HObject *>(target))->modal ? TRUE : FALSE;
    frameDataOf(cd)->modal = modal;
    AWT_TRACE("Window is %s", modal ? "modal" : "non-modal");
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MDialogPeer_setInsets(Dvelk_awt_oryn_MDialogPeer_setInsets *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  setInsetsRequest(block->self, block->insets);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MDialogPeer_pSetTitle(Dvelk_awt_oryn_MDialogPeer_pSetTitle *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  // A file dialog has no window until it opens: its record keeps the title.
  if (FileDialogData *fd = fileDialogRecordOfPeer(block->self))
    block->exception = setFileDialogTitle(fd, block->title);
  else
    block->exception = setTitleRequest(block->self, block->title);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MDialogPeer_setResizable(Dvelk_awt_oryn_MDialogPeer_setResizable *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  block->exception = setResizableRequest(block->self, block->resizable);
  AWT_EXIT_VOID(1);
}

}  // extern "C"
