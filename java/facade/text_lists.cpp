// The façade's scroll bars, text components, lists and choices: Java
// classes facade/<Kind> whose handler methods ask the C++ handlers first,
// and the handles over them.
#include "facade/internal.hpp"
#include "java/awt/AwtSupport.hpp"

namespace awt {
namespace detail {
namespace {

// Defines five Java subclasses of the AWT controls and the C++ handles that create and drive them.
// A registration takes the handler overrides from handling_class and adds one constructor that
// passes its arguments to the AWT superclass. The handle's constructor then asks for that class by
// the same name and signature, so the two must be changed together. From then on the handles work
// through obj_: changes are Java method calls, while queries either call a method or read a field
// directly.
constexpr const char *kScrollbarClass = "facade/Scrollbar";
constexpr const char *kTextFieldClass = "facade/TextField";
constexpr const char *kListClass = "facade/List";
constexpr const char *kTextAreaClass = "facade/TextArea";
constexpr const char *kChoiceClass = "facade/Choice";

// Java constructors are not inherited, so the subclass needs its own (IIIII)V for Scrollbar's
// constructor to find. The five ints pass through in order: orientation, value, visible, minimum,
// maximum.
const vm::ClassRegistration scrollbarClass([] {
  return handling_class(kScrollbarClass, "java/awt/Scrollbar").constructor("(IIIII)V", [](vm::Call &c) {
    c.call_super("<init>", "(IIIII)V", c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3), c.int_arg(4));
  });
});

// Argument numbers leave out the object under construction: 0 is the text reference and 1 the
// column count.
const vm::ClassRegistration textFieldClass([] {
  return handling_class(kTextFieldClass, "java/awt/TextField")
      .constructor("(Ljava/lang/String;I)V", [](vm::Call &c) {
        c.call_super("<init>", "(Ljava/lang/String;I)V", c.ref_arg(0), c.int_arg(1));
      });
});

const vm::ClassRegistration listClass([] {
  return handling_class(kListClass, "java/awt/List").constructor("(IZ)V", [](vm::Call &c) {
    c.call_super("<init>", "(IZ)V", c.int_arg(0), c.bool_arg(1));
  });
});

// After the text come rows and then columns, the order TextArea's constructor uses.
const vm::ClassRegistration textAreaClass([] {
  return handling_class(kTextAreaClass, "java/awt/TextArea")
      .constructor("(Ljava/lang/String;II)V", [](vm::Call &c) {
        c.call_super("<init>", "(Ljava/lang/String;II)V", c.ref_arg(0), c.int_arg(1), c.int_arg(2));
      });
});

const vm::ClassRegistration choiceClass([] {
  return handling_class(kChoiceClass, "java/awt/Choice").constructor("()V", [](vm::Call &c) {
    c.call_super("<init>", "()V");
  });
});

}  // namespace
}  // namespace detail

using detail::call;

// The enum goes over as its number, and orientation() casts the field back unchecked, so
// Orientation must keep the values of Java's Scrollbar constants.
Scrollbar::Scrollbar(Orientation orientation, int value, int visible, int minimum, int maximum)
    : Component(detail::construct(detail::kScrollbarClass, "(IIIII)V", static_cast<int32_t>(orientation),
                                  value, visible, minimum, maximum)) {}

Orientation Scrollbar::orientation() const {
  return static_cast<Orientation>(vm::get_int(obj_, "orientation"));
}
int Scrollbar::value() const { return vm::get_int(obj_, "value"); }
// Goes through the Java method instead of writing the field, because setValue fits the number into
// the range. value() may therefore return something other than what was passed.
void Scrollbar::set_value(int value) { call(obj_, "setValue", "(I)V", value); }
// Use this when value and range change together: set_value alone would be limited by the old
// range.
void Scrollbar::set_values(int value, int visible, int minimum, int maximum) {
  call(obj_, "setValues", "(IIII)V", value, visible, minimum, maximum);
}
int Scrollbar::minimum() const { return vm::get_int(obj_, "minimum"); }
int Scrollbar::maximum() const { return vm::get_int(obj_, "maximum"); }
int Scrollbar::visible_amount() const { return vm::get_int(obj_, "sVisible"); }
int Scrollbar::line_increment() const { return vm::get_int(obj_, "lineIncrement"); }
int Scrollbar::page_increment() const { return vm::get_int(obj_, "pageIncrement"); }
void Scrollbar::set_line_increment(int n) { call(obj_, "setLineIncrement", "(I)V", n); }
void Scrollbar::set_page_increment(int n) { call(obj_, "setPageIncrement", "(I)V", n); }

// Asks getText() instead of reading a field, because Java fetches the current text from the peer
// when there is one, and with it what the user has typed.
std::string TextComponent::text() const {
  return vm::to_std_string(call(obj_, "getText", "()Ljava/lang/String;").as_ref());
}
void TextComponent::set_text(std::string_view text) {
  call(obj_, "setText", "(Ljava/lang/String;)V", vm::make_string(text));
}
bool TextComponent::editable() const { return vm::get_bool(obj_, "editable"); }
void TextComponent::set_editable(bool editable) { call(obj_, "setEditable", "(Z)V", editable); }
// As with the text, a method call is used so that a selection made by the user on screen is picked
// up.
int TextComponent::selection_start() const { return call(obj_, "getSelectionStart", "()I").as_int(); }
int TextComponent::selection_end() const { return call(obj_, "getSelectionEnd", "()I").as_int(); }
void TextComponent::select(int start, int end) { call(obj_, "select", "(II)V", start, end); }
void TextComponent::select_all() { call(obj_, "selectAll", "()V"); }
std::string TextComponent::selected_text() const {
  return vm::to_std_string(call(obj_, "getSelectedText", "()Ljava/lang/String;").as_ref());
}

TextField::TextField(std::string_view text, int columns)
    : TextComponent(detail::construct(detail::kTextFieldClass, "(Ljava/lang/String;I)V",
                                      vm::make_string(text), columns)) {}
int TextField::columns() const { return vm::get_int(obj_, "columns"); }
// A C parameter travels as a 32-bit int here, and echo_char() narrows the field back to 16 bits.
// Java uses 0 for no echo character.
void TextField::set_echo_char(char16_t c) { call(obj_, "setEchoCharacter", "(C)V", static_cast<int32_t>(c)); }
char16_t TextField::echo_char() const { return static_cast<char16_t>(vm::get_int(obj_, "echoChar")); }

TextArea::TextArea(std::string_view text, int rows, int columns)
    : TextComponent(detail::construct(detail::kTextAreaClass, "(Ljava/lang/String;II)V",
                                      vm::make_string(text), rows, columns)) {}
int TextArea::rows() const { return vm::get_int(obj_, "rows"); }
// The Java field is called "cols" in TextArea but "columns" in TextField; the lookup is by name,
// so they cannot be swapped.
int TextArea::columns() const { return vm::get_int(obj_, "cols"); }
void TextArea::insert(std::string_view text, int pos) {
  call(obj_, "insertText", "(Ljava/lang/String;I)V", vm::make_string(text), pos);
}
void TextArea::append(std::string_view text) {
  call(obj_, "appendText", "(Ljava/lang/String;)V", vm::make_string(text));
}
// start is included and end is not: replacing 1 to 3 in "abcdef" takes out "bc".
void TextArea::replace(std::string_view text, int start, int end) {
  call(obj_, "replaceText", "(Ljava/lang/String;II)V", vm::make_string(text), start, end);
}

// Java knows just a flag for multiple selection, so the enum is reduced to true for Multiple and
// false otherwise.
List::List(int rows, Selection selection)
    : Component(detail::construct(detail::kListClass, "(IZ)V", rows, selection == Selection::Multiple)) {}
int List::count() const { return call(obj_, "countItems", "()I").as_int(); }
std::string List::item(int index) const {
  return vm::to_std_string(call(obj_, "getItem", "(I)Ljava/lang/String;", index).as_ref());
}
// Java counts positions from 0 and appends when the index is -1 or past the last item.
void List::add(std::string_view item, int index) {
  call(obj_, "addItem", "(Ljava/lang/String;I)V", vm::make_string(item), index);
}
// Both ends are included, unlike TextArea::replace: remove(2, 4) deletes three items, and one item
// is removed by giving its index twice.
void List::remove(int start, int end) { call(obj_, "delItems", "(II)V", start, end); }
void List::clear() { call(obj_, "clear", "()V"); }
void List::select(int index) { call(obj_, "select", "(I)V", index); }
void List::deselect(int index) { call(obj_, "deselect", "(I)V", index); }
bool List::selected(int index) const { return call(obj_, "isSelected", "(I)Z", index).as_bool(); }
// Java returns -1 when nothing is selected and also when several items are, so with multiple
// selection use selected_indexes().
int List::selected_index() const { return call(obj_, "getSelectedIndex", "()I").as_int(); }
std::vector<int> List::selected_indexes() const {
  HObject *a = call(obj_, "getSelectedIndexes", "()[I").as_ref();
  // The span looks into the Java array, so the elements are copied into a vector that the caller
  // can keep.
  const std::span<int32_t> e = vm::int_elements(a);
  return {e.begin(), e.end()};
}
void List::set_multiple(bool multiple) { call(obj_, "setMultipleSelections", "(Z)V", multiple); }
bool List::multiple() const { return vm::get_bool(obj_, "multipleSelections"); }
void List::make_visible(int index) { call(obj_, "makeVisible", "(I)V", index); }

Choice::Choice() : Component(detail::construct(detail::kChoiceClass, "()V")) {}
int Choice::count() const { return call(obj_, "countItems", "()I").as_int(); }
std::string Choice::item(int index) const {
  return vm::to_std_string(call(obj_, "getItem", "(I)Ljava/lang/String;", index).as_ref());
}
void Choice::add(std::string_view item) {
  call(obj_, "addItem", "(Ljava/lang/String;)V", vm::make_string(item));
}
// The (I)V signature picks removal by position; Java's Choice also has a remove that takes the
// item's text.
void Choice::remove(int index) { call(obj_, "remove", "(I)V", index); }
void Choice::select(int index) { call(obj_, "select", "(I)V", index); }
// Read from the field, where Java keeps -1 while the choice has no items.
int Choice::selected_index() const { return vm::get_int(obj_, "selectedIndex"); }
std::string Choice::selected_item() const {
  return vm::to_std_string(call(obj_, "getSelectedItem", "()Ljava/lang/String;").as_ref());
}

}  // namespace awt
