#include "java_support.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>

#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt_event.h"
#include "velk/awt_misc.h"

namespace frames_test {

// ---- the log ------------------------------------------------------------------

void EventLog::add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> EventLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> EventLog::matching(const std::string &prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const std::string &l : lines_)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

size_t EventLog::size() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

void EventLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

EventLog &eventLog() {
  static EventLog log;
  return log;
}

namespace {

template <class... A>
std::string format(const char *fmt, A... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// ---- names of the test frames ----------------------------------------------------

std::mutex namesMutex;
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
constexpr const char *kFencePeerClass = "test/FramesFencePeer";
constexpr const char *kKeySig = "(JIIIII)V";

std::mutex fenceMutex;
std::condition_variable fenceChanged;
uint64_t fencesAsked = 0;
uint64_t fencesDone = 0;
HObject *fenceTarget = nullptr;

void defineClasses() {
  if (vm::find_class(kFramePeerClass) != nullptr) return;

  vm::ClassBuilder peer(kFramePeerClass);
  peer.extends("velk/awt/oryn/MFramePeer")
      .constructor("(Ljava/awt/Frame;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/awt/Frame;)V", c.ref_arg(0)); });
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
    peer.method(m, kKeySig, [m](vm::Call &c) {
      log(c, format("%s key=%d mods=%d", m, c.int_arg(4), c.int_arg(5)));
      c.call_super(m, kKeySig, vm::JLong{c.long_arg(0)}, c.int_arg(1), c.int_arg(2), c.int_arg(3), c.int_arg(4),
                   c.int_arg(5));
    });
  }
  ASSERT_NE(peer.define(), nullptr);

  vm::ClassBuilder fence(kFencePeerClass);
  fence.extends("velk/awt/oryn/MComponentPeer")
      .constructor("()V", [](vm::Call &) {})
      .method("fence", "()V", [](vm::Call &) {
        {
          std::lock_guard lock(fenceMutex);
          ++fencesDone;
        }
        fenceChanged.notify_all();
      });
  ASSERT_NE(fence.define(), nullptr);
}

// A callback queued behind everything else: when it has been called, so has
// everything before it.
void fence() {
  if (fenceTarget == nullptr) {
    fenceTarget = vm::construct("java/awt/Component", "()V");
    HObject *peer = vm::construct(kFencePeerClass, "()V");
    vm::set_ref(peer, "target", fenceTarget);
    vm::set_ref(fenceTarget, "peer", peer);
  }
  uint64_t wanted;
  {
    std::lock_guard lock(fenceMutex);
    wanted = ++fencesAsked;
  }
  ASSERT_TRUE(QueueCallBack(fenceTarget, "fence", "()V", 0, nullptr));
  std::unique_lock lock(fenceMutex);
  ASSERT_TRUE(fenceChanged.wait_for(lock, std::chrono::seconds(30), [&] { return fencesDone >= wanted; }))
      << "the callback queue did not drain";
}

// ---- the key watch -------------------------------------------------------------------

struct Watched {
  std::string name;
  PFNWP previous;
};
std::mutex watchedMutex;
std::map<HWND, Watched> watched;

MRESULT keyWatchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Watched w;
  {
    std::lock_guard lock(watchedMutex);
    w = watched.at(hwnd);
  }
  const ULONG use = HandleInputEvent(hwnd, msg, mp1, mp2);
  if (use == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP))
    eventLog().add(w.name + format(": char vk=%x ch=%x", SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)));
  if (use == WM_DESTROY) {
    std::lock_guard lock(watchedMutex);
    watched.erase(hwnd);
  }
  return w.previous(hwnd, use, mp1, mp2);
}

}  // namespace

HObject *toolkitUp() {
  static HObject *tk = [] {
    qn::clock::set_manual(100000);
    defineClasses();
    HObject *t = vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
    EXPECT_FALSE(vm::exception_pending());
    return t;
  }();
  return tk;
}

void settle() {
  size_t before = SIZE_MAX;
  for (int round = 0; round < 8 && eventLog().size() != before; ++round) {
    before = eventLog().size();
    ASSERT_TRUE(qn::test::wait_all_idle()) << "the QN queues did not become idle";
    fence();
  }
}

// ---- frames ------------------------------------------------------------------------------

ComponentData *TestFrame::record() const {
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
    std::lock_guard lock(namesMutex);
    names[t.frame] = name;
  }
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
  if (f.frame == nullptr || vm::get_ref(f.frame, "peer") == nullptr) return;
  WinSetFocus(HWND_DESKTOP, NULLHANDLE);
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  moveTo(POINTL{0, 0});
  settle();
  vm::call(f.frame, "dispose", "()V");
  (void)takeException();
}

void watchKeys(HWND hwnd, const std::string &name) {
  std::lock_guard lock(watchedMutex);
  Watched &w = watched[hwnd];
  w.name = name;
  w.previous = WinSubclassWindow(hwnd, keyWatchProc);
}

POINTL screenOf(HWND hwnd, POINTL p) {
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  return p;
}

POINTL centreOf(HWND frame, const RECTL &r) {
  return screenOf(frame, POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2});
}

qn::frame::Layout layoutOf(HWND frame) {
  qn::frame::Layout l;
  EXPECT_TRUE(qn::frame::layoutOf(frame, &l));
  return l;
}

void idle() { EXPECT_TRUE(qn::test::wait_all_idle()) << "the QN queues did not become idle"; }

void moveTo(POINTL screen) {
  qn::input::mouse_move(screen.x, screen.y);
  idle();
}

void press(int button) {
  qn::input::button_down(button);
  idle();
}

void release(int button) {
  qn::input::button_up(button);
  idle();
}

void click(int button) {
  press(button);
  release(button);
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

void pause() { qn::clock::advance(1000); }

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
