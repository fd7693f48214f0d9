// Events of the façade: views of java.awt.Event objects.
#include <cstdio>

#include "facade/internal.hpp"

namespace awt {

// Reads the fields of a Java event through the VM and turns them into C++ values and a one-line
// description. The accessors look their field up by name in the object behind e_ at the time of
// the call, so nothing is cached here; set_key is the one accessor that writes back. describe()
// sits on top of the others: the id picks which fields it prints and name_of supplies the label.
// An id without a name gives an empty view, which describe() takes as the sign to print the number
// instead.
std::string_view name_of(EventId id) {
  switch (id) {
    case EventId::WindowDestroy:
      return "WINDOW_DESTROY";
    case EventId::WindowExpose:
      return "WINDOW_EXPOSE";
    case EventId::WindowIconify:
      return "WINDOW_ICONIFY";
    case EventId::WindowDeiconify:
      return "WINDOW_DEICONIFY";
    case EventId::WindowMoved:
      return "WINDOW_MOVED";
    case EventId::KeyPress:
      return "KEY_PRESS";
    case EventId::KeyRelease:
      return "KEY_RELEASE";
    case EventId::KeyAction:
      return "KEY_ACTION";
    case EventId::KeyActionRelease:
      return "KEY_ACTION_RELEASE";
    case EventId::MouseDown:
      return "MOUSE_DOWN";
    case EventId::MouseUp:
      return "MOUSE_UP";
    case EventId::MouseMove:
      return "MOUSE_MOVE";
    case EventId::MouseEnter:
      return "MOUSE_ENTER";
    case EventId::MouseExit:
      return "MOUSE_EXIT";
    case EventId::MouseDrag:
      return "MOUSE_DRAG";
    case EventId::ScrollLineUp:
      return "SCROLL_LINE_UP";
    case EventId::ScrollLineDown:
      return "SCROLL_LINE_DOWN";
    case EventId::ScrollPageUp:
      return "SCROLL_PAGE_UP";
    case EventId::ScrollPageDown:
      return "SCROLL_PAGE_DOWN";
    case EventId::ScrollAbsolute:
      return "SCROLL_ABSOLUTE";
    case EventId::ListSelect:
      return "LIST_SELECT";
    case EventId::ListDeselect:
      return "LIST_DESELECT";
    case EventId::Action:
      return "ACTION_EVENT";
    case EventId::GotFocus:
      return "GOT_FOCUS";
    case EventId::LostFocus:
      return "LOST_FOCUS";
  }
  return "";
}

HObject *Event::target() const { return vm::get_ref(e_, "target"); }
// The cast is unchecked: a number with no enumerator still comes back as an EventId, so a switch
// over the result needs a path for unknown values, as name_of and describe() have.
EventId Event::id() const { return static_cast<EventId>(raw_id()); }
int Event::raw_id() const { return vm::get_int(e_, "id"); }
int Event::x() const { return vm::get_int(e_, "x"); }
int Event::y() const { return vm::get_int(e_, "y"); }
int Event::key() const { return vm::get_int(e_, "key"); }
// Writes into the Java object itself, so other holders of the same event read the new key as well.
void Event::set_key(int key) { vm::set_int(e_, "key", key); }
int Event::modifiers() const { return vm::get_int(e_, "modifiers"); }
int Event::click_count() const { return vm::get_int(e_, "clickCount"); }
int64_t Event::when() const { return vm::get_long(e_, "when"); }

// The class is checked before "value" is read, because arg may refer to objects of different
// classes. Null or another class gives 0, which a caller cannot tell from an Integer holding 0.
int Event::int_arg() const {
  HObject *arg = vm::get_ref(e_, "arg");
  return arg != nullptr && vm::is_instance_of(arg, "java/lang/Integer") ? vm::get_int(arg, "value") : 0;
}

// An absent arg, an arg of another class and an empty Java string all come back as "". describe()
// counts on that to drop the arg part for actions.
std::string Event::string_arg() const {
  HObject *arg = vm::get_ref(e_, "arg");
  return arg != nullptr && vm::is_instance_of(arg, "java/lang/String") ? vm::to_std_string(arg)
                                                                       : std::string();
}

std::string Event::describe() const {
  char text[160];
  const std::string_view name = name_of(id());
  // Copied into a std::string because %s needs a terminated string, which a string_view does not
  // promise. A nameless id 7 would become "event 7".
  const std::string label = name.empty() ? "event " + std::to_string(raw_id()) : std::string(name);
  switch (id()) {
    case EventId::MouseDown:
      std::snprintf(text, sizeof text, "%s x=%d y=%d clicks=%d mods=%d", label.c_str(), x(), y(),
                    click_count(), modifiers());
      break;
    case EventId::MouseUp:
    case EventId::MouseMove:
    case EventId::MouseDrag:
      std::snprintf(text, sizeof text, "%s x=%d y=%d mods=%d", label.c_str(), x(), y(), modifiers());
      break;
    case EventId::MouseEnter:
    case EventId::MouseExit:
    case EventId::WindowMoved:
      std::snprintf(text, sizeof text, "%s x=%d y=%d", label.c_str(), x(), y());
      break;
    case EventId::KeyPress:
    case EventId::KeyRelease:
      // Printable ASCII, 0x20 to 0x7E, is shown as a character too: key 65 prints "key=65 ('A')".
      // Key 10 prints the number alone, so a line feed cannot break the line.
      if (key() >= 0x20 && key() < 0x7F)
        std::snprintf(text, sizeof text, "%s key=%d ('%c') mods=%d", label.c_str(), key(), key(),
                      modifiers());
      else
        std::snprintf(text, sizeof text, "%s key=%d mods=%d", label.c_str(), key(), modifiers());
      break;
    case EventId::KeyAction:
    case EventId::KeyActionRelease:
      std::snprintf(text, sizeof text, "%s key=%d mods=%d", label.c_str(), key(), modifiers());
      break;
    case EventId::ScrollLineUp:
    case EventId::ScrollLineDown:
    case EventId::ScrollPageUp:
    case EventId::ScrollPageDown:
    case EventId::ScrollAbsolute:
    case EventId::ListSelect:
    case EventId::ListDeselect:
      std::snprintf(text, sizeof text, "%s arg=%d", label.c_str(), int_arg());
      break;
    // A Boolean arg is tried first, then a non-empty string. string_arg() would give "" for a
    // Boolean, so its state has to be read here.
    case EventId::Action:
      // A check box's state; a button's (or a list's) label.
      if (HObject *arg = vm::get_ref(e_, "arg");
          arg != nullptr && vm::is_instance_of(arg, "java/lang/Boolean")) {
        std::snprintf(text, sizeof text, "%s arg=%s", label.c_str(),
                      vm::get_bool(arg, "value") ? "true" : "false");
        break;
      }
      if (const std::string arg = string_arg(); !arg.empty()) {
        // The precision keeps the closing quote inside the buffer: "ACTION_EVENT arg=" is 17
        // characters, and 100 bytes of text with two quotes bring it to 119 of 160.
        std::snprintf(text, sizeof text, "%s arg=\"%.100s\"", label.c_str(), arg.c_str());
        break;
      }
      // With neither kind of arg the label stands alone, as it does for focus events and ids not
      // listed above.
      [[fallthrough]];
    default:
      std::snprintf(text, sizeof text, "%s", label.c_str());
      break;
  }
  return text;
}

}  // namespace awt
