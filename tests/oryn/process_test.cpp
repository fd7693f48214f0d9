/*
 * Checks the calls that describe or serve the running process: information blocks, threads, beeps,
 * system values, memory and sleeping. Much of the state behind them is shared by the whole
 * process, such as the process type, the recorded beeps and the version. The tests therefore put
 * back or clear what they change, and compare with a value taken beforehand where others may have
 * left something.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "oryn/thread.h"

namespace {

TID tid_of_this_thread() {
  PTIB tib = nullptr;
  EXPECT_EQ(DosGetInfoBlocks(&tib, nullptr), NO_ERROR);
  // Zero means that no block was delivered; the tests rely on real ids being nonzero.
  return tib != nullptr ? tib->tib_ultid : 0;
}

TEST(InfoBlocks, ThreadIdsAreStableAndUniquePerThread) {
  const TID mine = tid_of_this_thread();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(tid_of_this_thread(), mine);
  EXPECT_EQ(oryn::current_thread_id(), mine);
  TID a = 0;
  TID b = 0;
  std::thread ta([&] { a = tid_of_this_thread(); });
  // The first thread has ended before the second starts, so this also checks that an id is not
  // handed out again as soon as its thread is gone.
  ta.join();
  std::thread tb([&] { b = tid_of_this_thread(); });
  tb.join();
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, mine);
  EXPECT_NE(b, mine);
  EXPECT_NE(a, b);
}

TEST(InfoBlocks, ProcessBlockDescribesThisProcess) {
  PPIB pib = nullptr;
  ASSERT_EQ(DosGetInfoBlocks(nullptr, &pib), NO_ERROR);
  ASSERT_NE(pib, nullptr);
  EXPECT_EQ(pib->pib_ulpid, static_cast<PID>(getpid()));
  EXPECT_EQ(pib->pib_ulppid, static_cast<PID>(getppid()));
  EXPECT_EQ(pib->pib_hmte, 0u);
  ASSERT_NE(pib->pib_pchcmd, nullptr);
  EXPECT_NE(std::strstr(pib->pib_pchcmd, "oryn_tests"), nullptr);
  // The arguments start right after the null that ends the program name. The layout is name, null,
  // arguments, null, null, so the byte after the arguments' own null must be null too.
  const char *args = pib->pib_pchcmd + std::strlen(pib->pib_pchcmd) + 1;
  EXPECT_EQ(args[std::strlen(args) + 1], '\0');  // the arguments end with two nulls
}

TEST(InfoBlocks, ProcessTypeCanBeSetForTests) {
  const ULONG before = oryn::test::process_type();
  oryn::test::set_process_type(PT_WINDOWABLEVIO);
  PPIB pib = nullptr;
  ASSERT_EQ(DosGetInfoBlocks(nullptr, &pib), NO_ERROR);
  EXPECT_EQ(pib->pib_ultype, PT_WINDOWABLEVIO);
  oryn::test::set_process_type(before);
  ASSERT_EQ(DosGetInfoBlocks(nullptr, &pib), NO_ERROR);
  EXPECT_EQ(pib->pib_ultype, before);
}

TEST(ProcessEnvironment, ProcessTypeComesFromTheEnvironment) {
  const char *expect = std::getenv("ORYN_EXPECT_PROCESS_TYPE");
  // Needs a run whose environment sets both the type and the expected number, so an ordinary run
  // skips it.
  if (expect == nullptr) {
    GTEST_SKIP() << "run with ORYN_PROCESS_TYPE and ORYN_EXPECT_PROCESS_TYPE set";
  }
  PPIB pib = nullptr;
  ASSERT_EQ(DosGetInfoBlocks(nullptr, &pib), NO_ERROR);
  EXPECT_EQ(pib->pib_ultype, static_cast<ULONG>(std::atoi(expect)));
}

TEST(InfoBlocks, DefaultProcessIsAQnProcess) {
  if (std::getenv("ORYN_PROCESS_TYPE") != nullptr) {
    GTEST_SKIP() << "ORYN_PROCESS_TYPE is set";
  }
  EXPECT_EQ(oryn::test::process_type(), PT_QN);
}

struct ThreadResult {
  TID tid = 0;
  ULONG param = 0;
  HEV done = 0;
};
// The thread body is a plain function that gets one number, so the semaphore and the results pass
// through this shared object.
ThreadResult thread_result;

void thread_body(ULONG param) {
  thread_result.tid = tid_of_this_thread();
  thread_result.param = param;
  // Posted last, so that both results are in place when the waiting test wakes and reads them.
  DosPostEventSem(thread_result.done);
}

TEST(Threads, CreatedThreadRunsWithTheIdItWasGiven) {
  // The semaphore must exist before the thread starts, because the thread posts it, and it starts
  // out unposted so that the wait really waits.
  ASSERT_EQ(DosCreateEventSem(nullptr, &thread_result.done, 0, FALSE), NO_ERROR);
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, thread_body, 1234, CREATE_READY, 8192), NO_ERROR);
  ASSERT_EQ(DosWaitEventSem(thread_result.done, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_EQ(thread_result.tid, tid);
  EXPECT_EQ(thread_result.param, 1234u);
  EXPECT_NE(tid, tid_of_this_thread());
  DosCloseEventSem(thread_result.done);
  EXPECT_EQ(DosCreateThread(&tid, nullptr, 0, CREATE_READY, 8192), ERROR_INVALID_PARAMETER);
}

TEST(Beep, IsRecordedNotSounded) {
  oryn::test::clear_beeps();
  EXPECT_EQ(DosBeep(2048, 500), NO_ERROR);
  // Joining at once fixes the order of the two records and makes the list complete before it is
  // read.
  std::thread([] { DosBeep(2048, 100); }).join();
  auto beeps = oryn::test::beeps();
  ASSERT_EQ(beeps.size(), 2u);
  EXPECT_EQ(beeps[0].frequency, 2048u);
  EXPECT_EQ(beeps[0].duration, 500u);
  EXPECT_EQ(beeps[0].thread, oryn::current_thread_id());
  EXPECT_EQ(beeps[1].duration, 100u);
  EXPECT_NE(beeps[1].thread, beeps[0].thread);
  EXPECT_EQ(oryn::test::beep_count(), 2u);
  oryn::test::clear_beeps();
  EXPECT_TRUE(oryn::test::beeps().empty());
}

TEST(Beep, KeepsTheLatestWhenMany) {
  oryn::test::clear_beeps();
  for (ULONG i = 0; i < 5000; ++i) {
    DosBeep(i, 1);
  }
  auto beeps = oryn::test::beeps();
  EXPECT_EQ(oryn::test::beep_count(), 5000u);
  // The count covers every beep, but the list keeps the latest 4096, so the oldest 904 of the 5000
  // are gone and the last one has frequency 4999.
  ASSERT_EQ(beeps.size(), 4096u);
  EXPECT_EQ(beeps.back().frequency, 4999u);
  oryn::test::clear_beeps();
}

TEST(SysInfo, AnswersVersionAndMilliseconds) {
  ULONG v[QSV_MAX] = {};
  // A range of values fills the array in order from its start: v[0] is the major version, v[3] the
  // millisecond count and v[4] the number of processors.
  ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_NUMPROCESSORS, v, sizeof v), NO_ERROR);
  EXPECT_EQ(v[0], 5u);
  EXPECT_EQ(v[1], 40u);
  EXPECT_EQ(v[2], 0u);
  ULONG later = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &later, sizeof later), NO_ERROR);
  // Both readings may fall into the same millisecond, so equal is accepted.
  EXPECT_GE(later, v[3]);
  EXPECT_GE(v[4], 1u);

  // Replaces the version for the whole process until it is reset below; left in place, it would
  // upset tests that expect 5.40.
  oryn::test::set_version(5, 30, 1);
  ULONG minor = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_MINOR, QSV_VERSION_MINOR, &minor, sizeof minor), NO_ERROR);
  EXPECT_EQ(minor, 30u);
  oryn::test::reset_version();
}

TEST(SysInfo, RefusesBadRanges) {
  ULONG v[QSV_MAX] = {};
  // Indexes run from 1 to QSV_MAX, and the first may not lie above the last.
  EXPECT_EQ(DosQuerySysInfo(0, 1, v, sizeof v), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(2, 1, v, sizeof v), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(1, QSV_MAX + 1, v, sizeof v), ERROR_INVALID_PARAMETER);
  // Two values need two ULONGs, and the buffer has room for one.
  EXPECT_EQ(DosQuerySysInfo(1, 2, v, sizeof(ULONG)), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(DosQuerySysInfo(1, 1, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST(Memory, AllocatesZeroedAndFreesOnlyWhatItGave) {
  // Compared as a difference, because other code in the process may hold allocations of its own.
  const size_t live = oryn::test::live_allocations();
  PVOID p = nullptr;
  ASSERT_EQ(DosAllocMem(&p, 64, PAG_READ | PAG_WRITE | PAG_COMMIT), NO_ERROR);
  ASSERT_NE(p, nullptr);
  const auto *bytes = static_cast<const unsigned char *>(p);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(bytes[i], 0);
  }
  EXPECT_EQ(oryn::test::live_allocations(), live + 1);
  EXPECT_EQ(DosFreeMem(p), NO_ERROR);
  EXPECT_EQ(oryn::test::live_allocations(), live);
  // Nothing was allocated in between, so the address cannot have been given out again and must now
  // count as unknown, like the null and stack addresses below.
  EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS);
  int local = 0;
  EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT), ERROR_INVALID_PARAMETER);
}

TEST(Sleep, ZeroOnlyYields) { EXPECT_EQ(DosSleep(0), NO_ERROR); }

}  // namespace
