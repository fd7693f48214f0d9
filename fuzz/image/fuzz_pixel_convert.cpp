// libFuzzer target of the pixel conversion: random image and rectangle
// sizes, scaling, offsets and scan sizes (hostile ones included), colour
// models (IndexColorModel with short arrays, DirectColorModel of any
// masks, a plain ColorModel through getRGB), hints and pixels, through the
// setBytePixels / setIntPixels requests as the server thread runs them.
// Whatever the input, no read or write may leave an array or a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "java/awt/image/ImageModels.hpp"
#include "java/awt/image/IndexColorModel.hpp"
#include "kovai/vm.hpp"
#include "velk/awt_image.h"
#include "velk/awt_requests.h"

namespace {

// Reads the input front to back; zeros once it is used up.
struct Input {
  const uint8_t *p;
  size_t n;
  uint32_t u8() { return n > 0 ? (--n, *p++) : 0; }
  uint32_t u16() { return u8() | u8() << 8; }
  int32_t i32() { return static_cast<int32_t>(u16() | u16() << 16); }
};

struct Fixture {
  HObject *index = nullptr, *shortIndex = nullptr, *plain = nullptr;
  HObject *bytes = nullptr, *ints = nullptr;  // 4096 elements each, reused
  Fixture() {
    if (!vm::start()) std::abort();
    std::vector<uint32_t> colours(256);
    for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010203u & 0xFFFFFF;
    index = java_awt_image::makeIndexColorModel(8, colours, 7);
    shortIndex = java_awt_image::makeIndexColorModel(8, colours, -1);
    HObject *shortRed = vm::new_array(T_BYTE, 3);
    vm::set_ref(shortIndex, "red", shortRed);
    plain = vm::construct("java/awt/image/ColorModel", "(I)V", 32);
    bytes = vm::new_array(T_BYTE, 4096);
    ints = vm::new_array(T_INT, 4096);
    if (index == nullptr || plain == nullptr || bytes == nullptr || ints == nullptr) std::abort();
  }
};

Fixture &fixture() {
  static Fixture *f = new Fixture;
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Fixture &f = fixture();
  Input in{data, size};
  // The representation, as a producer's setDimensions and setHints leave it.
  HObject *rep = vm::new_object("velk/awt/image/ImageRepresentation");
  const int32_t srcW = static_cast<int32_t>(in.u8()) - 2, srcH = static_cast<int32_t>(in.u8()) - 2;
  const bool scaled = in.u8() & 1;
  vm::set_int(rep, "srcW", srcW);
  vm::set_int(rep, "srcH", srcH);
  vm::set_int(rep, "width", scaled ? static_cast<int32_t>(in.u8()) - 2 : srcW);
  vm::set_int(rep, "height", scaled ? static_cast<int32_t>(in.u8()) - 2 : srcH);
  vm::set_int(rep, "hints", static_cast<int32_t>(in.u8() & 0x1E));
  vm::set_int(rep, "availinfo", 3);
  const uint32_t kind = in.u8() % 4;
  HObject *model = kind == 0 ? f.index : kind == 1 ? f.shortIndex : kind == 2 ? f.plain : nullptr;
  if (model == nullptr)
    model = java::awt::image::makeDirectColorModel(
        32, static_cast<uint32_t>(in.i32()), static_cast<uint32_t>(in.i32()), static_cast<uint32_t>(in.i32()),
        static_cast<uint32_t>(in.i32()));
  if (vm::exception_pending()) vm::clear_exception();
  // Several deliveries into the same image, each with its own rectangle.
  const uint32_t calls = 1 + in.u8() % 4;
  for (uint32_t k = 0; k < calls && model != nullptr; ++k) {
    const bool wide = in.u8() & 1;
    const int32_t x = static_cast<int16_t>(in.u16()), y = static_cast<int16_t>(in.u16());
    const int32_t w = static_cast<int16_t>(in.u16()), h = static_cast<int16_t>(in.u16());
    const int32_t off = in.u8() & 0x80 ? in.i32() : static_cast<int32_t>(in.u8());
    const int32_t scan = in.u8() & 0x80 ? in.i32() : static_cast<int32_t>(in.u8()) - 8;
    HObject *arr = wide ? f.ints : f.bytes;
    const size_t fill = std::min<size_t>(in.n, wide ? 4096 * 4 : 4096);
    std::memcpy(unhand(arr), in.p, fill);
    in.p += fill;
    in.n -= fill;
    if (wide) {
      Dvelk_awt_image_ImageRepresentation_setIntPixels b{rep, x, y, w, h, model, arr, off, scan, 0, nullptr};
      Ivelk_awt_image_ImageRepresentation_setIntPixels(&b);
    } else {
      Dvelk_awt_image_ImageRepresentation_setBytePixels b{rep, x, y, w, h, model, arr, off, scan, 0, nullptr};
      Ivelk_awt_image_ImageRepresentation_setBytePixels(&b);
    }
    if (vm::exception_pending()) vm::clear_exception();
  }
  if (intptr_t p = vm::get_word(rep, "pData")) {
    AwtImage *image = &reinterpret_cast<ImageRecord *>(p)->image;
    // Every stored byte is touched, so that a buffer too small shows.
    uint32_t sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(image->dstH) * image->scanBytes && image->dataBuf; ++i)
      sum += image->dataBuf[i];
    // Kept, so that the reads are not optimised away.
    asm volatile("" : : "r"(sum));
    freeRenderData(image, 0);
    Destruct(image);
  }
  return 0;
}
