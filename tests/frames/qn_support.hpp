// Helpers of the window-system tests of frame windows: a thread that owns
// the frames and pumps its queue, a client class and a frame subclass that
// record what they receive, device input that waits until the system is
// idle again, and a fixture that starts every test on a fresh desktop.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame_window.h"
#include "qn/qn.h"
#include "qn/qn_test.h"

namespace frametest {

// The client class of the test frames ("frametest.Client").
inline constexpr const char *kClientClass = "frametest.Client";

struct Received {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  SWP swp;  // the new SWP of WM_WINDOWPOSCHANGED and WM_MINMAXFRAME
};

// What the clients and the watched frames received, in order.
class Journal {
 public:
  static Journal &instance();
  void add(const Received &r);
  void clear();
  std::vector<Received> of(HWND hwnd, ULONG msg);

 private:
  std::mutex mu_;
  std::vector<Received> entries_;
};

// A thread with a queue that runs tasks and pumps until it is destroyed.
class UiThread {
 public:
  UiThread();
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

 private:
  void runTask(std::function<void()> &task);
  void loop();

  std::thread thread_;
  std::mutex mu_;
  std::condition_variable ready_;
  bool started_ = false;
  HMQ hmq_ = 0;
  HWND task_ = 0;
};

// What a watched frame answers to WM_QUERYTRACKINFO after its own
// procedure: nothing changed, or the size fixed at the current one.
enum class Tracking { AsTheFrameSays, FixedSize };

// Subclasses a frame so that what reaches it is recorded.
void watchFrame(HWND frame, Tracking tracking = Tracking::AsTheFrameSays);

// Every test starts on a fresh 1024 x 768 x 24 desktop with a manual clock,
// an empty journal and a window thread.
class FrameQnTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A frame with a test client on the window thread, at (x, y) (bottom
  // left, screen coordinates) and cx x cy, shown and activated unless said.
  enum class Show { Yes, No };
  HWND frame(ULONG fcf, LONG x, LONG y, LONG cx, LONG cy, HWND owner = 0, Show show = Show::Yes,
             const char *title = "Frame");
  HWND clientOf(HWND frame) const { return WinWindowFromID(frame, FID_CLIENT); }
  SWP positionOf(HWND hwnd) const;
  qn::frame::Layout layoutOf(HWND frame) const;
  // The screen point of a point of a window.
  POINTL screenOf(HWND hwnd, POINTL p) const;
  // The centre of a rectangle of the frame, on the screen.
  POINTL centreOf(HWND frame, const RECTL &r) const;

  // Device input, each waiting until the system is idle again.
  void idle() const;
  void moveTo(POINTL screen) const;
  void press(int button = 1) const;
  void release(int button = 1) const;
  void click(int button = 1) const;
  void drag(POINTL from, POINTL to) const;
  // Moves the clock past the double-click time.
  void pause() const;

  std::unique_ptr<UiThread> ui;
};

}  // namespace frametest
