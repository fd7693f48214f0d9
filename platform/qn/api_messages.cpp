// Anchor blocks, message queues, messages and timers.
#include "desktop.h"
#include "errors.h"

using namespace qn;

namespace {

// Ties each thread to an anchor block and at most one message queue, and offers message passing
// and timers on top of them. A thread calls WinInitialize, then WinCreateMsgQueue, and only then
// can it fetch messages; WinTerminate or the end of the thread undoes both. The handle tables and
// the thread maps live in the shared Desktop and are used under its lock. This constant is set
// during static initialization, so it names the thread that ran it, which the exit guard treats
// differently from the others.
const std::thread::id kProcessThread = std::this_thread::get_id();

// Takes the thread's queue and anchor block with it when the thread ends.
struct ThreadExitGuard {
  // Set by WinInitialize. A thread that never initialized leaves the Desktop alone when it ends.
  bool armed = false;
  ~ThreadExitGuard() {
    if (!armed) return;
    Desktop &d = Desktop::current();
    Lock lk(d.mu);
    if (MessageQueue *q = d.queueOfCurrentThread()) {
      if (std::this_thread::get_id() == kProcessThread) {
        // The process is ending: no window procedure is called any more.
        auto orphan = [&](Window &w) {
          if (w.queue == q) w.queue = nullptr;
        };
        // Windows under both roots have to lose the queue before destroyQueue runs. Other threads
        // skip this step.
        d.tree.forEachInSubtree(d.tree.desktop(), orphan);
        d.tree.forEachInSubtree(d.tree.objectRoot(), orphan);
      }
      d.destroyQueue(lk, *q);
    }
    // After WinTerminate the guard is still armed, but it finds neither queue nor entry and does
    // nothing.
    auto it = d.anchorOfThread.find(std::this_thread::get_id());
    if (it != d.anchorOfThread.end()) {
      // The handle is read from the map entry, so the block has to be removed before the entry is
      // erased.
      d.anchorBlocks.remove(it->second);
      d.anchorOfThread.erase(it);
    }
  }
};
thread_local ThreadExitGuard tExitGuard;

// The calling thread's anchor block if hab names it.
AnchorBlock *ownAnchorBlock(Desktop &d, HAB hab) {
  AnchorBlock *ab = d.anchorBlock(hab);
  // A valid handle that belongs to another thread is refused just like an unknown one.
  if (!ab || ab->thread != std::this_thread::get_id()) {
    setLastError(QNERR_INVALID_HAB);
    return nullptr;
  }
  return ab;
}

MessageQueue *ownQueue(Desktop &d, HAB hab) {
  if (!ownAnchorBlock(d, hab)) return nullptr;
  MessageQueue *q = d.queueOfCurrentThread();
  if (!q) setLastError(QNERR_NO_MSG_QUEUE);
  return q;
}

MessageQueue *queueOrCurrent(Desktop &d, HMQ hmq) {
  // 0 stands for the calling thread's queue; if it has none, the error is the same as for a bad
  // handle.
  MessageQueue *q = hmq ? d.queueOf(hmq) : d.queueOfCurrentThread();
  if (!q) setLastError(QNERR_INVALID_HMQ);
  return q;
}

// The queue a timer of hwnd, or of the thread of hab when hwnd is 0, goes to;
// null with the error set.
MessageQueue *timerQueue(Desktop &d, HAB hab, HWND hwnd) {
  MessageQueue *q = nullptr;
  if (hwnd) {
    Window *w = d.window(hwnd);
    if (!w) return nullptr;
    q = w->queue;
  } else {
    AnchorBlock *ab = d.anchorBlock(hab);
    if (!ab) {
      setLastError(QNERR_INVALID_HAB);
      return nullptr;
    }
    q = d.queueOf(ab->hmq);
  }
  if (!q) setLastError(QNERR_NO_MSG_QUEUE);
  return q;
}

}  // namespace

extern "C" {

HAB WinInitialize(ULONG) {
  if (injectedFault("WinInitialize")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  auto it = d.anchorOfThread.find(std::this_thread::get_id());
  if (it != d.anchorOfThread.end()) {
    // Repeated calls share one block and are counted: after two calls to WinInitialize it takes
    // two calls to WinTerminate to end it.
    if (AnchorBlock *ab = d.anchorBlock(it->second)) {
      ++ab->initCount;
      return ab->hab;
    }
  }
  auto ab = std::make_unique<AnchorBlock>();
  // Kept because ab is empty after the move, while the block still needs its own handle, known
  // only after the insertion.
  AnchorBlock *raw = ab.get();
  raw->thread = std::this_thread::get_id();
  raw->initCount = 1;
  const HAB hab = d.anchorBlocks.add(std::move(ab));
  if (!hab) {
    setLastError(QNERR_OUT_OF_MEMORY);
    return 0;
  }
  raw->hab = hab;
  d.anchorOfThread[raw->thread] = hab;
  // The first access to the thread-local guard also constructs it, which is what makes its
  // destructor run at thread exit.
  tExitGuard.armed = true;
  return hab;
}

BOOL WinTerminate(HAB hab) {
  if (injectedFault("WinTerminate")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  AnchorBlock *ab = ownAnchorBlock(d, hab);
  if (!ab) return FALSE;
  if (--ab->initCount > 0) return TRUE;
  // The queue goes first, while the anchor block it refers to still exists. ab must not be used
  // once the block is removed.
  if (MessageQueue *q = d.queueOfCurrentThread()) d.destroyQueue(lk, *q);
  d.anchorOfThread.erase(std::this_thread::get_id());
  d.anchorBlocks.remove(hab);
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) {
  if (injectedFault("WinCreateMsgQueue")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  AnchorBlock *ab = ownAnchorBlock(d, hab);
  if (!ab) return 0;
  // One queue per thread: queueOfThread has room for a single entry, and a second queue would
  // displace the first.
  if (d.queueOfCurrentThread()) {
    setLastError(QNERR_QUEUE_EXISTS);
    return 0;
  }
  if (cmsg < 0) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  auto q = std::make_unique<MessageQueue>();
  MessageQueue *raw = q.get();
  raw->hab = hab;
  raw->thread = std::this_thread::get_id();
  // 0 asks for the configured default size; negative values were refused above.
  raw->capacity = cmsg > 0 ? static_cast<uint32_t>(cmsg) : d.cfg.defaultQueueSize;
  raw->codePage = d.cfg.codePage;
  const HMQ hmq = d.queues.add(std::move(q));
  if (!hmq) {
    setLastError(QNERR_OUT_OF_MEMORY);
    return 0;
  }
  raw->hmq = hmq;
  // Lets calls that get only an anchor block, such as timerQueue, find the queue.
  ab->hmq = hmq;
  d.queueOfThread[raw->thread] = raw;
  return hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  if (injectedFault("WinDestroyMsgQueue")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = d.queueOf(hmq);
  if (!q) {
    setLastError(QNERR_INVALID_HMQ);
    return FALSE;
  }
  // Another thread may post to this queue but not destroy it.
  if (q->thread != std::this_thread::get_id()) {
    setLastError(QNERR_WRONG_THREAD);
    return FALSE;
  }
  d.destroyQueue(lk, *q);
  return TRUE;
}

BOOL WinCancelShutdown(HMQ hmq, BOOL fCancelAlways) {
  if (injectedFault("WinCancelShutdown")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = queueOrCurrent(d, hmq);
  if (!q) return FALSE;
  q->cancelShutdown = fCancelAlways != 0;
  return TRUE;
}

ULONG WinQueryCp(HMQ hmq) {
  if (injectedFault("WinQueryCp")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = queueOrCurrent(d, hmq);
  return q ? q->codePage : 0;
}

BOOL WinSetCp(HMQ hmq, ULONG idCodePage) {
  if (injectedFault("WinSetCp")) return FALSE;
  // Checked before the queue is looked up, so an unsupported code page is reported even if hmq is
  // bad as well.
  if (idCodePage != 850 && idCodePage != 437 && idCodePage != 1004) {
    setLastError(QNERR_CODEPAGE_NOT_SUPPORTED);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = queueOrCurrent(d, hmq);
  if (!q) return FALSE;
  q->codePage = idCodePage;
  return TRUE;
}

ERRORID WinGetLastError(HAB) { return takeLastError(); }

ULONG WinGetCurrentTime(HAB) { return Desktop::current().clock.now(); }

HAB WinQueryAnchorBlock(HWND hwnd) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.windowOrRoot(hwnd);
  if (!w) return 0;
  if (!w->queue) {
    // The roots belong to nobody; answer the caller's own.
    auto it = d.anchorOfThread.find(std::this_thread::get_id());
    return it == d.anchorOfThread.end() ? 0 : it->second;
  }
  return w->queue->hab;
}

HMQ WinQueryQueueOfWindow(HWND hwnd) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.windowOrRoot(hwnd);
  // 0 for an unknown window as well as for one without a queue.
  return w && w->queue ? w->queue->hmq : 0;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
  if (!pqmsg) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  *pqmsg = QMSG{};
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = ownQueue(d, hab);
  if (!q) return FALSE;
  d.takeMessage(lk, *q, pqmsg, MessageFilter{hwndFilter, msgFilterFirst, msgFilterLast}, Remove::Yes,
                Wait::Yes);
  // FALSE ends the usual message loop. It also results from a bad hab or a missing queue, in which
  // case the message has been cleared and msg is not WM_QUIT.
  return pqmsg->msg != WM_QUIT;
}

BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl) {
  if (!pqmsg) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = ownQueue(d, hab);
  if (!q) return FALSE;
  // Filled in place of the caller's structure, which therefore stays untouched when there is no
  // message.
  QMSG m{};
  // Without PM_REMOVE the message stays in place and a later call can return it again.
  const Remove remove = (fl & PM_REMOVE) ? Remove::Yes : Remove::No;
  if (!d.takeMessage(lk, *q, &m, MessageFilter{hwndFilter, msgFilterFirst, msgFilterLast}, remove,
                     Wait::No)) {
    return FALSE;
  }
  *pqmsg = m;
  return TRUE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  // Messages posted with WinPostQueueMsg have no window, so they end here; the message loop must
  // handle them itself.
  if (!pqmsg || !pqmsg->hwnd) return nullptr;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // The lock is handed over with the call, so nothing here may touch the desktop afterwards.
  return d.sendAndUnlock(lk, pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WindowCall call("WinPostMsg", hwnd);
  if (!call) return FALSE;
  Desktop &d = call.d;
  Window *w = call.w;
  // A window can exist without a queue, as the roots do, and then there is nowhere to post.
  if (!w->queue) {
    setLastError(QNERR_NO_MSG_QUEUE);
    return FALSE;
  }
  return d.post(*w->queue, hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (injectedFault("WinPostQueueMsg")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = d.queueOf(hmq);
  if (!q) {
    setLastError(QNERR_INVALID_HMQ);
    return FALSE;
  }
  // Posted with window 0: the message is meant for the thread, not for one of its windows.
  return d.post(*q, 0, msg, mp1, mp2) ? TRUE : FALSE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (injectedFault("WinSendMsg")) return nullptr;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.sendAndUnlock(lk, hwnd, msg, mp1, mp2);
}

BOOL WinInSendMsg(HAB) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = d.queueOfCurrentThread();
  return q && q->servingSends > 0;
}

BOOL WinWaitMsg(HAB hab, ULONG msgFirst, ULONG msgLast) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = ownQueue(d, hab);
  if (!q) return FALSE;
  // Window 0 in the filter: this call can narrow the wait by message range but not by window.
  d.waitForMessage(lk, *q, MessageFilter{0, msgFirst, msgLast});
  return TRUE;
}

ULONG WinQueryQueueStatus(HWND) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = d.queueOfCurrentThread();
  // Without a queue the answer is 0, the same as for a queue with nothing waiting.
  if (!q) return 0;
  ULONG status = 0;
  if (!q->posted.empty()) status |= QS_POSTMSG;
  if (!q->sends.empty()) status |= QS_SENDMSG;
  if (!q->paintPending.empty()) status |= QS_PAINT;
  const uint32_t now = d.clock.now();
  for (const Timer &t : q->timers) {
    // A timer counts once it is due, before any message for it has been fetched.
    if (timeReached(now, t.due)) status |= QS_TIMER;
  }
  if (!d.input.events.empty()) {
    QMSG m;
    // Only the oldest input event is looked at, and only if routing gives it to this queue. Input
    // for this thread behind another thread's event does not show yet.
    if (d.routeInput(d.input.events.front(), &m) == q) status |= QS_INPUT;
  }
  return status;
}

ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  if (injectedFault("WinStartTimer")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  MessageQueue *q = timerQueue(d, hab, hwnd);
  if (!q) return 0;
  // Timers of a window need an id from 1 to 0xFFFF: 0 and 0x10000 are refused. Without a window
  // the id goes to startTimer unchecked, and the result tells the caller which id to use.
  if (hwnd && (idTimer == 0 || idTimer > 0xFFFF)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  return d.startTimer(*q, hwnd, idTimer, dtTimeout);
}

BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer) {
  if (injectedFault("WinStopTimer")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // The same lookup as in WinStartTimer, so hab and hwnd must lead to the queue the timer was
  // started on.
  MessageQueue *q = timerQueue(d, hab, hwnd);
  if (!q) return FALSE;
  return d.stopTimer(*q, hwnd, idTimer) ? TRUE : FALSE;
}

}  // extern "C"
