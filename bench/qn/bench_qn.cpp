// Costs of the window manager's message paths, each beside a plain C++ peer
// doing the same hand-over, so the ratio can be read from one run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "qn/qn.h"
#include "qn/qn_test.h"

namespace {

constexpr ULONG kWork = WM_USER + 1;
constexpr ULONG kCount = WM_USER + 2;
constexpr ULONG kTask = WM_USER + 3;

std::atomic<long> gCounted{0};

MRESULT benchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kWork:
      return MRFROMLONG(LONGFROMMP(mp1) + 1);
    case kCount:
      gCounted.fetch_add(1, std::memory_order_relaxed);
      return nullptr;
    case kTask:
      (*static_cast<std::function<void()> *>(mp1))();
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// A thread with a queue and one object window, serving its loop.
class Server {
 public:
  Server() {
    thread_ = std::thread([this] {
      hab_ = WinInitialize(0);
      hmq_ = WinCreateMsgQueue(hab_, 1000);
      WinRegisterClass(hab_, "bench.Window", benchProc, 0, 0);
      hwnd_ = WinCreateWindow(HWND_OBJECT, "bench.Window", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr,
                              nullptr);
      ready_ = true;
      QMSG q;
      while (WinGetMsg(hab_, &q, 0, 0, 0)) WinDispatchMsg(hab_, &q);
      WinDestroyMsgQueue(hmq_);
      WinTerminate(hab_);
    });
    while (!ready_) std::this_thread::yield();
  }
  ~Server() {
    WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  HMQ hmq() const { return hmq_; }

 private:
  std::thread thread_;
  std::atomic<bool> ready_{false};
  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND hwnd_ = 0;
};

// ---- same-thread send -----------------------------------------------------

void BM_SameThreadSend(benchmark::State &state) {
  Server server;
  std::function<void()> task = [&] {
    long v = 0;
    for (auto _ : state) {
      v = LONGFROMMR(WinSendMsg(server.hwnd(), kWork, MPFROMLONG(v), nullptr));
      benchmark::DoNotOptimize(v);
    }
  };
  // The loop runs on the server thread, where the send is a direct call.
  WinSendMsg(server.hwnd(), kTask, &task, nullptr);
}
BENCHMARK(BM_SameThreadSend);

void BM_PeerDirectProcedureCall(benchmark::State &state) {
  PFNWP volatile proc = benchProc;
  long v = 0;
  for (auto _ : state) {
    v = LONGFROMMR(proc(0x10000001u, kWork, MPFROMLONG(v), nullptr));
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_PeerDirectProcedureCall);

// ---- cross-thread post and dispatch -------------------------------------------

// Posts a batch and waits until the server has dispatched all of it; a full
// queue is retried, as the library does.
void BM_CrossThreadPostAndDispatch(benchmark::State &state) {
  Server server;
  const long batch = state.range(0);
  for (auto _ : state) {
    gCounted.store(0);
    for (long i = 0; i < batch; ++i) {
      while (!WinPostMsg(server.hwnd(), kCount, nullptr, nullptr)) std::this_thread::yield();
    }
    while (gCounted.load(std::memory_order_relaxed) < batch) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CrossThreadPostAndDispatch)->Arg(100)->UseRealTime();

// The peer: a bounded deque under a mutex with a condition variable.
void BM_PeerMutexQueuePostAndDispatch(benchmark::State &state) {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<long> queue;
  std::atomic<long> handled{0};
  bool stop = false;
  std::thread consumer([&] {
    std::unique_lock lk(mu);
    for (;;) {
      cv.wait(lk, [&] { return stop || !queue.empty(); });
      if (queue.empty()) return;
      queue.pop_front();
      lk.unlock();
      handled.fetch_add(1, std::memory_order_relaxed);
      lk.lock();
    }
  });
  const long batch = state.range(0);
  for (auto _ : state) {
    handled.store(0);
    for (long i = 0; i < batch; ++i) {
      {
        std::lock_guard g(mu);
        queue.push_back(i);
      }
      cv.notify_one();
    }
    while (handled.load(std::memory_order_relaxed) < batch) std::this_thread::yield();
  }
  {
    std::lock_guard g(mu);
    stop = true;
  }
  cv.notify_one();
  consumer.join();
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PeerMutexQueuePostAndDispatch)->Arg(100)->UseRealTime();

// ---- cross-thread send ----------------------------------------------------------

void BM_CrossThreadSend(benchmark::State &state) {
  Server server;
  // From a thread with a queue of its own, as the library's Java threads.
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  long v = 0;
  for (auto _ : state) {
    v = LONGFROMMR(WinSendMsg(server.hwnd(), kWork, MPFROMLONG(v), nullptr));
    benchmark::DoNotOptimize(v);
  }
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}
BENCHMARK(BM_CrossThreadSend)->UseRealTime();

void BM_PeerConditionVariablePingPong(benchmark::State &state) {
  std::mutex mu;
  std::condition_variable cv;
  long request = 0, reply = 0;
  bool pending = false, answered = false, stop = false;
  std::thread server([&] {
    std::unique_lock lk(mu);
    for (;;) {
      cv.wait(lk, [&] { return pending || stop; });
      if (stop) return;
      pending = false;
      reply = request + 1;
      answered = true;
      cv.notify_all();
    }
  });
  long v = 0;
  for (auto _ : state) {
    std::unique_lock lk(mu);
    request = v;
    pending = true;
    answered = false;
    cv.notify_all();
    cv.wait(lk, [&] { return answered; });
    v = reply;
    benchmark::DoNotOptimize(v);
  }
  {
    std::lock_guard g(mu);
    stop = true;
  }
  cv.notify_all();
  server.join();
}
BENCHMARK(BM_PeerConditionVariablePingPong)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
