// java.awt.Color: an sRGB colour held as 0xAARRGGBB in `value`; pData is
// the native side's.
#include <cstdint>

#include "kovai/vm.hpp"

namespace {

// Keeps a component within its own byte: 300 becomes 255 and -5 becomes 0, where unclamped values
// would spill into the neighbouring components.
int32_t clampComponent(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// With FF in the top byte the stored int is negative; the getters mask with 0xFF to drop the alpha
// and sign bits that remain after the right shift.
const vm::ClassRegistration colorClass([] {
  return vm::ClassBuilder("java/awt/Color")
      .field("pData", "I")
      .field("value", "I")
      .constructor("(III)V",
                   [](vm::Call &c) {
                     // Alpha is fixed at FF, so (255, 128, 0) gives 0xFFFF8000.
                     const uint32_t rgb = 0xFF000000u |
                                          static_cast<uint32_t>(clampComponent(c.int_arg(0))) << 16 |
                                          static_cast<uint32_t>(clampComponent(c.int_arg(1))) << 8 |
                                          static_cast<uint32_t>(clampComponent(c.int_arg(2)));
                     vm::set_int(c.self(), "value", static_cast<int32_t>(rgb));
                   })
      .constructor("(I)V",
                   [](vm::Call &c) {
                     // The top byte of the argument is overridden: 0x00336699 is stored as
                     // 0xFF336699.
                     vm::set_int(c.self(), "value",
                                 static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(c.int_arg(0))));
                   })
      .method("getRGB", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "value"); })
      .method("getRed", "()I", [](vm::Call &c) { return (vm::get_int(c.self(), "value") >> 16) & 0xFF; })
      .method("getGreen", "()I", [](vm::Call &c) { return (vm::get_int(c.self(), "value") >> 8) & 0xFF; })
      .method("getBlue", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "value") & 0xFF; });
});

}  // namespace
