/*
 * Makes Java frames whose peers log the callbacks they get, and lets a test drive them through the
 * window system. defineClasses builds the peer class at run time; newFrame creates a frame,
 * registers its name and then constructs the peer, whose methods write to the shared log before
 * calling the superclass. TestFrame holds no copy of native state: its accessors read the Java
 * fields and the native record on each call. Callbacks arrive apart from the input that causes
 * them, so showAt, drag, dispose and the fixture call settle() before going on. The fixture clears
 * the log around each test.
 */
#include "java_support.hpp"

#include <map>
#include <mutex>

#include "kovaw_test/subclass.hpp"
#include "kovaw_test/toolkit.hpp"
#include "velk/awt_event.h"
#include "velk/awt_misc.h"

namespace frames_test {

EventLog &eventLog() {
  static EventLog log;
  return log;
}

namespace {

using kovaw_test::format;

// ---- names of the test frames ----------------------------------------------------

std::mutex namesMutex;
// newFrame writes it and the peers' callbacks read it, both under namesMutex. A frame that was
// never registered is logged as "?".
std::map<const HObject *, std::string> names;

std::string nameOfTarget(const HObject *target) {
  std::lock_guard lock(namesMutex);
  auto it = names.find(target);
  return it == names.end() ? "?" : it->second;
}

void log(vm::Call &c, const std::string &what) {
  eventLog().add(nameOfTarget(vm::get_ref(c.self(), "target")) + ": " + what);
}

// ---- Java test classes -------------------------------------------------------------

constexpr const char *kFramePeerClass = "test/RecordingFramePeer";
constexpr const char *kKeySig = "(JIIIII)V";

void defineClasses() {
  // Returning early when the class exists lets this be called again without defining it twice.
  if (vm::find_class(kFramePeerClass) != nullptr) return;

  vm::ClassBuilder peer(kFramePeerClass);
  peer.extends("velk/awt/oryn/MFramePeer").constructor("(Ljava/awt/Frame;)V", [](vm::Call &c) {
    c.call_super("<init>", "(Ljava/awt/Frame;)V", c.ref_arg(0));
  });
  // The lambdas capture m by value; it points to a string literal, so it stays valid for as long
  // as the class does. Logging before call_super puts a callback's line ahead of whatever the
  // superclass sets off.
  for (const char *m : {"handleMoved", "handleResize"}) {
    peer.method(m, "(II)V", [m](vm::Call &c) {
      log(c, format("%s %d,%d", m, c.int_arg(0), c.int_arg(1)));
      c.call_super(m, "(II)V", c.int_arg(0), c.int_arg(1));
    });
  }
  for (const char *m : {"handleIconify", "handleDeiconify", "handleQuit"}) {
    peer.method(m, "()V", [m](vm::Call &c) {
      log(c, m);
      c.call_super(m, "()V");
    });
  }
  for (const char *m : {"handleKeyPress", "handleKeyRelease", "handleActionKey", "handleActionKeyRelease"}) {
    // Argument indexes count arguments, not slots: the J is 0 and the five ints are 1 to 5, of
    // which 4 is logged as the key and 5 as the modifiers.
    peer.method(m, kKeySig, [m](vm::Call &c) {
      log(c, format("%s key=%d mods=%d", m, c.int_arg(4), c.int_arg(5)));
      c.call_super(m, kKeySig, vm::JLong{c.long_arg(0)}, c.int_arg(1), c.int_arg(2), c.int_arg(3),
                   c.int_arg(4), c.int_arg(5));
    });
  }
  ASSERT_NE(peer.define(), nullptr);
}

}  // namespace

HObject *toolkitUp() { return kovaw_test::toolkitOnManualClock(defineClasses); }

void settle() { kovaw_test::settle(eventLog()); }

// ---- frames ------------------------------------------------------------------------------

ComponentData *TestFrame::record() const {
  // The pData field is read anew on each call and a missing peer gives null, so data() and the
  // handle accessors can return null or NULLHANDLE instead of failing.
  return peer != nullptr ? static_cast<ComponentData *>(vm::get_ptr(peer, "pData")) : nullptr;
}
FrameData *TestFrame::data() const {
  ComponentData *cd = record();
  return cd != nullptr ? frameDataOf(cd) : nullptr;
}
HWND TestFrame::hwnd() const { return record() != nullptr ? record()->hwnd : NULLHANDLE; }
HWND TestFrame::client() const { return data() != nullptr ? data()->hwndClient : NULLHANDLE; }
HWND TestFrame::canvas() const { return data() != nullptr ? data()->hwndCanvas : NULLHANDLE; }
int32_t TestFrame::x() const { return vm::get_int(frame, "x"); }
int32_t TestFrame::y() const { return vm::get_int(frame, "y"); }
int32_t TestFrame::width() const { return vm::get_int(frame, "width"); }
int32_t TestFrame::height() const { return vm::get_int(frame, "height"); }

std::vector<int32_t> TestFrame::insets() const {
  HObject *i = peer != nullptr ? vm::get_ref(peer, "insets") : nullptr;
  if (i == nullptr) return {};
  return {vm::get_int(i, "top"), vm::get_int(i, "left"), vm::get_int(i, "bottom"), vm::get_int(i, "right")};
}

TestFrame newFrame(const std::string &name, const FrameOptions &options) {
  TestFrame t;
  t.name = name;
  t.frame = options.title != nullptr
                ? vm::construct("java/awt/Frame", "(Ljava/lang/String;)V", vm::make_string(options.title))
                : vm::construct("java/awt/Frame", "()V");
  {
    // The name must be there before the peer is constructed, as its callbacks may look it up. The
    // inner scope frees the mutex first: nameOfTarget takes the same non-recursive lock.
    std::lock_guard lock(namesMutex);
    names[t.frame] = name;
  }
  // Both fields are set before the peer is made, so its constructor finds them in place.
  if (options.parent != nullptr) vm::set_ref(t.frame, "parent", options.parent);
  if (options.warning != nullptr) vm::set_ref(t.frame, "warningString", vm::make_string(options.warning));
  t.peer = vm::construct(kFramePeerClass, "(Ljava/awt/Frame;)V", t.frame);
  return t;
}

void showAt(const TestFrame &f, int32_t x, int32_t y, int32_t w, int32_t h) {
  vm::call(f.frame, "reshape", "(IIII)V", x, y, w, h);
  vm::call(f.frame, "show", "()V");
  EXPECT_EQ(takeException(), "");
  settle();
}

// Disposing of a frame that has the focus or the pointer makes its canvas
// report losing them, and Java reads the target's peer for that while
// dispose clears it: both are taken away first, and Java is waited for.
void dispose(TestFrame &f) {
  // A frame without a peer is skipped, so a test may dispose of a frame itself and TearDown can
  // still go over it.
  if (f.frame == nullptr || vm::get_ref(f.frame, "peer") == nullptr) return;
  WinSetFocus(HWND_DESKTOP, NULLHANDLE);
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  moveTo(POINTL{0, 0});
  settle();
  vm::call(f.frame, "dispose", "()V");
  (void)takeException();
}

void watchKeys(HWND hwnd, const std::string &name) {
  kovaw_test::subclassWith(hwnd, [name](PFNWP previous, HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // HandleInputEvent decides which message goes on, so the previous procedure gets its result,
    // not msg. Key releases are passed on but not logged.
    const ULONG use = HandleInputEvent(h, msg, mp1, mp2);
    if (use == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP))
      eventLog().add(name + format(": char vk=%x ch=%x", SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)));
    return previous(h, use, mp1, mp2);
  });
}

POINTL centreOf(HWND frame, const RECTL &r) {
  return screenOf(frame, POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2});
}

qn::frame::Layout layoutOf(HWND frame) {
  qn::frame::Layout l;
  EXPECT_TRUE(qn::frame::layoutOf(frame, &l));
  return l;
}

// Each step waits for Java as well: the frame writes its new bounds into
// the Java target as it goes, while Java may be reading them.
void drag(POINTL from, POINTL to) {
  moveTo(from);
  press();
  settle();
  moveTo(POINTL{(from.x + to.x) / 2, (from.y + to.y) / 2});
  settle();
  moveTo(to);
  settle();
  release();
}

std::string takeException() {
  auto e = vm::pending_exception();
  if (!e) return "";
  vm::clear_exception();
  return e->class_name;
}

// ---- the fixture ---------------------------------------------------------------------------

void FramePeerTest::SetUp() {
  ASSERT_NE(toolkitUp(), nullptr);
  qn::input::mouse_move(0, 0);
  // Moves the clock on, so a click from the last test can't pair with the first one here. Clearing
  // the log comes last, after settle() has let late callbacks write to it.
  pause();
  settle();
  eventLog().clear();
}

void FramePeerTest::TearDown() {
  for (TestFrame &f : frames_) dispose(f);
  pause();
  settle();
  eventLog().clear();
}

TestFrame &FramePeerTest::frame(const std::string &name, const FrameOptions &options) {
  frames_.push_back(newFrame(name, options));
  return frames_.back();
}

}  // namespace frames_test
