// Scroll bars as a program and a person use them: the Java range mapped
// onto the control's 16 bits, and clicks, held buttons, drags and keys
// reported to Java as SCROLL_ events with the new value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls_fixture.hpp"
#include "kovaw_test/device_input.hpp"

namespace awt_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct ControlState {
  LONG pos;
  LONG first;
  LONG last;
};

ControlState controlState(const awt::Scrollbar &s) {
  const HWND hwnd = windowOf(s);
  const MRESULT range = WinSendMsg(hwnd, SBM_QUERYRANGE, MPVOID, MPVOID);
  return {SHORT1FROMMR(WinSendMsg(hwnd, SBM_QUERYPOS, MPVOID, MPVOID)), SHORT1FROMMR(range),
          SHORT2FROMMR(range)};
}

class ScrollbarTest : public ControlsTest {
 protected:
  // A vertical bar 16 x 200: arrows of 16 at both ends, a track of 168.
  awt::Scrollbar &vertical(int value, int visible, int minimum, int maximum) {
    bar_ = awt::Scrollbar(awt::Orientation::Vertical, value, visible, minimum, maximum);
    bar_.on_event(logging("bar"));
    return place(bar_, {100, 50, 16, 200});
  }
  void clickAt(int y) { ControlsTest::clickAt(bar_, 8, y); }
  awt::Scrollbar bar_;
};

struct MappingCase {
  int value, visible, minimum, maximum;
  ControlState expected;
};

TEST_F(ScrollbarTest, JavaRangesMapOntoTheControlsSixteenBits) {
  const MappingCase cases[] = {
      {50, 10, 0, 100, {50, 0, 100}},               // as it is
      {0, 20, -100, 100, {100, 0, 200}},            // moved up by 100
      {50000, 1000, 0, 100000, {16666, 0, 33333}},  // divided by 3
      {1000, 10, 0, 32767, {1000, 0, 32767}},       // the scaling path with a scale of 1
      {0, 10, -100000, 100, {50000, 0, 50050}},     // a deep minimum: scale 2, not 0
      {0, 10, -2000000000, 2000000000, {32767, 0, 65534}},
  };
  awt::Scrollbar &bar = vertical(0, 0, 0, 0);
  for (const MappingCase &c : cases) {
    bar.set_values(c.value, c.visible, c.minimum, c.maximum);
    settle();
    const ControlState s = controlState(bar);
    EXPECT_EQ(s.pos, c.expected.pos) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(s.first, c.expected.first) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(s.last, c.expected.last) << c.minimum << ".." << c.maximum;
  }
}

TEST_F(ScrollbarTest, ArrowsAndPageAreasScrollByLinesAndPages) {
  vertical(50, 10, 0, 100);
  clickAt(192);  // the lower arrow
  clickAt(150);  // the page area below the thumb
  clickAt(8);    // the upper arrow
  clickAt(20);   // the page area above the thumb
  EXPECT_THAT(log().lines(), ElementsAre("bar: SCROLL_LINE_DOWN arg=51", "bar: SCROLL_PAGE_DOWN arg=61",
                                         "bar: SCROLL_LINE_UP arg=60", "bar: SCROLL_PAGE_UP arg=50"));
  EXPECT_EQ(bar_.value(), 50);
  EXPECT_EQ(controlState(bar_).pos, 50);
}

TEST_F(ScrollbarTest, ANegativeRangeReportsJavaValues) {
  vertical(0, 20, -100, 100);
  clickAt(192);
  EXPECT_THAT(log().lines(), ElementsAre("bar: SCROLL_LINE_DOWN arg=1"));
}

TEST_F(ScrollbarTest, AScaledRangeReportsJavaValues) {
  vertical(50000, 1000, 0, 100000);
  clickAt(192);
  EXPECT_THAT(log().lines(), ElementsAre("bar: SCROLL_LINE_DOWN arg=50001"));
}

TEST_F(ScrollbarTest, LinesStopAtTheEndsOfTheRange) {
  vertical(0, 10, 0, 100);
  clickAt(8);
  bar_.set_value(100);
  settle();
  clickAt(192);
  EXPECT_THAT(log().lines(), ElementsAre("bar: SCROLL_LINE_UP arg=0", "bar: SCROLL_LINE_DOWN arg=100"));
}

TEST_F(ScrollbarTest, AHeldArrowRepeatsOnTheClockUntilReleased) {
  vertical(50, 10, 0, 100);
  moveTo(bar_, 8, 192);
  press();
  settle();
  qn::clock::advance(400);
  settle();
  qn::clock::advance(50);
  settle();
  release();
  qn::clock::advance(400);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("bar: SCROLL_LINE_DOWN arg=51", "bar: SCROLL_LINE_DOWN arg=52",
                                         "bar: SCROLL_LINE_DOWN arg=53"));
}

TEST_F(ScrollbarTest, DraggingTheThumbReportsAbsolutePositions) {
  vertical(61, 10, 0, 100);
  // The thumb is 16 long and stands 92 pels into the track of 168 (room 152).
  kovaw_test::drag(kovaw_test::screenOfJavaPoint(windowOf(bar_), 8, 116),
                   kovaw_test::screenOfJavaPoint(windowOf(bar_), 8, 154));
  settle();
  const std::vector<std::string> lines = log().lines();
  ASSERT_FALSE(lines.empty());
  for (const std::string &line : lines) EXPECT_THAT(line, ::testing::StartsWith("bar: SCROLL_ABSOLUTE"));
  EXPECT_EQ(lines.back(), "bar: SCROLL_ABSOLUTE arg=86");
  EXPECT_EQ(bar_.value(), 86);
  EXPECT_EQ(controlState(bar_).pos, 86);
}

TEST_F(ScrollbarTest, KeysScrollTheBarWithTheFocus) {
  vertical(50, 10, 0, 100);
  clickAt(192);  // the focus, and one line
  // One at a time: the callback thread merges scroll reports still waiting.
  for (const auto &[scan, vk] : {std::pair{0x50, VK_DOWN}, std::pair{0x51, VK_PAGEDOWN},
                                 std::pair{int{qn::input::kScanHome}, VK_HOME}, std::pair{0x4F, VK_END}}) {
    key(static_cast<UCHAR>(scan), static_cast<USHORT>(vk));
  }
  EXPECT_THAT(log().matching("bar: SCROLL"),
              ElementsAre("bar: SCROLL_LINE_DOWN arg=51", "bar: SCROLL_LINE_DOWN arg=52",
                          "bar: SCROLL_PAGE_DOWN arg=62", "bar: SCROLL_ABSOLUTE arg=0",
                          "bar: SCROLL_ABSOLUTE arg=100"));
}

TEST_F(ScrollbarTest, SetIncrementsAreUsedAndThePageNoLongerFollowsTheVisibleAmount) {
  vertical(50, 10, 0, 100);
  bar_.set_line_increment(5);
  bar_.set_values(50, 30, 0, 100);
  settle();
  clickAt(192);
  clickAt(20);  // above the thumb: a page of 10, the default, not 30
  EXPECT_THAT(log().lines(), ElementsAre("bar: SCROLL_LINE_DOWN arg=55", "bar: SCROLL_PAGE_UP arg=45"));
}

TEST_F(ScrollbarTest, BadRangesAreClampedTheClassicWay) {
  awt::Scrollbar bar(awt::Orientation::Horizontal, 500, 300, 100, 50);  // maximum below minimum
  EXPECT_EQ(bar.maximum(), 100);
  EXPECT_EQ(bar.value(), 100);
  bar.set_values(-5, 1000, 0, 10);  // visible larger than the range
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(bar.visible_amount(), 1000);
  place(bar, {10, 10, 200, 16});
  EXPECT_EQ(controlState(bar).last, 10);
  bar.set_value(99);
  EXPECT_EQ(bar.value(), 10);
}

TEST_F(ScrollbarTest, AnOrientationThatIsNeitherIsRefused) {
  HObject *bar = vm::construct("java/awt/Scrollbar", "(I)V", 7);
  EXPECT_TRUE(vm::exception_pending());
  (void)bar;
  vm::clear_exception();
}

TEST_F(ScrollbarTest, TwoBarsInOneParentAreToldApart) {
  vertical(50, 10, 0, 100);
  awt::Scrollbar other(awt::Orientation::Horizontal, 5, 1, 0, 10);
  other.on_event(logging("other"));
  place(other, {200, 50, 200, 16});
  moveTo(other, 195, 8);
  click();
  pause();
  settle();
  clickAt(192);
  EXPECT_THAT(log().lines(), ElementsAre("other: SCROLL_LINE_DOWN arg=6", "bar: SCROLL_LINE_DOWN arg=51"));
}

}  // namespace
}  // namespace awt_test
