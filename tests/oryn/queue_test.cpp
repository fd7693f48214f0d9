/*
 * Checks queues: writing, reading, peeking, waiting, closing and opening by name. An entry has a
 * position, called its element; a peek moves on from one element to the next without taking
 * anything, and a read takes either the first entry or the one at a given element. The fixture
 * makes an unnamed queue for each test and wraps the long calls in small helpers. Several tests
 * run a second thread against the same queue, and the results hold whichever thread gets there
 * first. The last fixture test also covers the idle check that tests use to wait for a reader.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "oryn/oryn.h"
#include "oryn/oryn_test.h"

namespace {

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DosCreateQueue(&hq_, QUE_FIFO, nullptr), NO_ERROR); }
  void TearDown() override { DosCloseQueue(hq_); }

  void write(ULONG code, intptr_t data = 0, ULONG priority = 0) {
    // The data pointer is just a number in disguise: the tests compare it with what was written
    // and do not follow it.
    ASSERT_EQ(DosWriteQueue(hq_, code, 44, reinterpret_cast<PVOID>(data), priority), NO_ERROR);
  }

  struct Peeked {
    APIRET rc;
    ULONG element;
    ULONG code;
    PVOID data;
  };

  Peeked peek(ULONG after) {
    REQUESTDATA request{};
    ULONG cb = 0;
    PVOID data = nullptr;
    BYTE priority = 0;
    // Goes in as the position to continue after, with 0 for the start, and comes out as the
    // position of the entry found.
    ULONG element = after;
    APIRET rc = DosPeekQueue(hq_, &request, &cb, &data, &element, DCWW_NOWAIT, &priority, 0);
    return {rc, element, request.ulData, data};
  }

  // Request code of the entry read at `element` (0: the first).
  ULONG read(ULONG element = 0, BOOL wait = DCWW_NOWAIT, APIRET expect = NO_ERROR) {
    // Cleared first, so a read that fails returns code 0 unless the call fills it in.
    REQUESTDATA request{};
    ULONG cb = 0;
    PVOID data = nullptr;
    BYTE priority = 0;
    EXPECT_EQ(DosReadQueue(hq_, &request, &cb, &data, element, wait, &priority, 0), expect);
    return request.ulData;
  }

  ULONG entries() {
    ULONG n = 99;
    EXPECT_EQ(DosQueryQueue(hq_, &n), NO_ERROR);
    return n;
  }

  HQUEUE hq_ = 0;
};

TEST_F(QueueTest, ReadsInWritingOrderWithEverythingThatWasWritten) {
  write(0, 0x1000, 3);
  write(2, 0x2000, 0);
  REQUESTDATA request{};
  ULONG cb = 0;
  PVOID data = nullptr;
  // Differs from the 3 that was written, so the check below proves that the call stored it.
  BYTE priority = 9;
  ASSERT_EQ(DosReadQueue(hq_, &request, &cb, &data, 0, DCWW_NOWAIT, &priority, 0), NO_ERROR);
  EXPECT_EQ(request.ulData, 0u);
  EXPECT_EQ(request.pid, static_cast<PID>(getpid()));
  EXPECT_EQ(cb, 44u);
  EXPECT_EQ(data, reinterpret_cast<PVOID>(0x1000));
  EXPECT_EQ(priority, 3);
  EXPECT_EQ(read(), 2u);
  read(0, DCWW_NOWAIT, ERROR_QUE_EMPTY);
}

TEST_F(QueueTest, PeekWalksTheEntriesWithoutTakingThem) {
  for (ULONG code = 10; code < 13; ++code) {
    write(code, code * 0x100);
  }
  std::vector<ULONG> seen;
  ULONG element = 0;
  for (;;) {
    Peeked p = peek(element);
    if (p.rc != NO_ERROR) {
      EXPECT_EQ(p.rc, ERROR_QUE_EMPTY);
      break;
    }
    EXPECT_NE(p.element, 0u);
    // A repeated position would keep the walk on the same entry, and zero would send it back to
    // the start.
    EXPECT_NE(p.element, element);
    EXPECT_EQ(p.data, reinterpret_cast<PVOID>(intptr_t{p.code} * 0x100));
    seen.push_back(p.code);
    element = p.element;
  }
  EXPECT_EQ(seen, (std::vector<ULONG>{10, 11, 12}));
  // All three are still there after a complete walk.
  EXPECT_EQ(entries(), 3u);
}

TEST_F(QueueTest, ReadAtAPeekedPositionTakesThatEntryAndTheWalkGoesOn) {
  // The callback thread's way of adopting later entries: peek, read the
  // entry out at its element, then peek on after that element.
  for (ULONG code = 1; code <= 4; ++code) {
    write(code);
  }
  // Of the entries 1 to 4, the test takes 2 and 3 out of the middle, then 1 and 4 from the front,
  // and peeks from the old positions in between.
  Peeked first = peek(0);
  Peeked second = peek(first.element);
  ASSERT_EQ(second.code, 2u);
  EXPECT_EQ(read(second.element), 2u);
  Peeked third = peek(second.element);  // that entry is gone; its position is not
  ASSERT_EQ(third.rc, NO_ERROR);
  EXPECT_EQ(third.code, 3u);
  EXPECT_EQ(read(third.element), 3u);
  EXPECT_EQ(peek(third.element).code, 4u);
  read(second.element, DCWW_NOWAIT, ERROR_QUE_ELEMENT_NOT_EXIST);
  read(second.element, DCWW_WAIT, ERROR_QUE_ELEMENT_NOT_EXIST);  // never waits for the past
  EXPECT_EQ(read(), 1u);
  EXPECT_EQ(peek(first.element).code, 4u);  // a position before the first entry
  EXPECT_EQ(read(), 4u);
  EXPECT_EQ(entries(), 0u);
}

TEST_F(QueueTest, NoWaitMissArmsTheSemaphoreForTheNextWrite) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  ULONG element = 0;
  // The result pointers may be null when just the return code is of interest. The semaphore is
  // passed so that a later write can post it.
  EXPECT_EQ(DosPeekQueue(hq_, nullptr, nullptr, nullptr, &element, DCWW_NOWAIT, nullptr, hev),
            ERROR_QUE_EMPTY);
  EXPECT_EQ(DosReadQueue(hq_, nullptr, nullptr, nullptr, 0, DCWW_NOWAIT, nullptr, hev), ERROR_QUE_EMPTY);
  // The two misses themselves do not post the semaphore; a wait of zero only looks at its state.
  EXPECT_EQ(DosWaitEventSem(hev, 0), ERROR_TIMEOUT);
  write(7);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), NO_ERROR);
  DosCloseEventSem(hev);
}

TEST_F(QueueTest, WaitingReadIsWokenByAWriter) {
  ULONG got = 0;
  // The write may come before or after the reader starts to wait, and both orders must give 42.
  // The result is looked at after the join, so the threads do not race for it.
  std::thread reader([&] { got = read(0, DCWW_WAIT); });
  write(42);
  reader.join();
  EXPECT_EQ(got, 42u);
}

TEST_F(QueueTest, WaitingPeekIsWokenByAWriter) {
  write(1);
  // The peek starts behind entry 1, so the entry already there cannot satisfy it and it has to
  // wait for the second write.
  const ULONG after = peek(0).element;
  ULONG code = 0;
  std::thread peeker([&] {
    ULONG element = after;
    REQUESTDATA request{};
    EXPECT_EQ(DosPeekQueue(hq_, &request, nullptr, nullptr, &element, DCWW_WAIT, nullptr, 0), NO_ERROR);
    code = request.ulData;
  });
  write(2);
  peeker.join();
  EXPECT_EQ(code, 2u);
}

TEST_F(QueueTest, CloseWakesAWaitingReaderAndStaleHandlesAreInvalid) {
  APIRET rc = NO_ERROR;
  std::thread reader([&] { rc = DosReadQueue(hq_, nullptr, nullptr, nullptr, 0, DCWW_WAIT, nullptr, 0); });
  // If the close comes first, the reader meets a stale handle; if the reader is already waiting,
  // the close wakes it. Both give the same error.
  ASSERT_EQ(DosCloseQueue(hq_), NO_ERROR);
  reader.join();
  EXPECT_EQ(rc, ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosWriteQueue(hq_, 0, 0, nullptr, 0), ERROR_INVALID_HANDLE);
  ULONG n = 0;
  EXPECT_EQ(DosQueryQueue(hq_, &n), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosCloseQueue(hq_), ERROR_INVALID_HANDLE);
  ASSERT_EQ(DosCreateQueue(&hq_, QUE_FIFO, nullptr), NO_ERROR);  // for TearDown
}

TEST_F(QueueTest, WalkAndTakeOutWhileAnotherThreadWrites) {
  // The reader takes the first entry, then walks on and takes out every
  // even entry it passes, as the callback thread's merging does, while a
  // writer keeps appending. Each entry must come out exactly once, and
  // each kind in its order.
  constexpr ULONG kCount = 3000;
  std::thread writer([&] {
    for (ULONG code = 1; code <= kCount; ++code) {
      ASSERT_EQ(DosWriteQueue(hq_, code, 0, nullptr, 0), NO_ERROR);
    }
  });
  std::vector<ULONG> odd;
  std::vector<ULONG> even;
  std::set<ULONG> all;
  while (all.size() < kCount) {
    // Waiting here cannot hang: while codes are missing from the set, an entry is in the queue or
    // still to be written.
    const ULONG first = read(0, DCWW_WAIT);
    (first % 2 ? odd : even).push_back(first);
    // The set ignores a code that comes out twice while the two lists keep it, so the sum of their
    // sizes after the join reveals duplicates.
    all.insert(first);
    ULONG element = 0;
    for (;;) {
      Peeked p = peek(element);
      if (p.rc != NO_ERROR) {
        break;
      }
      if (p.code % 2 == 0) {
        // This thread is the queue's only reader, so the entry just peeked at cannot disappear
        // before it is read.
        EXPECT_EQ(read(p.element), p.code);
        even.push_back(p.code);
        all.insert(p.code);
      }
      // Also right when the entry was just taken out, because its position remains valid for
      // walking on.
      element = p.element;
    }
  }
  writer.join();
  EXPECT_EQ(odd.size() + even.size(), kCount);
  // Codes are written in rising order, so each list is sorted if the reader met its entries in
  // that order.
  EXPECT_TRUE(std::is_sorted(odd.begin(), odd.end()));
  EXPECT_TRUE(std::is_sorted(even.begin(), even.end()));
  EXPECT_EQ(entries(), 0u);
}

TEST_F(QueueTest, AQueueIsIdleForTestsOnceItsReaderHandledAllAndWaitsAgain) {
  // A reader that reads by waiting and handles each entry behind a gate.
  std::mutex m;
  std::condition_variable cv;
  bool gateOpen = false;
  int handled = 0;
  std::thread reader([&] {
    for (;;) {
      REQUESTDATA request{};
      // A failed read ends the thread too, for instance when the queue is closed, and code 0 is
      // the request to stop.
      if (DosReadQueue(hq_, &request, nullptr, nullptr, 0, DCWW_WAIT, nullptr, 0) != NO_ERROR) return;
      if (request.ulData == 0) return;
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return gateOpen; });
      ++handled;
    }
  });
  // The reader may not have reached its read yet, so this call has to give it time. The calls with
  // 0 ask about the present moment.
  EXPECT_TRUE(oryn::test::wait_queues_idle());
  write(1);
  // Taken out or not yet, the entry is not handled: not idle.
  EXPECT_FALSE(oryn::test::wait_queues_idle(0));
  {
    std::lock_guard lock(m);
    // Changed under the mutex, so the reader cannot test the gate, miss the notification and then
    // sleep for good.
    gateOpen = true;
  }
  cv.notify_all();
  EXPECT_TRUE(oryn::test::wait_queues_idle());
  {
    std::lock_guard lock(m);
    // Idle means that the reader has come back to wait, which it does after counting the entry, so
    // the count must be 1 by now.
    EXPECT_EQ(handled, 1);
  }
  write(0);
  reader.join();
  // Without its reader the queue is not idle; closed, it no longer counts.
  write(1);
  // The entry written above stays in the queue because the reader ended with code 0.
  EXPECT_FALSE(oryn::test::wait_queues_idle(0));
  ASSERT_EQ(DosCloseQueue(hq_), NO_ERROR);
  // TearDown closes this handle again; zero keeps it from passing the stale one.
  hq_ = 0;
  EXPECT_TRUE(oryn::test::wait_queues_idle(0));
}

TEST(NamedQueue, OpenByNameInAnyCase) {
  const std::string name = "\\QUEUES\\ORVIKAWT-" + std::to_string(getpid());
  HQUEUE hq = 0;
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, name.c_str()), NO_ERROR);
  HQUEUE again = 0;
  EXPECT_EQ(DosCreateQueue(&again, QUE_FIFO, name.c_str()), ERROR_QUE_DUPLICATE);
  PID pid = 0;
  HQUEUE opened = 0;
  const std::string lower = "\\queues\\orvikawt-" + std::to_string(getpid());
  ASSERT_EQ(DosOpenQueue(&pid, &opened, lower.c_str()), NO_ERROR);
  // Opening gives back the creator's handle, so a write through one is read through the other.
  EXPECT_EQ(opened, hq);
  EXPECT_EQ(pid, static_cast<PID>(getpid()));
  ASSERT_EQ(DosWriteQueue(opened, 5, 0, nullptr, 0), NO_ERROR);
  REQUESTDATA request{};
  ASSERT_EQ(DosReadQueue(hq, &request, nullptr, nullptr, 0, DCWW_NOWAIT, nullptr, 0), NO_ERROR);
  EXPECT_EQ(request.ulData, 5u);
  // One close ends the queue and frees its name, although it had been opened a second time.
  ASSERT_EQ(DosCloseQueue(hq), NO_ERROR);
  EXPECT_EQ(DosOpenQueue(&pid, &opened, name.c_str()), ERROR_QUE_NAME_NOT_EXIST);
}

TEST(NamedQueue, NamesLiveUnderQueues) {
  HQUEUE hq = 0;
  EXPECT_EQ(DosCreateQueue(&hq, QUE_FIFO, "ORVIKAWT"), ERROR_QUE_INVALID_NAME);
  EXPECT_EQ(DosCreateQueue(&hq, QUE_FIFO, "\\QUEUES\\"), ERROR_QUE_INVALID_NAME);
  EXPECT_EQ(DosCreateQueue(&hq, 7, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
