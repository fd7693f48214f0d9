// The checkbox menu item peer: a menu item (awt_menuitem) whose check mark
// Java sets; a choice reports the state it asks for.
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_menu.h"
#include "velk/awt_requests.h"
#include "velk/libstubs.h"

extern "C" {

void Ivelk_awt_oryn_MCheckboxMenuItemPeer_setState(Dvelk_awt_oryn_MCheckboxMenuItemPeer_setState *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  lockMenuItemList();
  auto *item = reinterpret_cast<MenuItemData *>(menuPeerFields(block->self)->pData.load());
  if (item != nullptr && isLinkedItem(item))
    setMenuAttr(item->cd.hwnd, item->id, MIA_CHECKED, block->state != 0);
  unlockMenuItemList();
  AWT_EXIT_VOID(1);
}

}  // extern "C"
