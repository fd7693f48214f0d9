// A menu of a frame's menu bar filled with 100, 1,000 and 10,000 items
// through Java (each item gets its peer, its command id and its entry in
// the pull-down), beside the peer: the same items put in a
// java.util.Vector, which costs the same per item at every size. The cost
// per item of the menu must stay flat too; the table at the end gives, for
// each size, the time per item, the peer's over ours, and ours over ours
// at 100 items.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "facade/awt.hpp"
#include "kovai/vm.hpp"
#include "qn/qn_test.h"

namespace {

awt::MenuBar *gBar = nullptr;

void settle() {
  if (!awt::Toolkit::sync()) std::fprintf(stderr, "the system did not become idle\n");
}

std::vector<std::unique_ptr<awt::MenuItem>> itemsOf(int n) {
  std::vector<std::unique_ptr<awt::MenuItem>> items;
  items.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) items.push_back(std::make_unique<awt::MenuItem>("Item " + std::to_string(i)));
  return items;
}

void perItem(benchmark::State &state) {
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}

void Menu_Fill(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto items = itemsOf(n);
    awt::Menu menu("Big");
    if (!gBar->add(menu)) state.SkipWithError("the menu was not added");
    settle();
    state.ResumeTiming();
    for (const auto &item : items)
      if (!menu.add(*item)) state.SkipWithError("an item was not added");
    settle();
    state.PauseTiming();
    gBar->remove(menu);
    settle();
    state.ResumeTiming();
  }
  perItem(state);
}

void Vector_Fill(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto items = itemsOf(n);
    HObject *vector = vm::construct("java/util/Vector", "()V");
    state.ResumeTiming();
    for (const auto &item : items) vm::call(vector, "addElement", "(Ljava/lang/Object;)V", item->handle());
  }
  perItem(state);
}

// Keeps each run's real time per item (ns): the median with repetitions.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.error_occurred || (r.run_type != Run::RT_Iteration && r.aggregate_name != "median")) continue;
      const double n = std::stod(r.run_name.args);
      const double ns = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
      times[r.run_name.function_name][static_cast<long>(n)] = ns / n;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::map<long, double>> times;
};

void printTable(Recorder &rec) {
  const auto &ours = rec.times["Menu_Fill"];
  const auto &peer = rec.times["Vector_Fill"];
  if (ours.empty()) return;
  const double base = ours.begin()->second;
  std::printf("\n%8s %14s %14s %12s %16s\n", "items", "menu ns/item", "Vector ns/item", "peer/ours",
              "ours/ours@100");
  for (const auto &[n, t] : ours) {
    const auto p = peer.find(n);
    const double pt = p != peer.end() ? p->second : 0;
    std::printf("%8ld %14.0f %14.0f %12.4f %16.2f\n", n, t, pt, pt / t, t / base);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  qn::clock::set_manual(0);
  if (awt::Status s = awt::Toolkit::start(); !s) {
    std::fprintf(stderr, "%s\n", s.error.c_str());
    return 1;
  }
  static awt::Frame frame("Menus");
  static awt::MenuBar bar;
  frame.reshape({40, 40, 400, 300});
  frame.set_menu_bar(&bar);
  if (awt::Status s = frame.show(); !s) {
    std::fprintf(stderr, "%s\n", s.error.c_str());
    return 1;
  }
  gBar = &bar;
  settle();
  for (auto *b : {benchmark::RegisterBenchmark("Menu_Fill", Menu_Fill),
                  benchmark::RegisterBenchmark("Vector_Fill", Vector_Fill)})
    b->Arg(100)
        ->Arg(1000)
        ->Arg(10000)
        ->Complexity(benchmark::oN)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  printTable(recorder);
  benchmark::Shutdown();
  vm::exit(0);
}
