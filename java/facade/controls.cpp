// The controls of the façade: the Java classes facade/Button,
// facade/Checkbox, facade/Label, facade/Dialog and facade/Window, whose handler methods ask
// the C++ handlers of their object first, and the C++ handles over them.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "facade/internal.hpp"
#include "java/awt/AwtSupport.hpp"

namespace awt {
namespace detail {
namespace {

using java::awt::kVoidSig;

// Whether each dialog is shown, as its show and hide left it: wait_hidden
// reads this, never the Java field that the callback thread writes.
std::mutex visibilityMutex;
// Shared by all dialogs. Only hide signals it, since nothing waits for a dialog to appear.
std::condition_variable visibilityChanged;
// Keyed by the dialog's Java object. A dialog without an entry has not been shown, and wait_hidden
// takes it as hidden.
std::unordered_map<const HObject *, bool> dialogShown;

// The handler methods come from handling_class; just the constructor is added here, with the same
// descriptor as the superclass's so that the label passes straight through.
const vm::ClassRegistration buttonClass([] {
  return handling_class(kButtonClass, "java/awt/Button")
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/lang/String;)V", c.ref_arg(0)); });
});

const vm::ClassRegistration checkboxClass([] {
  return handling_class(kCheckboxClass, "java/awt/Checkbox")
      .constructor("(Ljava/lang/String;Ljava/awt/CheckboxGroup;Z)V", [](vm::Call &c) {
        c.call_super("<init>", "(Ljava/lang/String;Ljava/awt/CheckboxGroup;Z)V", c.ref_arg(0), c.ref_arg(1),
                     c.bool_arg(2));
      });
});

const vm::ClassRegistration labelClass([] {
  return handling_class(kLabelClass, "java/awt/Label").constructor("(Ljava/lang/String;I)V", [](vm::Call &c) {
    c.call_super("<init>", "(Ljava/lang/String;I)V", c.ref_arg(0), c.int_arg(1));
  });
});

// A dialog tells the threads waiting for it when it is hidden.
const vm::ClassRegistration dialogClass([] {
  return handling_class(kDialogClass, "java/awt/Dialog")
      .constructor("(Ljava/awt/Frame;Ljava/lang/String;Z)V",
                   [](vm::Call &c) {
                     c.call_super("<init>", "(Ljava/awt/Frame;Ljava/lang/String;Z)V", c.ref_arg(0),
                                  c.ref_arg(1), c.bool_arg(2));
                   })
      .method("show", kVoidSig,
              [](vm::Call &c) {
                // Runs before the mutex is taken. Held across this call, the mutex would block a
                // hide of any dialog, and every waiter, for as long as the call lasts.
                c.call_super("show", kVoidSig);
                // Read back instead of assumed true: if the call left the dialog invisible,
                // wait_hidden must not wait for a hide that will not come.
                const bool shown = vm::get_bool(c.self(), "visible");
                std::lock_guard lock(visibilityMutex);
                dialogShown[c.self()] = shown;
              })
      .method("hide", kVoidSig, [](vm::Call &c) {
        // The dialog is hidden before the map says so, so a thread released by wait_hidden does
        // not run ahead of the hiding.
        c.call_super("hide", kVoidSig);
        std::lock_guard lock(visibilityMutex);
        dialogShown[c.self()] = false;
        // Wakes every waiter, because they may be waiting for different dialogs. With notify_one
        // the signal could go to a thread whose dialog is still up, and the right one would sleep
        // on until its timeout.
        visibilityChanged.notify_all();
      });
});

// Adds no show or hide of its own, so windows are not entered in dialogShown.
const vm::ClassRegistration windowClass([] {
  return handling_class(kWindowClass, "java/awt/Window").constructor("(Ljava/awt/Frame;)V", [](vm::Call &c) {
    c.call_super("<init>", "(Ljava/awt/Frame;)V", c.ref_arg(0));
  });
});

// Callers write detail::text in full, because in Label the plain name means the parameter or the
// member function.
HObject *text(std::string_view s) { return vm::make_string(s); }

}  // namespace
}  // namespace detail

using detail::call;

// ---- Dialog --------------------------------------------------------------------

Dialog::Dialog(const Frame &owner, std::string_view title, Modal modal)
    : Container(detail::construct(detail::kDialogClass, "(Ljava/awt/Frame;Ljava/lang/String;Z)V",
                                  owner.handle(), detail::text(title), modal == Modal::Yes)) {}

std::string Dialog::title() const { return vm::to_std_string(vm::get_ref(obj_, "title")); }
void Dialog::set_title(std::string_view title) {
  call(obj_, "setTitle", "(Ljava/lang/String;)V", detail::text(title));
}
bool Dialog::modal() const { return vm::get_bool(obj_, "modal"); }
void Dialog::set_resizable(bool resizable) { call(obj_, "setResizable", "(Z)V", resizable); }
Status Dialog::show() { return detail::with_peers(obj_, "show", "Dialog.show"); }
Status Dialog::pack() { return detail::with_peers(obj_, "pack", "Dialog.pack"); }
void Dialog::dispose() { call(obj_, "dispose", "()V"); }

// True once the dialog is hidden, and at once if it was never shown; false when the time runs out.
// With a timeout of 500, a hide after 200 ms gives true at about 200 ms, and no hide gives false
// at 500. A timeout of 0 just asks for the present state.
bool Dialog::wait_hidden(uint32_t timeout_ms) const {
  // A handler holds up its own thread, so a hide that this thread would carry out later could not
  // happen during the wait. The false comes back at once and does not mean that the dialog is
  // still up.
  if (detail::in_handler()) return false;
  std::unique_lock lock(detail::visibilityMutex);
  // The condition is tested under the mutex before the first sleep and after each wake-up. A hide
  // that came just before the call is therefore not missed, and a wake-up meant for another dialog
  // changes nothing.
  return detail::visibilityChanged.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] {
    auto it = detail::dialogShown.find(obj_);
    return it == detail::dialogShown.end() || !it->second;
  });
}

// ---- Window ----------------------------------------------------------------------

Window::Window(const Frame &owner)
    : Container(detail::construct(detail::kWindowClass, "(Ljava/awt/Frame;)V", owner.handle())) {}
Status Window::show() { return detail::with_peers(obj_, "show", "Window.show"); }
Status Window::pack() { return detail::with_peers(obj_, "pack", "Window.pack"); }
void Window::dispose() { call(obj_, "dispose", "()V"); }

// ---- Button, Checkbox, CheckboxGroup, Label -----------------------------------------

Button::Button(std::string_view label)
    : Component(detail::construct(detail::kButtonClass, "(Ljava/lang/String;)V", detail::text(label))) {}
std::string Button::label() const { return vm::to_std_string(vm::get_ref(obj_, "label")); }
void Button::set_label(std::string_view label) {
  call(obj_, "setLabel", "(Ljava/lang/String;)V", detail::text(label));
}

Checkbox::Checkbox(std::string_view label, bool state)
    : Component(detail::construct(detail::kCheckboxClass, "(Ljava/lang/String;Ljava/awt/CheckboxGroup;Z)V",
                                  detail::text(label), static_cast<HObject *>(nullptr), state)) {}
Checkbox::Checkbox(std::string_view label, const CheckboxGroup &group, bool state)
    : Component(detail::construct(detail::kCheckboxClass, "(Ljava/lang/String;Ljava/awt/CheckboxGroup;Z)V",
                                  detail::text(label), group.handle(), state)) {}
std::string Checkbox::label() const { return vm::to_std_string(vm::get_ref(obj_, "label")); }
void Checkbox::set_label(std::string_view label) {
  call(obj_, "setLabel", "(Ljava/lang/String;)V", detail::text(label));
}
bool Checkbox::state() const { return vm::get_bool(obj_, "state"); }
void Checkbox::set_state(bool state) { call(obj_, "setState", "(Z)V", state); }
// A null group takes the box out of its group, so that it switches on its own again.
void Checkbox::set_group(const CheckboxGroup *group) {
  call(obj_, "setCheckboxGroup", "(Ljava/awt/CheckboxGroup;)V", group != nullptr ? group->handle() : nullptr);
}

// A group is not a component: it is a plain java.awt object, with no façade class and no handlers.
CheckboxGroup::CheckboxGroup() : group_(detail::construct("java/awt/CheckboxGroup", "()V")) {}
// None while no box of the group is on. The box comes back as a plain Component over the same Java
// object, so compare handle() to find out which it is.
std::optional<Component> CheckboxGroup::current() const {
  HObject *box = vm::get_ref(group_, "currentChoice");
  if (box == nullptr) return std::nullopt;
  return Component::wrap(box);
}
void CheckboxGroup::set_current(const Checkbox &box) {
  call(group_, "setCurrent", "(Ljava/awt/Checkbox;)V", box.handle());
}

Label::Label(std::string_view text, Align align)
    : Component(detail::construct(detail::kLabelClass, "(Ljava/lang/String;I)V", detail::text(text),
                                  static_cast<int32_t>(align))) {}
std::string Label::text() const { return vm::to_std_string(vm::get_ref(obj_, "text")); }
void Label::set_text(std::string_view text) {
  call(obj_, "setText", "(Ljava/lang/String;)V", detail::text(text));
}
// The enumeration and Java share their numbers, cast without a check in both directions, so Align
// must keep to java.awt.Label's LEFT 0, CENTER 1, RIGHT 2.
Label::Align Label::alignment() const { return static_cast<Align>(vm::get_int(obj_, "alignment")); }
void Label::set_alignment(Align align) { call(obj_, "setAlignment", "(I)V", static_cast<int32_t>(align)); }

}  // namespace awt
