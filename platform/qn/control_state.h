// What a standard control keeps besides its window record, found by its
// window: made at WM_CREATE, dropped at WM_DESTROY, touched only on the
// thread that owns the control. The window words stay the program's.
//
// The table is shared by all threads and has a lock of its own, never held
// while anything else is called; the shared pointer keeps a state alive
// while a message that uses it is handled, even if the control is destroyed
// meanwhile.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "qn/qn.h"

namespace qn {

template <class State>
class ControlStateTable {
 public:
  std::shared_ptr<State> make(HWND hwnd) {
    auto state = std::make_shared<State>();
    std::lock_guard<std::mutex> lock(mutex_);
    states_[hwnd] = state;
    return state;
  }
  [[nodiscard]] std::shared_ptr<State> find(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(hwnd);
    return it == states_.end() ? nullptr : it->second;
  }
  void drop(HWND hwnd) {
    std::shared_ptr<State> last;  // released after the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(hwnd);
    if (it == states_.end()) return;
    last = std::move(it->second);
    states_.erase(it);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<HWND, std::shared_ptr<State>> states_;
};

}  // namespace qn
