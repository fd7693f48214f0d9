// The calling thread's last window-system error, and fault injection by name.
#pragma once

#include "oryn/fault.h"
#include "qn/qn.h"

namespace qn {

void setLastError(ERRORID code);
[[nodiscard]] ERRORID takeLastError();

// True when a test made the call `name` fail (oryn::fault); the error is set
// to the code the test armed.
[[nodiscard]] inline bool injectedFault(const char *name) {
  const APIRET rc = oryn::fault::check(name);
  if (rc == 0) return false;
  setLastError(rc);
  return true;
}

}  // namespace qn
