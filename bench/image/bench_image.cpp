// The pixel conversion of images, through the setBytePixels/setIntPixels
// requests as the server thread runs them, against plain loops written
// here that do the least the same result needs (the limits):
//
//   IndexToRgb_ours / _limit    8-bit IndexColorModel pixels onto a 24-bit display
//                               against a palette lookup loop into bottom-up BGR rows
//   DirectToRgb_ours / _limit   int DirectColorModel pixels against a plain copy loop
//   Dither_ours / _limit        (8-bit display only) Floyd-Steinberg onto the palette
//                               against a loop that only looks each pixel up in the cube
//
// Each prints its rate, and the ratios (limit over ours) come last.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "java/awt/image/ImageModels.hpp"
#include "java/awt/image/IndexColorModel.hpp"
#include "kovai/vm.hpp"
#include "velk/awt_image.h"
#include "velk/awt_requests.h"

namespace {

constexpr int kW = 640, kH = 480;

std::map<std::string, double> rates;  // megapixels per second, by benchmark name

// Runs body once per iteration and keeps the rate.
template <class F>
void measure(benchmark::State &state, const char *name, int64_t pixels, F &&body) {
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  if (seconds > 0)
    rates[name] = static_cast<double>(state.iterations()) * static_cast<double>(pixels) / seconds / 1e6;
}

HObject *representation(int w, int h, int hints) {
  HObject *rep = vm::new_object("velk/awt/image/ImageRepresentation");
  for (const char *f : {"srcW", "width"}) vm::set_int(rep, f, w);
  for (const char *f : {"srcH", "height"}) vm::set_int(rep, f, h);
  vm::set_int(rep, "hints", hints);
  vm::set_int(rep, "availinfo", 3);
  return rep;
}

// A photograph-like image: smooth gradients with some texture.
uint32_t photo(int x, int y, int w, int h) {
  const uint32_t r = static_cast<uint32_t>(x * 255 / w), g = static_cast<uint32_t>(y * 255 / h);
  const uint32_t b = static_cast<uint32_t>((x * 7 + y * 13) % 256);
  return r << 16 | g << 8 | b;
}

void IndexToRgb_ours(benchmark::State &state) {
  std::vector<uint32_t> colours(256);
  for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010307u & 0xFFFFFF;
  HObject *model = java_awt_image::makeIndexColorModel(8, colours, -1);
  HObject *pixels = vm::new_array(T_BYTE, kW * kH);
  for (int i = 0; i < kW * kH; ++i)
    vm::byte_elements(pixels)[static_cast<size_t>(i)] = static_cast<int8_t>(i * 31);
  HObject *rep = representation(kW, kH, 0);
  measure(state, "IndexToRgb_ours", kW * kH, [&] {
    Dvelk_awt_image_ImageRepresentation_setBytePixels b{rep, 0, 0, kW, kH, model, pixels, 0, kW, 0, nullptr};
    Ivelk_awt_image_ImageRepresentation_setBytePixels(&b);
    benchmark::DoNotOptimize(b.reply);
  });
}

void IndexToRgb_limit(benchmark::State &state) {
  std::vector<uint32_t> table(256);
  for (uint32_t i = 0; i < 256; ++i) table[i] = i * 0x010307u & 0xFFFFFF;
  std::vector<uint8_t> src(kW * kH), dst(static_cast<size_t>(kH) * ((kW * 3 + 3) & ~3));
  for (int i = 0; i < kW * kH; ++i) src[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 31);
  const size_t scan = (kW * 3 + 3) & ~3;
  measure(state, "IndexToRgb_limit", kW * kH, [&] {
    for (int y = 0; y < kH; ++y) {
      uint8_t *out = dst.data() + static_cast<size_t>(kH - 1 - y) * scan;
      const uint8_t *in = src.data() + static_cast<size_t>(y) * kW;
      for (int x = 0; x < kW; ++x, out += 3) {
        const uint32_t c = table[in[x]];
        out[0] = static_cast<uint8_t>(c);
        out[1] = static_cast<uint8_t>(c >> 8);
        out[2] = static_cast<uint8_t>(c >> 16);
      }
    }
    benchmark::DoNotOptimize(dst.data());
  });
}

void DirectToRgb_ours(benchmark::State &state) {
  HObject *model = java::awt::image::makeDirectColorModel(32, 0xFF0000, 0xFF00, 0xFF, 0);
  HObject *pixels = vm::new_array(T_INT, kW * kH);
  for (int i = 0; i < kW * kH; ++i)
    vm::int_elements(pixels)[static_cast<size_t>(i)] = static_cast<int32_t>(photo(i % kW, i / kW, kW, kH));
  HObject *rep = representation(kW, kH, 0);
  measure(state, "DirectToRgb_ours", kW * kH, [&] {
    Dvelk_awt_image_ImageRepresentation_setIntPixels b{rep, 0, 0, kW, kH, model, pixels, 0, kW, 0, nullptr};
    Ivelk_awt_image_ImageRepresentation_setIntPixels(&b);
    benchmark::DoNotOptimize(b.reply);
  });
}

void DirectToRgb_limit(benchmark::State &state) {
  std::vector<uint32_t> src(kW * kH);
  for (int i = 0; i < kW * kH; ++i) src[static_cast<size_t>(i)] = photo(i % kW, i / kW, kW, kH);
  const size_t scan = (kW * 3 + 3) & ~3;
  std::vector<uint8_t> dst(static_cast<size_t>(kH) * scan);
  measure(state, "DirectToRgb_limit", kW * kH, [&] {
    for (int y = 0; y < kH; ++y) {
      uint8_t *out = dst.data() + static_cast<size_t>(kH - 1 - y) * scan;
      const uint32_t *in = src.data() + static_cast<size_t>(y) * kW;
      for (int x = 0; x < kW; ++x, out += 3) {
        out[0] = static_cast<uint8_t>(in[x]);
        out[1] = static_cast<uint8_t>(in[x] >> 8);
        out[2] = static_cast<uint8_t>(in[x] >> 16);
      }
    }
    benchmark::DoNotOptimize(dst.data());
  });
}

constexpr int kDither = 2048;

void Dither_ours(benchmark::State &state) {
  HObject *model = java::awt::image::makeDirectColorModel(32, 0xFF0000, 0xFF00, 0xFF, 0);
  HObject *pixels = vm::new_array(T_INT, kDither * kDither);
  for (int i = 0; i < kDither * kDither; ++i)
    vm::int_elements(pixels)[static_cast<size_t>(i)] =
        static_cast<int32_t>(photo(i % kDither, i / kDither, kDither, kDither));
  HObject *rep = representation(kDither, kDither, 2);  // top-down: dithered
  measure(state, "Dither_ours", int64_t{kDither} * kDither, [&] {
    Dvelk_awt_image_ImageRepresentation_setIntPixels b{rep,    0, 0,       kDither, kDither, model,
                                                       pixels, 0, kDither, 0,       nullptr};
    Ivelk_awt_image_ImageRepresentation_setIntPixels(&b);
    benchmark::DoNotOptimize(b.reply);
  });
}

void Dither_limit(benchmark::State &state) {
  std::vector<uint32_t> src(static_cast<size_t>(kDither) * kDither);
  for (size_t i = 0; i < src.size(); ++i)
    src[i] = photo(static_cast<int>(i % kDither), static_cast<int>(i / kDither), kDither, kDither);
  std::vector<uint8_t> dst(src.size());
  measure(state, "Dither_limit", int64_t{kDither} * kDither, [&] {
    for (size_t i = 0; i < src.size(); ++i) {
      const uint32_t c = src[i];
      dst[i] = colourCube[((c >> 16 & 255) * 12 + 120) / 255 * 105 + ((c >> 8 & 255) * 14 + 126) / 255 * 7 +
                          ((c & 255) * 6 + 126) / 255];
    }
    benchmark::DoNotOptimize(dst.data());
  });
}

}  // namespace

int main(int argc, char **argv) {
  if (!vm::start()) return 1;
  // The palette set-up, made before the first image as the first image makes it.
  AwtImage *probe = Construct();
  if (probe != nullptr) Destruct(probe);
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("IndexToRgb_ours", IndexToRgb_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("IndexToRgb_limit", IndexToRgb_limit)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DirectToRgb_ours", DirectToRgb_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DirectToRgb_limit", DirectToRgb_limit)->Unit(benchmark::kMillisecond);
  if (screenDepth <= 8) {
    benchmark::RegisterBenchmark("Dither_ours", Dither_ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Dither_limit", Dither_limit)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  for (const char *m : {"IndexToRgb", "DirectToRgb", "Dither"}) {
    const std::string ours = std::string(m) + "_ours", limit = std::string(m) + "_limit";
    if (rates.count(ours) && rates.count(limit))
      std::printf("%s: ours %.1f Mpx/s, limit %.1f Mpx/s, limit/ours %.2f\n", m, rates[ours], rates[limit],
                  rates[limit] / rates[ours]);
  }
  std::fflush(stdout);
  vm::exit(0);
}
