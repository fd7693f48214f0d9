// What the façade's sources share: the error note, the handlers of the
// façade's components and the names of the Java classes it defines.
#pragma once

#include <memory>
#include <optional>

#include "facade/awt.hpp"
#include "kovai/vm.hpp"

namespace awt::detail {

// The façade's own Java classes: the AWT classes with every handler
// method overridden to ask the component's Handlers first.
inline constexpr const char *kCanvasClass = "facade/Canvas";
inline constexpr const char *kPanelClass = "facade/Panel";
inline constexpr const char *kFrameClass = "facade/Frame";
inline constexpr const char *kDesktopClass = "facade/Desktop";
inline constexpr const char *kDialogClass = "facade/Dialog";
inline constexpr const char *kWindowClass = "facade/Window";
inline constexpr const char *kButtonClass = "facade/Button";
inline constexpr const char *kCheckboxClass = "facade/Checkbox";
inline constexpr const char *kLabelClass = "facade/Label";

// Every handler method of a façade class, overridden to ask the
// component's Handlers first (components.cpp).
vm::ClassBuilder handling_class(const char *name, const char *superclass);
// True on a thread that is running a handler (the toolkit's callback thread).
bool in_handler();
// Runs a method that makes peers, as a Status.
Status with_peers(HObject *obj, const char *method, const char *what);

// Moves an exception the last Java call left pending into the thread's
// last error (take_error) and clears it; true when there was one.
bool note_exception();

// The result of a call, with the exception (if any) noted.
template <class... A>
vm::Value call(HObject *obj, const char *name, const char *sig, A... args) {
  const vm::Value v = vm::call(obj, name, sig, args...);
  note_exception();
  return v;
}
template <class... A>
HObject *construct(const char *cls, const char *sig, A... args) {
  HObject *obj = vm::construct(cls, sig, args...);
  note_exception();
  return obj;
}

// A Status for the exception pending now (noted and cleared), or success.
Status status_of_pending(const char *what);

struct Handlers {
  EventHandler event, mouse_down, mouse_up, mouse_move, mouse_drag, mouse_enter, mouse_exit, key_down, key_up,
      got_focus, lost_focus, action;
  PaintHandler paint, update;
  ResizeHandler resize;
  std::optional<Size> preferred, minimum;
  Size last_laid_out{-1, -1};  // the size on_resize was last told of
};

// The handlers of a component (null when it has none). A snapshot: edits
// replace it, so a handler may run while another is being set.
std::shared_ptr<const Handlers> handlers_of(HObject *component);
// Replaces the component's handlers with an edited copy.
void edit_handlers(HObject *component, const std::function<void(Handlers &)> &edit);

// Runs a handler, keeping C++ exceptions out of the VM (they are reported
// on stderr and count as "not taken").
bool run_event_handler(const EventHandler &h, HObject *event);
void run_paint_handler(const PaintHandler &h, HObject *graphics);

// Makes sure the toolkit runs (Toolkit::start's work without the VM start).
Status ensure_toolkit();
// Starts the live view when QN_SERVE asks for it (once per process).
Status serve_from_environment();

}  // namespace awt::detail
