// The frame peer through the Java side: a Java Frame and its peer as made,
// owners and the task list, insets, the user's moves and resizes by the
// title bar and the border as Java hears of them, minimise, maximise and
// restore, close requests from the system menu, the keyboard and the VM's
// exit, keys the frames take from the system, cursors, modal owners, the
// warning strip, presentation parameters, titles and the failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "java_support.hpp"
#include "kovaz/kovaz_test.h"
#include "velk/awt_canvas.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_toolkit.h"

namespace frames_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives real frame windows from both sides, by calls on the Java objects and by simulated mouse
// and keyboard input, and compares the window's state, the native record and the log of events
// Java received. The usual order is to make a frame, show it at known bounds, clear the log, act,
// and settle before reading, since events reach Java after the window has changed. Window
// coordinates count up from the bottom left and Java's count down from the top left, so a Java y
// is the screen height minus y minus cy. The fixture aliases only group the tests by name.
constexpr LONG kScreenCy = 768;

// A failed query is reported and yields zeros, not uninitialised values.
SWP positionOf(HWND hwnd) {
  SWP swp{};
  EXPECT_TRUE(WinQueryWindowPos(hwnd, &swp));
  return swp;
}

// Compares addresses without reading through fd, so it can also be asked about a record that has
// already been freed.
bool inFrameList(const FrameData *fd) {
  for (const FrameData *p = frameList; p != nullptr; p = p->next)
    if (p == fd) return true;
  return false;
}

// FALSE asks for the system's own handle and not a copy, which is why results can be compared with
// ==.
HPOINTER arrow() { return WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE); }

using FrameCreateTest = FramePeerTest;
using FrameTrackingTest = FramePeerTest;
using FrameStateTest = FramePeerTest;
using FrameCloseTest = FramePeerTest;
using FrameKeyTest = FramePeerTest;
using FrameSettingsTest = FramePeerTest;

// ---- creation ---------------------------------------------------------------------

TEST_F(FrameCreateTest, ANewFrameIsHiddenUntitledAndAtTheTopLeft) {
  TestFrame &f = frame("f");
  ASSERT_EQ(takeException(), "");
  ASSERT_NE(f.record(), nullptr);
  const HWND h = f.hwnd();
  EXPECT_FALSE(WinIsWindowVisible(h));
  char text[64];
  WinQueryWindowText(h, sizeof text, text);
  EXPECT_STREQ(text, "Untitled");
  // 10 x 10 as asked, where the decorations allow: no frame is smaller than they are.
  const SWP swp = positionOf(h);
  EXPECT_EQ(swp.x, 0);
  // y is the bottom edge, so 740 + 28 = 768 puts the top edge at the top of the screen.
  EXPECT_EQ(swp.y + swp.cy, kScreenCy);
  EXPECT_EQ(swp.cx, 10);
  // 24 for the title bar side and 4 for the bottom border already exceed the 10 asked for. The
  // width can stay at 10 because the side borders need only 8.
  EXPECT_EQ(swp.cy, 28);

  const ComponentData *cd = f.record();
  const FrameData *fd = f.data();
  EXPECT_EQ(cd->objectType, OBJTYPE_FRAME);
  EXPECT_EQ(cd->hjava, f.frame);
  EXPECT_EQ(fd->resizable, TRUE);
  EXPECT_EQ(fd->modal, FALSE);
  EXPECT_EQ(fd->hpointer, arrow());
  EXPECT_EQ(fd->hwndWarning, NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(f.client(), QW_PARENT), h);
  EXPECT_EQ(WinQueryWindow(f.canvas(), QW_PARENT), f.client());
  // Frame and client windows lead to the same record. The canvas has a record of its own, but its
  // Java object is again the frame, so what happens in the canvas is reported for the frame.
  EXPECT_EQ(WinQueryWindowPtr(h, 0), cd);
  EXPECT_EQ(WinQueryWindowPtr(f.client(), 0), cd);
  const auto *canvas = static_cast<const CanvasData *>(WinQueryWindowPtr(f.canvas(), 0));
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->cd.objectType, OBJTYPE_CANVAS);
  EXPECT_EQ(canvas->cd.hjava, f.frame);
  EXPECT_TRUE(canvas->tracking);
  EXPECT_EQ(frameList, fd) << "the newest frame heads the list";
  EXPECT_THAT(f.insets(), ElementsAre(24, 4, 4, 4));
  EXPECT_TRUE(WinQueryWindowULong(h, QWL_STYLE) & FS_TASKLIST);
  ASSERT_NE(javaAccelTable, NULLHANDLE);
  EXPECT_EQ(WinQueryAccelTable(0, h), javaAccelTable);
}

TEST_F(FrameCreateTest, TheFramesAcceleratorTableHandsFiveKeysToJava) {
  frame("f");
  ASSERT_NE(javaAccelTable, NULLHANDLE);
  // With no buffer the call returns the size needed, and the second call must then copy exactly
  // that many bytes.
  const ULONG cb = WinCopyAccelTable(javaAccelTable, nullptr, 0);
  std::vector<unsigned char> bytes(cb);
  auto *table = reinterpret_cast<ACCELTABLE *>(bytes.data());
  ASSERT_EQ(WinCopyAccelTable(javaAccelTable, table, cb), cb);
  // Flags and key must both match exactly, since the same key appears under several flag
  // combinations. Commands are unsigned 16-bit values, so -1 cannot be mistaken for one.
  auto commandOf = [&](USHORT fs, USHORT key) -> int {
    for (USHORT i = 0; i < table->cAccel; ++i)
      if (table->aaccel[i].fs == fs && table->aaccel[i].key == key) return table->aaccel[i].cmd;
    return -1;
  };
  EXPECT_EQ(commandOf(AF_VIRTUALKEY, VK_F1), 0x8001);
  EXPECT_EQ(commandOf(AF_VIRTUALKEY, VK_F10), 0x8002);
  EXPECT_EQ(commandOf(AF_VIRTUALKEY | AF_SHIFT, VK_F1), 0x8003);
  EXPECT_EQ(commandOf(AF_VIRTUALKEY | AF_SHIFT, VK_F9), 0x8004);
  EXPECT_EQ(commandOf(AF_VIRTUALKEY | AF_SHIFT, VK_F10), 0x8005);
  // F1 must no longer be in the table as a help key, or it could be taken as a help request before
  // Java sees it.
  EXPECT_EQ(commandOf(AF_VIRTUALKEY | AF_HELP, VK_F1), -1);
  // The rest keeps its system meaning.
  EXPECT_EQ(commandOf(AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F4), static_cast<int>(SC_CLOSE));
}

TEST_F(FrameCreateTest, AFrameWithAParentIsOwnedByItAndNotInTheTaskList) {
  TestFrame &a = frame("a");
  // Started after the first frame was made, so the style and owner traced here belong to the
  // second.
  kovaz::test::Capture capture(AWT_MASK_NATIVE);
  TestFrame &b = frame("b", {.parent = a.frame});
  ASSERT_EQ(takeException(), "");
  EXPECT_EQ(WinQueryWindow(b.hwnd(), QW_OWNER), a.hwnd());
  EXPECT_FALSE(WinQueryWindowULong(b.hwnd(), QWL_STYLE) & FS_TASKLIST);
  // The traced styles of an owned and an unowned frame differ in one bit: 0x583b - 0x503b =
  // 0x0800, the task list flag.
  EXPECT_TRUE(capture.contains("Using flstyle=503b")) << capture.text();
  EXPECT_TRUE(capture.contains("Using owner hwnd=")) << capture.text();
  // The owner line of the second frame has to go, or the check for its absence below would find
  // it.
  capture.clear();
  frame("c");
  EXPECT_TRUE(capture.contains("Using flstyle=583b")) << capture.text();
  EXPECT_FALSE(capture.contains("Using owner hwnd="));
}

TEST_F(FrameCreateTest, InsetsAreTheTitleBarAndTheBorders) {
  TestFrame &f = frame("f", {.title = "Insets"});
  showAt(f, 100, 80, 320, 240);
  EXPECT_THAT(f.insets(), ElementsAre(24, 4, 4, 4));
  EXPECT_EQ(f.data()->top, 24u);
  EXPECT_EQ(f.data()->bottom, 4u);
  EXPECT_EQ(f.data()->left, 4u);
  EXPECT_EQ(f.data()->right, 4u);
  // The request copies them into the Insets object it is given.
  HObject *insets = vm::construct("java/awt/Insets", "(IIII)V", 0, 0, 0, 0);
  kovaz::test::Capture capture(AWT_MASK_NATIVE);
  vm::call(f.peer, "setInsets", "(Ljava/awt/Insets;)V", insets);
  EXPECT_EQ(vm::get_int(insets, "top"), 24);
  EXPECT_EQ(vm::get_int(insets, "left"), 4);
  EXPECT_EQ(vm::get_int(insets, "bottom"), 4);
  EXPECT_EQ(vm::get_int(insets, "right"), 4);
  EXPECT_TRUE(capture.contains("Insets: [24,4,4,4]")) << capture.text();
  // The canvas fills the client.
  const SWP client = positionOf(f.client());
  const SWP canvas = positionOf(f.canvas());
  // 320 - 4 - 4 = 312 across, and 240 - 24 - 4 = 212 down.
  EXPECT_EQ(client.cx, 312);
  EXPECT_EQ(client.cy, 212);
  EXPECT_EQ(canvas.x, 0);
  EXPECT_EQ(canvas.y, 0);
  EXPECT_EQ(canvas.cx, client.cx);
  EXPECT_EQ(canvas.cy, client.cy);
}

// ---- moving and sizing -----------------------------------------------------------------

TEST_F(FrameTrackingTest, MovingByTheTitleBarReportsTheTopEdgeFromTheScreensTop) {
  TestFrame &f = frame("f", {.title = "Move me"});
  showAt(f, 100, 80, 320, 240);
  eventLog().clear();
  const POINTL title = centreOf(f.hwnd(), layoutOf(f.hwnd()).titleBar);
  // Screen y grows upwards, so minus 20 drags the frame down and Java's y rises from 80 to 100.
  drag(title, POINTL{title.x + 30, title.y - 20});
  settle();
  // The drag passes through its midpoint, 15 across and 10 down, and Java hears of that position
  // as well as the final one.
  EXPECT_THAT(lines("f: handle"), ElementsAre("f: handleMoved 115,90", "f: handleMoved 130,100"));
  EXPECT_EQ(f.x(), 130);
  EXPECT_EQ(f.y(), 100);
  EXPECT_EQ(f.width(), 320);
  EXPECT_EQ(f.height(), 240);

  // Pressing and letting go where it is moves nothing and reports nothing;
  // neither does putting it where it already is.
  eventLog().clear();
  pause();
  moveTo(POINTL{title.x + 30, title.y - 20});
  click();
  const SWP swp = positionOf(f.hwnd());
  WinPostMsg(f.hwnd(), WM_NULL, MPVOID, MPVOID);
  // These are the bounds the frame already has after the drag, so no event may follow.
  vm::call(f.frame, "reshape", "(IIII)V", 130, 100, 320, 240);
  settle();
  EXPECT_EQ(positionOf(f.hwnd()).x, swp.x);
  EXPECT_THAT(lines("f: handle"), IsEmpty());
}

TEST_F(FrameTrackingTest, SizingByTheBorderReportsTheNewSizeAndLaysTheCanvasOut) {
  TestFrame &f = frame("f", {.title = "Size me"});
  showAt(f, 100, 80, 320, 240);
  eventLog().clear();
  // The bottom right corner, 40 to the right and 30 down.
  drag(screenOf(f.hwnd(), POINTL{318, 1}), screenOf(f.hwnd(), POINTL{358, -29}));
  settle();
  // Halfway the corner has gone 20 right and 15 down, which gives 340 by 255. No move is reported:
  // the window's bottom edge shifts, but the top left corner that Java counts from stays where it
  // was.
  EXPECT_THAT(lines("f: handle"), ElementsAre("f: handleResize 340,255", "f: handleResize 360,270"));
  EXPECT_EQ(f.x(), 100);
  EXPECT_EQ(f.y(), 80);
  EXPECT_EQ(f.width(), 360);
  EXPECT_EQ(f.height(), 270);
  EXPECT_THAT(f.insets(), ElementsAre(24, 4, 4, 4));
  const SWP canvas = positionOf(f.canvas());
  // The new size less the borders: 360 - 8 = 352 and 270 - 28 = 242.
  EXPECT_EQ(canvas.cx, 352);
  EXPECT_EQ(canvas.cy, 242);

  // The left edge: the frame moves as well as it grows.
  eventLog().clear();
  pause();
  // Pulling the left edge out by 20 takes x from 100 to 80 and the width from 360 to 380.
  drag(screenOf(f.hwnd(), POINTL{1, 130}), screenOf(f.hwnd(), POINTL{-19, 130}));
  settle();
  EXPECT_EQ(f.x(), 80);
  EXPECT_EQ(f.width(), 380);
  // Moves and resizes both arrive here, with intermediate steps among them, so the checks ask just
  // for the final line of each kind.
  EXPECT_THAT(lines("f: handleResize"), ::testing::Contains("f: handleResize 380,270"));
  EXPECT_THAT(lines("f: handleMoved"), ::testing::Contains("f: handleMoved 80,80"));
}

TEST_F(FrameTrackingTest, AJavaReshapeToTheBoundsBeforeAUserMoveOrResizeIsNotLost) {
  TestFrame &f = frame("f", {.title = "Put me back"});
  showAt(f, 100, 80, 320, 240);
  const LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // The frame's bounds as Java counts them, from what is on the screen.
  auto onScreen = [&] {
    const SWP swp = positionOf(f.hwnd());
    // For the frame as first shown, swp.y is 768 - 80 - 240 = 448, and 768 - 448 - 240 gives
    // Java's 80 back.
    return std::vector<LONG>{swp.x, screenHeight - swp.y - swp.cy, swp.cx, swp.cy};
  };
  const POINTL title = centreOf(f.hwnd(), layoutOf(f.hwnd()).titleBar);
  drag(title, POINTL{title.x + 30, title.y - 20});
  settle();
  ASSERT_EQ(onScreen(), (std::vector<LONG>{130, 100, 320, 240}));
  // Java last asked for these same bounds itself before the user moved the frame. A peer that
  // compared the call with Java's last request, and not with where the window is now, would drop
  // it.
  vm::call(f.frame, "reshape", "(IIII)V", 100, 80, 320, 240);
  settle();
  EXPECT_EQ(onScreen(), (std::vector<LONG>{100, 80, 320, 240}));
  EXPECT_EQ(f.x(), 100);
  EXPECT_EQ(f.y(), 80);

  pause();
  drag(screenOf(f.hwnd(), POINTL{318, 1}), screenOf(f.hwnd(), POINTL{358, -29}));
  settle();
  ASSERT_EQ(onScreen(), (std::vector<LONG>{100, 80, 360, 270}));
  // The user's resize has been logged by now; clearing it leaves the log to the Java call alone.
  eventLog().clear();
  // Keeping the top edge still means moving the bottom one: at height 270 the window's y is 418,
  // and at 240 it has to become 448.
  vm::call(f.frame, "resize", "(II)V", 320, 240);
  settle();
  EXPECT_EQ(onScreen(), (std::vector<LONG>{100, 80, 320, 240}));
  EXPECT_EQ(f.width(), 320);
  EXPECT_EQ(f.height(), 240);
  // Java's own change is not reported back to it.
  EXPECT_THAT(lines("f: handle"), IsEmpty());
}

TEST_F(FrameTrackingTest, ANonResizableFrameCannotBeSizedButMoves) {
  TestFrame &f = frame("f", {.title = "Fixed"});
  showAt(f, 100, 80, 320, 240);
  vm::call(f.frame, "setResizable", "(Z)V", false);
  EXPECT_EQ(f.data()->resizable, FALSE);
  eventLog().clear();
  // The same drag takes a resizable frame to 360 by 270; here it must change nothing.
  drag(screenOf(f.hwnd(), POINTL{318, 1}), screenOf(f.hwnd(), POINTL{358, -29}));
  settle();
  EXPECT_EQ(positionOf(f.hwnd()).cx, 320);
  EXPECT_EQ(positionOf(f.hwnd()).cy, 240);
  EXPECT_THAT(lines("f: handle"), IsEmpty());
  pause();
  const POINTL title = centreOf(f.hwnd(), layoutOf(f.hwnd()).titleBar);
  // Giving up resizing must not cost the frame its title bar: 10 to the right takes x from 100 to
  // 110.
  drag(title, POINTL{title.x + 10, title.y});
  settle();
  EXPECT_EQ(f.x(), 110);
  vm::call(f.frame, "setResizable", "(Z)V", true);
  EXPECT_EQ(f.data()->resizable, TRUE);
}

// ---- minimise, maximise, restore -----------------------------------------------------------

TEST_F(FrameStateTest, MinimisingReportsIconifyOnlyAndRestoringDeiconify) {
  TestFrame &f = frame("f", {.title = "Min"});
  showAt(f, 100, 80, 320, 240);
  eventLog().clear();
  moveTo(centreOf(f.hwnd(), layoutOf(f.hwnd()).minButton));
  click();
  settle();
  EXPECT_TRUE(positionOf(f.hwnd()).fl & SWP_MINIMIZE);
  // The window does change place and size when it turns into an icon, but Java must not take the
  // icon's bounds for the frame's, so no move or resize is reported.
  EXPECT_THAT(lines("f: handle"), ElementsAre("f: handleIconify"));
  eventLog().clear();
  // Restored by a posted command, since the frame's own buttons are out of reach while it is
  // minimised.
  WinPostMsg(f.hwnd(), WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  settle();
  EXPECT_FALSE(positionOf(f.hwnd()).fl & SWP_MINIMIZE);
  EXPECT_THAT(lines("f: handle"), ElementsAre("f: handleDeiconify"));
  EXPECT_EQ(f.x(), 100);
  EXPECT_EQ(f.width(), 320);
}

TEST_F(FrameStateTest, AMinimisedFrameComesBackFromItsIconOnTheDesktop) {
  TestFrame &f = frame("f", {.title = "Iconic"});
  showAt(f, 100, 80, 320, 240);
  moveTo(centreOf(f.hwnd(), layoutOf(f.hwnd()).minButton));
  click();
  settle();
  // The icon is a window of its own at the bottom of the desktop's order; the class name confirms
  // that it is the one found.
  const HWND icon = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
  char name[32];
  WinQueryClassName(icon, sizeof name, name);
  ASSERT_STREQ(name, "QN.FrameIcon");
  // Clicked, the icon is active: keys go to it, and Alt+F5 restores its frame.
  pause();
  moveTo(screenOf(icon, POINTL{30, 30}));
  click();
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), icon);
  eventLog().clear();
  // This key belongs to the icon. The check for key presses below makes sure it does not leak
  // through to the frame's Java object.
  qn::input::type_text("a");
  qn::input::press_function_key(5, qn::input::Modifiers::Alt);
  settle();
  // (The release of F5 reaches the frame, active again.)
  EXPECT_THAT(lines("f: handleDeiconify"), ElementsAre("f: handleDeiconify"));
  EXPECT_THAT(lines("f: handleKeyPress"), IsEmpty());
  EXPECT_FALSE(positionOf(f.hwnd()).fl & SWP_MINIMIZE);
  // The icon window exists only while the frame is minimised.
  EXPECT_FALSE(WinIsWindow(0, icon));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f.hwnd());
}

TEST_F(FrameStateTest, MaximisingAndRestoringReportTheNewBounds) {
  TestFrame &f = frame("f", {.title = "Max"});
  showAt(f, 100, 80, 320, 240);
  eventLog().clear();
  moveTo(centreOf(f.hwnd(), layoutOf(f.hwnd()).maxButton));
  click();
  settle();
  // The frame covers the 1024 by 768 screen, and the move is reported before the resize.
  EXPECT_THAT(lines("f: handle"), ElementsAre("f: handleMoved 0,0", "f: handleResize 1024,768"));
  EXPECT_EQ(f.width(), 1024);
  EXPECT_EQ(f.height(), 768);
  eventLog().clear();
  pause();
  // The layout is asked for again because the button has moved along with the maximised frame.
  moveTo(centreOf(f.hwnd(), layoutOf(f.hwnd()).maxButton));
  click();
  settle();
  EXPECT_THAT(lines("f: handle"), ElementsAre("f: handleMoved 100,80", "f: handleResize 320,240"));
  // Maximised from minimised, the frame is back and Java hears both.
  eventLog().clear();
  WinPostMsg(f.hwnd(), WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  // Both commands are queued before settling, so the frame goes straight from minimised to
  // maximised. Java still has to hear that it is no longer an icon before the new bounds arrive.
  WinPostMsg(f.hwnd(), WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  settle();
  EXPECT_THAT(lines("f: handle"), ElementsAre("f: handleIconify", "f: handleDeiconify", "f: handleMoved 0,0",
                                              "f: handleResize 1024,768"));
}

// ---- closing ---------------------------------------------------------------------------------

TEST_F(FrameCloseTest, ClosingFromTheSystemMenuAsksJavaAndLeavesTheFrame) {
  TestFrame &f = frame("f", {.title = "Close me"});
  showAt(f, 100, 80, 320, 240);
  eventLog().clear();
  moveTo(centreOf(f.hwnd(), layoutOf(f.hwnd()).systemMenu));
  click();
  // The second click turns the first into a double click, which on the system menu means close.
  click();
  settle();
  EXPECT_THAT(lines("f: handle"), ElementsAre("f: handleQuit"));
  // Closing is just a request: the window stays, visible, until Java decides to dispose of it.
  EXPECT_TRUE(WinIsWindow(0, f.hwnd()));
  EXPECT_TRUE(WinIsWindowVisible(f.hwnd()));
}

TEST_F(FrameCloseTest, AltF4AsksJavaAndGivesTheCaptureBack) {
  TestFrame &f = frame("f", {.title = "Alt F4"});
  showAt(f, 100, 80, 320, 240);
  moveTo(centreOf(f.hwnd(), layoutOf(f.hwnd()).client));
  moveTo(screenOf(f.canvas(), POINTL{20, 20}));
  settle();
  ASSERT_EQ(WinQueryCapture(HWND_DESKTOP), f.canvas()) << "the canvas holds the pointer while it is over it";
  eventLog().clear();
  qn::input::press_function_key(4, qn::input::Modifiers::Alt);
  settle();
  EXPECT_THAT(lines("f: handleQuit"), ElementsAre("f: handleQuit"));
  // Handling the close must not leave the canvas without the capture, as the pointer is still over
  // it.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), f.canvas());
  // The pointer's position outlasts the test, so it is taken off the canvas to let the capture go.
  moveTo(POINTL{0, 0});
}

TEST_F(FrameCloseTest, TheVmsExitAsksOnlyTheNewestFrameToClose) {
  TestFrame &a = frame("a", {.title = "Older"});
  showAt(a, 100, 80, 320, 240);
  TestFrame &b = frame("b", {.title = "Newer"});
  showAt(b, 150, 120, 320, 240);
  eventLog().clear();
  // WM_QUIT in the server's queue is what the VM's exit leaves there. The loop carries on and
  // passes it to the frame at the head of the list, the one made last.
  ASSERT_TRUE(WinPostQueueMsg(WServer->hmq, WM_QUIT, MPVOID, MPVOID));
  settle();
  EXPECT_THAT(lines("a: "), IsEmpty());
  EXPECT_THAT(lines("b: "), ElementsAre("b: handleQuit"));
  EXPECT_TRUE(WinIsWindow(0, b.hwnd()));
}

// ---- keys the frames take from the system ------------------------------------------------------

TEST_F(FrameKeyTest, F1InAFrameIsAJavaActionKeyAndReachesTheFocusWindowWhenJavaHandsItBack) {
  TestFrame &f = frame("f", {.title = "Keys"});
  showAt(f, 100, 80, 320, 240);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), f.client()) << "an active frame gives the focus to its client";
  watchKeys(f.client(), "client");
  eventLog().clear();
  qn::input::press_function_key(1);
  settle();
  // 1008 is Java's code for F1.
  EXPECT_THAT(lines("f: handleActionKey "), ElementsAre("f: handleActionKey key=1008 mods=0"));
  // Java did not consume the key, so it comes back to the window with the focus as an ordinary key
  // message; 0x20 is the virtual key code of F1.
  EXPECT_THAT(lines("client: "), ElementsAre("client: char vk=20 ch=20"));
  eventLog().clear();
  qn::input::press_function_key(10, qn::input::Modifiers::Shift);
  settle();
  // The function keys run on from F1, so F10 is 1008 + 9 = 1017, and the modifier value 1 is
  // Shift.
  EXPECT_THAT(lines("f: handleActionKey "), ElementsAre("f: handleActionKey key=1017 mods=1"));
}

TEST_F(FrameKeyTest, KeysInTheCanvasOfAFrameGoToTheFramesTarget) {
  TestFrame &f = frame("f", {.title = "Canvas keys"});
  showAt(f, 100, 80, 320, 240);
  moveTo(screenOf(f.canvas(), POINTL{30, 30}));
  click();
  settle();
  // The click has taken the focus from the client, so the key now starts from a different window
  // than in the test above.
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), f.canvas());
  eventLog().clear();
  qn::input::press_function_key(1);
  settle();
  // The canvas's record names the frame as its Java object, hence the f in the log.
  EXPECT_THAT(lines("f: handleActionKey "), ElementsAre("f: handleActionKey key=1008 mods=0"));
  moveTo(POINTL{0, 0});
}

// ---- cursors, modal owners, presentation parameters, titles ------------------------------------

TEST_F(FrameSettingsTest, TheHandCursorShowsWhenTheMouseNextMovesOverTheFrame) {
  TestFrame &f = frame("f", {.title = "Cursor"});
  showAt(f, 100, 80, 320, 240);
  vm::call(f.frame, "setCursor", "(I)V", 12);
  EXPECT_EQ(f.data()->hpointer, awtptr2);
  // The call changes the record at once, but the pointer on the screen is left alone until the
  // mouse moves over the frame.
  EXPECT_NE(WinQueryPointer(HWND_DESKTOP), awtptr2);
  moveTo(screenOf(f.canvas(), POINTL{40, 40}));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), awtptr2);
  qn::test::PointerImage image;
  ASSERT_TRUE(qn::test::pointer_image(WinQueryPointer(HWND_DESKTOP), &image));
  // The hot spot at (2, 28) is the one the library's hand has, which tells it from the system's
  // pointers.
  EXPECT_EQ(image.xHotspot, 2u);
  EXPECT_EQ(image.yHotspot, 28u);
  moveTo(POINTL{0, 0});
}

TEST_F(FrameSettingsTest, EveryCursorTypeHasItsPointer) {
  TestFrame &f = frame("f");
  struct Case {
    int type;
    LONG sptr;  // 0: the library's own
    const char *trace;
  };
  const Case cases[] = {
      {0, SPTR_ARROW, "Default cursor"},
      {1, 0, "Cross hair cursor"},
      {2, SPTR_TEXT, "Text cursor"},
      {3, SPTR_WAIT, "Wait cursor"},
      {4, SPTR_SIZENESW, "NESW cursor"},
      {5, SPTR_SIZENWSE, "NWSE cursor"},
      {6, SPTR_SIZENWSE, "NWSE cursor"},
      {7, SPTR_SIZENESW, "NESW cursor"},
      {8, SPTR_SIZENS, "NS cursor"},
      {9, SPTR_SIZENS, "NS cursor"},
      {10, SPTR_SIZEWE, "WE cursor"},
      {11, SPTR_SIZEWE, "WE cursor"},
      {12, 0, "Hand cursor"},
      {13, SPTR_MOVE, "Move cursor"},
      {14, SPTR_ARROW, "Unknown cursor type 14"},
      {-1, SPTR_ARROW, "Unknown cursor type -1"},
  };
  for (const Case &c : cases) {
    // A new capture each round, because several types share a trace text and an earlier one would
    // satisfy the check.
    kovaz::test::Capture capture(AWT_MASK_NATIVE);
    // Calling the peer directly lets 14 and -1, which are not Java cursor types, reach the native
    // code; both must end up as the arrow.
    vm::call(f.peer, "setCursor", "(I)V", c.type);
    const HPOINTER expected =
        c.sptr != 0 ? WinQuerySysPointer(HWND_DESKTOP, c.sptr, FALSE) : (c.type == 1 ? awtptr1 : awtptr2);
    EXPECT_EQ(f.data()->hpointer, expected) << c.type;
    EXPECT_TRUE(capture.contains(c.trace)) << c.type << capture.text();
  }
}

TEST_F(FrameSettingsTest, AModalFrameDisablesItsOwnerUntilItIsDestroyed) {
  TestFrame &owner = frame("owner", {.title = "Owner"});
  showAt(owner, 100, 80, 320, 240);
  TestFrame &modal = frame("modal", {.title = "Modal", .parent = owner.frame});
  // Set before the frame is shown, because showing a modal frame is what disables its owner.
  modal.data()->modal = TRUE;  // as a modal dialog's record says
  showAt(modal, 150, 120, 200, 100);
  EXPECT_FALSE(WinIsWindowEnabled(owner.hwnd()));
  // A click on the disabled owner does nothing.
  eventLog().clear();
  const POINTL title = centreOf(owner.hwnd(), layoutOf(owner.hwnd()).titleBar);
  drag(title, POINTL{title.x + 20, title.y});
  settle();
  EXPECT_EQ(owner.x(), 100);
  // Destroyed while shown (not hidden first), the frame enables its owner itself.
  WinSetFocus(HWND_DESKTOP, NULLHANDLE);
  settle();
  // Calls the peer's own disposal and skips the hide, so the owner has to be enabled again by the
  // destruction alone.
  vm::call(modal.peer, "pDispose", "()V");
  settle();
  EXPECT_TRUE(WinIsWindowEnabled(owner.hwnd()));
}

TEST_F(FrameSettingsTest, WhatADestroyedFrameOwnedLivesOnWithoutOwner) {
  TestFrame &owner = frame("owner", {.title = "Owner"});
  TestFrame &owned = frame("owned", {.title = "Owned", .parent = owner.frame});
  // Taken beforehand, since the record can no longer be reached through the peer after disposal.
  // Later it serves as an address to look for and is not read through.
  const FrameData *ownerData = owner.data();
  ASSERT_TRUE(inFrameList(ownerData));
  kovaz::test::Capture capture(AWT_MASK_WINPROC);
  dispose(owner);
  settle();
  // Owned windows normally go with their owner, so the owner link has to be cut before the owner
  // is destroyed.
  EXPECT_TRUE(WinIsWindow(0, owned.hwnd()));
  EXPECT_EQ(WinQueryWindow(owned.hwnd(), QW_OWNER), NULLHANDLE);
  EXPECT_TRUE(capture.contains("Disowning window hwnd=")) << capture.text();
  EXPECT_FALSE(inFrameList(ownerData));
  EXPECT_EQ(vm::get_ptr(owner.peer, "pData"), nullptr);
}

TEST_F(FrameSettingsTest, TheFramesColoursAndFontReachItsCanvas) {
  TestFrame &f = frame("f", {.title = "Colours"});
  showAt(f, 100, 80, 320, 240);
  HObject *colour = vm::construct("java/awt/Color", "(III)V", 10, 20, 30);
  vm::call(f.frame, "setBackground", "(Ljava/awt/Color;)V", colour);
  BYTE bgr[4] = {};
  ULONG found = 0;
  // Without inheritance the query finds only what is set on the canvas itself. The colour takes 3
  // bytes in the order blue, green, red, so (10, 20, 30) reads back as 30, 20, 10.
  EXPECT_EQ(WinQueryPresParam(f.canvas(), PP_BACKGROUNDCOLOR, 0, &found, sizeof bgr, bgr, QPF_NOINHERIT), 3u);
  EXPECT_EQ(bgr[0], 30);
  EXPECT_EQ(bgr[1], 20);
  EXPECT_EQ(bgr[2], 10);
  char font[] = "12.Courier";
  // Set on the frame window directly, without Java, so it must be the frame that passes it on. The
  // size includes the closing zero: 10 characters make 11 bytes.
  ASSERT_TRUE(WinSetPresParam(f.hwnd(), PP_FONTNAMESIZE, sizeof font, font));
  settle();
  char got[32] = {};
  EXPECT_EQ(WinQueryPresParam(f.canvas(), PP_FONTNAMESIZE, 0, &found, sizeof got, got, QPF_NOINHERIT),
            sizeof font);
  EXPECT_STREQ(got, font);
}

TEST_F(FrameSettingsTest, TheTitleIsShownInTheQueuesCodePage) {
  // The literal is split because a following e would be read as another digit of the hex escape.
  // In code page 850 the two accented bytes 0xFC and 0xDF become 0x81 and 0xE1.
  TestFrame &f = frame("f", {.title = "Gr\xFC\xDF"
                                      "e"});
  char text[32];
  WinQueryWindowText(f.hwnd(), sizeof text, text);
  EXPECT_STREQ(text,
               "Gr\x81\xE1"
               "e");  // code page 850
  vm::call(f.frame, "setTitle", "(Ljava/lang/String;)V", vm::make_string("Other"));
  WinQueryWindowText(f.hwnd(), sizeof text, text);
  EXPECT_STREQ(text, "Other");
  vm::call(f.peer, "pSetTitle", "(Ljava/lang/String;)V", static_cast<HObject *>(nullptr));
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  awtAllocFailAt(1);
  vm::call(f.peer, "pSetTitle", "(Ljava/lang/String;)V", vm::make_string("No memory"));
  // Turns the switch off even if the call made no allocation, so that a later one is not refused.
  awtAllocFailAt(0);
  EXPECT_EQ(takeException(), "java/lang/OutOfMemoryError");
  WinQueryWindowText(f.hwnd(), sizeof text, text);
  // Neither the null title nor the failed conversion may have touched the text already shown.
  EXPECT_STREQ(text, "Other");
}

TEST_F(FrameSettingsTest, WithoutMemoryForItsRecordAFrameMakesNoWindows) {
  frame("first");  // the first frame makes the accelerator table as well
  settle();
  const size_t windows = qn::test::live_window_count();
  // The record is the first allocation made for a frame once the accelerator table exists, so 1
  // hits exactly that.
  awtAllocFailAt(1);
  TestFrame &f = frame("f");
  awtAllocFailAt(0);
  EXPECT_EQ(takeException(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(f.record(), nullptr);
  // With no record to point to, creation has to stop before its first window; an unchanged count
  // shows that none was left behind.
  EXPECT_EQ(qn::test::live_window_count(), windows);
}

// ---- the warning strip ------------------------------------------------------------------------------

TEST_F(FrameSettingsTest, AWarningStringSitsInAYellowStripAlongTheBottom) {
  TestFrame &f = frame("f", {.title = "Applet", .warning = "Warning: Applet Window"});
  ASSERT_EQ(takeException(), "");
  showAt(f, 100, 80, 320, 240);
  const HWND warning = f.data()->hwndWarning;
  ASSERT_NE(warning, NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(warning, QW_PARENT), f.client());
  char text[64];
  WinQueryWindowText(warning, sizeof text, text);
  EXPECT_STREQ(text, "Warning: Applet Window");
  // The low 16 bits are the control's own style; the general window style bits above them are
  // masked off.
  EXPECT_EQ(WinQueryWindowULong(warning, QWL_STYLE) & 0xFFFF, 0x0501u);
  const SWP strip = positionOf(warning);
  const SWP client = positionOf(f.client());
  const SWP canvas = positionOf(f.canvas());
  EXPECT_EQ(strip.x, 0);
  EXPECT_EQ(strip.y, 0);
  EXPECT_EQ(strip.cx, client.cx);
  EXPECT_GT(strip.cy, 0);
  EXPECT_EQ(canvas.y, strip.cy);
  // Strip and canvas together fill the client's height, with neither a gap nor an overlap.
  EXPECT_EQ(canvas.cy, client.cy - strip.cy);
  EXPECT_EQ(canvas.cx, client.cx);
  const POINTL bottom = screenOf(f.client(), POINTL{client.cx / 2, 0});
  // The pixel is in the strip's lowest row, below the text, so it shows the plain yellow
  // background.
  EXPECT_EQ(qn::test::screen_pixel(bottom.x, bottom.y), 0xFFFF00u);
  // The text shows in the middle of the strip, in the window text colour.
  size_t ink = 0;
  for (LONG x = 0; x < strip.cx; ++x)
    for (LONG y = 0; y < strip.cy; ++y) {
      const POINTL p = screenOf(warning, POINTL{x, y});
      // Each black pixel adds 1. The limit of 20 asks for visible text without depending on the
      // exact shapes of the font.
      ink += qn::test::screen_pixel(p.x, p.y) == 0x000000u;
    }
  EXPECT_GT(ink, 20u);
}

}  // namespace
}  // namespace frames_test
