// Start-ups that fail. Each leaves the toolkit unusable for the process, so
// these tests live in a program of their own.
#include <gtest/gtest.h>

#include "core_support.hpp"
#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

namespace {

using kovaz::test::Capture;

// Constructing the toolkit returns even when the event loop fails.
void constructToolkit() {
  vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  ASSERT_FALSE(vm::exception_pending());
}

void expectMarshalledCallRaisesInternalError() {
  core_test::runOnJavaThread([] {
    HObject *peer = vm::new_object("velk/awt/oryn/MComponentPeer");
    vm::call(peer, "nextFocus", "()V");
    EXPECT_EQ(vm::pending_exception().value_or(vm::PendingException{}).class_name, "java/lang/InternalError");
  });
}

TEST(FailedStartUp, NoMemoryForTheServerRecordNotifiesNobodyAndLeavesNoRecord) {
  if (WServer != nullptr) GTEST_SKIP() << "the server record exists already in this process";
  Capture capture(AWT_MASK_NATIVE);
  awtAllocFailAt(1);
  constructToolkit();
  EXPECT_EQ(WServer, nullptr);
  EXPECT_TRUE(capture.contains("*Exception*: java/lang/OutOfMemoryError")) << capture.text();
  EXPECT_FALSE(capture.contains("WinInitialize hab="));
  expectMarshalledCallRaisesInternalError();
}

TEST(FailedStartUp, NoMessageQueue) {
  Capture capture(AWT_MASK_NATIVE);
  oryn::fault::fail_next("WinCreateMsgQueue", ERROR_NOT_ENOUGH_MEMORY);
  constructToolkit();
  oryn::fault::clear();
  ASSERT_NE(WServer, nullptr);
  EXPECT_EQ(WServer->hmq, NULLHANDLE);
  EXPECT_TRUE(capture.contains("WinCreateMsgQueue hmq=(nil)") ||
              capture.contains("WinCreateMsgQueue hmq=0x0"))
      << capture.text();
  EXPECT_TRUE(capture.contains("*Exception*: java/lang/InternalError"));
  EXPECT_FALSE(capture.contains("Created object window"));
}

TEST(FailedStartUp, NoObjectWindow) {
  Capture capture(AWT_MASK_NATIVE);
  oryn::fault::fail_next("WinCreateWindow", ERROR_NOT_ENOUGH_MEMORY);
  constructToolkit();
  oryn::fault::clear();
  ASSERT_NE(WServer, nullptr);
  EXPECT_EQ(WServer->hwndObject, NULLHANDLE);
  EXPECT_TRUE(capture.contains("Class 'awtObjClass' register ok")) << capture.text();
  EXPECT_TRUE(capture.contains("*Exception*: java/lang/InternalError"));
  EXPECT_FALSE(capture.contains("Entering QN Get/Dispatch loop..."));
  // The server record has the toolkit but no object window to post to.
  expectMarshalledCallRaisesInternalError();
}

}  // namespace
