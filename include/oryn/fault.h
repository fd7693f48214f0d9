// Fault injection for tests of error paths.
//
// Every Dos call of the control program asks check() with its own name
// first and returns what it answers when that is not NO_ERROR; the QN
// window system does the same for its Win and Gpi calls. A call with no
// armed fault costs one relaxed atomic load.
//
//   oryn::fault::fail_next("DosCreateEventSem", ERROR_NOT_ENOUGH_MEMORY);
//   ...  // the next DosCreateEventSem answers ERROR_NOT_ENOUGH_MEMORY
//   oryn::fault::clear();
//
// Faults are process-wide and hit whichever thread makes the call next.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "oryn/os_types.h"

namespace oryn::fault {

// A count that never runs out.
inline constexpr unsigned kAlways = ~0u;

// The next `count` calls of `name` answer `rc` (replaces an armed fault of
// the same name).
void fail_next(std::string_view name, APIRET rc, unsigned count = 1);

// Let `skip` calls of `name` pass, then make the following `count` calls
// answer `rc`: fail_after("DosCreateEventSem", 2, rc) fails the third.
void fail_after(std::string_view name, unsigned skip, APIRET rc, unsigned count = 1);

// Disarms every fault and forgets the counts of triggered().
void clear();

// How often an armed fault of `name` has answered since the last clear().
unsigned triggered(std::string_view name);

// While on, every name check() is asked with is noted (for campaigns that
// fail each call a scenario makes in turn); turning it on forgets the names
// noted before.
void record_calls(bool on);
// The names noted while recording, sorted, each once.
std::vector<std::string> recorded_calls();
// How many calls of `name` were noted while recording.
unsigned recorded_count(std::string_view name);

// While set, only the calls made from the module whose file name holds
// `module` ("libKOVAW_G") are noted and failed, not those the stand-ins make
// inside themselves or a test makes; "" counts every call again.
void only_calls_from(std::string_view module);

namespace detail {
// The number of armed entries and whether calls are noted: all a call looks
// at when neither, so that check() costs two loads then.
extern std::atomic<unsigned> armed_count;
extern std::atomic<bool> recording;
APIRET check_armed(const char *name) noexcept;
}  // namespace detail

// Called first by every faultable operation with its name: NO_ERROR, or the
// code of an armed fault (which counts it off).
inline APIRET check(const char *name) noexcept {
  if (detail::armed_count.load(std::memory_order_relaxed) == 0 &&
      !detail::recording.load(std::memory_order_relaxed))
    return 0;
  return detail::check_armed(name);
}

}  // namespace oryn::fault
