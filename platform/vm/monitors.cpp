// Monitors: one per object, made on first use and kept for the life of the
// process (objects are never collected, so a key is never reused).
// Re-entrant for the owning thread; wait releases every level of
// ownership and takes them back; notify wakes the longest waiter.
#include <deque>
#include <thread>

#include "internal.h"

namespace vm::internal {

namespace {

struct Waiter {
  bool notified = false;
};

struct Monitor {
  std::mutex m;
  std::condition_variable entry;  // the monitor became free
  std::condition_variable woken;  // a waiter was notified
  std::thread::id owner;
  long count = 0;
  std::deque<Waiter *> waiters;  // oldest first
};

struct Monitors {
  std::mutex m;
  std::unordered_map<const void *, Monitor *> by_key;
};

Monitors &monitors() {
  static Monitors *t = new Monitors;  // never destroyed: blocked threads may outlive exit
  return *t;
}

Monitor *monitor_of(const void *key) {
  Monitors &t = monitors();
  std::lock_guard lock(t.m);
  Monitor *&mon = t.by_key[key];
  if (mon == nullptr) mon = new Monitor;
  return mon;
}

// Takes ownership with the given depth (m held).
void acquire(Monitor &mon, std::unique_lock<std::mutex> &lock, long depth) {
  mon.entry.wait(lock, [&mon] { return mon.count == 0; });
  mon.owner = std::this_thread::get_id();
  mon.count = depth;
}

bool owned_by_caller(const Monitor &mon) { return mon.count > 0 && mon.owner == std::this_thread::get_id(); }

// The monitor of key, locked, for a caller that has to own it. Otherwise
// null, with the lock released and the exception signalled: a
// NullPointerException for a null key, an IllegalMonitorStateException when
// the caller is not the owner.
Monitor *owned_monitor(HObject *key, std::unique_lock<std::mutex> &lock) {
  if (key == nullptr) {
    SignalError(nullptr, "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  Monitor &mon = *monitor_of(key);
  lock = std::unique_lock(mon.m);
  if (!owned_by_caller(mon)) {
    lock.unlock();
    SignalError(nullptr, "java/lang/IllegalMonitorStateException", "current thread not owner");
    return nullptr;
  }
  return &mon;
}

}  // namespace

}  // namespace vm::internal

using vm::internal::Monitor;

extern "C" {

void monitorEnter(HObject *key) {
  if (key == nullptr) {
    SignalError(nullptr, "java/lang/NullPointerException", nullptr);
    return;
  }
  Monitor &mon = *vm::internal::monitor_of(key);
  std::unique_lock lock(mon.m);
  if (vm::internal::owned_by_caller(mon)) {
    ++mon.count;
    return;
  }
  vm::internal::acquire(mon, lock, 1);
}

void monitorExit(HObject *key) {
  std::unique_lock<std::mutex> lock;
  Monitor *const owned = vm::internal::owned_monitor(key, lock);
  if (owned == nullptr) return;
  Monitor &mon = *owned;
  if (--mon.count == 0) {
    mon.owner = {};
    mon.entry.notify_one();
  }
}

void monitorWait(HObject *key, long millis) {
  std::unique_lock<std::mutex> lock;
  Monitor *const owned = vm::internal::owned_monitor(key, lock);
  if (owned == nullptr) return;
  Monitor &mon = *owned;
  const long depth = mon.count;
  mon.count = 0;
  mon.owner = {};
  mon.entry.notify_one();

  vm::internal::Waiter me;
  mon.waiters.push_back(&me);
  if (millis < 0) {
    mon.woken.wait(lock, [&me] { return me.notified; });
  } else {
    mon.woken.wait_for(lock, std::chrono::milliseconds(millis), [&me] { return me.notified; });
  }
  if (!me.notified)
    for (auto it = mon.waiters.begin(); it != mon.waiters.end(); ++it)
      if (*it == &me) {
        mon.waiters.erase(it);
        break;
      }
  vm::internal::acquire(mon, lock, depth);
}

void monitorNotify(HObject *key) {
  std::unique_lock<std::mutex> lock;
  Monitor *const owned = vm::internal::owned_monitor(key, lock);
  if (owned == nullptr) return;
  Monitor &mon = *owned;
  if (!mon.waiters.empty()) {
    mon.waiters.front()->notified = true;
    mon.waiters.pop_front();
    mon.woken.notify_all();
  }
}

void monitorNotifyAll(HObject *key) {
  std::unique_lock<std::mutex> lock;
  Monitor *const owned = vm::internal::owned_monitor(key, lock);
  if (owned == nullptr) return;
  Monitor &mon = *owned;
  for (vm::internal::Waiter *w : mon.waiters) w->notified = true;
  mon.waiters.clear();
  mon.woken.notify_all();
}

}  // extern "C"

namespace vm {

Synchronized::Synchronized(HObject *obj) : obj_(obj) { monitorEnter(obj_); }
Synchronized::~Synchronized() { monitorExit(obj_); }

void Synchronized::wait(std::chrono::milliseconds timeout) {
  monitorWait(obj_, static_cast<long>(timeout.count()));
}
void Synchronized::notify() { monitorNotify(obj_); }
void Synchronized::notify_all() { monitorNotifyAll(obj_); }

}  // namespace vm
