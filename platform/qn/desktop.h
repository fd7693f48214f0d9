// The desktop: every piece of window-system state of the process (the window
// tree, the classes, the anchor blocks and message queues, device input and
// focus, accelerator tables, pointers, system values and the screen) behind
// one lock, and the operations that need more than one of them: sending and
// posting, the message loop, destruction, invalidation and exposure.
//
// The C interface (api_*.cpp) reaches the one desktop through current();
// nothing else does. Window procedures are always called with the lock
// released, so they may call back into the system from any depth.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "clock.h"
#include "errors.h"
#include "handles/handle_table.h"
#include "input_state.h"
#include "message_queue.h"
#include "qn/qn_test.h"
#include "screen.h"
#include "window_tree.h"

namespace qn {

using Lock = std::unique_lock<std::mutex>;

// Tells the test's delivery watch (qn::test::set_delivery_watch), if any,
// of a message about to reach a window procedure.
void watchDelivery(HWND hwnd, ULONG msg);

struct AccelTable {
  USHORT codepage = 0;
  std::vector<ACCEL> entries;
  bool system = false;  // the system table is never destroyed
};

struct PointerShape {
  std::vector<test::PointerImage> images;
  bool system = false;
};

struct Enumeration {
  std::vector<HWND> windows;
  size_t next = 0;
  std::thread::id thread;
};

enum class Remove : bool { No = false, Yes = true };
enum class Wait : bool { No = false, Yes = true };
// After a layout change: repaint only what became visible, or the whole window.
enum class Repaint : bool { Uncovered = false, Whole = true };
// Activation that moves the focus into the window too.
enum class AndFocus : bool { No = false, Yes = true };

class Desktop {
 public:
  // Built on first use.
  [[nodiscard]] static Desktop &current();
  // The desktop if it was built; null before anything used the window system.
  [[nodiscard]] static Desktop *existing();

  // ---- state (guarded by mu) ---------------------------------------------
  std::mutex mu;
  std::condition_variable idleChanged;  // a queue's thread went to sleep
  config::DesktopConfig cfg;
  Clock clock;
  WindowTree tree;
  Screen screen;  // its lock is taken after mu, never before it

  std::map<std::string, std::unique_ptr<WindowClass>> classes;
  handles::HandleTable<AnchorBlock> anchorBlocks{handles::Kind::AnchorBlock};
  std::unordered_map<std::thread::id, HAB> anchorOfThread;
  handles::HandleTable<MessageQueue> queues{handles::Kind::MessageQueue};
  std::unordered_map<std::thread::id, MessageQueue *> queueOfThread;
  InputState input;
  handles::HandleTable<AccelTable> accelTables{handles::Kind::AccelTable};
  HACCEL systemAccel = 0;
  handles::HandleTable<PointerShape> pointers{handles::Kind::Pointer};
  std::vector<HPOINTER> systemPointers;  // index SPTR_
  handles::HandleTable<Enumeration> enumerations{handles::Kind::Enumeration};
  std::vector<LONG> sysValues;

  // ---- set-up ------------------------------------------------------------
  // Builds a fresh desktop for cfg (lock held); false if cfg is invalid.
  bool rebuild(const config::DesktopConfig &cfg);

  // ---- look-ups (lock held) ----------------------------------------------
  [[nodiscard]] MessageQueue *queueOfCurrentThread();
  [[nodiscard]] MessageQueue *queueOf(HMQ hmq) { return queues.get(hmq); }
  [[nodiscard]] AnchorBlock *anchorBlock(HAB hab) { return anchorBlocks.get(hab); }
  // A live window other than the two roots, or sets QNERR_INVALID_HWND.
  [[nodiscard]] Window *window(HWND hwnd);
  // Also accepts HWND_DESKTOP and HWND_OBJECT.
  [[nodiscard]] Window *windowOrRoot(HWND hwnd);
  [[nodiscard]] bool ownedByCurrentThread(const Window &w) const;

  // ---- messages ----------------------------------------------------------
  // Calls the window's procedure with the lock released. The window may be
  // gone when it returns.
  MRESULT callProcedure(Lock &lk, Window &w, ULONG msg, MPARAM mp1, MPARAM mp2);
  // WinSendMsg. *delivered is false when the window was dead or its thread
  // went away before taking the message.
  MRESULT send(Lock &lk, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool *delivered = nullptr);
  // The same for callers that are done with the lock: it is released on
  // return, which spares a same-thread send taking it again.
  MRESULT sendAndUnlock(Lock &lk, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  // Posts to the queue; false (QNERR_QUEUE_FULL) when it is full.
  bool post(MessageQueue &q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  // The heart of WinGetMsg and WinPeekMsg. False when there was nothing
  // (only without Wait).
  bool takeMessage(Lock &lk, MessageQueue &q, QMSG *out, const MessageFilter &f, Remove remove, Wait wait);
  // Blocks until something arrives for q (WinWaitMsg); serves sends meanwhile.
  void waitForMessage(Lock &lk, MessageQueue &q, const MessageFilter &f);
  void serveSend(Lock &lk, MessageQueue &q, SendRecord *s);
  // The start of each round of a pump of q: serves the first send waiting
  // for q (true: one was served, so the round starts again); without one,
  // takes the pump's asking again as the end of the input message it took
  // last.
  bool serveSendOrFinishInput(Lock &lk, MessageQueue &q);
  // Only a thread asleep on its queue needs the (costly) notification.
  void wake(MessageQueue &q) {
    q.arrivals.fetch_add(1, std::memory_order_release);
    if (q.sleeping) q.wake.notify_all();
  }
  void wakeAllQueues();
  // True when the thread of q sleeps with nothing to take.
  [[nodiscard]] bool isIdle(const MessageQueue &q) const;

  // ---- timers ------------------------------------------------------------
  ULONG startTimer(MessageQueue &q, HWND hwnd, ULONG id, uint32_t interval);
  bool stopTimer(MessageQueue &q, HWND hwnd, ULONG id);

  // ---- windows -----------------------------------------------------------
  // Destroys w and its children (each after its own children, each given
  // WM_DESTROY on its own thread). Only the owning thread may do so.
  bool destroyWindow(Lock &lk, HWND hwnd);
  // Destroys every window of q (queue going away).
  void destroyWindowsOf(Lock &lk, MessageQueue &q);
  void destroyQueue(Lock &lk, MessageQueue &q);

  // ---- painting ----------------------------------------------------------
  // Adds region (window coordinates) to w's invalid region; the children
  // get their parts with IncludeChildren::Yes or when w does not clip them.
  void invalidate(Window &w, const gfx::Region &region, IncludeChildren children);
  void invalidateAll(Window &w) {
    invalidate(w, gfx::Region(gfx::Rect{0, 0, w.cx, w.cy}), IncludeChildren::Yes);
  }
  void setInvalid(Window &w, gfx::Region region);
  // Layout changes: the screen area w covered before the change, and the
  // repaint after it: Repaint::Whole when w moved, sized or was shown,
  // else only what became visible.
  [[nodiscard]] gfx::Region coveredArea(const Window &w) const {
    return tree.visibleRegion(w, IncludeChildren::Yes);
  }
  void afterLayoutChange(Window &w, const gfx::Region &before, Repaint repaint);
  // Paints the bare desktop where nothing covers it within area (screen).
  void paintDesktop(const gfx::Region &area);

  // ---- input (input.cpp) -------------------------------------------------
  void queueInput(const RawInput &event);
  // Routes the head of the system input queue: the queue whose thread must
  // take it (null: nobody; the event is dropped) and its message.
  MessageQueue *routeInput(const RawInput &event, QMSG *msg);
  // Applies a taken event to the key states and the double-click memory.
  void inputTaken(const RawInput &event, const QMSG &msg);
  // Done by the receiving thread before it hands out a button press or a
  // key: activation on click, accelerator translation.
  void preprocessInput(Lock &lk, QMSG *msg);

  // The pointer's position (clamped to the screen) and shape; the screen's
  // observers hear of it.
  void setPointerPos(LONG x, LONG y);
  void setPointerShape(HPOINTER hptr);

  bool setFocus(Lock &lk, HWND hwndNew);
  bool setActive(Lock &lk, HWND hwnd, AndFocus focus);
  // Focus, capture and activation leave a window that goes away; the next
  // top-level window is activated when it was the active one.
  void forgetInputWindow(Lock &lk, Window &w);
  // The active top-level window `gone` is hidden, minimised or going: its
  // owner, else the frontmost other shown and enabled frame, becomes active,
  // so that the keyboard keeps working. Nothing changes when there is none.
  void activateNext(Lock &lk, HWND gone);

  // ---- accelerators (accelerators.cpp) -----------------------------------
  HACCEL makeSystemAccelTable();
  bool translateAccel(HWND target, HACCEL haccel, MessageQueue *q, QMSG *msg);

  // ---- pointers (pointers.cpp) -------------------------------------------
  void makeSystemPointers();

 private:
  Desktop();
  void sendCrossThread(Lock &lk, Window &w, MessageQueue &receiver, SendRecord &s);
  bool takeTimerMessage(MessageQueue &q, QMSG *out, const MessageFilter &f, Remove remove);
  bool takePaintMessage(MessageQueue &q, QMSG *out, const MessageFilter &f);
  bool filterTakesWindow(const MessageFilter &f, HWND hwnd);
  [[nodiscard]] bool hasWork(const MessageQueue &q, const MessageFilter &f) const;
  void sleepOn(Lock &lk, MessageQueue &q, const MessageFilter &f);
};

// The entry of a Win call on one window: the fault check under the call's
// own name, the desktop's lock, and the look-up of hwnd (QNERR_INVALID_HWND
// when it fails). False: answer the call's error value.
struct WindowCall {
  enum class Roots { Refused, Accepted };  // Accepted: HWND_DESKTOP and HWND_OBJECT too
  WindowCall(const char *name, HWND hwnd, Roots roots = Roots::Refused)
      : d(Desktop::current()),
        lk(d.mu),
        w(injectedFault(name)        ? nullptr
          : roots == Roots::Accepted ? d.windowOrRoot(hwnd)
                                     : d.window(hwnd)) {}
  explicit operator bool() const { return w != nullptr; }

  Desktop &d;
  Lock lk;
  Window *w;
};

// Reads an environment variable configuration (qn_test.h).
config::DesktopConfig configFromEnvironment();

}  // namespace qn
