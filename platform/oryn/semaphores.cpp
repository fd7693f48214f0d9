// Event and mutex semaphores.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "handle_table.h"
#include "internal.h"
#include "oryn/oryn_test.h"
#include "oryn/thread.h"

namespace oryn::detail {
namespace {

// Implements event and mutex semaphores as objects that each carry their own std::mutex and
// condition variable, reached by handle through two tables. A call looks up the object, locks it,
// and checks closed before it trusts the rest of the state. Closing removes the handle first, then
// sets closed under the object's mutex and wakes all waiters, so a thread that found the object
// earlier still ends with ERROR_INVALID_HANDLE. Names of both kinds sit in one set; a name is
// claimed before the handle is made and given back on close or when the table is full.
struct EventSem {
  std::mutex mutex;
  std::condition_variable changed;
  bool posted = false;
  ULONG post_count = 0;  // posts since the last reset
  // Needed besides the removal from the table: a waiter may have looked up the object before the
  // handle went away.
  bool closed = false;
  std::string name;
};

struct MutexSem {
  std::mutex mutex;
  std::condition_variable released;
  // 0 means free, so a thread id must never be 0. While the owner is set, depth is at least 1.
  TID owner = 0;
  ULONG depth = 0;  // nested requests of the owner
  bool closed = false;
  std::string name;
};

// Allocated on first use and never deleted, so threads still running while static objects are
// destroyed can go on using the table.
HandleTable<EventSem> &events() {
  static auto *table = new HandleTable<EventSem>(handles::Kind::EventSem);
  return *table;
}

HandleTable<MutexSem> &mutexes() {
  static auto *table = new HandleTable<MutexSem>(handles::Kind::MutexSem);
  return *table;
}

// Names of both kinds of semaphore share one space, as they would in the
// system's name space for semaphores.
struct SemNames {
  std::mutex mutex;
  std::set<std::string> taken;
};

SemNames &names() {
  static auto *instance = new SemNames;
  return *instance;
}

// Returns false when the name is taken. An empty name stands for an unnamed semaphore and always
// succeeds, so any number of those can coexist. A caller that fails later must call release_name.
bool claim_name(const std::string &name) {
  if (name.empty()) {
    return true;
  }
  SemNames &n = names();
  std::lock_guard lock(n.mutex);
  return n.taken.insert(name).second;
}

void release_name(const std::string &name) {
  if (name.empty()) {
    return;
  }
  SemNames &n = names();
  std::lock_guard lock(n.mutex);
  n.taken.erase(name);
}

// Waits on cv until ready() or the time-out; false on time-out.
template <class Ready>
bool wait_for(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, ULONG timeout, Ready ready) {
  if (timeout == SEM_INDEFINITE_WAIT) {
    cv.wait(lock, ready);
    return true;
  }
  // The deadline is fixed once, so spurious wake-ups or notifications that leave ready() false do
  // not lengthen the wait. At the deadline wait_until returns the value of ready(), so a change
  // that arrives just in time still counts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  return cv.wait_until(lock, deadline, ready);
}

}  // namespace

// The answer may be out of date on return; the timer service learns of a later close when
// post_event_internal returns false.
bool event_exists(HEV hev) { return events().find(hev) != nullptr; }

// The post used by timers. Unlike DosPostEventSem it does not tell an already posted event apart:
// false means only that the semaphore is gone, upon which the timer removes itself.
bool post_event_internal(HEV hev) {
  auto sem = events().find(hev);
  if (!sem) {
    return false;
  }
  {
    std::lock_guard lock(sem->mutex);
    if (sem->closed) {
      return false;
    }
    ++sem->post_count;
    sem->posted = true;
  }
  sem->changed.notify_all();
  return true;
}

}  // namespace oryn::detail

using oryn::detail::events;
using oryn::detail::mutexes;

extern "C" {

APIRET DosCreateEventSem(PCSZ pszName, HEV *phev, ULONG flAttr, BOOL fPosted) {
  ORYN_FAULT_POINT();
  if (phev == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  auto sem = std::make_shared<oryn::detail::EventSem>();
  sem->posted = fPosted != FALSE;
  // Being created posted counts as one post, so a reset straight after creation reports 1.
  sem->post_count = sem->posted ? 1 : 0;
  sem->name = pszName != nullptr ? oryn::detail::upper(pszName) : std::string();
  // Claimed before the insertion, so a duplicate name never gets a handle, not even for a moment.
  if (!oryn::detail::claim_name(sem->name)) {
    return ERROR_DUPLICATE_NAME;
  }
  *phev = events().insert(sem);
  if (*phev == 0) {  // the table is full
    // Without this the name would stay taken with no semaphore left to close.
    oryn::detail::release_name(sem->name);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  return NO_ERROR;
}

APIRET DosCloseEventSem(HEV hev) {
  ORYN_FAULT_POINT();
  auto sem = events().remove(hev);
  if (!sem) {
    return ERROR_INVALID_HANDLE;
  }
  {
    std::lock_guard lock(sem->mutex);
    sem->closed = true;
  }
  sem->changed.notify_all();
  oryn::detail::release_name(sem->name);
  return NO_ERROR;
}

APIRET DosPostEventSem(HEV hev) {
  ORYN_FAULT_POINT();
  auto sem = events().find(hev);
  if (!sem) {
    return ERROR_INVALID_HANDLE;
  }
  bool was_posted;
  {
    std::lock_guard lock(sem->mutex);
    if (sem->closed) {
      return ERROR_INVALID_HANDLE;
    }
    was_posted = sem->posted;
    // Counts repeated posts too: three posts without a reset return NO_ERROR, then
    // ERROR_ALREADY_POSTED twice, and the reset reports 3.
    ++sem->post_count;
    sem->posted = true;
  }
  // Waiters need no second wake-up here, since the post that set the flag notifies them.
  if (was_posted) {
    return ERROR_ALREADY_POSTED;
  }
  sem->changed.notify_all();
  return NO_ERROR;
}

APIRET DosResetEventSem(HEV hev, PULONG pulPostCt) {
  ORYN_FAULT_POINT();
  auto sem = events().find(hev);
  if (!sem) {
    return ERROR_INVALID_HANDLE;
  }
  std::lock_guard lock(sem->mutex);
  if (sem->closed) {
    return ERROR_INVALID_HANDLE;
  }
  // Written before the check below, so the caller gets a count of 0 along with
  // ERROR_ALREADY_RESET.
  if (pulPostCt != nullptr) {
    *pulPostCt = sem->post_count;
  }
  if (!sem->posted) {
    return ERROR_ALREADY_RESET;
  }
  sem->posted = false;
  sem->post_count = 0;
  return NO_ERROR;
}

APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout) {
  ORYN_FAULT_POINT();
  auto sem = events().find(hev);
  if (!sem) {
    return ERROR_INVALID_HANDLE;
  }
  std::unique_lock lock(sem->mutex);
  // A poll answers at once, without the clock or the condition variable.
  const bool ready =
      ulTimeout == SEM_IMMEDIATE_RETURN
          ? sem->posted || sem->closed
          : oryn::detail::wait_for(sem->changed, lock, ulTimeout, [&] { return sem->posted || sem->closed; });
  // Closing also makes the wait condition true, so closed has to be tested before ready. A
  // successful wait leaves the event posted: later waiters pass as well until someone resets it.
  if (sem->closed) {
    return ERROR_INVALID_HANDLE;
  }
  return ready ? NO_ERROR : ERROR_TIMEOUT;
}

APIRET DosCreateMutexSem(PCSZ pszName, HMTX *phmtx, ULONG flAttr, BOOL fOwned) {
  ORYN_FAULT_POINT();
  if (phmtx == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  auto sem = std::make_shared<oryn::detail::MutexSem>();
  // No lock is needed, as no other thread can reach the object before it is in the table. An
  // owning creator has to release it once.
  if (fOwned != FALSE) {
    sem->owner = oryn::current_thread_id();
    sem->depth = 1;
  }
  sem->name = pszName != nullptr ? oryn::detail::upper(pszName) : std::string();
  if (!oryn::detail::claim_name(sem->name)) {
    return ERROR_DUPLICATE_NAME;
  }
  *phmtx = mutexes().insert(sem);
  if (*phmtx == 0) {  // the table is full
    oryn::detail::release_name(sem->name);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  return NO_ERROR;
}

APIRET DosCloseMutexSem(HMTX hmtx) {
  ORYN_FAULT_POINT();
  // Ownership is not checked: a mutex can be closed while another thread holds it, and that
  // thread's release then fails with ERROR_INVALID_HANDLE.
  auto sem = mutexes().remove(hmtx);
  if (!sem) {
    return ERROR_INVALID_HANDLE;
  }
  {
    std::lock_guard lock(sem->mutex);
    sem->closed = true;
  }
  sem->released.notify_all();
  oryn::detail::release_name(sem->name);
  return NO_ERROR;
}

APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
  ORYN_FAULT_POINT();
  auto sem = mutexes().find(hmtx);
  if (!sem) {
    return ERROR_INVALID_HANDLE;
  }
  const TID self = oryn::current_thread_id();
  std::unique_lock lock(sem->mutex);
  if (sem->closed) {
    return ERROR_INVALID_HANDLE;
  }
  if (sem->owner == self) {
    // One more request would wrap depth to 0 while the owner is still set, and the nesting would
    // be lost.
    if (sem->depth == ~ULONG{0}) {
      return ERROR_INVALID_PARAMETER;
    }
    ++sem->depth;
    return NO_ERROR;
  }
  const bool free =
      oryn::detail::wait_for(sem->released, lock, ulTimeout, [&] { return sem->owner == 0 || sem->closed; });
  // Tested before the time-out result, because a close ends the wait even though the mutex may
  // still be owned.
  if (sem->closed) {
    return ERROR_INVALID_HANDLE;
  }
  if (!free) {
    return ERROR_TIMEOUT;
  }
  // Still under the lock that saw owner == 0, so of several woken threads just one gets the mutex.
  sem->owner = self;
  sem->depth = 1;
  return NO_ERROR;
}

APIRET DosReleaseMutexSem(HMTX hmtx) {
  ORYN_FAULT_POINT();
  auto sem = mutexes().find(hmtx);
  if (!sem) {
    return ERROR_INVALID_HANDLE;
  }
  {
    std::lock_guard lock(sem->mutex);
    if (sem->closed) {
      return ERROR_INVALID_HANDLE;
    }
    // A free mutex has owner 0 and so ends here as well.
    if (sem->owner != oryn::current_thread_id()) {
      return ERROR_NOT_OWNER;
    }
    // Only the outermost release frees the mutex: after two requests the first release takes depth
    // from 2 to 1 and returns.
    if (--sem->depth > 0) {
      return NO_ERROR;
    }
    sem->owner = 0;
  }
  // One waiter is enough, since only one can become the owner; closing has to wake them all.
  sem->released.notify_one();
  return NO_ERROR;
}

}  // extern "C"

namespace oryn::test {
// The two sizes are read one after the other, so the sum is exact only while no semaphore is being
// created or closed.
size_t live_semaphores() { return events().size() + mutexes().size(); }
}  // namespace oryn::test
