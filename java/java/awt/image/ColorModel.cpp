// java.awt.image.ColorModel: how a pixel value becomes a colour. Field:
// pixel_bits. getRGB "(I)I" gives 0xAARRGGBB from the component methods,
// which subclasses (IndexColorModel, DirectColorModel) override.
#include <cstdint>

#include "kovai/vm.hpp"

namespace {

const vm::ClassRegistration colorModelClass([] {
  return vm::ClassBuilder("java/awt/image/ColorModel")
      .field("pixel_bits", "I")
      .constructor("(I)V", [](vm::Call &c) { vm::set_int(c.self(), "pixel_bits", c.int_arg(0)); })
      .method("getPixelSize", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "pixel_bits"); })
      .method("getRed", "(I)I", [](vm::Call &) { return 0; })
      .method("getGreen", "(I)I", [](vm::Call &) { return 0; })
      .method("getBlue", "(I)I", [](vm::Call &) { return 0; })
      .method("getAlpha", "(I)I", [](vm::Call &) { return 255; })
      .method("getRGB", "(I)I", [](vm::Call &c) -> int32_t {
        const int32_t pixel = c.int_arg(0);
        uint32_t rgb = 0;
        for (const char *name : {"getAlpha", "getRed", "getGreen", "getBlue"}) {
          const int32_t v = vm::call(c.self(), name, "(I)I", pixel).as_int();
          if (vm::exception_pending()) return 0;
          rgb = rgb << 8 | (static_cast<uint32_t>(v) & 0xFF);
        }
        return static_cast<int32_t>(rgb);
      });
});

}  // namespace
