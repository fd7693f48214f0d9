// A device context: a memory context (drawing into the bitmap selected
// into its space), an information context, or a window's.
#pragma once

#include <cstdint>

#include "oryn/os_types.h"

namespace qn::gfx {

enum class DcKind : uint8_t { Memory, Info, Window };

struct DeviceContext {
  DcKind kind = DcKind::Memory;
  HWND hwnd = 0;       // window contexts
  HPS associated = 0;  // the space associated with it, if any
};

}  // namespace qn::gfx
