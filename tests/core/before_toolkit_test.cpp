// What works before the toolkit has started: per-thread records, waiting
// for the server, the process check, and marshalled natives, which have no
// server to go to yet.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "core_support.hpp"
#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_toolkit.h"

namespace {

using core_test::runOnJavaThread;
using kovaz::test::Capture;

// Calls the core functions directly while WServer is still null and checks their return values,
// pending exceptions, trace output and error beeps. Code that needs a Java thread runs inside
// runOnJavaThread(), on whose thread threadGetValue() makes the record at its first use. Faults
// are armed just before the call meant to meet them, and Capture collects the trace lines. The
// tests hold only as long as nothing in the process has started the toolkit, so the fixture checks
// that first.
constexpr const char kNotQNMessage[] =
    "This program uses the Java toolkit for QN and must be started as a QN program (use 'kovaqn').";

class BeforeToolkit : public testing::Test {
 protected:
  void SetUp() override {
    // A server made earlier in the same process cannot be undone here, so the test is skipped and
    // not failed.
    if (WServer != nullptr) GTEST_SKIP() << "the server record exists already in this process";
    oryn::test::clear_beeps();
  }
  void TearDown() override {
    // An armed fault and the process type outlive a test, so both are put back even when it failed
    // or was skipped.
    oryn::fault::clear();
    oryn::test::set_process_type(PT_QN);
  }
};

TEST_F(BeforeToolkit, MarshalledNativesRaiseInternalErrorAndSendNothing) {
  Capture capture(AWT_MASK_NATIVE);
  runOnJavaThread([] {
    HObject *toolkit = vm::new_object("velk/awt/oryn/MToolkit");
    // The caller gets 0 as the result, and only the pending exception tells it apart from a real
    // answer.
    EXPECT_EQ(vm::call(toolkit, "getScreenWidth", "()I").as_int(), 0);
    auto e = vm::pending_exception();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->class_name, "java/lang/InternalError");
    EXPECT_FALSE(e->message.has_value());
    vm::clear_exception();

    HObject *peer = vm::new_object("velk/awt/oryn/MComponentPeer");
    vm::call(peer, "nextFocus", "()V");
    // With no exception pending, value_or supplies an empty record, so the check fails on the
    // class name instead of reading an empty optional.
    EXPECT_EQ(vm::pending_exception().value_or(vm::PendingException{}).class_name, "java/lang/InternalError");
    vm::clear_exception();
  });
  EXPECT_TRUE(capture.contains("velk_awt_oryn_MToolkit_getScreenWidth(self=0x")) << capture.text();
  EXPECT_TRUE(capture.contains("< velk_awt_oryn_MToolkit_getScreenWidth rsn=1:reply=0"));
  EXPECT_FALSE(capture.contains("Ivelk_awt_oryn_MComponentPeer_nextFocus"));
}

TEST_F(BeforeToolkit, AThreadRecordHoldsItsOwnSemaphoreAnchorBlockAndQueue) {
  Capture capture(AWT_MASK_SERVICE);
  runOnJavaThread([] {
    PTIB ptib = nullptr;
    PPIB ppib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&ptib, &ppib), NO_ERROR);
    // Ids 0 to 3 are the valid ones, with the thread's own id at 0. Id 4 is the first invalid one:
    // it yields 0 and a trace line.
    EXPECT_EQ(threadGetValue(0), ptib->tib_ultid);
    const ULONG sem = threadGetValue(1);
    EXPECT_NE(sem, 0u);
    EXPECT_NE(threadGetValue(2), 0u);
    EXPECT_NE(threadGetValue(3), 0u);
    EXPECT_EQ(threadGetValue(1), sem);  // made once
    // Created posted: a wait returns at once.
    EXPECT_EQ(DosWaitEventSem(sem, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(threadGetValue(4), 0u);
  });
  EXPECT_EQ(capture.count("threadAllocStore"), 2u) << capture.text();  // entry and exit, once
  EXPECT_TRUE(capture.contains("Invalid id value"));
}

TEST_F(BeforeToolkit, AnInvalidIdOnAThreadWithoutRecordFirstMakesTheRecord) {
  Capture capture(AWT_MASK_SERVICE);
  runOnJavaThread([] { EXPECT_EQ(threadGetValue(4), 0u); });
  // The record is made before the id is looked at, so even a bad id causes the allocation.
  EXPECT_EQ(capture.entries(), (std::vector<std::string>{"threadGetValue", "threadAllocStore"}));
  EXPECT_TRUE(capture.contains("Invalid id value"));
  EXPECT_TRUE(capture.contains("rsn=1:rc=0"));
}

TEST_F(BeforeToolkit, NoMemoryForTheRecordLeavesOutOfMemoryPendingAndNoRecord) {
  Capture capture(AWT_MASK_SERVICE);
  runOnJavaThread([] {
    // Makes the next allocation fail, and only that one, so the last call below succeeds on the
    // same thread.
    awtAllocFailAt(1);
    EXPECT_EQ(threadGetValue(2), 0u);
    auto e = vm::pending_exception();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->class_name, "java/lang/OutOfMemoryError");
    vm::clear_exception();
    EXPECT_NE(threadGetValue(2), 0u);  // a later call makes the record
  });
  EXPECT_TRUE(capture.contains("*Exception*: java/lang/OutOfMemoryError")) << capture.text();
}

TEST_F(BeforeToolkit, RecordPartsThatCannotBeMadeAreReportedAndLeftEmpty) {
  runOnJavaThread([] {
    // Only the semaphore fails. The record itself is still made, id 1 reads as 0 and the queue is
    // there as usual.
    oryn::fault::fail_next("DosCreateEventSem", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(threadGetValue(1), 0u);
    EXPECT_NE(threadGetValue(3), 0u);
  });
  // One beep stands for one reported error, so reading the queue afterwards reported nothing more.
  EXPECT_EQ(oryn::test::beeps().size(), 1u);
}

TEST_F(BeforeToolkit, WaitingForTheServerEndsWhenTheSemaphoreIsPosted) {
  HEV sem = NULLHANDLE;
  ASSERT_EQ(DosCreateEventSem(nullptr, &sem, 0, FALSE), NO_ERROR);
  // The semaphore is created unposted and stays posted once posted, so the wait ends whether the
  // poster runs before or after it begins.
  vm::Thread poster = vm::Thread::start("poster", [sem] { DosPostEventSem(sem); });
  EXPECT_EQ(WaitForServer(sem), NO_ERROR);
  ASSERT_TRUE(poster.wait_until_finished(std::chrono::seconds(10)));
  DosCloseEventSem(sem);
}

TEST_F(BeforeToolkit, AWaitingThreadAskedToSuspendIsHandedToTheVM) {
  HEV sem = NULLHANDLE;
  ASSERT_EQ(DosCreateEventSem(nullptr, &sem, 0, FALSE), NO_ERROR);
  // Starts with a value the wait is not expected to return, so a result that was never stored
  // fails the check at the end.
  std::atomic<APIRET> result{ERROR_TIMEOUT};
  vm::Thread waiter = vm::Thread::start("waiter", [sem, &result] { result = WaitForServer(sem); });
  waiter.request_suspend();
  // Has a value only if the waiter was really suspended within the time, although it is blocked on
  // a semaphore nobody has posted yet.
  const std::optional<std::chrono::nanoseconds> latency =
      waiter.wait_until_suspended(std::chrono::seconds(10));
  ASSERT_TRUE(latency.has_value());
  RecordProperty("suspension_latency_us", std::to_string(latency->count() / 1000));
  // Posted while the waiter is suspended. The post is not lost, so after resume() the wait ends
  // with NO_ERROR.
  DosPostEventSem(sem);
  waiter.resume();
  ASSERT_TRUE(waiter.wait_until_finished(std::chrono::seconds(10)));
  EXPECT_EQ(result.load(), NO_ERROR);
  // Closed only after the waiter has finished, since it uses the semaphore until then.
  DosCloseEventSem(sem);
}

TEST_F(BeforeToolkit, ANonQNProcessGetsMessageOneOfTheMessageFile) {
  oryn::test::PutMessageCapture out;
  oryn::test::set_process_type(2);
  CheckProcessType();
  EXPECT_EQ(out.text(2), std::string("\n") + kNotQNMessage + "\n");
  // Emptied, so that the second check sees only what the second call printed.
  out.clear();
  oryn::test::set_process_type(PT_QN);
  CheckProcessType();
  EXPECT_EQ(out.text(2), "");
}

TEST_F(BeforeToolkit, AMessageThatCannotBeReadIsReportedAndNothingPrinted) {
  oryn::test::PutMessageCapture out;
  oryn::test::set_process_type(2);
  // The process type calls for the message, but reading it fails: one beep reports that and the
  // output stays empty.
  oryn::fault::fail_next("DosGetMessage", ERROR_FILE_NOT_FOUND);
  CheckProcessType();
  EXPECT_EQ(out.text(2), "");
  EXPECT_EQ(oryn::test::beeps().size(), 1u);
}

TEST_F(BeforeToolkit, TheExitRoutineWithoutServerDoesNothing) {
  // SetUp has made sure that WServer is null here. No beep means that no failing system call was
  // reported.
  exitRoutine();
  EXPECT_TRUE(oryn::test::beeps().empty());
}

}  // namespace
