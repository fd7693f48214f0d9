// A thread's message queue: posted messages (bounded), messages sent by
// other threads and waiting to be served, timers, the windows that need
// painting, and the condition variable the owning thread sleeps on.
// Guarded by the desktop's lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <set>
#include <thread>
#include <vector>

#include "qn/qn.h"

namespace qn {

class MessageQueue;

// A WinSendMsg from another thread, on the sender's stack until done.
struct SendRecord {
  HWND hwnd = 0;
  ULONG msg = 0;
  MPARAM mp1 = nullptr;
  MPARAM mp2 = nullptr;
  MRESULT result = nullptr;
  bool done = false;
  bool delivered = false;                   // the window procedure ran
  MessageQueue *sender = nullptr;           // null for a thread without a queue
  std::condition_variable *wake = nullptr;  // what the sender sleeps on
};

struct Timer {
  HWND hwnd = 0;  // 0: the queue's own timer
  ULONG id = 0;
  uint32_t interval = 0;
  uint32_t due = 0;
};

// The window and message range a WinGetMsg or WinPeekMsg asks for.
struct MessageFilter {
  HWND hwnd = 0;
  ULONG first = 0;
  ULONG last = 0;

  [[nodiscard]] bool takesMessage(ULONG msg) const {
    if (first == 0 && last == 0) return true;
    if (first <= last) return msg >= first && msg <= last;
    // An inverted range takes everything outside it.
    return msg >= first || msg <= last;
  }
};

class MessageQueue {
 public:
  HMQ hmq = 0;
  HAB hab = 0;
  std::thread::id thread;
  uint32_t capacity = 0;  // posted messages it holds at most
  uint32_t codePage = 850;
  bool cancelShutdown = false;
  HACCEL accel = 0;

  std::deque<QMSG> posted;
  std::deque<SendRecord *> sends;
  std::vector<Timer> timers;
  std::set<HWND> paintPending;  // windows with a non-empty invalid region
  ULONG nextQueueTimerId = 1;

  std::condition_variable wake;  // the owning thread waits here
  // Bumped by every wake-up call, also while the owner is awake, so that an
  // owner waiting with the lock released sees new work arrive.
  std::atomic<uint32_t> arrivals{0};
  bool tookMessage = false;   // took a message since it last slept
  unsigned lingerMisses = 0;  // waits awake in a row that saw no message
  unsigned lingerProbe = 0;   // counts the messages taken without waiting awake
  bool waiting = false;       // blocked in WinGetMsg or WinWaitMsg
  bool sleeping = false;      // blocked on wake, for any reason
  MessageFilter waitFilter;
  int servingSends = 0;  // depth of sends from other threads being served

  bool pumps = false;  // has asked for messages at least once
};

struct AnchorBlock {
  HAB hab = 0;
  std::thread::id thread;
  int initCount = 0;
  HMQ hmq = 0;
};

}  // namespace qn
