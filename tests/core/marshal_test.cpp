// Marshalled natives with the toolkit up: requests from many threads, a
// request made on the server thread itself, a full server queue, exceptions
// named by the server, threads that cannot wait, and suspension while
// waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core_support.hpp"
#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "qn/qn.h"
#include "qn/qn_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_requests.h"

namespace {

using core_test::runOnJavaThread;
using kovaz::test::Capture;

// The server side of nextFocus traces its entry under this name, so counting it tells how often a
// request was really carried out.
constexpr const char *kNextFocusI = "Ivelk_awt_oryn_MComponentPeer_nextFocus";

class Marshal : public testing::Test {
 protected:
  // The toolkit is shared by the tests and started by the first one that needs it. A failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    toolkit = core_test::toolkitUp();
    ASSERT_NE(toolkit, nullptr);
    ASSERT_NE(WServer, nullptr);
    ASSERT_NE(WServer->hwndObject, NULLHANDLE);
    peer = vm::new_object("velk/awt/oryn/MComponentPeer");
    oryn::test::clear_beeps();
  }
  void TearDown() override {
    oryn::fault::clear();
    // A hook left in place would answer the requests of the next test.
    core_test::setObjectHook(nullptr);
  }

  static size_t countEntries(const Capture &c, const std::string &function) {
    size_t n = 0;
    // Each comparison adds 0 or 1.
    for (const std::string &e : c.entries()) n += e == function;
    return n;
  }

  // Keeps the server thread inside a message, waiting on the toolkit's
  // monitor (which lets other threads take the server lock), until
  // releaseServer().
  void holdServer() {
    std::mutex m;
    std::condition_variable cv;
    bool inside = false;
    HObject *tk = toolkit;
    // The lambda goes on after holdServer has returned. The three locals are used by reference
    // only before its wait, and the toolkit pointer is copied.
    core_test::startOnServerThread([tk, &m, &cv, &inside] {
      vm::Synchronized lock(tk);
      {
        std::lock_guard g(m);
        inside = true;
        cv.notify_all();
      }
      lock.wait();
    });
    std::unique_lock g(m);
    ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(10), [&] { return inside; }));
    g.unlock();
    // The flag is set while the server thread still owns the monitor, so it comes too early by
    // itself. Getting the monitor here proves that the server has let go of it in wait().
    vm::Synchronized waitsNow(toolkit);  // granted only once the server waits
  }
  void releaseServer() {
    // The monitor must be owned to notify. The server thread goes on once this lock is given up at
    // the end of the function.
    vm::Synchronized lock(toolkit);
    lock.notify_all();
  }

  int expectedWidth() const { return qn::config::current().width; }

  HObject *toolkit = nullptr;
  HObject *peer = nullptr;
};

TEST_F(Marshal, RequestsFromManyThreadsAtOnceAreAllAnswered) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 50;
  Capture capture(AWT_MASK_NATIVE);
  std::atomic<int> wrong{0};
  std::vector<vm::Thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.push_back(vm::Thread::start("caller", [this, &wrong] {
      for (int i = 0; i < kCalls; ++i) {
        // The two calls cover a request without a result and one with a result, which must come
        // back to the thread that asked.
        vm::call(peer, "nextFocus", "()V");
        if (vm::call(toolkit, "getScreenWidth", "()I").as_int() != expectedWidth()) ++wrong;
        if (vm::exception_pending()) ++wrong;
      }
    }));
  for (vm::Thread &t : threads) ASSERT_TRUE(t.wait_until_finished(std::chrono::seconds(60)));
  EXPECT_EQ(wrong.load(), 0);
  // 8 threads with 50 calls each make 400 entries for each function, so no request was lost and
  // none was run twice.
  EXPECT_EQ(countEntries(capture, kNextFocusI), size_t{kThreads * kCalls});
  EXPECT_EQ(countEntries(capture, "Ivelk_awt_oryn_MToolkit_getScreenWidth"), size_t{kThreads * kCalls});
  for (const kovaz::test::Record &r : capture.records())
    if (r.kind == ERZ_KIND_ENTRY && r.a.rfind("Ivelk_", 0) == 0) {
      ASSERT_EQ(r.thread, WServer->tid);
    }
  EXPECT_FALSE(capture.contains("WinPostMsg (Sync) failure"));
}

TEST_F(Marshal, ARequestMadeOnTheServerThreadRunsAtOnce) {
  Capture capture(AWT_MASK_NATIVE);
  int width = 0;
  // Starts as true, so that false at the end shows that the code really ran and found nothing
  // pending.
  bool pending = true;
  ULONG serverTid = 0;
  core_test::runOnServerThread([&] {
    serverTid = threadGetValue(0);
    // With no semaphore here, a request that was posted and waited for could not be answered; it
    // has to be carried out directly.
    EXPECT_EQ(threadGetValue(1), 0u);  // no semaphore on the server thread
    width = vm::call(toolkit, "getScreenWidth", "()I").as_int();
    vm::call(peer, "nextFocus", "()V");
    pending = vm::exception_pending();
  });
  EXPECT_EQ(serverTid, WServer->tid);
  EXPECT_EQ(width, expectedWidth());
  EXPECT_FALSE(pending);
  EXPECT_EQ(countEntries(capture, kNextFocusI), 1u);
  // Every record must come from the server thread, which shows that the request was not passed to
  // another thread.
  for (const kovaz::test::Record &r : capture.records()) EXPECT_EQ(r.thread, WServer->tid) << r.line();
}

TEST_F(Marshal, OnTheServerThreadTheLockIsEnteredOnlyOnce) {
  // The odd start value 9 makes sure that the 0 checked below came from EnterServer.
  ULONG token = 9, entered = 0, after = 0;
  core_test::runOnServerThread([&] {
    // The dispatch of the message has already entered the lock, so the count is 1 before the test
    // does anything.
    entered = serverEntered;
    token = EnterServer();
    // A token of 0 says that this EnterServer did not take the lock, so the matching exit must
    // leave the count at 1.
    ExitServer(token);
    after = serverEntered;
  });
  EXPECT_EQ(entered, 1u);
  EXPECT_EQ(token, 0u);
  EXPECT_EQ(after, 1u);
}

TEST_F(Marshal, AFullServerQueueMakesThePostFailAndRetry) {
  Capture capture(AWT_MASK_NATIVE);
  // While the server thread waits inside a message it takes nothing from its queue, so the posts
  // that follow can fill it.
  holdServer();
  int posted = 0;
  while (WinPostMsg(WServer->hwndObject, WM_USER + 501, nullptr, nullptr)) ++posted;
  // The number posted is how many messages fitted in; the bound shows that the queue is a small
  // one.
  EXPECT_LE(posted, 25);
  // The first retry's sleep fails: reported under the generated module.
  oryn::fault::fail_next("DosSleep", ERROR_INTERRUPT);
  // The native runs on its own thread, because it does not return before the server is released.
  vm::Thread caller = vm::Thread::start("caller", [this] { vm::call(peer, "nextFocus", "()V"); });
  ASSERT_TRUE(capture.wait_for("WinPostMsg (Sync) failure: velk_awt_oryn_MComponentPeer_nextFocus"));
  ASSERT_TRUE(capture.wait_for("*Error* File:awt_marshal Line:"));
  // The failed sleep sends the caller straight into a second try, which
  // the still full queue refuses too.
  ASSERT_TRUE(capture.wait_for("WinPostMsg (Sync) failure: velk_awt_oryn_MComponentPeer_nextFocus",
                               std::chrono::seconds(10), 2));
  // A refused post must not end the call; the caller keeps trying until there is room.
  EXPECT_FALSE(caller.finished());
  releaseServer();
  ASSERT_TRUE(caller.wait_until_finished(std::chrono::seconds(30)));
  // Several posts were refused, but the request that got through was carried out once.
  EXPECT_EQ(countEntries(capture, kNextFocusI), 1u);
  EXPECT_GE(capture.count("WinPostMsg (Sync) failure: velk_awt_oryn_MComponentPeer_nextFocus"), 2u);
}

TEST_F(Marshal, AnExceptionNamedInTheBlockIsRaisedOnTheCallerWithTheResult) {
  // The hook stands in for the server: it fills in the block and posts the semaphore whose handle
  // came in mp2. Without that post the caller would go on waiting. Answering true keeps
  // ObjectWndProc from handling the request as well.
  core_test::setObjectHook([](ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != AWT_REQUEST_velk_awt_oryn_MToolkit_getScreenWidth) return false;
    auto *block = static_cast<Dvelk_awt_oryn_MToolkit_getScreenWidth *>(mp1);
    // A reply is set along with the exception to show that the caller gets both.
    block->reply = 77;
    block->exception = "java/lang/IllegalArgumentException";
    DosPostEventSem(static_cast<HEV>(ULONGFROMMP(mp2)));
    return true;
  });
  Capture capture(AWT_MASK_NATIVE);
  runOnJavaThread([this] {
    // A pending exception belongs to one thread, so it is checked here on the calling thread and
    // not after the thread has ended.
    EXPECT_EQ(vm::call(toolkit, "getScreenWidth", "()I").as_int(), 77);
    auto e = vm::pending_exception();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->class_name, "java/lang/IllegalArgumentException");
    // The block names just the class, so the exception has no message text.
    EXPECT_FALSE(e->message.has_value());
    vm::clear_exception();
  });
  const std::vector<std::string> m = capture.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "java/lang/IllegalArgumentException"), m.end()) << capture.text();
  EXPECT_TRUE(capture.contains("rsn=1:reply=77"));
}

TEST_F(Marshal, AThreadWithoutSemaphoreRaisesInternalErrorAndSendsNothing) {
  Capture capture(AWT_MASK_NATIVE);
  runOnJavaThread([this] {
    // The fault works because this thread is new: its semaphore is made on its first request.
    oryn::fault::fail_next("DosCreateEventSem", ERROR_NOT_ENOUGH_MEMORY);
    vm::call(peer, "nextFocus", "()V");
    // When nothing is pending, value_or supplies an empty exception, so the comparison fails
    // cleanly.
    EXPECT_EQ(vm::pending_exception().value_or(vm::PendingException{}).class_name, "java/lang/InternalError");
  });
  EXPECT_TRUE(capture.contains("No event semaphore for this thread: request not sent")) << capture.text();
  EXPECT_EQ(countEntries(capture, kNextFocusI), 0u);
}

TEST_F(Marshal, AThreadWithoutRecordKeepsItsOutOfMemoryErrorAndSendsNothing) {
  Capture capture(AWT_MASK_NATIVE);
  runOnJavaThread([this] {
    // The first allocation on this new thread is its record, which fails here.
    awtAllocFailAt(1);
    vm::call(peer, "nextFocus", "()V");
    EXPECT_EQ(vm::pending_exception().value_or(vm::PendingException{}).class_name,
              "java/lang/OutOfMemoryError");
    vm::clear_exception();
    // The failure is not remembered: the same thread succeeds on its next call, and that call is
    // the single entry counted below.
    vm::call(peer, "nextFocus", "()V");  // the record is made now
    EXPECT_FALSE(vm::exception_pending());
  });
  EXPECT_EQ(countEntries(capture, kNextFocusI), 1u);
}

// The callback thread's timer thread resets and waits on its own semaphore
// five times a second, and a fault hits whichever thread calls next: a try
// whose fault the timer thread took is made again.
constexpr int kFaultTries = 20;

TEST_F(Marshal, ASemaphoreThatCannotBeResetIsNotWaitedOn) {
  bool hit = false;
  for (int i = 0; i < kFaultTries && !hit; ++i) {
    Capture capture(AWT_MASK_NATIVE);
    bool internalError = false;
    runOnJavaThread([this, &internalError] {
      // This call makes the semaphore, so the fault below meets a thread that is already set up.
      vm::call(toolkit, "getScreenWidth", "()I");  // the thread's record exists now
      oryn::fault::fail_next("DosResetEventSem", ERROR_INVALID_HANDLE);
      vm::call(peer, "nextFocus", "()V");
      internalError =
          vm::pending_exception().value_or(vm::PendingException{}).class_name == "java/lang/InternalError";
    });
    // Removes a fault that nobody took before the outcome is judged or the next try begins.
    oryn::fault::clear();
    // The error line names the marshalling code only if the fault hit the caller. Otherwise the
    // timer thread took it, and the try proves nothing.
    hit = capture.contains("*Error* File:awt_marshal Line:");
    if (hit) {
      EXPECT_TRUE(internalError);
      // A semaphore that is still posted would end the wait too early, so the request must not be
      // sent at all.
      EXPECT_EQ(countEntries(capture, kNextFocusI), 0u);
    }
  }
  EXPECT_TRUE(hit);
}

TEST_F(Marshal, AFailedWaitIsReportedAndWaitedAgain) {
  bool hit = false;
  for (int i = 0; i < kFaultTries && !hit; ++i) {
    Capture capture(AWT_MASK_NATIVE);
    runOnJavaThread([this] {
      vm::call(toolkit, "getScreenWidth", "()I");
      oryn::fault::fail_next("DosWaitEventSem", ERROR_INVALID_HANDLE);
      // The right width shows that the caller waited again and did not read the reply early. This
      // holds also when the timer thread took the fault, so it is checked in every try.
      EXPECT_EQ(vm::call(toolkit, "getScreenWidth", "()I").as_int(), expectedWidth());
      EXPECT_FALSE(vm::exception_pending());
    });
    oryn::fault::clear();
    hit = capture.contains("*Error* File:awt_marshal Line:");
  }
  EXPECT_TRUE(hit);
}

// The method is static, so there is no object to pass and the trace shows a null self.
TEST_F(Marshal, MakeColorModelHasNoSelfAndAnswersNull) {
  Capture capture(AWT_MASK_NATIVE);
  runOnJavaThread([] {
    EXPECT_EQ(
        vm::call_static("velk/awt/oryn/MToolkit", "makeColorModel", "()Ljava/awt/image/ColorModel;").as_ref(),
        nullptr);
    EXPECT_FALSE(vm::exception_pending());
  });
  EXPECT_EQ(countEntries(capture, "Ivelk_awt_oryn_MToolkit_makeColorModel"), 1u);
  EXPECT_TRUE(capture.contains("velk_awt_oryn_MToolkit_makeColorModel(self=(nil))")) << capture.text();
}

TEST_F(Marshal, AWaitingCallerAskedToSuspendIsHandedToTheVM) {
  // With the server held, the request stays unanswered and the caller is still waiting when it is
  // asked to suspend.
  holdServer();
  vm::Thread caller = vm::Thread::start("caller", [this] { vm::call(peer, "nextFocus", "()V"); });
  caller.request_suspend();
  const auto latency = caller.wait_until_suspended(std::chrono::seconds(10));
  EXPECT_TRUE(latency.has_value());
  // The count is divided by 1000 to give the microseconds named in the property, so 2500000 is
  // recorded as 2500.
  if (latency) RecordProperty("suspension_latency_us", std::to_string(latency->count() / 1000));
  // The caller must be resumed as well as answered; while suspended it could not finish even after
  // the server replied.
  caller.resume();
  releaseServer();
  ASSERT_TRUE(caller.wait_until_finished(std::chrono::seconds(30)));
}

TEST_F(Marshal, EntryTracesShowEveryArgument) {
  Capture capture(AWT_MASK_NATIVE);
  runOnJavaThread([this] { vm::call(peer, "nextFocus", "()V"); });
  char expected[64];
  std::snprintf(expected, sizeof expected, "velk_awt_oryn_MComponentPeer_nextFocus(self=%p) awt_if_fncs",
                static_cast<void *>(peer));
  EXPECT_TRUE(capture.contains(expected)) << capture.text();
  // nextFocus has no result, so its exit record ends right after the colon.
  EXPECT_TRUE(capture.contains("< velk_awt_oryn_MComponentPeer_nextFocus rsn=1:"));
}

}  // namespace
