// PNG files of the window system (screenshots) and its tools, through
// libpng's simplified writer (qn_test.h).
#include <png.h>

#include <cstdio>
#include <vector>

#include "qn/qn_test.h"

namespace qn::test {

// A null path, null pels or a zero side fails before the disk is touched. With a palette the pels
// are one-byte indices, without one three-byte RGB; the row stride of 0 tells libpng that rows are
// packed.
bool write_png(const char *path, const PngImage &image) {
  if (!path || !image.pels || image.width == 0 || image.height == 0) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  std::vector<uint8_t> colormap;
  if (image.palette) {
    png.format = PNG_FORMAT_RGBA_COLORMAP;
    png.colormap_entries = 256;
    colormap.resize(256 * 4);
    for (size_t i = 0; i < 256; ++i) {
      // The entry is ARGB, libpng wants R, G, B, A: 0xFF102030 becomes 10 20 30 FF.
      const uint32_t c = image.palette[i];
      colormap[4 * i] = static_cast<uint8_t>(c >> 16);
      colormap[4 * i + 1] = static_cast<uint8_t>(c >> 8);
      colormap[4 * i + 2] = static_cast<uint8_t>(c);
      colormap[4 * i + 3] = static_cast<uint8_t>(c >> 24);
    }
  } else {
    png.format = PNG_FORMAT_RGB;
  }
  const bool ok =
      png_image_write_to_file(&png, path, 0, image.pels, 0, image.palette ? colormap.data() : nullptr);
  png_image_free(&png);
  // A failed write can leave a partial file behind.
  if (!ok) std::remove(path);
  return ok;
}

}  // namespace qn::test
