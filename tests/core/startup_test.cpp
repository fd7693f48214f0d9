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

// Constructing the toolkit after a failed start-up raises the event loop's
// exception on the constructing thread and records no toolkit.
void constructToolkitFailsWith(const char *cls, const char *message) {
  vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  const std::optional<vm::PendingException> e = vm::pending_exception();
  vm::clear_exception();
  ASSERT_TRUE(e.has_value()) << "a failed start-up was reported as success";
  EXPECT_EQ(e->class_name, cls);
  EXPECT_EQ(e->message.value_or(""), message ? message : "");
  EXPECT_EQ(velk::awt::oryn::toolkit(), nullptr);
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
  constructToolkitFailsWith("java/lang/OutOfMemoryError", nullptr);
  EXPECT_EQ(WServer, nullptr);
  EXPECT_TRUE(capture.contains("*Exception*: java/lang/OutOfMemoryError")) << capture.text();
  EXPECT_FALSE(capture.contains("WinInitialize hab="));
  expectMarshalledCallRaisesInternalError();
}

TEST(FailedStartUp, NoMessageQueue) {
  Capture capture(AWT_MASK_NATIVE);
  oryn::fault::fail_next("WinCreateMsgQueue", ERROR_NOT_ENOUGH_MEMORY);
  constructToolkitFailsWith("java/lang/InternalError", "WinCreateMsgQueue failed, use 'kovaqn'");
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
  constructToolkitFailsWith("java/lang/InternalError", "QN initialisation failed, use 'kovaqn'");
  oryn::fault::clear();
  ASSERT_NE(WServer, nullptr);
  EXPECT_EQ(WServer->hwndObject, NULLHANDLE);
  EXPECT_TRUE(capture.contains("Class 'awtObjClass' register ok")) << capture.text();
  EXPECT_TRUE(capture.contains("*Exception*: java/lang/InternalError"));
  EXPECT_FALSE(capture.contains("Entering QN Get/Dispatch loop..."));
  // The server record has the toolkit but no object window to post to.
  expectMarshalledCallRaisesInternalError();
}

TEST(FailedStartUp, NoAnchorBlock) {
  // Without an anchor block the queue cannot be made either: the later
  // exception is the one pending when the loop returns.
  oryn::fault::fail_next("WinInitialize", ERROR_NOT_ENOUGH_MEMORY);
  constructToolkitFailsWith("java/lang/InternalError", "WinCreateMsgQueue failed, use 'kovaqn'");
  oryn::fault::clear();
}

TEST(FailedStartUp, NoCallbackQueueStartsNoServerThread) {
  Capture capture(AWT_MASK_NATIVE);
  oryn::fault::fail_next("DosCreateQueue", ERROR_NOT_ENOUGH_MEMORY);
  constructToolkitFailsWith("java/lang/InternalError", "DosCreateQueue failed");
  oryn::fault::clear();
  EXPECT_FALSE(capture.contains("hawt=")) << capture.text();
}

// Each cause of a failed start, then a second construction in the same
// process that starts the toolkit and serves requests.
class StartAgain : public ::testing::TestWithParam<const char *> {};

TEST_P(StartAgain, AfterAFailedStartTheToolkitStartsAndServes) {
  oryn::fault::fail_next(GetParam(), ERROR_NOT_ENOUGH_MEMORY);
  vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  oryn::fault::clear();
  ASSERT_TRUE(vm::exception_pending());
  vm::clear_exception();
  ASSERT_EQ(velk::awt::oryn::toolkit(), nullptr);

  HObject *tk = vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  ASSERT_FALSE(vm::exception_pending());
  ASSERT_EQ(velk::awt::oryn::toolkit(), tk);
  core_test::runOnJavaThread([tk] {
    EXPECT_GT(vm::call(tk, "getScreenWidth", "()I").as_int(), 0);
    EXPECT_FALSE(vm::exception_pending());
  });
}

INSTANTIATE_TEST_SUITE_P(Causes, StartAgain,
                         ::testing::Values("WinInitialize", "WinCreateMsgQueue", "WinCreateWindow",
                                           "DosCreateQueue"));

TEST(FailedStartUp, NoMemoryForTheServerRecordThenAStart) {
  if (WServer != nullptr) GTEST_SKIP() << "the server record exists already in this process";
  awtAllocFailAt(1);
  constructToolkitFailsWith("java/lang/OutOfMemoryError", nullptr);
  HObject *tk = vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  ASSERT_FALSE(vm::exception_pending());
  EXPECT_EQ(velk::awt::oryn::toolkit(), tk);
}

}  // namespace
