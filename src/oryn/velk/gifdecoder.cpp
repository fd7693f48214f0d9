// gifdecoder: parseImage, the LZW decompressor behind the Java class
// velk.awt.image.GifImageDecoder.
//
// The Java decoder reads the file's headers and colour tables itself and
// calls parseImage once per image, positioned on the image's data sub-blocks.
// parseImage reads the sub-blocks through the decoder's input stream,
// decompresses the codes and hands back the rows, as colour-table indices,
// through the decoder's sendPixels, one call per row. It runs on the
// decoder's thread, needs neither the server lock nor the window system, and
// writes no trace. Java is called once per sub-block (read, readBytes) and
// once per row (sendPixels), never per pixel.
//
// The string table
// ----------------
// Each entry stores its string's length and, instead of one suffix pixel,
// the last one to eight pixels of the string ("chunk") together with the
// entry that holds the string before that chunk:
//
//   string of entry n:  | chunk of prefix[prefix[n]] | chunk of prefix[n] | chunk of n |
//                         8 pixels                      8 pixels             1..8 pixels
//
// so a string of length L is written with (L + 7) / 8 eight-byte copies,
// from its end towards its start, straight into the row. A chunk's bytes past
// the string's end are zero. Code values below the clear code are the raw
// pixels, one-pixel strings.
//
// The table is built so that every entry refers only to lower entries: an
// entry added at the next free code n takes the old code, which was below n
// when it was decoded. Codes above the next free code are refused (below), so
// no prefix chain can loop, and no string is longer than 4096 - clear code
// pixels (4094 at most).
//
// Codes are decoded into a native buffer of several rows, with room after
// its last row for the longest string, so the decoding loop never asks
// whether a string fits: it stops once the buffer's rows are full (or the
// image's last row is), and the complete rows are then copied out and
// delivered one by one. Rows are delivered before the next sub-block is
// read, so Java sees the same calls in the same order as from a decoder
// that delivers each row the moment it is complete.
//
// Safe behaviour on damaged data, settled against the usual decoders and the
// GIF decoder test suite in shared/testdata:
//
// - A minimum code size outside 1..11 is refused before anything is read:
//   result 0, status GIF_PARSE_BAD_CODE_SIZE. (12 and above leave no room for
//   a clear code within 12-bit codes.)
// - A code above the next free code stands for no string: decoding ends
//   there, the partial row is delivered (padded with pixel 0), the rest of
//   the data is skipped, result 1, status GIF_PARSE_BAD_CODE.
// - Once the table holds its 4096 entries, codes go on being decoded without
//   adding entries, until a clear code.
// - The data ending early (end code, zero-length terminator, end of the
//   stream, a failed readBytes) delivers the partial row, padded with pixel
//   0, result 1, status GIF_PARSE_SHORT.
// - After the last row, or an end code, the rest of the image's sub-blocks up
//   to the terminator is read and dropped, so that the decoder goes on at the
//   block that follows the image.
// - With a minimum code size of 9 to 11, raw pixels above 255 keep their low
//   eight bits (the rows hold bytes).
// - An image of width or height 0 delivers no row; its data is skipped.
// - The raw pixels are the codes below the clear code, whatever the size of
//   the colour model: a colour table may be larger than the code size needs
//   (encoders shrink the code size to the pixels used), or smaller (pixels
//   outside the table, which the colour model then answers for).
//
// Every loop ends: each code takes at least two bits of the input, and each
// sub-block read takes at least one byte of the stream.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "kovai/kovai.h"
#include "velk/gifdecoder.h"
#include "velk/libstubs.h"

namespace {

constexpr unsigned kTableEntries = 4096;  // 12-bit codes
constexpr unsigned kMaxCodeWidth = 12;
constexpr unsigned kChunk = 8;
// Room after the buffer's rows for the longest string (4094 pixels, with a
// clear code of 2) in whole chunks.
constexpr unsigned kSlack = kTableEntries + kChunk;
// About this many pixels of whole rows in the buffer.
constexpr size_t kBufferPixels = 16384;
// A data sub-block holds at most 255 bytes.
constexpr long kMaxSubBlock = 255;

// One table entry, 16 bytes, so that an entry is one memory access, in two
// words that the decoding loop keeps in registers: the string's last 1..8
// pixels (pixel i in bits 8i..8i+7, zeros after) and the rest packed in
// one word: the entry holding the string before the chunk (bits 0..15), the
// string's length less one (16..31) and its first pixel (32..39).
struct Entry {
  uint64_t chunk;
  uint64_t meta;
};
static_assert(sizeof(Entry) == 16);

constexpr unsigned prefixOf(uint64_t meta) { return static_cast<unsigned>(meta & 0xFFFF); }
constexpr unsigned lengthLess1Of(uint64_t meta) { return static_cast<unsigned>(meta >> 16) & 0xFFFF; }
constexpr unsigned firstOf(uint64_t meta) { return static_cast<unsigned>(meta >> 32) & 0xFF; }
constexpr uint64_t kFirstBits = uint64_t{0xFF} << 32;

// Entry kTableEntries is a sink: once the table is full, entries keep being
// "added" there, which spares the decoding loop a branch; no code reaches it.
struct StringTable {
  Entry e[kTableEntries + 1];
};

inline void storeChunk(uint8_t *p, uint64_t chunk) {
  if constexpr (std::endian::native == std::endian::big) chunk = __builtin_bswap64(chunk);
  std::memcpy(p, &chunk, kChunk);
}

// Writes the string of entry (chunk, meta) to out[0 .. length); up to
// seven zero bytes land after it, within out[0 .. ((length - 1) rounded
// down to chunks) + 8).
inline void writeString(const StringTable &t, uint64_t chunk, uint64_t meta, uint8_t *out) {
  uint8_t *p = out + (lengthLess1Of(meta) & ~(kChunk - 1));
  storeChunk(p, chunk);
  for (unsigned code = prefixOf(meta); p != out; code = prefixOf(t.e[code].meta)) {
    p -= kChunk;
    storeChunk(p, t.e[code].chunk);
  }
}

// What happened when the next sub-block was asked for.
enum class Feed {
  Data,       // a sub-block of at least one byte is in the buffer
  End,        // no more data: terminator, end of the stream, or readBytes false
  Abandon,    // an exception after read: result 0
  Exception,  // an exception after readBytes: result 1, no further Java call
};

// Whether image data is left in the sub-blocks when decoding ends early.
enum class InputLeft { None, More };

struct Decoder {
  ExecEnv *ee;
  HObject *self;
  HObject *stream;
  HObject *blockBuffer;
  HObject *rowBuffer;
  const uint8_t *block;
  uint8_t *row;
  size_t width;
  size_t height;
  bool interlaced;
  bool endOfData = false;  // the zero-length terminator has been read
  size_t y = 0;
  unsigned pass = 0;

  Feed nextBlock(unsigned *length) {
    if (endOfData) return Feed::End;
    const long n = execute_java_dynamic_method(ee, stream, "read", "()I");
    if (exceptionOccurred(ee)) return Feed::Abandon;
    if (n < 0) return Feed::End;
    if (n == 0) {
      endOfData = true;
      return Feed::End;
    }
    if (n > kMaxSubBlock) return Feed::End;  // not a byte: the stream is broken
    const long ok = execute_java_dynamic_method(ee, self, "readBytes", "([BII)Z", blockBuffer,
                                                static_cast<intptr_t>(0), static_cast<intptr_t>(n));
    if (exceptionOccurred(ee)) return Feed::Exception;
    if (static_cast<int32_t>(ok) == 0) return Feed::End;
    *length = static_cast<unsigned>(n);
    return Feed::Data;
  }

  // Reads and drops the rest of the image's sub-blocks, up to and with the
  // terminator. The result is parseImage's when a Java exception is now
  // pending (0 after read, 1 after readBytes), else 1.
  long skipRest() {
    unsigned length;
    for (;;) {
      switch (nextBlock(&length)) {
        case Feed::Data:
          continue;
        case Feed::End:
          return 1;
        case Feed::Abandon:
          return 0;
        case Feed::Exception:
          return 1;
      }
    }
  }

  // sendPixels for the current row; false when decoding is to stop.
  bool send() {
    const long more = execute_java_dynamic_method(ee, self, "sendPixels", "(II[B)I", static_cast<intptr_t>(y),
                                                  static_cast<intptr_t>(width), rowBuffer);
    if (exceptionOccurred(ee)) return false;
    return static_cast<int32_t>(more) >= 1;
  }

  // Moves to the next row in the image's order; false after the last one.
  bool advance() {
    if (!interlaced) return ++y < height;
    static constexpr unsigned kStep[4] = {8, 8, 4, 2};
    static constexpr unsigned kStart[4] = {0, 4, 2, 1};
    y += kStep[pass];
    while (y >= height) {
      if (++pass == 4) return false;
      y = kStart[pass];
    }
    return true;
  }

  // Decoding ended before the last row, with pos pixels in the current row:
  // delivers that row, padded with pixel 0. With more data to come (an end
  // code or a bad code inside the sub-blocks), the rest is skipped unless
  // sendPixels asked to stop; at the end of the input, sendPixels' answer
  // no longer matters.
  long endEarly(size_t pos, intptr_t status, InputLeft left) {
    const bool dataLeft = left == InputLeft::More;
    setStatus(status);
    if (pos > 0) {
      std::memset(row + pos, 0, width - pos);
      const bool more = send();
      if (exceptionOccurred(ee)) return stopped(0);
      if (!more && dataLeft) return stopped(0);
    }
    if (!dataLeft) return 1;
    const long result = skipRest();
    if (exceptionOccurred(ee)) return stopped(result);
    return 1;
  }

  long stopped(long result) {
    setStatus(GIF_PARSE_STOPPED);
    return result;
  }

  void setStatus(intptr_t status) { fields()->parseStatus = status; }

  Classvelk_awt_image_GifImageDecoder *fields() {
    return static_cast<Classvelk_awt_image_GifImageDecoder *>(unhand(self));
  }
};

// The decompressor's state between two calls of run().
struct Lzw {
  StringTable t;
  unsigned clear;
  unsigned minCodeSize;
  unsigned codeWidth;
  unsigned codeMask;
  unsigned nextFree;
  unsigned old = 0;
  // The bit reader: bits not yet taken, least significant first, and the
  // unread part of the sub-block in the buffer.
  uint64_t acc = 0;
  unsigned bits = 0;
  const uint8_t *in;
  const uint8_t *inEnd;
  // The buffer writer: decoding stops once out reaches limit.
  uint8_t *out;
  uint8_t *limit;
  // The last code fetched, when run() stopped on it.
  unsigned code = 0;

  // The state a clear code leaves. The first code after it adds an entry at
  // the end code's place, which no code reads; the next free code then
  // reaches clear + 2 and the code width grows exactly when the next entry
  // needs one more bit.
  void reset() {
    codeWidth = minCodeSize + 1;
    codeMask = (1u << codeWidth) - 1;
    nextFree = clear + 1;
    old = 0;
  }
};

// Why run() stopped.
enum class Stop {
  NeedData,  // fewer bits left than a code needs
  Full,      // out reached limit
  Special,   // code is the clear code, the end code or beyond the next free code
};

// Decodes codes until something needs the caller. No calls in here, so the
// whole state stays in registers.
[[gnu::hot, gnu::noinline]] Stop run(Lzw &z) {
  StringTable &t = z.t;
  const unsigned clear = z.clear;
  unsigned codeWidth = z.codeWidth;
  unsigned codeMask = z.codeMask;
  unsigned nextFree = z.nextFree;
  unsigned old = z.old;
  uint64_t prevChunk = t.e[old].chunk, prevMeta = t.e[old].meta;
  uint64_t acc = z.acc;
  unsigned bits = z.bits;
  const uint8_t *in = z.in;
  const uint8_t *const inEnd = z.inEnd;
  uint8_t *out = z.out;
  uint8_t *const limit = z.limit;
  Stop why;
  unsigned code;

  for (;;) {
    if (bits < codeWidth) {
      if (inEnd - in >= 8) {
        uint64_t w;
        std::memcpy(&w, in, 8);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        // The bytes past the whole ones taken land above bits and are the
        // same bytes that the next refill puts there.
        acc |= w << bits;
        const unsigned n = (63 - bits) >> 3;
        in += n;
        bits += n * 8;
      } else {
        while (bits <= 56 && in < inEnd) {
          acc |= static_cast<uint64_t>(*in++) << bits;
          bits += 8;
        }
        if (bits < codeWidth) {
          why = Stop::NeedData;
          code = 0;
          break;
        }
      }
    }
    code = static_cast<unsigned>(acc) & codeMask;
    acc >>= codeWidth;
    bits -= codeWidth;

    if (code - clear < 2u || code > nextFree) [[unlikely]] {
      why = Stop::Special;
      break;
    }

    // A raw pixel or a table entry. code == nextFree is the entry being made
    // right now, the old string followed by its own first pixel. The new
    // entry extends the previous code's string (still in registers).
    const bool known = code < nextFree;
    uint64_t chunk = 0, meta = 0;
    if (known) {
      chunk = t.e[code].chunk;
      meta = t.e[code].meta;
    }
    const uint64_t f = known ? firstOf(meta) : firstOf(prevMeta);
    const unsigned lengthLess1 = lengthLess1Of(prevMeta) + 1u;
    const unsigned at = lengthLess1 % kChunk;
    const uint64_t madeChunk = at == 0 ? f : prevChunk | f << (8 * at);
    const uint64_t madeMeta =
        (at == 0 ? old : prefixOf(prevMeta)) | uint64_t{lengthLess1} << 16 | (prevMeta & kFirstBits);
    t.e[nextFree] = Entry{madeChunk, madeMeta};
    if (!known) {
      chunk = madeChunk;
      meta = madeMeta;
    }
    nextFree += nextFree < kTableEntries;
    // Once the table is full this holds for every code, and the width stays.
    if (nextFree > codeMask && codeWidth < kMaxCodeWidth) [[unlikely]] {
      ++codeWidth;
      codeMask = codeMask * 2 + 1;
    }
    old = code;
    prevChunk = chunk;
    prevMeta = meta;

    const unsigned length1 = lengthLess1Of(meta);
    if (length1 < kChunk)
      storeChunk(out, chunk);
    else
      writeString(t, chunk, meta, out);
    out += length1 + 1u;
    if (out >= limit) [[unlikely]] {
      why = Stop::Full;
      break;
    }
  }

  z.codeWidth = codeWidth;
  z.codeMask = codeMask;
  z.nextFree = nextFree;
  z.old = old;
  z.acc = acc;
  z.bits = bits;
  z.in = in;
  z.out = out;
  z.code = code;
  return why;
}

long decode(Decoder &d, unsigned minCodeSize) {
  Lzw z;
  z.clear = 1u << minCodeSize;
  z.minCodeSize = minCodeSize;
  for (unsigned c = 0; c < z.clear; ++c) {
    z.t.e[c] = Entry{static_cast<uint8_t>(c), uint64_t{static_cast<uint8_t>(c)} << 32};
  }
  z.reset();
  z.in = z.inEnd = d.block;

  const size_t width = d.width;
  const size_t bufferRows = width < kBufferPixels ? kBufferPixels / width : 1;
  std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[bufferRows * width + kSlack]);
  if (!storage) {
    d.setStatus(GIF_PARSE_STOPPED);
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return 0;
  }
  uint8_t *const buffer = storage.get();
  size_t rowsLeft = d.height;  // rows not yet delivered
  z.out = buffer;
  auto setLimit = [&] { z.limit = buffer + (rowsLeft < bufferRows ? rowsLeft : bufferRows) * width; };
  setLimit();
  // Delivers the complete rows in the buffer and keeps the rest of the
  // pixels at its start. False when decoding is to stop (complete is then
  // set when every row is out).
  bool complete = false;
  auto deliver = [&]() -> bool {
    const uint8_t *p = buffer;
    for (; rowsLeft > 0 && static_cast<size_t>(z.out - p) >= width; p += width) {
      std::memcpy(d.row, p, width);
      if (!d.send()) return false;
      --rowsLeft;
      if (!d.advance()) {
        complete = true;
        return false;
      }
    }
    const size_t rest = static_cast<size_t>(z.out - p);
    std::memmove(buffer, p, rest);
    z.out = buffer + rest;
    setLimit();
    return true;
  };
  // Decoding ends before the last row: the partial row goes to the row
  // buffer for endEarly.
  auto partial = [&]() {
    const size_t pos = static_cast<size_t>(z.out - buffer);
    std::memcpy(d.row, buffer, pos);
    return pos;
  };

  for (;;) {
    const Stop why = run(z);
    if (!deliver()) {
      if (complete) break;
      return d.stopped(0);
    }
    switch (why) {
      case Stop::Full:
        continue;
      case Stop::NeedData: {
        unsigned length = 0;
        switch (d.nextBlock(&length)) {
          case Feed::Data:
            z.in = d.block;
            z.inEnd = d.block + length;
            continue;
          case Feed::End:
            return d.endEarly(partial(), GIF_PARSE_SHORT, InputLeft::None);
          case Feed::Abandon:
            return d.stopped(0);
          case Feed::Exception:
            return d.stopped(1);
        }
        continue;
      }
      case Stop::Special:
        if (z.code == z.clear) {
          z.reset();
          continue;
        }
        return d.endEarly(partial(), z.code == z.clear + 1 ? GIF_PARSE_SHORT : GIF_PARSE_BAD_CODE,
                          InputLeft::More);
    }
  }

  // Every row is out: skip what is left of the data, end code and terminator.
  d.setStatus(GIF_PARSE_COMPLETE);
  const long result = d.skipRest();
  if (exceptionOccurred(d.ee)) return d.stopped(result);
  return 1;
}

}  // namespace

long velk_awt_image_GifImageDecoder_parseImage(HObject *self, long width, long height, long interlaced,
                                               long minCodeSize, HObject *blockBuffer, HObject *rowBuffer) {
  ExecEnv *ee = EE();
  if (self == nullptr || blockBuffer == nullptr || rowBuffer == nullptr) {
    SignalError(nullptr, "java/lang/NullPointerException", nullptr);
    return 0;
  }
  auto *fields = static_cast<Classvelk_awt_image_GifImageDecoder *>(unhand(self));
  const int32_t codeSize = static_cast<int32_t>(minCodeSize);
  if (codeSize < GIF_MIN_CODE_SIZE_LOW || codeSize > GIF_MIN_CODE_SIZE_HIGH) {
    fields->parseStatus = GIF_PARSE_BAD_CODE_SIZE;
    return 0;
  }
  const int32_t w = static_cast<int32_t>(width);
  const int32_t h = static_cast<int32_t>(height);
  if (obj_length(blockBuffer) < kMaxSubBlock || obj_length(rowBuffer) < w) {
    fields->parseStatus = GIF_PARSE_STOPPED;
    SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
    return 0;
  }
  if (fields->input == nullptr) {
    fields->parseStatus = GIF_PARSE_STOPPED;
    SignalError(nullptr, "java/lang/NullPointerException", nullptr);
    return 0;
  }

  Decoder d{};
  d.ee = ee;
  d.self = self;
  d.stream = fields->input;
  d.blockBuffer = blockBuffer;
  d.rowBuffer = rowBuffer;
  d.block = static_cast<const uint8_t *>(unhand(blockBuffer));
  d.row = static_cast<uint8_t *>(unhand(rowBuffer));
  d.width = w > 0 ? static_cast<size_t>(w) : 0;
  d.height = h > 0 ? static_cast<size_t>(h) : 0;
  d.interlaced = static_cast<int32_t>(interlaced) != 0;

  if (d.width == 0 || d.height == 0) {
    // No pixel to place: the data is passed over.
    fields->parseStatus = GIF_PARSE_COMPLETE;
    const long result = d.skipRest();
    if (exceptionOccurred(ee)) return d.stopped(result);
    return 1;
  }
  return decode(d, static_cast<unsigned>(codeSize));
}
