// The façade's menus: handles over java.awt's menu classes.
#include "facade/internal.hpp"

namespace awt {

namespace {

// Builds Java menu bars, menus and items and links them by passing one handle's Java object to
// another's add or remove method. Most changes go through detail::call, which moves an exception
// into the thread's last error. The two add() methods use plain vm::call and then statusOf,
// because detail::call would already have cleared the exception that the Status has to report.
constexpr const char *kVoid = "()V";
constexpr const char *kStringSig = "(Ljava/lang/String;)V";

// Looks at the exception pending now, so it has to follow directly on the vm::call it reports on.
Status statusOf(const char *what) { return detail::status_of_pending(what); }

}  // namespace

bool MenuComponent::has_peer() const { return vm::get_ref(obj_, "peer") != nullptr; }
void MenuComponent::remove_notify() { detail::call(obj_, "removeNotify", kVoid); }

MenuItem::MenuItem(std::string_view label)
    : MenuComponent(detail::construct("java/awt/MenuItem", kStringSig, vm::make_string(label))) {}
std::string MenuItem::label() const { return vm::to_std_string(vm::get_ref(obj_, "label")); }
bool MenuItem::enabled() const { return vm::get_bool(obj_, "enabled"); }
// Java also has an enable() without arguments; the (Z)V signature selects the one that takes the
// flag.
void MenuItem::set_enabled(bool enabled) { detail::call(obj_, "enable", "(Z)V", enabled); }

CheckboxMenuItem::CheckboxMenuItem(std::string_view label, bool state)
    : MenuItem(detail::construct("java/awt/CheckboxMenuItem", kStringSig, vm::make_string(label))) {
  // The Java constructor takes just the label and starts unchecked, so a call is needed only for
  // true.
  if (state) set_state(true);
}
bool CheckboxMenuItem::state() const { return vm::get_bool(obj_, "state"); }
void CheckboxMenuItem::set_state(bool state) { detail::call(obj_, "setState", "(Z)V", state); }

Menu::Menu(std::string_view label, TearOff tear_off)
    : MenuItem(detail::construct("java/awt/Menu", "(Ljava/lang/String;Z)V", vm::make_string(label),
                                 tear_off == TearOff::Yes)) {}
Status Menu::add(const MenuItem &item) {
  vm::call(obj_, "add", "(Ljava/awt/MenuItem;)Ljava/awt/MenuItem;", item.handle());
  return statusOf("Menu.add");
}
void Menu::add_separator() { detail::call(obj_, "addSeparator", kVoid); }
void Menu::remove(const MenuItem &item) {
  // Java declares this overload for MenuComponent, so the signature names that class although a
  // MenuItem is passed. MenuBar::remove does the same with a Menu.
  detail::call(obj_, "remove", "(Ljava/awt/MenuComponent;)V", item.handle());
}
int Menu::count() const { return vm::call(obj_, "countItems", "()I").as_int(); }

MenuBar::MenuBar() : MenuComponent(detail::construct("java/awt/MenuBar", kVoid)) {}
Status MenuBar::add(const Menu &menu) {
  vm::call(obj_, "add", "(Ljava/awt/Menu;)Ljava/awt/Menu;", menu.handle());
  return statusOf("MenuBar.add");
}
void MenuBar::remove(const Menu &menu) {
  detail::call(obj_, "remove", "(Ljava/awt/MenuComponent;)V", menu.handle());
}
void MenuBar::set_help_menu(const Menu &menu) {
  detail::call(obj_, "setHelpMenu", "(Ljava/awt/Menu;)V", menu.handle());
}
int MenuBar::count() const { return vm::call(obj_, "countMenus", "()I").as_int(); }

}  // namespace awt
