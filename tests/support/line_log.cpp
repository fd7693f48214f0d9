/*
 * Keeps the recorded lines behind one mutex and hands out copies, so that a reader can go through
 * them while other threads go on adding.
 */
#include "kovaw_test/line_log.hpp"

#include <cstdarg>
#include <cstdio>

namespace kovaw_test {

void LineLog::add(std::string line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  // Notified after the lock is released, so that a woken waiter can take the mutex at once.
  changed_.notify_all();
}

std::vector<std::string> LineLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LineLog::matching(const std::string &prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const std::string &l : lines_)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

size_t LineLog::size() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

bool LineLog::wait_for(const std::string &line, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The whole log is searched, so a line added before the call counts too; the result is false
  // when the time runs out.
  return changed_.wait_for(lock, timeout, [&] {
    for (const std::string &l : lines_)
      if (l == line) return true;
    return false;
  });
}

void LineLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

std::string format(const char *fmt, ...) {
  char buf[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

}  // namespace kovaw_test
