// The menu peers: a QN menu bar behind a Java MenuBar, an entry of the bar
// or of a pull-down behind each Menu (with a pull-down of its own once it
// has children) and an entry of its menu's pull-down behind each MenuItem
// and CheckboxMenuItem. Every menu and item has a command id of its own:
// menus 32 to 32766, items 32768 to 65534, so a WM_COMMAND tells them
// apart. The owners of the windows holding them are subclassed to hear
// the choices, which become "action" callbacks.
//
// A WM_COMMAND from a menu climbs the chain of owners (pull-down, menu bar,
// frame), each of which may be subclassed here for some entries: an owner
// procedure acts on a command only where the chain passes the owner it was
// installed on for that record, so a cascaded item reports exactly once.
#pragma once

#include <bitset>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "velk/awt_records.h"
#include "velk/java_records.h"

// objectType OBJTYPE_MENUBAR; hwnd the menu bar, also in its window word 0.
typedef struct MenuBarData {
  ComponentData cd;
  PFNWP pfnwp;    // the menu bar's own procedure (subclassed with MenuBarSubClassProc)
  BOOL hasHelp;   // a help menu has been added
  USHORT helpId;  // command id of the latest help menu
} MenuBarData;

// objectType OBJTYPE_MENU; hwnd the window holding the menu's entry. Its
// pull-down, once made, carries the record in its window word 0.
typedef struct MenuData {
  ComponentData cd;
  USHORT id;
  PFNWP pfnwp;       // the pull-down's own procedure (subclassed with MenuItemSubClassProc)
  HWND hwndSubMenu;  // the pull-down, 0 until the first child is added
  struct MenuData *next;
} MenuData;

// objectType OBJTYPE_MENUITEM; hwnd the pull-down holding the item.
typedef struct MenuItemData {
  ComponentData cd;
  USHORT id;
  struct MenuItemData *next;
} MenuItemData;

// velk.awt.oryn.MMenuBarPeer
typedef struct Classvelk_awt_oryn_MMenuBarPeer {
  JavaField<intptr_t> pData;
  JavaField<HObject *> target;  // java.awt.MenuBar
} Classvelk_awt_oryn_MMenuBarPeer;

// velk.awt.oryn.MMenuItemPeer, and MMenuPeer and MCheckboxMenuItemPeer,
// which extend it.
typedef struct Classvelk_awt_oryn_MMenuItemPeer {
  JavaField<intptr_t> pData;
  JavaField<intptr_t> isCheckbox;
  JavaField<HObject *> target;  // java.awt.MenuItem (Menu, CheckboxMenuItem)
} Classvelk_awt_oryn_MMenuItemPeer;

// java.awt.MenuComponent
typedef struct Classjava_awt_MenuComponent {
  JavaField<HObject *> peer;
  JavaField<HObject *> parent;  // java.awt.MenuContainer
  JavaField<HObject *> font;
} Classjava_awt_MenuComponent;

// java.awt.MenuItem
typedef struct Classjava_awt_MenuItem {
  Classjava_awt_MenuComponent menuComponent;
  JavaField<intptr_t> enabled;
  JavaField<HObject *> label;  // java.lang.String
} Classjava_awt_MenuItem;

// java.awt.Menu (extends MenuItem)
typedef struct Classjava_awt_Menu {
  Classjava_awt_MenuItem menuItem;
  JavaField<HObject *> items;  // java.util.Vector
  JavaField<intptr_t> tearOff;
  JavaField<intptr_t> isHelpMenu;
} Classjava_awt_Menu;

// java.awt.CheckboxMenuItem (extends MenuItem)
typedef struct Classjava_awt_CheckboxMenuItem {
  Classjava_awt_MenuItem menuItem;
  JavaField<intptr_t> state;
} Classjava_awt_CheckboxMenuItem;

// Command id ranges.
#define MENU_ID_FIRST 32u
#define MENU_ID_END 32767u  // one past the last
#define MENUITEM_ID_FIRST 32768u
#define MENUITEM_ID_END 65535u

extern "C" {

// Live records, newest first, each list guarded by its lock (made on first use).
extern MenuData *menuList;
extern HMTX menuListLock;
extern MenuItemData *menuItemList;
extern HMTX menuItemListLock;

MRESULT MenuBarSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MenuItemSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MenuOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MenuItemOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Gives a menu its pull-down.
void AddSubMenu(MenuData *menu);
// Releases every menu record whose entry is held by hwnd.
void MenuInternalDestroy(HWND hwnd);

}  // extern "C"

// What the menu modules share (awt_menu.cpp).
// The list locks, made on first use ("Initialising global data").
void lockMenuList();
void unlockMenuList();
void lockMenuItemList();
void unlockMenuItemList();
// The peer's fields.
inline Classvelk_awt_oryn_MMenuItemPeer *menuPeerFields(HObject *peer) {
  return unhandAs<Classvelk_awt_oryn_MMenuItemPeer>(peer);
}
// A label as entry text: a new awtAlloc block in the window system's code
// page ("" for null); null without memory.
char *menuLabelOf(HObject *label);
// Subclasses owner once for the kind (OBJTYPE_MENU or OBJTYPE_MENUITEM).
void subclassMenuOwner(HWND owner, ULONG kind, PFNWP proc);
// Whether an item record is still in menuItemList (the caller holds the lock).
bool isLinkedItem(const MenuItemData *item);
// The smallest id of [first, end) that no live record carries, else end:
// one pass over the records (forEach calls mark(id) for each), so that a
// menu of many items costs no more per item than the walk of its list.
template <class ForEach>
USHORT smallestFreeId(ULONG first, ULONG end, ForEach forEach) {
  static_assert(MENU_ID_END - MENU_ID_FIRST <= 32768 && MENUITEM_ID_END - MENUITEM_ID_FIRST <= 32768);
  std::bitset<32768> taken;
  forEach([&](ULONG id) {
    if (id >= first && id < end) taken.set(id - first);
  });
  ULONG id = first;
  while (id < end && taken.test(id - first)) ++id;
  return static_cast<USHORT>(id);
}
// MM_SETITEMATTR of one attribute on the entry id of hwnd, submenus included.
void setMenuAttr(HWND hwnd, USHORT id, USHORT attr, bool on);
