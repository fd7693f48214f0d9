#include "oryn/fault.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace oryn::fault {
namespace {

struct Armed {
  unsigned skip = 0;
  unsigned count = 0;  // kAlways: never runs out
  APIRET rc = 0;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, Armed, std::less<>> armed;
  std::map<std::string, unsigned, std::less<>> triggered;
  std::set<std::string, std::less<>> recorded;
};

Registry &registry() {
  static auto *instance = new Registry;  // outlives every thread at exit
  return *instance;
}

}  // namespace

namespace detail {
std::atomic<unsigned> armed_count{0};
std::atomic<bool> recording{false};
}  // namespace detail

using detail::armed_count;
using detail::recording;

void fail_after(std::string_view name, unsigned skip, APIRET rc, unsigned count) {
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  if (count == 0) {
    if (auto it = r.armed.find(name); it != r.armed.end()) {
      r.armed.erase(it);
    }
  } else {
    r.armed.insert_or_assign(std::string(name), Armed{skip, count, rc});
  }
  armed_count.store(static_cast<unsigned>(r.armed.size()), std::memory_order_release);
}

void fail_next(std::string_view name, APIRET rc, unsigned count) { fail_after(name, 0, rc, count); }

void clear() {
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  r.armed.clear();
  r.triggered.clear();
  armed_count.store(0, std::memory_order_release);
}

unsigned triggered(std::string_view name) {
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.triggered.find(name);
  return it == r.triggered.end() ? 0 : it->second;
}

void record_calls(bool on) {
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  if (on) r.recorded.clear();
  recording.store(on, std::memory_order_relaxed);
}

std::vector<std::string> recorded_calls() {
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  return {r.recorded.begin(), r.recorded.end()};
}

APIRET detail::check_armed(const char *name) noexcept {
  const bool noting = recording.load(std::memory_order_relaxed);
  if ((armed_count.load(std::memory_order_relaxed) == 0 && !noting) || name == nullptr) {
    return 0;
  }
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  if (noting) r.recorded.emplace(name);
  auto it = r.armed.find(std::string_view(name));
  if (it == r.armed.end()) {
    return 0;
  }
  Armed &armed = it->second;
  if (armed.skip > 0) {
    --armed.skip;
    return 0;
  }
  const APIRET rc = armed.rc;
  if (armed.count != kAlways && --armed.count == 0) {
    r.armed.erase(it);
    armed_count.store(static_cast<unsigned>(r.armed.size()), std::memory_order_release);
  }
  auto [counter, inserted] = r.triggered.try_emplace(std::string(name), 0u);
  ++counter->second;
  return rc;
}

}  // namespace oryn::fault
