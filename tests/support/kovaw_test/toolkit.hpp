// The toolkit of the tests that drive the library through the Java side,
// and waiting until the system has nothing left to do.
#pragma once

#include <functional>

#include "kovai/vm.hpp"
#include "kovaw_test/line_log.hpp"

namespace kovaw_test {

// Constructs the toolkit (server and callback threads running) on the first
// call, with the QN clock made manual first; defineClasses runs once before,
// to define the test's Java classes. Later calls return the same toolkit.
HObject *toolkitOnManualClock(const std::function<void()> &defineClasses = {});

// Queues a callback behind everything queued so far and waits (a fatal
// failure after 30 s) until the callback thread has called it, and so
// everything before it.
void waitForCallbacks();

// Waits until the QN queues are idle and the callback queue has called
// everything queued before, in rounds until `log` stops growing (at most 8),
// so that what the callbacks caused is included.
void settle(const LineLog &log);

}  // namespace kovaw_test
