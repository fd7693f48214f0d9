// The control program's thread ids, for the other stand-ins.
#pragma once

#include "oryn/os_types.h"

namespace oryn {

// The calling thread's Oryn thread id (the TIB's tib_ultid), assigned on
// first use. Unlike DosGetInfoBlocks it is never subject to fault injection,
// so the trace library and the window system can use it freely.
TID current_thread_id() noexcept;

}  // namespace oryn
