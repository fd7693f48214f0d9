// A bitmap of the Gpi interface: its pels, and the space it is selected in.
#pragma once

#include <memory>

#include "oryn/os_types.h"
#include "surface.h"

namespace qn::gfx {

struct Bitmap {
  std::unique_ptr<Surface> surface;
  HPS selectedIn = 0;
};

}  // namespace qn::gfx
