// The gallery canvas of awt-demo: every drawing primitive of the AWT
// graphics, each in a labelled cell, and text in every face and style at
// several sizes.
#pragma once

#include "facade/awt.hpp"

namespace demo {

// The size the whole gallery is laid out for.
inline constexpr awt::Size kGallerySize{852, 476};

// The gallery whole, or in pages for screens too small for it: the twelve
// shapes in two pages of six, and the text in a narrower layout.
enum class GalleryPage { All, ShapesFirst, ShapesSecond, Text };

[[nodiscard]] awt::Size gallerySize(GalleryPage page);
void paintGallery(awt::Graphics &g, GalleryPage page = GalleryPage::All);

}  // namespace demo
