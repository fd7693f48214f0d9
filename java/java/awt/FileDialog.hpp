// java.awt.FileDialog's modes, as its LOAD and SAVE constants give them.
#pragma once

#include <cstdint>

namespace java::awt::file_dialog {

inline constexpr int32_t LOAD = 0;  // choose a file to read
inline constexpr int32_t SAVE = 1;  // choose a file to write

}  // namespace java::awt::file_dialog
