// Components of the façade: the Java classes facade/Canvas, facade/Panel,
// facade/Frame and facade/Desktop, whose handler methods ask the C++
// handlers of their object first, and the C++ handles over them.
#include <cstdio>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "facade/internal.hpp"
#include "java/awt/AwtSupport.hpp"

namespace awt {
namespace detail {
namespace {

// Guards only the map below. The Handlers objects in it are never changed once stored, so the lock
// is held just long enough to copy a shared_ptr, and handlers run with the mutex free.
std::mutex handlersMutex;
// Keyed by the Java object, so all C++ handles over one object share one set of handlers. A
// component has no entry until its first edit.
std::unordered_map<HObject *, std::shared_ptr<const Handlers>> handlersByComponent;

// Call this only from inside a catch block: the bare throw rethrows the exception being handled in
// order to learn its type, and with none in flight it would end the program.
void reportEscaped(const char *what) {
  try {
    throw;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "awt: a %s handler threw: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "awt: a %s handler threw\n", what);
  }
}

}  // namespace

// Gives a snapshot, or null for a component without handlers. The shared_ptr keeps the snapshot
// alive while the caller runs a handler from it, even if an edit replaces the set meanwhile.
std::shared_ptr<const Handlers> handlers_of(HObject *component) {
  std::lock_guard lock(handlersMutex);
  auto it = handlersByComponent.find(component);
  return it != handlersByComponent.end() ? it->second : nullptr;
}

// Copies the current set, edits the copy and then swaps it in, so a thread in the middle of a
// handler keeps the old set. For example, a mouse_down handler may call on_mouse_down on its own
// component: the function that is running stays alive in the old snapshot, and the next event
// finds the new one. The edit runs under the lock, so it must not call handlers_of or
// edit_handlers itself, as the mutex is not recursive.
void edit_handlers(HObject *component, const std::function<void(Handlers &)> &edit) {
  // Without this test, handlers set through a handle with no object would be stored under the null
  // key and shared by all such handles.
  if (component == nullptr) return;
  std::lock_guard lock(handlersMutex);
  auto &slot = handlersByComponent[component];
  auto copy = slot != nullptr ? std::make_shared<Handlers>(*slot) : std::make_shared<Handlers>();
  edit(*copy);
  slot = std::move(copy);
}

namespace {
// Counted per thread and not kept as a flag, because handlers nest: when one handler sets off
// another on the same thread the depth goes from 1 to 2, and back at 1 the outer one still counts
// as running.
thread_local int handlerDepth = 0;

// Lowers the depth on a normal return and on a throw alike. A copy would lower it twice for one
// increment, so copying is deleted.
struct InHandler {
  InHandler() { ++handlerDepth; }
  ~InHandler() { --handlerDepth; }
  InHandler(const InHandler &) = delete;
  InHandler &operator=(const InHandler &) = delete;
};
}  // namespace

// Speaks for the calling thread only. Dialog::wait_hidden asks it before blocking.
bool in_handler() { return handlerDepth > 0; }

// Returns the handler's answer. A throw is reported and counts as false, not handled, so no C++
// exception travels on into the virtual machine that made the call.
bool run_event_handler(const EventHandler &h, HObject *event) {
  const InHandler mark;
  try {
    Event e(event);
    return h(e);
  } catch (...) {
    reportEscaped("event");
    return false;
  }
}

// A throw is reported and stops here. The caller does not then fall back to the superclass's
// painting.
void run_paint_handler(const PaintHandler &h, HObject *graphics) {
  const InHandler mark;
  try {
    Graphics g = Graphics::borrow(graphics);
    h(g);
  } catch (...) {
    reportEscaped("paint");
  }
}

namespace {

using namespace java::awt;

constexpr const char *kEventSig = "(Ljava/awt/Event;)Z";
constexpr const char *kMouseSig = "(Ljava/awt/Event;II)Z";
constexpr const char *kKeySig = "(Ljava/awt/Event;I)Z";
constexpr const char *kArgSig = "(Ljava/awt/Event;Ljava/lang/Object;)Z";

using Slot = EventHandler Handlers::*;

// The handler of that slot, if the component has one.
const EventHandler *handlerIn(const std::shared_ptr<const Handlers> &h, Slot slot) {
  // The pointer leads into the snapshot and is valid only while the caller holds its shared_ptr,
  // which is why each override keeps h in a local variable until the handler has returned.
  return h != nullptr && (*h.*slot) ? &(*h.*slot) : nullptr;
}

// A handler takes the place of the superclass's method: its answer is returned even when it is
// false, and the superclass is asked only when no handler is set. The lambda keeps the name as a
// bare pointer, so pass a string literal.
void overrideMouse(vm::ClassBuilder &b, const char *name, Slot slot) {
  b.method(name, kMouseSig, [name, slot](vm::Call &c) {
    const auto h = handlers_of(c.self());
    if (const EventHandler *f = handlerIn(h, slot)) return run_event_handler(*f, c.ref_arg(0));
    return c.call_super(name, kMouseSig, c.ref_arg(0), c.int_arg(1), c.int_arg(2)).as_bool();
  });
}

void overrideKey(vm::ClassBuilder &b, const char *name, Slot slot) {
  b.method(name, kKeySig, [name, slot](vm::Call &c) {
    const auto h = handlers_of(c.self());
    // The handler gets the event alone; the separate int argument goes only to the superclass.
    if (const EventHandler *f = handlerIn(h, slot)) return run_event_handler(*f, c.ref_arg(0));
    return c.call_super(name, kKeySig, c.ref_arg(0), c.int_arg(1)).as_bool();
  });
}

// Serves the methods whose second argument is an object: gotFocus, lostFocus and action. As with
// the mouse, a set handler decides the result alone.
void overrideArg(vm::ClassBuilder &b, const char *name, Slot slot) {
  b.method(name, kArgSig, [name, slot](vm::Call &c) {
    const auto h = handlers_of(c.self());
    if (const EventHandler *f = handlerIn(h, slot)) return run_event_handler(*f, c.ref_arg(0));
    return c.call_super(name, kArgSig, c.ref_arg(0), c.ref_arg(1)).as_bool();
  });
}

// A set handler replaces the superclass's method completely. Paint and update are looked up
// separately, so setting one leaves the other as the superclass has it.
void overridePaint(vm::ClassBuilder &b, const char *name, PaintHandler Handlers::*slot) {
  b.method(name, kGraphicsArgSig, [name, slot](vm::Call &c) {
    const auto h = handlers_of(c.self());
    if (h != nullptr && (*h.*slot)) {
      run_paint_handler(*h.*slot, c.ref_arg(0));
      return;
    }
    c.call_super(name, kGraphicsArgSig, c.ref_arg(0));
  });
}

// A size that was set wins over whatever the superclass would work out. After
// set_preferred_size({200, 100}), preferredSize answers 200 by 100 and a container's layout is not
// consulted.
void overrideSize(vm::ClassBuilder &b, const char *name, std::optional<Size> Handlers::*slot) {
  b.method(name, kDimensionResultSig, [name, slot](vm::Call &c) -> HObject * {
    const auto h = handlers_of(c.self());
    if (h != nullptr && (*h.*slot)) return newDimension((*h.*slot)->width, (*h.*slot)->height);
    return c.call_super(name, kDimensionResultSig).as_ref();
  });
}

}  // namespace

// Every handler method of a façade class.
vm::ClassBuilder handling_class(const char *name, const char *superclass) {
  vm::ClassBuilder b(name);
  b.extends(superclass);
  b.method("handleEvent", kEventSig, [](vm::Call &c) {
    const auto h = handlers_of(c.self());
    // Unlike the overrides below, a false answer here goes on to the superclass, whose handleEvent
    // hands the event to mouseDown, keyDown, action and the like. So an on_event handler that
    // returns true for a mouse press keeps on_mouse_down from seeing it, and one that returns
    // false lets it through.
    if (const EventHandler *f = handlerIn(h, &Handlers::event);
        f != nullptr && run_event_handler(*f, c.ref_arg(0)))
      return true;
    return c.call_super("handleEvent", kEventSig, c.ref_arg(0)).as_bool();
  });
  overrideMouse(b, "mouseDown", &Handlers::mouse_down);
  overrideMouse(b, "mouseUp", &Handlers::mouse_up);
  overrideMouse(b, "mouseMove", &Handlers::mouse_move);
  overrideMouse(b, "mouseDrag", &Handlers::mouse_drag);
  overrideMouse(b, "mouseEnter", &Handlers::mouse_enter);
  overrideMouse(b, "mouseExit", &Handlers::mouse_exit);
  overrideKey(b, "keyDown", &Handlers::key_down);
  overrideKey(b, "keyUp", &Handlers::key_up);
  overrideArg(b, "gotFocus", &Handlers::got_focus);
  overrideArg(b, "lostFocus", &Handlers::lost_focus);
  overrideArg(b, "action", &Handlers::action);
  overridePaint(b, "paint", &Handlers::paint);
  overridePaint(b, "update", &Handlers::update);
  overrideSize(b, "preferredSize", &Handlers::preferred);
  overrideSize(b, "minimumSize", &Handlers::minimum);
  // Still without a constructor: Java constructors are not inherited, so each class adds its own,
  // which passes its arguments to the superclass.
  return b;
}

namespace {

const vm::ClassRegistration canvasClass([] {
  return handling_class(kCanvasClass, "java/awt/Canvas").constructor("()V", [](vm::Call &c) {
    c.call_super("<init>", kVoidSig);
  });
});

const vm::ClassRegistration panelClass([] {
  return handling_class(kPanelClass, "java/awt/Panel").constructor("()V", [](vm::Call &c) {
    c.call_super("<init>", kVoidSig);
  });
});

// A frame also reports the sizes it is laid out at.
const vm::ClassRegistration frameClass([] {
  return handling_class(kFrameClass, "java/awt/Frame")
      .constructor("()V", [](vm::Call &c) { c.call_super("<init>", kVoidSig); })
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/lang/String;)V", c.ref_arg(0)); })
      .method("validate", kVoidSig, [](vm::Call &c) {
        HObject *self = c.self();
        // The superclass lays out the children first, so the resize handler finds them already
        // placed for the new size.
        c.call_super("validate", kVoidSig);
        const auto h = handlers_of(self);
        if (h == nullptr || !h->resize) return;
        const Bounds b = boundsOf(self);
        const Size now{b.width, b.height};
        // Validating again at the same size reports nothing. A run of 300x200, 300x200, 400x200
        // calls the handler twice. Sizes are recorded only while a resize handler is set, so one
        // set later can hear of a size the frame has had for some time.
        if (now == h->last_laid_out) return;
        // Recorded before the handler runs: if the handler validates the frame again, the inner
        // call finds the size unchanged and returns instead of recursing without end.
        edit_handlers(self, [now](Handlers &e) { e.last_laid_out = now; });
        try {
          h->resize(now);
        } catch (...) {
          reportEscaped("resize");
        }
      });
});

}  // namespace

}  // namespace detail

// ---- Component ------------------------------------------------------------------

using detail::call;

namespace {

constexpr const char *kVoid = "()V";

// The member pointer lets one function serve every on_ method of this handler type. Setting a
// handler replaces the earlier one, and an empty handler gives the method back to the superclass.
// Moving out of h is sound because the edit runs at most once, before this returns.
void editHandler(HObject *obj, EventHandler detail::Handlers::*slot, EventHandler h) {
  detail::edit_handlers(obj, [&](detail::Handlers &e) { e.*slot = std::move(h); });
}

}  // namespace

bool Component::has_peer() const { return vm::get_ref(obj_, "peer") != nullptr; }

Rect Component::bounds() const {
  const java::awt::Bounds b = java::awt::boundsOf(obj_);
  return {b.x, b.y, b.width, b.height};
}
Point Component::location() const { return {vm::get_int(obj_, "x"), vm::get_int(obj_, "y")}; }
Size Component::size() const { return {vm::get_int(obj_, "width"), vm::get_int(obj_, "height")}; }
void Component::move(int x, int y) { call(obj_, "move", "(II)V", x, y); }
void Component::resize(int width, int height) { call(obj_, "resize", "(II)V", width, height); }
void Component::reshape(Rect r) { call(obj_, "reshape", "(IIII)V", r.x, r.y, r.width, r.height); }
bool Component::visible() const { return vm::get_bool(obj_, "visible"); }
void Component::show() { call(obj_, "show", kVoid); }
void Component::hide() { call(obj_, "hide", kVoid); }
bool Component::enabled() const { return vm::get_bool(obj_, "enabled"); }
void Component::enable() { call(obj_, "enable", kVoid); }
void Component::disable() { call(obj_, "disable", kVoid); }
// Asks Java instead of reading a field: visible() is the component's own flag, whereas showing
// depends on its parents as well.
bool Component::showing() const { return call(obj_, "isShowing", "()Z").as_bool(); }

void Component::set_foreground(Color c) { call(obj_, "setForeground", "(Ljava/awt/Color;)V", c.handle()); }
void Component::set_background(Color c) { call(obj_, "setBackground", "(Ljava/awt/Color;)V", c.handle()); }
void Component::set_font(const Font &f) { call(obj_, "setFont", "(Ljava/awt/Font;)V", f.handle()); }

namespace {

// A null colour object means that none was found, and the fallback stands in. Java's int is
// signed, so the cast keeps the same bits as an unsigned number.
Color colorOr(HObject *c, Color fallback) {
  return c != nullptr ? Color::from_rgb(static_cast<uint32_t>(vm::get_int(c, "value"))) : fallback;
}

}  // namespace

Color Component::foreground() const {
  return colorOr(call(obj_, "getForeground", "()Ljava/awt/Color;").as_ref(), Color::black);
}
// The fallback is a light grey, with 191 for each of red, green and blue.
Color Component::background() const {
  return colorOr(call(obj_, "getBackground", "()Ljava/awt/Color;").as_ref(), Color::from_rgb(0xBFBFBF));
}
Font Component::font() const {
  return Font::from_handle(call(obj_, "getFont", "()Ljava/awt/Font;").as_ref());
}

Size Component::preferred_size() const {
  const java::awt::Size s = java::awt::preferredSizeOf(obj_);
  detail::note_exception();
  return {s.width, s.height};
}

Size Component::minimum_size() const {
  const java::awt::Size s = java::awt::minimumSizeOf(obj_);
  detail::note_exception();
  return {s.width, s.height};
}

// The size is kept with the handlers, not in a Java field, so it takes effect only on classes
// built by handling_class, whose preferredSize looks there.
void Component::set_preferred_size(Size s) {
  detail::edit_handlers(obj_, [s](detail::Handlers &e) { e.preferred = s; });
  // Comes after the edit, so that a layout prompted by it already finds the new size.
  invalidate();
}

void Component::set_minimum_size(Size s) {
  detail::edit_handlers(obj_, [s](detail::Handlers &e) { e.minimum = s; });
  invalidate();
}

void Component::invalidate() { call(obj_, "invalidate", kVoid); }
void Component::validate() { call(obj_, "validate", kVoid); }
void Component::repaint() { call(obj_, "repaint", kVoid); }
void Component::repaint(Rect r) { call(obj_, "repaint", "(IIII)V", r.x, r.y, r.width, r.height); }
void Component::request_focus() { call(obj_, "requestFocus", kVoid); }

Graphics Component::graphics() const {
  return Graphics::adopt(call(obj_, "getGraphics", "()Ljava/awt/Graphics;").as_ref());
}

// None while the component has not been added to a container. Otherwise the result is another
// handle over the same Java parent, not a copy of it.
std::optional<Container> Component::parent() const {
  HObject *p = vm::get_ref(obj_, "parent");
  if (p == nullptr) return std::nullopt;
  return Container(p);
}

void Component::on_event(EventHandler h) { editHandler(obj_, &detail::Handlers::event, std::move(h)); }
void Component::on_mouse_down(EventHandler h) {
  editHandler(obj_, &detail::Handlers::mouse_down, std::move(h));
}
void Component::on_mouse_up(EventHandler h) { editHandler(obj_, &detail::Handlers::mouse_up, std::move(h)); }
void Component::on_mouse_move(EventHandler h) {
  editHandler(obj_, &detail::Handlers::mouse_move, std::move(h));
}
void Component::on_mouse_drag(EventHandler h) {
  editHandler(obj_, &detail::Handlers::mouse_drag, std::move(h));
}
void Component::on_mouse_enter(EventHandler h) {
  editHandler(obj_, &detail::Handlers::mouse_enter, std::move(h));
}
void Component::on_mouse_exit(EventHandler h) {
  editHandler(obj_, &detail::Handlers::mouse_exit, std::move(h));
}
void Component::on_key_down(EventHandler h) { editHandler(obj_, &detail::Handlers::key_down, std::move(h)); }
void Component::on_key_up(EventHandler h) { editHandler(obj_, &detail::Handlers::key_up, std::move(h)); }
void Component::on_got_focus(EventHandler h) {
  editHandler(obj_, &detail::Handlers::got_focus, std::move(h));
}
void Component::on_lost_focus(EventHandler h) {
  editHandler(obj_, &detail::Handlers::lost_focus, std::move(h));
}
void Component::on_action(EventHandler h) { editHandler(obj_, &detail::Handlers::action, std::move(h)); }

// Paint handlers have a type of their own, so editHandler does not fit and the slot is set
// directly.
void Component::on_paint(PaintHandler h) {
  detail::edit_handlers(obj_, [&](detail::Handlers &e) { e.paint = std::move(h); });
}

void Component::on_update(PaintHandler h) {
  detail::edit_handlers(obj_, [&](detail::Handlers &e) { e.update = std::move(h); });
}

// ---- Canvas, Container, Panel, Frame ----------------------------------------------

Canvas::Canvas() : Component(detail::construct(detail::kCanvasClass, kVoid)) {}

namespace {

const char *regionName(Border region) {
  switch (region) {
    case Border::North:
      return "North";
    case Border::South:
      return "South";
    case Border::East:
      return "East";
    case Border::West:
      return "West";
    case Border::Center:
      return "Center";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast. It is then placed
  // in the centre.
  return "Center";
}

}  // namespace

void Container::add(const Component &c) {
  call(obj_, "add", "(Ljava/awt/Component;)Ljava/awt/Component;", c.handle());
}

// The region travels as the string that BorderLayout knows it by, and the spelling and capitals
// must match exactly.
void Container::add(const Component &c, Border region) {
  call(obj_, "add", "(Ljava/lang/String;Ljava/awt/Component;)Ljava/awt/Component;",
       vm::make_string(regionName(region)), c.handle());
}

void Container::remove(const Component &c) { call(obj_, "remove", "(Ljava/awt/Component;)V", c.handle()); }
int Container::count() const { return vm::get_int(obj_, "ncomponents"); }

Component Container::component(int index) const {
  return Component::wrap(call(obj_, "getComponent", "(I)Ljava/awt/Component;", index).as_ref());
}

void Container::set_layout(const FlowLayout &layout) {
  // The alignment is passed as its bare number, so the enumeration has to agree with FlowLayout's
  // constants: LEFT 0, CENTER 1, RIGHT 2.
  HObject *l = detail::construct("java/awt/FlowLayout", "(III)V", static_cast<int32_t>(layout.align),
                                 layout.hgap, layout.vgap);
  // If no layout object was made, the container keeps its present one. Passing the null on would
  // leave it with no layout manager at all.
  if (l != nullptr) call(obj_, "setLayout", "(Ljava/awt/LayoutManager;)V", l);
}

void Container::set_layout(const BorderLayout &layout) {
  HObject *l = detail::construct("java/awt/BorderLayout", "(II)V", layout.hgap, layout.vgap);
  if (l != nullptr) call(obj_, "setLayout", "(Ljava/awt/LayoutManager;)V", l);
}

void Container::set_layout(const GridLayout &layout) {
  HObject *l =
      detail::construct("java/awt/GridLayout", "(IIII)V", layout.rows, layout.cols, layout.hgap, layout.vgap);
  // AWT refuses a grid with both rows and columns 0. When construct gives null, the earlier layout
  // stays.
  if (l != nullptr) call(obj_, "setLayout", "(Ljava/awt/LayoutManager;)V", l);
}

Insets Container::insets() const {
  const java::awt::Edges e = java::awt::insetsOf(obj_);
  detail::note_exception();
  return {e.top, e.left, e.bottom, e.right};
}

Panel::Panel() : Container(detail::construct(detail::kPanelClass, kVoid)) {}

namespace {

HObject *newFrame(std::string_view title) {
  // An empty title leaves the window system's default title.
  if (title.empty()) return detail::construct(detail::kFrameClass, kVoid);
  return detail::construct(detail::kFrameClass, "(Ljava/lang/String;)V", vm::make_string(title));
}

}  // namespace

namespace detail {

// Runs a Java method without arguments that should create the peers. The toolkit has to be there
// first, because peers are made through it. A pending exception is reported ahead of the peer
// check, as it says more. A call that returns quietly but leaves the peer field null is still an
// error, for example "Frame.show: no peer was made".
Status with_peers(HObject *obj, const char *method, const char *what) {
  if (Status s = ensure_toolkit(); !s) return s;
  vm::call(obj, method, kVoid);
  if (Status s = status_of_pending(what); !s) return s;
  if (vm::get_ref(obj, "peer") == nullptr) return {false, std::string(what) + ": no peer was made"};
  return {};
}

}  // namespace detail

Frame::Frame(std::string_view title) : Container(newFrame(title)) {}

std::string Frame::title() const { return vm::to_std_string(vm::get_ref(obj_, "title")); }
void Frame::set_title(std::string_view title) {
  call(obj_, "setTitle", "(Ljava/lang/String;)V", vm::make_string(title));
}
void Frame::set_resizable(bool resizable) { call(obj_, "setResizable", "(Z)V", resizable); }
bool Frame::resizable() const { return vm::get_bool(obj_, "resizable"); }
void Frame::set_cursor(Cursor c) { call(obj_, "setCursor", "(I)V", static_cast<int32_t>(c)); }
Status Frame::show() { return detail::with_peers(obj_, "show", "Frame.show"); }
Status Frame::pack() { return detail::with_peers(obj_, "pack", "Frame.pack"); }
void Frame::dispose() { call(obj_, "dispose", kVoid); }
// A null bar is passed to Java as null, which leaves the frame without a menu bar.
void Frame::set_menu_bar(const MenuBar *bar) {
  call(obj_, "setMenuBar", "(Ljava/awt/MenuBar;)V", bar != nullptr ? bar->handle() : nullptr);
}

// Setting the handler does not call it; the first report comes from a later validate.
void Frame::on_resize(ResizeHandler h) {
  detail::edit_handlers(obj_, [&](detail::Handlers &e) { e.resize = std::move(h); });
}

Desktop::Desktop() : Container(detail::construct(detail::kDesktopClass, kVoid)) {}

// Creates the peers through addNotify and then sets the visible field itself, without a call to
// Java's show. If the peers cannot be made it returns early, and visible stays as it was. The
// layout comes last, when peers and flag are in place.
Status Desktop::show() {
  if (Status s = detail::with_peers(obj_, "addNotify", "Desktop.show"); !s) return s;
  vm::set_bool(obj_, "visible", true);
  validate();
  return detail::status_of_pending("Desktop.show");
}

}  // namespace awt
