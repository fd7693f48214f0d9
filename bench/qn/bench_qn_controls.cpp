// Costs of the controls' text and painting, each beside a peer doing the
// least the same picture needs, so the ratio can be read from one run:
// WinDrawText of a centred line against measuring and drawing it with the
// plain Gpi calls, and a full repaint of a push button against filling its
// face and drawing its label once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "qn/qn_test.h"
#include "ratio_reporter.hpp"

namespace {

constexpr const char *kLine = "The quick brown fox jumps over the lazy dog";
constexpr LONG kCx = 400, kCy = 40;

// A thread's anchor block and queue, with one visible window to draw on.
struct Desk {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  HWND owner = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", SS_BKGNDRECT | WS_VISIBLE, 10, 10, kCx + 20,
                               kCy + 20, 0, HWND_TOP, 0, nullptr, nullptr);
  ~Desk() {
    WinDestroyWindow(owner);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
};

HPS rgbSpace(HWND hwnd) {
  const HPS hps = WinGetPS(hwnd);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  return hps;
}

void Text_WinDrawText(benchmark::State &state) {
  Desk d;
  const HPS hps = rgbSpace(d.owner);
  for (auto _ : state) {
    RECTL r{0, 0, kCx, kCy};
    benchmark::DoNotOptimize(WinDrawText(hps, -1, kLine, &r, 0x000000, 0xFFFFFF, DT_CENTER | DT_VCENTER));
  }
  WinReleasePS(hps);
}

void Text_peer(benchmark::State &state) {
  Desk d;
  const HPS hps = rgbSpace(d.owner);
  const LONG n = static_cast<LONG>(std::char_traits<char>::length(kLine));
  std::vector<POINTL> pos(static_cast<size_t>(n) + 1);
  for (auto _ : state) {
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    GpiQueryCharStringPos(hps, 0, n, const_cast<char *>(kLine), nullptr, pos.data());
    const LONG width = pos[static_cast<size_t>(n)].x - pos[0].x;
    POINTL at{(kCx - width) / 2, (kCy - fm.lMaxAscender - fm.lMaxDescender) / 2 + fm.lMaxDescender};
    RECTL clip{0, 0, kCx, kCy};
    GpiSetColor(hps, 0);
    benchmark::DoNotOptimize(
        GpiCharStringPosAt(hps, &at, &clip, CHS_CLIP, n, const_cast<char *>(kLine), nullptr));
  }
  WinReleasePS(hps);
}

void Button_repaint(benchmark::State &state) {
  Desk d;
  const HWND button = WinCreateWindow(d.owner, WC_BUTTON, "Press me", BS_PUSHBUTTON | WS_VISIBLE, 10, 10, 120,
                                      30, d.owner, HWND_TOP, 1, nullptr, nullptr);
  for (auto _ : state) {
    WinInvalidateRect(button, nullptr, FALSE);
    WinUpdateWindow(button);
  }
}

// The face filled and the label drawn, without the bevels, the outline,
// the window's colours and font and the paint round trip.
void Button_peer(benchmark::State &state) {
  Desk d;
  const HPS hps = rgbSpace(d.owner);
  char label[] = "Press me";
  const LONG n = sizeof label - 1;
  for (auto _ : state) {
    RECTL r{10, 10, 130, 40};
    WinFillRect(hps, &r, 0xC0C0C0);
    POINTL at{40, 20};
    GpiSetColor(hps, 0);
    benchmark::DoNotOptimize(GpiCharStringPosAt(hps, &at, &r, CHS_CLIP, n, label, nullptr));
  }
  WinReleasePS(hps);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Text/ours", Text_WinDrawText)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Text/plain_gpi", Text_peer)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Button/ours", Button_repaint)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Button/plain_gpi", Button_peer)->Unit(benchmark::kMicrosecond);
  bench::RatioReporter reporter("ours",
                                "1: as fast as the plain calls; below 1: the share of their speed reached");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
