// The façade's scroll bars, text components, lists and choices: Java
// classes facade/<Kind> whose handler methods ask the C++ handlers first,
// and the handles over them.
#include "facade/internal.hpp"
#include "java/awt/AwtSupport.hpp"

namespace awt {
namespace detail {
namespace {

constexpr const char *kScrollbarClass = "facade/Scrollbar";

const vm::ClassRegistration scrollbarClass([] {
  return handling_class(kScrollbarClass, "java/awt/Scrollbar").constructor("(IIIII)V", [](vm::Call &c) {
    c.call_super("<init>", "(IIIII)V", c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3), c.int_arg(4));
  });
});

}  // namespace
}  // namespace detail

using detail::call;

Scrollbar::Scrollbar(Orientation orientation, int value, int visible, int minimum, int maximum)
    : Component(detail::construct(detail::kScrollbarClass, "(IIIII)V", static_cast<int32_t>(orientation),
                                  value, visible, minimum, maximum)) {}

Orientation Scrollbar::orientation() const {
  return static_cast<Orientation>(vm::get_int(obj_, "orientation"));
}
int Scrollbar::value() const { return vm::get_int(obj_, "value"); }
void Scrollbar::set_value(int value) { call(obj_, "setValue", "(I)V", value); }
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

}  // namespace awt
