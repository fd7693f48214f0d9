// java.awt.MenuComponent, MenuItem, CheckboxMenuItem, Menu and MenuBar: the
// menu tree of a Frame. Peers are made when the tree is attached to a frame
// with a peer (Frame.setMenuBar or the frame's addNotify) and when an item
// is added to a menu that has one; removeNotify disposes of them, deepest
// first. A choice is an ACTION_EVENT on the item with its label as arg,
// posted up the tree to the frame (action of the frame).
//
// Fields, in order after those of the superclass:
//   MenuComponent: peer, parent (the Menu, MenuBar or Frame), font
//   MenuItem: enabled (Z), label (Ljava/lang/String;)
//   Menu (extends MenuItem): items (Ljava/util/Vector;), tearOff (Z), isHelpMenu (Z)
//   CheckboxMenuItem (extends MenuItem): state (Z)
//   MenuBar (extends MenuComponent): menus (Ljava/util/Vector;), helpMenu (Ljava/awt/Menu;)
#include "java/awt/AwtSupport.hpp"

namespace {

using namespace java::awt;

// Builds the menu tree from Vectors of children and parent links, and makes or disposes of peers
// along it. addChild and removeChildAt do the linking for both Menu and MenuBar, which pass the
// name of the field holding their children. Notifications are called by method name on each child,
// so a submenu runs its own version and passes it on to its items. Peers are made from the top
// down, a parent before its children, and disposed of from the bottom up. Events take the way
// back, from parent to parent.
constexpr const char *kEventSig = "(Ljava/awt/Event;)Z";
constexpr const char *kVectorClass = "java/util/Vector";

HObject *newVector() { return vm::construct(kVectorClass, kVoidSig); }
// A missing vector counts as empty, so the loops and range checks built on this need no null test.
int32_t sizeOf(HObject *vector) { return vector != nullptr ? vm::call(vector, "size", "()I").as_int() : 0; }
HObject *elementAt(HObject *vector, int32_t i) {
  return vm::call(vector, "elementAt", "(I)Ljava/lang/Object;", i).as_ref();
}

// Without a peer this does nothing; callers set the Java field first, so the value is kept either
// way.
void toPeer(HObject *self, const char *name, const char *sig, bool arg) {
  if (HObject *peer = vm::get_ref(self, "peer")) vm::call(peer, name, sig, arg);
}

// The part common to all menu components, which Menu and MenuBar run after their children's.
// Clearing the field makes a second call harmless and lets makePeer build a new peer when the
// component is attached again.
void removeNotify(HObject *self) {
  if (HObject *peer = vm::get_ref(self, "peer")) {
    vm::call(peer, "dispose", kVoidSig);
    vm::set_ref(self, "peer", nullptr);
  }
}

// Menu and MenuBar: removes child at index i of the vector in field.
void removeChildAt(HObject *self, const char *field, int32_t i) {
  HObject *children = vm::get_ref(self, field);
  // Checked before anything is touched, so a bad index leaves the tree as it was.
  if (i < 0 || i >= sizeOf(children)) {
    vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  HObject *child = elementAt(children, i);
  // The child leaves the vector before it is notified, and its parent link is cleared last. A
  // removed Menu keeps its own items, and can be added elsewhere with them.
  vm::call(children, "removeElementAt", "(I)V", i);
  if (child == nullptr) return;
  vm::call(child, "removeNotify", kVoidSig);
  vm::set_ref(child, "parent", nullptr);
}

// Compares objects by identity, so two items with equal labels are not confused. Gives -1 when the
// child is not there.
int32_t indexOfChild(HObject *self, const char *field, HObject *child) {
  HObject *children = vm::get_ref(self, field);
  for (int32_t i = 0, n = sizeOf(children); i < n; ++i)
    if (elementAt(children, i) == child) return i;
  return -1;
}

// Removing something that is not a child does nothing, unlike removal by index, which raises an
// exception.
void removeChild(HObject *self, const char *field, HObject *child) {
  const int32_t i = indexOfChild(self, field, child);
  if (i >= 0) removeChildAt(self, field, i);
}

// Appends child to the vector in field, taking it from its old parent, and
// makes its peer when self has one.
HObject *addChild(HObject *self, const char *field, HObject *child) {
  if (child == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return nullptr;
  }
  // Keeps a component in one place of the tree. The old parent may be self: adding a child again
  // moves it to the end, with its peer disposed of on the way. The call goes by name because the
  // parent can be of different classes.
  if (HObject *old = vm::get_ref(child, "parent"))
    vm::call(old, "remove", "(Ljava/awt/MenuComponent;)V", child);
  if (vm::exception_pending()) return nullptr;
  vm::call(vm::get_ref(self, field), "addElement", "(Ljava/lang/Object;)V", child);
  if (vm::exception_pending()) return nullptr;
  // Must come before addNotify, so that the child is fully linked into the tree by the time its
  // peer is made.
  vm::set_ref(child, "parent", self);
  // In a tree not yet attached no peer is made here; the parent's addNotify reaches the child
  // later.
  if (vm::get_ref(self, "peer") != nullptr) vm::call(child, "addNotify", kVoidSig);
  return child;
}

void notifyChildren(HObject *self, const char *field, const char *method) {
  HObject *children = vm::get_ref(self, field);
  // Stops at the first exception, leaving the remaining children without the call. The size is
  // read once, as addNotify and removeNotify do not change the vector.
  for (int32_t i = 0, n = sizeOf(children); i < n && !vm::exception_pending(); ++i)
    vm::call(elementAt(children, i), method, kVoidSig);
}

// A peer of peerClass for self unless it has one; its constructor sets the peer field.
void makePeer(HObject *self, const char *peerClass, const char *sig) {
  // The test makes addNotify repeatable: a second pass over a tree builds peers just for the
  // components still lacking one.
  if (vm::get_ref(self, "peer") == nullptr) vm::construct(peerClass, sig, self);
}

// Sets the MenuItem fields for the subclasses as well, since their constructors call this and not
// the superclass constructor. A boolean field starts as false, so without it a new item would be
// disabled.
void initItem(vm::Call &c, HObject *label) {
  vm::set_bool(c.self(), "enabled", true);
  vm::set_ref(c.self(), "label", label);
}

const vm::ClassRegistration menuComponentClass([] {
  return vm::ClassBuilder("java/awt/MenuComponent")
      .field("peer", "Ljava/lang/Object;")
      .field("parent", "Ljava/lang/Object;")
      .field("font", "Ljava/awt/Font;")
      .constructor(kVoidSig, [](vm::Call &) {})
      .method("getParent", "()Ljava/lang/Object;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "parent"); })
      .method("getPeer", "()Ljava/lang/Object;", [](vm::Call &c) { return vm::get_ref(c.self(), "peer"); })
      .method("getFont", "()Ljava/awt/Font;", [](vm::Call &c) { return vm::get_ref(c.self(), "font"); })
      .method("setFont", "(Ljava/awt/Font;)V",
              [](vm::Call &c) { vm::set_ref(c.self(), "font", c.ref_arg(0)); })
      .method("removeNotify", kVoidSig, [](vm::Call &c) { removeNotify(c.self()); })
      .method("postEvent", kEventSig, [](vm::Call &c) {
        // Each level hands the event to the next until the frame's postEvent answers. A component
        // with no parent answers false, so an event from a detached tree counts as not handled.
        HObject *parent = vm::get_ref(c.self(), "parent");
        return parent != nullptr && vm::call(parent, "postEvent", kEventSig, c.ref_arg(0)).as_bool();
      });
});

const vm::ClassRegistration menuItemClass([] {
  return vm::ClassBuilder("java/awt/MenuItem")
      .extends("java/awt/MenuComponent")
      .field("enabled", "Z")
      .field("label", "Ljava/lang/String;")
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { initItem(c, c.ref_arg(0)); })
      .method("getLabel", "()Ljava/lang/String;", [](vm::Call &c) { return vm::get_ref(c.self(), "label"); })
      .method("setLabel", "(Ljava/lang/String;)V",
              [](vm::Call &c) { vm::set_ref(c.self(), "label", c.ref_arg(0)); })
      .method("isEnabled", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "enabled"); })
      .method("enable", "(Z)V",
              [](vm::Call &c) {
                vm::set_bool(c.self(), "enabled", c.bool_arg(0));
                toPeer(c.self(), "pEnable", "(Z)V", c.bool_arg(0));
              })
      .method("addNotify", kVoidSig, [](vm::Call &c) {
        // CheckboxMenuItem and Menu replace this method outright: had it run first for them,
        // makePeer would find a plain item's peer and not make theirs.
        makePeer(c.self(), "velk/awt/oryn/MMenuItemPeer", "(Ljava/awt/MenuItem;)V");
      });
});

const vm::ClassRegistration checkboxMenuItemClass([] {
  return vm::ClassBuilder("java/awt/CheckboxMenuItem")
      .extends("java/awt/MenuItem")
      .field("state", "Z")
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { initItem(c, c.ref_arg(0)); })
      .method("getState", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "state"); })
      .method("setState", "(Z)V",
              [](vm::Call &c) {
                // Records the state and passes it to the peer; no event is posted from here.
                vm::set_bool(c.self(), "state", c.bool_arg(0));
                toPeer(c.self(), "setState", "(Z)V", c.bool_arg(0));
              })
      .method("addNotify", kVoidSig, [](vm::Call &c) {
        makePeer(c.self(), "velk/awt/oryn/MCheckboxMenuItemPeer", "(Ljava/awt/CheckboxMenuItem;)V");
      });
});

void initMenu(vm::Call &c, HObject *label, bool tearOff) {
  initItem(c, label);
  // Made at construction, because addChild calls addElement on the field without a null test.
  vm::set_ref(c.self(), "items", newVector());
  vm::set_bool(c.self(), "tearOff", tearOff);
}

const vm::ClassRegistration menuClass([] {
  return vm::ClassBuilder("java/awt/Menu")
      .extends("java/awt/MenuItem")
      .field("items", "Ljava/util/Vector;")
      .field("tearOff", "Z")
      .field("isHelpMenu", "Z")
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { initMenu(c, c.ref_arg(0), false); })
      .constructor("(Ljava/lang/String;Z)V", [](vm::Call &c) { initMenu(c, c.ref_arg(0), c.bool_arg(1)); })
      .method("isTearOff", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "tearOff"); })
      .method("countItems", "()I", [](vm::Call &c) { return sizeOf(vm::get_ref(c.self(), "items")); })
      .method("getItem", "(I)Ljava/awt/MenuItem;",
              [](vm::Call &c) -> HObject * {
                HObject *items = vm::get_ref(c.self(), "items");
                // Covers a negative index as well, and is made here so that elementAt is called
                // with valid indexes.
                if (c.int_arg(0) < 0 || c.int_arg(0) >= sizeOf(items)) {
                  vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
                  return nullptr;
                }
                return elementAt(items, c.int_arg(0));
              })
      .method("add", "(Ljava/awt/MenuItem;)Ljava/awt/MenuItem;",
              [](vm::Call &c) { return addChild(c.self(), "items", c.ref_arg(0)); })
      .method("addSeparator", kVoidSig,
              [](vm::Call &c) {
                // A separator is an ordinary MenuItem with the label "-", so it counts in
                // countItems and takes up an index for getItem and remove.
                HObject *separator =
                    vm::construct("java/awt/MenuItem", "(Ljava/lang/String;)V", vm::make_string("-"));
                if (separator != nullptr) addChild(c.self(), "items", separator);
              })
      .method("remove", "(I)V", [](vm::Call &c) { removeChildAt(c.self(), "items", c.int_arg(0)); })
      .method("remove", "(Ljava/awt/MenuComponent;)V",
              [](vm::Call &c) { removeChild(c.self(), "items", c.ref_arg(0)); })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                // The menu's own peer comes first. If it could not be made the items are left
                // alone, so none gets a peer below a menu without one.
                makePeer(c.self(), "velk/awt/oryn/MMenuPeer", "(Ljava/awt/Menu;)V");
                if (!vm::exception_pending() && vm::get_ref(c.self(), "peer") != nullptr)
                  notifyChildren(c.self(), "items", "addNotify");
              })
      .method("removeNotify", kVoidSig, [](vm::Call &c) {
        // Items first, while the menu's peer still exists; submenus among them do the same, which
        // gives the deepest-first order.
        notifyChildren(c.self(), "items", "removeNotify");
        removeNotify(c.self());
      });
});

const vm::ClassRegistration menuBarClass([] {
  return vm::ClassBuilder("java/awt/MenuBar")
      .extends("java/awt/MenuComponent")
      .field("menus", "Ljava/util/Vector;")
      .field("helpMenu", "Ljava/awt/Menu;")
      .constructor(kVoidSig, [](vm::Call &c) { vm::set_ref(c.self(), "menus", newVector()); })
      .method("countMenus", "()I", [](vm::Call &c) { return sizeOf(vm::get_ref(c.self(), "menus")); })
      .method("getMenu", "(I)Ljava/awt/Menu;",
              [](vm::Call &c) -> HObject * {
                HObject *menus = vm::get_ref(c.self(), "menus");
                if (c.int_arg(0) < 0 || c.int_arg(0) >= sizeOf(menus)) {
                  vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
                  return nullptr;
                }
                return elementAt(menus, c.int_arg(0));
              })
      .method("add", "(Ljava/awt/Menu;)Ljava/awt/Menu;",
              [](vm::Call &c) { return addChild(c.self(), "menus", c.ref_arg(0)); })
      .method("remove", "(I)V", [](vm::Call &c) { removeChildAt(c.self(), "menus", c.int_arg(0)); })
      .method("remove", "(Ljava/awt/MenuComponent;)V",
              [](vm::Call &c) { removeChild(c.self(), "menus", c.ref_arg(0)); })
      .method("getHelpMenu", "()Ljava/awt/Menu;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "helpMenu"); })
      // The help menu stays at the right end: menus added later go left of it.
      .method("setHelpMenu", "(Ljava/awt/Menu;)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                HObject *m = c.ref_arg(0);
                // Setting the same menu again must not take it out and rebuild its peers.
                if (vm::get_ref(self, "helpMenu") == m) return;
                // The former help menu leaves the bar altogether; it does not turn into an
                // ordinary menu there. Passing null therefore removes the help menu.
                if (HObject *old = vm::get_ref(self, "helpMenu")) removeChild(self, "menus", old);
                vm::set_ref(self, "helpMenu", m);
                if (m == nullptr) return;
                // A menu already in this bar is taken out first, which disposes of its peers. The
                // flag is then set before addChild makes new ones, so they are built with
                // isHelpMenu already true. A menu from another bar is taken from there by
                // addChild.
                removeChild(self, "menus", m);
                vm::set_bool(m, "isHelpMenu", true);
                addChild(self, "menus", m);
              })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                // Same order as in Menu: the bar's peer, then the menus, each of which goes on to
                // its items.
                makePeer(c.self(), "velk/awt/oryn/MMenuBarPeer", "(Ljava/awt/MenuBar;)V");
                if (!vm::exception_pending() && vm::get_ref(c.self(), "peer") != nullptr)
                  notifyChildren(c.self(), "menus", "addNotify");
              })
      .method("removeNotify", kVoidSig, [](vm::Call &c) {
        // Disposes of the whole tree's peers but keeps the menus and their links, so a later
        // addNotify can build the peers anew.
        notifyChildren(c.self(), "menus", "removeNotify");
        removeNotify(c.self());
      });
});

}  // namespace
