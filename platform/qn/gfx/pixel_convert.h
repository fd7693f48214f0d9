// Rows of device-independent 24-bit bits (blue, green, red) turned into
// 32-bit true-colour pels (0x00RRGGBB) or 16-bit ones (5, 6 and 5 bits of
// red, green and blue): the innermost loop of drawing an image. Reads 16 or
// 32 bytes at a time where the processor allows it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qn::gfx {

// The pel of the three bytes at bgr, one at a time.
inline uint32_t pelFromBgr(const uint8_t *bgr) {
  return uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0];
}

inline void bgrToPixels32Plain(const uint8_t *bgr, uint32_t *out, size_t n) {
  for (size_t i = 0; i < n; ++i, bgr += 3) out[i] = pelFromBgr(bgr);
}

// n pels from the 3 * n bytes at bgr, with the widest loads the processor
// has (chosen once, at first use). Reads no byte past the 3 * n.
void bgrToPixels32(const uint8_t *bgr, uint32_t *out, size_t n);

inline uint16_t pel16FromBgr(const uint8_t *bgr) {
  return static_cast<uint16_t>((bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | bgr[0] >> 3);
}

inline void bgrToPixels16Plain(const uint8_t *bgr, uint16_t *out, size_t n) {
  for (size_t i = 0; i < n; ++i, bgr += 3) out[i] = pel16FromBgr(bgr);
}

// The same onto 16-bit pels.
void bgrToPixels16(const uint8_t *bgr, uint16_t *out, size_t n);

}  // namespace qn::gfx
