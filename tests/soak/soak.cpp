// A long run in one process: components made, shown, drawn on and disposed
// (a canvas and a control of each kind in turn every round, a frame with a
// canvas and a menu bar every tenth), then GIF files decoded through the
// Java decoder. Afterwards the native side must be back where it started:
// the library's live blocks (records, texts, buffers), its window ids, the
// window system's windows, presentation spaces, device contexts, bitmaps
// and regions, and the control program's semaphores; and the last thousand
// rounds must be no slower than the first thousand beyond noise (twice).
// The Java heap is the VM's and grows by design (nothing is collected): its
// growth per round is reported, with the process's resident size.
//
//   soak [COMPONENTS] [GIFS]      (defaults: 100000 10000)
//
// Exit status 0 when everything came back, 1 otherwise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "facade/awt.hpp"
#include "gif_fixtures.hpp"
#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"
#include "oryn/oryn_test.h"
#include "qn/qn_test.h"
#include "velk/awt/image/GifImageDecoder.hpp"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Counts {
  unsigned long liveBlocks;
  size_t ids;
  size_t windows;
  qn::test::GraphicsCounts graphics;
  size_t semaphores;
  vm::HeapStats javaHeap;
  long residentKb;

  // The native counts, which must come back.
  std::vector<size_t> native() const {
    return {liveBlocks,
            ids,
            windows,
            graphics.presentation_spaces,
            graphics.device_contexts,
            graphics.bitmaps,
            graphics.regions,
            semaphores};
  }
};
constexpr const char *kNativeNames[] = {"library blocks",  "window ids", "windows", "presentation spaces",
                                        "device contexts", "bitmaps",    "regions", "semaphores"};

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

size_t idsInUse() {
  size_t n = 0;
  for (const IDType *p = idList; p != nullptr; p = p->next) ++n;
  return n;
}

Counts counts() {
  return {awtAllocLive(),
          idsInUse(),
          qn::test::live_window_count(),
          qn::test::live_graphics_counts(),
          oryn::test::live_semaphores(),
          vm::heap_stats(),
          residentKb()};
}

// A control of one of the kinds in turn.
awt::Component makeControl(int round) {
  switch (round % 7) {
    case 0:
      return awt::Button("soak");
    case 1:
      return awt::Checkbox("soak", round % 2 == 0);
    case 2:
      return awt::Label("soak");
    case 3: {
      awt::List list(3);
      for (const char *item : {"one", "two", "three", "four"}) list.add(item);
      list.select(round % 4);
      return list;
    }
    case 4:
      return awt::TextField("soak");
    case 5: {
      awt::Choice choice;
      for (const char *item : {"one", "two"}) choice.add(item);
      return choice;
    }
    default:
      return awt::Scrollbar(awt::Orientation::Horizontal, round % 50, 10, 0, 100);
  }
}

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
  awt::Component control = makeControl(round);
  control.reshape({400 + round % 100, 300, 120, 60});
  desktop.add(control);
  if (round % 10 == 0) {
    awt::Frame frame("Soak");
    awt::Canvas inside;
    frame.add(inside, awt::Border::Center);
    awt::MenuBar bar;
    awt::Menu menu("File");
    (void)menu.add(awt::MenuItem("Open"));
    (void)menu.add(awt::CheckboxMenuItem("Wrap"));
    (void)bar.add(menu);
    frame.set_menu_bar(&bar);
    frame.reshape({300, 200, 200, 150});
    (void)frame.show();
    frame.dispose();
  }
  const bool idle = awt::Toolkit::sync();
  desktop.remove(control);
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
  std::printf(
      "soak: %d component rounds (%d canvases and controls, %d frames with menu bars), %d GIF files "
      "(%d images)\n",
      components, 2 * components, (components + 9) / 10, gifs, decoded);
  bool ok = true;
  const std::vector<size_t> before = start.native(), between = afterComponents.native(), after = end.native();
  for (size_t k = 0; k < before.size(); ++k) {
    std::printf("soak: %s %zu -> %zu -> %zu\n", kNativeNames[k], before[k], between[k], after[k]);
    if (after[k] > before[k]) {
      std::fprintf(stderr, "soak: the %s did not come back to their start\n", kNativeNames[k]);
      ok = false;
    }
  }
  std::printf("soak: first %d rounds %.3f ms each, last %d %.3f ms each (ratio %.2f)\n", window, firstMs,
              window, lastMs, lastMs / firstMs);
  const double rounds = static_cast<double>(components + gifs);
  // The Java heap's growth, per component round and per GIF file.
  auto perRound = [](const vm::HeapStats &from, const vm::HeapStats &to, int n) {
    std::printf("%.1f objects, %.2f KiB", n > 0 ? static_cast<double>(to.objects - from.objects) / n : 0.0,
                n > 0 ? static_cast<double>(to.bytes - from.bytes) / 1024 / n : 0.0);
  };
  std::printf("soak: Java heap %zu -> %zu objects (nothing is collected): per component round ",
              start.javaHeap.objects, end.javaHeap.objects);
  perRound(start.javaHeap, afterComponents.javaHeap, components);
  std::printf(", per GIF file ");
  perRound(afterComponents.javaHeap, end.javaHeap, gifs);
  std::printf("\n");
  std::printf("soak: resident size %ld KiB -> %ld KiB (%.2f KiB per round)\n", start.residentKb,
              end.residentKb, static_cast<double>(end.residentKb - start.residentKb) / rounds);
  // More rounds than window ids (65535) only work when ids are reused.
  if (failedRounds != 0) {
    std::fprintf(stderr, "soak: %d rounds saw an error\n", failedRounds);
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
