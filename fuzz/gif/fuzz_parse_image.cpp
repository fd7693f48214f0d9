// parseImage alone on an in-memory stream. The input is either a GIF file,
// whose first image gives the parameters (so that the decoder test suite's
// files are seeds), or three bytes of parameters followed by the data:
//   byte 0: width (1..256), byte 1: height (0..255),
//   byte 2: bits 0-3 the minimum code size, bit 4 interlaced,
// then the image data as sub-blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.hpp"
#include "kovai/vm.hpp"

namespace {

struct Params {
  int width = 1, height = 1, interlaced = 0, minCodeSize = 2;
  size_t dataAt = 3;
};

// The first image of a GIF file: parameters and where its data starts.
bool firstImage(const uint8_t *d, size_t n, Params *p) {
  if (n < 13 || std::memcmp(d, "GIF8", 4) != 0) return false;
  size_t pos = 13;
  if (d[10] & 0x80) pos += 3u * (2u << (d[10] & 7));
  while (pos < n) {
    if (d[pos] == 0x21) {
      pos += 2;
      while (pos < n && d[pos] != 0) pos += d[pos] + 1u;
      ++pos;
    } else if (d[pos] == 0x2C && pos + 10 < n) {
      // At most 1024 x 1024, so that each input stays quick.
      p->width = (d[pos + 5] | d[pos + 6] << 8) & 1023;
      p->height = (d[pos + 7] | d[pos + 8] << 8) & 1023;
      const uint8_t flags = d[pos + 9];
      p->interlaced = (flags & 0x40) != 0;
      pos += 10;
      if (flags & 0x80) pos += 3u * (2u << (flags & 7));
      if (pos >= n) return false;
      p->minCodeSize = d[pos];
      p->dataAt = pos + 1;
      return true;
    } else {
      return false;
    }
  }
  return false;
}

// The row checks of the consumer, for one image.
velk_gif::GifImage current;
gif_fuzz::CheckingConsumer *checker = nullptr;

// A decoder whose sendPixels checks each row.
const vm::ClassRegistration fuzzDecoderClass([] {
  return vm::ClassBuilder("fuzz/ParseDecoder")
      .extends("velk/awt/image/GifImageDecoder")
      .constructor("(Ljava/io/InputStream;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/io/InputStream;)V", c.ref_arg(0)); })
      .method("sendPixels", "(II[B)I", [](vm::Call &c) -> int32_t {
        HObject *row = c.ref_arg(2);
        if (row == nullptr || c.int_arg(1) > obj_length(row)) std::abort();
        const auto *p = reinterpret_cast<const uint8_t *>(vm::byte_elements(row).data());
        checker->row(current, c.int_arg(0), {p, static_cast<size_t>(c.int_arg(1))});
        return 1;
      });
});

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gif_fuzz::startVm();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Params p;
  if (!firstImage(data, size, &p)) {
    if (size < 3) return 0;
    p.width = data[0] + 1;
    p.height = data[1];
    p.minCodeSize = data[2] & 15;
    p.interlaced = (data[2] >> 4) & 1;
    p.dataAt = 3;
  }
  static gif_fuzz::ReusedStream stream;
  static HObject *const decoder =
      vm::construct("fuzz/ParseDecoder", "(Ljava/io/InputStream;)V", static_cast<HObject *>(nullptr));
  static HObject *const block = vm::new_array(T_BYTE, 256);
  static HObject *const row = vm::new_array(T_BYTE, 1024);
  vm::set_ref(decoder, "input", stream.over(data + p.dataAt, size - p.dataAt));
  gif_fuzz::CheckingConsumer consumer;
  checker = &consumer;
  current = velk_gif::GifImage{};
  current.width = p.width;
  current.height = p.height;
  consumer.imageStart(current);
  vm::call(decoder, "parseImage", "(IIII[B[B)Z", p.width, p.height, p.interlaced, p.minCodeSize, block, row);
  vm::clear_exception();
  checker = nullptr;
  return 0;
}
