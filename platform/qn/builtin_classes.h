// Classes every desktop has from the start: the standard controls register
// theirs here (at static initialisation or before the first window), so that
// they survive desktop resets in tests.
#pragma once

#include <vector>

#include "window.h"

namespace qn {

// Adds (or replaces) a class of the system, also in the live desktop.
void registerBuiltinClass(const WindowClass &windowClass);
[[nodiscard]] const std::vector<WindowClass> &builtinClasses();

}  // namespace qn
