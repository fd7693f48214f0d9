// The canvas peer as a Java program sees it: mouse presses with click counts
// and modifiers, moves, drags, enter and exit with the capture, focus,
// exposed areas in Java coordinates, close requests, scrolling, sizes
// written back, and creation and disposal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn_test.h"
#include "peers_fixture.hpp"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"

namespace peers_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using CanvasTest = PeersTest;

// The grey is read from the screen, so it has to be there before any Java painting. Java gets a
// single expose for the full 200 by 100 area and a single paint, not one for each step of the
// creation.
TEST_F(CanvasTest, NewCanvasPaintsLightGreyAndAsksJavaToPaintItAll) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  const POINTL p = screenPointOf(c.hwnd, 50, 50);
  EXPECT_EQ(qn::test::screen_pixel(p.x, p.y), 0xBFBFBFu);
  EXPECT_THAT(lines("c: expose"), ElementsAre("c: expose 0,0,200,100"));
  EXPECT_THAT(lines("c: paint"), ElementsAre("c: paint"));
}

TEST_F(CanvasTest, ExposedRectangleIsReportedInJavaCoordinates) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  eventLog().clear();
  // QN rows 10 (inclusive) to 30 (exclusive) of a canvas 100 high.
  RECTL r{10, 10, 50, 30};
  // QN counts rows from the bottom, Java from the top. The upper edge at QN row 30 becomes 100 -
  // 30 = 70, the width is 50 - 10 = 40 and the height 30 - 10 = 20.
  ASSERT_TRUE(WinInvalidateRect(c.hwnd, &r, FALSE));
  settle();
  EXPECT_THAT(lines("c: expose"), ElementsAre("c: expose 10,70,40,20"));
}

// The canvas takes the capture when the pointer enters, which is how it still hears of the move
// that leaves it. That last move is reported as a move first and as the exit second, and the
// capture is then given up so that the window now under the pointer gets its own messages.
TEST_F(CanvasTest, EnteringReportsEnterThenMoveAndMovingOntoAChildReportsExit) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  TestCanvas &child = canvas("child", 100, 20, 50, 40, c.canvas);
  settle();
  eventLog().clear();

  moveTo(c.hwnd, 10, 10);
  settle();
  EXPECT_THAT(lines("c: mouse"), ElementsAre("c: mouseEnter 10,10", "c: mouseMove 10,10 mods=0"));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), c.hwnd);

  eventLog().clear();
  // The child covers 100 to 150 across and 20 to 60 down in the canvas, so 110,30 lies inside the
  // canvas's bounds and still counts as having left it.
  moveTo(c.hwnd, 110, 30);  // over the child
  settle();
  EXPECT_THAT(lines("c: mouse"), ElementsAre("c: mouseMove 110,30 mods=0", "c: mouseExit 110,30"));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);

  eventLog().clear();
  // One pel further on than the last position, which was 10,10 in the child: the child needs a
  // move of its own to report that the pointer entered.
  moveTo(child.hwnd, 11, 11);
  settle();
  EXPECT_THAT(lines("child: mouse"), ElementsAre("child: mouseEnter 11,11", "child: mouseMove 11,11 mods=0"));
  EXPECT_THAT(lines("c: mouse"), IsEmpty());
}

// With a button down, leaving the canvas does not end the capture. The exit comes once, right
// after the first drag outside, and drags go on until the release, which is when the capture is
// given up.
TEST_F(CanvasTest, DraggingOutReportsExitAtOnceAndDragsUntilTheButtonIsReleased) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  moveTo(c.hwnd, 10, 10);
  settle();
  eventLog().clear();

  press(1);
  moveTo(c.hwnd, 20, 20);
  // The canvas is 200 wide, so x 250 is the first position outside; the move to 260 must not bring
  // a second exit.
  moveTo(c.hwnd, 250, 50);
  moveTo(c.hwnd, 260, 50);
  settle();
  EXPECT_THAT(lines("c: mouse"),
              ElementsAre("c: mouseDown 10,10 clicks=1 mods=0", "c: mouseDrag 20,20 mods=0",
                          "c: mouseDrag 250,50 mods=0", "c: mouseExit 250,50", "c: mouseDrag 260,50 mods=0"));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), c.hwnd);

  eventLog().clear();
  release(1);
  settle();
  EXPECT_THAT(lines("c: mouse"), ElementsAre("c: mouseUp 260,50 mods=0"));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  // The record keeps track of the buttons held. One left marked as down here would make later
  // moves look like drags.
  EXPECT_EQ(c.record()->buttonsDown, 0u);
}

TEST_F(CanvasTest, ADragLeftOfTheCanvasIsTracedWithItsIntsAs32Bits) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  moveTo(c.hwnd, 10, 10);
  press(1);
  settle();
  // Installed after the press has settled, so the trace text holds what the drag and the release
  // produce.
  kovaz::test::Capture capture(AWT_MASK_SERVICE);
  moveTo(c.hwnd, -5, 10);
  settle();
  release(1);
  settle();
  EXPECT_THAT(lines("c: mouseDrag"), ElementsAre("c: mouseDrag -5,10 mods=0"));
  // "when" (two words), data, x, y, modifiers.
  bool traced = false;
  for (const std::string &m : capture.messages())
    if (m.find("handleMouseDrag,(JIIII)V,6,") != std::string::npos) {
      traced = true;
      EXPECT_NE(m.find(",x0,xfffffffb,xa,x0,x0]"), std::string::npos) << m;
    }
  // Without this check the test would pass when no drag was traced at all, since the loop would
  // then compare nothing.
  EXPECT_TRUE(traced) << capture.text();
}

// The count goes up while the time since the press before is at most the double-click time. A gap
// of 100 gives 2, a gap of exactly the limit still gives 3, and limit + 1 starts again at 1. The
// last click comes just 20 after the fourth and would count as 2, but the key press in between
// makes it 1.
TEST_F(CanvasTest, ClicksWithinTheDoubleClickTimeCountUpAndAKeyPressStartsAgain) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  moveTo(c.hwnd, 10, 10);
  settle();
  eventLog().clear();
  const uint32_t limit = qn::config::current().doubleClickTime;

  click(1);
  qn::clock::advance(100);
  click(1);
  qn::clock::advance(limit);
  click(1);
  qn::clock::advance(limit + 1);
  click(1);
  qn::clock::advance(10);
  qn::input::press_key(qn::input::scan_code_of('a'), 'a');
  idle();
  qn::clock::advance(10);
  click(1);
  settle();
  EXPECT_THAT(lines("c: mouseDown"),
              ElementsAre("c: mouseDown 10,10 clicks=1 mods=0", "c: mouseDown 10,10 clicks=2 mods=0",
                          "c: mouseDown 10,10 clicks=3 mods=0", "c: mouseDown 10,10 clicks=1 mods=0",
                          "c: mouseDown 10,10 clicks=1 mods=0"));
}

TEST_F(CanvasTest, APressOverAChildIsNotReportedByTheCanvas) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  TestCanvas &child = canvas("child", 100, 20, 50, 40, c.canvas);
  settle();
  moveTo(child.hwnd, 5, 5);
  settle();
  eventLog().clear();
  click(1);
  settle();
  // The prefix tells where an event was aimed: "c: " is for events of the canvas itself,
  // "c<-child: " for those passed up to it. The child sits at 100,20, so its 5,5 becomes 105,25 on
  // the way up.
  EXPECT_THAT(lines("c: mouseDown"), IsEmpty());
  EXPECT_THAT(lines("child: mouseDown"), ElementsAre("child: mouseDown 5,5 clicks=1 mods=0"));
  // Not taken by the child's handler, the event climbs to its parent, in
  // the parent's coordinates.
  EXPECT_THAT(lines("c<-child: mouseDown"), ElementsAre("c<-child: mouseDown 105,25 clicks=1 mods=0"));
}

// Java events of this kind have no button number, so the button shows in the modifiers: button 2
// adds 4, the meta mask, and button 3 adds 8, the alt mask. The clock step between the clicks
// keeps both counts at 1.
TEST_F(CanvasTest, RightButtonReportsMetaAndMiddleButtonAlt) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  moveTo(c.hwnd, 10, 10);
  settle();
  eventLog().clear();
  click(2);
  qn::clock::advance(1000);
  click(3);
  settle();
  EXPECT_THAT(lines("c: mouseDown"),
              ElementsAre("c: mouseDown 10,10 clicks=1 mods=4", "c: mouseDown 10,10 clicks=1 mods=8"));
}

TEST_F(CanvasTest, KeyboardShiftIsAModifierOfTheMouse) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  moveTo(c.hwnd, 10, 10);
  settle();
  eventLog().clear();
  qn::input::key_down(qn::input::kScanShift, 0, VK_SHIFT);
  // The shift key has to be taken in before the click follows, as the press reports the keyboard
  // state of its own moment. The 1 in mods is the Java shift mask.
  idle();
  click(1);
  qn::input::key_up(qn::input::kScanShift, 0, VK_SHIFT);
  settle();
  EXPECT_THAT(lines("c: mouseDown"), ElementsAre("c: mouseDown 10,10 clicks=1 mods=1"));
}

TEST_F(CanvasTest, TheLeftButtonGivesTheFocus) {
  TestCanvas &c = canvas("c", 20, 30, 100, 100);
  TestCanvas &d = canvas("d", 200, 30, 100, 100);
  settle();
  moveTo(c.hwnd, 10, 10);
  click(1);
  settle();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c.hwnd);
  eventLog().clear();
  moveTo(d.hwnd, 10, 10);
  click(1);
  settle();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), d.hwnd);
  // Contains rather than an exact list, because the mouse reports of the same canvas carry the
  // same prefix.
  EXPECT_THAT(lines("c: "), ::testing::Contains("c: lostFocus"));
  EXPECT_THAT(lines("d: "), ::testing::Contains("d: gotFocus"));
}

TEST_F(CanvasTest, ResizingACanvasWritesItsSizeIntoTheJavaCanvas) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  // With SWP_SIZE alone the two zeros for the position are ignored. The new size starts in the
  // window and has to reach the Java fields, the reverse of a reshape.
  ASSERT_TRUE(WinSetWindowPos(c.hwnd, NULLHANDLE, 0, 0, 150, 80, SWP_SIZE));
  settle();
  EXPECT_EQ(vm::get_int(c.canvas, "width"), 150);
  EXPECT_EQ(vm::get_int(c.canvas, "height"), 80);
  // A Java reshape to the size before is not lost.
  vm::call(c.canvas, "reshape", "(IIII)V", 20, 30, 200, 100);
  settle();
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(c.hwnd, &swp));
  EXPECT_EQ(swp.cx, 200);
  EXPECT_EQ(swp.cy, 100);
}

// Same resize as in the test before, but the parent is a frame. The window shrinks to 150 by 80
// while the Java fields stay at 300 by 200, because the frame sets the size of its canvas.
TEST_F(CanvasTest, TheCanvasOfAFrameLeavesTheSizeToTheFrame) {
  const HWND frame = window(HWND_DESKTOP, 50, 50, 300, 200);
  PlainComponent f = newPlainComponent(frame, OBJTYPE_FRAME);
  TestCanvas &c = canvas("c", 0, 0, 300, 200, f.component);
  settle();
  kovaz::test::Capture capture(0x8);
  ASSERT_TRUE(WinSetWindowPos(c.hwnd, NULLHANDLE, 0, 0, 150, 80, SWP_SIZE));
  settle();
  EXPECT_EQ(vm::get_int(c.canvas, "width"), 300);
  EXPECT_EQ(vm::get_int(c.canvas, "height"), 200);
  EXPECT_TRUE(capture.contains("Deferring size change as canvas is part of a frame"));
}

TEST_F(CanvasTest, ACloseRequestIsReportedAndTheWindowStays) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  eventLog().clear();
  ASSERT_TRUE(WinPostMsg(c.hwnd, WM_CLOSE, MPVOID, MPVOID));
  settle();
  EXPECT_THAT(lines("c: windowDestroy"), ElementsAre("c: windowDestroy"));
  SWP swp{};
  // The query succeeds only for a window that exists. Closing is left to the Java program, so the
  // request must not destroy anything by itself.
  EXPECT_TRUE(WinQueryWindowPos(c.hwnd, &swp));
}

TEST_F(CanvasTest, ScrollingExposesTheUncoveredArea) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  eventLog().clear();
  // In QN orientation: a positive dy moves the contents up and uncovers
  // the bottom rows.
  vm::call(c.peer, "scroll", "(II)V", 0, 10);
  settle();
  // Ten rows are uncovered at the bottom of a canvas 100 high, so the area starts at Java row 100
  // - 10 = 90 and spans the full width of 200.
  EXPECT_THAT(lines("c: expose"), ElementsAre("c: expose 0,90,200,10"));
}

TEST_F(CanvasTest, CreationNeedsAParentWithARecord) {
  HObject *orphan = vm::construct("java/awt/Canvas", "()V");
  vm::construct("velk/awt/oryn/MCanvasPeer", "(Ljava/awt/Component;)V", orphan);
  auto e = vm::pending_exception();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->class_name, "java/lang/NullPointerException");
  vm::clear_exception();

  PlainComponent noRecord = newPlainComponent(window(root, 0, 0, 10, 10));
  // The parent now has a peer but no record behind it, the second way in which a parent can be of
  // no use. It must end in the same exception as having no parent.
  vm::set_ptr(noRecord.peer, "pData", nullptr);
  // The record taken away from the peer is the test's to free.
  WinSetWindowPtr(noRecord.record->hwnd, 0, nullptr);
  // The window's pointer is cleared before this, or the window would go on pointing at freed
  // memory.
  awtFree(noRecord.record);
  HObject *child = vm::construct("java/awt/Canvas", "()V");
  vm::set_ref(child, "parent", noRecord.component);
  vm::construct("velk/awt/oryn/MCanvasPeer", "(Ljava/awt/Component;)V", child);
  e = vm::pending_exception();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->class_name, "java/lang/NullPointerException");
  vm::clear_exception();
}

TEST_F(CanvasTest, WithoutMemoryForTheRecordNoWindowIsLeftBehind) {
  HObject *target = vm::construct("java/awt/Canvas", "()V");
  vm::set_ref(target, "parent", rootComponent.component);
  // Made without running the constructor, so create can be called by hand with the failure armed,
  // and the peer can still be looked at after the exception.
  HObject *peer = vm::new_object("velk/awt/oryn/MCanvasPeer");
  vm::set_ref(peer, "target", target);
  settle();
  const size_t windowsBefore = qn::test::live_window_count();
  awtAllocFailAt(1);
  vm::call(peer, "create", "(Lvelk/awt/oryn/MComponentPeer;)V", rootComponent.peer);
  // Set back before the checks, so that nothing they allocate is made to fail.
  awtAllocFailAt(0);
  auto e = vm::pending_exception();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->class_name, "java/lang/OutOfMemoryError");
  vm::clear_exception();
  EXPECT_EQ(vm::get_ptr(peer, "pData"), nullptr);
  EXPECT_EQ(qn::test::live_window_count(), windowsBefore);
}

// A window whose word could not take the record would never free it: the
// window goes, and so does the record.
TEST_F(CanvasTest, ARecordTheWindowCannotHoldIsNotLeftBehind) {
  HObject *target = vm::construct("java/awt/Canvas", "()V");
  vm::set_ref(target, "parent", rootComponent.component);
  HObject *peer = vm::new_object("velk/awt/oryn/MCanvasPeer");
  vm::set_ref(peer, "target", target);
  settle();
  const size_t windowsBefore = qn::test::live_window_count();
  // This call comes after the window has been created and the record allocated, so both have to be
  // undone.
  oryn::fault::fail_next("WinSetWindowPtr", 1);
  vm::call(peer, "create", "(Lvelk/awt/oryn/MComponentPeer;)V", rootComponent.peer);
  oryn::fault::clear();
  vm::clear_exception();
  EXPECT_EQ(vm::get_ptr(peer, "pData"), nullptr);
  // Lets the destruction finish before the windows are counted.
  settle();
  EXPECT_EQ(qn::test::live_window_count(), windowsBefore);
}

TEST_F(CanvasTest, AFailedWindowCreationLeavesThePeerWithoutRecord) {
  HObject *target = vm::construct("java/awt/Canvas", "()V");
  vm::set_ref(target, "parent", rootComponent.component);
  HObject *peer = vm::new_object("velk/awt/oryn/MCanvasPeer");
  vm::set_ref(peer, "target", target);
  kovaz::test::Capture capture;
  oryn::fault::fail_next("WinCreateWindow", 1);
  vm::call(peer, "create", "(Lvelk/awt/oryn/MComponentPeer;)V", rootComponent.peer);
  // Unlike a failed allocation, a window that cannot be created raises nothing in Java; it leaves
  // a null pData and an error line in the trace.
  EXPECT_FALSE(vm::exception_pending());
  EXPECT_EQ(vm::get_ptr(peer, "pData"), nullptr);
  EXPECT_TRUE(capture.contains("*Error* File:awt_canvas")) << capture.text();
}

TEST_F(CanvasTest, DisposeDestroysTheWindowAndLaterRequestsDoNothing) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  // Kept as a plain handle, to ask after the dispose whether the window is gone.
  const HWND hwnd = c.hwnd;
  vm::call(c.peer, "pDispose", "()V");
  EXPECT_EQ(vm::get_ptr(c.peer, "pData"), nullptr);
  SWP swp{};
  EXPECT_FALSE(WinQueryWindowPos(hwnd, &swp));
  // Each request below finds a null pData and has to return without a beep or an exception. A
  // second dispose is among them, so disposing twice is allowed.
  const size_t beeps = oryn::test::beep_count();
  vm::call(c.peer, "pShow", "()V");
  vm::call(c.peer, "pReshape", "(IIII)V", 1, 2, 3, 4);
  vm::call(c.peer, "scroll", "(II)V", 1, 1);
  vm::call(c.peer, "pRepaint", "(IIII)V", 1, 2, 3, 4);
  vm::call(c.peer, "pDispose", "()V");
  EXPECT_FALSE(vm::exception_pending());
  EXPECT_EQ(oryn::test::beep_count(), beeps);
}

TEST_F(CanvasTest, APeerWhoseWindowGoesWithItsParentIsLeftWithoutRecord) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  TestCanvas &child = canvas("child", 10, 10, 50, 40, c.canvas);
  settle();
  vm::call(c.peer, "pDispose", "()V");
  // Destroying the parent window takes the child window with it. The child's peer was not disposed
  // of itself, so its pData must be cleared along the way, or the calls below would use a record
  // already freed.
  EXPECT_EQ(vm::get_ptr(child.peer, "pData"), nullptr);
  vm::call(child.peer, "pReshape", "(IIII)V", 1, 2, 3, 4);
  vm::call(child.peer, "pDispose", "()V");
  EXPECT_FALSE(vm::exception_pending());
}

}  // namespace
}  // namespace peers_test
