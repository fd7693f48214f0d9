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
// Every string the table holds has been written to the output before: the
// entry made after code k is k's string followed by the first pixel of the
// next code's string, and those are exactly the bytes that follow k's string
// where it was just written. So an entry is only where its string lies in the
// decoding buffer and its length (32 + 16 bits in one word, the table 32 KB),
// and a code's string is copied forward from there in 8- and 16-byte pieces.
// A string always ends at or before the point being written (the entry being
// made right now, code == next free code, is the one exception, handled on
// its own), so a forward copy never reads a byte it writes before the
// string's end. The codes below the clear code point into a fixed area at the
// buffer's start that holds the raw pixels.
//
// The table is built so that every entry refers only to lower entries: an
// entry added at the next free code n takes the old code, which was below n
// when it was decoded. Codes above the next free code are refused (below), so
// no string is longer than 4096 - clear code pixels (4094 at most).
//
// Codes are decoded into a native buffer of several rows, with room after
// its last row for the longest string, so the decoding loop never asks
// whether a string fits: it stops once the buffer's rows are full (or the
// image's last row is), and the complete rows are then copied out and
// delivered one by one. Rows are delivered before the next sub-block is
// read, so Java sees the same calls in the same order as from a decoder
// that delivers each row the moment it is complete. When the buffer runs out
// of room, what the table still refers to and the rows not yet delivered are
// moved to its start (and the table's positions with them); the buffer grows
// only when that is more than half of it, which a table made over a long
// stretch without a clear code can need (its strings are at most the pixels
// decoded since that code, and at most 4096 strings of 4094 pixels).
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
#include <span>

#include "kovai/kovai.h"
#include "velk/gifdecoder.h"
#include "velk/libstubs.h"

namespace {

constexpr unsigned kTableEntries = 4096;  // 12-bit codes
constexpr unsigned kMaxCodeWidth = 12;
// Strings are copied in pieces of up to this many bytes; a copy may write
// up to kPiece - 1 bytes past its string's end.
constexpr unsigned kPiece = 16;
// The raw pixels at the buffer's start, one byte per code below the largest
// clear code, with room for a piece read past the last.
constexpr size_t kRawArea = kTableEntries + kPiece;
// Room after the buffer's rows for the longest string (4094 pixels, with a
// clear code of 2) and a piece past it.
constexpr size_t kSlack = kTableEntries + kPiece;
// About this many pixels of whole rows are decoded between two deliveries.
constexpr size_t kBufferPixels = 16384;
// A data sub-block holds at most 255 bytes.
constexpr long kMaxSubBlock = 255;

// One table entry: where its string lies in the decoding buffer (bits
// 0..31, from the buffer's start) and its length (32..47).
using Entry = uint64_t;
constexpr uint32_t positionOf(Entry e) { return static_cast<uint32_t>(e); }
constexpr unsigned lengthOf(Entry e) { return static_cast<unsigned>(e >> 32); }
constexpr Entry makeEntry(uint64_t position, unsigned length) { return position | uint64_t{length} << 32; }
constexpr Entry kOneLonger = uint64_t{1} << 32;

template <size_t N>
inline void copyPiece(uint8_t *to, const uint8_t *from) {
  uint8_t piece[N];
  std::memcpy(piece, from, N);
  std::memcpy(to, piece, N);
}

// Copies length (>= 1) bytes from `from` to `to`, where from + length <= to,
// so that no byte of the string is written before it is read; up to
// kPiece - 1 bytes after to + length are overwritten.
inline void copyString(uint8_t *to, const uint8_t *from, unsigned length) {
  copyPiece<8>(to, from);
  if (length > 8) [[unlikely]] {
    for (unsigned i = 8; i < length; i += kPiece) copyPiece<kPiece>(to + i, from + i);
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
  // Entry kTableEntries is a sink: once the table is full, entries keep being
  // "added" there, which spares the decoding loop a branch; no code reaches it.
  Entry t[kTableEntries + 1];
  unsigned clear;
  unsigned minCodeSize;
  unsigned codeWidth;
  unsigned codeMask;
  unsigned nextFree;
  // Where the previous code's string was written, and its length: one byte
  // longer, that is the next entry.
  Entry previous = 0;
  // The bit reader: bits not yet taken, least significant first, and the
  // unread part of the sub-block in the buffer.
  uint64_t acc = 0;
  unsigned bits = 0;
  const uint8_t *in;
  const uint8_t *inEnd;
  // The buffer the positions count from, and its writer: decoding stops once
  // out reaches limit.
  uint8_t *buffer;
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
    previous = makeEntry(0, 1);
  }

  // The lowest entry that a code can reach, once the table has one.
  unsigned firstMade() const { return clear + 2; }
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
  Entry *const t = z.t;
  const unsigned clear = z.clear;
  unsigned codeWidth = z.codeWidth;
  unsigned codeMask = z.codeMask;
  unsigned nextFree = z.nextFree;
  Entry previous = z.previous;
  uint64_t acc = z.acc;
  unsigned bits = z.bits;
  const uint8_t *in = z.in;
  const uint8_t *const inEnd = z.inEnd;
  uint8_t *const buffer = z.buffer;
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
    // right now: the previous string followed by its own first pixel, which
    // lies where this string is written.
    const Entry made = previous + kOneLonger;
    t[nextFree] = made;
    const uint8_t *const from = buffer + positionOf(previous);
    if (code < nextFree) {
      const Entry e = t[code];
      copyString(out, buffer + positionOf(e), lengthOf(e));
      previous = makeEntry(static_cast<uint64_t>(out - buffer), lengthOf(e));
    } else {
      const unsigned length = lengthOf(made);
      copyString(out, from, length - 1);
      out[length - 1] = *from;
      previous = makeEntry(static_cast<uint64_t>(out - buffer), length);
    }
    nextFree += nextFree < kTableEntries;
    // Once the table is full this holds for every code, and the width stays.
    if (nextFree > codeMask && codeWidth < kMaxCodeWidth) [[unlikely]] {
      ++codeWidth;
      codeMask = codeMask * 2 + 1;
    }
    out += lengthOf(previous);
    if (out >= limit) [[unlikely]] {
      why = Stop::Full;
      break;
    }
  }

  z.codeWidth = codeWidth;
  z.codeMask = codeMask;
  z.nextFree = nextFree;
  z.previous = previous;
  z.acc = acc;
  z.bits = bits;
  z.in = in;
  z.out = out;
  z.code = code;
  return why;
}

// The decoding buffer: the raw pixels, then what the table refers to and the
// rows not yet delivered, then room for the next rows.
class Window {
 public:
  Window(Lzw &z, size_t width, size_t rowsLeft)
      : z_(z),
        width_(width),
        bufferRows_(width < kBufferPixels ? kBufferPixels / width : 1),
        rowsLeft_(rowsLeft) {}

  bool allocate() {
    if (!grow(kRawArea + 4 * bufferRows_ * width_ + kSlack)) return false;
    for (unsigned c = 0; c < kTableEntries; ++c) buffer_[c] = static_cast<uint8_t>(c);
    std::memset(buffer_.get() + kTableEntries, 0, kRawArea - kTableEntries);
    rowStart_ = kRawArea;
    z_.out = buffer_.get() + rowStart_;
    setLimit();
    return true;
  }

  size_t rowsLeft() const { return rowsLeft_; }
  // The pixels decoded past the last complete row.
  std::span<const uint8_t> pending() const {
    const uint8_t *start = buffer_.get() + rowStart_;
    return {start, static_cast<size_t>(z_.out - start)};
  }
  bool hasCompleteRow() const { return rowsLeft_ > 0 && pending().size() >= width_; }
  const uint8_t *takeRow() {
    const uint8_t *row = buffer_.get() + rowStart_;
    rowStart_ += width_;
    --rowsLeft_;
    return row;
  }

  // Makes room for the next rows once the complete ones are taken; false
  // when memory runs out.
  bool prepare() {
    if (rowStart_ + bufferRows_ * width_ + kSlack > capacity_ && !compact()) return false;
    setLimit();
    return true;
  }

 private:
  void setLimit() {
    z_.limit = buffer_.get() + rowStart_ + (rowsLeft_ < bufferRows_ ? rowsLeft_ : bufferRows_) * width_;
  }

  bool grow(size_t capacity) {
    // Positions are 32 bits.
    if (capacity > UINT32_MAX) return false;
    std::unique_ptr<uint8_t[]> larger(new (std::nothrow) uint8_t[capacity]);
    if (!larger) return false;
    buffer_ = std::move(larger);
    capacity_ = capacity;
    z_.buffer = buffer_.get();
    return true;
  }

  // Moves what is still needed to just after the raw pixels: the strings of
  // the table (one stretch, since each entry ends one byte into the next) and,
  // from the previous string's start or the first undelivered row, whichever
  // is lower, to the last pixel decoded. The two stretches are one when they
  // meet, which they do until the table is full.
  bool compact() {
    uint8_t *const old = buffer_.get();
    const size_t end = static_cast<size_t>(z_.out - old);
    size_t keep = rowStart_;
    if (positionOf(z_.previous) >= kRawArea && positionOf(z_.previous) < keep) keep = positionOf(z_.previous);
    const unsigned first = z_.firstMade();
    const unsigned made = z_.nextFree < kTableEntries ? z_.nextFree : kTableEntries;
    size_t tableLo = keep, tableHi = keep;
    if (made > first) {
      tableLo = positionOf(z_.t[first]);
      tableHi = positionOf(z_.t[made - 1]) + lengthOf(z_.t[made - 1]);
    }
    const bool apart = tableHi < keep;
    if (!apart && tableLo < keep) keep = tableLo;
    const size_t tableBytes = apart ? tableHi - tableLo : 0;
    const size_t needed = kRawArea + tableBytes + (rowStart_ - keep) + bufferRows_ * width_ + kSlack;

    // The old buffer, while its contents move to a larger one.
    std::unique_ptr<uint8_t[]> held;
    if (needed > capacity_ / 2) {
      held = std::move(buffer_);
      if (!grow(capacity_ * 2 > needed * 2 ? capacity_ * 2 : needed * 2)) {
        buffer_ = std::move(held);
        return false;
      }
      std::memcpy(buffer_.get(), old, kRawArea);
    }
    uint8_t *const to = buffer_.get();
    if (apart) std::memmove(to + kRawArea, old + tableLo, tableBytes);
    std::memmove(to + kRawArea + tableBytes, old + keep, end - keep);

    const size_t tableShift = tableLo - kRawArea;
    const size_t shift = keep - (kRawArea + tableBytes);
    for (unsigned c = first; c < made; ++c) z_.t[c] -= apart ? tableShift : shift;
    if (positionOf(z_.previous) >= keep) z_.previous -= shift;
    rowStart_ -= shift;
    z_.out = to + (end - shift);
    return true;
  }

  Lzw &z_;
  const size_t width_;
  const size_t bufferRows_;
  size_t rowsLeft_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  size_t rowStart_ = 0;  // the first row not yet delivered
};

long decode(Decoder &d, unsigned minCodeSize) {
  Lzw z;
  z.clear = 1u << minCodeSize;
  z.minCodeSize = minCodeSize;
  for (unsigned c = 0; c < z.clear; ++c) z.t[c] = makeEntry(c, 1);
  z.reset();
  z.in = z.inEnd = d.block;

  Window window(z, d.width, d.height);
  auto outOfMemory = [&] {
    d.setStatus(GIF_PARSE_STOPPED);
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return 0;
  };
  if (!window.allocate()) return outOfMemory();

  // Delivers the complete rows in the buffer. False when decoding is to stop
  // (complete is then set when every row is out).
  bool complete = false;
  auto deliver = [&]() -> bool {
    while (window.hasCompleteRow()) {
      std::memcpy(d.row, window.takeRow(), d.width);
      if (!d.send()) return false;
      if (!d.advance()) {
        complete = true;
        return false;
      }
    }
    return true;
  };
  // Decoding ends before the last row: the partial row goes to the row
  // buffer for endEarly.
  auto partial = [&]() {
    const std::span<const uint8_t> pixels = window.pending();
    std::memcpy(d.row, pixels.data(), pixels.size());
    return pixels.size();
  };

  for (;;) {
    const Stop why = run(z);
    if (!deliver()) {
      if (complete) break;
      return d.stopped(0);
    }
    if (!window.prepare()) return outOfMemory();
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
