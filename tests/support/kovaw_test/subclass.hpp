// Watching what reaches a window: its procedure is subclassed by one that
// calls a test's function first, on the window's own thread, with the
// procedure it replaced, so that the function can pass the message on (or
// not) and look at what follows.
#pragma once

#include <functional>

#include "qn/qn.h"

namespace kovaw_test {

using WatchProc = std::function<MRESULT(PFNWP previous, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)>;

// Subclasses hwnd with proc, which then sees every message of hwnd for the
// rest of the process. Watch a window once.
void subclassWith(HWND hwnd, WatchProc proc);

}  // namespace kovaw_test
