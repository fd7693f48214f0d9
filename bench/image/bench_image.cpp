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
//   DrawImage_ours / _limit     drawImage of a 640 x 480 image to a window against
//                               a plain copy of as many 32-bit rows; the time of
//                               drawing a 1 x 1 image (a draw's fixed cost) is printed
//   Dither_imagemagick          MagickWand's Floyd-Steinberg remap onto the same palette
//   Dither_pnmremap             netpbm's pnmremap -fs (a program, on a 512 x 512 image)
//
// Each prints its rate, and the ratios (peer time over ours, of the median
// rates of the repetitions) come last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <wand/MagickWand.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>

#include "facade/awt.hpp"
#include "java/awt/image/ImageModels.hpp"
#include "java/awt/image/IndexColorModel.hpp"
#include "kovai/vm.hpp"
#include "velk/awt_image.h"
#include "velk/awt_requests.h"

namespace {

constexpr int kW = 640, kH = 480;

// Megapixels per second of each run, with its iteration count, by benchmark
// name. Google Benchmark first runs a benchmark with growing counts to find
// how many iterations to time; the repetitions are the runs of the largest.
std::map<std::string, std::vector<std::pair<int64_t, double>>> rateRuns;

void keepRate(const std::string &name, int64_t iterations, double pixels, double seconds) {
  if (seconds > 0)
    rateRuns[name].emplace_back(iterations, static_cast<double>(iterations) * pixels / seconds / 1e6);
}

// The median rate of a benchmark's repetitions, 0 when it did not run.
double rate(const std::string &name) {
  auto it = rateRuns.find(name);
  if (it == rateRuns.end() || it->second.empty()) return 0;
  int64_t most = 0;
  for (const auto &[iterations, r] : it->second) most = std::max(most, iterations);
  std::vector<double> runs;
  for (const auto &[iterations, r] : it->second)
    if (iterations == most) runs.push_back(r);
  std::nth_element(runs.begin(), runs.begin() + static_cast<ptrdiff_t>(runs.size() / 2), runs.end());
  return runs[runs.size() / 2];
}

double drawOnePelMicroseconds = 0;  // drawImage of a 1 x 1 image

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
  keepRate(name, state.iterations(), static_cast<double>(pixels), seconds);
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

// drawImage of a 640 x 480 image to a window, against a plain copy of as
// many 32-bit rows.
void DrawImage_ours(benchmark::State &state) {
  if (!awt::Toolkit::start()) {
    state.SkipWithError("no toolkit");
    return;
  }
  static awt::Frame *frame = new awt::Frame("drawImage");
  static awt::Canvas *canvas = new awt::Canvas;
  frame->add(*canvas, awt::Border::Center);
  frame->resize(kW + 40, kH + 60);
  if (!frame->show() || !awt::Toolkit::sync()) {
    state.SkipWithError("no window");
    return;
  }
  std::vector<uint32_t> pixels(kW * kH);
  for (int i = 0; i < kW * kH; ++i)
    pixels[static_cast<size_t>(i)] = 0xFF000000u | photo(i % kW, i / kW, kW, kH);
  awt::Image img = awt::Image::from_argb(kW, kH, pixels);
  awt::MediaTracker tracker(*canvas);
  tracker.add(img);
  if (!tracker.wait_for_all()) {
    state.SkipWithError("image not loaded");
    return;
  }
  awt::Graphics g = canvas->graphics();
  measure(state, "DrawImage_ours", kW * kH, [&] { g.draw_image(img, 0, 0); });
  // The fixed cost of a draw, whatever its size: a 1 x 1 image.
  awt::Image pel = awt::Image::from_argb(1, 1, std::vector<uint32_t>{0xFF000000u});
  tracker.add(pel);
  if (!tracker.wait_for_all()) return;
  constexpr int kDraws = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kDraws; ++i) g.draw_image(pel, 0, 0);
  drawOnePelMicroseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / kDraws;
}

void DrawImage_limit(benchmark::State &state) {
  std::vector<uint32_t> src(kW * kH, 0x123456), dst(kW * kH);
  measure(state, "DrawImage_limit", kW * kH, [&] {
    for (int y = 0; y < kH; ++y)
      std::memcpy(dst.data() + static_cast<size_t>(kH - 1 - y) * kW, src.data() + static_cast<size_t>(y) * kW,
                  kW * sizeof(uint32_t));
    benchmark::DoNotOptimize(dst.data());
  });
}

// The 256 colours of the 8-bit images' table, as RGB bytes.
std::vector<uint8_t> paletteBytes() {
  std::vector<uint8_t> out;
  const RGB2 *table =
      reinterpret_cast<const RGB2 *>(reinterpret_cast<const BYTE *>(gpBitmapInfo) + gpBitmapInfo->cbFix);
  for (int i = 0; i < 256; ++i) out.insert(out.end(), {table[i].bRed, table[i].bGreen, table[i].bBlue});
  return out;
}

std::vector<uint8_t> photoBytes(int w, int h) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = photo(x, y, w, h);
      out.insert(out.end(),
                 {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
  return out;
}

// ImageMagick's own Floyd-Steinberg remap onto the same palette, in
// process through MagickWand; each run remaps a fresh copy of the image.
void Dither_imagemagick(benchmark::State &state) {
  MagickWand *source = NewMagickWand(), *palette = NewMagickWand();
  const std::vector<uint8_t> pixels = photoBytes(kDither, kDither), colours = paletteBytes();
  MagickConstituteImage(source, kDither, kDither, "RGB", CharPixel, pixels.data());
  MagickConstituteImage(palette, 256, 1, "RGB", CharPixel, colours.data());
  double seconds = 0;
  for (auto _ : state) {
    MagickWand *copy = CloneMagickWand(source);
    const auto t0 = std::chrono::steady_clock::now();
    MagickRemapImage(copy, palette, FloydSteinbergDitherMethod);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    DestroyMagickWand(copy);
  }
  state.SetItemsProcessed(state.iterations() * kDither * kDither);
  keepRate("Dither_imagemagick", state.iterations(), double{kDither} * kDither, seconds);
  DestroyMagickWand(source);
  DestroyMagickWand(palette);
}

// netpbm's pnmremap -fs onto the same palette, as a program on PPM files,
// on a 512 x 512 image (it is slow).
void Dither_pnmremap(benchmark::State &state) {
  constexpr int kSide = 512;
  const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          "/bench_image_" + std::to_string(getpid());
  std::system(("mkdir -p " + dir).c_str());
  auto writePpm = [](const std::string &path, int w, int h, const std::vector<uint8_t> &rgb) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    f.write(reinterpret_cast<const char *>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  };
  writePpm(dir + "/in.ppm", kSide, kSide, photoBytes(kSide, kSide));
  writePpm(dir + "/map.ppm", 256, 1, paletteBytes());
  const std::string command =
      "pnmremap -fs -mapfile=" + dir + "/map.ppm " + dir + "/in.ppm > " + dir + "/out.ppm 2>/dev/null";
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("pnmremap failed");
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  keepRate("Dither_pnmremap", state.iterations(), double{kSide} * kSide, seconds);
  std::system(("rm -rf " + dir).c_str());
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
  benchmark::RegisterBenchmark("DrawImage_ours", DrawImage_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DrawImage_limit", DrawImage_limit)->Unit(benchmark::kMillisecond);
  if (screenDepth <= 8) {
    // One thread each: the conversion runs on one.
    setenv("MAGICK_THREAD_LIMIT", "1", 1);
    MagickWandGenesis();
    benchmark::RegisterBenchmark("Dither_ours", Dither_ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Dither_limit", Dither_limit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Dither_imagemagick", Dither_imagemagick)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Dither_pnmremap", Dither_pnmremap)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  benchmark::RunSpecifiedBenchmarks();
  // Rates in Mpx/s, and how many times the peer's rate ours reaches
  // (peer time over ours).
  const std::pair<const char *, const char *> pairs[] = {
      {"IndexToRgb_ours", "IndexToRgb_limit"}, {"DirectToRgb_ours", "DirectToRgb_limit"},
      {"DrawImage_ours", "DrawImage_limit"},   {"Dither_ours", "Dither_limit"},
      {"Dither_ours", "Dither_imagemagick"},   {"Dither_ours", "Dither_pnmremap"}};
  for (const auto &[ours, peer] : pairs)
    if (rate(ours) > 0 && rate(peer) > 0)
      std::printf("%-20s %8.1f Mpx/s   %-20s %8.1f Mpx/s   ratio (peer time / ours) %.2f\n", ours, rate(ours),
                  peer, rate(peer), rate(ours) / rate(peer));
  if (drawOnePelMicroseconds > 0 && rate("DrawImage_limit") > 0)
    std::printf(
        "DrawImage of 1 x 1: %.1f us a draw (the request and its answer); the limit's copy of "
        "640 x 480: %.1f us\n",
        drawOnePelMicroseconds, kW * kH / rate("DrawImage_limit"));
  std::fflush(stdout);
  vm::exit(0);
}
