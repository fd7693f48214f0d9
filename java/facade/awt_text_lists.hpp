// The façade's scroll bars, text fields, text areas, lists and choices
// (included by facade/awt.hpp). Each is a Component whose handlers take
// effect like those of a Canvas: a scroll bar posts SCROLL_ events with the
// new value (Event::int_arg), a list LIST_SELECT and LIST_DESELECT with the
// item's index and ACTION_EVENT with its text on a double click or Enter, a
// text field ACTION_EVENT with its text on Enter, a choice ACTION_EVENT
// with the item chosen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace awt {

enum class Orientation : int { Horizontal = 0, Vertical = 1 };

class Scrollbar : public Component {
 public:
  explicit Scrollbar(Orientation orientation = Orientation::Vertical, int value = 0, int visible = 0,
                     int minimum = 0, int maximum = 0);
  Orientation orientation() const;
  int value() const;
  void set_value(int value);
  // A maximum below the minimum becomes the minimum; the value is kept
  // within them.
  void set_values(int value, int visible, int minimum, int maximum);
  int minimum() const;
  int maximum() const;
  int visible_amount() const;
  int line_increment() const;
  int page_increment() const;
  void set_line_increment(int n);
  void set_page_increment(int n);
};

// The text, editability and selection of a text field or a text area.
// Text is one byte per character; positions count characters, a line end
// one. A selection asked for outside the text is clamped into it.
class TextComponent : public Component {
 public:
  std::string text() const;
  void set_text(std::string_view text);
  bool editable() const;
  void set_editable(bool editable);
  int selection_start() const;
  int selection_end() const;
  void select(int start, int end);
  void select_all();
  std::string selected_text() const;

 protected:
  explicit TextComponent(HObject *obj) : Component(obj) {}
};

// One line of text (at most 256 characters); Enter posts ACTION_EVENT with
// the text.
class TextField : public TextComponent {
 public:
  explicit TextField(std::string_view text = {}, int columns = 0);
  int columns() const;
  // Shows each character as c; 0 shows the text again.
  void set_echo_char(char16_t c);
  char16_t echo_char() const;
};

// Several lines of text; a line feed ends a line (a CR LF given in becomes
// one). Texts of any length go in and come out whole.
class TextArea : public TextComponent {
 public:
  explicit TextArea(std::string_view text = {}, int rows = 0, int columns = 0);
  int rows() const;
  int columns() const;
  void insert(std::string_view text, int pos);
  void append(std::string_view text);
  void replace(std::string_view text, int start, int end);
};

// A scrolling list of items (one byte per character), single or multiple
// selection. Selecting by the mouse, the keys or select() posts LIST_SELECT
// or LIST_DESELECT for each item whose state changed; a double click or
// Enter posts ACTION_EVENT with the item's text.
class List : public Component {
 public:
  enum class Selection { Single, Multiple };
  explicit List(int rows = 4, Selection selection = Selection::Single);
  int count() const;
  std::string item(int index) const;
  void add(std::string_view item, int index = -1);  // -1 or past the end: at the end
  void remove(int start, int end);                  // end inclusive
  void clear();
  void select(int index);
  void deselect(int index);
  bool selected(int index) const;
  int selected_index() const;  // -1 unless exactly one
  std::vector<int> selected_indexes() const;
  void set_multiple(bool multiple);
  bool multiple() const;
  void make_visible(int index);
};

// A drop-down list with one item selected; the first item added is. The
// user's choice posts ACTION_EVENT with the item's text; select() posts
// nothing.
class Choice : public Component {
 public:
  Choice();
  int count() const;
  std::string item(int index) const;
  void add(std::string_view item);
  void remove(int index);
  void select(int index);
  int selected_index() const;
  std::string selected_item() const;
};

}  // namespace awt
