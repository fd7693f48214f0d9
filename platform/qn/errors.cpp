/*
 * Holds the code in a thread-local slot, so one thread's failure never overwrites another's.
 */
#include "errors.h"

namespace qn {

namespace {
thread_local ERRORID tLastError = 0;
}  // namespace

void setLastError(ERRORID code) { tLastError = code; }

ERRORID takeLastError() {
  const ERRORID e = tLastError;
  tLastError = 0;
  return e;
}

ERRORID lastError() { return tLastError; }

}  // namespace qn
