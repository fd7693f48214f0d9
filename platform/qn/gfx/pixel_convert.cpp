#include "pixel_convert.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qn::gfx {

namespace {

#if defined(__x86_64__)
// Within 16 bytes: the four 3-byte pels of bytes 0..11, each widened to 4
// bytes with a zero on top (index 0x80 makes a zero byte).
#define QN_BGR_LANE 0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128

__attribute__((target("ssse3"))) void convertSsse3(const uint8_t *bgr, uint32_t *out, size_t n) {
  const __m128i spread = _mm_setr_epi8(QN_BGR_LANE);
  size_t i = 0;
  // Each step loads 16 bytes and uses 12: it stops while 16 remain.
  for (; i + 6 <= n; i += 4)
    _mm_storeu_si128(
        reinterpret_cast<__m128i *>(out + i),
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bgr + 3 * i)), spread));
  bgrToPixels32Plain(bgr + 3 * i, out + i, n - i);
}

// Eight pels from the 24 bytes at bgr: bytes 0..11 to the low lane and
// 12..23 to the high one, then each lane as above. Loads 32 bytes.
__attribute__((target("avx2"))) inline __m256i loadEightAvx2(const uint8_t *bgr) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  const __m256i spread = _mm256_setr_epi8(QN_BGR_LANE, QN_BGR_LANE);
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bgr));
  return _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(v, lanes), spread);
}

__attribute__((target("avx2"))) inline void eightAvx2(const uint8_t *bgr, uint32_t *out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), loadEightAvx2(bgr));
}

// Eight 16-bit pels: the 32-bit ones, each component cut to its bits and
// moved into place, then packed (packing works within each 128-bit lane,
// so the two quarters holding the pels are brought together).
__attribute__((target("avx2"))) void convert16Avx2(const uint8_t *bgr, uint16_t *out, size_t n) {
  const __m256i red = _mm256_set1_epi32(0xF800), green = _mm256_set1_epi32(0x07E0),
                blue = _mm256_set1_epi32(0x001F);
  size_t i = 0;
  for (; i + 11 <= n; i += 8) {
    const __m256i v = loadEightAvx2(bgr + 3 * i);
    const __m256i p = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), red),
                                                      _mm256_and_si256(_mm256_srli_epi32(v, 5), green)),
                                      _mm256_and_si256(_mm256_srli_epi32(v, 3), blue));
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(p, p), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm256_castsi256_si128(packed));
  }
  bgrToPixels16Plain(bgr + 3 * i, out + i, n - i);
}

__attribute__((target("avx2"))) void convertAvx2(const uint8_t *bgr, uint32_t *out, size_t n) {
  size_t i = 0;
  // Each step of eight uses 24 of the 32 bytes it loads: it stops while 32
  // remain.
  for (; i + 19 <= n; i += 16) {
    eightAvx2(bgr + 3 * i, out + i);
    eightAvx2(bgr + 3 * (i + 8), out + i + 8);
  }
  for (; i + 11 <= n; i += 8) eightAvx2(bgr + 3 * i, out + i);
  convertSsse3(bgr + 3 * i, out + i, n - i);
}
#undef QN_BGR_LANE
#endif

using ConvertFn = void (*)(const uint8_t *, uint32_t *, size_t);

ConvertFn chooseConvert() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return convertAvx2;
  if (__builtin_cpu_supports("ssse3")) return convertSsse3;
#endif
  return bgrToPixels32Plain;
}

// Chosen while the library loads; a conversion during static
// initialisation, before that, chooses for itself.
const ConvertFn gConvert = chooseConvert();

using Convert16Fn = void (*)(const uint8_t *, uint16_t *, size_t);

Convert16Fn chooseConvert16() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return convert16Avx2;
#endif
  return bgrToPixels16Plain;
}

const Convert16Fn gConvert16 = chooseConvert16();

}  // namespace

void bgrToPixels32(const uint8_t *bgr, uint32_t *out, size_t n) {
  ConvertFn convert = gConvert;
  if (!convert) convert = chooseConvert();
  convert(bgr, out, n);
}

void bgrToPixels16(const uint8_t *bgr, uint16_t *out, size_t n) {
  Convert16Fn convert = gConvert16;
  if (!convert) convert = chooseConvert16();
  convert(bgr, out, n);
}

}  // namespace qn::gfx
