// The desktop's screen: the framebuffer every window draws into, its lock,
// and the observers told of changed pels and of the pointer (qn_screen.h).
//
// Lock order: the desktop's lock, then the screen's lock, then the observer
// list's own lock. Observers are called with the locks of the change held.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "qn/qn_screen.h"
#include "rect.h"
#include "surface.h"

namespace qn {

class Screen {
 public:
  // The framebuffer; its pels are read or written only under mutex(). Null
  // until the desktop is built. Asking takes no lock, so it may be asked
  // with any lock held, mutex() included.
  [[nodiscard]] gfx::Surface *surface() const { return current_.load(std::memory_order_acquire); }
  [[nodiscard]] std::mutex &mutex() { return mutex_; }

  // A new framebuffer filled with pixel (the desktop's lock held); the
  // observers hear of a reset.
  void replace(std::unique_ptr<gfx::Surface> surface, uint32_t pixel);

  // With mutex() held: the pels of area (screen coordinates) may have changed.
  void damaged(const gfx::Rect &area);
  // With the desktop's lock held: the pointer moved or changed shape.
  void pointerChanged();

  void addObserver(screen::Observer *observer);
  void removeObserver(screen::Observer *observer);

 private:
  template <class F>
  void notify(F &&f) {
    std::lock_guard lock(observersMutex_);
    for (screen::Observer *o : observers_) f(*o);
  }

  std::unique_ptr<gfx::Surface> surface_;
  std::atomic<gfx::Surface *> current_{nullptr};  // surface_.get()
  std::mutex mutex_;
  std::mutex observersMutex_;
  std::vector<screen::Observer *> observers_;
};

}  // namespace qn
