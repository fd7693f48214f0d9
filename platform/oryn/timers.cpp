// Interval timers that post event semaphores, all served by one thread.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "handle_table.h"
#include "internal.h"

namespace oryn::detail {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  std::chrono::milliseconds interval;
  Clock::time_point due;
  HEV hev;
};

class TimerService {
 public:
  // 0 when the service thread could not be started.
  HTIMER start(ULONG msec, HEV hev) {
    std::lock_guard lock(mutex_);
    if (!running_) {
      try {
        std::thread([this] { run(); }).detach();
      } catch (const std::system_error &) {
        return 0;
      }
      running_ = true;
    }
    const HTIMER handle = next_handle();
    const auto interval = std::chrono::milliseconds(msec);
    timers_.emplace(handle, Timer{interval, Clock::now() + interval, hev});
    changed_.notify_one();
    return handle;
  }

  // Once stopped, a timer posts no more: a post already under way is
  // waited for.
  bool stop(HTIMER handle) {
    std::unique_lock lock(mutex_);
    if (timers_.erase(handle) == 0) {
      return false;
    }
    posted_.wait(lock, [&] { return posting_ != handle; });
    return true;
  }

 private:
  [[noreturn]] void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (timers_.empty()) {
        changed_.wait(lock);
        continue;
      }
      auto next = timers_.begin();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due < next->second.due) {
          next = it;
        }
      }
      if (const Clock::time_point due = next->second.due; Clock::now() < due) {
        changed_.wait_until(lock, due);  // by value: the timer may be stopped meanwhile
        continue;                        // the set may have changed meanwhile
      }
      Timer &timer = next->second;
      // A late tick is not made up with a burst: the next one is an interval
      // from now.
      timer.due = std::max(timer.due + timer.interval, Clock::now());
      const HEV hev = timer.hev;
      const HTIMER handle = next->first;
      posting_ = handle;
      lock.unlock();
      const bool posted = post_event_internal(hev);
      lock.lock();
      posting_ = 0;
      posted_.notify_all();
      if (!posted) {
        timers_.erase(handle);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable posted_;
  std::map<HTIMER, Timer> timers_;
  HTIMER posting_ = 0;  // the timer whose semaphore is being posted
  bool running_ = false;
};

TimerService &timer_service() {
  static auto *service = new TimerService;  // its thread runs until the process ends
  return *service;
}

}  // namespace
}  // namespace oryn::detail

extern "C" {

APIRET DosStartTimer(ULONG msec, HEV hev, HTIMER *phtimer) {
  ORYN_FAULT_POINT();
  if (phtimer == nullptr || msec == 0) {
    return ERROR_INVALID_PARAMETER;
  }
  // The semaphore must exist now; a later close stops the timer.
  if (!oryn::detail::event_exists(hev)) {
    return ERROR_INVALID_HANDLE;
  }
  const HTIMER timer = oryn::detail::timer_service().start(msec, hev);
  if (timer == 0) {
    return ERROR_MAX_THRDS_REACHED;
  }
  *phtimer = timer;
  return NO_ERROR;
}

APIRET DosStopTimer(HTIMER htimer) {
  ORYN_FAULT_POINT();
  return oryn::detail::timer_service().stop(htimer) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

}  // extern "C"
