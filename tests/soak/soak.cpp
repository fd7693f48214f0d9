// A long run in one process: components made, shown, drawn on and disposed
// (canvases every round, a frame with a canvas every tenth), then GIF files
// decoded through the Java decoder. Afterwards the native side must be back
// where it started: the library's live blocks (records, texts, buffers) and
// the window system's windows; and the last thousand rounds must be no
// slower than the first thousand beyond noise (twice). The Java heap is the
// VM's and grows by design; the process's resident size is reported beside.
//
//   soak [COMPONENTS] [GIFS]      (defaults: 100000 10000)
//
// Exit status 0 when everything came back, 1 otherwise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "facade/awt.hpp"
#include "gif_fixtures.hpp"
#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"
#include "qn/qn_test.h"
#include "velk/awt/image/GifImageDecoder.hpp"
#include "velk/awt_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Counts {
  unsigned long liveBlocks;
  size_t windows;
  long residentKb;
};

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

Counts counts() { return {awtAllocLive(), qn::test::live_window_count(), residentKb()}; }

// One round; false when the program saw an error in it.
bool oneRound(awt::Desktop &desktop, int round) {
  awt::Canvas c;
  c.reshape({40 + round % 200, 40 + round % 150, 120, 90});
  c.on_paint([](awt::Graphics &g) { g.fill_rect({0, 0, 40, 30}); });
  desktop.add(c);
  if (awt::Graphics g = c.graphics()) {
    g.draw_line(0, 0, 100, 80);
    g.draw_string("soak", 10, 40);
  }
  if (round % 10 == 0) {
    awt::Frame frame("Soak");
    awt::Canvas inside;
    frame.add(inside, awt::Border::Center);
    frame.reshape({300, 200, 200, 150});
    (void)frame.show();
    frame.dispose();
  }
  const bool idle = awt::Toolkit::sync();
  desktop.remove(c);
  return awt::Toolkit::sync() && idle && !awt::take_error();
}

struct Rows : velk_gif::GifConsumer {
  bool row(const velk_gif::GifImage &, int, std::span<const uint8_t>) override { return true; }
};

double msPerRound(Clock::duration d, int rounds) {
  return std::chrono::duration<double, std::milli>(d).count() / rounds;
}

int run(int components, int gifs) {
  qn::clock::set_manual(100000);
  if (!awt::Toolkit::start()) {
    std::fprintf(stderr, "soak: the toolkit did not start\n");
    return 1;
  }
  awt::Desktop desktop;
  if (!desktop.show()) return 1;
  const int window = std::min(1000, std::max(1, components / 10));
  // Warm-up: caches, tables, fonts and the first-use work are made here.
  for (int k = 0; k < 50; ++k) (void)oneRound(desktop, k);
  const Counts start = counts();

  Clock::duration first{}, last{};
  int failedRounds = 0;
  for (int k = 0; k < components; ++k) {
    const auto t0 = Clock::now();
    if (!oneRound(desktop, k)) ++failedRounds;
    const auto t = Clock::now() - t0;
    if (k < window) first += t;
    if (k >= components - window) last += t;
  }
  const Counts afterComponents = counts();

  gif_fixtures::GifSpec recipe;
  recipe.frames.push_back({.image = gif_fixtures::flat(40, 30, 7), .interlaced = true});
  recipe.frames.push_back({.image = gif_fixtures::flat(16, 16, 3)});
  const std::vector<uint8_t> bytes = gif_fixtures::encode(recipe).value();
  Rows rows;
  int decoded = 0;
  for (int k = 0; k < gifs; ++k) {
    HObject *stream = java_io::fromBytes(bytes);
    if (stream == nullptr) break;
    decoded += velk_gif::decodeGif(stream, rows).images;
    java_io::close(stream);
    vm::clear_exception();
  }
  (void)awt::Toolkit::sync();
  const Counts end = counts();

  const double firstMs = msPerRound(first, window), lastMs = msPerRound(last, window);
  std::printf("soak: %d component rounds (%d frames), %d GIF files (%d images)\n", components,
              (components + 9) / 10, gifs, decoded);
  std::printf("soak: live library blocks %lu -> %lu -> %lu, windows %zu -> %zu -> %zu\n", start.liveBlocks,
              afterComponents.liveBlocks, end.liveBlocks, start.windows, afterComponents.windows,
              end.windows);
  std::printf("soak: first %d rounds %.3f ms each, last %d %.3f ms each (ratio %.2f)\n", window, firstMs,
              window, lastMs, lastMs / firstMs);
  std::printf("soak: resident size %ld KiB -> %ld KiB (%.2f KiB per round, the VM keeps its Java objects)\n",
              start.residentKb, end.residentKb,
              static_cast<double>(end.residentKb - start.residentKb) / (components + gifs));
  bool ok = true;
  // More rounds than window ids (65535) only work when ids are reused.
  if (failedRounds != 0) {
    std::fprintf(stderr, "soak: %d rounds saw an error\n", failedRounds);
    ok = false;
  }
  if (end.liveBlocks > start.liveBlocks || end.windows > start.windows) {
    std::fprintf(stderr, "soak: the native side did not come back to its start\n");
    ok = false;
  }
  if (components >= 2 * window && lastMs > 2.0 * firstMs + 0.5) {
    std::fprintf(stderr, "soak: the last rounds are slower than the first\n");
    ok = false;
  }
  if (decoded != 2 * gifs) {
    std::fprintf(stderr, "soak: %d of %d images decoded\n", decoded, 2 * gifs);
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  const int components = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int gifs = argc > 2 ? std::atoi(argv[2]) : 10000;
  if (!vm::start()) return 1;
  vm::exit(run(components, gifs));
}
