/*
 * Builds the toolkit once per process and lets a test wait for the callback queue. The wait works
 * with a fence: a numbered request is queued as a callback on a component, its peer counts the
 * arrival, and the waiter sleeps until the count reaches its number. Settling alternates that wait
 * with one for the QN queues, since either can cause work in the other.
 */
#include "kovaw_test/toolkit.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "qn/qn_test.h"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt_event.h"

namespace kovaw_test {

HObject *toolkitOnManualClock(const std::function<void()> &defineClasses) {
  static HObject *tk = [&] {
    qn::clock::set_manual(100000);
    if (defineClasses) defineClasses();
    HObject *t = vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
    EXPECT_FALSE(vm::exception_pending());
    return t;
  }();
  return tk;
}

namespace {

constexpr const char *kFencePeerClass = "kovawTest/FencePeer";

std::mutex fenceMutex;
std::condition_variable fenceChanged;
uint64_t fencesAsked = 0;
uint64_t fencesDone = 0;

// A component whose peer's fence()V counts the calls that reached it.
HObject *fenceTarget() {
  static HObject *target = [] {
    vm::ClassBuilder fence(kFencePeerClass);
    fence.extends("velk/awt/oryn/MComponentPeer")
        .constructor("()V", [](vm::Call &) {})
        .method("fence", "()V", [](vm::Call &) {
          {
            std::lock_guard lock(fenceMutex);
            ++fencesDone;
          }
          fenceChanged.notify_all();
        });
    EXPECT_NE(fence.define(), nullptr);
    HObject *t = vm::construct("java/awt/Component", "()V");
    HObject *peer = vm::construct(kFencePeerClass, "()V");
    vm::set_ref(peer, "target", t);
    // Component and peer refer to each other: the callback is queued for the component, and the
    // method that counts is the peer's.
    vm::set_ref(t, "peer", peer);
    return t;
  }();
  return target;
}

}  // namespace

void waitForCallbacks() {
  HObject *target = fenceTarget();
  uint64_t wanted;
  {
    std::lock_guard lock(fenceMutex);
    wanted = ++fencesAsked;
  }
  ASSERT_TRUE(QueueCallBack(target, "fence", "()V", 0, nullptr));
  std::unique_lock lock(fenceMutex);
  // At least, not equal: when two threads wait, the count may already have passed this one's
  // number.
  ASSERT_TRUE(fenceChanged.wait_for(lock, std::chrono::seconds(30), [&] { return fencesDone >= wanted; }))
      << "the callback queue did not drain";
}

void settle(const LineLog &log) {
  // No log has this size, so the first round runs. If it takes the log from 3 lines to 5, a second
  // follows, and the loop ends when that leaves 5.
  size_t before = SIZE_MAX;
  for (int round = 0; round < 8 && log.size() != before; ++round) {
    before = log.size();
    ASSERT_TRUE(qn::test::wait_all_idle()) << "the QN queues did not become idle";
    waitForCallbacks();
  }
}

}  // namespace kovaw_test
