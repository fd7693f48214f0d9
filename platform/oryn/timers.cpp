// Interval timers that post event semaphores, all served by one thread.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "handles/handle_table.h"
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
  APIRET start(ULONG msec, HEV hev, HTIMER *out) {
    std::lock_guard lock(mutex_);
    if (!running_) {
      try {
        std::thread([this] { run(); }).detach();
      } catch (const std::system_error &) {
        return ERROR_MAX_THRDS_REACHED;
      }
      running_ = true;
    }
    const auto interval = std::chrono::milliseconds(msec);
    const HTIMER handle = timers_.add(std::make_unique<Timer>(Timer{interval, Clock::now() + interval, hev}));
    if (handle == 0) return ERROR_NOT_ENOUGH_MEMORY;  // the table is full
    changed_.notify_one();
    *out = handle;
    return NO_ERROR;
  }

  // Once stopped, a timer posts no more: a post already under way is
  // waited for.
  bool stop(HTIMER handle) {
    std::unique_lock lock(mutex_);
    if (!timers_.remove(handle)) {
      return false;
    }
    posted_.wait(lock, [&] { return posting_ != handle; });
    return true;
  }

 private:
  [[noreturn]] void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (timers_.size() == 0) {
        changed_.wait(lock);
        continue;
      }
      HTIMER next = 0;
      Clock::time_point due{};
      timers_.forEach([&](HTIMER handle, const Timer &t) {
        if (next == 0 || t.due < due) {
          next = handle;
          due = t.due;
        }
      });
      if (Clock::now() < due) {
        changed_.wait_until(lock, due);  // by value: the timer may be stopped meanwhile
        continue;                        // the set may have changed meanwhile
      }
      Timer &timer = *timers_.get(next);
      // A late tick is not made up with a burst: the next one is an interval
      // from now.
      timer.due = std::max(timer.due + timer.interval, Clock::now());
      const HEV hev = timer.hev;
      const HTIMER handle = next;
      posting_ = handle;
      lock.unlock();
      const bool posted = post_event_internal(hev);
      lock.lock();
      posting_ = 0;
      posted_.notify_all();
      if (!posted) {
        timers_.remove(handle);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable posted_;
  handles::HandleTable<Timer> timers_{handles::Kind::Timer};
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
  return oryn::detail::timer_service().start(msec, hev, phtimer);
}

APIRET DosStopTimer(HTIMER htimer) {
  ORYN_FAULT_POINT();
  return oryn::detail::timer_service().stop(htimer) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

}  // extern "C"
