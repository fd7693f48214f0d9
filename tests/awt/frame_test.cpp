// Frames as a program sees them: shown with their insets, laid out inside
// them, painted and clicked in frame coordinates (the outer corner is 0, 0),
// moved and resized by the user with the events and layouts that follow,
// closed only when Java says so, and gone after dispose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "awt_support.hpp"
#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "qn/qn_test.h"
#include "velk/awt_records.h"

namespace awt_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Follows the component's peer field to the peer's pData pointer and takes the window from that
// record. A component with no peer, or a peer whose record is not set, gives NULLHANDLE.
HWND windowOf(const awt::Component &c) {
  HObject *peer = vm::get_ref(c.handle(), "peer");
  const auto *record =
      peer != nullptr ? static_cast<const ComponentData *>(vm::get_ptr(peer, "pData")) : nullptr;
  return record != nullptr ? record->hwnd : NULLHANDLE;
}

// Each test gets a new frame that is named, logged and sized but not yet shown. A test adds its
// children, layout and handlers first and then calls show(), which fills the insets and empties
// the log, so what is logged afterwards comes from the test's own actions.
class FrameTest : public ::testing::Test {
 protected:
  // The frame starts at x = 100, so the pointer, parked at 0, 0 before and after each test, is not
  // over it when it appears.
  static constexpr awt::Rect kBounds{100, 80, 320, 240};

  void SetUp() override {
    ASSERT_TRUE(up());
    // Until the library's frame peer is built, a frame gets no peer.
    static const std::string missing = [] {
      // Runs once per process, and later tests reuse the answer. Only an UnsatisfiedLinkError
      // leads to a skip; a pack() that fails for another reason gives an empty string, so the
      // tests still run and show that failure themselves.
      awt::Frame probe;
      const awt::Status s = probe.pack();
      probe.dispose();
      return s.error.find("UnsatisfiedLinkError") != std::string::npos ? s.error : std::string();
    }();
    if (!missing.empty()) GTEST_SKIP() << "the frame peer's natives are not built yet: " << missing;
    qn::input::mouse_move(0, 0);
    pause();
    frame = std::make_unique<awt::Frame>("Frame test");
    frame->on_event(logging("frame"));
    frame->reshape(kBounds);
  }
  void TearDown() override {
    // The pointer is null when SetUp skipped before making the frame, since TearDown runs even
    // then, and when a test has already reset it.
    if (frame) frame->dispose();
    qn::input::mouse_move(0, 0);
    pause();
    settle();
    log().clear();
  }
  // The insets are read after settle(), once the frame has its window. Clearing the log comes
  // last: tests that match the whole log with ElementsAre would otherwise also see the events of
  // showing.
  void show() {
    const awt::Status s = frame->show();
    ASSERT_TRUE(s) << s.error;
    settle();
    insets = frame->insets();
    log().clear();
  }

  std::unique_ptr<awt::Frame> frame;
  // Meaningful only after show(); handlers registered earlier must read it through this, not copy
  // it.
  awt::Insets insets;
};

TEST_F(FrameTest, AFrameIsShownWithItsBordersAndLaysItsComponentsOutInside) {
  awt::Canvas c;
  // The fill is far larger than the canvas, so any canvas pixel that is not red means wrong
  // clipping or a wrong origin.
  c.on_paint([](awt::Graphics &g) {
    g.set_color(awt::Color::red);
    g.fill_rect({0, 0, 1000, 1000});
  });
  frame->add(c, awt::Border::Center);
  show();
  EXPECT_GT(insets.top, insets.bottom);  // the title bar
  EXPECT_GT(insets.left, 0);
  EXPECT_EQ(frame->bounds(), kBounds);
  // The child's position counts from the frame's outer corner. With insets of 24 at the top and 4
  // elsewhere, for example, the canvas would be at 4, 24 and measure 312 by 212.
  EXPECT_EQ(c.bounds(), (awt::Rect{insets.left, insets.top, kBounds.width - insets.left - insets.right,
                                   kBounds.height - insets.top - insets.bottom}));
  EXPECT_TRUE(c.showing());
  EXPECT_EQ(pixel(c, 0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(c, c.size().width - 1, c.size().height - 1), 0xFF0000u);
  EXPECT_EQ(countOf(c, 0xFF0000u),
            static_cast<size_t>(c.size().width) * static_cast<size_t>(c.size().height));
}

TEST_F(FrameTest, AFramePaintsAndIsClickedInFrameCoordinates) {
  frame->set_layout(awt::FlowLayout{});
  frame->on_paint([this](awt::Graphics &g) {
    g.set_color(awt::Color::blue);
    g.fill_rect({insets.left, insets.top, 10, 10});
  });
  frame->on_mouse_down(logging("mouseDown", true));
  show();
  // The paint done while showing may have run before show() stored the insets, with the square at
  // 0, 0. This one draws it at its real place.
  frame->repaint();
  settle();
  EXPECT_EQ(pixel(*frame, insets.left, insets.top), 0x0000FFu);
  // The square covers offsets 0 to 9 from the inner corner, so +9 is its last pixel and +10 the
  // first outside it.
  EXPECT_EQ(pixel(*frame, insets.left + 9, insets.top + 9), 0x0000FFu);
  EXPECT_NE(pixel(*frame, insets.left + 10, insets.top + 10), 0x0000FFu);
  log().clear();
  moveTo(*frame, insets.left + 20, insets.top + 30);
  click();
  settle();
  EXPECT_THAT(log().matching("mouseDown: "),
              ElementsAre("mouseDown: MOUSE_DOWN x=" + std::to_string(insets.left + 20) +
                          " y=" + std::to_string(insets.top + 30) + " clicks=1 mods=0"));
}

// Placing a component directly in a frame reads the records of its window,
// the frame's canvas and the frame. Each read failing in turn is reported,
// is made again, and the button still lands, and is clicked, where Java
// put it.
TEST_F(FrameTest, AComponentLandsWhereJavaPutItThoughAReadOfARecordFailed) {
  // Without a layout manager nothing but the reshape calls below decides where the button is.
  vm::call(frame->handle(), "setLayout", "(Ljava/awt/LayoutManager;)V", static_cast<HObject *>(nullptr));
  awt::Button button("Go");
  button.on_event(logging("button"));
  frame->add(button);
  show();
  kovaz::test::Capture errors{1u << 30};  // errors and exceptions only
  unsigned k = 0;
  // Round k lets k reads succeed and fails the next one. The first round in which no failure was
  // triggered ends the loop, so k is then the number of reads one reshape makes.
  for (;; ++k) {
    // The x position alternates between +20 and +60, so each reshape is a real move. The click at
    // x + 30 falls at +50 or +90, and neither point lies in the button's other position (+60 to
    // +119, or +20 to +79), so a button left behind would miss it.
    const int x = insets.left + 20 + static_cast<int>(k % 2) * 40;
    const int y = insets.top + 30;
    oryn::fault::only_calls_from("libKOVAW_G");
    oryn::fault::fail_after("WinQueryWindowPtr", k, ERROR_NOT_ENOUGH_MEMORY);
    button.reshape({x, y, 60, 24});
    settle();
    // Asked before the faults are cleared. They are cleared before the click, so that only the
    // reshape meets a failing read.
    const bool failed = oryn::fault::triggered("WinQueryWindowPtr") > 0;
    oryn::fault::clear();
    oryn::fault::only_calls_from("");
    if (!failed) break;
    log().clear();
    moveTo(*frame, x + 30, y + 12);
    click();
    settle();
    EXPECT_THAT(log().matching("button: "), Contains(HasSubstr("ACTION_EVENT")))
        << "read " << k + 1 << " failing";
    // Ends the test if every round goes on triggering a failure.
    ASSERT_LT(k, 100u) << "the reshape never stops reading";
  }
  EXPECT_GE(k, 3u) << "the component's, the canvas's and the frame's records";
  EXPECT_TRUE(errors.contains("*Error*")) << "the failed reads were not reported";
}

TEST_F(FrameTest, DraggingTheTitleBarMovesTheFrameAndTellsJava) {
  show();
  // Halfway down the top inset and halfway across the frame, which is on the title bar. The
  // from_top calls count y downwards as Java does, while Presentation Manager counts it from the
  // bottom.
  const awt::Point grab = screenPoint(*frame, kBounds.width / 2, insets.top / 2);
  qn::input::mouse_move_from_top(grab.x, grab.y);
  press();
  qn::input::mouse_move_from_top(grab.x + 30, grab.y + 20);
  // The move has to be handled before the button goes up, or the drag could end at the old
  // position.
  EXPECT_TRUE(qn::test::wait_all_idle());
  release();
  settle();
  EXPECT_EQ(frame->location().x, kBounds.x + 30);
  EXPECT_EQ(frame->location().y, kBounds.y + 20);
  EXPECT_THAT(log().lines(), Contains("frame: WINDOW_MOVED x=" + std::to_string(kBounds.x + 30) +
                                      " y=" + std::to_string(kBounds.y + 20)));
}

TEST_F(FrameTest, ResizingByTheBorderLaysTheFrameOutAgain) {
  awt::Canvas c;
  frame->add(c, awt::Border::Center);
  std::vector<awt::Size> sizes;
  // Guards sizes, because the resize handler can run on another thread than the test.
  std::mutex m;
  frame->on_resize([&](awt::Size s) {
    std::lock_guard lock(m);
    sizes.push_back(s);
  });
  show();
  {
    // Forgets the sizes reported while showing, so that the match at the end can only come from
    // the drag.
    std::lock_guard lock(m);
    sizes.clear();
  }
  // Two pixels inside the outer bottom right corner, on the sizing border, so one drag changes
  // both width and height: 320 by 240 becomes 360 by 270.
  const awt::Point corner = screenPoint(*frame, kBounds.width - 2, kBounds.height - 2);
  qn::input::mouse_move_from_top(corner.x, corner.y);
  press();
  qn::input::mouse_move_from_top(corner.x + 40, corner.y + 30);
  EXPECT_TRUE(qn::test::wait_all_idle());
  release();
  settle();
  const awt::Size grown{kBounds.width + 40, kBounds.height + 30};
  EXPECT_EQ(frame->size(), grown);
  EXPECT_EQ(c.size(),
            (awt::Size{grown.width - insets.left - insets.right, grown.height - insets.top - insets.bottom}));
  std::lock_guard lock(m);
  EXPECT_THAT(sizes, Contains(grown));
}

TEST_F(FrameTest, ClosingTheFrameAsksJavaAndLeavesTheWindow) {
  show();
  // The frame's handler only logs, and nothing calls dispose. The window must therefore survive
  // the message, and Java must hear of it exactly once.
  ASSERT_TRUE(WinPostMsg(windowOf(*frame), WM_CLOSE, nullptr, nullptr));
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("frame: WINDOW_DESTROY"));
  EXPECT_TRUE(frame->has_peer());
  EXPECT_TRUE(frame->showing());
}

TEST_F(FrameTest, DisposeTakesTheWindowsOfTheFrameAndItsComponents) {
  awt::Canvas c;
  frame->add(c, awt::Border::Center);
  show();
  // Kept from before the dispose, because windowOf() finds no window once the peer is gone.
  // WinIsWindow can then ask the system itself about the old handle.
  const HWND hwnd = windowOf(*frame);
  ASSERT_NE(hwnd, NULLHANDLE);
  frame->dispose();
  settle();
  EXPECT_FALSE(frame->has_peer());
  EXPECT_FALSE(c.has_peer());
  EXPECT_FALSE(frame->visible());
  EXPECT_FALSE(WinIsWindow(NULLHANDLE, hwnd));
  // Destroys the frame while the canvas still exists, and leaves TearDown nothing to dispose.
  frame.reset();
}

// The Java side of the frame peer alone: its callbacks, called as the
// callback thread calls them, on a peer that has no window.
class FramePeerCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(up());
    log().clear();
    frame.on_event(logging("frame"));
    peer = vm::new_object("velk/awt/oryn/MFramePeer");
    ASSERT_NE(peer, nullptr);
    // Peer and frame must point at each other: the callbacks find the frame through target, and
    // the frame finds its peer through peer. The insets, 24 at the top and 4 on the other sides,
    // give the offsets the tests expect.
    vm::set_ref(peer, "target", frame.handle());
    vm::set_ref(peer, "insets", vm::construct("java/awt/Insets", "(IIII)V", 24, 4, 4, 4));
    vm::set_ref(frame.handle(), "peer", peer);
  }
  void TearDown() override {
    // Detaches the windowless peer before the frame member is destroyed.
    vm::set_ref(frame.handle(), "peer", nullptr);
    log().clear();
  }
  awt::Frame frame;
  HObject *peer = nullptr;
};

TEST_F(FramePeerCallbackTest, MouseReportsOfTheInnerCanvasArriveInFrameCoordinates) {
  // The left and top insets are added to the canvas position: 10, 20 becomes 14, 44, then 11, 21
  // becomes 15, 45, and 0, 0 becomes 4, 24.
  vm::call(peer, "handleMouseDown", "(JIIIII)V", vm::JLong{7}, vm::Word{0}, 10, 20, 2, 1);
  vm::call(peer, "handleMouseDrag", "(JIIII)V", vm::JLong{8}, vm::Word{0}, 11, 21, 0);
  vm::call(peer, "handleMouseEnter", "(JII)V", vm::JLong{9}, 0, 0);
  EXPECT_THAT(log().lines(),
              ElementsAre("frame: MOUSE_DOWN x=14 y=44 clicks=2 mods=1", "frame: MOUSE_DRAG x=15 y=45 mods=0",
                          "frame: MOUSE_ENTER x=4 y=24"));
}

TEST_F(FramePeerCallbackTest, MovesMinimisingAndClosingBecomeWindowEvents) {
  // Unlike mouse positions, the frame's own position is passed on with no insets added.
  vm::call(peer, "handleMoved", "(II)V", 120, 90);
  vm::call(peer, "handleIconify", "()V");
  vm::call(peer, "handleDeiconify", "()V");
  vm::call(peer, "handleQuit", "()V");
  EXPECT_THAT(log().lines(), ElementsAre("frame: WINDOW_MOVED x=120 y=90", "frame: WINDOW_ICONIFY",
                                         "frame: WINDOW_DEICONIFY", "frame: WINDOW_DESTROY"));
}

TEST_F(FramePeerCallbackTest, AResizeLaysTheFrameOutAgainAtItsNewSize) {
  // Added while the frame has no peer: the canvas gets none.
  vm::set_ref(frame.handle(), "peer", nullptr);
  awt::Canvas c;
  frame.add(c, awt::Border::Center);
  vm::set_ref(frame.handle(), "peer", peer);
  std::vector<awt::Size> sizes;
  frame.on_resize([&](awt::Size s) { sizes.push_back(s); });
  // The native side writes the new size into the frame, then calls.
  vm::set_int(frame.handle(), "width", 200);
  vm::set_int(frame.handle(), "height", 150);
  vm::call(peer, "handleResize", "(II)V", 200, 150);
  // 200 - 4 - 4 = 192 wide and 150 - 24 - 4 = 122 high, placed at the left and top insets.
  EXPECT_EQ(c.bounds(), (awt::Rect{4, 24, 192, 122}));
  EXPECT_THAT(sizes, ElementsAre(awt::Size{200, 150}));
}

}  // namespace
}  // namespace awt_test
