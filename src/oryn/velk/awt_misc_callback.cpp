// The callback queue and the callback thread. Window procedures and
// I-functions describe a Java call in a CallBackData and queue it; the
// callback thread takes the requests off one at a time, merges bursts of
// repaints and of scroll requests, and calls the Java method on the
// target's current peer, without holding any lock of the system.
//
// The queue carries the address of each CallBackData, not a copy. A timer
// thread keeps at most one timer tick waiting in the queue, so that the
// callback thread wakes five times a second and the VM can suspend it.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kovai/kovai.h"
#include "oryn/oryn.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/java_records.h"

namespace {

constexpr const char *kQueueName = "\\QUEUES\\ORVIKAWT";
constexpr ULONG kTimerThreadStack = 8192;
constexpr ULONG kTickIntervalMs = 200;

// How the request trace shows an argument word: a Java int, boolean or
// char (or one half of a long) as the 32 bits Java has of it; a reference,
// or a word the signature does not describe, whole.
enum class WordShape { Int32, Whole };

// The shape of each argument word by the method's signature.
void wordShapes(const char *sig, WordShape (&shapes)[7]) {
  for (WordShape &s : shapes) s = WordShape::Whole;
  if (sig == nullptr || *sig != '(') return;
  ULONG word = 0;
  for (const char *p = sig + 1; *p != '\0' && *p != ')' && word < 7; ++p) {
    if (*p == 'L' || *p == '[') {  // a reference: one whole word
      while (*p == '[') ++p;
      if (*p == 'L') p = std::strchr(p, ';');
      if (p == nullptr || *p == '\0') return;
      ++word;
    } else {  // a long or a double takes two words, low word first
      const int words = *p == 'J' || *p == 'D' ? 2 : 1;
      for (int i = 0; i < words && word < 7; ++i) shapes[word++] = WordShape::Int32;
    }
  }
}

// The argument words of cd as the request trace shows them, 0 beyond
// parmCount.
struct ShownWords {
  unsigned long p[7];
};

ShownWords shownWords(const CallBackData *cd) {
  const intptr_t words[7] = {cd->p1, cd->p2, cd->p3, cd->p4, cd->p5, cd->p6, cd->p7};
  WordShape shapes[7];
  wordShapes(cd->methodSig, shapes);
  ShownWords shown{};
  for (ULONG i = 0; i < 7 && i < cd->parmCount; ++i)
    shown.p[i] = shapes[i] == WordShape::Int32 ? static_cast<unsigned long>(static_cast<uint32_t>(words[i]))
                                               : static_cast<unsigned long>(words[i]);
  return shown;
}

void traceRequest(ULONG mask, const CallBackData *cd) {
  if (!AwtTraceOn(mask)) return;
  const ShownWords w = shownWords(cd);
  AWT_TRACE_MASK(mask, "Request is [%p,%s,%s,%lu,x%lx,x%lx,x%lx,x%lx,x%lx,x%lx,x%lx]",
                 static_cast<void *>(cd->jhnd), cd->methodName, cd->methodSig, (unsigned long)cd->parmCount,
                 w.p[0], w.p[1], w.p[2], w.p[3], w.p[4], w.p[5], w.p[6]);
}

bool isScrollRequest(const char *method) {
  static constexpr const char *kScrollMethods[] = {"lineUp", "lineDown", "pageUp", "pageDown",
                                                   "dragAbsolute"};
  for (const char *m : kScrollMethods)
    if (std::strcmp(method, m) == 0) return true;
  return false;
}

bool isRepaintRequest(const char *method) { return std::strcmp(method, "handleRepaint") == 0; }

// One waiting entry of the queue, looked at without removing it.
struct QueueEntry {
  ULONG element;  // its element code, for reading it out
  ULONG code;     // request code
  CallBackData *cd;
};

// The waiting entry after `after` (0: the oldest), without waiting.
bool peekAfter(ULONG after, QueueEntry &entry) {
  REQUESTDATA request{};
  ULONG cb = 0;
  PVOID data = nullptr;
  BYTE priority = 0;
  ULONG element = after;
  if (DosPeekQueue(callBackQueue, &request, &cb, &data, &element, DCWW_NOWAIT, &priority, peekSem) !=
      NO_ERROR)
    return false;
  entry = {element, request.ulData, static_cast<CallBackData *>(data)};
  return true;
}

// Takes a peeked entry out of the queue; false (reported) when it cannot.
bool takeOut(const QueueEntry &entry) {
  REQUESTDATA request{};
  ULONG cb = 0;
  PVOID data = nullptr;
  BYTE priority = 0;
  const APIRET rc =
      DosReadQueue(callBackQueue, &request, &cb, &data, entry.element, DCWW_NOWAIT, &priority, peekSem);
  if (rc != NO_ERROR) {
    ORYN_ERROR(rc);
    return false;
  }
  return true;
}

// The smallest rectangle that holds both (p1 x, p2 y, p3 width, p4 height,
// signed 32-bit), into first.
struct Rect {
  int64_t x, y, w, h;
};

Rect rectOf(const CallBackData *cd) { return {cd->p1, cd->p2, cd->p3, cd->p4}; }

Rect merged(Rect first, const Rect &second) {
  if (second.x < first.x) {
    first.w = first.x + first.w - second.x;
    first.x = second.x;
  }
  if (second.y < first.y) {
    first.h = first.y + first.h - second.y;
    first.y = second.y;
  }
  if (second.x + second.w > first.x + first.w) first.w = second.x + second.w - first.x;
  if (second.y + second.h > first.y + first.h) first.h = second.y + second.h - first.y;
  return first;
}

intptr_t asWord(int64_t v) { return static_cast<intptr_t>(static_cast<int32_t>(static_cast<uint32_t>(v))); }

void storeRect(CallBackData *cd, const Rect &r) {
  cd->p1 = asWord(r.x);
  cd->p2 = asWord(r.y);
  cd->p3 = asWord(r.w);
  cd->p4 = asWord(r.h);
}

}  // namespace

extern "C" {

HQUEUE callBackQueue = NULLHANDLE;
std::atomic<ULONG> tickPending{0};
HEV peekSem = NULLHANDLE;

void CallBackThreadQ(void) {
  AWT_ENTRY_VOID(AWT_MASK_SERVICE);
  // One queue per process: a toolkit started again (after a failed start)
  // keeps the queue the callback thread already reads.
  if (callBackQueue != NULLHANDLE) {
    AWT_EXIT_VOID(2);
    return;
  }
  PTIB ptib = nullptr;
  PPIB ppib = nullptr;
  APIRET rc = DosGetInfoBlocks(&ptib, &ppib);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
  char name[64];
  std::snprintf(name, sizeof name, "%s-%lu", kQueueName,
                (unsigned long)(ppib != nullptr ? ppib->pib_ulpid : 0));
  rc = DosCreateQueue(&callBackQueue, QUE_FIFO, name);
  if (rc != NO_ERROR) {
    // No queue to open; init reports the failed start.
    ORYN_ERROR(rc);
    callBackQueue = NULLHANDLE;
    AWT_EXIT_VOID(3);
    return;
  }
  PID owner = 0;
  rc = DosOpenQueue(&owner, &callBackQueue, name);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
  AWT_EXIT_VOID(1);
}

void IssueCallBack(CallBackData *cd) {
  AWT_ENTRY(AWT_MASK_SERVICE, "ptr=%p", static_cast<void *>(cd));
  traceRequest(awt_trace_.mask, cd);
  const APIRET rc = DosWriteQueue(callBackQueue, CALLBACK_REQUEST, sizeof(CallBackData), cd, 0);
  if (rc != NO_ERROR) {
    ORYN_ERROR(rc);
    awtFree(cd);
  }
  AWT_EXIT_VOID(1);
}

CallBackData *Collapse(CallBackData *cd) {
  AWT_ENTRY(AWT_MASK_SERVICE, "ptr=%p", static_cast<void *>(cd));
  QueueEntry entry{};
  if (isScrollRequest(cd->methodName)) {
    // The latest scroll position wins, whichever scroll bar it is for.
    for (ULONG after = 0; peekAfter(after, entry); after = entry.element) {
      if (entry.code != CALLBACK_REQUEST || !isScrollRequest(entry.cd->methodName)) continue;
      AWT_TRACE("Later scroll call back entry being adopted...");
      // An entry that cannot be taken out stays queued and is called on its
      // own later; only one that is out can replace cd.
      if (!takeOut(entry)) continue;
      awtFree(cd);
      cd = entry.cd;
    }
  } else if (isRepaintRequest(cd->methodName)) {
    for (ULONG after = 0; peekAfter(after, entry); after = entry.element) {
      if (entry.code != CALLBACK_REQUEST || !isRepaintRequest(entry.cd->methodName) ||
          entry.cd->jhnd != cd->jhnd)
        continue;
      AWT_TRACE("Collapsing repaint requests...");
      AWT_TRACE("First entry is:  [%li,%li,%li,%li]", (long)cd->p1, (long)cd->p2, (long)cd->p3, (long)cd->p4);
      AWT_TRACE("Second entry is: [%li,%li,%li,%li]", (long)entry.cd->p1, (long)entry.cd->p2,
                (long)entry.cd->p3, (long)entry.cd->p4);
      CallBackData result = *cd;
      storeRect(&result, merged(rectOf(cd), rectOf(entry.cd)));
      AWT_TRACE("Result is:[%li,%li,%li,%li]", (long)result.p1, (long)result.p2, (long)result.p3,
                (long)result.p4);
      if (!takeOut(entry)) continue;
      *cd = result;
      awtFree(entry.cd);
    }
  }
  AWT_EXIT(1, "reply=%p", static_cast<void *>(cd));
  return cd;
}

void MakeCallBack(ExecEnv *ee, CallBackData *cd) {
  AWT_ENTRY(AWT_MASK_CALLBACK, "ptr=%p", static_cast<void *>(cd));
  traceRequest(awt_trace_.mask, cd);
  HObject *receiver =
      cd->jhnd != nullptr ? unhandAs<Classjava_awt_Component>(cd->jhnd)->peer.load() : nullptr;
  if (receiver == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  const char *name = cd->methodName;
  const char *sig = cd->methodSig;
  switch (cd->parmCount) {
    case 0:
      execute_java_dynamic_method(ee, receiver, name, sig);
      break;
    case 1:
      execute_java_dynamic_method(ee, receiver, name, sig, cd->p1);
      break;
    case 2:
      execute_java_dynamic_method(ee, receiver, name, sig, cd->p1, cd->p2);
      break;
    case 3:
      execute_java_dynamic_method(ee, receiver, name, sig, cd->p1, cd->p2, cd->p3);
      break;
    case 4:
      execute_java_dynamic_method(ee, receiver, name, sig, cd->p1, cd->p2, cd->p3, cd->p4);
      break;
    case 5:
      execute_java_dynamic_method(ee, receiver, name, sig, cd->p1, cd->p2, cd->p3, cd->p4, cd->p5);
      break;
    case 6:
      execute_java_dynamic_method(ee, receiver, name, sig, cd->p1, cd->p2, cd->p3, cd->p4, cd->p5, cd->p6);
      break;
    case 7:
      execute_java_dynamic_method(ee, receiver, name, sig, cd->p1, cd->p2, cd->p3, cd->p4, cd->p5, cd->p6,
                                  cd->p7);
      break;
    default:
      AWT_TRACE("oops shouldn't be here! - duff parmCount value %lu", (unsigned long)cd->parmCount);
      break;
  }
  ExecEnv *current = EE();
  if (current != nullptr && exceptionOccurred(current)) {
    AWT_TRACE("Exception occurred!");
    exceptionDescribe(current);
    exceptionClear(current);
  }
  AWT_EXIT_VOID(1);
}

void CallBackThread(void) {
  AWT_ENTRY_VOID(AWT_MASK_CALLBACK);
  awtAllocSwitchExempt();
  sys_thread_t *self = sysThreadSelf();
  TID timerTid = 0;
  if (DosCreateThread(&timerTid, CallBackTimer, 0, 0, kTimerThreadStack) != NO_ERROR) ORYN_ERROR(1);
  AWT_TRACE("Entering call back loop...");
  APIRET rc = DosCreateEventSem(nullptr, &peekSem, 0, FALSE);
  if (rc != NO_ERROR) ORYN_ERROR(rc);

  for (bool terminate = false; !terminate;) {
    REQUESTDATA request{};
    ULONG cb = 0;
    PVOID data = nullptr;
    BYTE priority = 0;
    rc = DosReadQueue(callBackQueue, &request, &cb, &data, 0, DCWW_WAIT, &priority, NULLHANDLE);
    if (rc != NO_ERROR) {
      ORYN_ERROR(rc);
      continue;
    }
    switch (request.ulData) {
      case CALLBACK_TIMER_TICK:
        AWT_TRACE_MASK(AWT_MASK_SERVICE, "Timer tick received");
        if (sysThreadSuspendRequested(self) != 0) sysThreadCheck(self);
        tickPending.store(0, std::memory_order_release);
        break;
      case CALLBACK_REQUEST: {
        AWT_TRACE("Call back request");
        CallBackData *cd = Collapse(static_cast<CallBackData *>(data));
        MakeCallBack(EE(), cd);
        awtFree(cd);
        break;
      }
      case CALLBACK_TERMINATE:
        AWT_TRACE("Termination request");
        terminate = true;
        break;
      default:
        break;
    }
  }
  AWT_EXIT_VOID(1);
}

void CallBackTimer(ULONG) {
  HEV sem = NULLHANDLE;
  APIRET rc = DosCreateEventSem(nullptr, &sem, DC_SEM_SHARED, FALSE);
  if (rc != NO_ERROR) {
    // Without its semaphore the thread has nothing to wait on.
    ORYN_ERROR(rc);
    return;
  }
  HTIMER timer = NULLHANDLE;
  rc = DosStartTimer(kTickIntervalMs, sem, &timer);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
  for (;;) {
    rc = DosWaitEventSem(sem, SEM_INDEFINITE_WAIT);
    if (rc != NO_ERROR) ORYN_ERROR(rc);
    // Marked pending before it is written: marked after, a tick read and
    // cleared at once by the callback thread would leave the mark set with
    // no tick queued, and no tick would ever be written again. For the same
    // reason a tick that could not be written is not pending.
    if (tickPending.exchange(1, std::memory_order_acq_rel) == 0) {
      rc = DosWriteQueue(callBackQueue, CALLBACK_TIMER_TICK, 0, nullptr, 0);
      if (rc != NO_ERROR) {
        ORYN_ERROR(rc);
        tickPending.store(0, std::memory_order_release);
      }
    }
    ULONG postCount = 0;
    rc = DosResetEventSem(sem, &postCount);
    if (rc != NO_ERROR) ORYN_ERROR(rc);
  }
}

}  // extern "C"
