// What tests may see of the engine beyond the public interface.
#pragma once

#include "engine.h"
#include "errors.h"

namespace testing_gfx {
inline ULONG lastError() { return qn::lastError(); }
}  // namespace testing_gfx
