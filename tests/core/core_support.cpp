/*
 * Gives the tests a recording Java peer, windows for the calling thread and a way to run code on
 * the toolkit's server thread. Callbacks end up in one process-wide log, and a gate can hold a
 * callback until a test opens it. Server code travels as a private message to the object window,
 * whose procedure is replaced once by one that runs the code, then asks the test's hook, then
 * falls back to ObjectWndProc. The toolkit must be up before a hook is set or code is posted,
 * because both read WServer. The gate, the hook and the subclass flag are shared between threads
 * and guarded by mutexes.
 */
#include "core_support.hpp"

#include <gtest/gtest.h>

#include "kovaz/kovaz_test.h"
#include "qn/qn.h"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

namespace core_test {

// The log is built on the first call, and every caller gets the same object, whichever thread it
// is on.
CallLog &callLog() {
  static CallLog log;
  return log;
}

namespace {

// A call of block() returns at the first opening after it began, so an
// opening cannot be missed however soon the gate is closed again.
std::mutex gateMutex;
std::condition_variable gateChanged;
// The gate starts open, so block() returns at once unless a test has closed it first.
bool gateOpen = true;
// Waiters compare this count, not gateOpen. If a call begins at count 3 and the gate is opened and
// closed before it wakes, gateOpen is false again but the count is 4, so the call still returns.
long gateOpenings = 0;

std::string callText(const char *name, vm::Call &c) {
  std::string text = std::string(name) + "(";
  const auto words = c.words();
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ",";
    // A word is shown as its low 32 bits with sign, so -1 reads "-1" and a wider value is cut.
    text += std::to_string(static_cast<int32_t>(words[i]));
  }
  return text + ")";
}

// Methods that only log: name, signature.
constexpr const char *kLoggedMethods[][2] = {
    {"handleRepaint", "(IIII)V"}, {"handleExpose", "(IIII)V"}, {"lineUp", "(I)V"},
    {"lineDown", "(I)V"},         {"pageUp", "(I)V"},          {"pageDown", "(I)V"},
    {"dragAbsolute", "(I)V"},     {"action", "()V"},           {"handleMouseDown", "(JIIIII)V"},
    {"gotFocus", "(I)V"},         {"handleMoved", "(II)V"},
};

}  // namespace

void closeGate() {
  std::lock_guard lock(gateMutex);
  gateOpen = false;
}

void openGate() {
  {
    std::lock_guard lock(gateMutex);
    gateOpen = true;
    ++gateOpenings;
  }
  // Notifying after the mutex is released lets a woken waiter take it at once.
  gateChanged.notify_all();
}

void defineTestClasses() {
  // A class can be defined once per VM, so later calls return here.
  if (vm::find_class(kRecordingPeer) != nullptr) return;
  vm::ClassBuilder b(kRecordingPeer);
  b.extends("velk/awt/oryn/MComponentPeer");
  for (const auto &m : kLoggedMethods) {
    const char *name = m[0];
    // The lambda keeps the bare pointer, which stays valid because the names are string literals.
    b.method(name, m[1], [name](vm::Call &c) { callLog().add(callText(name, c)); });
  }
  b.method("block", "()V", [](vm::Call &) {
    // Logging comes before the wait, so a test can see that the callback has arrived while it is
    // still held.
    callLog().add("block()");
    std::unique_lock lock(gateMutex);
    const long openings = gateOpenings;
    if (!gateOpen) gateChanged.wait(lock, [openings] { return gateOpenings > openings; });
  });
  b.method("fail", "()V", [](vm::Call &) {
    callLog().add("fail()");
    // The exception is left pending when the method returns, for the caller of the callback to
    // deal with.
    vm::throw_exception("java/lang/IllegalStateException", "from a callback");
  });
  b.constructor("()V", [](vm::Call &) {});
  ASSERT_NE(b.define(), nullptr);
}

HObject *newTargetWithoutPeer() { return vm::construct("java/awt/Component", "()V"); }

// Target and peer refer to each other, so either can be reached from the other.
HObject *newTargetWithPeer() {
  defineTestClasses();
  HObject *target = newTargetWithoutPeer();
  HObject *peer = vm::construct(kRecordingPeer, "()V");
  vm::set_ref(peer, "target", target);
  vm::set_ref(target, "peer", peer);
  return target;
}

// The block keeps the method and signature pointers without copying the texts, so pass literals or
// strings that outlive it. There are slots for seven words; unused ones are not set here.
CallBackData *newCallBack(HObject *target, const char *method, const char *sig, std::vector<intptr_t> words) {
  auto *cd = static_cast<CallBackData *>(awtAlloc(sizeof(CallBackData)));
  cd->jhnd = target;
  cd->methodName = method;
  cd->methodSig = sig;
  cd->parmCount = static_cast<ULONG>(words.size());
  intptr_t *slots[] = {&cd->p1, &cd->p2, &cd->p3, &cd->p4, &cd->p5, &cd->p6, &cd->p7};
  for (size_t i = 0; i < words.size() && i < 7; ++i) *slots[i] = words[i];
  return cd;
}

void runOnJavaThread(const std::function<void()> &body) {
  vm::Thread t = vm::Thread::start("test-caller", body);
  ASSERT_TRUE(t.wait_until_finished(std::chrono::seconds(30)));
}

HAB testThreadHab() {
  // The initialiser runs once in each thread that gets here, since a message queue belongs to one
  // thread.
  thread_local HAB hab = [] {
    HAB h = WinInitialize(0);
    WinCreateMsgQueue(h, 0);
    WinRegisterClass(h, "coreTestWindow", WinDefWindowProc, 0, 4);
    return h;
  }();
  return hab;
}

HWND newTestWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy) {
  // Called for its effect: the thread needs its queue and the window class before it can create a
  // window.
  testThreadHab();
  return WinCreateWindow(parent, "coreTestWindow", "", WS_VISIBLE, x, y, cx, cy, NULLHANDLE, HWND_TOP, 0,
                         nullptr, nullptr);
}

namespace {

constexpr ULONG kRunMessage = WM_USER + 500;  // outside the request ids
std::mutex hookMutex;
ObjectHook objectHook;
bool subclassed = false;

MRESULT hookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kRunMessage) {
    // The message owns the heap copy made by startOnServerThread, which is deleted here after it
    // has run.
    auto *fn = static_cast<std::function<void()> *>(mp1);
    (*fn)();
    delete fn;
    return nullptr;
  }
  ObjectHook hook;
  {
    std::lock_guard lock(hookMutex);
    // The hook is copied under the mutex and called outside it, so it may take its time or even
    // set another hook without a deadlock.
    hook = objectHook;
  }
  if (hook && hook(msg, mp1, mp2)) return nullptr;
  return ObjectWndProc(hwnd, msg, mp1, mp2);
}

void subclassObjectWindow() {
  std::lock_guard lock(hookMutex);
  if (subclassed) return;
  // The object window's own procedure is ObjectWndProc, which hookProc calls.
  ASSERT_EQ(WinSubclassWindow(WServer->hwndObject, hookProc), ObjectWndProc);
  subclassed = true;
}

}  // namespace

void setObjectHook(ObjectHook hook) {
  // This must come before the lock below, because it takes the same mutex, which is not recursive.
  subclassObjectWindow();
  std::lock_guard lock(hookMutex);
  objectHook = std::move(hook);
}

void startOnServerThread(std::function<void()> fn) {
  subclassObjectWindow();
  ASSERT_TRUE(
      WinPostMsg(WServer->hwndObject, kRunMessage, new std::function<void()>(std::move(fn)), nullptr));
}

// Do not call this on the server thread: it would wait for a message that the same thread has to
// dispatch.
void runOnServerThread(std::function<void()> fn) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  startOnServerThread([&] {
    fn();
    // The mutex is held through notify_all, so the waiter cannot return and destroy the condition
    // variable while it is still being notified.
    std::lock_guard lock(m);
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
}

HObject *toolkitUp() {
  if (HObject *tk = velk::awt::oryn::toolkit(); tk != nullptr) return tk;
  defineTestClasses();
  // Up means also that the callback thread and its timer thread have made
  // their semaphores, which tests make fail on purpose: the first timer tick
  // reaching the callback thread shows that.
  kovaz::test::Capture capture(AWT_MASK_SERVICE);
  HObject *tk = vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  // An exception from a failed start is dropped here so that it does not disturb the caller's next
  // VM call.
  if (vm::exception_pending()) vm::clear_exception();
  EXPECT_TRUE(capture.wait_for("Timer tick received"));
  return velk::awt::oryn::toolkit() != nullptr ? velk::awt::oryn::toolkit() : tk;
}

}  // namespace core_test
