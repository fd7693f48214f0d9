// Helpers of the window-system tests: a thread that owns a message queue and
// runs tasks and windows, a window class that records what it receives, and
// a fixture that starts every test on a fresh desktop with a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "qn/qn.h"
#include "qn/qn_test.h"

namespace qntest {

// The class of recording windows ("qntest.Recorder", 8 bytes of window
// words). Word 4 may hold a PFNWP-like hook: a std::function<MRESULT(const
// Received &)> pointer that answers a message instead of WinDefWindowProc.
inline constexpr const char *kRecorderClass = "qntest.Recorder";

struct Received {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  SWP swp;  // copy of the new SWP for WM_WINDOWPOSCHANGED
};

using Hook = std::function<MRESULT(const Received &)>;

// Everything recording windows received, in order, from all threads.
class Journal {
 public:
  static Journal &instance();
  void add(const Received &r);
  void clear();
  std::vector<Received> all();
  std::vector<Received> of(ULONG msg);
  std::vector<Received> of(HWND hwnd, ULONG msg);
  std::vector<ULONG> messagesOf(HWND hwnd);

 private:
  std::mutex mu_;
  std::vector<Received> entries_;
};

MRESULT recorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// A thread with an anchor block and a queue of `queueSize` messages, which
// runs its message loop until it is destroyed. run() executes a task on it
// (through a message sent to its task window) and returns the result.
class UiThread {
 public:
  explicit UiThread(LONG queueSize = 0);
  ~UiThread();
  UiThread(const UiThread &) = delete;
  UiThread &operator=(const UiThread &) = delete;

  template <class F>
  auto run(F &&f) -> decltype(f()) {
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
      std::function<void()> task = std::forward<F>(f);
      runTask(task);
    } else {
      R result{};
      std::function<void()> task = [&] { result = f(); };
      runTask(task);
      return result;
    }
  }

  // Makes a recording window on this thread.
  HWND createWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE, HWND owner = 0,
                    ULONG id = 0);
  void setHook(HWND hwnd, Hook *hook);

  [[nodiscard]] HAB hab() const { return hab_; }
  [[nodiscard]] HMQ hmq() const { return hmq_; }
  [[nodiscard]] HWND taskWindow() const { return task_; }
  [[nodiscard]] bool waitIdle() const { return qn::test::wait_idle(hmq_); }

  // Messages the loop got through WinGetMsg (before dispatching), in order.
  std::vector<QMSG> gotMessages();

 private:
  void runTask(std::function<void()> &task);
  void loop(LONG queueSize);

  std::thread thread_;
  std::mutex mu_;
  std::condition_variable ready_;
  bool started_ = false;
  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND task_ = 0;
  std::vector<QMSG> got_;
};

// Clears a window's hook when it goes out of scope: declare it after what
// the hook uses, so that the hook never outlives it.
class HookReset {
 public:
  HookReset(UiThread &ui, HWND hwnd) : ui_(ui), hwnd_(hwnd) {}
  ~HookReset() {
    if (WinIsWindow(0, hwnd_)) ui_.setHook(hwnd_, nullptr);
  }
  HookReset(const HookReset &) = delete;
  HookReset &operator=(const HookReset &) = delete;

 private:
  UiThread &ui_;
  HWND hwnd_;
};

// Every test starts on a fresh 1024 x 768 x 24 desktop with a manual clock
// at 1000 ms and an empty journal.
class QnTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static qn::config::DesktopConfig defaultConfig();
};

}  // namespace qntest
