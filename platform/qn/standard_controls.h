// The classes of the standard controls that live in their own modules (scroll
// bar, entry field, list box, multi-line edit, combo box). They join the
// system classes when the first desktop is built, not at program start.
#pragma once

#include <vector>

#include "window.h"

namespace qn {

[[nodiscard]] const std::vector<WindowClass> &standardControlClasses();

namespace controls {
[[nodiscard]] WindowClass scrollBarClass();
}  // namespace controls

}  // namespace qn
