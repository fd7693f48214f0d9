// The server side of request dispatch: the server record and lock, the
// per-thread records that let any Java thread wait for the server, and the
// object window through which requests reach the server thread.
//
// A caller's event semaphore is posted at rest. A request resets it, posts
// the request to the object window and waits; the server runs the request
// and posts the semaphore again, so each thread has at most one request
// outstanding.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "kovai/kovai.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_requests.h"

namespace {

// A thread's record, also kept on a process-wide list: records live as long
// as the process, also when their thread has ended.
struct ThreadRecord {
  threadStruct ts;
  ThreadRecord *next;
};

thread_local ThreadRecord *threadSlot = nullptr;
std::atomic<ThreadRecord *> threadRecords{nullptr};

// How long one slice of a wait for the server lasts, so that the VM can
// suspend a waiting thread.
constexpr ULONG kWaitSliceMs = 51;

// How long a caller polls for the answer before it sleeps. Most requests are
// answered within this (a 640 x 480 image is drawn in about half of it),
// while waking a sleeping thread costs tens of microseconds.
constexpr auto kPollForAnswer = std::chrono::microseconds(120);

// Polling only pays while the server has a core of its own to answer on.
bool serverHasOwnCore() {
  static const bool own = [] {
    ULONG processors = 1;
    return DosQuerySysInfo(QSV_NUMPROCESSORS, QSV_NUMPROCESSORS, &processors, sizeof processors) ==
               NO_ERROR &&
           processors >= 2;
  }();
  return own;
}

// Polls sem for up to kPollForAnswer: NO_ERROR once posted, ERROR_TIMEOUT
// when still not, or the error of a failed poll. Between two looks it only
// reads the clock, so that the server, which takes the semaphore's locks to
// post it, seldom finds them taken and never has to sleep on them.
APIRET pollForAnswer(HEV sem) {
  constexpr auto kBetweenLooks = std::chrono::microseconds(1);
  auto now = std::chrono::steady_clock::now();
  const auto until = now + kPollForAnswer;
  for (;;) {
    const APIRET rc = DosWaitEventSem(sem, SEM_IMMEDIATE_RETURN);
    if (rc != ERROR_TIMEOUT || now >= until) return rc;
    const auto nextLook = now + kBetweenLooks;
    // A thread waiting for this core (the server, perhaps) runs first.
    std::this_thread::yield();
    while ((now = std::chrono::steady_clock::now()) < nextLook) {}
  }
}

}  // namespace

extern "C" {

WServerData *WServer = nullptr;
ULONG serverEntered = 0;

ULONG currentTid(void) {
  PTIB ptib = nullptr;
  PPIB ppib = nullptr;
  const APIRET rc = DosGetInfoBlocks(&ptib, &ppib);
  if (rc != NO_ERROR) {
    ORYN_ERROR(rc);
    return 0;
  }
  return ptib->tib_ultid;
}

void threadAllocStore(void) {
  AWT_ENTRY_VOID(AWT_MASK_SERVICE);
  ThreadRecord *record = static_cast<ThreadRecord *>(awtAlloc(sizeof(ThreadRecord)));
  if (record == nullptr) {
    AwtSignal("java/lang/OutOfMemoryError", nullptr);
    AWT_EXIT_VOID(2);
    return;
  }
  record->next = threadRecords.load(std::memory_order_relaxed);
  while (!threadRecords.compare_exchange_weak(record->next, record, std::memory_order_release,
                                              std::memory_order_relaxed)) {}
  threadSlot = record;
  threadStruct *ts = &record->ts;

  ts->tid = currentTid();
  if (WServer != nullptr && ts->tid == WServer->tid) {
    ts->sem = NULLHANDLE;
    ts->hab = WServer->hab;
    ts->hmq = WServer->hmq;
    AWT_EXIT_VOID(1);
    return;
  }
  const APIRET rc = DosCreateEventSem(nullptr, &ts->sem, 0, TRUE);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
  ts->hab = WinInitialize(0);
  if (ts->hab == NULLHANDLE) QN_ERROR();
  ts->hmq = WinCreateMsgQueue(ts->hab, 0);
  if (ts->hmq == NULLHANDLE) QN_ERROR();
  // The system never posts WM_QUIT to this queue at shut-down.
  if (!WinCancelShutdown(ts->hmq, TRUE)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

ULONG threadGetValue(ULONG id) {
  AWT_ENTRY(AWT_MASK_SERVICE, "id=%lu", (unsigned long)id);
  if (threadSlot == nullptr) threadAllocStore();
  ULONG rc = 0;
  if (threadSlot != nullptr) {
    const threadStruct *ts = &threadSlot->ts;
    switch (id) {
      case 0:
        rc = ts->tid;
        break;
      case 1:
        rc = ts->sem;
        break;
      case 2:
        rc = ts->hab;
        break;
      case 3:
        rc = ts->hmq;
        break;
      default:
        AWT_TRACE("Invalid id value");
        break;
    }
  } else if (id > 3) {
    AWT_TRACE("Invalid id value");
  }
  AWT_EXIT(1, "rc=%lu", (unsigned long)rc);
  return rc;
}

bool threadIsServer(void) {
  if (WServer == nullptr || WServer->tid == 0) return false;
  const ULONG tid = threadSlot != nullptr ? threadSlot->ts.tid : currentTid();
  return tid == WServer->tid;
}

ULONG EnterServer(void) {
  if (serverEntered != 0) return 0;
  monitorEnter(WServer->hjava);
  serverEntered = 1;
  return 1;
}

void ExitServer(ULONG token) {
  if (token != 1) return;
  serverEntered = 0;
  monitorExit(WServer->hjava);
}

APIRET WaitForServer(HEV sem) {
  // Always, however long the last requests took: the window system keeps the
  // server thread awake for its next message only while messages come in
  // quick succession, so a caller that stopped polling after slow answers
  // would leave both sides sleeping for good.
  if (serverHasOwnCore()) {
    const APIRET rc = pollForAnswer(sem);
    if (rc != ERROR_TIMEOUT) return rc;
  }
  sys_thread_t *self = nullptr;
  bool selfKnown = false;
  for (;;) {
    const APIRET rc = DosWaitEventSem(sem, kWaitSliceMs);
    if (rc != ERROR_TIMEOUT) return rc;
    if (!selfKnown) {
      self = sysThreadSelf();
      selfKnown = true;
    }
    if (sysThreadSuspendRequested(self) != 0) sysThreadCheck(self);
  }
}

constexpr int kPostAttempts = 3;

MRESULT ObjectWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg >= AWT_REQUEST_FIRST && msg <= AWT_REQUEST_LAST) {
    AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%#lx,mp1=%p,mp2=%p",
              reinterpret_cast<void *>(static_cast<uintptr_t>(hwnd)), (unsigned long)msg, mp1, mp2);
    // Ids whose I-function is not built yet reach none; their caller is
    // still answered.
    const AwtRequestFunction ifn = awtRequestDispatch[msg - AWT_REQUEST_FIRST];
    if (ifn != nullptr) {
      awtAllocSwitchServe(PVOIDFROMMP(mp1));
      ifn(PVOIDFROMMP(mp1));
      awtAllocSwitchServe(nullptr);
    } else
      AWT_TRACE("No request function for id %#lx", (unsigned long)msg);
    // The caller waits for this post and for nothing else: a failed post is
    // reported and tried again, a few times, rather than leaving it waiting
    // for good. "Already posted" is an answer too.
    const HEV caller = static_cast<HEV>(ULONGFROMMP(mp2));
    for (int attempt = 0; attempt < kPostAttempts; ++attempt) {
      const APIRET rc = DosPostEventSem(caller);
      if (rc == NO_ERROR || rc == ERROR_ALREADY_POSTED) break;
      ORYN_ERROR(rc);
    }
    AWT_EXIT(1, "reply=%p", static_cast<void *>(nullptr));
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // extern "C"
