// The console report of a benchmark, then a table of each peer's CPU time
// over ours for every workload. Benchmarks are named "workload/painter"; ours
// is the painter named `ours`. With --benchmark_repetitions the medians
// count.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string ours, std::string note) : ours_(std::move(ours)), note_(std::move(note)) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      if (r.error_occurred || (r.run_type != Run::RT_Iteration && r.aggregate_name != "median")) continue;
      std::string name = r.run_name.str();
      size_t slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      std::string workload = name.substr(0, slash), painter = name.substr(slash + 1);
      if (times_.find(workload) == times_.end()) order_.push_back(workload);
      times_[workload][painter] = r.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %-10s %12s %12s %10s\n", "workload", "peer", "peer", ours_.c_str(),
                ("peer / " + ours_).c_str());
    for (const std::string &w : order_) {
      const auto &t = times_[w];
      auto us = t.find(ours_);
      if (us == t.end() || us->second == 0) continue;
      for (const auto &[painter, time] : t)
        if (painter != ours_)
          std::printf("%-22s %-10s %12.1f %12.1f %10.3f\n", w.c_str(), painter.c_str(), time, us->second,
                      time / us->second);
    }
    std::printf("(times in the benchmarks' unit; %s)\n", note_.c_str());
  }

 private:
  std::string ours_, note_;
  std::vector<std::string> order_;
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace bench
