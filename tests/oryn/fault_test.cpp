/*
 * Checks that named calls can be made to fail on demand. A rule is armed under a call's name with
 * an error and a count; matching calls, or a direct check of the name, use it up and then work
 * normally again, while triggered tells how many failures were handed out. The rules are global
 * state that outlives a test body, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include "oryn/fault.h"
#include "oryn/oryn.h"

namespace {

class FaultTest : public ::testing::Test {
 protected:
  void TearDown() override { oryn::fault::clear(); }
};

TEST_F(FaultTest, NextCallFailsThenCallsSucceedAgain) {
  oryn::fault::fail_next("DosCreateEventSem", ERROR_NOT_ENOUGH_MEMORY);
  HEV hev = 0;
  EXPECT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(hev, 0u);  // a failed call has no effect
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  EXPECT_EQ(oryn::fault::triggered("DosCreateEventSem"), 1u);
  DosCloseEventSem(hev);
}

TEST_F(FaultTest, OnlyTheNamedCallFails) {
  oryn::fault::fail_next("DosPostEventSem", ERROR_INVALID_HANDLE);
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  EXPECT_EQ(DosResetEventSem(hev, nullptr), ERROR_ALREADY_RESET);
  EXPECT_EQ(DosPostEventSem(hev), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
  DosCloseEventSem(hev);
}

TEST_F(FaultTest, SkipThenFailACount) {
  // Lets two calls through, then fails two: calls 1 and 2 pass, 3 and 4 return the error, 5
  // passes.
  oryn::fault::fail_after("DosBeep", 2, ERROR_INVALID_PARAMETER, 2);
  const APIRET expected[] = {NO_ERROR, NO_ERROR, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, NO_ERROR};
  for (APIRET rc : expected) {
    EXPECT_EQ(DosBeep(2048, 1), rc);
  }
  EXPECT_EQ(oryn::fault::triggered("DosBeep"), 2u);
}

TEST_F(FaultTest, AlwaysUntilCleared) {
  oryn::fault::fail_next("DosSleep", ERROR_INTERRUPT, oryn::fault::kAlways);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(DosSleep(0), ERROR_INTERRUPT);
  }
  oryn::fault::clear();
  EXPECT_EQ(DosSleep(0), NO_ERROR);
  // The five failures above no longer count, so clear drops the tally along with the rule.
  EXPECT_EQ(oryn::fault::triggered("DosSleep"), 0u);
}

TEST_F(FaultTest, AnyNameWorksForOtherLayers) {
  EXPECT_EQ(oryn::fault::check("WinCreateWindow"), NO_ERROR);
  oryn::fault::fail_next("WinCreateWindow", 0x1001);
  EXPECT_EQ(oryn::fault::check("WinCreateMsgQueue"), NO_ERROR);
  EXPECT_EQ(oryn::fault::check("WinCreateWindow"), 0x1001u);
  EXPECT_EQ(oryn::fault::check("WinCreateWindow"), NO_ERROR);
}

TEST_F(FaultTest, ArmingAgainReplacesAndZeroCountDisarms) {
  oryn::fault::fail_next("DosSleep", ERROR_INTERRUPT, 3);
  // The second arming takes the place of the first: one failure with the new error follows, not
  // three more with the old one.
  oryn::fault::fail_next("DosSleep", ERROR_INVALID_PARAMETER, 1);
  EXPECT_EQ(DosSleep(0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosSleep(0), NO_ERROR);
  oryn::fault::fail_next("DosSleep", ERROR_INTERRUPT, 3);
  oryn::fault::fail_next("DosSleep", ERROR_INTERRUPT, 0);
  EXPECT_EQ(DosSleep(0), NO_ERROR);
}

}  // namespace
