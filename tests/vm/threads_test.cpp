// Java threads: environments, records, suspension through sysThreadCheck.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "oryn/oryn.h"
#include "support.hpp"

namespace {

using namespace std::chrono_literals;

TEST(Threads, TheThreadThatStartedTheVmIsAJavaThread) {
  ASSERT_NE(sysThreadSelf(), nullptr);
  EXPECT_EQ(sysThreadSelf()->reqSuspend, 0);
  EXPECT_EQ(vm::Thread::current().name(), "main");
  EXPECT_EQ(vm::Thread::current().sys(), sysThreadSelf());
  EXPECT_EQ(vm::Thread::current().env(), EE());
}

TEST(Threads, AThreadUnknownToTheVmHasNoRecordButAnEnvironment) {
  sys_thread_t *self = nullptr;
  ExecEnv *ee = nullptr;
  std::string seen;
  // A plain std::thread, not started through the VM. Its findings go into locals that are checked
  // after the join, when the thread can no longer write them.
  std::thread stranger([&] {
    self = sysThreadSelf();
    ee = EE();
    // Given a null environment, the exception lands in that of the calling thread, as the next
    // line reads back. The main thread's own stays clear, which the last check confirms.
    SignalError(nullptr, "java/lang/InternalError", nullptr);
    seen = vm_test::pending_class();
    sysThreadCheck(self);  // null: returns
  });
  stranger.join();
  EXPECT_EQ(self, nullptr);
  EXPECT_NE(ee, nullptr);
  EXPECT_NE(ee, EE());
  EXPECT_EQ(seen, "java/lang/InternalError");
  EXPECT_FALSE(exceptionOccurred(EE()));
}

TEST(Threads, StartedThreadsAreJavaThreadsOfTheirOwn) {
  sys_thread_t *self = nullptr;
  ExecEnv *ee = nullptr;
  std::string name;
  vm::Thread t = vm::Thread::start("worker", [&] {
    self = sysThreadSelf();
    ee = EE();
    name = vm::Thread::current().name();
  });
  // The body writes to locals of this test by reference, so it must have ended before they are
  // read.
  ASSERT_TRUE(t.wait_until_finished(10s));
  EXPECT_TRUE(t.finished());
  EXPECT_EQ(self, t.sys());
  EXPECT_NE(self, sysThreadSelf());
  EXPECT_EQ(ee, t.env());
  EXPECT_NE(ee, EE());
  EXPECT_EQ(name, "worker");
}

TEST(Threads, SuspendedThreadBlocksInSysThreadCheckUntilResumed) {
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  vm::Thread t = vm::Thread::start("looper", [&] {
    sys_thread_t *self = sysThreadSelf();
    while (!stop) {
      ++rounds;
      // A request alone does not stop the thread; it stops here, when it next asks. A body that
      // never came by this check would never count as suspended.
      if (sysThreadSuspendRequested(self) != 0) sysThreadCheck(self);
      std::this_thread::yield();
    }
  });
  sysThreadCheck(sysThreadSelf());  // nothing requested: returns at once
  t.request_suspend();
  EXPECT_NE(t.sys()->reqSuspend, 0);
  ASSERT_TRUE(t.wait_until_suspended(10s));
  EXPECT_TRUE(t.suspended());
  // Read only once the thread is known to sit in sysThreadCheck. The counter goes up before the
  // check in each round, so it cannot move until the resume.
  const int frozen = rounds;
  EXPECT_TRUE(t.suspended());
  EXPECT_EQ(rounds, frozen);
  t.resume();
  EXPECT_EQ(t.sys()->reqSuspend, 0);
  while (rounds == frozen) std::this_thread::yield();  // runs again
  // Set after the resume, because a suspended thread would not look at it. The thread must then
  // finish before the locals it refers to go away.
  stop = true;
  ASSERT_TRUE(t.wait_until_finished(10s));
  EXPECT_FALSE(t.suspended());
}

TEST(Threads, AThreadWaitingInSlicesReachesTheCheckWithinItsSlice) {
  // Waits as the library waits for its server: 51 ms slices, with a look
  // at the suspension request after each.
  HEV sem = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &sem, 0, FALSE), NO_ERROR);
  vm::Thread t = vm::Thread::start("waiter", [sem] {
    sys_thread_t *self = sysThreadSelf();
    // The semaphore starts unposted, so each wait times out after 51 ms and the loop goes on. The
    // first result other than a timeout, here from the post, ends it.
    while (DosWaitEventSem(sem, 51) == ERROR_TIMEOUT)
      if (sysThreadSuspendRequested(self) != 0) sysThreadCheck(self);
  });
  t.request_suspend();
  const auto latency = t.wait_until_suspended(10s);
  ASSERT_TRUE(latency);
  // Measured by the VM from the request to the arrival: one slice, and a
  // little for the scheduler of a loaded machine.
  EXPECT_LE(*latency, 51ms + 150ms)
      << std::chrono::duration_cast<std::chrono::milliseconds>(*latency).count();
  t.resume();
  // The resumed thread may go back to its wait, and the post is what ends that. The handle is
  // closed only after the thread has finished using it.
  DosPostEventSem(sem);
  ASSERT_TRUE(t.wait_until_finished(10s));
  DosCloseEventSem(sem);
}

TEST(Threads, AnExceptionLeftByAThreadBodyIsDescribed) {
  testing::internal::CaptureStderr();
  vm::Thread t =
      vm::Thread::start("careless", [] { vm::throw_exception("java/lang/InternalError", "left"); });
  // The description is written by the ending thread, so the captured text is read only after it
  // has finished. The class name appears there with dots instead of slashes.
  ASSERT_TRUE(t.wait_until_finished(10s));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Exception in thread \"careless\" java.lang.InternalError: left"),
            std::string::npos);
}

TEST(Threads, JavaLangThreadRunsRunOnANewThread) {
  // Static because the method body belongs to the class, which outlives this test; a repeated run
  // finds the same class and its first body again.
  static std::atomic<HObject *> ranOn{nullptr};
  vm_test::define_once(
      vm::ClassBuilder("vmtest/Worker")
          .extends("java/lang/Thread")
          .constructor("(Ljava/lang/String;)V",
                       [](vm::Call &c) { c.call_super("<init>", "(Ljava/lang/String;)V", c.ref_arg(0)); })
          .method("run", "()V", [](vm::Call &c) {
            ranOn = vm::call_static("java/lang/Thread", "currentThread", "()Ljava/lang/Thread;").as_ref();
            vm::Synchronized lock(c.self());
            // The priority serves as the signal that run has got this far. It is set after ranOn,
            // so whoever sees 9 also sees the recorded thread.
            vm::set_int(c.self(), "priority", 9);
            lock.notify_all();
          }));
  HObject *worker = vm::construct("vmtest/Worker", "(Ljava/lang/String;)V", vm::make_string("w1"));
  ASSERT_NE(worker, nullptr);
  {
    // Taken before the start, so run cannot set the priority and notify until the wait below
    // releases the monitor, and the wakeup cannot be missed. The loop looks at the field again
    // after each wakeup.
    vm::Synchronized lock(worker);
    vm::call(worker, "start", "()V");
    while (vm::get_int(worker, "priority") != 9) lock.wait();
  }
  EXPECT_EQ(ranOn.load(), worker);
  // The same object cannot be started twice; the second call raises an exception.
  vm::call(worker, "start", "()V");
  EXPECT_EQ(vm_test::pending_class(), "java/lang/IllegalThreadStateException");
  vm::clear_exception();

  HObject *main = vm::call_static("java/lang/Thread", "currentThread", "()Ljava/lang/Thread;").as_ref();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(vm::to_std_string(vm::call(main, "getName", "()Ljava/lang/String;").as_ref()), "main");
  // Asking again gives the same object, not a new one for each call.
  EXPECT_EQ(vm::call_static("java/lang/Thread", "currentThread", "()Ljava/lang/Thread;").as_ref(), main);
}

}  // namespace
