#include "peers_support.hpp"

#include <gtest/gtest.h>

#include "java/awt/EventIds.hpp"
#include "kovaw_test/subclass.hpp"
#include "kovaw_test/toolkit.hpp"
#include "kovaw_test/window_thread.hpp"
#include "qn/qn_test.h"
#include "velk/awt_event.h"
#include "velk/awt_memory.h"

namespace peers_test {

namespace ev = java::awt::event;

// One log for the whole process, built on first use, so lines from Java handlers and window
// procedures can be compared in a single order.
EventLog &eventLog() {
  static EventLog log;
  return log;
}

namespace {

using kovaw_test::format;

std::string nameOf(HObject *canvas) { return vm::to_std_string(vm::get_ref(canvas, "name")); }

void log(HObject *canvas, const std::string &what) { eventLog().add(nameOf(canvas) + ": " + what); }

// An event that climbed from a child is logged as "<self><-<child>: ...".
void logEvent(HObject *self, HObject *e, const std::string &what) {
  // With canvas "i" inside "o", a key that "o" gets from "i" reads "o<-i: keyDown ...", so a
  // search for the prefix "o: key" finds only events aimed at "o" itself.
  HObject *target = vm::get_ref(e, "target");
  std::string who = nameOf(self);
  if (target != nullptr && target != self) who += "<-" + nameOf(target);
  eventLog().add(who + ": " + what);
}

// ---- Java test classes ----------------------------------------------------------

constexpr const char *kCanvasClass = "test/RecordingCanvas";
constexpr const char *kCanvasPeerClass = "test/RecordingCanvasPeer";
constexpr const char *kMouseSig = "(Ljava/awt/Event;II)Z";
constexpr const char *kArgSig = "(Ljava/awt/Event;Ljava/lang/Object;)Z";

// Guards keyPolicy, which a test may replace while a keyDown handler is copying it.
std::mutex policyMutex;
KeyPolicy keyPolicy;

// The lambda keeps the bare name pointer for as long as the class lives, so callers must pass
// string literals. A press is logged like "mouseDown 10,10 clicks=1 mods=0".
void mouseHandler(vm::ClassBuilder &b, const char *name, bool withClicks) {
  b.method(name, kMouseSig, [name, withClicks](vm::Call &c) {
    HObject *e = c.ref_arg(0);
    std::string line = format("%s %d,%d", name, c.int_arg(1), c.int_arg(2));
    if (withClicks) line += format(" clicks=%d", vm::get_int(e, "clickCount"));
    if (std::string_view(name) != "mouseEnter" && std::string_view(name) != "mouseExit")
      line += format(" mods=%d", vm::get_int(e, "modifiers"));
    logEvent(c.self(), e, line);
    // False leaves the event unconsumed, so it goes on to the parent, whose own handler may log it
    // again with the "<-" form.
    return false;
  });
}

void defineClasses() {
  // A repeated call ends here, so the classes are defined once per VM.
  if (vm::find_class(kCanvasClass) != nullptr) return;

  vm::ClassBuilder canvas(kCanvasClass);
  canvas.extends("java/awt/Canvas")
      .field("name", "Ljava/lang/String;")
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) {
        c.call_super("<init>", "()V");
        vm::set_ref(c.self(), "name", c.ref_arg(0));
      });
  mouseHandler(canvas, "mouseDown", true);
  for (const char *m : {"mouseUp", "mouseMove", "mouseDrag", "mouseEnter", "mouseExit"})
    mouseHandler(canvas, m, false);
  canvas
      .method("keyDown", "(Ljava/awt/Event;I)Z",
              [](vm::Call &c) {
                HObject *e = c.ref_arg(0);
                logEvent(c.self(), e,
                         format("keyDown id=%d key=%d mods=%d", vm::get_int(e, "id"), c.int_arg(1),
                                vm::get_int(e, "modifiers")));
                // The policy is copied under the lock and called outside it: a policy may send the
                // event back through the peer or set another policy, and holding the mutex
                // meanwhile could deadlock.
                KeyPolicy policy;
                {
                  std::lock_guard lock(policyMutex);
                  policy = keyPolicy;
                }
                // True means Java consumes the key; without a policy the key is handed back.
                return policy ? policy(e) : false;
              })
      .method("keyUp", "(Ljava/awt/Event;I)Z",
              [](vm::Call &c) {
                HObject *e = c.ref_arg(0);
                logEvent(c.self(), e,
                         format("keyUp id=%d key=%d mods=%d", vm::get_int(e, "id"), c.int_arg(1),
                                vm::get_int(e, "modifiers")));
                // The policy has no say over releases, so even a policy that takes each press lets
                // the release go on to the control.
                return false;
              })
      .method("gotFocus", kArgSig,
              [](vm::Call &c) {
                logEvent(c.self(), c.ref_arg(0), "gotFocus");
                return false;
              })
      .method("lostFocus", kArgSig,
              [](vm::Call &c) {
                logEvent(c.self(), c.ref_arg(0), "lostFocus");
                return false;
              })
      .method("handleEvent", "(Ljava/awt/Event;)Z",
              [](vm::Call &c) {
                // Only the window's destruction is logged here, since the other events have
                // handlers of their own. The super call is what dispatches to those handlers;
                // without it keyDown, mouseDown and the rest would not run.
                if (vm::get_int(c.ref_arg(0), "id") == ev::WINDOW_DESTROY)
                  logEvent(c.self(), c.ref_arg(0), "windowDestroy");
                return c.call_super("handleEvent", "(Ljava/awt/Event;)Z", c.ref_arg(0)).as_bool();
              })
      .method("paint", "(Ljava/awt/Graphics;)V", [](vm::Call &c) {
        log(c.self(), c.ref_arg(0) != nullptr ? "paint" : "paint without graphics");
      });
  // A failed ASSERT returns from this function only, leaving the peer class undefined.
  ASSERT_NE(canvas.define(), nullptr);

  vm::ClassBuilder peer(kCanvasPeerClass);
  peer.extends("velk/awt/oryn/MCanvasPeer").constructor("(Ljava/awt/Component;)V", [](vm::Call &c) {
    c.call_super("<init>", "(Ljava/awt/Component;)V", c.ref_arg(0));
  });
  for (const char *m : {"handleExpose", "handleRepaint"}) {
    peer.method(m, "(IIII)V", [m](vm::Call &c) {
      const char *what = std::string_view(m) == "handleExpose" ? "expose" : "repaint";
      // The peer has no name field, so the line carries its target's name. It is logged before the
      // base method runs and so precedes whatever that call logs.
      log(vm::get_ref(c.self(), "target"),
          format("%s %d,%d,%d,%d", what, c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3)));
      c.call_super(m, "(IIII)V", c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3));
    });
  }
  ASSERT_NE(peer.define(), nullptr);
}

// ---- the window thread ------------------------------------------------------------

constexpr const char *kPlainClass = "peersTestPlain";

// The class reserves 4 bytes of window words, which newComponentWithRecord needs for the record
// pointer it stores at offset 0.
const kovaw_test::WindowThread &windowThread() {
  // Kept for the whole process: its windows may outlive any one test.
  static const kovaw_test::WindowThread *thread = new kovaw_test::WindowThread(
      [](HAB hab) { WinRegisterClass(hab, kPlainClass, WinDefWindowProc, 0, 4); });
  return *thread;
}

// ---- the control procedure ----------------------------------------------------------

// Logs what a control gets once HandleInputEvent has seen it.
MRESULT controlProc(const std::string &name, PFNWP previous, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The result is the message to go on with, which may differ from msg. A key held back for Java
  // logs nothing here until it returns as WM_CHAR; a plain 'a' then reads "char=61 vk=0 fs=5".
  const ULONG use = HandleInputEvent(hwnd, msg, mp1, mp2);
  // KC_TOGGLE is left out: it follows the toggle state of the key.
  if (use == WM_CHAR)
    eventLog().add(name + format(": control char=%x vk=%x fs=%x", SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                                 SHORT1FROMMP(mp1) & ~KC_TOGGLE));
  else if (use == WM_COMMAND)
    eventLog().add(name + format(": command %x", SHORT1FROMMP(mp1)));
  else if (use == WM_WINDOWPOSCHANGED)
    eventLog().add(name + ": poschanged");
  else if (use == WM_PRESPARAMCHANGED)
    eventLog().add(name + format(": presparam %u", static_cast<unsigned>(LONGFROMMP(mp1))));
  // Passes on the translated message, not msg, so the control acts on exactly what was logged.
  return previous(hwnd, use, mp1, mp2);
}

}  // namespace

HObject *toolkitUp() { return kovaw_test::toolkitOnManualClock(defineClasses); }

void settle() { kovaw_test::settle(eventLog()); }

// Callers capture locals by reference and read them right afterwards, so this relies on run()
// returning only once fn is done.
void onWindowThread(const std::function<void()> &fn) { windowThread().run(fn); }

HWND newPlainWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy, HWND owner) {
  HWND made = NULLHANDLE;
  onWindowThread([&] {
    SWP parentSwp{};
    // Callers give y from the parent's top, but Presentation Manager counts from the bottom. In a
    // parent 300 high, y=10 with cy=50 puts the lower edge at 300 - 10 - 50 = 240. For the desktop
    // the configured screen height is used.
    LONG parentCy = qn::config::current().height;
    if (parent != HWND_DESKTOP && WinQueryWindowPos(parent, &parentSwp)) parentCy = parentSwp.cy;
    made = WinCreateWindow(parent, kPlainClass, "", WS_VISIBLE, x, parentCy - y - cy, cx, cy, owner, HWND_TOP,
                           0, nullptr, nullptr);
  });
  return made;
}

void destroyPlainWindow(HWND hwnd) {
  // A window must be destroyed by the thread that created it.
  onWindowThread([&] { WinDestroyWindow(hwnd); });
}

// Links component, peer, record and window to each other. cb must cover the record type that
// objectType implies, since frame records are also written beyond their common part; hwnd needs a
// window word at offset 0.
PlainComponent newComponentWithRecord(HWND hwnd, ULONG objectType, size_t cb) {
  PlainComponent p;
  p.component = vm::construct("java/awt/Component", "()V");
  p.peer = vm::construct("velk/awt/oryn/MComponentPeer", "(Ljava/awt/Component;)V", p.component);
  vm::set_ref(p.component, "peer", p.peer);
  p.record = static_cast<ComponentData *>(awtAlloc(cb));
  p.record->objectType = objectType;
  p.record->hwnd = hwnd;
  p.record->hjava = p.component;
  // One window plays both frame and client canvas. FALSE asks for the shared system arrow rather
  // than a copy, so there is no pointer to destroy.
  if (isFrameRecord(p.record)) {
    frameDataOf(p.record)->hwndCanvas = hwnd;
    frameDataOf(p.record)->hpointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  }
  vm::set_ptr(p.peer, "pData", p.record);
  // The record is filled in by now, so whoever reads it from the window word finds it complete.
  WinSetWindowPtr(hwnd, 0, p.record);
  return p;
}

PlainComponent newPlainComponent(HWND hwnd, ULONG objectType) {
  const size_t cb = (objectType == OBJTYPE_FRAME || objectType == OBJTYPE_WINDOW) ? sizeof(FrameRecord)
                                                                                  : sizeof(CanvasData);
  return newComponentWithRecord(hwnd, objectType, cb);
}

// An empty policy restores the default of handing keys back. A keyDown already running keeps the
// copy it took.
void setKeyPolicy(KeyPolicy policy) {
  std::lock_guard lock(policyMutex);
  keyPolicy = std::move(policy);
}

CanvasData *TestCanvas::record() const {
  return peer != nullptr ? static_cast<CanvasData *>(vm::get_ptr(peer, "pData")) : nullptr;
}

TestCanvas newTestCanvas(const std::string &name, HObject *parent, int32_t x, int32_t y, int32_t w,
                         int32_t h) {
  TestCanvas t;
  t.canvas = vm::construct(kCanvasClass, "(Ljava/lang/String;)V", vm::make_string(name));
  // The peer constructor receives only the canvas, so parent, position and size must be in its
  // fields beforehand.
  vm::set_ref(t.canvas, "parent", parent);
  vm::set_int(t.canvas, "x", x);
  vm::set_int(t.canvas, "y", y);
  vm::set_int(t.canvas, "width", w);
  vm::set_int(t.canvas, "height", h);
  t.peer = vm::construct(kCanvasPeerClass, "(Ljava/awt/Component;)V", t.canvas);
  // Recorded as a test failure and cleared, so that later VM calls do not start with an exception
  // pending. The canvas is still returned, possibly without a window.
  if (auto e = vm::pending_exception()) {
    ADD_FAILURE() << "canvas " << name << ": " << e->class_name;
    vm::clear_exception();
  }
  if (CanvasData *cd = t.record()) t.hwnd = cd->cd.hwnd;
  return t;
}

void disposeTestCanvas(TestCanvas &c) {
  if (c.peer != nullptr) vm::call(c.peer, "pDispose", "()V");
  c.hwnd = NULLHANDLE;
}

void watchAsControl(HWND hwnd, const std::string &name) {
  // The name is captured by value because the procedure outlives this call.
  kovaw_test::subclassWith(hwnd, [name](PFNWP previous, HWND w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return controlProc(name, previous, w, msg, mp1, mp2);
  });
}

POINTL screenPointOf(HWND hwnd, LONG x, LONG y) { return kovaw_test::screenOfJavaPoint(hwnd, x, y); }

void moveTo(HWND hwnd, LONG x, LONG y) { kovaw_test::moveTo(screenPointOf(hwnd, x, y)); }

HObject *newEvent(HObject *target, int32_t id, int32_t key, vm::Word data) {
  // Time, position and modifiers are zero and the argument is null; data is no constructor
  // parameter, so it is set afterwards.
  HObject *e = vm::construct(ev::kEventClass, ev::kEventConstructor, target, vm::JLong{0}, id, 0, 0, key, 0,
                             static_cast<HObject *>(nullptr));
  vm::set_word(e, "data", data);
  return e;
}

}  // namespace peers_test
