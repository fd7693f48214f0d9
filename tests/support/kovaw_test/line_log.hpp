// What tests record from other threads (handlers, window procedures,
// callbacks), one line each, in the order it happened, and a printf-style
// formatter for those lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace kovaw_test {

class LineLog {
 public:
  void add(std::string line);
  std::vector<std::string> lines() const;
  // The lines that start with prefix.
  std::vector<std::string> matching(const std::string &prefix) const;
  size_t size() const;
  // Waits until a line equal to `line` has been added.
  bool wait_for(const std::string &line, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void clear();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// snprintf into a string; longer results are cut at 255 characters.
[[nodiscard]] std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kovaw_test
