// Failure campaigns over the scenarios of a real program: each scenario is
// run with the n-th allocation of the library failing, n = 1, 2, ... until a
// run needs no failure, and then with each Oryn and QN call it makes failed
// once. Every run must end (the named exception or the documented fallback,
// seen through take_error), the system must stay usable after it, and the
// AddressSanitizer build's leak check at exit finds nothing lost.
//
// Each scenario prints its figures: the sites walked, the runs that ended
// with an error the program saw, and those that went on with a fallback.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "awt_support.hpp"
#include "gif_fixtures.hpp"
#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "qn/qn_test.h"
#include "velk/awt/image/GifImageDecoder.hpp"
#include "velk/awt_memory.h"

namespace awt_test {
namespace {

struct Scenario {
  const char *name;
  // Runs the scenario once; `run` differs per call, for scenarios whose
  // values are cached (a font per size).
  std::function<void(awt::Desktop &desktop, int run)> body;
  // Whether a run leaves the library's live blocks as it found them (a font
  // of a new size stays in the font cache for good).
  bool steady = true;
};
void PrintTo(const Scenario &s, std::ostream *os) { *os << s.name; }

// Waits for the system within a scenario. The failure armed for the run may
// hit the wait's own request, so only the end of the run insists on it.
void quiet() { (void)awt::Toolkit::sync(); }

void canvasScenario(awt::Desktop &desktop, int) {
  awt::Canvas c;
  c.reshape({200, 150, 120, 80});
  c.on_paint([](awt::Graphics &g) {
    g.set_color(awt::Color::red);
    g.fill_rect({0, 0, 30, 20});
  });
  desktop.add(c);
  quiet();
  if (awt::Graphics g = c.graphics()) {
    g.set_color(awt::Color::blue);
    g.draw_line(0, 0, 50, 50);
    g.fill_oval({10, 10, 20, 20});
    g.draw_string("fault", 5, 40);
    g.copy_area({0, 0, 20, 20}, 30, 0);
  }
  c.reshape({220, 160, 120, 80});
  c.reshape({220, 160, 160, 100});
  c.repaint();
  quiet();
  desktop.remove(c);
  quiet();
}

void frameScenario(awt::Desktop &, int) {
  awt::Frame frame("Campaign");
  awt::Canvas canvas;
  canvas.on_paint([](awt::Graphics &g) { g.fill_rect({0, 0, 10, 10}); });
  frame.add(canvas, awt::Border::Center);
  frame.reshape({100, 80, 240, 180});
  (void)frame.show();
  quiet();
  frame.reshape({120, 90, 260, 200});
  quiet();
  frame.dispose();
  quiet();
}

void fontScenario(awt::Desktop &, int run) {
  const awt::Font font("TimesRoman", awt::FontStyle::Bold, 9 + run % 60);
  const awt::FontMetrics metrics(font);
  (void)metrics.string_width("Measured text");
  (void)metrics.height();
}

void gifScenario(awt::Desktop &, int) {
  static const std::vector<uint8_t> bytes = [] {
    gif_fixtures::GifSpec s;
    s.frames.push_back({.image = gif_fixtures::flat(12, 9, 5), .interlaced = true});
    s.frames.push_back({.image = gif_fixtures::flat(5, 4, 3)});
    return gif_fixtures::encode(s).value();
  }();
  struct Rows : velk_gif::GifConsumer {
    bool row(const velk_gif::GifImage &, int, std::span<const uint8_t>) override { return true; }
  } rows;
  HObject *stream = java_io::fromBytes(bytes);
  if (stream == nullptr) return;
  (void)velk_gif::decodeGif(stream, rows);
  java_io::close(stream);
}

const Scenario kScenarios[] = {
    {"CanvasShownPaintedMovedResizedRemoved", canvasScenario},
    {"FrameWithACanvasShownMovedResizedDisposed", frameScenario},
    {"FontMadeAndMeasured", fontScenario, false},
    {"GifDecodedThroughTheJavaDecoder", gifScenario},
};

class FaultCampaign : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(up());
    ASSERT_TRUE(desktop.show());
    settle();
  }
  // What the runs left in the library beyond the first run's blocks. Lost
  // blocks are the leak check's (at exit, in the AddressSanitizer build);
  // what stays reachable is reported.
  long blocksStayed() {
    settle();
    return static_cast<long>(awtAllocLive()) - static_cast<long>(baseline_);
  }
  // Ends one run: whatever error it left is the program's to see, and the
  // system must still answer.
  bool finishRun() {
    const bool reported = awt::take_error().has_value() || vm::exception_pending();
    vm::clear_exception();
    EXPECT_TRUE(awt::Toolkit::sync()) << "the system did not become idle after a failed run";
    EXPECT_GT(awt::Toolkit::screen_size().width, 0);
    (void)awt::take_error();
    return reported;
  }
  awt::Desktop desktop;
  unsigned long baseline_ = 0;  // live blocks after the first run
};

TEST_P(FaultCampaign, EveryAllocationFailingInTurn) {
  const Scenario &s = GetParam();
  int run = 0;
  s.body(desktop, run++);  // first use: caches and tables made once
  finishRun();
  baseline_ = awtAllocLive();
  int sites = 0, reported = 0, fallbacks = 0;
  for (unsigned long n = 1;; ++n) {
    const unsigned long before = awtAllocCount();
    awtAllocFailAt(n);
    s.body(desktop, run++);
    const bool failed = awtAllocCount() - before >= n;
    awtAllocFailAt(0);
    const bool sawError = finishRun();
    if (!failed) break;
    ++sites;
    (sawError ? reported : fallbacks) += 1;
    ASSERT_LT(n, 5000u) << "the scenario never stops allocating";
  }
  s.body(desktop, run++);
  EXPECT_FALSE(finishRun()) << "the scenario fails without a fault";
  std::printf(
      "[ campaign ] %s: %d allocation sites, %d ended with an error, %d went on; %ld library blocks stayed\n",
      s.name, sites, reported, fallbacks, blocksStayed());
  RecordProperty("allocation_sites", sites);
  RecordProperty("reported", reported);
  RecordProperty("fallbacks", fallbacks);
}

TEST_P(FaultCampaign, EveryPlatformCallFailingOnce) {
  const Scenario &s = GetParam();
  int run = 0;
  s.body(desktop, run++);
  finishRun();
  baseline_ = awtAllocLive();
  const size_t windows = qn::test::live_window_count();
  oryn::fault::record_calls(true);
  s.body(desktop, run++);
  oryn::fault::record_calls(false);
  finishRun();
  const std::vector<std::string> calls = oryn::fault::recorded_calls();
  int reported = 0, fallbacks = 0;
  for (const std::string &call : calls) {
    std::fprintf(stderr, "[ campaign ] %s: failing %s once\n", s.name, call.c_str());
    oryn::fault::fail_next(call, ERROR_NOT_ENOUGH_MEMORY);
    s.body(desktop, run++);
    oryn::fault::clear();
    (finishRun() ? reported : fallbacks) += 1;
  }
  s.body(desktop, run++);
  EXPECT_FALSE(finishRun()) << "the scenario fails without a fault";
  // A window whose destruction failed stays with its record; a font
  // measured without its device stays in the font cache.
  const long stayed = blocksStayed();
  std::printf(
      "[ campaign ] %s: %zu platform calls failed once, %d ended with an error, %d went on; %ld library "
      "blocks "
      "and %ld windows stayed\n",
      s.name, calls.size(), reported, fallbacks, stayed,
      static_cast<long>(qn::test::live_window_count()) - static_cast<long>(windows));
  RecordProperty("platform_calls", static_cast<int>(calls.size()));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultCampaign, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario> &test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace awt_test
