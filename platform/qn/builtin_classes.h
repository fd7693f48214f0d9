// The classes every desktop has from the start: the frame, the frame's icon
// and the standard controls. A module that implements one offers it through
// a function declared here and adds that function to the table in
// builtin_classes.cpp; the desktop registers them all when it is built (on
// the first use of the window system) and again on every reset.
#pragma once

#include <vector>

#include "window.h"

namespace qn {

[[nodiscard]] WindowClass frameWindowClass();    // frame_window.cpp
[[nodiscard]] WindowClass frameIconClass();      // frame_icon.cpp
[[nodiscard]] WindowClass buttonControlClass();  // WC_BUTTON, button_control.cpp
[[nodiscard]] WindowClass staticControlClass();  // WC_STATIC, static_control.cpp
[[nodiscard]] WindowClass scrollBarClass();      // WC_SCROLLBAR, scroll_bar.cpp
[[nodiscard]] WindowClass entryFieldClass();     // WC_ENTRYFIELD, entry_field.cpp
[[nodiscard]] WindowClass listBoxClass();        // WC_LISTBOX, list_box.cpp
[[nodiscard]] WindowClass multiLineEditClass();  // WC_MLE, multi_line_edit.cpp
[[nodiscard]] WindowClass comboBoxClass();       // WC_COMBOBOX, combo_box.cpp
[[nodiscard]] WindowClass menuClass();           // WC_MENU, menu_control.cpp
[[nodiscard]] WindowClass fileDialogClass();     // the client of WinFileDlg, file_dialog.cpp

[[nodiscard]] const std::vector<WindowClass> &builtinClasses();

}  // namespace qn
