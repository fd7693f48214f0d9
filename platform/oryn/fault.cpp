/*
 * Lets named calls be made to fail on demand, and counts the calls made by name. A call asks
 * check_armed with its own name on entry: 0 lets it run, and another value is the error it answers
 * with instead. Armed faults, trigger counts and recorded calls share one registry behind one
 * mutex. The atomics beside it mirror parts of that state, so that a call returns without locking
 * while nothing is armed or recorded.
 */
#include "oryn/fault.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace oryn::fault {
namespace {

// The first `skip` matching calls pass, the next `count` calls get rc, and then the entry is
// erased.
struct Armed {
  unsigned skip = 0;
  unsigned count = 0;  // kAlways: never runs out
  APIRET rc = 0;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, Armed, std::less<>> armed;
  std::map<std::string, unsigned, std::less<>> triggered;
  std::map<std::string, unsigned, std::less<>> recorded;  // calls noted, by name
  std::string caller;  // the module whose calls count; empty: every caller's
};

// Whether only_calls_from has named a module.
std::atomic<bool> filtering{false};

Registry &registry() {
  static auto *instance = new Registry;  // outlives every thread at exit
  return *instance;
}

// Whether the innermost frame of the function `name` on the stack was
// called from a module whose file name holds `module`.
bool calledFrom(const char *name, const std::string &module) {
  void *frames[48];
  const int n = backtrace(frames, 48);
  // Frame 0 is this function itself, and the last frame has no caller in the array, so both ends
  // are left out.
  for (int i = 1; i + 1 < n; ++i) {
    Dl_info self{};
    if (dladdr(frames[i], &self) == 0 || self.dli_sname == nullptr || std::strcmp(self.dli_sname, name) != 0)
      continue;
    Dl_info caller{};
    // A return address points behind its call: one byte back is inside it.
    return dladdr(static_cast<char *>(frames[i + 1]) - 1, &caller) != 0 && caller.dli_fname != nullptr &&
           std::strstr(caller.dli_fname, module.c_str()) != nullptr;
  }
  // A name not found among the 48 innermost frames counts as a foreign caller: the call is neither
  // recorded nor failed.
  return false;
}

}  // namespace

namespace detail {
// The number of armed names, not of failures still to come.
std::atomic<unsigned> armed_count{0};
std::atomic<bool> recording{false};
}  // namespace detail

using detail::armed_count;
using detail::recording;

void only_calls_from(std::string_view module) {
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  r.caller = module;
  filtering.store(!module.empty(), std::memory_order_relaxed);
}

// A count of 0 disarms the name; otherwise the new entry replaces an older one, with its remaining
// skips. With skip 2 and count 1, two calls pass, the third gets rc and the fourth passes again.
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

// Recorded calls and the caller filter are left as they are.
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
  // Cleared only when switched on, so the counts can still be read after recording stops.
  if (on) r.recorded.clear();
  recording.store(on, std::memory_order_relaxed);
}

std::vector<std::string> recorded_calls() {
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  names.reserve(r.recorded.size());
  for (const auto &[name, count] : r.recorded) names.push_back(name);
  return names;
}

unsigned recorded_count(std::string_view name) {
  Registry &r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.recorded.find(name);
  return it == r.recorded.end() ? 0 : it->second;
}

APIRET detail::check_armed(const char *name) noexcept {
  const bool noting = recording.load(std::memory_order_relaxed);
  if ((armed_count.load(std::memory_order_relaxed) == 0 && !noting) || name == nullptr) {
    return 0;
  }
  Registry &r = registry();
  if (filtering.load(std::memory_order_relaxed)) {
    std::string module;
    {
      // The module name is copied so that the stack walk runs without holding the mutex.
      std::lock_guard lock(r.mutex);
      module = r.caller;
    }
    if (!module.empty() && !calledFrom(name, module)) return 0;
  }
  std::lock_guard lock(r.mutex);
  // Noted before the armed lookup, so calls that are about to fail count too.
  if (noting) ++r.recorded[name];
  auto it = r.armed.find(std::string_view(name));
  if (it == r.armed.end()) {
    return 0;
  }
  Armed &armed = it->second;
  if (armed.skip > 0) {
    --armed.skip;
    return 0;
  }
  // Copied first, because `armed` refers into the map and the erase below ends its life.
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
