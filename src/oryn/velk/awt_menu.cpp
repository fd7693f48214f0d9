// The menu peer: an entry of the menu bar (a top-level menu, placed left
// of the help menu, which the bar shows at its right end) or of its
// parent's pull-down (a cascaded menu). A menu gets its pull-down with its
// first child; chosen without one, it reports "action" itself. Also what
// the menu modules share: the list locks and command ids, the entry text,
// the owner subclassing and the attribute changes.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_menu.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_requests.h"
#include "velk/awt_text.h"
#include "velk/libstubs.h"

extern "C" {

// Keeps the records of all menus in a linked list, hands out their command ids and turns a chosen
// menu into a Java call. The create requests find the window that is to hold the entry, and
// createMenuEntry inserts the entry, subclasses the window's owner and links the record. A choice
// comes back as WM_COMMAND to MenuOwnerSubClassProc, which finds the record by id. The list and
// the id pool change together, so the code that links, unlinks or searches holds menuListLock.
// Records go away through dispose, or through MenuInternalDestroy when their holder is destroyed.
MenuData *menuList = nullptr;
HMTX menuListLock = NULLHANDLE;
MenuItemData *menuItemList = nullptr;
HMTX menuItemListLock = NULLHANDLE;

}  // extern "C"

namespace {

void lockOrCreate(HMTX *lock) {
  if (*lock == NULLHANDLE) {
    AWT_TRACE_MASK(AWT_MASK_NATIVE, "Initialising global data");
    // The semaphore is created unowned (FALSE), so the first caller requests it below just like
    // later ones.
    const APIRET rc = DosCreateMutexSem(nullptr, lock, 0, FALSE);
    if (rc != NO_ERROR) ORYN_ERROR(rc);
  }
  // A thread that already owns the mutex gets it again at once, but must release it as many times
  // as it requested it.
  const APIRET rc = DosRequestMutexSem(*lock, SEM_INDEFINITE_WAIT);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
}

void release(HMTX lock) {
  const APIRET rc = DosReleaseMutexSem(lock);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
}

// The caller holds the list lock. A record that is not in the list is left alone.
void unlinkMenu(MenuData *md) {
  for (MenuData **link = &menuList; *link != nullptr; link = &(*link)->next)
    if (*link == md) {
      unlinkMenuAt(link);
      return;
    }
}

// Compares addresses only and never reads through md, so it can test a pointer from a peer whose
// record may be gone. The caller holds the list lock.
bool isLinked(const MenuData *md) {
  for (const MenuData *x = menuList; x != nullptr; x = x->next)
    if (x == md) return true;
  return false;
}

// The peer of a menu record's target no longer points at the freed record.
void forgetMenuRecord(ComponentData *cd) {
  HObject *peer =
      cd->hjava != nullptr ? unhandAs<Classjava_awt_MenuComponent>(cd->hjava)->peer.load() : nullptr;
  // Cleared only if the peer still points at this very record; a peer that has another record by
  // now keeps it.
  if (peer != nullptr && menuPeerFields(peer)->pData == reinterpret_cast<intptr_t>(cd))
    menuPeerFields(peer)->pData = 0;
}

// What both create requests share once the holder and the position are known.
const char *createMenuEntry(HObject *self, HWND holder, SHORT position, bool topLevel, MenuBarData *bar) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,holder=%p", P(self), asPointer(holder));
  Classvelk_awt_oryn_MMenuItemPeer *peer = menuPeerFields(self);
  auto *target = unhandAs<Classjava_awt_Menu>(peer->target);
  const char *exception = nullptr;
  // This only looks for an id; linkMenu takes it. The caller's list lock must cover both steps, or
  // two menus could get the same id.
  const USHORT id = menuIds().smallestFree();
  AWT_TRACE("Menu id=%u", static_cast<unsigned>(id));
  if (id >= MENU_ID_END) exception = "java/lang/InternalError";
  auto *md = static_cast<MenuData *>(awtAlloc(sizeof(MenuData)));
  peer->pData = reinterpret_cast<intptr_t>(md);
  if (md == nullptr) exception = "java/lang/OutOfMemoryError";
  char *label = menuLabelOf(target->menuItem.label);
  if (label == nullptr) exception = "java/lang/OutOfMemoryError";
  if (label != nullptr && holder != NULLHANDLE) {
    // A new menu takes the help menu's position and pushes it one to the right: with File, Edit
    // and Help at 0, 1 and 2, the new menu goes in at 2 and Help moves to 3.
    if (topLevel && bar != nullptr && bar->hasHelp) {
      position =
          SHORT1FROMMR(WinSendMsg(holder, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(bar->helpId, FALSE), MPVOID));
      AWT_TRACE("Help menu is currently at position %li", static_cast<long>(position));
    }
    // The bar lays a help menu out at its right end.
    const bool help = topLevel && target->isHelpMenu != 0 && bar != nullptr;
    MENUITEM mi{};
    mi.iPosition = position;
    mi.afStyle = static_cast<USHORT>(help ? MIS_TEXT | MIS_FLUSHRIGHT : MIS_TEXT);
    mi.id = id;
    const LONG at = LONGFROMMR(WinSendMsg(holder, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(label)));
    if (at < 0) QN_ERROR();
    // A new entry starts enabled, so one in a pull-down needs the attribute only when disabled; a
    // top-level menu has it set either way.
    if (topLevel || target->menuItem.enabled == 0)
      setMenuAttr(holder, id, MIA_DISABLED, target->menuItem.enabled == 0);
    if (help) {
      AWT_TRACE("This is a help menu");
      bar->hasHelp = TRUE;
      bar->helpId = id;
    }
    // The holder's owner gets the WM_COMMAND when an entry is chosen, so that is the window to
    // subclass.
    subclassMenuOwner(WinQueryWindow(holder, QW_OWNER), OBJTYPE_MENU, MenuOwnerSubClassProc);
  }
  // The record is linked only if there are a record, a label and a holder. Otherwise it is freed
  // and pData is cleared, so that the peer does not keep a dangling pointer.
  if (md != nullptr && label != nullptr && holder != NULLHANDLE) {
    md->cd.objectType = OBJTYPE_MENU;
    md->cd.hwnd = holder;
    md->cd.hjava = peer->target;
    md->id = id;
    linkMenu(md);
  } else {
    awtFree(md);
    peer->pData = 0;
  }
  awtFree(label);
  AWT_EXIT(1, "rc=%s", exception != nullptr ? exception : "");
  return exception;
}

}  // namespace

// Returns the lowest free id from hint_ on, or end_ if all are taken. It tests up to 64 ids at a
// time. The caller must compare the result with the end of the range.
USHORT CommandIds::smallestFree() const {
  for (ULONG id = hint_; id < end_;) {
    const ULONG bit = id - first_;
    // A set bit is a free id, and the shift drops the ids below this one. For offset 70 this is
    // word 1 shifted by 6; if 70 to 72 are taken, countr_zero gives 3, so 73 is free. The zeros
    // shifted in at the top count as taken.
    const uint64_t freeBits = ~taken_[bit / 64] >> (bit % 64);
    // The last word can have bits beyond the range, hence the limit to end_.
    if (freeBits != 0) return static_cast<USHORT>(std::min<ULONG>(id + std::countr_zero(freeBits), end_));
    // Goes on to the start of the next word: from offset 70 that is 58 further, at 128.
    id += 64 - bit % 64;
  }
  return static_cast<USHORT>(end_);
}

// Ids outside the range are ignored, which also keeps the array index within bounds.
void CommandIds::take(ULONG id) {
  if (id < first_ || id >= end_) return;
  taken_[(id - first_) / 64] |= uint64_t{1} << ((id - first_) % 64);
  // No id below hint_ is free. Taking a higher id leaves that true, so the search runs again only
  // when the hint itself is taken.
  if (id == hint_) hint_ = smallestFree();
}

void CommandIds::give(ULONG id) {
  if (id < first_ || id >= end_) return;
  taken_[(id - first_) / 64] &= ~(uint64_t{1} << ((id - first_) % 64));
  // A freed id below the hint becomes the new hint: with the hint at 12, giving back 5 makes it 5,
  // while giving back 20 changes nothing.
  hint_ = std::min(hint_, id);
}

CommandIds &menuIds() {
  static CommandIds ids(MENU_ID_FIRST, MENU_ID_END);
  return ids;
}

CommandIds &itemIds() {
  static CommandIds ids(MENUITEM_ID_FIRST, MENUITEM_ID_END);
  return ids;
}

// Puts the record at the head and takes its id. The id must be set already and the list lock held.
void linkMenu(MenuData *md) {
  md->next = menuList;
  menuList = md;
  menuIds().take(md->id);
}

// link is the address of the pointer that leads to the record, either the list head or the
// previous record's next. Afterwards it leads to the following record. The record itself is not
// freed.
void unlinkMenuAt(MenuData **link) {
  MenuData *md = *link;
  *link = md->next;
  menuIds().give(md->id);
}

// The same order as linkMenu: item->id must be set before the call, because it is taken here.
void linkItem(MenuItemData *item) {
  item->next = menuItemList;
  menuItemList = item;
  itemIds().take(item->id);
}

// As with unlinkMenuAt, the caller still owns the record and link already leads to the next one.
void unlinkItemAt(MenuItemData **link) {
  MenuItemData *item = *link;
  *link = item->next;
  itemIds().give(item->id);
}

void lockMenuList() { lockOrCreate(&menuListLock); }
void unlockMenuList() { release(menuListLock); }
void lockMenuItemList() { lockOrCreate(&menuItemListLock); }
void unlockMenuItemList() { release(menuItemListLock); }

char *menuLabelOf(HObject *label) { return qnTextOf(label); }

void subclassMenuOwner(HWND owner, ULONG kind, PFNWP proc) {
  ComponentData *record = liveRecordOf(owner);
  // A procedure already stored for this kind means that the owner is subclassed. Doing it twice
  // would return proc itself as the next procedure, and it would then call itself without end.
  if (owner == NULLHANDLE || record == nullptr || getPfn(kind, record) != nullptr) return;
  const PFNWP next = WinSubclassWindow(owner, proc);
  if (next == nullptr) QN_ERROR();
  setPfn(kind, record, next);
  AWT_TRACE_MASK(AWT_MASK_NATIVE, "Next pfnwp=%p", reinterpret_cast<void *>(next));
}

void setMenuAttr(HWND hwnd, USHORT id, USHORT attr, bool on) {
  // The second parameter is a mask and a value: only the bits in attr change, to set or to clear.
  // TRUE lets the search go into pull-downs.
  if (!WinSendMsg(hwnd, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(attr, on ? attr : 0)))
    QN_ERROR();
}

extern "C" {

// Gives a menu its pull-down window. If the window cannot be made, hwndSubMenu stays NULLHANDLE,
// and createSubMenu tries again with the next child.
void AddSubMenu(MenuData *menu) {
  AWT_ENTRY(AWT_MASK_NATIVE, "menu=%p", static_cast<void *>(menu));
  const HWND sub = WinCreateWindow(menu->cd.hwnd, WC_MENU, "", 0, 0, 0, 0, 0, menu->cd.hwnd, HWND_TOP, 0,
                                   nullptr, nullptr);
  if (sub == NULLHANDLE) QN_ERROR();
  menu->hwndSubMenu = sub;
  AWT_TRACE("Submenu hwnd=%p", asPointer(sub));
  if (sub != NULLHANDLE) {
    // The record goes into the window word before the subclassing, so that it is there when the
    // new procedure gets its first message.
    if (!WinSetWindowPtr(sub, 0, menu)) QN_ERROR();
    menu->pfnwp = WinSubclassWindow(sub, MenuItemSubClassProc);
    if (menu->pfnwp == nullptr) QN_ERROR();
    MENUITEM mi{};
    // The entry is read, changed and written back, so that its position, id and other styles stay
    // as they were.
    if (!WinSendMsg(menu->cd.hwnd, MM_QUERYITEM, MPFROM2SHORT(menu->id, FALSE), MPFROMP(&mi))) QN_ERROR();
    mi.afStyle |= MIS_SUBMENU;
    mi.hwndSubMenu = sub;
    if (!WinSendMsg(menu->cd.hwnd, MM_SETITEM, MPFROM2SHORT(0, FALSE), MPFROMP(&mi))) QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

void MenuInternalDestroy(HWND hwnd) {
  AWT_ENTRY(AWT_MASK_NATIVE, "hwnd=%p", asPointer(hwnd));
  lockMenuList();
  // link moves on only past a record that stays. After unlinkMenuAt it already leads to the next
  // one, and moving on then would skip a record.
  for (MenuData **link = &menuList; *link != nullptr;) {
    MenuData *md = *link;
    if (md->cd.hwnd != hwnd) {
      link = &md->next;
      continue;
    }
    unlinkMenuAt(link);
    if (md->hwndSubMenu != NULLHANDLE && !WinDestroyWindow(md->hwndSubMenu)) QN_ERROR();
    forgetMenuRecord(&md->cd);
    awtFree(md);
  }
  unlockMenuList();
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MMenuPeer_createMenu(Dvelk_awt_oryn_MMenuPeer_createMenu *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (block->parent == nullptr || menuPeerFields(block->self)->target == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  HObject *barPeer = unhandAs<Classjava_awt_MenuComponent>(block->parent)->peer;
  auto *bar =
      barPeer != nullptr
          ? reinterpret_cast<MenuBarData *>(unhandAs<Classvelk_awt_oryn_MMenuBarPeer>(barPeer)->pData.load())
          : nullptr;
  // Held from the choice of the id to the linking of the record. Without a bar the holder is
  // NULLHANDLE, and createMenuEntry then makes neither an entry nor a record.
  lockMenuList();
  block->exception =
      createMenuEntry(block->self, bar != nullptr ? bar->cd.hwnd : NULLHANDLE, MIT_END, true, bar);
  unlockMenuList();
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MMenuPeer_createSubMenu(Dvelk_awt_oryn_MMenuPeer_createSubMenu *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (block->parent == nullptr || menuPeerFields(block->self)->target == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  HObject *parentPeer = unhandAs<Classjava_awt_MenuComponent>(block->parent)->peer;
  auto *parent = parentPeer != nullptr
                     ? reinterpret_cast<MenuData *>(menuPeerFields(parentPeer)->pData.load())
                     : nullptr;
  lockMenuList();
  // The parent's record may have been freed, so it is looked up in the list before anything is
  // read from it.
  if (parent != nullptr && !isLinked(parent)) parent = nullptr;
  // The first child turns the plain entry into a cascaded menu; later children find the pull-down
  // there.
  if (parent != nullptr && parent->hwndSubMenu == NULLHANDLE) AddSubMenu(parent);
  block->exception = createMenuEntry(block->self, parent != nullptr ? parent->hwndSubMenu : NULLHANDLE,
                                     MIT_END, false, nullptr);
  unlockMenuList();
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MMenuPeer_pEnable(Dvelk_awt_oryn_MMenuPeer_pEnable *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  lockMenuList();
  auto *md = reinterpret_cast<MenuData *>(menuPeerFields(block->self)->pData.load());
  // The attribute says disabled, so the request's enable value is reversed: 0 sets it, anything
  // else clears it.
  if (md != nullptr && isLinked(md)) setMenuAttr(md->cd.hwnd, md->id, MIA_DISABLED, block->enable == 0);
  unlockMenuList();
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MMenuPeer_dispose(Dvelk_awt_oryn_MMenuPeer_dispose *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  lockMenuList();
  auto *md = reinterpret_cast<MenuData *>(menuPeerFields(block->self)->pData.load());
  if (md != nullptr && isLinked(md)) {
    // Once the record is out of the list and pData is cleared, other threads no longer find it
    // there, so the lock can be released before the entry is deleted.
    unlinkMenu(md);
    menuPeerFields(block->self)->pData = 0;
    unlockMenuList();
    // Deleting the entry destroys its pull-down, which releases its items.
    WinSendMsg(md->cd.hwnd, MM_DELETEITEM, MPFROM2SHORT(md->id, FALSE), MPVOID);
    // A pull-down the deletion left (the send failed) keeps this record in
    // its window word: it goes now, or at least forgets the record.
    if (const HWND sub = md->hwndSubMenu; sub != NULLHANDLE) {
      QN_ERROR();
      if (!WinDestroyWindow(sub)) {
        QN_ERROR();
        if (!WinSetWindowPtr(sub, 0, nullptr)) QN_ERROR();
      }
    }
    // Freed last, because the pull-down's window word leads to this record while the pull-down is
    // being destroyed.
    awtFree(md);
  } else {
    unlockMenuList();
  }
  AWT_EXIT_VOID(1);
}

MRESULT MenuOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  const USHORT id = SHORT1FROMMP(mp1);
  // The id range tells menus from other menu commands before any lock is taken.
  if (msg == WM_COMMAND && SHORT1FROMMP(mp2) == CMDSRC_MENU && id >= MENU_ID_FIRST && id < MENU_ID_END) {
    lockMenuList();
    for (MenuData *md = menuList; md != nullptr; md = md->next) {
      // Only at the owner subclassed for this menu: the command passes others too.
      if (md->id == id && WinQueryWindow(md->cd.hwnd, QW_OWNER) == hwnd) {
        AWT_TRACE("Menu chosen");
        // Reported with the lock held, so that a dispose on another thread cannot unlink and free
        // the record meanwhile.
        report(&md->cd, "action", "()V", {});
        break;
      }
    }
    unlockMenuList();
  }
  const PFNWP next = getPfn(OBJTYPE_MENU, liveRecordOf(hwnd));
  // The command goes on to the next procedure even after it was reported, since other kinds may
  // have subclassed the same owner.
  const MRESULT result = next != nullptr ? next(hwnd, msg, mp1, mp2) : nullptr;
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

}  // extern "C"
