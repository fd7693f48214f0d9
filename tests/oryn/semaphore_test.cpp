/*
 * Drives the event and mutex semaphore calls and checks their return codes, both within one thread
 * and between two. Every test creates its own semaphores and closes them, so the tests share no
 * state. Where a second thread takes part, its results go into local variables captured by
 * reference, and the test reads them after join. Event semaphores also serve as signals between
 * the threads of a test.
 */
#include <gtest/gtest.h>

#include <thread>

#include "oryn/oryn.h"

namespace {

TEST(EventSem, PostAndResetAnswerWhatTheyFound) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  // Starting from 99, the 0 read below shows that a reset that finds nothing posted still writes
  // the count.
  ULONG count = 99;
  EXPECT_EQ(DosResetEventSem(hev, &count), ERROR_ALREADY_RESET);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
  EXPECT_EQ(DosPostEventSem(hev), ERROR_ALREADY_POSTED);
  EXPECT_EQ(DosResetEventSem(hev, &count), NO_ERROR);
  EXPECT_EQ(count, 2u);  // both posts count, the second one too
  EXPECT_EQ(DosResetEventSem(hev, nullptr), ERROR_ALREADY_RESET);
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
}

TEST(EventSem, CreatedPostedIsPosted) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, TRUE), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), NO_ERROR);  // a wait does not reset
  EXPECT_EQ(DosPostEventSem(hev), ERROR_ALREADY_POSTED);
  DosCloseEventSem(hev);
}

TEST(EventSem, WaitTimesOut) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
  EXPECT_EQ(DosWaitEventSem(hev, 5), ERROR_TIMEOUT);
  EXPECT_EQ(ERROR_TIMEOUT, 640u);
  DosCloseEventSem(hev);
}

TEST(EventSem, WaitIsWokenByAnotherThread) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  // NO_ERROR is 0, so starting from 1 makes sure that the value checked after join was stored by
  // the wait.
  APIRET waited = 1;
  std::thread waiter([&] { waited = DosWaitEventSem(hev, SEM_INDEFINITE_WAIT); });
  // The post may come before or after the other thread reaches its wait. Both orders end in
  // NO_ERROR, as a post stays in force until a reset.
  EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
  waiter.join();
  EXPECT_EQ(waited, NO_ERROR);
  DosCloseEventSem(hev);
}

TEST(EventSem, CloseWakesWaitersAndStaleHandlesAreInvalid) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  HEV waiting_on = hev;
  APIRET waited = NO_ERROR;
  HEV started = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &started, 0, FALSE), NO_ERROR);
  std::thread waiter([&] {
    // Posted before the wait starts, so the close below can come just before that wait or during
    // it. Either way the waiter gets ERROR_INVALID_HANDLE.
    DosPostEventSem(started);
    waited = DosWaitEventSem(waiting_on, SEM_INDEFINITE_WAIT);
  });
  ASSERT_EQ(DosWaitEventSem(started, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
  waiter.join();
  EXPECT_EQ(waited, ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosPostEventSem(hev), ERROR_INVALID_HANDLE);
  // A stale handle is reported as such even with a timeout of 0, ahead of ERROR_TIMEOUT.
  EXPECT_EQ(DosWaitEventSem(hev, 0), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosResetEventSem(hev, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosCloseEventSem(hev), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosPostEventSem(0), ERROR_INVALID_HANDLE);
  DosCloseEventSem(started);
}

TEST(EventSem, HandleOfAnotherKindIsInvalid) {
  HMTX hmtx = 0;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &hmtx, 0, FALSE), NO_ERROR);
  // The compiler accepts a mutex handle here, so the call itself has to tell the kinds apart.
  EXPECT_EQ(DosPostEventSem(hmtx), ERROR_INVALID_HANDLE);
  DosCloseMutexSem(hmtx);
}

TEST(EventSem, NamesAreUniqueInAnyCase) {
  HEV first = 0;
  HEV second = 0;
  ASSERT_EQ(DosCreateEventSem("\\SEM32\\TEST-NAME", &first, 0, FALSE), NO_ERROR);
  EXPECT_EQ(DosCreateEventSem("\\sem32\\test-name", &second, 0, FALSE), ERROR_DUPLICATE_NAME);
  EXPECT_EQ(DosCloseEventSem(first), NO_ERROR);
  EXPECT_EQ(DosCreateEventSem("\\sem32\\test-name", &second, 0, FALSE), NO_ERROR);
  DosCloseEventSem(second);
}

TEST(MutexSem, OwnerReEntersAndReleasesAsOften) {
  HMTX hmtx = 0;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &hmtx, 0, FALSE), NO_ERROR);
  EXPECT_EQ(DosReleaseMutexSem(hmtx), ERROR_NOT_OWNER);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(DosRequestMutexSem(hmtx, SEM_INDEFINITE_WAIT), NO_ERROR);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(DosReleaseMutexSem(hmtx), NO_ERROR);
  }
  EXPECT_EQ(DosReleaseMutexSem(hmtx), ERROR_NOT_OWNER);
  DosCloseMutexSem(hmtx);
}

TEST(MutexSem, OtherThreadsAreNotOwnersAndTimeOut) {
  HMTX hmtx = 0;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &hmtx, 0, TRUE), NO_ERROR);  // owned by this thread
  APIRET request = 0;
  APIRET release = 0;
  std::thread other([&] {
    request = DosRequestMutexSem(hmtx, 5);
    // The request that timed out left nothing to release, so this fails as well and the owner's
    // hold is untouched.
    release = DosReleaseMutexSem(hmtx);
  });
  other.join();
  EXPECT_EQ(request, ERROR_TIMEOUT);
  EXPECT_EQ(release, ERROR_NOT_OWNER);
  EXPECT_EQ(DosReleaseMutexSem(hmtx), NO_ERROR);
  DosCloseMutexSem(hmtx);
}

TEST(MutexSem, WaiterGetsItWhenTheOwnerLetsGo) {
  HMTX hmtx = 0;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &hmtx, 0, FALSE), NO_ERROR);
  ASSERT_EQ(DosRequestMutexSem(hmtx, SEM_INDEFINITE_WAIT), NO_ERROR);
  // A second request by the owner raises the hold to two, so the first release below keeps the
  // other thread out.
  ASSERT_EQ(DosRequestMutexSem(hmtx, SEM_INDEFINITE_WAIT), NO_ERROR);
  HEV got = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &got, 0, FALSE), NO_ERROR);
  int shared = 0;
  std::thread other([&] {
    EXPECT_EQ(DosRequestMutexSem(hmtx, SEM_INDEFINITE_WAIT), NO_ERROR);
    shared = 2;
    EXPECT_EQ(DosReleaseMutexSem(hmtx), NO_ERROR);
    DosPostEventSem(got);
  });
  // Written while the mutex is still held; the other thread stores its 2 after the last release,
  // so 2 is the value left at the end.
  shared = 1;
  EXPECT_EQ(DosReleaseMutexSem(hmtx), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(got, 0), ERROR_TIMEOUT);  // still held once
  EXPECT_EQ(DosReleaseMutexSem(hmtx), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(got, SEM_INDEFINITE_WAIT), NO_ERROR);
  other.join();
  EXPECT_EQ(shared, 2);
  DosCloseEventSem(got);
  DosCloseMutexSem(hmtx);
}

}  // namespace
