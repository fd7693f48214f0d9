// velk.awt.image.Image, ImageRepresentation and OffScreenImageSource seen
// from C++.
//
// An Image has a producer ("source") and one representation per size it is
// drawn at: its own size first ("baseRep"), scaled ones made on demand. A
// representation is the consumer of the producer's pixels and holds the
// native image; its observers hear of every change through imageUpdate.
// An off-screen image (new Image(w, h)) has one representation, drawn into
// through getGraphics(), whose source reads the pixels back.
#pragma once

#include <cstdint>

#include "kovai/vm.hpp"

namespace velk::awt::image {

inline constexpr const char *kImageClass = "velk/awt/image/Image";
inline constexpr const char *kImageRepresentationClass = "velk/awt/image/ImageRepresentation";
inline constexpr const char *kOffScreenImageSourceClass = "velk/awt/image/OffScreenImageSource";

// A new image of a producer; its pixels are asked for when it is first
// drawn or measured.
HObject *newImage(HObject *producer);
// A new off-screen image in the system window colour; null with the
// exception pending (IllegalArgumentException for a size <= 0,
// OutOfMemoryError beyond the ceiling of one image).
HObject *newOffscreenImage(int32_t width, int32_t height);
// Graphics.drawImage: img at (x, y), scaled to width x height (-1, -1: its
// own size), transparent pixels in background (null: see-through). True
// when the image was complete.
bool drawImage(HObject *graphics, HObject *img, int32_t x, int32_t y, int32_t width, int32_t height,
               HObject *background, HObject *observer);

}  // namespace velk::awt::image

#include <string>

namespace velk::awt::image {

// Toolkit.getImage of a GIF file: an image whose producer decodes the file
// on a thread of its own when the pixels are first asked for (an animated
// GIF shows its frames in turn, over and over, with their delays).
HObject *imageOfGifFile(const std::string &path);

}  // namespace velk::awt::image
