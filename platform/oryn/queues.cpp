// Process-private queues.
//
// A queue is a list of entries in the order written. Each entry carries an
// element code from a counter of its queue, so codes grow along the list
// (compared as serial numbers, so that the counter may wrap). That lets a
// reader walk the queue with DosPeekQueue and take entries out of the middle
// with DosReadQueue while writers append: a peek "after element E" means the
// first entry whose code follows E, whether or not E is still there.
//
// For tests, a queue is idle while it is empty and, once a thread has read
// it by waiting, while that reader waits on it again: then everything
// written to it has been taken out and handled.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "handle_table.h"
#include "internal.h"
#include "oryn/oryn_test.h"

namespace oryn::detail {
namespace {

constexpr size_t kMaxEntries = size_t{1} << 20;
constexpr std::string_view kQueuePrefix = "\\QUEUES\\";

struct Entry {
  ULONG element;
  ULONG request;
  ULONG cb;
  PVOID data;
  BYTE priority;
  PID pid;
};

struct Queue {
  std::mutex mutex;
  std::condition_variable written;
  std::deque<Entry> entries;
  ULONG next_element = 1;
  HEV notify = 0;  // posted by the next write after a no-wait miss
  bool closed = false;
  std::string name;
  bool read_by_waiting = false;  // some DosReadQueue waited or was ready to
  ULONG waiting_readers = 0;     // threads blocked in DosReadQueue now
};

// Every queue, for tests that wait until all are idle, and a count of the
// changes that may have made them so. A queue's lock may be held while the
// watch's is taken, never the other way round.
struct QueueWatch {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t changes = 0;
  std::vector<std::weak_ptr<Queue>> queues;
};

QueueWatch &queue_watch() {
  static auto *instance = new QueueWatch;
  return *instance;
}

void watch_queue(const std::shared_ptr<Queue> &queue) {
  QueueWatch &watch = queue_watch();
  std::lock_guard lock(watch.mutex);
  std::erase_if(watch.queues, [](const std::weak_ptr<Queue> &q) { return q.expired(); });
  watch.queues.push_back(queue);
}

void note_change() {
  QueueWatch &watch = queue_watch();
  {
    std::lock_guard lock(watch.mutex);
    ++watch.changes;
  }
  watch.changed.notify_all();
}

bool all_queues_idle() {
  std::vector<std::shared_ptr<Queue>> live;
  {
    QueueWatch &watch = queue_watch();
    std::lock_guard lock(watch.mutex);
    for (const auto &w : watch.queues)
      if (auto q = w.lock()) live.push_back(std::move(q));
  }
  for (const auto &q : live) {
    std::lock_guard lock(q->mutex);
    if (q->closed) continue;
    if (!q->entries.empty() || (q->read_by_waiting && q->waiting_readers == 0)) return false;
  }
  return true;
}

HandleTable<Queue> &queues() {
  static auto *table = new HandleTable<Queue>(handles::Kind::Queue);
  return *table;
}

struct QueueNames {
  std::mutex mutex;
  std::map<std::string, HQUEUE> handles;
};

QueueNames &queue_names() {
  static auto *instance = new QueueNames;
  return *instance;
}

bool follows(ULONG code, ULONG after) { return static_cast<LONG>(code - after) > 0; }

// Distance of an entry from the first one: grows along the queue.
ULONG offset(const std::deque<Entry> &entries, ULONG element) { return element - entries.front().element; }

// The entry with this element code, or end().
std::deque<Entry>::iterator find_element(std::deque<Entry> &entries, ULONG element) {
  if (entries.empty() || follows(entries.front().element, element)) {
    return entries.end();
  }
  const ULONG key = offset(entries, element);
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [&](const Entry &e, ULONG k) { return offset(entries, e.element) < k; });
  return it != entries.end() && it->element == element ? it : entries.end();
}

// The first entry after the position of element code `after` (0: the first
// entry), whether or not that entry is still there; or end().
std::deque<Entry>::const_iterator find_after(const std::deque<Entry> &entries, ULONG after) {
  if (entries.empty() || after == 0 || follows(entries.front().element, after)) {
    return entries.begin();
  }
  const ULONG key = offset(entries, after);
  return std::upper_bound(entries.begin(), entries.end(), key,
                          [&](ULONG k, const Entry &e) { return k < offset(entries, e.element); });
}

void hand_out(const Entry &e, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, PBYTE pbPriority) {
  if (pRequest != nullptr) {
    pRequest->pid = e.pid;
    pRequest->ulData = e.request;
  }
  if (pcbData != nullptr) {
    *pcbData = e.cb;
  }
  if (ppbuf != nullptr) {
    *ppbuf = e.data;
  }
  if (pbPriority != nullptr) {
    *pbPriority = e.priority;
  }
}

}  // namespace
}  // namespace oryn::detail

using oryn::detail::Queue;
using oryn::detail::queues;

extern "C" {

APIRET DosCreateQueue(HQUEUE *phq, ULONG ulPriority, PCSZ pszName) {
  ORYN_FAULT_POINT();
  if (phq == nullptr || ulPriority != QUE_FIFO) {
    return ERROR_INVALID_PARAMETER;
  }
  auto queue = std::make_shared<Queue>();
  oryn::detail::watch_queue(queue);
  if (pszName != nullptr) {
    queue->name = oryn::detail::upper(pszName);
    if (!queue->name.starts_with(oryn::detail::kQueuePrefix) ||
        queue->name.size() == oryn::detail::kQueuePrefix.size()) {
      return ERROR_QUE_INVALID_NAME;
    }
    auto &names = oryn::detail::queue_names();
    std::lock_guard lock(names.mutex);
    if (names.handles.contains(queue->name)) {
      return ERROR_QUE_DUPLICATE;
    }
    *phq = queues().insert(queue);
    if (*phq == 0) return ERROR_QUE_NO_MEMORY;  // the table is full
    names.handles.emplace(queue->name, *phq);
    return NO_ERROR;
  }
  *phq = queues().insert(queue);
  return *phq == 0 ? ERROR_QUE_NO_MEMORY : NO_ERROR;
}

APIRET DosOpenQueue(PID *ppid, HQUEUE *phq, PCSZ pszName) {
  ORYN_FAULT_POINT();
  if (ppid == nullptr || phq == nullptr || pszName == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  auto &names = oryn::detail::queue_names();
  std::lock_guard lock(names.mutex);
  auto it = names.handles.find(oryn::detail::upper(pszName));
  if (it == names.handles.end()) {
    return ERROR_QUE_NAME_NOT_EXIST;
  }
  *phq = it->second;
  *ppid = static_cast<PID>(getpid());
  return NO_ERROR;
}

APIRET DosCloseQueue(HQUEUE hq) {
  ORYN_FAULT_POINT();
  auto queue = queues().remove(hq);
  if (!queue) {
    return ERROR_INVALID_HANDLE;
  }
  if (!queue->name.empty()) {
    auto &names = oryn::detail::queue_names();
    std::lock_guard lock(names.mutex);
    names.handles.erase(queue->name);
  }
  {
    std::lock_guard lock(queue->mutex);
    queue->closed = true;
    queue->entries.clear();
  }
  queue->written.notify_all();
  oryn::detail::note_change();
  return NO_ERROR;
}

APIRET DosWriteQueue(HQUEUE hq, ULONG ulRequest, ULONG cbData, PVOID pbData, ULONG ulPriority) {
  ORYN_FAULT_POINT();
  auto queue = queues().find(hq);
  if (!queue) {
    return ERROR_INVALID_HANDLE;
  }
  HEV notify;
  {
    std::lock_guard lock(queue->mutex);
    if (queue->closed) {
      return ERROR_INVALID_HANDLE;
    }
    if (queue->entries.size() >= oryn::detail::kMaxEntries) {
      return ERROR_QUE_NO_MEMORY;
    }
    ULONG element = queue->next_element++;
    if (queue->next_element == 0) {
      queue->next_element = 1;
    }
    queue->entries.push_back(
        {element, ulRequest, cbData, pbData, static_cast<BYTE>(ulPriority), static_cast<PID>(getpid())});
    notify = queue->notify;
    queue->notify = 0;
  }
  queue->written.notify_all();
  if (notify != 0) {
    oryn::detail::post_event_internal(notify);
  }
  return NO_ERROR;
}

APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG ulElement,
                    BOOL fWait, PBYTE pbPriority, HEV hev) {
  ORYN_FAULT_POINT();
  auto queue = queues().find(hq);
  if (!queue || (hev != 0 && !oryn::detail::event_exists(hev))) {
    return ERROR_INVALID_HANDLE;
  }
  std::unique_lock lock(queue->mutex);
  if (fWait == DCWW_WAIT) {
    queue->read_by_waiting = true;
  }
  for (;;) {
    if (queue->closed) {
      return ERROR_INVALID_HANDLE;
    }
    auto &entries = queue->entries;
    auto it = entries.begin();
    if (ulElement != 0) {
      it = oryn::detail::find_element(entries, ulElement);
      if (it == entries.end()) {
        return ERROR_QUE_ELEMENT_NOT_EXIST;
      }
    }
    if (it != entries.end()) {
      oryn::detail::hand_out(*it, pRequest, pcbData, ppbuf, pbPriority);
      entries.erase(it);
      if (entries.empty()) {
        oryn::detail::note_change();
      }
      return NO_ERROR;
    }
    if (fWait != DCWW_WAIT) {
      queue->notify = hev;
      return ERROR_QUE_EMPTY;
    }
    ++queue->waiting_readers;
    oryn::detail::note_change();
    queue->written.wait(lock);
    --queue->waiting_readers;
  }
}

APIRET DosPeekQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, PULONG pulElement,
                    BOOL fNoWait, PBYTE pbPriority, HEV hev) {
  ORYN_FAULT_POINT();
  if (pulElement == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  auto queue = queues().find(hq);
  if (!queue || (hev != 0 && !oryn::detail::event_exists(hev))) {
    return ERROR_INVALID_HANDLE;
  }
  const ULONG after = *pulElement;
  std::unique_lock lock(queue->mutex);
  for (;;) {
    if (queue->closed) {
      return ERROR_INVALID_HANDLE;
    }
    if (auto it = oryn::detail::find_after(queue->entries, after); it != queue->entries.end()) {
      oryn::detail::hand_out(*it, pRequest, pcbData, ppbuf, pbPriority);
      *pulElement = it->element;
      return NO_ERROR;
    }
    if (fNoWait != DCWW_WAIT) {
      queue->notify = hev;
      return ERROR_QUE_EMPTY;
    }
    queue->written.wait(lock);
  }
}

APIRET DosQueryQueue(HQUEUE hq, PULONG pcEntries) {
  ORYN_FAULT_POINT();
  if (pcEntries == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  auto queue = queues().find(hq);
  if (!queue) {
    return ERROR_INVALID_HANDLE;
  }
  std::lock_guard lock(queue->mutex);
  *pcEntries = static_cast<ULONG>(queue->entries.size());
  return NO_ERROR;
}

}  // extern "C"

namespace oryn::test {

bool wait_queues_idle(uint32_t timeout_ms) {
  auto &watch = oryn::detail::queue_watch();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard lock(watch.mutex);
      seen = watch.changes;
    }
    if (oryn::detail::all_queues_idle()) {
      return true;
    }
    std::unique_lock lock(watch.mutex);
    if (!watch.changed.wait_until(lock, deadline, [&] { return watch.changes != seen; })) {
      lock.unlock();
      return oryn::detail::all_queues_idle();
    }
  }
}

}  // namespace oryn::test
