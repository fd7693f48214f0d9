// What tests (and tools) may look at and set in the control program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "oryn/os_types.h"

namespace oryn::test {

// ---- DosBeep ---------------------------------------------------------------
struct Beep {
  ULONG frequency;  // Hz
  ULONG duration;   // ms
  TID thread;       // who beeped
};

// The beeps since the last clear_beeps(), oldest first. At most the last
// 4096 are kept; beep_count() counts them all.
std::vector<Beep> beeps();
size_t beep_count();
void clear_beeps();

// ---- process information -------------------------------------------------
// The process type DosGetInfoBlocks reports from now on (PT_QN by default,
// or the number in ORYN_PROCESS_TYPE).
void set_process_type(ULONG type);
ULONG process_type();

// The version DosQuerySysInfo reports; reset_version() restores 5.40.0.
void set_version(ULONG major, ULONG minor, ULONG revision);
void reset_version();

// ---- queues ----------------------------------------------------------------
// Waits until every queue of the process is empty and every queue a thread
// has read by waiting has that reader waiting on it again: all written
// before has been taken out and handled. False when that has not happened
// within timeout_ms (0: whether it holds now). The wait never sleeps; reads
// that empty a queue and readers beginning to wait wake it.
[[nodiscard]] bool wait_queues_idle(uint32_t timeout_ms = 10000);

// ---- memory --------------------------------------------------------------
// Blocks handed out by DosAllocMem and not yet freed.
size_t live_allocations();

// ---- semaphores ------------------------------------------------------------
// Event and mutex semaphores created and not yet closed.
size_t live_semaphores();

// ---- DosPutMessage -------------------------------------------------------
// While one exists, DosPutMessage appends to it instead of writing to the
// host's standard output and error. Captures nest: the newest one records.
class PutMessageCapture {
 public:
  PutMessageCapture();
  ~PutMessageCapture();
  PutMessageCapture(const PutMessageCapture &) = delete;
  PutMessageCapture &operator=(const PutMessageCapture &) = delete;

  // Everything written to handle 1 or 2 so far.
  std::string text(HFILE hfile) const;
  void clear();

 private:
  friend struct PutMessageSink;
  PutMessageCapture *previous_;
  std::string out_;
  std::string err_;
};

}  // namespace oryn::test
