// Helpers of the window-system tests of frame windows: a thread that owns
// the frames and pumps its queue, a client class and a frame subclass that
// record what they receive, and a fixture that starts every test on a fresh
// desktop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "frame_window.h"
#include "kovaw_test/device_input.hpp"
#include "kovaw_test/window_thread.hpp"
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

// The window thread of the test frames (the client class registered there),
// whose tasks may return a value.
class UiThread {
 public:
  UiThread();

  template <class F>
  auto run(F &&f) -> decltype(f()) {
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
      thread_.run(std::forward<F>(f));
    } else {
      R result{};
      thread_.run([&] { result = f(); });
      return result;
    }
  }

 private:
  kovaw_test::WindowThread thread_;
};

// Device input, each waiting until the system is idle again; pause moves
// the clock past the double-click time.
using kovaw_test::click;
using kovaw_test::drag;
using kovaw_test::idle;
using kovaw_test::moveTo;
using kovaw_test::pause;
using kovaw_test::press;
using kovaw_test::release;
// The screen point of a point of a window.
using kovaw_test::screenOf;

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
  // The centre of a rectangle of the frame, on the screen.
  POINTL centreOf(HWND frame, const RECTL &r) const;

  std::unique_ptr<UiThread> ui;
};

}  // namespace frametest
