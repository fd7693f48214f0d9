// Monitors: re-entrant ownership, wait and notify across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support.hpp"

namespace {

using namespace std::chrono_literals;

HObject *newKey() { return vm::new_object("java/lang/Object"); }

TEST(Monitors, ReenteredMonitorIsHeldUntilTheLastExit) {
  HObject *key = newKey();
  std::atomic<bool> trying{false};
  bool ownerDone = false;  // written under the monitor
  bool sawOwnerDone = false;

  monitorEnter(key);
  monitorEnter(key);
  monitorExit(key);  // still held once
  std::thread other([&] {
    trying = true;
    monitorEnter(key);
    sawOwnerDone = ownerDone;
    monitorExit(key);
  });
  while (!trying) std::this_thread::yield();
  ownerDone = true;
  monitorExit(key);
  other.join();
  EXPECT_TRUE(sawOwnerDone);
  EXPECT_FALSE(exceptionOccurred(EE()));
}

TEST(Monitors, WaitAndNotifyAcrossThreads) {
  HObject *key = newKey();
  bool ready = false, notified = false;  // under the monitor
  std::thread waiter([&] {
    vm::Synchronized lock(key);
    ready = true;
    lock.notify_all();
    while (!notified) lock.wait();
  });
  {
    vm::Synchronized lock(key);
    while (!ready) lock.wait();
    notified = true;
    lock.notify();
  }
  waiter.join();
  EXPECT_TRUE(notified);
}

TEST(Monitors, WaitReleasesEveryLevelAndTakesThemBack) {
  HObject *key = newKey();
  bool poked = false;
  monitorEnter(key);
  monitorEnter(key);
  std::thread poker([&] {
    vm::Synchronized lock(key);  // only possible while the owner waits
    poked = true;
    lock.notify_all();
  });
  while (!poked) monitorWait(key, 10000);
  EXPECT_TRUE(poked);
  monitorExit(key);
  // Still held at the first level: an exit by a stranger is refused.
  std::thread stranger([&] {
    monitorExit(key);
    EXPECT_EQ(vm_test::pending_class(), "java/lang/IllegalMonitorStateException");
  });
  stranger.join();
  monitorExit(key);
  poker.join();
  EXPECT_FALSE(exceptionOccurred(EE()));
}

TEST(Monitors, WaitWithATimeLimitReturnsWithoutNotification) {
  HObject *key = newKey();
  vm::Synchronized lock(key);
  lock.wait(1ms);
  lock.wait(0ms);
  EXPECT_FALSE(exceptionOccurred(EE()));
}

TEST(Monitors, NotifyWakesAWaiterNotifyAllWakesEvery) {
  // Each waiter waits once: the VM's waits do not wake without a notify.
  HObject *key = newKey();
  int waiting = 0, woken = 0;  // under the monitor
  constexpr int kWaiters = 3;
  std::vector<std::thread> waiters;
  for (int k = 0; k < kWaiters; ++k)
    waiters.emplace_back([&] {
      vm::Synchronized lock(key);
      ++waiting;
      lock.wait();
      ++woken;
    });
  {
    vm::Synchronized lock(key);
    // Once all have counted themselves, all wait: each count was made under
    // the monitor, which only a wait gives back.
    while (waiting < kWaiters) lock.wait(1ms);
    lock.notify();
    while (woken < 1) lock.wait(1ms);
    lock.notify_all();
    while (woken < kWaiters) lock.wait(1ms);
    EXPECT_EQ(woken, kWaiters);
  }
  for (auto &t : waiters) t.join();
}

TEST(Monitors, MisuseRaisesWithoutBlocking) {
  HObject *key = newKey();
  const struct {
    const char *why;
    void (*op)(HObject *);
  } cases[] = {
      {"exit", monitorExit},
      {"notify", monitorNotify},
      {"notifyAll", monitorNotifyAll},
      {"wait", [](HObject *k) { monitorWait(k, 1); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    c.op(key);
    EXPECT_EQ(vm_test::pending_class(), "java/lang/IllegalMonitorStateException");
    exceptionClear(EE());
    c.op(nullptr);
    EXPECT_EQ(vm_test::pending_class(), "java/lang/NullPointerException");
    exceptionClear(EE());
  }
}

TEST(Monitors, JavaCodeSynchronisesOnTheSameMonitor) {
  // Object.wait/notify of the Java side are this monitor's.
  HObject *key = newKey();
  bool ready = false;
  std::thread t([&] {
    vm::Synchronized lock(key);
    ready = true;
    vm::call(key, "notifyAll", "()V");
  });
  monitorEnter(key);
  while (!ready) vm::call(key, "wait", "(J)V", vm::JLong{10000});
  monitorExit(key);
  t.join();
  EXPECT_FALSE(exceptionOccurred(EE()));
}

}  // namespace
