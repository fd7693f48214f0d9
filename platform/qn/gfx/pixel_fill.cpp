/*
 * Fills runs of 32-bit pels with one value, as a single run, as equal runs in successive rows, or
 * as a list of clipped spans. Each form has a plain and an AVX2 variant built from the same loop
 * template, and a function pointer set during static initialisation picks between them by
 * processor. The public functions at the end call through those pointers.
 */
#include "pixel_fill.h"

#include <algorithm>

#include "rasterizer.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qn::gfx {

namespace {

void fillPlain(uint32_t *p, size_t n, uint32_t v) {
#if defined(__SSE2__)
  fillPixels32Sse2(p, n, v);
#else
  for (size_t i = 0; i < n; ++i) p[i] = v;
#endif
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline void fillAvx2(uint32_t *p, size_t n, uint32_t v) {
  // n >= 8: an unaligned store for the head, aligned ones in between, and an
  // unaligned one ending at the last pel (overlapping is harmless).
  __m256i x = _mm256_set1_epi32(static_cast<int>(v));
  uint32_t *end = p + n;
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), x);
  // The first 32-byte boundary above p, at most eight pels on, so the head store has covered
  // everything before it. An already aligned p gives p + 8.
  auto *q = reinterpret_cast<uint32_t *>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t{31});
  for (; q + 32 <= end; q += 32) {
    _mm256_store_si256(reinterpret_cast<__m256i *>(q), x);
    _mm256_store_si256(reinterpret_cast<__m256i *>(q + 8), x);
    _mm256_store_si256(reinterpret_cast<__m256i *>(q + 16), x);
    _mm256_store_si256(reinterpret_cast<__m256i *>(q + 24), x);
  }
  // For n = 20 with p one pel past a boundary, the head covers pels 0..7, q starts at pel 7, one
  // store here covers 7..14, and the tail covers 12..19.
  for (; q + 8 <= end; q += 8) _mm256_store_si256(reinterpret_cast<__m256i *>(q), x);
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(end - 8), x);
}
#endif

using FillFn = void (*)(uint32_t *, size_t, uint32_t);

// Fill is a template argument rather than a pointer, so the call is direct and can be inlined.
// Forced inlining puts the loop into its caller, where the AVX2 target applies.
template <void (*Fill)(uint32_t *, size_t, uint32_t)>
[[gnu::always_inline]] inline void spansLoop(uint8_t *data, size_t stride, const Rect &clip, int32_t dx,
                                             int32_t dy, std::span<const Span> spans, uint32_t v) {
  for (const Span &s : spans) {
    if (s.y < clip.y0 || s.y >= clip.y1) continue;
    // Clip and span are compared before dx and dy are added, so both are in the same coordinates.
    // A span 5..40 under a clip 10..30 leaves 10..30, 20 pels; an empty or fully clipped one gives
    // a >= b and is skipped.
    int32_t a = std::max(s.x0, clip.x0), b = std::min(s.x1, clip.x1);
    if (a >= b) continue;
    uint32_t *p = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(s.y + dy) * stride) + (a + dx);
    auto n = static_cast<size_t>(b - a);
    // Short runs are stored pel by pel, which also keeps Fill above the eight pels that fillAvx2
    // needs.
    if (n < 16) {
      for (size_t i = 0; i < n; ++i) p[i] = v;
    } else {
      Fill(p, n, v);
    }
  }
}

using FillSpansFn = void (*)(uint8_t *, size_t, const Rect &, int32_t, int32_t, std::span<const Span>,
                             uint32_t);

void fillSpansPlain(uint8_t *data, size_t stride, const Rect &clip, int32_t dx, int32_t dy,
                    std::span<const Span> spans, uint32_t v) {
  spansLoop<fillPlain>(data, stride, clip, dx, dy, spans, v);
}

#if defined(__x86_64__)
// The fill inlined into the loop: no call per span.
__attribute__((target("avx2"))) void fillSpansAvx2(uint8_t *data, size_t stride, const Rect &clip, int32_t dx,
                                                   int32_t dy, std::span<const Span> spans, uint32_t v) {
  spansLoop<fillAvx2>(data, stride, clip, dx, dy, spans, v);
}
#endif

// Unlike spansLoop this has no branch for short rows: n goes straight to Fill, so the caller must
// keep to the minimum of 16. The stride is signed, so rows may also run towards lower addresses.
template <void (*Fill)(uint32_t *, size_t, uint32_t)>
[[gnu::always_inline]] inline void rowsLoop(uint8_t *row, ptrdiff_t stride, int32_t rows, size_t n,
                                            uint32_t v) {
  for (int32_t k = 0; k < rows; ++k, row += stride) Fill(reinterpret_cast<uint32_t *>(row), n, v);
}

using FillRowsFn = void (*)(uint8_t *, ptrdiff_t, int32_t, size_t, uint32_t);

void fillRowsPlain(uint8_t *row, ptrdiff_t stride, int32_t rows, size_t n, uint32_t v) {
  rowsLoop<fillPlain>(row, stride, rows, n, v);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void fillRowsAvx2(uint8_t *row, ptrdiff_t stride, int32_t rows, size_t n,
                                                  uint32_t v) {
  rowsLoop<fillAvx2>(row, stride, rows, n, v);
}
#endif

FillRowsFn chooseFillRows() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return fillRowsAvx2;
#endif
  return fillRowsPlain;
}

FillSpansFn chooseFillSpans() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return fillSpansAvx2;
#endif
  return fillSpansPlain;
}

FillFn chooseFill() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return fillAvx2;
#endif
  return fillPlain;
}

// Chosen while the library loads, so a fill needs no guard; a fill during
// static initialisation, before that, chooses for itself.
const FillFn gFill = chooseFill();
const FillSpansFn gFillSpans = chooseFillSpans();
const FillRowsFn gFillRows = chooseFillRows();

}  // namespace

// The pointer is zero until its dynamic initialiser has run, which is what the null test detects.
// The length is passed on unchecked; fillPixels32 sends only runs of 16 pels or more here.
void fillPixels32Wide(uint32_t *p, size_t n, uint32_t v) {
  FillFn fill = gFill;
  if (!fill) fill = chooseFill();
  fill(p, n, v);
}

void fillRows32Wide(uint8_t *row, ptrdiff_t stride, int32_t rows, size_t n, uint32_t v) {
  FillRowsFn fill = gFillRows;
  if (!fill) fill = chooseFillRows();
  fill(row, stride, rows, n, v);
}

void fillSpans32(uint8_t *data, size_t stride, const Rect &clip, int32_t dx, int32_t dy,
                 std::span<const Span> spans, uint32_t v) {
  FillSpansFn fill = gFillSpans;
  if (!fill) fill = chooseFillSpans();
  fill(data, stride, clip, dx, dy, spans, v);
}

}  // namespace qn::gfx
