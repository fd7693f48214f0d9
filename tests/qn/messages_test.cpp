// Anchor blocks, queues, posting and sending within and across threads,
// nested loops and timers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "oryn/fault.h"

#include "support.h"

namespace qntest {
namespace {

using MessagesTest = QnTest;

TEST_F(MessagesTest, QueueCodePageDefaultsTo850AndCanBeChanged) {
  UiThread ui;
  // The queue is asked by handle from the test thread, not from the thread that owns it, so these
  // calls work across threads.
  EXPECT_EQ(WinQueryCp(ui.hmq()), 850u);
  EXPECT_TRUE(WinSetCp(ui.hmq(), 1004));
  EXPECT_EQ(WinQueryCp(ui.hmq()), 1004u);
  // A code page that is not supported is refused and leaves an error, which is read straight after
  // the failing call on the same thread.
  EXPECT_FALSE(WinSetCp(ui.hmq(), 1252));
  EXPECT_EQ(WinGetLastError(0), QNERR_CODEPAGE_NOT_SUPPORTED);
}

TEST_F(MessagesTest, ConfiguredCodePageAppliesToNewQueues) {
  auto cfg = defaultConfig();
  cfg.codePage = 437;
  // The desktop must be reset before UiThread makes its queue, because a queue takes its starting
  // code page from the configuration in force at that moment.
  ASSERT_TRUE(qn::config::reset_desktop(cfg));
  UiThread ui;
  EXPECT_EQ(WinQueryCp(ui.hmq()), 437u);
}

TEST_F(MessagesTest, PostToAFullQueueFailsUntilItIsServed) {
  // The owner is busy in a task while others post: three fit, the fourth not.
  UiThread ui(3);
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  std::mutex gate;
  // The test holds the gate before the owner's task asks for it, so the owner stays blocked inside
  // that task. Otherwise it could serve messages between the posts, and the fourth would fit.
  std::unique_lock hold(gate);
  std::atomic<bool> inside{false};
  // ui.run occupies its caller until the task is over, so a helper thread makes the call and the
  // test thread stays free to post.
  std::thread busy([&] {
    ui.run([&] {
      inside = true;
      std::lock_guard wait(gate);
    });
  });
  while (!inside) std::this_thread::yield();
  // WM_USER + 10, + 11 and + 12 take the three places of the queue made with UiThread ui(3).
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(WinPostMsg(w, WM_USER + 10 + i, nullptr, nullptr)) << i;
  EXPECT_FALSE(WinPostMsg(w, WM_USER + 20, nullptr, nullptr));
  EXPECT_EQ(WinGetLastError(0), QNERR_QUEUE_FULL);
  // Posting by queue handle instead of window handle meets the same limit.
  EXPECT_FALSE(WinPostQueueMsg(ui.hmq(), WM_USER + 21, nullptr, nullptr));
  // The gate must open before the join. The helper can't finish while the owner's task still waits
  // for the gate.
  hold.unlock();
  busy.join();
  ASSERT_TRUE(ui.waitIdle());
  // The retry a caller makes once the queue drained goes through.
  EXPECT_TRUE(WinPostMsg(w, WM_USER + 20, nullptr, nullptr));
  ASSERT_TRUE(ui.waitIdle());
  // The filter drops the system messages of window creation. WM_USER + 20 must appear once, from
  // the retry, and + 21 not at all, so a refused post leaves nothing behind. The rest keep the
  // order they were posted in.
  std::vector<ULONG> got;
  for (const auto &r : Journal::instance().all()) {
    if (r.hwnd == w && r.msg >= WM_USER) got.push_back(r.msg);
  }
  EXPECT_EQ(got, (std::vector<ULONG>{WM_USER + 10, WM_USER + 11, WM_USER + 12, WM_USER + 20}));
}

TEST_F(MessagesTest, CrossThreadPostIsDispatchedOnTheOwningThread) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  // A task run through ui executes on the owning thread, so it can report that thread's id for the
  // comparison below.
  std::thread::id owner = ui.run([] { return std::this_thread::get_id(); });
  std::thread::id seen;
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg == WM_USER + 5) seen = std::this_thread::get_id();
    return nullptr;
  };
  ui.setHook(w, &hook);
  // Locals are destroyed in reverse order, so the reset goes while the hook and ui still exist.
  // Declared above the hook, it would outlive the lambda whose address the window was given.
  const HookReset reset1(ui, w);
  std::thread poster([&] { EXPECT_TRUE(WinPostMsg(w, WM_USER + 5, MPFROMLONG(7), MPFROMLONG(8))); });
  poster.join();
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(seen, owner);
  auto got = Journal::instance().of(w, WM_USER + 5);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(LONGFROMMP(got[0].mp1), 7);
  EXPECT_EQ(LONGFROMMP(got[0].mp2), 8);
}

// The delivery watch of tests: every message a procedure gets, sent,
// posted and dispatched, from WM_CREATE to WM_DESTROY, and nothing after.
std::mutex watchedMutex;
// The recorder is a plain function without captures, so its list has to live outside the tests.
// Entries stay from one test to the next, which is why readers clear the list or filter it by
// window. Deliveries come from the ui thread while the test thread reads, hence the mutex.
std::vector<std::pair<HWND, ULONG>> watched;
void recordDelivery(HWND hwnd, ULONG msg) {
  std::lock_guard lock(watchedMutex);
  watched.emplace_back(hwnd, msg);
}

TEST_F(MessagesTest, TheDeliveryWatchSeesEveryMessageAWindowGetsFromCreateToDestroy) {
  UiThread ui;
  // The watch is set before the window is made, or WM_CREATE would be missed.
  qn::test::set_delivery_watch(recordDelivery);
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  ui.run([&] { return WinSendMsg(w, WM_USER + 1, nullptr, nullptr); });
  EXPECT_TRUE(WinPostMsg(w, WM_USER + 2, nullptr, nullptr));
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(ui.run([&] { return WinDestroyWindow(w); }));
  // The handle is dead once WinDestroyWindow returns, so this post is refused. The last check
  // makes sure that WM_USER + 3 did not reach the procedure all the same.
  EXPECT_FALSE(WinPostMsg(w, WM_USER + 3, nullptr, nullptr));
  ASSERT_TRUE(ui.waitIdle());
  // The watch comes off before the list is evaluated, so later windows add nothing to it.
  qn::test::set_delivery_watch(nullptr);
  std::vector<ULONG> messages;
  {
    std::lock_guard lock(watchedMutex);
    for (const auto &[hwnd, msg] : watched)
      if (hwnd == w) messages.push_back(msg);
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), WM_CREATE);
  EXPECT_EQ(messages.back(), WM_DESTROY);
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_USER + 1), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_USER + 2), messages.end());
  EXPECT_EQ(std::find(messages.begin(), messages.end(), WM_USER + 3), messages.end());
}

// A window that hides or moves itself in its WM_DESTROY (as a menu bar
// giving its row back does) is told nothing more: it is gone already.
TEST_F(MessagesTest, AWindowMovedOrHiddenInItsDestroyGetsNoMessageAfterIt) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 10, 10, 50, 40);
  Hook hook = [&](const Received &r) -> MRESULT {
    // Both calls are made while WM_DESTROY is being handled and must still report success. They
    // would normally tell the window about the change, and SWP_SHOW even asks to show it again.
    if (r.msg == WM_DESTROY) {
      EXPECT_TRUE(WinShowWindow(r.hwnd, FALSE));
      EXPECT_TRUE(WinSetWindowPos(r.hwnd, HWND_TOP, 20, 20, 60, 60, SWP_MOVE | SWP_SIZE | SWP_SHOW));
    }
    return nullptr;
  };
  ui.setHook(w, &hook);
  const HookReset reset(ui, w);
  // Messages from creating and showing the window are worked off first, so that the list filled
  // below covers the destruction only.
  ASSERT_TRUE(ui.waitIdle());
  {
    // Entries of an earlier test are dropped, since one recorded under the same handle value would
    // pass the filter below.
    std::lock_guard lock(watchedMutex);
    watched.clear();
  }
  qn::test::set_delivery_watch(recordDelivery);
  EXPECT_TRUE(ui.run([&] { return WinDestroyWindow(w); }));
  ASSERT_TRUE(ui.waitIdle());
  qn::test::set_delivery_watch(nullptr);
  std::vector<ULONG> messages;
  {
    std::lock_guard lock(watchedMutex);
    for (const auto &[hwnd, msg] : watched)
      if (hwnd == w) messages.push_back(msg);
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), WM_DESTROY) << "messages after WM_DESTROY: " << messages.size();
}

TEST_F(MessagesTest, SameThreadSendIsADirectCall) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  // The answer depends on the parameter, so 21 sent in mp1 must come back as 42. That shows both
  // the argument and the result pass through the send.
  Hook hook = [&](const Received &r) -> MRESULT {
    return r.msg == WM_USER + 1 ? MRFROMLONG(LONGFROMMP(r.mp1) * 2) : nullptr;
  };
  ui.setHook(w, &hook);
  const HookReset reset2(ui, w);
  // Nothing is queued: the answer comes back from inside the same call.
  EXPECT_EQ(LONGFROMMR(ui.run([&] { return WinSendMsg(w, WM_USER + 1, MPFROMLONG(21), nullptr); })), 42);
  // gotMessages holds what the thread's loop fetched from its queue. A sent message must not show
  // up there as the last entry, and an empty list is fine too.
  EXPECT_TRUE(ui.gotMessages().empty() || ui.gotMessages().back().msg != WM_USER + 1);
}

TEST_F(MessagesTest, CrossThreadSendWaitsForTheOwnerAndReturnsItsAnswer) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  const std::thread::id owner = ui.run([] { return std::this_thread::get_id(); });
  // A plain variable is enough here: the owner writes it while the sender is blocked in
  // WinSendMsg, and it is read after that call has returned.
  std::thread::id ranOn;
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg != WM_USER + 2) return nullptr;
    ranOn = std::this_thread::get_id();
    return MRFROMLONG(99);
  };
  ui.setHook(w, &hook);
  const HookReset reset3(ui, w);
  // From a thread with a queue of its own and from one without.
  UiThread other;
  EXPECT_EQ(LONGFROMMR(other.run([&] { return WinSendMsg(w, WM_USER + 2, nullptr, nullptr); })), 99);
  EXPECT_EQ(ranOn, owner);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER + 2, nullptr, nullptr)), 99);
}

TEST_F(MessagesTest, APeekingOwnerServesSendsFromOtherThreads) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  std::atomic<bool> served{false};
  Hook hook = [&](const Received &r) -> MRESULT {
    // This runs on the owner from inside WinPeekMsg, and setting the flag is what ends the peeking
    // loop. If peeking did not serve sends, the loop and the sender would both go on forever.
    if (r.msg == WM_USER + 8) served = true;
    return MRFROMLONG(3);
  };
  ui.setHook(w, &hook);
  const HookReset reset(ui, w);
  // The send below waits for this flag. Sent earlier, the message could be served by the thread's
  // ordinary loop, and the test would prove nothing about peeking.
  std::atomic<bool> peeking{false};
  std::thread owner([&] {
    // The owner never waits in WinGetMsg, it only peeks until served.
    ui.run([&] {
      QMSG q;
      peeking = true;
      while (!served) WinPeekMsg(ui.hab(), &q, 0, 0, 0, PM_NOREMOVE);
    });
  });
  while (!peeking) std::this_thread::yield();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER + 8, nullptr, nullptr)), 3);
  owner.join();
  EXPECT_TRUE(served);
}

TEST_F(MessagesTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  UiThread a, b;
  const HWND wa = a.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  const HWND wb = b.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  // a sends to b; while serving it b sends back to a, which is inside its
  // own send and must serve it.
  Hook hookB = [&](const Received &r) -> MRESULT {
    if (r.msg != WM_USER + 3) return nullptr;
    // The nested send blocks b until a answers. hookA gives 10 for WM_USER + 4, and hookB adds 1,
    // so the outer send returns 11. If a did not serve sends while waiting for its own, each
    // thread would wait for the other.
    return MRFROMLONG(LONGFROMMR(WinSendMsg(wa, WM_USER + 4, nullptr, nullptr)) + 1);
  };
  Hook hookA = [&](const Received &r) -> MRESULT { return r.msg == WM_USER + 4 ? MRFROMLONG(10) : nullptr; };
  a.setHook(wa, &hookA);
  const HookReset reset4(a, wa);
  b.setHook(wb, &hookB);
  const HookReset reset5(b, wb);
  EXPECT_EQ(LONGFROMMR(a.run([&] { return WinSendMsg(wb, WM_USER + 3, nullptr, nullptr); })), 11);
}

TEST_F(MessagesTest, SendToAWindowWhoseThreadEndsFailsCleanly) {
  // Held by pointer so the thread can be ended in the middle of the test, while a sender may still
  // be waiting on it.
  auto ui = std::make_unique<UiThread>();
  const HWND w = ui->createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  std::mutex gate;
  std::unique_lock hold(gate);
  std::atomic<bool> inside{false};
  std::thread busy([&] {
    ui->run([&] {
      inside = true;
      std::lock_guard wait(gate);
    });
  });
  while (!inside) std::this_thread::yield();
  MRESULT answer = MRFROMLONG(-1);
  std::atomic<bool> sent{false};
  // The sender starts while the owner is held in its task, but nothing fixes whether its message
  // arrives before the gate opens. Both outcomes are allowed, so the value of answer is not
  // checked, only that the call returns.
  std::thread sender([&] {
    answer = WinSendMsg(w, WM_USER + 6, nullptr, nullptr);
    sent = true;
  });
  hold.unlock();
  busy.join();
  // The sender is served or fails when the queue goes; it never hangs.
  ui.reset();
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_FALSE(WinIsWindow(0, w));
  // With the owner gone the handle no longer names a window, so a send returns null with an error
  // instead of waiting.
  EXPECT_EQ(WinSendMsg(w, WM_USER + 6, nullptr, nullptr), nullptr);
  EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_HWND);
}

TEST_F(MessagesTest, ModalLoopInsideAWindowProcedureKeepsTheQueueServed) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  constexpr ULONG kStartModal = WM_USER + 30, kPing = WM_USER + 31, kEndModal = WM_USER + 32;
  std::atomic<bool> inModal{false};
  std::atomic<int> pings{0};
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg == kStartModal) {
      inModal = true;
      QMSG q;
      // The loop runs inside the handling of kStartModal, so that dispatch does not return until
      // kEndModal is fetched. The outer loop of the thread is suspended for that time.
      while (WinGetMsg(ui.hab(), &q, 0, 0, 0)) {
        // The end message is tested before dispatch, so it stops the loop without being passed to
        // the window procedure.
        if (q.msg == kEndModal) break;
        WinDispatchMsg(ui.hab(), &q);
      }
      inModal = false;
    } else if (r.msg == kPing) {
      ++pings;
      return MRFROMLONG(5);
    }
    return nullptr;
  };
  ui.setHook(w, &hook);
  const HookReset reset6(ui, w);
  ASSERT_TRUE(WinPostMsg(w, kStartModal, nullptr, nullptr));
  // Idle is reached although the dispatch of kStartModal has not returned: the thread counts as
  // idle when it waits in the nested WinGetMsg. inModal then shows which loop it waits in.
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(inModal);
  // Posted and sent messages are still served by the nested loop.
  EXPECT_TRUE(WinPostMsg(w, kPing, nullptr, nullptr));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(w, kPing, nullptr, nullptr)), 5);
  ASSERT_TRUE(ui.waitIdle());
  // One ping was posted and one sent. The wait before this line matters for the posted one, since
  // nobody waits for its answer.
  EXPECT_EQ(pings, 2);
  EXPECT_TRUE(WinPostMsg(w, kEndModal, nullptr, nullptr));
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_FALSE(inModal);
}

TEST_F(MessagesTest, QuitEndsWinGetMsgAndPeekCanLeaveMessagesQueued) {
  // This test makes the queue on its own thread instead of using UiThread, so it can call peek and
  // get directly. It must also destroy the queue and terminate itself, or later tests on this
  // thread would find a queue.
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 10);
  ASSERT_NE(hmq, 0u);
  // A thread can have one queue only. The second request fails and leaves the first queue usable.
  EXPECT_EQ(WinCreateMsgQueue(hab, 10), 0u);
  EXPECT_EQ(WinGetLastError(hab), QNERR_QUEUE_EXISTS);
  QMSG q;
  // Peeking at an empty queue returns FALSE at once, where WinGetMsg would wait.
  EXPECT_FALSE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
  ASSERT_TRUE(WinPostQueueMsg(hmq, WM_USER + 1, nullptr, nullptr));
  ASSERT_TRUE(WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr));
  EXPECT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(q.msg, WM_USER + 1u);
  // A filter skips the first and finds WM_QUIT.
  EXPECT_TRUE(WinPeekMsg(hab, &q, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_EQ(q.msg, WM_QUIT);
  // Neither peek removed anything, so the first get still returns WM_USER + 1 and the second
  // returns WM_QUIT.
  EXPECT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, WM_USER + 1u);
  // The message carries the time of the test clock, which stands at 1000 when a test begins.
  EXPECT_EQ(q.time, 1000u);
  // FALSE is the sign to leave a message loop, but q is filled in all the same.
  EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, WM_QUIT);
  EXPECT_TRUE(WinDestroyMsgQueue(hmq));
  EXPECT_TRUE(WinTerminate(hab));
  EXPECT_FALSE(WinPostQueueMsg(hmq, WM_USER, nullptr, nullptr));
  EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_HMQ);
}

TEST_F(MessagesTest, ShutdownQuitsOnlyQueuesThatDidNotCancelIt) {
  auto staying = std::make_unique<UiThread>();
  auto leaving = std::make_unique<UiThread>();
  ASSERT_TRUE(WinCancelShutdown(staying->hmq(), TRUE));
  // Two queues exist and one cancelled the shutdown, so the result is 1.
  EXPECT_EQ(qn::test::system_shutdown(), 1u);
  ASSERT_TRUE(staying->waitIdle());
  // The quitting loop ends and its queue goes with it.
  EXPECT_FALSE(qn::test::wait_idle(leaving->hmq()));
  // A query on a queue that is gone gives 0, while the surviving queue still answers with its code
  // page.
  EXPECT_EQ(WinQueryCp(leaving->hmq()), 0u);
  EXPECT_EQ(WinQueryCp(staying->hmq()), 850u);
}

TEST_F(MessagesTest, ThreadWithoutQueueCannotMakeWindows) {
  // Called on the test thread itself, which has no queue, instead of through ui.run like the other
  // window creations.
  EXPECT_EQ(
      WinCreateWindow(HWND_DESKTOP, kRecorderClass, "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(WinGetLastError(0), QNERR_NO_MSG_QUEUE);
}

TEST_F(MessagesTest, WindowTimerTicksByTheClockAndNeverFloods) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  EXPECT_EQ(ui.run([&] { return WinStartTimer(ui.hab(), w, 12, 100); }), 12u);
  ASSERT_TRUE(ui.waitIdle());
  // The test clock moves only when told to, so however long the wait above took, no tick can be
  // due yet.
  EXPECT_TRUE(Journal::instance().of(w, WM_TIMER).empty());
  qn::clock::advance(100);
  ASSERT_TRUE(ui.waitIdle());
  ASSERT_EQ(Journal::instance().of(w, WM_TIMER).size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(Journal::instance().of(w, WM_TIMER)[0].mp1), 12);
  // Ten periods late: one tick, not ten.
  qn::clock::advance(1000);
  ASSERT_TRUE(ui.waitIdle());
  // One tick from the first 100 and one for the following 1000 make two. Missed periods are merged
  // and not made up for.
  EXPECT_EQ(Journal::instance().of(w, WM_TIMER).size(), 2u);
  EXPECT_TRUE(ui.run([&] { return WinStopTimer(ui.hab(), w, 12); }));
  qn::clock::advance(1000);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(Journal::instance().of(w, WM_TIMER).size(), 2u);
  // The timer was already stopped, so stopping it again reports an error instead of passing
  // silently.
  EXPECT_FALSE(WinStopTimer(ui.hab(), w, 12));
  EXPECT_EQ(WinGetLastError(0), QNERR_TIMER_NOT_FOUND);
}

// A thread that has served a message and waits for the next one must not
// sleep past a timer that fell due meanwhile (while it stayed awake for a
// quick next message, or was preempted): nothing else would wake it. On the
// real clock, each round posts a message and waits for the next tick.
TEST_F(MessagesTest, ATimerThatFallsDueAsTheThreadGoesToSleepStillArrives) {
  qn::clock::set_real();
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  std::mutex m;
  std::condition_variable ticked;
  unsigned ticks = 0;
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg == WM_TIMER) {
      std::lock_guard lk(m);
      ++ticks;
      ticked.notify_all();
    }
    return nullptr;
  };
  // Destroyed ahead of the hook, ticks, ticked and m, all of which the hook uses on the ui thread.
  HookReset reset(ui, w);
  ui.setHook(w, &hook);
  ASSERT_NE(ui.run([&] { return WinStartTimer(ui.hab(), w, 1, 1); }), 0u);
  for (int round = 0; round < 2000; ++round) {
    std::unique_lock lk(m);
    // The count is taken before the post, so a tick that arrives between the post and the wait
    // still satisfies ticks > seen and is not lost. The lock is released for the post, leaving the
    // hook free to record a tick meanwhile.
    const unsigned seen = ticks;
    lk.unlock();
    ASSERT_TRUE(WinPostMsg(w, WM_USER, nullptr, nullptr));
    lk.lock();
    // The predicate guards against wakeups without a tick. With a period of 1 the limit of ten
    // seconds is far beyond normal delay, so a sleeping thread shows up as a failure and not as a
    // hang.
    ASSERT_TRUE(ticked.wait_for(lk, std::chrono::seconds(10), [&] { return ticks > seen; }))
        << "no tick after round " << round;
  }
  ui.run([&] { WinStopTimer(ui.hab(), w, 1); });
}

TEST_F(MessagesTest, QueueTimerArrivesWithoutAWindowAndGetsItsOwnId) {
  UiThread ui;
  // With no window and an id of 0 the call picks the id itself, so the returned value is the only
  // way to name this timer later.
  const ULONG id = ui.run([&] { return WinStartTimer(ui.hab(), 0, 0, 200); });
  ASSERT_NE(id, 0u);
  const ULONG second = ui.run([&] { return WinStartTimer(ui.hab(), 0, 0, 200); });
  EXPECT_NE(second, id);
  // The second timer is stopped before the clock moves. It has the same period, so it would
  // otherwise add a tick to the count.
  ui.run([&] { WinStopTimer(ui.hab(), 0, second); });
  qn::clock::advance(200);
  ASSERT_TRUE(ui.waitIdle());
  int ticks = 0;
  // A tick without a window reaches no window procedure, so it is looked for among the messages
  // the loop fetched and not in the Journal.
  for (const QMSG &q : ui.gotMessages()) {
    if (q.msg == WM_TIMER) {
      ++ticks;
      EXPECT_EQ(q.hwnd, 0u);
      EXPECT_EQ(SHORT1FROMMP(q.mp1), id);
    }
  }
  EXPECT_EQ(ticks, 1);
}

TEST_F(MessagesTest, CurrentTimeFollowsTheTestClock) {
  EXPECT_EQ(WinGetCurrentTime(0), 1000u);
  qn::clock::advance(250);
  EXPECT_EQ(WinGetCurrentTime(0), 1250u);
  // The clock can be set to any value, even an earlier one, and the reported time follows it.
  qn::clock::set(7);
  EXPECT_EQ(WinGetCurrentTime(0), 7u);
}

TEST_F(MessagesTest, InjectedFaultsFailByNameWithTheArmedCode) {
  // The fault is armed for one function name, so WinInitialize is not touched by it. It is used up
  // by the first WinCreateMsgQueue, which returns the armed code as its error, and the second call
  // succeeds.
  oryn::fault::fail_next("WinCreateMsgQueue", 0x4242);
  const HAB hab = WinInitialize(0);
  EXPECT_EQ(WinCreateMsgQueue(hab, 0), 0u);
  EXPECT_EQ(WinGetLastError(hab), 0x4242u);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  EXPECT_NE(hmq, 0u);
  oryn::fault::clear();
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace
}  // namespace qntest
