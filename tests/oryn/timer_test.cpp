/*
 * Runs timers that post shared event semaphores and checks, through those semaphores, that posts
 * keep coming until the timer is stopped, that two timers run at the same time, and that bad
 * arguments give the right error codes. A test starts a timer on an event it created, waits on
 * that event, and stops the timer before closing the event.
 */
#include <gtest/gtest.h>

#include "oryn/oryn.h"

namespace {

TEST(Timer, PostsRepeatedlyUntilStopped) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, DC_SEM_SHARED, FALSE), NO_ERROR);
  HTIMER timer = 0;
  ASSERT_EQ(DosStartTimer(2, hev, &timer), NO_ERROR);
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), NO_ERROR);
    ULONG count = 0;
    EXPECT_EQ(DosResetEventSem(hev, &count), NO_ERROR);
    // At least 1, not exactly 1: the 2 ms timer may post again between the wait and the reset.
    EXPECT_GE(count, 1u);
  }
  ASSERT_EQ(DosStopTimer(timer), NO_ERROR);
  // Whatever was posted before the stop is cleared; nothing comes after it.
  DosResetEventSem(hev, nullptr);
  // Ten periods of the 2 ms timer, so one still running would have posted by then.
  EXPECT_EQ(DosWaitEventSem(hev, 20), ERROR_TIMEOUT);
  EXPECT_EQ(DosStopTimer(timer), ERROR_INVALID_HANDLE);
  DosCloseEventSem(hev);
}

TEST(Timer, SeveralTimersRunSideBySide) {
  HEV fast = 0;
  HEV slow = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &fast, DC_SEM_SHARED, FALSE), NO_ERROR);
  ASSERT_EQ(DosCreateEventSem(nullptr, &slow, DC_SEM_SHARED, FALSE), NO_ERROR);
  HTIMER t1 = 0;
  HTIMER t2 = 0;
  ASSERT_EQ(DosStartTimer(1, fast, &t1), NO_ERROR);
  ASSERT_EQ(DosStartTimer(3, slow, &t2), NO_ERROR);
  EXPECT_NE(t1, t2);
  EXPECT_EQ(DosWaitEventSem(slow, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(fast, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_EQ(DosStopTimer(t1), NO_ERROR);
  EXPECT_EQ(DosStopTimer(t2), NO_ERROR);
  DosCloseEventSem(fast);
  DosCloseEventSem(slow);
}

TEST(Timer, RefusesBadArguments) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, DC_SEM_SHARED, FALSE), NO_ERROR);
  HTIMER timer = 0;
  EXPECT_EQ(DosStartTimer(0, hev, &timer), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosStartTimer(10, hev, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosStartTimer(10, hev + 1000000, &timer), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosStopTimer(0), ERROR_INVALID_HANDLE);
  DosCloseEventSem(hev);
}

}  // namespace
