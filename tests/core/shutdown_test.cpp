// A program with the toolkit running ends at VM exit, after the library's
// exit routine has posted WM_QUIT to the server thread, without waiting for
// the server and callback threads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(ShutDown, TheProcessEndsAtVMExitAndTheExitRoutineRuns) {
  char traceFile[] = "/tmp/core_shutdown_XXXXXX";
  const int fd = mkstemp(traceFile);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string command = std::string("KOVAZ_TRACE=0x1 KOVAZ_TRACE_FILE=") + traceFile + " '" +
                              SHUTDOWN_PROBE + "' 7 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  std::ifstream in(traceFile);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(traceFile);
  EXPECT_NE(text.str().find("> exitRoutine"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Entering QN Get/Dispatch loop..."), std::string::npos);
}

// In the AddressSanitizer build the VM's exit checks for leaks: a lost
// block fails the process, and a clean run keeps its own exit code.
TEST(ShutDown, TheVMExitChecksForLeaksInTheAddressSanitizerBuild) {
#ifndef KOVAW_TEST_LEAK_CHECK
  GTEST_SKIP() << "leaks are checked in the AddressSanitizer build";
#endif
  char errFile[] = "/tmp/core_shutdown_err_XXXXXX";
  const int fd = mkstemp(errFile);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string command = std::string("'") + SHUTDOWN_PROBE + "' 7 leak 2>" + errFile;
  const int status = std::system(command.c_str());
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(errFile);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 7);
  EXPECT_NE(text.str().find("LeakSanitizer"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("4096 byte"), std::string::npos) << text.str();

  const int clean = std::system((std::string("'") + SHUTDOWN_PROBE + "' 7").c_str());
  ASSERT_TRUE(WIFEXITED(clean));
  EXPECT_EQ(WEXITSTATUS(clean), 7);
}

}  // namespace
