// java.awt.image.IndexColorModel: a colour table. The field order is part of
// the native interface (IndexColorModel.hpp): native pixel conversion reads
// the arrays and the transparent index directly.
#include "java/awt/image/IndexColorModel.hpp"

#include <algorithm>
#include <cstring>

#include "kovai/vm.hpp"

namespace {

constexpr int kMinEntries = 256;

struct Fields {
  vm::Field red, green, blue, alpha, mapSize, transparent;
};

const Fields &fields() {
  // Looked up on the first call and then reused. Doing this during static initialisation could
  // come before the class is registered.
  static const Fields f{vm::Field::find("java/awt/image/IndexColorModel", "red"),
                        vm::Field::find("java/awt/image/IndexColorModel", "green"),
                        vm::Field::find("java/awt/image/IndexColorModel", "blue"),
                        vm::Field::find("java/awt/image/IndexColorModel", "alpha"),
                        vm::Field::find("java/awt/image/IndexColorModel", "map_size"),
                        vm::Field::find("java/awt/image/IndexColorModel", "transparent_index")};
  return f;
}

// A copy of the first size entries of src in an array of at least 256,
// the rest filled with fill.
HObject *copyEntries(HObject *src, int size, int8_t fill) {
  // The caller must have checked that size is not negative and not beyond the end of src; init
  // does so before its first call.
  HObject *dst = vm::new_array(T_BYTE, std::max(size, kMinEntries));
  if (dst == nullptr) {
    vm::throw_exception("java/lang/OutOfMemoryError");
    return nullptr;
  }
  std::span<int8_t> d = vm::byte_elements(dst);
  // The whole array is filled first and the copy then overwrites the start. With size 16, entries
  // 0 to 15 come from src and 16 to 255 keep the fill value.
  std::fill(d.begin(), d.end(), fill);
  std::memcpy(d.data(), vm::byte_elements(src).data(), static_cast<size_t>(size));
  return dst;
}

// The common part of the constructors; alpha may be null.
void init(vm::Call &c, HObject *alpha, int32_t transparent) {
  c.call_super("<init>", "(I)V", c.int_arg(0));
  const int32_t size = c.int_arg(1);
  HObject *r = c.ref_arg(2), *g = c.ref_arg(3), *b = c.ref_arg(4);
  // Tested before the lengths are read below. The alpha array is left out because null is a valid
  // value for it.
  if (r == nullptr || g == nullptr || b == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return;
  }
  // Each array must hold at least size entries, or copyEntries would read past its end. Longer
  // arrays are accepted and their extra entries ignored.
  if (size < 0 || size > obj_length(r) || size > obj_length(g) || size > obj_length(b) ||
      (alpha != nullptr && size > obj_length(alpha))) {
    vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  HObject *self = c.self();
  vm::set_ref(self, fields().red, copyEntries(r, size, 0));
  vm::set_ref(self, fields().green, copyEntries(g, size, 0));
  vm::set_ref(self, fields().blue, copyEntries(b, size, 0));
  // The fill of -1 is the byte 0xFF, alpha 255, so unused entries stay opaque. Without an alpha
  // array the field remains null, which alphaOf takes as opaque throughout.
  if (alpha != nullptr) vm::set_ref(self, fields().alpha, copyEntries(alpha, size, -1));
  vm::set_int(self, fields().mapSize, size);
  // An index outside the given entries counts as none: with size 16, a transparent index of 200 is
  // stored as -1, even though pixel 200 can be looked up.
  vm::set_int(self, fields().transparent, transparent >= 0 && transparent < size ? transparent : -1);
}

// Entry pixel of the array field, or -1 with the exception raised.
int32_t entry(HObject *self, const vm::Field &f, int32_t pixel) {
  HObject *a = vm::get_ref(self, f);
  // The limit is the length of the array, not map_size, so a pixel past the given entries finds
  // the fill value and raises nothing.
  if (pixel < 0 || pixel >= obj_length(a)) {
    vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
    return -1;
  }
  // Java bytes are signed, so 0x80 has to be read as 128 and not -128. It also means that no
  // stored entry can be mistaken for the -1 of a failure.
  return static_cast<uint8_t>(vm::byte_elements(a)[static_cast<size_t>(pixel)]);
}

int32_t alphaOf(HObject *self, int32_t pixel) {
  // Measured against red because alpha may be null; the tables all have the same length. Checking
  // first also keeps pixel -1 from matching a transparent index of -1.
  if (pixel < 0 || pixel >= obj_length(vm::get_ref(self, fields().red))) {
    vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
    return -1;
  }
  // The transparent index is tested first and needs no alpha array. The constructors accept one or
  // the other, not both.
  if (pixel == vm::get_int(self, fields().transparent)) return 0;
  if (vm::get_ref(self, fields().alpha) == nullptr) return 255;
  return entry(self, fields().alpha, pixel);
}

const vm::ClassRegistration indexColorModelClass([] {
  return vm::ClassBuilder("java/awt/image/IndexColorModel")
      .extends("java/awt/image/ColorModel")
      .field("red", "[B")
      .field("green", "[B")
      .field("blue", "[B")
      .field("alpha", "[B")
      .field("map_size", "I")
      .field("transparent_index", "I")
      .constructor("(II[B[B[B)V", [](vm::Call &c) { init(c, nullptr, -1); })
      .constructor("(II[B[B[BI)V", [](vm::Call &c) { init(c, nullptr, c.int_arg(5)); })
      .constructor("(II[B[B[B[B)V", [](vm::Call &c) { init(c, c.ref_arg(5), -1); })
      .method("getMapSize", "()I", [](vm::Call &c) { return vm::get_int(c.self(), fields().mapSize); })
      .method("getTransparentPixel", "()I",
              [](vm::Call &c) { return vm::get_int(c.self(), fields().transparent); })
      .method("getRed", "(I)I", [](vm::Call &c) { return entry(c.self(), fields().red, c.int_arg(0)); })
      .method("getGreen", "(I)I", [](vm::Call &c) { return entry(c.self(), fields().green, c.int_arg(0)); })
      .method("getBlue", "(I)I", [](vm::Call &c) { return entry(c.self(), fields().blue, c.int_arg(0)); })
      .method("getAlpha", "(I)I", [](vm::Call &c) { return alphaOf(c.self(), c.int_arg(0)); })
      .method("getRGB", "(I)I", [](vm::Call &c) -> int32_t {
        HObject *self = c.self();
        const int32_t pixel = c.int_arg(0);
        const int32_t a = alphaOf(self, pixel);
        // A negative alpha means the pixel was out of range and the exception is already raised.
        // Past this point the colour lookups are in range, as their tables are as long as the one
        // alphaOf checked.
        if (a < 0) return 0;
        // An opaque entry with red 16, green 32 and blue 48 gives 0xFF102030.
        const uint32_t rgb = static_cast<uint32_t>(a) << 24 |
                             static_cast<uint32_t>(entry(self, fields().red, pixel)) << 16 |
                             static_cast<uint32_t>(entry(self, fields().green, pixel)) << 8 |
                             static_cast<uint32_t>(entry(self, fields().blue, pixel));
        return static_cast<int32_t>(rgb);
      });
});

}  // namespace

namespace java_awt_image {

HObject *makeIndexColorModel(int bits, std::span<const uint32_t> rgb, int transparent) {
  const int size = static_cast<int>(rgb.size());
  // Temporary arrays of exactly size entries; the constructor copies them into its own tables of
  // at least 256.
  HObject *r = vm::new_array(T_BYTE, size), *g = vm::new_array(T_BYTE, size),
          *b = vm::new_array(T_BYTE, size);
  if (r == nullptr || g == nullptr || b == nullptr) {
    vm::throw_exception("java/lang/OutOfMemoryError");
    return nullptr;
  }
  for (int i = 0; i < size; ++i) {
    const auto k = static_cast<size_t>(i);
    // The cast keeps the low 8 bits, so 0x00FF8040 is split into the bytes 0xFF, 0x80 and 0x40.
    // Whatever is in the top 8 bits of a colour is ignored.
    vm::byte_elements(r)[k] = static_cast<int8_t>(rgb[k] >> 16);
    vm::byte_elements(g)[k] = static_cast<int8_t>(rgb[k] >> 8);
    vm::byte_elements(b)[k] = static_cast<int8_t>(rgb[k]);
  }
  // The constructor without an alpha array, so every entry but the transparent one is opaque.
  return vm::construct("java/awt/image/IndexColorModel", "(II[B[B[BI)V", bits, size, r, g, b, transparent);
}

}  // namespace java_awt_image
