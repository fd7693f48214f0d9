/*
 * Gives the window tests threads that own message queues, a window class that records what it
 * receives, and a known state to start from. A UiThread runs a message loop on its own thread, and
 * work reaches it as a message sent to a task window, so the caller waits until the work is done.
 * Windows of the recorder class write each message to one journal shared by all threads, then let
 * an optional hook answer it before the default procedure. The fixture resets the desktop, clock,
 * journal and last error before each test.
 */
#include "support.h"

namespace qntest {

namespace {

constexpr ULONG kRunTask = WM_USER + 1;

MRESULT taskProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kRunTask) {
    (*static_cast<std::function<void()> *>(mp1))();
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

Journal &Journal::instance() {
  static Journal journal;
  return journal;
}

// Window procedures on several threads may add while a test reads, so every access takes the lock.
// The readers return copies, which stay valid while more messages arrive.
void Journal::add(const Received &r) {
  std::lock_guard lk(mu_);
  entries_.push_back(r);
}

void Journal::clear() {
  std::lock_guard lk(mu_);
  entries_.clear();
}

std::vector<Received> Journal::all() {
  std::lock_guard lk(mu_);
  return entries_;
}

std::vector<Received> Journal::of(ULONG msg) {
  std::lock_guard lk(mu_);
  std::vector<Received> out;
  for (const auto &r : entries_) {
    if (r.msg == msg) out.push_back(r);
  }
  return out;
}

std::vector<Received> Journal::of(HWND hwnd, ULONG msg) {
  std::lock_guard lk(mu_);
  std::vector<Received> out;
  for (const auto &r : entries_) {
    if (r.msg == msg && r.hwnd == hwnd) out.push_back(r);
  }
  return out;
}

std::vector<ULONG> Journal::messagesOf(HWND hwnd) {
  std::lock_guard lk(mu_);
  std::vector<ULONG> out;
  for (const auto &r : entries_) {
    if (r.hwnd == hwnd) out.push_back(r.msg);
  }
  return out;
}

MRESULT recorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Received r{hwnd, msg, mp1, mp2, SWP{}};
  // mp1 points to the sender's structure, which may be gone when a test looks at the journal, so
  // the position is copied now.
  if (msg == WM_WINDOWPOSCHANGED && mp1) r.swp = *static_cast<const SWP *>(mp1);
  Journal::instance().add(r);
  // The entry is already in the journal, so a message is recorded even if the hook answers it.
  // Without a hook, or with an empty one, the default procedure does.
  if (auto *hook = static_cast<Hook *>(WinQueryWindowPtr(hwnd, 4))) {
    if (*hook) {
      const MRESULT result = (*hook)(r);
      // A hook that ignores WM_PAINT must not leave the window invalid, or
      // the window would be painted for ever.
      RECTL rc;
      if (msg == WM_PAINT && WinQueryUpdateRect(hwnd, &rc)) WinDefWindowProc(hwnd, msg, mp1, mp2);
      return result;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Returns only when the loop has published its handles; before that, run would have no task window
// to send to. The started_ flag covers a notification that comes before the wait.
UiThread::UiThread(LONG queueSize) {
  thread_ = std::thread([this, queueSize] { loop(queueSize); });
  std::unique_lock lk(mu_);
  ready_.wait(lk, [&] { return started_; });
}

// WM_QUIT makes WinGetMsg return false and ends the loop. This must run on another thread, since a
// thread cannot join itself.
UiThread::~UiThread() {
  WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
  thread_.join();
}

// Everything is created here and not in the constructor, because a message queue and its windows
// belong to the thread that makes them.
void UiThread::loop(LONG queueSize) {
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, queueSize);
  WinRegisterClass(hab, "qntest.Task", taskProc, 0, 0);
  WinRegisterClass(hab, kRecorderClass, recorderProc, 0, 8);
  const HWND task =
      WinCreateWindow(HWND_OBJECT, "qntest.Task", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
  {
    std::lock_guard lk(mu_);
    hab_ = hab;
    hmq_ = hmq;
    task_ = task;
    started_ = true;
  }
  ready_.notify_all();
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) {
    {
      // The lock is released before dispatching, so a handler can call gotMessages without
      // deadlock.
      std::lock_guard lk(mu_);
      got_.push_back(qmsg);
    }
    WinDispatchMsg(hab, &qmsg);
  }
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// Passing the address of the caller's task works because WinSendMsg does not return until taskProc
// has run it; a posted message could outlive the task.
void UiThread::runTask(std::function<void()> &task) { WinSendMsg(task_, kRunTask, &task, nullptr); }

HWND UiThread::createWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style, HWND owner,
                            ULONG id) {
  return run([&] {
    return WinCreateWindow(parent, kRecorderClass, "", style, x, y, cx, cy, owner, HWND_TOP, id, nullptr,
                           nullptr);
  });
}

// Only the pointer is stored, so the hook must live as long as the window can get messages, or be
// replaced by null first.
void UiThread::setHook(HWND hwnd, Hook *hook) {
  run([&] { WinSetWindowPtr(hwnd, 4, hook); });
}

std::vector<QMSG> UiThread::gotMessages() {
  std::lock_guard lk(mu_);
  return got_;
}

qn::config::DesktopConfig QnTest::defaultConfig() {
  qn::config::DesktopConfig cfg;
  cfg.width = 1024;
  cfg.height = 768;
  cfg.bitCount = 24;
  cfg.doubleClickTime = 500;
  return cfg;
}

// The journal is cleared after the reset so that messages the reset causes do not show up in the
// test. The last error is read for its side effect, since reading it resets it.
void QnTest::SetUp() {
  ASSERT_TRUE(qn::config::reset_desktop(defaultConfig()));
  qn::clock::set_manual(1000);
  Journal::instance().clear();
  WinGetLastError(0);
}

void QnTest::TearDown() { qn::clock::set_real(); }

}  // namespace qntest
