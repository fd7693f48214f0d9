// Filling runs of pels with one value: the innermost loop of solid fills.
// Stores 16 bytes at a time where the target allows it (the compiler does
// not vectorise std::fill_n at our optimisation level).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "rect.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qn::gfx {

#if defined(__SSE2__)
inline void fillPixels32Sse2(uint32_t *p, size_t n, uint32_t v) {
  while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 15) != 0) {
    *p++ = v;
    --n;
  }
  __m128i x = _mm_set1_epi32(static_cast<int>(v));
  for (; n >= 16; n -= 16, p += 16) {
    _mm_store_si128(reinterpret_cast<__m128i *>(p), x);
    _mm_store_si128(reinterpret_cast<__m128i *>(p + 4), x);
    _mm_store_si128(reinterpret_cast<__m128i *>(p + 8), x);
    _mm_store_si128(reinterpret_cast<__m128i *>(p + 12), x);
  }
  for (; n >= 4; n -= 4, p += 4) _mm_store_si128(reinterpret_cast<__m128i *>(p), x);
  for (size_t i = 0; i < n; ++i) p[i] = v;
}
#endif

// The widest store the processor has (chosen once, at first use).
void fillPixels32Wide(uint32_t *p, size_t n, uint32_t v);
// The same for n >= 16 pels in each of rows rows, stride bytes apart: one
// call for a rectangle, not one a row.
void fillRows32Wide(uint8_t *row, ptrdiff_t stride, int32_t rows, size_t n, uint32_t v);

struct Span;

// Fills spans on a 32-bit surface in one loop with the widest stores: span
// s, cut to clip, covers pels s.x0 + dx .. s.x1 + dx (exclusive) of row
// s.y + dy, which starts at data + row * stride.
void fillSpans32(uint8_t *data, size_t stride, const Rect &clip, int32_t dx, int32_t dy,
                 std::span<const Span> spans, uint32_t v);

inline void fillPixels32(uint32_t *p, size_t n, uint32_t v) {
  if (n < 16) {
    for (size_t i = 0; i < n; ++i) p[i] = v;
    return;
  }
  fillPixels32Wide(p, n, v);
}

// Fills n pels in each of rows rows, stride bytes apart: small rectangles
// choose their stores once for all their rows.
inline void fillRows32(uint8_t *row, ptrdiff_t stride, int32_t rows, size_t n, uint32_t v) {
#if defined(__SSE2__)
  const __m128i x = _mm_set1_epi32(static_cast<int>(v));
  auto at = [](uint8_t *r, size_t i) {
    return reinterpret_cast<__m128i *>(reinterpret_cast<uint32_t *>(r) + i);
  };
  if (n >= 4 && n <= 8) {  // two stores that may overlap
    for (int32_t k = 0; k < rows; ++k, row += stride) {
      _mm_storeu_si128(at(row, 0), x);
      _mm_storeu_si128(at(row, n - 4), x);
    }
    return;
  }
  if (n > 8 && n <= 16) {
    for (int32_t k = 0; k < rows; ++k, row += stride) {
      _mm_storeu_si128(at(row, 0), x);
      _mm_storeu_si128(at(row, 4), x);
      _mm_storeu_si128(at(row, n - 8), x);
      _mm_storeu_si128(at(row, n - 4), x);
    }
    return;
  }
#endif
  if (n >= 16) {
    fillRows32Wide(row, stride, rows, n, v);
    return;
  }
  for (int32_t k = 0; k < rows; ++k, row += stride) fillPixels32(reinterpret_cast<uint32_t *>(row), n, v);
}

inline void fillPixels16(uint16_t *p, size_t n, uint16_t v) {
  while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
    *p++ = v;
    --n;
  }
  fillPixels32(reinterpret_cast<uint32_t *>(p), n / 2, uint32_t{v} << 16 | v);
  if (n & 1) p[n - 1] = v;
}

inline void fillPixels8(uint8_t *p, size_t n, uint8_t v) { std::memset(p, v, n); }

}  // namespace qn::gfx
