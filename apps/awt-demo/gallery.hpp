// The gallery canvas of awt-demo: every drawing primitive of the AWT
// graphics, each in a labelled cell, and text in every face and style at
// several sizes.
#pragma once

#include "facade/awt.hpp"

namespace demo {

// The size the gallery is laid out for.
inline constexpr awt::Size kGallerySize{852, 476};

void paintGallery(awt::Graphics &g);

}  // namespace demo
