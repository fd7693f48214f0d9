// The façade's menus (included by facade/awt.hpp): a menu bar set on a
// Frame, its menus, their items, check items and cascaded menus. A choice
// is an ACTION_EVENT on the item with its label as arg, which goes up to
// the frame: the frame's on_action sees it (Event::target is the item).
#pragma once

#include <string>
#include <string_view>

namespace awt {

class MenuComponent {
 public:
  HObject *handle() const { return obj_; }
  bool has_peer() const;
  // Disposes of its peers (the whole subtree's).
  void remove_notify();

 protected:
  explicit MenuComponent(HObject *obj) : obj_(obj) {}
  HObject *obj_;
};

class MenuItem : public MenuComponent {
 public:
  // The label is shown as given ("-" a separator; no mnemonics) and comes
  // back whole as the action's argument; a pull-down too wide for the
  // screen is cut at its edge.
  explicit MenuItem(std::string_view label);
  std::string label() const;
  bool enabled() const;
  void set_enabled(bool enabled);

 protected:
  using MenuComponent::MenuComponent;
};

class CheckboxMenuItem : public MenuItem {
 public:
  explicit CheckboxMenuItem(std::string_view label, bool state = false);
  bool state() const;
  void set_state(bool state);
};

class Menu : public MenuItem {
 public:
  enum class TearOff : bool { No = false, Yes = true };
  explicit Menu(std::string_view label, TearOff tear_off = TearOff::No);
  // Adds an item (or a cascaded menu) at the end: OK, or the exception. To
  // a menu whose peers were disposed it is added without a peer or entry.
  Status add(const MenuItem &item);
  void add_separator();
  void remove(const MenuItem &item);
  int count() const;
};

class MenuBar : public MenuComponent {
 public:
  MenuBar();
  Status add(const Menu &menu);
  void remove(const Menu &menu);
  // Kept after the other menus (those added later go left of it) and drawn
  // at the right end of the bar; the keys still walk the bar in order.
  void set_help_menu(const Menu &menu);
  int count() const;
};

}  // namespace awt
