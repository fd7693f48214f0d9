// The classes of the standard controls. Every desktop registers them as it
// is built (Desktop::rebuild), so a process that never shows a window
// builds no desktop for them, and they survive desktop resets in tests.
#pragma once

#include <vector>

#include "window.h"

namespace qn {

[[nodiscard]] WindowClass buttonControlClass();  // WC_BUTTON (button_control.cpp)
[[nodiscard]] WindowClass staticControlClass();  // WC_STATIC (static_control.cpp)
[[nodiscard]] WindowClass scrollBarClass();      // WC_SCROLLBAR (scroll_bar.cpp)
[[nodiscard]] WindowClass entryFieldClass();     // WC_ENTRYFIELD (entry_field.cpp)
[[nodiscard]] WindowClass listBoxClass();        // WC_LISTBOX (list_box.cpp)
[[nodiscard]] WindowClass multiLineEditClass();  // WC_MLE (multi_line_edit.cpp)

[[nodiscard]] inline std::vector<WindowClass> controlClasses() {
  return {buttonControlClass(), staticControlClass(), scrollBarClass(),
          entryFieldClass(),    listBoxClass(),       multiLineEditClass()};
}

}  // namespace qn
