/*
 * Runs a message loop on a thread of its own and lets other threads have functions executed there.
 * The constructor returns only when the loop's queue and its hidden runner window exist, so the
 * handles can then be used without the lock. A function travels as a pointer in a message sent to
 * the runner window, whose procedure calls it.
 */
#include "kovaw_test/window_thread.hpp"

namespace kovaw_test {

namespace {

constexpr ULONG kRunMessage = WM_USER + 1;
constexpr const char *kRunnerClass = "kovawTestRunner";

MRESULT runnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kRunMessage) {
    (*static_cast<const std::function<void()> *>(PVOIDFROMMP(mp1)))();
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

WindowThread::WindowThread(std::function<void(HAB)> setup) {
  // Started in the body, not in the initializer list: thread_ is the first member, and loop uses
  // the mutex and the condition declared after it.
  thread_ = std::thread([this, setup = std::move(setup)] { loop(setup); });
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return started_; });
}

WindowThread::~WindowThread() {
  // WM_QUIT makes WinGetMsg return false, which ends the loop so that join can return.
  WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
  thread_.join();
}

void WindowThread::loop(const std::function<void(HAB)> &setup) {
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, kRunnerClass, runnerProc, 0, 0);
  if (setup) setup(hab);
  const HWND runner = WinCreateWindow(HWND_OBJECT, kRunnerClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM,
                                      0, nullptr, nullptr);
  {
    // Notified under the lock: the constructor may return, and the object
    // be used from another thread, as soon as it wakes.
    std::lock_guard lock(mutex_);
    hmq_ = hmq;
    runner_ = runner;
    started_ = true;
    ready_.notify_all();
  }
  QMSG q;
  while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &q);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

void WindowThread::run(const std::function<void()> &fn) const {
  // The pointer to the caller's fn stays valid because WinSendMsg returns only after the procedure
  // has handled the message.
  WinSendMsg(runner_, kRunMessage, MPFROMP(&fn), MPVOID);
}

}  // namespace kovaw_test
