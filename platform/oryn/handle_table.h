// Handle tables of the control program.
//
// Every object the control program hands out (semaphore, queue, timer,
// module) is named by a 32-bit handle drawn from one process-wide counter,
// so a handle of one kind is never valid as another kind and a closed
// handle is not handed out again until the counter wraps. Objects are held
// by shared_ptr: a thread still waiting on an object that another thread
// closes keeps it alive and is told through the object's own closed flag.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "oryn/os_types.h"

namespace oryn::detail {

// Next handle value; never 0.
ULONG next_handle() noexcept;

template <class T>
class HandleTable {
 public:
  ULONG insert(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    ULONG handle = next_handle();
    while (objects_.contains(handle)) {  // only after the counter wrapped
      handle = next_handle();
    }
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  std::shared_ptr<T> find(ULONG handle) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second;
  }

  std::shared_ptr<T> remove(ULONG handle) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    if (it == objects_.end()) {
      return nullptr;
    }
    auto object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

  // First object for which match(handle, object) is true, with its handle.
  std::pair<ULONG, std::shared_ptr<T>> find_if(const std::function<bool(ULONG, const T &)> &match) const {
    std::lock_guard lock(mutex_);
    for (const auto &[handle, object] : objects_) {
      if (match(handle, *object)) {
        return {handle, object};
      }
    }
    return {0, nullptr};
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<ULONG, std::shared_ptr<T>> objects_;
};

}  // namespace oryn::detail
