// The control program's handle tables (semaphores, queues, modules): the one
// handle table of the stand-ins behind a lock, holding objects by
// shared_ptr, so that a thread still waiting on an object that another
// thread closes keeps it alive and is told through the object's own closed
// flag.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "handles/handle_table.h"
#include "oryn/os_types.h"

namespace oryn::detail {

template <class T>
class HandleTable {
 public:
  explicit HandleTable(handles::Kind kind) : table_(kind) {}

  // 0 when the table is full.
  ULONG insert(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    return table_.add(std::move(object));
  }

  std::shared_ptr<T> find(ULONG handle) const {
    std::lock_guard lock(mutex_);
    return table_.share(handle);
  }

  std::shared_ptr<T> remove(ULONG handle) {
    std::lock_guard lock(mutex_);
    return table_.remove(handle);
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return table_.size();
  }

  // First object for which match(handle, object) is true, with its handle.
  std::pair<ULONG, std::shared_ptr<T>> find_if(const std::function<bool(ULONG, const T &)> &match) const {
    std::lock_guard lock(mutex_);
    ULONG found = 0;
    table_.forEach([&](ULONG handle, const T &object) {
      if (!found && match(handle, object)) found = handle;
    });
    return {found, found ? table_.share(found) : nullptr};
  }

 private:
  mutable std::mutex mutex_;
  handles::HandleTable<T, std::shared_ptr<T>> table_;
};

}  // namespace oryn::detail
