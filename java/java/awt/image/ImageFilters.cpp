// java.awt.image: FilteredImageSource, ImageFilter, CropImageFilter and
// RGBImageFilter. A filtered source hands each consumer a copy of its
// filter (getFilterInstance) standing between the original producer and
// the consumer; the filter passes the calls on, changed as it needs.
//
// ImageFilter field: consumer. CropImageFilter adds cropX, cropY,
// cropW, cropH. RGBImageFilter subclasses override filterRGB "(III)I".
#include <algorithm>
#include <cstdint>

#include "java/awt/image/ImageModels.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt::image;

constexpr const char *kConsumerSig = "(Ljava/awt/image/ImageConsumer;)V";
constexpr const char *kModelSig = "(Ljava/awt/image/ColorModel;)V";
constexpr const char *kBytesSig = "(IIIILjava/awt/image/ColorModel;[BII)V";
constexpr const char *kIntsSig = "(IIIILjava/awt/image/ColorModel;[III)V";

HObject *consumerOf(HObject *filter) { return vm::get_ref(filter, "consumer"); }

// The filter for one consumer: a new object of the filter's class with the
// filter's fields, and the consumer.
HObject *filterInstance(vm::Call &c) {
  HObject *self = c.self();
  // The class is taken from the object itself, so a filter of a subclass yields a copy with that
  // subclass's overrides.
  HObject *copy = vm::new_object(vm::class_name(self));
  if (copy == nullptr) return nullptr;
  const int words = obj_classblock(self)->instance_words;
  // Copies the instance word by word, which brings along fields that subclasses declare without
  // naming them here. The copy is shallow: arrays and objects the fields refer to are shared
  // between the original filter and its copies.
  for (int i = 0; i < words; ++i)
    static_cast<vm::Word *>(unhand(copy))[i] = static_cast<vm::Word *>(unhand(self))[i];
  // Has to come after the loop, which would otherwise overwrite it with the consumer word of the
  // original filter.
  vm::set_ref(copy, "consumer", c.ref_arg(0));
  return copy;
}

// Starts a class whose methods repeat each call, with the same arguments, on the object in the
// consumer field. The caller still has to add that field and the two setPixels forms.
vm::ClassBuilder passingFilter(const char *name, const char *super) {
  return vm::ClassBuilder(name)
      .extends(super)
      .method("getFilterInstance", "(Ljava/awt/image/ImageConsumer;)Ljava/awt/image/ImageFilter;",
              filterInstance)
      .method("setDimensions", "(II)V",
              [](vm::Call &c) {
                vm::call(consumerOf(c.self()), "setDimensions", "(II)V", c.int_arg(0), c.int_arg(1));
              })
      .method("setProperties", "(Ljava/lang/Object;)V",
              [](vm::Call &c) {
                vm::call(consumerOf(c.self()), "setProperties", "(Ljava/lang/Object;)V", c.ref_arg(0));
              })
      .method("setColorModel", kModelSig,
              [](vm::Call &c) { vm::call(consumerOf(c.self()), "setColorModel", kModelSig, c.ref_arg(0)); })
      .method("setHints", "(I)V",
              [](vm::Call &c) { vm::call(consumerOf(c.self()), "setHints", "(I)V", c.int_arg(0)); })
      .method("imageComplete", "(I)V",
              [](vm::Call &c) { vm::call(consumerOf(c.self()), "imageComplete", "(I)V", c.int_arg(0)); });
}

// Unpacks the eight setPixels arguments once for both the byte and the int form. The signature
// travels along because the transform sees the pixels only as an HObject and needs it to know the
// element type or to call the consumer in the same form.
template <class F>
void forwardPixels(vm::Call &c, const char *sig, F &&transform) {
  transform(c.self(), consumerOf(c.self()), c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3),
            c.ref_arg(4), c.ref_arg(5), c.int_arg(6), c.int_arg(7), sig);
}

// CropImageFilter: only the crop rectangle, moved to the origin.
void cropPixels(HObject *self, HObject *ic, int32_t x, int32_t y, int32_t w, int32_t h, HObject *model,
                HObject *pixels, int32_t off, int32_t scan, const char *sig) {
  // Worked out in 64 bits, so that sums such as x + w or cropX + cropW cannot wrap around near the
  // int limits.
  const int64_t cx = vm::get_int(self, "cropX"), cy = vm::get_int(self, "cropY");
  // Intersects the block with the crop; x2 and y2 are exclusive. With crop 10,20 of size 30x40 and
  // a block at 0,16 of size 64x8, x runs from 10 to 40 and y from 20 to 24, so the consumer gets a
  // 30x4 block at 0,0.
  const int64_t x1 = std::max<int64_t>(x, cx), y1 = std::max<int64_t>(y, cy);
  const int64_t x2 = std::min<int64_t>(int64_t{x} + w, cx + vm::get_int(self, "cropW"));
  const int64_t y2 = std::min<int64_t>(int64_t{y} + h, cy + vm::get_int(self, "cropH"));
  // A block that misses the crop, or an empty one, sends nothing.
  if (x1 >= x2 || y1 >= y2) return;
  // No pixels are copied: the consumer gets the same array and scan size, with the offset moved to
  // the first pixel kept. In the example above, with off 0 and scan 64, that is (20 - 16) * 64 +
  // 10 = 266.
  const int64_t start = off + (y1 - y) * scan + (x1 - x);
  // The offset goes on as a Java int, so a block whose start does not fit in one is dropped.
  if (start < INT32_MIN || start > INT32_MAX) return;
  vm::call(ic, "setPixels", sig, static_cast<int32_t>(x1 - cx), static_cast<int32_t>(y1 - cy),
           static_cast<int32_t>(x2 - x1), static_cast<int32_t>(y2 - y1), model, pixels,
           static_cast<int32_t>(start), scan);
}

// RGBImageFilter: every pixel through the model's getRGB and filterRGB,
// sent on as ARGB.
void rgbPixels(HObject *self, HObject *ic, int32_t x, int32_t y, int32_t w, int32_t h, HObject *model,
               HObject *pixels, int32_t off, int32_t scan, const char *sig) {
  if (w <= 0 || h <= 0 || pixels == nullptr || model == nullptr) return;
  // Usually set by setColorModel; made here for a producer that sends pixels without having
  // announced a model.
  HObject *argb = vm::get_ref(self, "rgbModel");
  if (argb == nullptr) {
    argb = makeDirectColorModel(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    vm::set_ref(self, "rgbModel", argb);
  }
  // One row buffer serves the whole block and is overwritten by the next row, so a consumer that
  // wants to keep the pixels must copy them before its setPixels returns.
  HObject *out = vm::new_array(T_INT, w);
  if (out == nullptr) return;
  // Compares pointers, not text: the caller must pass the constant kBytesSig itself, as the
  // registrations below do.
  const bool bytes = sig == kBytesSig;
  const int64_t length = obj_length(pixels);
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      // The index is checked for every pixel, since off and scan come from the producer and may be
      // negative or too large. With off 5 and scan 10, row 2, column 3 is element 28. Rows
      // finished before a bad index have already reached the consumer.
      const int64_t k = off + int64_t{j} * scan + i;
      if (k < 0 || k >= length) {
        vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
        return;
      }
      // A byte pixel is unsigned: 0xFF has to become 255, not -1, before the model looks it up.
      const int32_t v = bytes ? static_cast<uint8_t>(vm::byte_elements(pixels)[static_cast<size_t>(k)])
                              : vm::int_elements(pixels)[static_cast<size_t>(k)];
      const int32_t rgb = vm::call(model, "getRGB", "(I)I", v).as_int();
      if (vm::exception_pending()) return;
      // filterRGB is given the position in the image, not in the block, so a filter that depends
      // on the position gives the same result however the producer divides the image.
      vm::int_elements(out)[static_cast<size_t>(i)] =
          vm::call(self, "filterRGB", "(III)I", x + i, y + j, rgb).as_int();
      if (vm::exception_pending()) return;
    }
    // Each row goes out as a block of height 1, in the int form even when bytes came in, because
    // the converted pixels are ARGB ints.
    vm::call(ic, "setPixels", kIntsSig, x, y + j, w, 1, argb, out, 0, w);
    if (vm::exception_pending()) return;
  }
}

// The plain filter, which changes nothing. It declares the consumer field that consumerOf reads
// for the subclasses too; they replace setPixels and one of the other forwarding methods and
// inherit the rest, getFilterInstance included.
const vm::ClassRegistration imageFilterClass([] {
  return passingFilter("java/awt/image/ImageFilter", "java/awt/image/ImageConsumer")
      .field("consumer", "Ljava/awt/image/ImageConsumer;")
      .method("setPixels", kBytesSig,
              [](vm::Call &c) {
                vm::call(consumerOf(c.self()), "setPixels", kBytesSig, c.int_arg(0), c.int_arg(1),
                         c.int_arg(2), c.int_arg(3), c.ref_arg(4), c.ref_arg(5), c.int_arg(6), c.int_arg(7));
              })
      .method("setPixels", kIntsSig, [](vm::Call &c) {
        vm::call(consumerOf(c.self()), "setPixels", kIntsSig, c.int_arg(0), c.int_arg(1), c.int_arg(2),
                 c.int_arg(3), c.ref_arg(4), c.ref_arg(5), c.int_arg(6), c.int_arg(7));
      });
});

const vm::ClassRegistration cropFilterClass([] {
  return vm::ClassBuilder("java/awt/image/CropImageFilter")
      .extends("java/awt/image/ImageFilter")
      .field("cropX", "I")
      .field("cropY", "I")
      .field("cropW", "I")
      .field("cropH", "I")
      .constructor("(IIII)V",
                   [](vm::Call &c) {
                     vm::set_int(c.self(), "cropX", c.int_arg(0));
                     vm::set_int(c.self(), "cropY", c.int_arg(1));
                     // A negative size becomes 0. The crop is then empty and cropPixels sends no
                     // pixels at all.
                     vm::set_int(c.self(), "cropW", std::max(c.int_arg(2), 0));
                     vm::set_int(c.self(), "cropH", std::max(c.int_arg(3), 0));
                   })
      .method("setDimensions", "(II)V",
              [](vm::Call &c) {
                // The consumer is told the size of the crop, whatever the source's size. Where the
                // crop reaches past the source, no pixels arrive for that part.
                vm::call(consumerOf(c.self()), "setDimensions", "(II)V", vm::get_int(c.self(), "cropW"),
                         vm::get_int(c.self(), "cropH"));
              })
      .method("setPixels", kBytesSig, [](vm::Call &c) { forwardPixels(c, kBytesSig, cropPixels); })
      .method("setPixels", kIntsSig, [](vm::Call &c) { forwardPixels(c, kIntsSig, cropPixels); });
});

// Subclasses supply filterRGB, which rgbPixels calls by name for each pixel; the default returns
// the colour unchanged.
const vm::ClassRegistration rgbFilterClass([] {
  return vm::ClassBuilder("java/awt/image/RGBImageFilter")
      .extends("java/awt/image/ImageFilter")
      .field("rgbModel", "Ljava/awt/image/ColorModel;")
      .method("setColorModel", kModelSig,
              [](vm::Call &c) {
                // The source's model is not passed on, since the pixels leave this filter as ARGB.
                // Keeping the new model in rgbModel lets rgbPixels send the same object that was
                // announced here.
                HObject *argb = makeDirectColorModel(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
                vm::set_ref(c.self(), "rgbModel", argb);
                vm::call(consumerOf(c.self()), "setColorModel", kModelSig, argb);
              })
      .method("filterRGB", "(III)I", [](vm::Call &c) { return c.int_arg(2); })
      .method("setPixels", kBytesSig, [](vm::Call &c) { forwardPixels(c, kBytesSig, rgbPixels); })
      .method("setPixels", kIntsSig, [](vm::Call &c) { forwardPixels(c, kIntsSig, rgbPixels); });
});

// Keeps no list of consumers: addConsumer simply starts production, isConsumer answers false, and
// removing a consumer or asking for a resend does nothing.
const vm::ClassRegistration filteredSourceClass([] {
  return vm::ClassBuilder("java/awt/image/FilteredImageSource")
      .extends("java/awt/image/ImageProducer")
      .field("src", "Ljava/awt/image/ImageProducer;")
      .field("filter", "Ljava/awt/image/ImageFilter;")
      .constructor("(Ljava/awt/image/ImageProducer;Ljava/awt/image/ImageFilter;)V",
                   [](vm::Call &c) {
                     vm::set_ref(c.self(), "src", c.ref_arg(0));
                     vm::set_ref(c.self(), "filter", c.ref_arg(1));
                   })
      .method("startProduction", kConsumerSig,
              [](vm::Call &c) {
                // The filter field serves as a pattern only. Each start gets its own instance
                // bound to the asking consumer, so several consumers can share one source, and
                // that instance is what the original producer sees as its consumer.
                HObject *f =
                    vm::call(vm::get_ref(c.self(), "filter"), "getFilterInstance",
                             "(Ljava/awt/image/ImageConsumer;)Ljava/awt/image/ImageFilter;", c.ref_arg(0))
                        .as_ref();
                if (f != nullptr) vm::call(vm::get_ref(c.self(), "src"), "startProduction", kConsumerSig, f);
              })
      .method("addConsumer", kConsumerSig,
              [](vm::Call &c) { vm::call(c.self(), "startProduction", kConsumerSig, c.ref_arg(0)); })
      .method("isConsumer", "(Ljava/awt/image/ImageConsumer;)Z", [](vm::Call &) { return false; })
      .method("removeConsumer", kConsumerSig, [](vm::Call &) {})
      .method("requestTopDownLeftRightResend", kConsumerSig, [](vm::Call &) {});
});

}  // namespace
