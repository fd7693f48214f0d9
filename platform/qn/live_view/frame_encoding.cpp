/*
 * Reduces changed screen areas to a few rectangles and turns their pels into compressed bytes and
 * base64 text. ViewedScreen holds the last known pels; its update compares fresh ones with them,
 * stores the differences and answers small changed rectangles. coalesce can join those into fewer
 * boxes, pels copies a box out, and encodeRect compresses that copy in two ways and keeps one. A
 * screen must be set by reset before update or pels is used, since both index the stored pels
 * without checking the rectangle against the screen.
 */
#include "frame_encoding.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>

namespace qn::live_view {

namespace {

// A box over both costs at most this many pels more than the two apart
// before they are sent as one: the price of another rectangle's header.
constexpr int64_t kMergeSlack = 2048;
// Beyond this share of the screen (in percent) the whole screen goes.
constexpr int64_t kWholeScreenPercent = 60;
// Larger rectangles are compressed for speed rather than size.
constexpr int64_t kFastAbove = 256 * 256;

// Adds in 32 bits, which cannot overflow for rectangles already clipped to the screen, as coalesce
// passes them.
PageRect boundingBox(const PageRect &a, const PageRect &b) {
  const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int32_t x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

PageRect clipped(const PageRect &r, int32_t w, int32_t h) {
  const int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
  // The sum is taken in 64 bits, since x + width of an unclipped rectangle may not fit in 32. A
  // rectangle wholly outside the screen comes back with area 0.
  const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, w);
  const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

}  // namespace

std::vector<PageRect> coalesce(std::vector<PageRect> rects, int32_t screenWidth, int32_t screenHeight) {
  std::vector<PageRect> out;
  for (const PageRect &r : rects) {
    PageRect c = clipped(r, screenWidth, screenHeight);
    if (c.area() == 0) continue;
    // Merge into existing boxes until none is worth it; a merged box may
    // then swallow others.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < out.size(); ++i) {
        const PageRect box = boundingBox(out[i], c);
        // Two 10 by 10 boxes at x 0 and x 20 have a box of 300 pels, well within 200 plus the
        // slack, so they merge. The grown box starts the scan again from the beginning; each merge
        // removes an entry from out, so this ends.
        if (box.area() <= out[i].area() + c.area() + kMergeSlack) {
          c = box;
          out.erase(out.begin() + static_cast<ptrdiff_t>(i));
          merged = true;
          break;
        }
      }
    }
    out.push_back(c);
  }
  int64_t total = 0;
  for (const PageRect &r : out) total += r.area();
  // Boxes that still overlap count their shared pels twice in total. On a 640 by 480 screen the
  // whole screen goes once total exceeds 184320.
  if (total * 100 > int64_t{screenWidth} * screenHeight * kWholeScreenPercent)
    return {PageRect{0, 0, screenWidth, screenHeight}};
  return out;
}

void ViewedScreen::reset(int32_t width, int32_t height, std::vector<uint32_t> pels) {
  width_ = width;
  height_ = height;
  pels_ = std::move(pels);
  // Pads missing pels with 0 or cuts extra ones, so that pels_ holds exactly width times height
  // entries, as the indexing in update and pels requires.
  pels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
}

std::vector<PageRect> ViewedScreen::update(const PageRect &r, const std::vector<uint32_t> &fresh) {
  // Compared in tiles, so that two small changes far apart in one large
  // report come out as two small rectangles.
  constexpr int32_t kTile = 32;
  std::vector<PageRect> changed;
  // Too few pels for r would be read past their end; nothing is stored then and no change is
  // reported.
  if (fresh.size() < static_cast<size_t>(r.area())) return changed;
  // Tiles are aligned to the screen, not to r: an r.x of 40 starts at tile 32, and the bounds
  // below cut the tile back to r.
  for (int32_t ty = r.y / kTile * kTile; ty < r.y + r.height; ty += kTile)
    for (int32_t tx = r.x / kTile * kTile; tx < r.x + r.width; tx += kTile) {
      const int32_t x0 = std::max(tx, r.x), x1 = std::min(tx + kTile, r.x + r.width);
      const int32_t y0 = std::max(ty, r.y), y1 = std::min(ty + kTile, r.y + r.height);
      // Starts as an inside-out box that the first differing pel turns into a real one: a single
      // change at (45, 50) gives {45, 50, 1, 1}. Without a change cx1 stays below cx0 and nothing
      // is added.
      int32_t cx0 = x1, cy0 = y1, cx1 = x0, cy1 = y0;
      for (int32_t y = y0; y < y1; ++y) {
        const uint32_t *from = &fresh[static_cast<size_t>(y - r.y) * r.width + (x0 - r.x)];
        uint32_t *to = &pels_[static_cast<size_t>(y) * width_ + x0];
        for (int32_t x = x0; x < x1; ++x, ++from, ++to) {
          // Compares all 32 bits, so a difference in the top byte alone counts as a change too.
          if (*from == *to) continue;
          *to = *from;
          cx0 = std::min(cx0, x);
          cx1 = std::max(cx1, x + 1);
          cy0 = std::min(cy0, y);
          cy1 = std::max(cy1, y + 1);
        }
      }
      if (cx1 > cx0) changed.push_back({cx0, cy0, cx1 - cx0, cy1 - cy0});
    }
  return changed;
}

std::vector<uint32_t> ViewedScreen::pels(const PageRect &r) const {
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(r.area()));
  for (int32_t y = r.y; y < r.y + r.height; ++y) {
    const auto row = pels_.begin() + static_cast<ptrdiff_t>(y) * width_ + r.x;
    out.insert(out.end(), row, row + r.width);
  }
  return out;
}

std::string zlibRgb(const uint32_t *pels, int32_t width, int32_t height) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::string rgb(n * 3, '\0');
  for (size_t i = 0; i < n; ++i) {
    // The casts keep the low 8 bits, so 0x00112233 becomes the bytes 11 22 33 (hex) and the top
    // byte is dropped.
    rgb[i * 3] = static_cast<char>(pels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<char>(pels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<char>(pels[i]);
  }
  // Room for the worst case; compress2 then sets size to the length really written, and the string
  // is cut to it.
  uLongf size = compressBound(static_cast<uLong>(rgb.size()));
  std::string out(size, '\0');
  const int level = static_cast<int64_t>(n) > kFastAbove ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION;
  if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(rgb.data()),
                static_cast<uLong>(rgb.size()), level) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

std::string png(const uint32_t *pels, int32_t width, int32_t height, bool alpha) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  const int channels = alpha ? 4 : 3;
  std::vector<png_byte> bytes(n * static_cast<size_t>(channels));
  for (size_t i = 0; i < n; ++i) {
    png_byte *p = &bytes[i * static_cast<size_t>(channels)];
    p[0] = static_cast<png_byte>(pels[i] >> 16);
    p[1] = static_cast<png_byte>(pels[i] >> 8);
    p[2] = static_cast<png_byte>(pels[i]);
    if (alpha) p[3] = static_cast<png_byte>(pels[i] >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (static_cast<int64_t>(n) > kFastAbove) image.flags |= PNG_IMAGE_FLAG_FAST;
  png_alloc_size_t size = 0;
  // Without a buffer this call only works out the size needed; the second call writes the image.
  // The row stride of 0 means tightly packed rows.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bytes.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

EncodedRect encodeRect(const uint32_t *pels, int32_t width, int32_t height) {
  std::string z = zlibRgb(pels, width, height);
  std::string p = png(pels, width, height, false);
  // PNG wins a tie. An empty result marks a failed encoder, so the other form is taken; if both
  // fail, the answer is Zlib with no bytes.
  if (!p.empty() && (z.empty() || p.size() <= z.size())) return {Encoding::Png, std::move(p)};
  return {Encoding::Zlib, std::move(z)};
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than 2 bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
  }
  // One byte left over gives two digits and two pads, so "A" becomes "QQ=="; two bytes give three
  // digits and one pad, so "AB" becomes "QUI=".
  if (i + 1 == bytes.size()) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
  }
  return out;
}

}  // namespace qn::live_view
