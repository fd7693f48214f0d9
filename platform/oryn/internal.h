// What the parts of the control program share among themselves.
#pragma once

#include <string>
#include <string_view>

#include "oryn/fault.h"
#include "oryn/oryn.h"

// First statement of every Dos call: an armed fault answers instead.
#define ORYN_FAULT_POINT()                                   \
  do {                                                       \
    if (APIRET fault_rc_ = ::oryn::fault::check(__func__)) { \
      return fault_rc_;                                      \
    }                                                        \
  } while (0)

namespace oryn::detail {

// Posts an event semaphore on behalf of the system (timers, queues),
// bypassing fault injection. False when the handle is not an event
// semaphore (any more).
bool post_event_internal(HEV hev);

// Whether hev names an open event semaphore.
bool event_exists(HEV hev);

// Upper-case copy (ASCII), for the case-insensitive names of the system.
std::string upper(std::string_view text);

}  // namespace oryn::detail
