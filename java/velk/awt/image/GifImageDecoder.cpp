// velk.awt.image.GifImageDecoder: the GIF file structure (header, logical
// screen, colour tables, extensions, image descriptors) read on the Java
// side; each image's compressed data goes to the native parseImage, which
// calls back readBytes and sendPixels. The field order is shared with the
// native (include/velk/gifdecoder.h); see GifImageDecoder.hpp.
#include "velk/awt/image/GifImageDecoder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "java/awt/image/IndexColorModel.hpp"
#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"
#include "velk/gifdecoder.h"

namespace velk_gif {

// Turns a GIF stream into calls on a GifConsumer and a DecodeResult. GifReader::decode attaches a
// Decode to the Java decoder through pData and calls produceImage, whose body, produce, walks the
// blocks of the file with a Reader. For each image it announces the image, runs parseImage and
// reports how that ended. While parseImage runs, sendPixels finds the same Decode through pData
// and passes rows to the consumer. Failures before the first block make the decode fail; later
// damage keeps the images already delivered.
const char *describe(ImageEnd end) {
  switch (end) {
    case ImageEnd::Complete:
      return "complete";
    case ImageEnd::Short:
      return "the data ends before the last row";
    case ImageEnd::BadCode:
      return "damaged data (a code that stands for no string)";
    case ImageEnd::BadCodeSize:
      return "minimum code size outside 1..11";
    case ImageEnd::Stopped:
      return "decoding was stopped";
  }
  return "?";
}

namespace {

constexpr const char *kClass = "velk/awt/image/GifImageDecoder";
// The length of a sub-block is one byte, at most 255, so a buffer of this size takes any of them.
constexpr int kBlockSize = 256;
constexpr int kMaxRowBuffer = 65535;  // image widths are 16 bits
// Comments beyond this are cut: a file cannot make the decoder hold more.
constexpr size_t kMaxComment = 64 * 1024;

struct Fields {
  vm::Field input, model, parseStatus, pData, blockBuffer, rowBuffer;
};

// Looked up on the first call, since the class is registered further down in this file.
const Fields &fields() {
  static const Fields f{vm::Field::find(kClass, "input"),       vm::Field::find(kClass, "model"),
                        vm::Field::find(kClass, "parseStatus"), vm::Field::find(kClass, "pData"),
                        vm::Field::find(kClass, "blockBuffer"), vm::Field::find(kClass, "rowBuffer")};
  return f;
}

// A decode in progress, reached from the Java object's pData.
struct Decode {
  GifConsumer *consumer = nullptr;
  // The image being read. sendPixels checks incoming rows against it, so it must be filled in
  // before parseImage is called.
  GifImage image;
  int rowsDelivered = 0;
  // Set when the consumer turns down a row, so that a stop it asked for is not recorded as damage.
  bool stopRequested = false;
  DecodeResult result;

  void damage(const std::string &text) {
    // Only the first problem is kept; later ones are often just its consequences.
    if (result.status == DecodeStatus::Ok) {
      result.status = DecodeStatus::Damaged;
      result.message = text;
    }
  }
};

// Null except while GifReader::decode is running.
Decode *decodeOf(HObject *self) { return static_cast<Decode *>(vm::get_ptr(self, fields().pData)); }

// Why reading the file structure stopped.
enum class ReadEnd { Ok, EndOfStream, Exception };

// The stream as the structure reader sees it.
class Reader {
 public:
  explicit Reader(HObject *self)
      : self_(self),
        input_(vm::get_ref(self, fields().input)),
        block_(vm::get_ref(self, fields().blockBuffer)) {}

  // The next byte, or nothing at the end of the stream or on an exception.
  std::optional<uint8_t> byte() {
    const int32_t v = vm::call(input_, "read", "()I").as_int();
    // Tested before v, because the result means nothing once an exception is pending.
    if (vm::exception_pending()) {
      end_ = ReadEnd::Exception;
      return std::nullopt;
    }
    if (v < 0) {
      end_ = ReadEnd::EndOfStream;
      return std::nullopt;
    }
    return static_cast<uint8_t>(v);
  }

  // n bytes (up to 256) into the block buffer; false at the end or on an exception.
  bool bytes(int n, std::span<const uint8_t> *out) {
    // Goes through the decoder's readBytes, which repeats short reads until n bytes have arrived.
    // The span handed out is a view of the block buffer, so the next call overwrites it: take out
    // what is needed before reading on. After a false return its contents must not be used.
    const bool ok =
        vm::call(self_, "readBytes", "([BII)Z", block_, 0, n).as_bool() && !vm::exception_pending();
    if (!ok) end_ = vm::exception_pending() ? ReadEnd::Exception : ReadEnd::EndOfStream;
    *out = {reinterpret_cast<const uint8_t *>(vm::byte_elements(block_).data()), static_cast<size_t>(n)};
    return ok;
  }

  // A colour table of n entries; false when the stream ended first.
  bool colors(int n, std::vector<uint32_t> *table) {
    table->clear();
    int left = n * 3;
    uint32_t entry = 0;
    int k = 0;
    while (left > 0) {
      // 255 is a multiple of 3, so no colour is split between two chunks. A table of 256 colours
      // is 768 bytes, read as 255, 255, 255 and 3.
      const int chunk = std::min(left, 255);
      std::span<const uint8_t> b;
      if (!bytes(chunk, &b)) return false;
      for (uint8_t v : b) {
        // The three bytes shift in as red, green and blue: 0x12, 0x34, 0x56 become 0x123456.
        entry = entry << 8 | v;
        if (++k == 3) {
          table->push_back(entry & 0xFFFFFF);
          entry = 0;
          k = 0;
        }
      }
      left -= chunk;
    }
    return true;
  }

  // Reads sub-blocks up to the terminator, handing each to take (if given).
  template <class F>
  bool subBlocks(F &&take) {
    // Each sub-block is a length byte followed by that many bytes, and a length of 0 ends the
    // series. On a true return the stream stands just after that 0, where the next block starts.
    // The span given to take is valid only during the call.
    for (;;) {
      const auto n = byte();
      if (!n) return false;
      if (*n == 0) return true;
      std::span<const uint8_t> b;
      if (!bytes(*n, &b)) return false;
      take(b);
    }
  }
  bool skipSubBlocks() {
    return subBlocks([](std::span<const uint8_t>) {});
  }

  // Tells the reason only after one of the reads has failed; until then it is Ok.
  ReadEnd end() const { return end_; }

 private:
  HObject *self_;
  HObject *input_;
  HObject *block_;
  ReadEnd end_ = ReadEnd::Ok;
};

// Low byte first: 0x2C, 0x01 gives 0x012C, which is 300.
uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Writes the image's table and transparent index into the decoder's one
// colour model (made on first use).
HObject *colourModel(HObject *self, const GifImage &image, int bits) {
  HObject *model = vm::get_ref(self, fields().model);
  if (model == nullptr) {
    model = java_awt_image::makeIndexColorModel(bits, image.colors, image.transparent);
    vm::set_ref(self, fields().model, model);
    return model;
  }
  // The model is overwritten in place, so the images share one object and its colours are those of
  // the current image only until the next one begins.
  auto *m = static_cast<Classjava_awt_image_IndexColorModel *>(unhand(model));
  const size_t n = image.colors.size();  // at most 256: the arrays hold that many
  auto r = vm::byte_elements(m->red), g = vm::byte_elements(m->green), b = vm::byte_elements(m->blue);
  // Cleared first, so that a table shorter than the previous one leaves no old colours behind it.
  std::fill(r.begin(), r.end(), 0);
  std::fill(g.begin(), g.end(), 0);
  std::fill(b.begin(), b.end(), 0);
  for (size_t k = 0; k < n; ++k) {
    r[k] = static_cast<int8_t>(image.colors[k] >> 16);
    g[k] = static_cast<int8_t>(image.colors[k] >> 8);
    b[k] = static_cast<int8_t>(image.colors[k]);
  }
  m->pixel_bits = bits;
  m->map_size = static_cast<intptr_t>(n);
  // A transparent index beyond the table is dropped: with 4 colours, index 7 becomes -1, which
  // stands for none.
  m->transparent_index =
      image.transparent >= 0 && static_cast<size_t>(image.transparent) < n ? image.transparent : -1;
  return model;
}

// One row buffer of at least width bytes, grown by doubling.
HObject *rowBuffer(HObject *self, int width) {
  HObject *row = vm::get_ref(self, fields().rowBuffer);
  const int need = std::max(width, 1);
  if (row != nullptr && obj_length(row) >= need) return row;
  // A first row of width 300 gets 300 bytes; if width 320 follows, the buffer becomes 600.
  // Doubling stops at kMaxRowBuffer, so going from 40000 to a width of 50000 gives 65535 and not
  // 80000.
  const int size = std::min(std::max(need, row != nullptr ? 2 * obj_length(row) : 256), kMaxRowBuffer);
  row = vm::new_array(T_BYTE, std::max(size, need));
  vm::set_ref(self, fields().rowBuffer, row);
  return row;
}

// Colours when the file gives no table: black and white, then black.
std::vector<uint32_t> defaultColors() {
  std::vector<uint32_t> c(256, 0);
  c[1] = 0xFFFFFF;
  return c;
}

std::string truncatedIn(const Reader &in, const std::string &where) {
  // Relies on the reason left by the last failed read, so call it before reading anything else.
  return in.end() == ReadEnd::Exception ? "read error in " + where : "truncated in " + where;
}

// The body of produceImage. Throws java/io/IOException when the file cannot
// be decoded at all; problems after the header are recorded as damage.
void produce(HObject *self, Decode &d) {
  Reader in(self);
  auto fail = [&](const std::string &text) {
    d.result.status = DecodeStatus::Failed;
    d.result.message = text;
    // An exception raised by the stream itself is left in place, not replaced by this one. decode
    // keeps the text stored here in either case.
    if (!vm::exception_pending()) vm::throw_exception("java/io/IOException", text.c_str());
  };

  std::span<const uint8_t> b;
  if (!in.bytes(6, &b)) {
    fail(in.end() == ReadEnd::Exception ? "read error in the header" : "too short for a GIF header");
    return;
  }
  if (!(b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' && (b[4] == '7' || b[4] == '9') &&
        b[5] == 'a')) {
    fail("not a GIF file (it does not start with GIF87a or GIF89a)");
    return;
  }
  if (!in.bytes(7, &b)) {
    fail(truncatedIn(in, "the logical screen descriptor"));
    return;
  }
  GifScreen screen;
  screen.width = le16(&b[0]);
  screen.height = le16(&b[2]);
  // Copied out now because reading the colour table reuses the buffer behind b. The flags are
  // needed again for each image that uses the global table.
  const uint8_t screenFlags = b[4];
  screen.background = b[5];
  if (screenFlags & 0x80) {
    // The low three bits give the size as a power of two: 0 means 2 colours and 7 means 2 << 7 =
    // 256.
    if (!in.colors(2 << (screenFlags & 7), &screen.globalColors)) {
      fail(truncatedIn(in, "the global colour table"));
      return;
    }
  }
  d.consumer->screen(screen);

  // The graphic control extension applies to the next image only.
  int transparent = -1, delay = 0, disposal = 0;
  std::string comment;
  for (;;) {
    const auto kind = in.byte();
    if (!kind) {
      // The exception stays pending and decode makes the result from it.
      if (in.end() == ReadEnd::Exception) return;
      d.damage("the file ends without its trailer (truncated?)");
      return;
    }
    if (*kind == 0x3B) return;  // trailer
    if (*kind == 0x21) {
      const auto label = in.byte();
      if (!label) {
        d.damage(truncatedIn(in, "an extension"));
        return;
      }
      bool ok;
      if (*label == 0xF9) {
        bool first = true;
        ok = in.subBlocks([&](std::span<const uint8_t> s) {
          // Only the first sub-block of at least 4 bytes counts. If its first byte is 0x09,
          // disposal is (0x09 >> 2) & 7 = 2, and the set low bit makes the fourth byte the
          // transparent index.
          if (!first || s.size() < 4) return;
          first = false;
          disposal = (s[0] >> 2) & 7;
          delay = le16(&s[1]);
          transparent = (s[0] & 1) ? s[3] : -1;
        });
      } else if (*label == 0xFE) {
        comment.clear();
        ok = in.subBlocks([&](std::span<const uint8_t> s) {
          // Once the limit is reached room is 0 and nothing more is added, but the sub-blocks are
          // still read so that the stream ends up at the next block.
          const size_t room = kMaxComment - comment.size();
          comment.append(reinterpret_cast<const char *>(s.data()), std::min(room, s.size()));
        });
        if (ok) d.consumer->comment(comment);
      } else {
        ok = in.skipSubBlocks();  // application, plain text and unknown extensions
      }
      if (!ok) {
        d.damage(truncatedIn(in, "an extension"));
        return;
      }
      continue;
    }
    // Without a known block type there is no length to skip by, so reading stops here.
    if (*kind != 0x2C) {
      char text[96];
      std::snprintf(text, sizeof text, "unexpected byte 0x%02X where a block should start", *kind);
      d.damage(text);
      return;
    }

    // An image.
    GifImage &image = d.image;
    image = GifImage{};
    image.index = d.result.images;
    const std::string name = "image " + std::to_string(image.index);
    if (!in.bytes(9, &b)) {
      d.damage(truncatedIn(in, name + "'s descriptor"));
      return;
    }
    image.left = le16(&b[0]);
    image.top = le16(&b[2]);
    image.width = le16(&b[4]);
    image.height = le16(&b[6]);
    const uint8_t flags = b[8];
    image.interlaced = (flags & 0x40) != 0;
    int bits = 8;
    if (flags & 0x80) {
      image.localColors = true;
      // Flags of 0x81 give bits = 2 and so 1 << 2 = 4 colours. A local table takes the place of
      // the global one for this image.
      bits = (flags & 7) + 1;
      if (!in.colors(1 << bits, &image.colors)) {
        d.damage(truncatedIn(in, name + "'s colour table"));
        return;
      }
    } else if (!screen.globalColors.empty()) {
      bits = (screenFlags & 7) + 1;
      image.colors = screen.globalColors;
    } else {
      image.colors = defaultColors();
    }
    image.transparent = transparent;
    image.delay = delay;
    image.disposal = disposal;
    // Reset as soon as the image has taken them, so an image without a control extension of its
    // own gets the defaults.
    transparent = -1;
    delay = 0;
    disposal = 0;

    const auto codeSize = in.byte();
    if (!codeSize) {
      d.damage(truncatedIn(in, name + " before its data"));
      return;
    }
    image.minCodeSize = *codeSize;
    image.model = colourModel(self, image, bits);
    HObject *row = rowBuffer(self, image.width);
    if (image.model == nullptr || row == nullptr) return;  // OutOfMemoryError pending

    // Counted before the consumer is asked, so a refused image is included. A refusal ends the
    // decode without a call to imageEnd.
    ++d.result.images;
    d.rowsDelivered = 0;
    if (!d.consumer->imageStart(image)) {
      d.damage(name + ": the consumer refused it");
      return;
    }
    // Set before each call, so that the outcome of an earlier image cannot be taken for this
    // one's.
    vm::set_int(self, fields().parseStatus, GIF_PARSE_COMPLETE);
    const bool more =
        vm::call(self, "parseImage", "(IIII[B[B)Z", image.width, image.height, image.interlaced ? 1 : 0,
                 image.minCodeSize, vm::get_ref(self, fields().blockBuffer), row)
            .as_bool();
    ImageEnd end = ImageEnd::Complete;
    switch (vm::get_int(self, fields().parseStatus)) {
      case GIF_PARSE_COMPLETE:
        end = ImageEnd::Complete;
        break;
      case GIF_PARSE_SHORT:
        end = ImageEnd::Short;
        break;
      case GIF_PARSE_BAD_CODE:
        end = ImageEnd::BadCode;
        break;
      case GIF_PARSE_BAD_CODE_SIZE:
        end = ImageEnd::BadCodeSize;
        break;
      default:
        end = ImageEnd::Stopped;
        break;
    }
    // Called before the test for an exception, so the consumer hears the end of an image it
    // accepted even when reading it raised one.
    d.consumer->imageEnd(image, end, d.rowsDelivered);
    if (vm::exception_pending()) return;
    switch (end) {
      case ImageEnd::Complete:
        break;
      case ImageEnd::Short:
        // Damage in one image does not end the decode by itself: the loop goes on to the next
        // block if parseImage returned true.
        d.damage(name + ": the data ends after " + std::to_string(d.rowsDelivered) + " of " +
                 std::to_string(image.height) + " rows");
        break;
      case ImageEnd::BadCode:
        d.damage(name + ": damaged data after " + std::to_string(d.rowsDelivered) + " of " +
                 std::to_string(image.height) + " rows");
        break;
      case ImageEnd::BadCodeSize:
        d.damage(name + ": minimum code size " + std::to_string(image.minCodeSize) + " is outside 1..11");
        break;
      case ImageEnd::Stopped:
        if (!d.stopRequested) d.damage(name + ": decoding stopped");
        break;
    }
    if (!more) return;
  }
}

const vm::ClassRegistration gifImageDecoderClass([] {
  return vm::ClassBuilder(kClass)
      .field("input", "Ljava/io/InputStream;")
      .field("model", "Ljava/awt/image/ColorModel;")
      .field("parseStatus", "I")
      .field("pData", "I")
      .field("blockBuffer", "[B")
      .field("rowBuffer", "[B")
      .constructor("(Ljava/io/InputStream;)V",
                   [](vm::Call &c) {
                     // May be null here: GifReader constructs the decoder without a stream and
                     // sets input for each decode.
                     vm::set_ref(c.self(), fields().input, c.ref_arg(0));
                     HObject *block = vm::new_array(T_BYTE, kBlockSize);
                     if (block == nullptr) {
                       vm::throw_exception("java/lang/OutOfMemoryError");
                       return;
                     }
                     vm::set_ref(c.self(), fields().blockBuffer, block);
                   })
      .method("readBytes", "([BII)Z",
              [](vm::Call &c) -> bool {
                HObject *input = vm::get_ref(c.self(), fields().input);
                HObject *buf = c.ref_arg(0);
                int32_t off = c.int_arg(1);
                int32_t left = c.int_arg(2);
                if (buf == nullptr) {
                  vm::throw_exception("java/lang/NullPointerException");
                  return false;
                }
                if (off < 0 || left < 0 || static_cast<int64_t>(off) + left > obj_length(buf)) {
                  vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
                  return false;
                }
                // A stream may return fewer bytes than asked for, so this repeats until all have
                // arrived. A false return without a pending exception means that the data ended
                // early; what was read up to then stays in buf.
                while (left > 0) {
                  const int32_t n = java_io::read(input, buf, off, left);
                  if (vm::exception_pending() || n <= 0) return false;
                  off += n;
                  left -= n;
                }
                return true;
              })
      .method("sendPixels", "(II[B)I",
              [](vm::Call &c) -> int32_t {
                Decode *d = decodeOf(c.self());
                const int32_t y = c.int_arg(0), width = c.int_arg(1);
                HObject *row = c.ref_arg(2);
                // 0 asks the native code to stop and 1 to go on.
                if (d == nullptr || row == nullptr) return 0;
                const GifImage &image = d->image;
                if (y < 0 || y >= image.height || width != image.width || width > obj_length(row))
                  return 1;  // not a row of this image: ignored
                // Counted before the consumer sees it, so the row at which it stops is included.
                ++d->rowsDelivered;
                const auto *p = reinterpret_cast<const uint8_t *>(vm::byte_elements(row).data());
                if (d->consumer->row(image, y, {p, static_cast<size_t>(width)})) return 1;
                d->stopRequested = true;
                return 0;
              })
      .method("produceImage", "()V",
              [](vm::Call &c) {
                Decode *d = decodeOf(c.self());
                if (d == nullptr) {
                  vm::throw_exception("java/io/IOException", "no consumer");
                  return;
                }
                produce(c.self(), *d);
              })
      .native_method("parseImage", "(IIII[B[B)Z");
});

}  // namespace

namespace {

// Copies the text before clearing the exception, and leaves none pending for the caller.
std::string takeException() {
  const auto e = vm::pending_exception();
  std::string text = e ? e->class_name : "exception";
  if (e && e->message) text += ": " + *e->message;
  vm::clear_exception();
  return text;
}

}  // namespace

GifReader::GifReader()
    : decoder_(vm::construct(kClass, "(Ljava/io/InputStream;)V", static_cast<HObject *>(nullptr))) {}

DecodeResult GifReader::decode(HObject *stream, GifConsumer &consumer) {
  // Lives on this stack frame while pData points to it, so pData must be set to null again before
  // returning. The Java object outlives the call.
  Decode d;
  d.consumer = &consumer;
  if (decoder_ == nullptr) {
    d.result.status = DecodeStatus::Failed;
    d.result.message = vm::exception_pending() ? takeException() : "no decoder object";
    return d.result;
  }
  vm::set_ref(decoder_, fields().input, stream);
  vm::set_ptr(decoder_, fields().pData, &d);
  vm::call(decoder_, "produceImage", "()V");
  vm::set_ptr(decoder_, fields().pData, nullptr);
  vm::set_ref(decoder_, fields().input, nullptr);
  if (vm::exception_pending()) {
    const std::string text = takeException();
    // After Failed the message from produce is kept, being more exact than the exception's.
    // Otherwise the exception's text replaces any damage noted before it, and the status depends
    // on whether an image had been started.
    if (d.result.status != DecodeStatus::Failed) {
      // An exception from the stream or the consumer after the header.
      d.result.status = d.result.images > 0 ? DecodeStatus::Damaged : DecodeStatus::Failed;
      d.result.message = text;
    }
  }
  return d.result;
}

DecodeResult decodeGif(HObject *stream, GifConsumer &consumer) {
  // Makes a decoder for this one stream. A GifReader that is kept reuses its block buffer, row
  // buffer and colour model from one decode to the next.
  GifReader reader;
  return reader.decode(stream, consumer);
}

}  // namespace velk_gif
