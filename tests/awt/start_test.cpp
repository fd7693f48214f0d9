// A program whose toolkit fails to start sees the failure and its cause from
// Toolkit::start, and may start again. Each test runs in a process of its
// own before anything else has started the toolkit.
#include <gtest/gtest.h>

#include "facade/awt.hpp"
#include "oryn/fault.h"
#include "oryn/oryn.h"

namespace {

struct Case {
  const char *call;
  const char *cause;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.call; }

class FailedStart : public ::testing::TestWithParam<Case> {};

TEST_P(FailedStart, IsReportedWithItsCauseAndCanBeTriedAgain) {
  ASSERT_FALSE(awt::Toolkit::running()) << "the toolkit started before the test";
  oryn::fault::fail_next(GetParam().call, ERROR_NOT_ENOUGH_MEMORY);
  const awt::Status failed = awt::Toolkit::start();
  oryn::fault::clear();
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error.find(GetParam().cause), std::string::npos) << failed.error;
  EXPECT_FALSE(awt::Toolkit::running());

  const awt::Status again = awt::Toolkit::start();
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_TRUE(awt::Toolkit::running());
  EXPECT_GT(awt::Toolkit::screen_size().width, 0);
  EXPECT_TRUE(awt::Toolkit::sync());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedStart,
    ::testing::Values(Case{"WinInitialize", "java/lang/InternalError"},
                      Case{"WinCreateMsgQueue", "WinCreateMsgQueue failed, use 'kovaqn'"},
                      Case{"WinCreateWindow", "QN initialisation failed, use 'kovaqn'"},
                      Case{"DosCreateQueue", "DosCreateQueue failed"}),
    [](const ::testing::TestParamInfo<Case> &test) { return std::string(test.param.call); });

}  // namespace
