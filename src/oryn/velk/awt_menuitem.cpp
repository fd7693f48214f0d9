// The menu item peer (and the checkbox menu item peer's create and choice):
// an entry of its menu's pull-down, "-" a separator. A choice reports
// "action" ()V, or (Z)V with the state a click asks for on a checkbox item;
// the mark itself changes only when Java answers with setState.
#include <string_view>

#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_menu.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_requests.h"
#include "velk/libstubs.h"

// Ties a Java menu item to an entry in a native pull-down through a record on menuItemList, whose
// address the peer keeps in pData. Creation inserts the entry and links the record; enabling and
// disposal look the record up in the list before they touch it, since the pull-down may have been
// destroyed meanwhile. Choices arrive as WM_COMMAND at a subclassed owner window, which matches
// the id to a record and reports to Java. Destroying the pull-down drops its records and clears
// the peers' pData. The list is walked and changed under its lock.
bool isLinkedItem(const MenuItemData *item) {
  for (const MenuItemData *x = menuItemList; x != nullptr; x = x->next)
    if (x == item) return true;
  return false;
}

namespace {

// Compares addresses without reading through md, so a stale pointer can be tested. The answer
// holds only while the menu list stays locked.
bool isLiveMenu(const MenuData *md) {
  for (const MenuData *x = menuList; x != nullptr; x = x->next)
    if (x == md) return true;
  return false;
}

void forgetItemRecord(ComponentData *cd) {
  HObject *peer =
      cd->hjava != nullptr ? unhandAs<Classjava_awt_MenuComponent>(cd->hjava)->peer.load() : nullptr;
  // Clears pData only if it still names this record, so a peer that already has another record
  // keeps it.
  if (peer != nullptr && menuPeerFields(peer)->pData == reinterpret_cast<intptr_t>(cd))
    menuPeerFields(peer)->pData = 0;
}

}  // namespace

extern "C" {

void Ivelk_awt_oryn_MMenuItemPeer_create(Dvelk_awt_oryn_MMenuItemPeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (block->parent == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  Classvelk_awt_oryn_MMenuItemPeer *peer = menuPeerFields(block->self);
  HObject *parentPeer = unhandAs<Classjava_awt_MenuComponent>(block->parent)->peer;
  // The item list is locked before the menu list. Code that takes both must keep this order, or
  // two threads can block each other.
  lockMenuItemList();
  lockMenuList();
  auto *parent = parentPeer != nullptr
                     ? reinterpret_cast<MenuData *>(menuPeerFields(parentPeer)->pData.load())
                     : nullptr;
  if (parent != nullptr && !isLiveMenu(parent)) parent = nullptr;
  // Later checks overwrite earlier ones: a failed allocation together with a null target ends as
  // NullPointerException. IllegalStateException is set only when nothing else was.
  const char *exception = nullptr;
  const USHORT id = itemIds().smallestFree();
  AWT_TRACE("Item id=%u", static_cast<unsigned>(id));
  if (id >= MENUITEM_ID_END) exception = "java/lang/InternalError";
  auto *item = static_cast<MenuItemData *>(awtAlloc(sizeof(MenuItemData)));
  peer->pData = reinterpret_cast<intptr_t>(item);
  if (item == nullptr) exception = "java/lang/OutOfMemoryError";
  auto *target = peer->target.load() != nullptr ? unhandAs<Classjava_awt_MenuItem>(peer->target) : nullptr;
  char *label = target != nullptr ? menuLabelOf(target->label) : nullptr;
  if (target == nullptr) exception = "java/lang/NullPointerException";
  if (target != nullptr && label == nullptr) exception = "java/lang/OutOfMemoryError";
  // A parent menu already disposed (or never made) holds nothing.
  if (parent == nullptr && exception == nullptr) exception = "java/lang/IllegalStateException";
  if (parent != nullptr && label != nullptr) {
    // The pull-down is made when the first item needs it, and again after WM_DESTROY has reset
    // hwndSubMenu.
    if (parent->hwndSubMenu == NULLHANDLE) AddSubMenu(parent);
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    // Only a label of exactly "-" makes a separator; "--" stays text.
    mi.afStyle = std::string_view(label) == "-" ? MIS_SEPARATOR : MIS_TEXT;
    mi.id = id;
    if (LONGFROMMR(WinSendMsg(parent->hwndSubMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(label))) < 0)
      QN_ERROR();
    // The entry goes in with no attributes, thus enabled and unchecked. Attributes are set by id,
    // so they must follow the insertion.
    if (target->enabled == 0) setMenuAttr(parent->hwndSubMenu, id, MIA_DISABLED, true);
    if (peer->isCheckbox == 1 && unhandAs<Classjava_awt_CheckboxMenuItem>(peer->target)->state == 1)
      setMenuAttr(parent->hwndSubMenu, id, MIA_CHECKED, true);
    subclassMenuOwner(WinQueryWindow(parent->cd.hwnd, QW_OWNER), OBJTYPE_MENUITEM, MenuItemOwnerSubClassProc);
  }
  // The record is linked only when nothing failed; otherwise pData, already set above, must go
  // back to 0 so that it does not name freed memory.
  if (exception == nullptr && parent != nullptr && label != nullptr) {
    item->cd.objectType = OBJTYPE_MENUITEM;
    item->cd.hwnd = parent->hwndSubMenu;
    item->cd.hjava = peer->target;
    item->id = id;
    linkItem(item);
  } else {
    awtFree(item);
    peer->pData = 0;
  }
  awtFree(label);
  unlockMenuList();
  unlockMenuItemList();
  block->exception = exception;
  AWT_EXIT(1, "rc=%s", exception != nullptr ? exception : "");
}

void Ivelk_awt_oryn_MMenuItemPeer_pEnable(Dvelk_awt_oryn_MMenuItemPeer_pEnable *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  lockMenuItemList();
  auto *item = reinterpret_cast<MenuItemData *>(menuPeerFields(block->self)->pData.load());
  // The membership test comes before the first read through item. An enable of 0 sets
  // MIA_DISABLED, any other value clears it.
  if (item != nullptr && isLinkedItem(item))
    setMenuAttr(item->cd.hwnd, item->id, MIA_DISABLED, block->enable == 0);
  unlockMenuItemList();
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MMenuItemPeer_dispose(Dvelk_awt_oryn_MMenuItemPeer_dispose *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  lockMenuItemList();
  auto *item = reinterpret_cast<MenuItemData *>(menuPeerFields(block->self)->pData.load());
  // One walk finds the record live and unlinks it.
  MenuItemData **link = &menuItemList;
  while (item != nullptr && *link != nullptr && *link != item) link = &(*link)->next;
  // A second dispose finds pData 0 and does nothing. The record is freed last because the delete
  // message still needs its window and id.
  if (item != nullptr && *link == item) {
    unlinkItemAt(link);
    menuPeerFields(block->self)->pData = 0;
    WinSendMsg(item->cd.hwnd, MM_DELETEITEM, MPFROM2SHORT(item->id, FALSE), MPVOID);
    awtFree(item);
  }
  unlockMenuItemList();
  AWT_EXIT_VOID(1);
}

MRESULT MenuItemOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  const ULONG id = SHORT1FROMMP(mp1);
  if (msg == WM_COMMAND && SHORT1FROMMP(mp2) == CMDSRC_MENU && id >= MENUITEM_ID_FIRST &&
      id < MENUITEM_ID_END) {
    lockMenuItemList();
    for (MenuItemData *item = menuItemList; item != nullptr; item = item->next) {
      if (item->id != id) continue;
      // The item's pull-down is owned by the window holding its menu; this
      // owner was subclassed for that window's owner only.
      const HWND holder = QUERY_WINDOW_AGAIN_ON_FAILURE(item->cd.hwnd, QW_OWNER);
      // On a mismatch the search ends and the command just goes on to the next procedure.
      if (QUERY_WINDOW_AGAIN_ON_FAILURE(holder, QW_OWNER) != hwnd) break;
      HObject *peer = unhandAs<Classjava_awt_MenuComponent>(item->cd.hjava)->peer;
      if (peer != nullptr && menuPeerFields(peer)->isCheckbox != 0) {
        const bool checked =
            LONGFROMMR(SEND_AGAIN_ON_FAILURE(item->cd.hwnd, MM_QUERYITEMATTR, MPFROM2SHORT(item->id, FALSE),
                                             MPFROMSHORT(MIA_CHECKED))) != 0;
        AWT_TRACE("Checkbox item chosen");
        // Sends the opposite of the present mark: a checked item reports 0, an unchecked one 1.
        report(&item->cd, "action", "(Z)V", {checked ? 0 : 1});
      } else {
        AWT_TRACE("Item chosen");
        report(&item->cd, "action", "()V", {});
      }
      break;
    }
    unlockMenuItemList();
  }
  // Reached for every message, reported choices included, and after the list lock is released.
  const PFNWP next = getPfn(OBJTYPE_MENUITEM, liveRecordOf(hwnd));
  const MRESULT result = next != nullptr ? next(hwnd, msg, mp1, mp2) : nullptr;
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

MRESULT MenuItemSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  auto *md = reinterpret_cast<MenuData *>(liveRecordOf(hwnd));
  // Fetched before the WM_DESTROY branch clears the window pointer, as the call at the end still
  // needs it.
  const PFNWP pfnwp = md != nullptr ? md->pfnwp : nullptr;
  if (msg == WM_DESTROY) {
    lockMenuItemList();
    // After a removal link stays put, because *link is then the following record; it advances only
    // past records of other windows.
    for (MenuItemData **link = &menuItemList; *link != nullptr;) {
      MenuItemData *item = *link;
      if (item->cd.hwnd != hwnd) {
        link = &item->next;
        continue;
      }
      unlinkItemAt(link);
      // Must run before the record is freed, as it reaches the peer through the record's hjava.
      forgetItemRecord(&item->cd);
      awtFree(item);
    }
    unlockMenuItemList();
    if (md != nullptr && md->hwndSubMenu == hwnd) md->hwndSubMenu = NULLHANDLE;
    if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
  }
  const MRESULT result =
      pfnwp != nullptr ? pfnwp(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
