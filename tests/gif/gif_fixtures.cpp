/*
 * Makes test images from seeds, turns them into GIF bytes by two routes, and decodes GIF bytes
 * with giflib to get reference pixels. encode hands a whole GifSpec to giflib, while lzwCodes,
 * packCodes and gifWithCodes build a one-image file by hand, so that code size, block length and
 * ending can be chosen freely. Both routes take their colours from palette and need rows in file
 * order: encode calls fileOrder itself, but a caller of lzwCodes must do so first. No state is
 * kept between calls.
 */
#include "gif_fixtures.hpp"

#include <gif_lib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace gif_fixtures {

namespace {

// A small linear congruential generator: the same images on every machine.
struct Random {
  uint32_t state;
  // The state wraps modulo 2^32. The low bits of such a generator repeat after short periods, so
  // the lowest eight are dropped and 24 bits are returned.
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// giflib's write callback, appending to the vector that encode passed as UserData. giflib takes
// any count other than length as a write error.
int writeToVector(GifFileType *gif, const GifByteType *data, int length) {
  auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Read position over bytes it does not own; the vector must outlive the giflib handle.
struct Memory {
  const std::vector<uint8_t> *data;
  size_t pos = 0;
};

// giflib's read callback. At the end of the data it returns fewer bytes than asked, down to 0,
// which giflib sees as a failed read, so a truncated file ends in an error and not in a read past
// the vector.
int readFromMemory(GifFileType *gif, GifByteType *buf, int length) {
  auto *m = static_cast<Memory *>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(length), m->data->size() - m->pos);
  std::memcpy(buf, m->data->data() + m->pos, n);
  m->pos += n;
  return static_cast<int>(n);
}

}  // namespace

Indexed photographic(int width, int height, uint32_t seed) {
  Indexed img{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  Random r{seed};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The waves span 18 to 238 and the noise adds -11 to 11, so values stay within 7 to 249 and
      // the clamp below is only a guard.
      const double v = 128 + 60 * std::sin(x * 0.013 + seed) + 50 * std::cos(y * 0.021 + x * 0.004) +
                       static_cast<int>(r.next() % 23) - 11;
      img.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  return img;
}

Indexed flat(int width, int height, uint32_t seed) {
  Indexed img{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  Random r{seed};
  struct Box {
    int x0, y0, x1, y1;
    uint8_t colour;
  };
  // Boxes are half-open and may reach past the image, since the pixel loop only tests points
  // inside it. Width and height must be at least 1, because they are used as divisors.
  std::vector<Box> boxes;
  for (int k = 0; k < 12; ++k) {
    const int x0 = static_cast<int>(r.next() % static_cast<uint32_t>(width));
    const int y0 = static_cast<int>(r.next() % static_cast<uint32_t>(height));
    // The + 1 in each divisor keeps it from being zero for a side of 1, and the one before the
    // random part makes every box at least one pel wide and high. The braces fix the order of the
    // random draws from left to right, so each compiler builds the same boxes.
    boxes.push_back({x0, y0, x0 + 1 + static_cast<int>(r.next() % static_cast<uint32_t>(width / 2 + 1)),
                     y0 + 1 + static_cast<int>(r.next() % static_cast<uint32_t>(height / 2 + 1)),
                     static_cast<uint8_t>(r.next() % 16)});
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Background is 255 and boxes use 0 to 15, so a frame can make the background alone
      // transparent with index 255. The loop doesn't stop at the first hit: a later box covers an
      // earlier one.
      uint8_t c = 255;
      for (const Box &b : boxes)
        if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) c = b.colour;
      img.pixels[static_cast<size_t>(y) * width + x] = c;
    }
  return img;
}

Indexed noise(int width, int height, int bits, uint32_t seed) {
  Indexed img{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  Random r{seed};
  // Masking keeps every index inside a table of 2^bits colours; bits above 8 would gain nothing,
  // as a pixel is one byte.
  for (auto &p : img.pixels) p = static_cast<uint8_t>(r.next() & ((1u << bits) - 1));
  return img;
}

GifSpec animationWithLocalTables() {
  GifSpec s;
  s.globalBits = 0;
  s.comment = "frames with their own tables";
  s.screenWidth = 64;
  s.screenHeight = 48;
  s.frames.push_back({.image = noise(64, 48, 3, 7), .bits = 3, .localTable = true, .delay = 5});
  // Needs the full 8-bit table because flat's background is index 255, which is also the
  // transparent index here.
  s.frames.push_back({.image = flat(20, 10, 8),
                      .left = 5,
                      .top = 7,
                      .interlaced = true,
                      .bits = 8,
                      .localTable = true,
                      .transparent = 255,
                      .delay = 5});
  s.frames.push_back({.image = noise(1, 1, 1, 9), .left = 63, .top = 47, .bits = 1, .localTable = true});
  return s;
}

std::vector<uint32_t> palette(int bits) {
  const int n = 1 << bits;
  std::vector<uint32_t> c(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Spreads the entries evenly from 0 to 255. With bits 2, entry 1 gives v = 85, so red 85,
    // green 170 and blue 595 & 0xFF = 83.
    const uint32_t v = static_cast<uint32_t>(i * 255 / (n > 1 ? n - 1 : 1));
    c[static_cast<size_t>(i)] = v << 16 | ((255 - v) << 8) | ((v * 7) & 0xFF);
  }
  return c;
}

namespace {

// giflib copies the colours into the new map, so the local vector may go. The caller owns the map
// and must release it with GifFreeMapObject.
ColorMapObject *colourMap(int bits) {
  const auto c = palette(bits);
  std::vector<GifColorType> g(c.size());
  for (size_t i = 0; i < c.size(); ++i)
    g[i] = {static_cast<GifByteType>(c[i] >> 16), static_cast<GifByteType>(c[i] >> 8),
            static_cast<GifByteType>(c[i])};
  return GifMakeMapObject(static_cast<int>(g.size()), g.data());
}

}  // namespace

std::optional<std::vector<uint8_t>> encode(const GifSpec &recipe) {
  std::vector<uint8_t> out;
  int error = 0;
  // The handle keeps a pointer to out, which must stay in place until EGifCloseFile has written
  // its last bytes.
  GifFileType *gif = EGifOpen(&out, writeToVector, &error);
  if (gif == nullptr) return std::nullopt;
  // Must come before the screen descriptor, since giflib writes the file signature along with it.
  EGifSetGifVersion(gif, recipe.version == GifVersion::Gif89a);
  bool ok = true;
  // Without a screen size the recipe needs at least one frame, as at(0) throws on an empty list.
  const int sw = recipe.screenWidth > 0 ? recipe.screenWidth : recipe.frames.at(0).image.width;
  const int sh = recipe.screenHeight > 0 ? recipe.screenHeight : recipe.frames.at(0).image.height;
  ColorMapObject *global = recipe.globalBits > 0 ? colourMap(recipe.globalBits) : nullptr;
  ok = EGifPutScreenDesc(gif, sw, sh, recipe.globalBits > 0 ? recipe.globalBits : 8, 0, global) == GIF_OK;
  if (ok && recipe.loopCount >= 0) {
    const char application[] = "NETSCAPE2.0";
    // The loop count is stored low byte first after the leading 1: 300 becomes 1, 44, 1.
    const GifByteType loop[3] = {1, static_cast<GifByteType>(recipe.loopCount),
                                 static_cast<GifByteType>(recipe.loopCount >> 8)};
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  if (ok && !recipe.comment.empty()) ok = EGifPutComment(gif, recipe.comment.c_str()) == GIF_OK;
  for (const Frame &f : recipe.frames) {
    if (!ok) break;
    // A frame with none of these settings gets no control extension, which keeps plain GIF87a
    // recipes free of extensions. When written, it must come directly before the image it applies
    // to.
    if (f.transparent >= 0 || f.delay > 0 || f.disposal > 0) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = f.disposal;
      gcb.DelayTime = f.delay;
      gcb.TransparentColor = f.transparent >= 0 ? f.transparent : NO_TRANSPARENT_COLOR;
      GifByteType ext[4];
      const size_t n = EGifGCBToExtension(&gcb, ext);
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK;
    }
    ColorMapObject *local = f.localTable ? colourMap(f.bits) : nullptr;
    ok = ok &&
         EGifPutImageDesc(gif, f.left, f.top, f.image.width, f.image.height, f.interlaced, local) == GIF_OK;
    // giflib made its own copy of the map, so this one is freed at once, also when an earlier step
    // failed.
    if (local != nullptr) GifFreeMapObject(local);
    // EGifPutLine takes the rows in file order.
    std::vector<uint8_t> rows = fileOrder(f.image, f.interlaced);
    // The rows are a private copy because giflib may mask the pixels it is given in place.
    for (int y = 0; ok && y < f.image.height; ++y)
      ok = EGifPutLine(gif, rows.data() + static_cast<ptrdiff_t>(y) * f.image.width, f.image.width) == GIF_OK;
  }
  if (global != nullptr) GifFreeMapObject(global);
  // Closing writes the trailer and releases the handle, so it runs even after a failure, and out
  // is complete only afterwards.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) return std::nullopt;
  return out;
}

std::vector<uint8_t> fileOrder(const Indexed &image, bool interlaced) {
  std::vector<int> order;
  if (interlaced) {
    // Four passes by first row and step. A height of 5 gives rows 0, 4, 2, 1, 3; passes that start
    // below the image add nothing.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
      for (int y = start[p]; y < image.height; y += step[p]) order.push_back(y);
  } else {
    for (int y = 0; y < image.height; ++y) order.push_back(y);
  }
  std::vector<uint8_t> out;
  out.reserve(image.pixels.size());
  for (int y : order) {
    const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width;
    out.insert(out.end(), row, row + image.width);
  }
  return out;
}

// Greedy matching: the current string grows while the table knows it, then its code is written and
// the longer string is added. Each index must be below 2^minCodeSize. With minCodeSize 2, the
// indices 1, 1, 1, 1 give 4 (clear), 1, 6, 1, 5 (end).
std::vector<int> lzwCodes(const std::vector<uint8_t> &indices, int minCodeSize, TableFull whenFull) {
  const int clear = 1 << minCodeSize;
  // The string table as (prefix code, next index) -> code.
  std::unordered_map<uint32_t, int> table;
  // Codes stay below 4096, so prefix and index fit in 20 bits and no two pairs share a key.
  auto key = [](int prefix, uint8_t index) { return static_cast<uint32_t>(prefix) << 8 | index; };
  int next = clear + 2;
  std::vector<int> codes{clear};
  // -1 means no string is pending, which after the loop happens only for empty input; the result
  // is then just clear and end.
  int current = -1;
  for (uint8_t index : indices) {
    if (current < 0) {
      current = index;
      continue;
    }
    if (auto it = table.find(key(current, index)); it != table.end()) {
      current = it->second;
      continue;
    }
    codes.push_back(current);
    if (next < 4096) table.emplace(key(current, index), next++);
    current = index;
    // The pending string is a single index here, so it is still valid as the first code after the
    // clear. With Keep, next stays at 4096 and nothing more is added.
    if (next == 4096 && whenFull == TableFull::Clear) {
      codes.push_back(clear);
      table.clear();
      next = clear + 2;
    }
  }
  if (current >= 0) codes.push_back(current);
  codes.push_back(clear + 1);
  return codes;
}

std::vector<uint8_t> packCodes(const CodeStream &s) {
  // The code width as a decoder tracks it: every code but clear and end adds
  // a table entry (the first one after a clear at the end code's place).
  const int clear = 1 << s.minCodeSize;
  int width = s.minCodeSize + 1;
  // Starts one below the encoder's first free code because the first code after a clear gives a
  // decoder no new string.
  int next = clear + 1;
  std::vector<uint8_t> bytes;
  uint32_t acc = 0;
  int bits = 0;
  for (int code : s.codes) {
    // Codes aren't masked, so each must fit the current width or its high bits spill into the next
    // code. At most 7 bits are left over from before, so the accumulator never holds more than 19
    // for codes that fit.
    acc |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
    if (code == clear) {
      width = s.minCodeSize + 1;
      next = clear + 1;
    } else if (code != clear + 1) {
      if (next < 4096) ++next;
      // The wider size applies from the next code on. For 4, 1, 6, 1, 5 with minCodeSize 2, next
      // reaches 8 after the fourth code, so the last is written in 4 bits and the bytes are 0x8C,
      // 0x53. Width stops at 12 even when the table is full.
      if (next == (1 << width) && width < 12) ++width;
    }
  }
  // The last partial byte is padded with zero bits.
  if (bits > 0) bytes.push_back(static_cast<uint8_t>(acc));
  std::vector<uint8_t> out;
  // A block's length must fit one byte, hence the cap; zero or less also means 255. 600 bytes
  // become blocks of 255, 255 and 90.
  const size_t block = static_cast<size_t>(s.subBlock > 0 ? std::min(s.subBlock, 255) : 255);
  for (size_t pos = 0; pos < bytes.size(); pos += block) {
    const size_t n = std::min(block, bytes.size() - pos);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), bytes.begin() + static_cast<ptrdiff_t>(pos),
               bytes.begin() + static_cast<ptrdiff_t>(pos + n));
  }
  if (s.terminator) out.push_back(0);
  return out;
}

std::vector<uint8_t> gifWithCodes(const CodeStream &s) {
  auto le = [](std::vector<uint8_t> &v, int x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  };
  std::vector<uint8_t> f = {'G', 'I', 'F', '8', '9', 'a'};
  le(f, s.width);
  le(f, s.height);
  // Without tableBits the table follows the code size, held to the 1 to 8 bits that the header
  // field can express.
  const int bits = s.tableBits > 0 ? std::min(s.tableBits, 8) : std::min(std::max(s.minCodeSize, 1), 8);
  f.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));
  f.push_back(0);
  f.push_back(0);
  for (uint32_t c : palette(bits)) {
    f.push_back(static_cast<uint8_t>(c >> 16));
    f.push_back(static_cast<uint8_t>(c >> 8));
    f.push_back(static_cast<uint8_t>(c));
  }
  f.push_back(0x2C);
  le(f, 0);
  le(f, 0);
  le(f, s.width);
  le(f, s.height);
  // Only sets the flag; the codes must already hold the rows in interlaced order.
  f.push_back(s.interlaced ? 0x40 : 0);
  f.push_back(static_cast<uint8_t>(s.minCodeSize));
  const auto data = packCodes(s);
  f.insert(f.end(), data.begin(), data.end());
  if (s.trailer) f.push_back(0x3B);
  return f;
}

Reference decodeWithGiflib(const std::vector<uint8_t> &file) {
  Reference ref;
  Memory m{&file};
  int error = 0;
  GifFileType *gif = DGifOpen(&m, readFromMemory, &error);
  if (gif == nullptr) return ref;
  // DGifSlurp also puts interlaced rows back in image order. If it fails, images stays empty even
  // when some frames were decoded.
  if (DGifSlurp(gif) == GIF_OK) {
    ref.accepted = true;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage &s = gif->SavedImages[i];
      Indexed img{s.ImageDesc.Width, s.ImageDesc.Height, {}};
      // Copied because DGifCloseFile frees the raster.
      img.pixels.assign(s.RasterBits, s.RasterBits + static_cast<size_t>(img.width) * img.height);
      ref.images.push_back(std::move(img));
    }
  }
  DGifCloseFile(gif, &error);
  return ref;
}

// A file that can't be opened gives an empty vector, just like an empty file.
std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace gif_fixtures
