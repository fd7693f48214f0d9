// Helpers of the frame peer tests, which run on a started VM with the library
// loaded: the toolkit started once, Java frames with a peer that logs the
// frame callbacks it gets, a watch on a window that logs the keys it is
// finally given, device input aimed at parts of a frame, and a way to wait
// until the window system and the callback thread have nothing left to do.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "frame_window.h"
#include "kovai/vm.hpp"
#include "kovaw_test/device_input.hpp"
#include "kovaw_test/line_log.hpp"
#include "qn/qn.h"
#include "qn/qn_test.h"
#include "velk/awt_frame.h"
#include "velk/awt_records.h"

namespace frames_test {

// What the peers and the watched windows report, one line each, in order:
// "<title>: handleMoved 100,80", "<title>: handleActionKey key=1008 mods=0",
// "<name>: char vk=20 ch=3b00".
using EventLog = kovaw_test::LineLog;
EventLog &eventLog();

// The toolkit, started on first use; the manual QN clock from then on.
HObject *toolkitUp();

// Waits until the QN queues are idle and the callback queue has called
// everything queued before, a few rounds, so that the effects of callbacks
// are included.
void settle();

// A java.awt.Frame whose peer ("test/RecordingFramePeer", a MFramePeer) logs
// handleMoved, handleResize, handleIconify, handleDeiconify, handleQuit and
// the key callbacks under the frame's name before it does what MFramePeer does.
struct TestFrame {
  std::string name;
  HObject *frame = nullptr;
  HObject *peer = nullptr;

  [[nodiscard]] ComponentData *record() const;
  [[nodiscard]] FrameData *data() const;
  [[nodiscard]] HWND hwnd() const;
  [[nodiscard]] HWND client() const;
  [[nodiscard]] HWND canvas() const;
  // The Java bounds of the target.
  [[nodiscard]] int32_t x() const;
  [[nodiscard]] int32_t y() const;
  [[nodiscard]] int32_t width() const;
  [[nodiscard]] int32_t height() const;
  // The peer's Insets object, as top, left, bottom, right.
  [[nodiscard]] std::vector<int32_t> insets() const;
};

struct FrameOptions {
  const char *title = nullptr;  // null: a frame made without a title
  HObject *parent = nullptr;    // the parent component (its peer becomes the owner)
  const char *warning = nullptr;
};
// A frame and its peer; check for a pending exception afterwards.
TestFrame newFrame(const std::string &name, const FrameOptions &options = {});
// Reshapes the frame in Java (outer corner from the screen's top left) and
// shows it.
void showAt(const TestFrame &f, int32_t x, int32_t y, int32_t w, int32_t h);
void dispose(TestFrame &f);

// Subclasses hwnd so that the WM_CHARs it is given in the end (after
// HandleInputEvent, as a control sees them) are logged as
// "<name>: char vk=%x ch=%x".
void watchKeys(HWND hwnd, const std::string &name);

using kovaw_test::screenOf;
POINTL centreOf(HWND frame, const RECTL &r);
qn::frame::Layout layoutOf(HWND frame);

// Device input, each waiting until the system is idle again; pause moves
// the clock past the double-click time.
using kovaw_test::click;
using kovaw_test::idle;
using kovaw_test::moveTo;
using kovaw_test::pause;
using kovaw_test::press;
using kovaw_test::release;
// Waits for Java after each step as well.
void drag(POINTL from, POINTL to);

// The name of the exception pending on this thread ("" for none), cleared.
std::string takeException();

class FramePeerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A frame disposed at the end of the test.
  TestFrame &frame(const std::string &name, const FrameOptions &options = {});
  std::vector<std::string> lines(const std::string &prefix) const { return eventLog().matching(prefix); }

 private:
  std::deque<TestFrame> frames_;  // references to them stay valid
};

}  // namespace frames_test
