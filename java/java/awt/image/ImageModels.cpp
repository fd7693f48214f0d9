// java.awt.image: DirectColorModel, MemoryImageSource, and the interfaces
// ImageObserver, ImageProducer and ImageConsumer (classes without fields
// here: the VM has no interfaces, and every call goes by name and
// signature, so any object with the methods serves).
//
// DirectColorModel fields, after ColorModel's pixel_bits, in this order (the
// native pixel conversion reads them): red_mask, green_mask, blue_mask,
// alpha_mask, then red_offset .. alpha_offset (bit offset of each component)
// and red_bits .. alpha_bits (its size in bits).
#include <bit>
#include <cstdint>

#include "java/awt/image/ImageModels.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt::image;

constexpr const char *kDirect = "java/awt/image/DirectColorModel";
constexpr const char *kMemory = "java/awt/image/MemoryImageSource";

// Stores a mask with the shift and width derived from it: 0xFF00 gives offset 8 and 8 bits. The
// width is a count of set bits, so the bits of a mask are expected to be adjacent.
void setComponent(HObject *self, const char *name, uint32_t mask) {
  const std::string n(name);
  vm::set_int(self, (n + "_mask").c_str(), static_cast<int32_t>(mask));
  // countr_zero of 0 is 32, which is no usable shift, so an absent component gets offset 0.
  vm::set_int(self, (n + "_offset").c_str(), mask == 0 ? 0 : std::countr_zero(mask));
  vm::set_int(self, (n + "_bits").c_str(), std::popcount(mask));
}

// Component value of pixel scaled to 0..255.
int32_t component(HObject *self, const char *name, int32_t pixel) {
  const std::string n(name);
  const auto mask = static_cast<uint32_t>(vm::get_int(self, (n + "_mask").c_str()));
  // A model without an alpha mask is opaque, while a colour without a mask contributes nothing.
  if (mask == 0) return n == "alpha" ? 255 : 0;
  const int offset = vm::get_int(self, (n + "_offset").c_str());
  const int bits = vm::get_int(self, (n + "_bits").c_str());
  // Shifted as unsigned, so a mask that includes the top bit, such as 0xFF000000, brings in zeros
  // and not copies of the sign.
  const uint32_t v = (static_cast<uint32_t>(pixel) & mask) >> offset;
  // Shifting a 32-bit value by 32 is undefined, so a mask of all 32 bits is handled apart.
  const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  // Scales with rounding to the nearest value. For a 5-bit component max is 31: 16 becomes (4080 +
  // 15) / 31 = 132, and 31 becomes 255. The product needs 64 bits when the component is wide.
  return max == 0 ? 0 : static_cast<int32_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
}

const vm::ClassRegistration directColorModelClass([] {
  // The builder is kept in a variable so that the loop can add the fields one after another; the
  // order of the names here is the order of the fields in the object.
  vm::ClassBuilder ordered = vm::ClassBuilder(kDirect).extends("java/awt/image/ColorModel");
  for (const char *f : {"red_mask", "green_mask", "blue_mask", "alpha_mask", "red_offset", "green_offset",
                        "blue_offset", "alpha_offset", "red_bits", "green_bits", "blue_bits", "alpha_bits"})
    ordered.field(f, "I");
  // Shared by both constructors. The one without an alpha argument passes mask 0, which component
  // reads as fully opaque.
  auto init = [](vm::Call &c, uint32_t alpha) {
    c.call_super("<init>", "(I)V", c.int_arg(0));
    setComponent(c.self(), "red", static_cast<uint32_t>(c.int_arg(1)));
    setComponent(c.self(), "green", static_cast<uint32_t>(c.int_arg(2)));
    setComponent(c.self(), "blue", static_cast<uint32_t>(c.int_arg(3)));
    setComponent(c.self(), "alpha", alpha);
  };
  return ordered.constructor("(IIII)V", [init](vm::Call &c) { init(c, 0); })
      .constructor("(IIIII)V", [init](vm::Call &c) { init(c, static_cast<uint32_t>(c.int_arg(4))); })
      .method("getRed", "(I)I", [](vm::Call &c) { return component(c.self(), "red", c.int_arg(0)); })
      .method("getGreen", "(I)I", [](vm::Call &c) { return component(c.self(), "green", c.int_arg(0)); })
      .method("getBlue", "(I)I", [](vm::Call &c) { return component(c.self(), "blue", c.int_arg(0)); })
      .method("getAlpha", "(I)I", [](vm::Call &c) { return component(c.self(), "alpha", c.int_arg(0)); })
      .method("getRGB", "(I)I", [](vm::Call &c) -> int32_t {
        HObject *self = c.self();
        const int32_t p = c.int_arg(0);
        // Calls component directly and not getRed and the others by name, so unlike in ColorModel,
        // a subclass that overrides only those does not change getRGB. With masks 0xF800, 0x7E0
        // and 0x1F and no alpha, pixel 0xF800 gives 0xFFFF0000.
        const uint32_t rgb = static_cast<uint32_t>(component(self, "alpha", p)) << 24 |
                             static_cast<uint32_t>(component(self, "red", p)) << 16 |
                             static_cast<uint32_t>(component(self, "green", p)) << 8 |
                             static_cast<uint32_t>(component(self, "blue", p));
        return static_cast<int32_t>(rgb);
      });
});

const vm::ClassRegistration observerClass([] { return vm::ClassBuilder("java/awt/image/ImageObserver"); });
// The superclass of MemoryImageSource and FilteredImageSource, as ImageConsumer is of ImageFilter.
// Neither supplies default methods.
const vm::ClassRegistration producerClass([] { return vm::ClassBuilder("java/awt/image/ImageProducer"); });
const vm::ClassRegistration consumerClass([] { return vm::ClassBuilder("java/awt/image/ImageConsumer"); });

// Sends the whole image to one consumer.
void produce(HObject *self, HObject *ic) {
  if (ic == nullptr) return;
  const int32_t w = vm::get_int(self, "width"), h = vm::get_int(self, "height");
  HObject *model = vm::get_ref(self, "model");
  HObject *pixels = vm::get_ref(self, "pixels");
  // Size, model and hints go before the pixels, so that a consumer or a filter in between can
  // prepare for them.
  vm::call(ic, "setDimensions", "(II)V", w, h);
  if (vm::exception_pending()) return;
  vm::call(ic, "setColorModel", "(Ljava/awt/image/ColorModel;)V", model);
  // These hints hold because the whole image goes out in the single setPixels call below, as full
  // rows from the top.
  vm::call(ic, "setHints", "(I)V", kTopDownLeftRight | kCompleteScanLines | kSinglePass | kSingleFrame);
  if (vm::exception_pending()) return;
  // The pixels field is a plain Object, so the form of setPixels is chosen from the array's real
  // element type. Null pixels take the int form.
  const char *sig = pixels != nullptr && obj_length(pixels) >= 0 && pixels->type == T_BYTE
                        ? "(IIIILjava/awt/image/ColorModel;[BII)V"
                        : "(IIIILjava/awt/image/ColorModel;[III)V";
  // Hands over the source's own array, not a copy, so changes made to it show up the next time a
  // consumer asks.
  vm::call(ic, "setPixels", sig, 0, 0, w, h, model, pixels, vm::get_int(self, "offset"),
           vm::get_int(self, "scansize"));
  if (vm::exception_pending()) return;
  // Reached only when the pixels were delivered without an exception; otherwise the consumer gets
  // no completion call from here.
  vm::call(ic, "imageComplete", "(I)V", kStaticImageDone);
}

// Adding a consumer, starting production and asking for a resend all run produce, which is
// finished when the call returns. No consumer is remembered, hence isConsumer is false and
// removeConsumer has nothing to do.
const vm::ClassRegistration memoryImageSourceClass([] {
  // One function serves both constructors, since their arguments differ only in the array type and
  // the pixels field accepts either.
  auto init = [](vm::Call &c) {
    HObject *self = c.self();
    vm::set_int(self, "width", c.int_arg(0));
    vm::set_int(self, "height", c.int_arg(1));
    vm::set_ref(self, "model", c.ref_arg(2));
    vm::set_ref(self, "pixels", c.ref_arg(3));
    vm::set_int(self, "offset", c.int_arg(4));
    vm::set_int(self, "scansize", c.int_arg(5));
  };
  return vm::ClassBuilder(kMemory)
      .extends("java/awt/image/ImageProducer")
      .field("width", "I")
      .field("height", "I")
      .field("model", "Ljava/awt/image/ColorModel;")
      .field("pixels", "Ljava/lang/Object;")
      .field("offset", "I")
      .field("scansize", "I")
      .constructor("(IILjava/awt/image/ColorModel;[BII)V", init)
      .constructor("(IILjava/awt/image/ColorModel;[III)V", init)
      .method("addConsumer", "(Ljava/awt/image/ImageConsumer;)V",
              [](vm::Call &c) { produce(c.self(), c.ref_arg(0)); })
      .method("startProduction", "(Ljava/awt/image/ImageConsumer;)V",
              [](vm::Call &c) { produce(c.self(), c.ref_arg(0)); })
      .method("isConsumer", "(Ljava/awt/image/ImageConsumer;)Z", [](vm::Call &) { return false; })
      .method("removeConsumer", "(Ljava/awt/image/ImageConsumer;)V", [](vm::Call &) {})
      .method("requestTopDownLeftRightResend", "(Ljava/awt/image/ImageConsumer;)V",
              [](vm::Call &c) { produce(c.self(), c.ref_arg(0)); });
});

}  // namespace

namespace java::awt::image {

HObject *makeDirectColorModel(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  // The masks cross as Java ints with their bits unchanged: 0xFF000000 arrives as a negative
  // number, and setComponent turns it back into unsigned.
  return vm::construct(kDirect, "(IIIII)V", bits, static_cast<int32_t>(red), static_cast<int32_t>(green),
                       static_cast<int32_t>(blue), static_cast<int32_t>(alpha));
}

HObject *makeMemoryImageSource(int width, int height, HObject *model, HObject *pixels, int offset,
                               int scansize) {
  // The signature has to name the array's real type, because it selects the constructor. Null
  // pixels go to the int[] one.
  const char *sig = pixels != nullptr && pixels->type == T_BYTE ? "(IILjava/awt/image/ColorModel;[BII)V"
                                                                : "(IILjava/awt/image/ColorModel;[III)V";
  return vm::construct(kMemory, sig, width, height, model, pixels, offset, scansize);
}

}  // namespace java::awt::image
