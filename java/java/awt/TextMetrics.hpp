// Sizes of the text controls (TextField, TextArea, List, Choice) from the
// font they show their text in.
#pragma once

#include <cstdint>

#include "kovai/vm.hpp"

namespace java::awt {

struct TextMetrics {
  int32_t charWidth = 0;  // of '0'
  int32_t lineHeight = 0;
};

// The metrics of the component's font (inherited; Dialog 12 when none is
// set). Zeros when they could not be measured.
TextMetrics textMetricsOf(HObject *component);

}  // namespace java::awt
