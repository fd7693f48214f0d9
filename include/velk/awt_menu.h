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

#include <array>
#include <cstdint>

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
// The command ids the live records of one class carry: a bit per id and the
// lowest id that may be free, so that finding the smallest free id costs at
// most one pass over the bits and, for ids taken in turn, a step or two; a
// menu of many items then costs the same per item however long it grows.
class CommandIds {
 public:
  CommandIds(ULONG first, ULONG end) : first_(first), end_(end), hint_(first) {}
  // The smallest id of [first, end) no live record carries, else end.
  USHORT smallestFree() const;
  void take(ULONG id);
  void give(ULONG id);

 private:
  static constexpr size_t kWords = 32768 / 64;
  ULONG first_, end_, hint_;
  std::array<uint64_t, kWords> taken_{};
};
// The menus' ids (MENU_ID_FIRST..) and the items' (MENUITEM_ID_FIRST..),
// each kept under its list lock with its list.
CommandIds &menuIds();
CommandIds &itemIds();
// Links a record at the head of its list, its id taken; unlinks the record
// *link points at, its id given back (the caller holds the list's lock).
void linkMenu(MenuData *md);
void unlinkMenuAt(MenuData **link);
void linkItem(MenuItemData *item);
void unlinkItemAt(MenuItemData **link);
// MM_SETITEMATTR of one attribute on the entry id of hwnd, submenus included.
void setMenuAttr(HWND hwnd, USHORT id, USHORT attr, bool on);
