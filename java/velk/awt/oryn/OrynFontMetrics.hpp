// velk.awt.oryn.OrynFontMetrics, the font metrics of this toolkit, seen
// from C++. One metrics object per Font, made on first request.
#pragma once

#include "kovai/vm.hpp"

namespace velk::awt::oryn {

inline constexpr const char *kOrynFontMetricsClass = "velk/awt/oryn/OrynFontMetrics";

// The metrics of font, made once per Font object (as
// OrynFontMetrics.getFontMetrics(Font)); null for a null font or when they
// could not be made (an exception is pending).
HObject *fontMetricsFor(HObject *font);

}  // namespace velk::awt::oryn
