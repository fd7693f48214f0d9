// Sending, posting and taking messages; timers; idle detection.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "desktop.h"
#include "errors.h"

namespace qn {

namespace {
std::atomic<test::DeliveryWatch> deliveryWatch{nullptr};

// How long a thread that has just served a message stays awake for the next
// one before it sleeps. Waking a sleeping thread costs tens of microseconds
// (more on virtual machines), while a request is often followed by the next
// within a few: a caller that has its answer and asks again.
constexpr auto kLingerAwake = std::chrono::microseconds(50);

// A thread whose waits awake keep seeing nothing (its messages come seldom)
// stays awake only now and then, to notice when they come quickly again.
constexpr unsigned kMissesBeforeSleeping = 4;
constexpr unsigned kProbeEvery = 8;

// Staying awake only pays while another core can run the thread that sends
// the next message.
bool spareCore() {
  static const bool spare = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 2;
  }();
  return spare;
}

inline void cpuRelax() {
#if defined(__x86_64__)
  _mm_pause();
#endif
}

// Waits, the lock released, up to kLingerAwake for a wake-up call on q; true
// when one came. Only the owning thread destroys its queue, so q stays.
bool lingerAwake(Lock &lk, MessageQueue &q) {
  const uint32_t seen = q.arrivals.load(std::memory_order_acquire);
  lk.unlock();
  const auto until = std::chrono::steady_clock::now() + kLingerAwake;
  bool arrived = false;
  do {
    for (int i = 0; i < 32 && !arrived; ++i) {
      cpuRelax();
      arrived = q.arrivals.load(std::memory_order_acquire) != seen;
    }
    // A thread waiting for this core (the sender of the next message,
    // perhaps) runs first.
    if (!arrived) sched_yield();
  } while (!arrived && std::chrono::steady_clock::now() < until);
  lk.lock();
  return arrived || q.arrivals.load(std::memory_order_acquire) != seen;
}

// What takeMessage answers for a message it hands out.
bool tookOne(MessageQueue &q) {
  q.tookMessage = true;
  return true;
}

}  // namespace

void watchDelivery(HWND hwnd, ULONG msg) {
  if (const test::DeliveryWatch watch = deliveryWatch.load(std::memory_order_acquire)) watch(hwnd, msg);
}

namespace test {
void set_delivery_watch(DeliveryWatch watch) { deliveryWatch.store(watch, std::memory_order_release); }
}  // namespace test

MRESULT Desktop::callProcedure(Lock &lk, Window &w, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const PFNWP proc = w.proc ? w.proc : WinDefWindowProc;
  const HWND hwnd = w.hwnd;
  lk.unlock();
  watchDelivery(hwnd, msg);
  MRESULT result = proc(hwnd, msg, mp1, mp2);
  lk.lock();
  return result;
}

MRESULT Desktop::send(Lock &lk, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool *delivered) {
  if (delivered) *delivered = false;
  Window *w = windowOrRoot(hwnd);
  if (!w) return nullptr;
  if (!w->queue || ownedByCurrentThread(*w)) {
    if (delivered) *delivered = true;
    return callProcedure(lk, *w, msg, mp1, mp2);
  }
  SendRecord s;
  s.hwnd = hwnd;
  s.msg = msg;
  s.mp1 = mp1;
  s.mp2 = mp2;
  sendCrossThread(lk, *w, *w->queue, s);
  if (delivered) *delivered = s.delivered;
  if (!s.delivered) setLastError(QNERR_WINDOW_DESTROYED);
  return s.result;
}

MRESULT Desktop::sendAndUnlock(Lock &lk, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = tree.find(hwnd);
  if (w && (!w->queue || ownedByCurrentThread(*w))) {
    const PFNWP proc = w->proc ? w->proc : WinDefWindowProc;
    lk.unlock();
    watchDelivery(hwnd, msg);
    return proc(hwnd, msg, mp1, mp2);
  }
  MRESULT result = send(lk, hwnd, msg, mp1, mp2);
  lk.unlock();
  return result;
}

void Desktop::sendCrossThread(Lock &lk, Window &, MessageQueue &receiver, SendRecord &s) {
  MessageQueue *me = queueOfCurrentThread();
  std::condition_variable ownWake;
  s.sender = me;
  s.wake = me ? &me->wake : &ownWake;
  receiver.sends.push_back(&s);
  wake(receiver);
  while (!s.done) {
    // Serve what others send us meanwhile, or two threads sending to each
    // other would wait for ever.
    if (me && !me->sends.empty()) {
      SendRecord *incoming = me->sends.front();
      me->sends.pop_front();
      serveSend(lk, *me, incoming);
      continue;
    }
    if (me) me->sleeping = true;
    s.wake->wait(lk);
    if (me) me->sleeping = false;
  }
}

void Desktop::serveSend(Lock &lk, MessageQueue &q, SendRecord *s) {
  MRESULT result = nullptr;
  bool delivered = false;
  Window *w = tree.find(s->hwnd);
  if (w && w->queue == &q) {
    ++q.servingSends;
    result = callProcedure(lk, *w, s->msg, s->mp1, s->mp2);
    --q.servingSends;
    delivered = true;
  }
  s->result = result;
  s->delivered = delivered;
  s->done = true;
  s->wake->notify_all();
}

bool Desktop::post(MessageQueue &q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (q.posted.size() >= q.capacity) {
    setLastError(QNERR_QUEUE_FULL);
    return false;
  }
  QMSG m{};
  m.hwnd = hwnd;
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = clock.now();
  m.ptl = input.pointer;
  q.posted.push_back(m);
  wake(q);
  return true;
}

bool Desktop::filterTakesWindow(const MessageFilter &f, HWND hwnd) {
  if (!f.hwnd || hwnd == f.hwnd) return true;
  const Window *filter = tree.find(f.hwnd);
  const Window *w = tree.find(hwnd);
  return filter && w && tree.isAncestorOrSelf(*filter, *w);
}

// ---- timers --------------------------------------------------------------

ULONG Desktop::startTimer(MessageQueue &q, HWND hwnd, ULONG id, uint32_t interval) {
  if (interval == 0) interval = 1;
  if (!hwnd) {
    // Queue timers get ids of their own, never one in use.
    auto inUse = [&](ULONG candidate) {
      return std::any_of(q.timers.begin(), q.timers.end(),
                         [&](const Timer &t) { return !t.hwnd && t.id == candidate; });
    };
    do {
      id = q.nextQueueTimerId++;
      if (q.nextQueueTimerId > 0x7FFF) q.nextQueueTimerId = 1;
    } while (inUse(id));
  }
  for (Timer &t : q.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = interval;
      t.due = clock.now() + interval;
      wake(q);
      return id;
    }
  }
  static constexpr size_t kMaxTimersPerQueue = 256;
  if (q.timers.size() >= kMaxTimersPerQueue) {
    setLastError(QNERR_NO_TIMER);
    return 0;
  }
  q.timers.push_back(Timer{hwnd, id, interval, clock.now() + interval});
  wake(q);
  return id;
}

bool Desktop::stopTimer(MessageQueue &q, HWND hwnd, ULONG id) {
  auto it = std::find_if(q.timers.begin(), q.timers.end(),
                         [&](const Timer &t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q.timers.end()) {
    setLastError(QNERR_TIMER_NOT_FOUND);
    return false;
  }
  q.timers.erase(it);
  return true;
}

bool Desktop::takeTimerMessage(MessageQueue &q, QMSG *out, const MessageFilter &f, Remove remove) {
  if (!f.takesMessage(WM_TIMER)) return false;
  const uint32_t now = clock.now();
  Timer *best = nullptr;
  for (Timer &t : q.timers) {
    if (!timeReached(now, t.due)) continue;
    if (t.hwnd && !filterTakesWindow(f, t.hwnd)) continue;
    if (!best || timeReached(best->due, t.due + 1)) best = &t;
  }
  if (!best) return false;
  *out = QMSG{};
  out->hwnd = best->hwnd;
  out->msg = WM_TIMER;
  out->mp1 = reinterpret_cast<MPARAM>(static_cast<uintptr_t>(best->id));
  out->time = now;
  out->ptl = input.pointer;
  // The next tick counts from now: a late queue gets one message, not a burst.
  if (remove == Remove::Yes) best->due = now + best->interval;
  return true;
}

bool Desktop::takePaintMessage(MessageQueue &q, QMSG *out, const MessageFilter &f) {
  if (!f.takesMessage(WM_PAINT) || q.paintPending.empty()) return false;
  Window *best = nullptr;
  size_t bestDepth = 0;
  std::vector<HWND> stale;
  for (HWND h : q.paintPending) {
    Window *w = tree.find(h);
    if (!w || w->queue != &q || w->invalid.isEmpty() || !tree.isOnScreen(*w)) {
      stale.push_back(h);
      continue;
    }
    if (!filterTakesWindow(f, h)) continue;
    size_t depth = 0;
    for (Window *p = w->parent; p; p = p->parent) ++depth;
    // Parents before children: a parent that does not clip its children
    // paints over them.
    if (!best || depth < bestDepth) {
      best = w;
      bestDepth = depth;
    }
  }
  for (HWND h : stale) {
    q.paintPending.erase(h);
    if (Window *w = tree.find(h)) w->invalid.clear();
  }
  if (!best) return false;
  *out = QMSG{};
  out->hwnd = best->hwnd;
  out->msg = WM_PAINT;
  out->time = clock.now();
  out->ptl = input.pointer;
  return true;
}

bool Desktop::hasWork(const MessageQueue &q, const MessageFilter &f) const {
  auto *self = const_cast<Desktop *>(this);
  if (!q.sends.empty()) return true;
  for (const QMSG &m : q.posted) {
    if (f.takesMessage(m.msg) && self->filterTakesWindow(f, m.hwnd)) return true;
  }
  if (!input.inFlight && !input.events.empty()) {
    QMSG m;
    if (self->routeInput(input.events.front(), &m) == &q && f.takesMessage(m.msg)) return true;
  }
  QMSG m;
  auto &mq = const_cast<MessageQueue &>(q);
  if (self->takeTimerMessage(mq, &m, f, Remove::No)) return true;
  if (self->takePaintMessage(mq, &m, f)) return true;
  return false;
}

bool Desktop::isIdle(const MessageQueue &q) const {
  return q.waiting && input.events.empty() && !input.inFlight && !hasWork(q, q.waitFilter);
}

// ---- taking messages -------------------------------------------------------

void Desktop::sleepOn(Lock &lk, MessageQueue &q, const MessageFilter &f) {
  q.waiting = true;
  q.waitFilter = f;
  idleChanged.notify_all();
  // Once per message taken, so an idle thread woken for nothing sleeps again;
  // and only while the messages come in quick succession.
  const bool lingering = q.tookMessage && spareCore() &&
                         (q.lingerMisses < kMissesBeforeSleeping || ++q.lingerProbe % kProbeEvery == 0);
  q.tookMessage = false;
  if (lingering) {
    if (lingerAwake(lk, q)) {
      q.lingerMisses = 0;
      q.waiting = false;
      return;
    }
    ++q.lingerMisses;
  }
  bool timed = false;
  uint32_t due = 0;
  if (!clock.isManual()) {
    const uint32_t now = clock.now();
    // A timer that fell due since the queue was looked at (while the thread
    // lingered, or was preempted) is taken, not slept over: no other wake-up
    // may come for it.
    if (QMSG m{}; takeTimerMessage(q, &m, f, Remove::No)) {
      q.waiting = false;
      return;
    }
    // Timers already due that the filter keeps out must not wake us at once.
    for (const Timer &t : q.timers) {
      if (timeReached(now, t.due)) continue;
      if (!timed || timeReached(due, t.due + 1)) due = t.due;
      timed = true;
    }
  }
  q.sleeping = true;
  if (timed) {
    q.wake.wait_until(lk, clock.realTimeAt(due));
  } else {
    q.wake.wait(lk);
  }
  q.sleeping = false;
  q.waiting = false;
}

bool Desktop::serveSendOrFinishInput(Lock &lk, MessageQueue &q) {
  if (!q.sends.empty()) {
    SendRecord *s = q.sends.front();
    q.sends.pop_front();
    serveSend(lk, q, s);
    q.tookMessage = true;
    return true;
  }
  if (input.inFlight == &q) {
    // Asking again means the last input message is done with.
    input.inFlight = nullptr;
    if (!input.events.empty()) wakeAllQueues();
  }
  return false;
}

bool Desktop::takeMessage(Lock &lk, MessageQueue &q, QMSG *out, const MessageFilter &f, Remove remove,
                          Wait wait) {
  q.pumps = true;
  for (;;) {
    if (serveSendOrFinishInput(lk, q)) continue;
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!f.takesMessage(it->msg) || !filterTakesWindow(f, it->hwnd)) continue;
      *out = *it;
      if (remove == Remove::Yes) q.posted.erase(it);
      return tookOne(q);
    }
    if (!input.inFlight && !input.events.empty()) {
      const RawInput event = input.events.front();
      QMSG m{};
      MessageQueue *target = routeInput(event, &m);
      if (!target) {
        input.events.pop_front();
        inputTaken(event, m);
        continue;
      }
      if (target == &q) {
        if (f.takesMessage(m.msg) && filterTakesWindow(f, m.hwnd)) {
          if (remove == Remove::No) {
            *out = m;
            return tookOne(q);
          }
          input.events.pop_front();
          inputTaken(event, m);
          input.inFlight = &q;
          preprocessInput(lk, &m);
          *out = m;
          return tookOne(q);
        }
      } else {
        wake(*target);
      }
    }
    if (takeTimerMessage(q, out, f, remove)) return tookOne(q);
    if (takePaintMessage(q, out, f)) return tookOne(q);
    if (wait == Wait::No) return false;
    sleepOn(lk, q, f);
  }
}

void Desktop::waitForMessage(Lock &lk, MessageQueue &q, const MessageFilter &f) {
  q.pumps = true;
  for (;;) {
    if (serveSendOrFinishInput(lk, q)) continue;
    if (hasWork(q, f)) return;
    sleepOn(lk, q, f);
  }
}

}  // namespace qn
