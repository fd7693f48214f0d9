// The toolkit once started: the screen it reports, the loop that survives
// WM_QUIT and lets the VM suspend it, the object window's dispatch, the
// window classes and the library's resources.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "core_support.hpp"
#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "qn/qn.h"
#include "qn/qn_test.h"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt_diag.h"
#include "velk/awt_misc.h"
#include "velk/awt_requests.h"
#include "velk/awt_toolkit.h"

namespace {

using core_test::runOnJavaThread;
using kovaz::test::Capture;

// Runs against one toolkit shared by the tests of this process, so a test that changes a global or
// arms a fault has to undo it. Requests go in on a Java thread and are answered by the server
// thread, which makes a correct answer also the proof that the message loop is alive. Other tests
// look directly at the server record, the request table, the registered classes and the loaded
// resources.
class Toolkit : public testing::Test {
 protected:
  void SetUp() override {
    toolkit = core_test::toolkitUp();
    ASSERT_NE(toolkit, nullptr);
    ASSERT_NE(WServer, nullptr);
    oryn::test::clear_beeps();
  }
  // A fault that no call used up would otherwise hit the next test.
  void TearDown() override { oryn::fault::clear(); }

  // The result is written through a reference and read straight afterwards, so this relies on
  // runOnJavaThread returning after its function has finished.
  int call(const char *method) {
    int value = 0;
    runOnJavaThread([&] { value = vm::call(toolkit, method, "()I").as_int(); });
    return value;
  }

  HObject *toolkit = nullptr;
};

TEST_F(Toolkit, TheScreenIsTheDesktopsAt96DotsPerInch) {
  const qn::config::DesktopConfig desktop = qn::config::current();
  EXPECT_EQ(call("getScreenWidth"), desktop.width);
  EXPECT_EQ(call("getScreenHeight"), desktop.height);
  // 3780 * 0.0254 metres per inch is 96.01, reported as 96.
  EXPECT_EQ(call("getScreenResolution"), 96);  // 3780 pels per metre
}

TEST_F(Toolkit, AFailedMeasurementIsMadeAgainAndAGoodOneIsKept) {
  // This makes sure the resolution is already in dots per inch; converting 96 once more would give
  // about 2.
  EXPECT_EQ(call("getScreenResolution"), 96);
  // Zero marks the screen as not measured, so the next query measures again.
  screenWidth = 0;
  // No device context: the context and each of the three queries fail.
  oryn::fault::fail_next("WinOpenWindowDC", ERROR_INVALID_PARAMETER);
  EXPECT_EQ(call("getScreenWidth"), 0);
  EXPECT_EQ(oryn::test::beeps().size(), 4u);
  EXPECT_EQ(call("getScreenWidth"), qn::config::current().width);
  // The resolution kept from before is not converted a second time.
  EXPECT_EQ(call("getScreenResolution"), 96);
  // A planted value comes back unchanged: a non-zero width is answered from the variable.
  screenWidth = 1234;
  EXPECT_EQ(call("getScreenWidth"), 1234);
  screenWidth = qn::config::current().width;
}

TEST_F(Toolkit, QuitMessagesDoNotEndTheLoop) {
  exitRoutine();
  ASSERT_TRUE(WinPostQueueMsg(WServer->hmq, WM_QUIT, nullptr, nullptr));
  // The answer can only come from a loop that outlived both the exit routine and the posted
  // WM_QUIT.
  EXPECT_EQ(call("getScreenHeight"), qn::config::current().height);
}

TEST_F(Toolkit, SyncReturnsAtOnce) {
  Capture capture(AWT_MASK_NATIVE);
  runOnJavaThread([this] {
    vm::call(toolkit, "sync", "()V");
    EXPECT_FALSE(vm::exception_pending());
  });
  EXPECT_EQ(capture.entries(), (std::vector<std::string>{"velk_awt_oryn_MToolkit_sync"}));
}

TEST_F(Toolkit, TheServerThreadCanBeSuspendedWhileItWaitsForMessages) {
  vm::Thread server = velk::awt::oryn::serverThread();
  ASSERT_TRUE(server);
  // An idle queue means the thread is blocked in its wait, which is the state the suspension has
  // to cope with.
  ASSERT_TRUE(qn::test::wait_idle(WServer->hmq));
  server.request_suspend();
  EXPECT_TRUE(server.wait_until_suspended(std::chrono::seconds(10)).has_value());
  // Without this the request below would wait for a suspended thread.
  server.resume();
  EXPECT_EQ(call("getScreenResolution"), 96);
}

TEST_F(Toolkit, TheCallbackThreadCanBeSuspendedWhileItWaitsForRequests) {
  Capture capture(AWT_MASK_SERVICE);
  // A received tick shows that the callback thread has reached its loop.
  ASSERT_TRUE(capture.wait_for("Timer tick received"));
  vm::Thread callbacks = velk::awt::oryn::callbackThread();
  ASSERT_TRUE(callbacks);
  callbacks.request_suspend();
  EXPECT_TRUE(callbacks.wait_until_suspended(std::chrono::seconds(10)).has_value());
  callbacks.resume();
}

TEST_F(Toolkit, TicksGoOnAfterOneCouldNotBeQueued) {
  Capture capture(AWT_MASK_SERVICE);
  ASSERT_TRUE(capture.wait_for("Timer tick received"));
  // The timer thread is the only writer of the queue now.
  oryn::fault::fail_next("DosWriteQueue", ERROR_QUE_NO_MEMORY);
  ASSERT_TRUE(capture.wait_for("*Error* File:awt_misc_callback Line:")) << capture.text();
  // Dropping the ticks traced so far makes the last wait depend on one sent after the failure.
  capture.clear();
  EXPECT_TRUE(capture.wait_for("Timer tick received"));
}

// Every request id of the table has its function now; a request is run and
// its poster answered (the file dialog's pHide: its trace and nothing else).
TEST_F(Toolkit, EveryRequestIdRunsItsFunctionAndIsAnswered) {
  // The table is indexed by distance from the first id, and the last id is included.
  for (ULONG id = AWT_REQUEST_FIRST; id <= AWT_REQUEST_LAST; ++id)
    EXPECT_NE(awtRequestDispatch[id - AWT_REQUEST_FIRST], nullptr) << std::hex << id;
  Capture capture(AWT_MASK_NATIVE);
  HEV sem = NULLHANDLE;
  ASSERT_EQ(DosCreateEventSem(nullptr, &sem, 0, FALSE), NO_ERROR);
  // The block and the semaphore are in the server thread's hands until it posts the semaphore, so
  // both have to last until the wait ends.
  Dvelk_awt_oryn_MFileDialogPeer_pHide block{};
  ASSERT_TRUE(WinPostMsg(WServer->hwndObject, AWT_REQUEST_velk_awt_oryn_MFileDialogPeer_pHide, &block,
                         reinterpret_cast<MPARAM>(static_cast<uintptr_t>(sem))));
  EXPECT_EQ(DosWaitEventSem(sem, 30000), NO_ERROR);
  EXPECT_TRUE(capture.contains("Ivelk_awt_oryn_MFileDialogPeer_pHide")) << capture.text();
  EXPECT_FALSE(capture.contains("No request function")) << capture.text();
  EXPECT_EQ(block.exception, nullptr);
  DosCloseEventSem(sem);
}

TEST_F(Toolkit, TheObjectWindowLeavesOtherMessagesToTheDefaultProcedure) {
  // The two start out different, so the comparison fails if the calls never ran.
  MRESULT mine = reinterpret_cast<MRESULT>(1), plain = reinterpret_cast<MRESULT>(2);
  core_test::runOnServerThread([&] {
    mine = ObjectWndProc(WServer->hwndObject, WM_USER + 7, nullptr, nullptr);
    plain = WinDefWindowProc(WServer->hwndObject, WM_USER + 7, nullptr, nullptr);
  });
  EXPECT_EQ(mine, plain);
}

TEST_F(Toolkit, TheWindowClassesAreRegistered) {
  CLASSINFO info{};
  ASSERT_TRUE(WinQueryClassInfo(WServer->hab, "awtCdwClass", &info));
  EXPECT_EQ(info.flClassStyle & CS_CLIPCHILDREN, CS_CLIPCHILDREN);
  EXPECT_EQ(info.cbWindowData, 4u);
  EXPECT_EQ(info.pfnWindowProc, CanvasWindowProc);
  ASSERT_TRUE(WinQueryClassInfo(WServer->hab, "awtTdwClass", &info));
  EXPECT_EQ(info.cbWindowData, 4u);
  EXPECT_EQ(info.pfnWindowProc, ClientWindowProc);
  ASSERT_TRUE(WinQueryClassInfo(WServer->hab, "awtObjClass", &info));
  // Canvas and client windows keep a record pointer in their window data; the object window
  // reserves no room for one.
  EXPECT_EQ(info.cbWindowData, 0u);
}

TEST_F(Toolkit, TheStringsComeFromTheLibrarysTable) {
  EXPECT_STREQ(awtstr1, "Untitled");
  for (const char *s : {awtstr2, awtstr3, awtstr4, awtstr5, awtstr6, awtstr7, awtstr8, awtstr9})
    EXPECT_STREQ(s, "");
}

TEST_F(Toolkit, ThePointersAreTheCrossHairAndTheHand) {
  qn::test::PointerImage cross, hand;
  ASSERT_TRUE(qn::test::pointer_image(awtptr1, &cross));
  ASSERT_TRUE(qn::test::pointer_image(awtptr2, &hand));
  EXPECT_EQ(cross.cx, 32u);
  EXPECT_EQ(cross.cy, 32u);
  EXPECT_EQ(cross.xHotspot, 16u);
  EXPECT_EQ(cross.yHotspot, 16u);
  EXPECT_EQ(hand.cx, 32u);
  EXPECT_EQ(hand.cy, 32u);
  EXPECT_EQ(hand.xHotspot, 2u);
  EXPECT_EQ(hand.yHotspot, 28u);
  // The hot spots are on the drawing: the cross's lines and the finger tip.
  EXPECT_EQ(cross.argb[20 * 32 + 16] >> 24, 0xFFu);
  // Pixels are indexed as y * 32 + x, so this is the hot spot (2, 28) itself. The top byte is
  // alpha, and 0xFF means opaque.
  EXPECT_EQ(hand.argb[28 * 32 + 2] >> 24, 0xFFu);
}

TEST_F(Toolkit, TheFrameIconHasFourSizes) {
  const HPOINTER icon = WinLoadIcon(HWND_DESKTOP, hmodule, 1);
  ASSERT_NE(icon, NULLHANDLE);
  EXPECT_EQ(qn::test::pointer_image_count(icon), 4u);
  qn::test::PointerImage first;
  ASSERT_TRUE(qn::test::pointer_image(icon, &first));
  EXPECT_EQ(first.cx, 16u);
  WinDestroyPointer(icon);
}

TEST_F(Toolkit, WindowTextsUseTheServerQueuesCodePage) {
  char text[] = "caf\xE9";
  runOnJavaThread([&] {
    // The accented letter is 0xE9 in Latin-1 and 0x82 in code page 850. Both are one byte, so the
    // text is converted in place without changing length.
    java2qn(text);
    EXPECT_STREQ(text, "caf\x82");
    qn2java(text);
    EXPECT_STREQ(text, "caf\xE9");
  });
  EXPECT_EQ(qnCodePage.load(), WinQueryCp(WServer->hmq));
}

}  // namespace
