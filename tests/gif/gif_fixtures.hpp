// Test and benchmark fixtures for the GIF decoder: images made
// deterministically, GIF files written by giflib's encoder, hand-made LZW
// code streams, and the same files decoded by giflib for comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gif_fixtures {

// An image of palette indices, rows top to bottom.
struct Indexed {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height
};

// A detailed image like a photograph reduced to 256 colours: smooth
// gradients with noise, so that strings stay short.
Indexed photographic(int width, int height, uint32_t seed);
// Large areas of a few colours, like a diagram or a screen shot: long strings.
Indexed flat(int width, int height, uint32_t seed);
// Uniform noise over 2^bits colours: the worst case for the string table.
Indexed noise(int width, int height, int bits, uint32_t seed);

struct Frame {
  Indexed image;
  int left = 0, top = 0;
  bool interlaced = false;
  int bits = 8;             // colour table bits of the frame (local table or the global one)
  bool localTable = false;  // write a local table of 2^bits colours
  int transparent = -1;     // graphic control extension with this index, -1 for none
  int delay = 0;
  int disposal = 0;  // the graphic control extension's disposal method (0-3)
};

enum class GifVersion { Gif87a, Gif89a };

struct GifSpec {
  int screenWidth = 0, screenHeight = 0;  // 0: the first frame's size
  int globalBits = 8;                     // 0: no global table
  std::vector<Frame> frames;
  std::string comment;  // written as a comment extension when not empty
  GifVersion version = GifVersion::Gif89a;
  int loopCount = -1;  // >= 0: a NETSCAPE2.0 application extension with this loop count
};

// A small animation of three frames, each with its own colour table, on a
// screen of 64 x 48 without a global table: interlace, transparency, a
// one-pel frame in the last corner and delays.
GifSpec animationWithLocalTables();

// The colour table the encoder writes for 2^bits entries (a fixed ramp).
std::vector<uint32_t> palette(int bits);

// Encodes with giflib's EGif API; nothing when giflib refuses.
std::optional<std::vector<uint8_t>> encode(const GifSpec &recipe);

// The image's indices in the order a file holds its rows: by interlace
// pass when interlaced.
std::vector<uint8_t> fileOrder(const Indexed &image, bool interlaced);

// What a plain LZW encoder does once its string table is full: write a
// clear code, or keep the table to the end (a "deferred clear", as some
// encoders write: every later code is one of the table's strings).
enum class TableFull { Clear, Keep };

// A plain LZW encoder's codes for the indices: a clear code first, a clear
// code again whenever the string table is full (unless kept), the end code
// last.
std::vector<int> lzwCodes(const std::vector<uint8_t> &indices, int minCodeSize,
                          TableFull whenFull = TableFull::Clear);

// A GIF with one image whose data is exactly the given LZW codes, packed
// least significant bit first with the code width a decoder uses, in
// sub-blocks of at most subBlock bytes.
struct CodeStream {
  int width = 1, height = 1;
  bool interlaced = false;
  int minCodeSize = 2;
  std::vector<int> codes;
  int subBlock = 255;
  bool terminator = true;  // the zero-length block after the data
  bool trailer = true;
  int tableBits = 0;  // global table of 2^tableBits colours; 0: as many as the minimum code size has
};
// The image data alone: minimum code size byte excluded, sub-blocks and
// (if asked) the terminator included.
std::vector<uint8_t> packCodes(const CodeStream &s);
std::vector<uint8_t> gifWithCodes(const CodeStream &s);

// giflib's decoding of a file: each image's indices in image row order.
struct Reference {
  bool accepted = false;  // DGifSlurp succeeded
  std::vector<Indexed> images;
};
Reference decodeWithGiflib(const std::vector<uint8_t> &file);

std::vector<uint8_t> readFile(const std::string &path);

}  // namespace gif_fixtures
