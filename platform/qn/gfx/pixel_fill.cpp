#include "pixel_fill.h"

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
__attribute__((target("avx2"))) void fillAvx2(uint32_t *p, size_t n, uint32_t v) {
  // n >= 8: an unaligned store for the head, aligned ones in between, and an
  // unaligned one ending at the last pel (overlapping is harmless).
  __m256i x = _mm256_set1_epi32(static_cast<int>(v));
  uint32_t *end = p + n;
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), x);
  auto *q = reinterpret_cast<uint32_t *>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t{31});
  for (; q + 32 <= end; q += 32) {
    _mm256_store_si256(reinterpret_cast<__m256i *>(q), x);
    _mm256_store_si256(reinterpret_cast<__m256i *>(q + 8), x);
    _mm256_store_si256(reinterpret_cast<__m256i *>(q + 16), x);
    _mm256_store_si256(reinterpret_cast<__m256i *>(q + 24), x);
  }
  for (; q + 8 <= end; q += 8) _mm256_store_si256(reinterpret_cast<__m256i *>(q), x);
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(end - 8), x);
}
#endif

using FillFn = void (*)(uint32_t *, size_t, uint32_t);

FillFn chooseFill() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return fillAvx2;
#endif
  return fillPlain;
}

// Chosen while the library loads, so a fill needs no guard; a fill during
// static initialisation, before that, chooses for itself.
const FillFn gFill = chooseFill();

}  // namespace

void fillPixels32Wide(uint32_t *p, size_t n, uint32_t v) {
  FillFn fill = gFill;
  if (!fill) fill = chooseFill();
  fill(p, n, v);
}

}  // namespace qn::gfx
