// Text areas and lists as a program and a person use them, through Java:
// appending lines at the end position the program keeps and typing at the
// middle of a text of 1 KiB to 1 MiB (the cost per line and per key must
// not grow with the text held), and building, scrolling and clicking a list
// of 50,000 items. Each is set beside a peer in the same run: the same edit
// on a std::string, and for the list click a frame's time (16.7 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "facade/awt.hpp"
#include "kovai/vm.hpp"
#include "qn/qn.h"
#include "qn/qn_test.h"

namespace {

constexpr int kListItems = 50000;
// 61 bytes with its newline and all ASCII, so byte counts and character counts agree wherever a
// text position is worked out from its size.
const std::string kLine = "the quick brown fox jumps over the lazy dog, again and again\n";

// Set by main before the benchmarks run; placedArea and bigList add their controls to it. It
// points at a static in main and is not owned here.
awt::Panel *gPanel = nullptr;

// Repeats kLine until there is enough, then cuts to the exact size. For 1024 bytes that is 17
// copies (1037 bytes) cut by 13, so the text usually ends in the middle of a line.
std::string textOf(size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += kLine;
  s.resize(bytes);
  return s;
}

// A timeout is only reported: the benchmark goes on, and the wait stays in its time when the call
// is inside the timed part.
void settle() {
  if (!awt::Toolkit::sync()) std::fprintf(stderr, "the system did not become idle\n");
}

// One area serves all the text benchmarks, so each must set its own text first. It is built on the
// first call because the toolkit and gPanel are not ready before main has run that far.
awt::TextArea &placedArea() {
  static awt::TextArea area("", 20, 60);
  static bool placed = false;
  if (!placed) {
    gPanel->add(area);
    area.reshape({10, 10, 500, 400});
    settle();
    placed = true;
  }
  return area;
}

void TextArea_AppendLine(benchmark::State &state) {
  awt::TextArea &area = placedArea();
  area.set_text(textOf(static_cast<size_t>(state.range(0))));
  // The end position is kept here instead of being asked of the area, so only inserts are timed.
  // From 1024 it goes to 1085 after the first line; over 2000 iterations the text grows by 122,000
  // bytes.
  int length = static_cast<int>(state.range(0));
  for (auto _ : state) {
    area.insert(kLine, length);
    length += static_cast<int>(kLine.size());
  }
  state.SetComplexityN(state.range(0));
}

void String_AppendLine(benchmark::State &state) {
  std::string s = textOf(static_cast<size_t>(state.range(0)));
  // No iteration count is fixed for this peer, so the string can grow well past its starting size.
  for (auto _ : state) {
    s.insert(s.size(), kLine);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetComplexityN(state.range(0));
}

void TextArea_TypeAtMiddle(benchmark::State &state) {
  awt::TextArea &area = placedArea();
  const int size = static_cast<int>(state.range(0));
  area.set_text(textOf(static_cast<size_t>(size)));
  area.request_focus();
  // An empty selection puts the caret in the middle, where the typed keys go in.
  area.select(size / 2, size / 2);
  settle();
  for (auto _ : state) {
    qn::input::press_key(0x2D, 'x');
    // Timed on purpose: a key counts until the system is idle again, not just until it is queued.
    settle();
  }
  state.SetComplexityN(state.range(0));
}

void String_TypeAtMiddle(benchmark::State &state) {
  std::string s = textOf(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // The middle is worked out anew for each insert, and the half behind it has to shift by one
    // byte.
    s.insert(s.size() / 2, 1, 'x');
    benchmark::DoNotOptimize(s.data());
  }
  state.SetComplexityN(state.range(0));
}

void TextArea_Fill10000Lines(benchmark::State &state) {
  awt::TextArea &area = placedArea();
  for (auto _ : state) {
    area.set_text("");
    int length = 0;
    for (int i = 0; i < 10000; ++i) {
      area.insert(kLine, length);
      length += static_cast<int>(kLine.size());
    }
  }
  // An inverted rate is time per line: 10,000 lines in 0.5 s give 20,000 per second, shown as 50
  // us.
  state.counters["per_line"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Stands to the right of the text area, which ends at x 510, so the two never overlap. It is
// returned empty the first time; callers fill it.
awt::List &bigList() {
  static awt::List list(20, awt::List::Selection::Single);
  static bool built = false;
  if (!built) {
    gPanel->add(list);
    list.reshape({520, 10, 200, 400});
    settle();
    built = true;
  }
  return list;
}

void List_Build50000(benchmark::State &state) {
  for (auto _ : state) {
    // Emptying the old list is left out of the time, while the settle after the adds is counted,
    // so work put off until then is not missed.
    state.PauseTiming();
    awt::List &list = bigList();
    list.clear();
    settle();
    state.ResumeTiming();
    for (int i = 0; i < kListItems; ++i) list.add("item " + std::to_string(i));
    settle();
  }
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(kListItems) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Lets the scroll and click benchmarks run alone under a filter. Only the count is compared, so a
// list already at 50,000 items is not rebuilt.
void ensureFullList() {
  awt::List &list = bigList();
  if (list.count() == kListItems) return;
  list.clear();
  for (int i = 0; i < kListItems; ++i) list.add("item " + std::to_string(i));
  settle();
}

void List_Scroll(benchmark::State &state) {
  ensureFullList();
  awt::List &list = bigList();
  int at = 0;
  for (auto _ : state) {
    // Long jumps that stay below 49,980, so 20 items still follow the target. 7919 shares no
    // factor with 49,980, so no position repeats within the 200 iterations: 7919, 15838, and so
    // on, with the seventh wrapping to 5453.
    at = (at + 7919) % (kListItems - 20);
    list.make_visible(at);
    settle();
  }
}

void List_Click(benchmark::State &state) {
  ensureFullList();
  awt::List &list = bigList();
  list.make_visible(kListItems / 2);
  settle();
  // The pointer over the list's rows, inside the panel at (40, 40).
  const LONG screenY = qn::input::y_from_top(40 + 10 + 30);
  int row = 0;
  for (auto _ : state) {
    qn::clock::advance(1000);  // never a double click
    // The x adds the panel's 40, the list's 520 and 50 inside it. Screen y counts upwards here, so
    // subtracting moves down: ten places 18 pels apart, and no two clicks in a row hit the same
    // one.
    qn::input::mouse_move(40 + 520 + 50, screenY - (row % 10) * 18);
    qn::input::click(1);
    settle();
    ++row;
  }
}

// The console's report, keeping each run's real time per iteration (ns).
class Recorder : public benchmark::ConsoleReporter {
 public:
  // Aggregate rows such as the complexity fit are skipped, as they have no time of their own.
  // Accumulated time is in seconds: 0.2 s over 100 iterations is stored as 2,000,000 ns.
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times[r.benchmark_name()] = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// Looks results up by full name, for example TextArea_AppendLine/1024/iterations:2000/real_time.
// The iteration counts, sizes and real-time suffix must match the registrations in main, or the
// pair is silently left out.
void printRatios(const Recorder &rec) {
  for (const char *edit : {"AppendLine", "TypeAtMiddle"}) {
    for (long size = 1 << 10; size <= 1 << 20; size *= 4) {
      const std::string suffix = "/" + std::to_string(size);
      const std::string ours = std::string("TextArea_") + edit + suffix +
                               "/iterations:" + (std::string(edit) == "AppendLine" ? "2000" : "300") +
                               "/real_time";
      const std::string peer = std::string("String_") + edit + suffix + "/real_time";
      auto o = rec.times.find(ours), p = rec.times.find(peer);
      // Either side may be absent when a filter was given on the command line.
      if (o == rec.times.end() || p == rec.times.end()) continue;
      std::printf("%s at %7ld bytes: ours %9.0f ns, std::string %7.0f ns, peer/ours %.5f\n", edit, size,
                  o->second, p->second, p->second / o->second);
    }
  }
  if (auto c = rec.times.find("List_Click/iterations:100/real_time"); c != rec.times.end())
    std::printf("List click in %d items: ours %.2f ms, frame 16.67 ms, frame/ours %.2f\n", kListItems,
                c->second / 1e6, 16.67e6 / c->second);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Manual time moves only when a benchmark advances it, so the gap between clicks does not depend
  // on the machine's speed.
  qn::clock::set_manual(0);
  if (awt::Status s = awt::Toolkit::start(); !s) {
    std::fprintf(stderr, "%s\n", s.error.c_str());
    return 1;
  }
  static awt::Desktop desktop;
  static awt::Panel panel;
  // With a layout manager in place, the panel could move and resize the children that reshape has
  // placed.
  vm::call(panel.handle(), "setLayout", "(Ljava/awt/LayoutManager;)V", static_cast<HObject *>(nullptr));
  panel.reshape({40, 40, 800, 600});
  desktop.add(panel);
  if (awt::Status s = desktop.show(); !s) {
    std::fprintf(stderr, "%s\n", s.error.c_str());
    return 1;
  }
  gPanel = &panel;
  settle();
  // Six sizes, 1024 to 1,048,576 by fours, the same steps printRatios walks. Real time is used so
  // that waiting in settle counts as well.
  auto sizes = [](benchmark::internal::Benchmark *b) {
    b->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity()->UseRealTime();
  };
  sizes(benchmark::RegisterBenchmark("TextArea_AppendLine", TextArea_AppendLine)->Iterations(2000));
  sizes(benchmark::RegisterBenchmark("String_AppendLine", String_AppendLine));
  sizes(benchmark::RegisterBenchmark("TextArea_TypeAtMiddle", TextArea_TypeAtMiddle)->Iterations(300));
  sizes(benchmark::RegisterBenchmark("String_TypeAtMiddle", String_TypeAtMiddle));
  // One iteration is already a whole fill of 10,000 lines.
  benchmark::RegisterBenchmark("TextArea_Fill10000Lines", TextArea_Fill10000Lines)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("List_Build50000", List_Build50000)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("List_Scroll", List_Scroll)->Iterations(200)->UseRealTime();
  benchmark::RegisterBenchmark("List_Click", List_Click)
      ->Iterations(100)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  printRatios(recorder);
  benchmark::Shutdown();
  vm::exit(0);
}
