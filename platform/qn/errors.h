// The calling thread's last error of the window system and the graphics
// engine (WinGetLastError), and fault injection by name: the one pair of
// helpers of every Win, Gpi and Dev call.
#pragma once

#include "oryn/fault.h"
#include "qn/qn.h"

namespace qn {

void setLastError(ERRORID code);
[[nodiscard]] ERRORID takeLastError();  // and clears it
[[nodiscard]] ERRORID lastError();      // reading does not clear

// True when a test made the call `name` fail (oryn::fault); the error is set
// to the code the test armed. Every Win, Gpi and Dev call asks first.
[[nodiscard]] inline bool injectedFault(const char *name) {
  const APIRET rc = oryn::fault::check(name);
  if (rc == 0) return false;
  setLastError(rc);
  return true;
}

}  // namespace qn
