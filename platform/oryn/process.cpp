// Threads, process information, time, memory, beeps.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

#include "internal.h"
#include "oryn/oryn_test.h"
#include "oryn/thread.h"

namespace oryn::detail {

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 sequences,
// stay as they are.
std::string upper(std::string_view text) {
  std::string result(text);
  for (char &c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

namespace {

std::atomic<TID> last_tid{0};
// 0 means that this thread has no id yet; assign_tid starts at 1.
thread_local TID this_tid = 0;

// Relaxed order is enough, since the ids need only be distinct and order no other memory.
TID assign_tid() noexcept { return last_tid.fetch_add(1, std::memory_order_relaxed) + 1; }

// ---- process information ----
constexpr ULONG kDefaultMajor = 5;
constexpr ULONG kDefaultMinor = 40;
constexpr ULONG kDefaultRevision = 0;

std::atomic<ULONG> version_major{kDefaultMajor};
std::atomic<ULONG> version_minor{kDefaultMinor};
std::atomic<ULONG> version_revision{kDefaultRevision};

// Set when this code's static objects are initialised, so QSV_MS_COUNT counts from about then and
// not from the start of the machine.
const auto system_start = std::chrono::steady_clock::now();

ULONG type_from_environment() {
  const char *text = std::getenv("ORYN_PROCESS_TYPE");
  if (text == nullptr || *text == '\0') {
    return PT_QN;
  }
  char *end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  // The whole text must be a number that fits: "12x" stops at the "x" and falls back to PT_QN, as
  // does a value above 0xFFFFFFFF.
  return (*end == '\0' && value <= 0xFFFFFFFFul) ? static_cast<ULONG>(value) : PT_QN;
}

std::atomic<ULONG> &process_type_value() {
  // The environment is read once, at first use; after that the value changes only through
  // set_process_type.
  static std::atomic<ULONG> value{type_from_environment()};
  return value;
}

// Program name, a null, the arguments joined by spaces, two nulls.
std::string command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Traced with "prog\0a\0b\0": the program is "prog", the rest "a\0b\0" loses its final null and
  // becomes "a b", and the result is "prog\0a b\0\0".
  std::string program = raw.substr(0, raw.find('\0'));
  std::string args = raw.size() > program.size() + 1 ? raw.substr(program.size() + 1) : "";
  while (!args.empty() && args.back() == '\0') {
    args.pop_back();
  }
  std::replace(args.begin(), args.end(), '\0', ' ');
  std::string result = program;
  result.push_back('\0');
  result += args;
  result.push_back('\0');
  result.push_back('\0');
  return result;
}

PIB &process_block() {
  static PIB *pib = [] {
    // Static because pib_pchcmd points into this string for as long as the block is in use.
    static std::string cmd = command_line();
    auto *block = new PIB{};
    block->pib_ulpid = static_cast<PID>(getpid());
    block->pib_ulppid = static_cast<PID>(getppid());
    block->pib_hmte = 0;
    block->pib_pchcmd = cmd.data();
    return block;
  }();
  return *pib;
}

// One block for each thread; a pointer from DosGetInfoBlocks is valid only until that thread ends.
thread_local TIB thread_block{};

// ---- beeps ----
constexpr size_t kMaxBeeps = 4096;

// count goes on growing when old beeps are dropped: after 5000 beeps the list holds the last 4096
// and count is 5000.
struct BeepLog {
  std::mutex mutex;
  std::deque<test::Beep> beeps;
  size_t count = 0;
};

BeepLog &beep_log() {
  static auto *log = new BeepLog;
  return *log;
}

// ---- memory ----
struct Allocations {
  std::mutex mutex;
  // Blocks given out by DosAllocMem and not yet freed; DosFreeMem accepts no others.
  std::unordered_set<void *> blocks;
};

Allocations &allocations() {
  static auto *instance = new Allocations;
  return *instance;
}

}  // namespace
}  // namespace oryn::detail

namespace oryn {

// A thread started by DosCreateThread already has its id here. Any other thread, the main one
// included, draws the next free number on its first call.
TID current_thread_id() noexcept {
  if (detail::this_tid == 0) {
    detail::this_tid = detail::assign_tid();
  }
  return detail::this_tid;
}

namespace test {

std::vector<Beep> beeps() {
  auto &log = detail::beep_log();
  std::lock_guard lock(log.mutex);
  // Returns a copy made under the lock, so the caller can read it while other threads go on
  // beeping.
  return {log.beeps.begin(), log.beeps.end()};
}

size_t beep_count() {
  auto &log = detail::beep_log();
  std::lock_guard lock(log.mutex);
  return log.count;
}

void clear_beeps() {
  auto &log = detail::beep_log();
  std::lock_guard lock(log.mutex);
  log.beeps.clear();
  log.count = 0;
}

void set_process_type(ULONG type) { detail::process_type_value().store(type); }
ULONG process_type() { return detail::process_type_value().load(); }

void set_version(ULONG major, ULONG minor, ULONG revision) {
  detail::version_major.store(major);
  detail::version_minor.store(minor);
  detail::version_revision.store(revision);
}

void reset_version() { set_version(detail::kDefaultMajor, detail::kDefaultMinor, detail::kDefaultRevision); }

size_t live_allocations() {
  auto &a = detail::allocations();
  std::lock_guard lock(a.mutex);
  return a.blocks.size();
}

}  // namespace test
}  // namespace oryn

extern "C" {

APIRET DosCreateThread(TID *ptid, PFNTHREAD pfn, ULONG param, ULONG flags, ULONG cbStack) {
  ORYN_FAULT_POINT();
  if (ptid == nullptr || pfn == nullptr || flags != CREATE_READY) {
    return ERROR_INVALID_PARAMETER;
  }
  // The id is fixed before the thread runs, so the creator can use it at once.
  const TID tid = oryn::detail::assign_tid();
  try {
    std::thread([tid, pfn, param] {
      oryn::detail::this_tid = tid;
      pfn(param);
    }).detach();
  } catch (const std::system_error &) {
    // The id drawn above is not reused, so ids may have gaps, and *ptid stays unwritten.
    return ERROR_MAX_THRDS_REACHED;
  }
  *ptid = tid;
  return NO_ERROR;
}

APIRET DosSleep(ULONG msec) {
  ORYN_FAULT_POINT();
  // Zero gives up the rest of the time slice without a timed wait.
  if (msec == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
  }
  return NO_ERROR;
}

// Makes no sound: the call is recorded for the test functions and returns at once, without waiting
// for the duration.
APIRET DosBeep(ULONG frequency, ULONG duration) {
  ORYN_FAULT_POINT();
  auto &log = oryn::detail::beep_log();
  std::lock_guard lock(log.mutex);
  if (log.beeps.size() == oryn::detail::kMaxBeeps) {
    log.beeps.pop_front();
  }
  log.beeps.push_back({frequency, duration, oryn::current_thread_id()});
  ++log.count;
  return NO_ERROR;
}

APIRET DosGetInfoBlocks(PTIB *pptib, PPIB *pppib) {
  ORYN_FAULT_POINT();
  // Either pointer may be null when the caller wants just the other block.
  if (pptib != nullptr) {
    TIB &tib = oryn::detail::thread_block;
    tib.tib_ultid = oryn::current_thread_id();
    *pptib = &tib;
  }
  if (pppib != nullptr) {
    PIB &pib = oryn::detail::process_block();
    // Refreshed on each call, because the block is built once while set_process_type may change
    // the value later.
    pib.pib_ultype = oryn::detail::process_type_value().load();
    *pppib = &pib;
  }
  return NO_ERROR;
}

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  ORYN_FAULT_POINT();
  if (pBuf == nullptr || iStart < 1 || iLast > QSV_MAX || iStart > iLast) {
    return ERROR_INVALID_PARAMETER;
  }
  // Both ends are included: items 3 to 5 need room for three ULONGs. The check comes before the
  // loop, so a short buffer is left untouched.
  const ULONG count = iLast - iStart + 1;
  if (cbBuf < count * sizeof(ULONG)) {
    return ERROR_BUFFER_OVERFLOW;
  }
  auto *out = static_cast<ULONG *>(pBuf);
  for (ULONG item = iStart; item <= iLast; ++item) {
    // Items without a case below are reported as 0, which keeps each value at its place in the
    // output.
    ULONG value = 0;
    switch (item) {
      case QSV_VERSION_MAJOR:
        value = oryn::detail::version_major.load();
        break;
      case QSV_VERSION_MINOR:
        value = oryn::detail::version_minor.load();
        break;
      case QSV_VERSION_REVISION:
        value = oryn::detail::version_revision.load();
        break;
      case QSV_MS_COUNT:
        // The cast keeps the low bits, so the count wraps; compare two readings by unsigned
        // subtraction.
        value = static_cast<ULONG>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - oryn::detail::system_start)
                                       .count());
        break;
      case QSV_NUMPROCESSORS: {
        cpu_set_t set;
        CPU_ZERO(&set);
        // Counts the processors this thread is allowed to run on, which may be fewer than the
        // machine has; 1 if the query fails.
        value = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<ULONG>(CPU_COUNT(&set)) : 1;
        break;
      }
    }
    *out++ = value;
  }
  return NO_ERROR;
}

APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
  ORYN_FAULT_POINT();
  if (ppb == nullptr || cb == 0) {
    return ERROR_INVALID_PARAMETER;
  }
  // calloc gives zeroed memory.
  void *block = std::calloc(1, cb);
  if (block == nullptr) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  auto &a = oryn::detail::allocations();
  // Growing the set can throw. The block is then freed, so none exists unrecorded, and the
  // exception does not leave the C interface.
  try {
    std::lock_guard lock(a.mutex);
    a.blocks.insert(block);
  } catch (const std::bad_alloc &) {
    std::free(block);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *ppb = block;
  return NO_ERROR;
}

APIRET DosFreeMem(PVOID pb) {
  ORYN_FAULT_POINT();
  auto &a = oryn::detail::allocations();
  {
    std::lock_guard lock(a.mutex);
    // The erase decides who may free: of two threads passing the same pointer one gets
    // ERROR_INVALID_ADDRESS, as does a null or foreign pointer. It must come before free, or a new
    // allocation could reuse the address while the old record is still there.
    if (a.blocks.erase(pb) == 0) {
      return ERROR_INVALID_ADDRESS;
    }
  }
  std::free(pb);
  return NO_ERROR;
}

}  // extern "C"
