// java.awt.image.IndexColorModel, seen from C++ and from native code.
//
// Fields, one word each, in this order (after ColorModel's pixel_bits):
//
//   red, green, blue   [B   the colour entries, indexed by pixel value
//   alpha              [B   their alpha, or null when every entry is opaque
//   map_size           I    number of entries the model was made with
//   transparent_index  I    the pixel value that is fully transparent, -1 for none
//
// The four arrays hold max(map_size, 256) entries, so that every 8-bit pixel
// value indexes them; entries past map_size are opaque black.
//
// Constructors: "(II[B[B[B)V" (bits, size, r, g, b), "(II[B[B[BI)V" (and a
// transparent index), "(II[B[B[B[B)V" (and an alpha array). Methods:
// getMapSize, getTransparentPixel, getRed/getGreen/getBlue/getAlpha and
// getRGB "(I)I" (ArrayIndexOutOfBoundsException outside the arrays).
#pragma once

#include <cstdint>
#include <span>

#include "kovai/kovai.h"
#include "velk/java_records.h"  // Classjava_awt_image_IndexColorModel

namespace java_awt_image {

// A new IndexColorModel of the colours 0x00RRGGBB (opaque), with a
// transparent index (-1 for none); null with an exception pending on failure.
HObject *makeIndexColorModel(int bits, std::span<const uint32_t> rgb, int transparent);

}  // namespace java_awt_image
