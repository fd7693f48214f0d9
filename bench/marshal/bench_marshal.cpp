// bench_marshal: what a marshalled request costs compared with the least
// two threads can do to hand work back and forth, and what callbacks cost.
//
//   Marshal_NextFocus    one MComponentPeer.nextFocus from a Java thread: the
//                        request block goes to the server thread and back
//   PingPong_CondVar     one round trip between two threads over a mutex and
//                        a condition variable
//   CallBack_Throughput  callbacks issued with IssueCallBack and called by the
//                        callback thread through MakeCallBack
//   Collapse_*           one Collapse over a queue of n waiting repaints
//
// The marshalled round trip should cost at most twice the ping-pong.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "kovai/vm.hpp"
#include "oryn/oryn.h"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

namespace {

HObject *gToolkit = nullptr;
HObject *gPeer = nullptr;

// ---- the peer of the callbacks -------------------------------------------------

std::atomic<long> gCalls{0};
std::mutex gGateMutex;
std::condition_variable gGateChanged;
// Under gGateMutex: calls of block() so far, and releases so far. A call of
// block() returns at the first release after it began, so a release cannot
// be missed however soon the gate is held again.
long gBlockEntries = 0;
long gReleases = 0;

void defineBenchClasses() {
  vm::ClassBuilder b("bench/CountingPeer");
  b.extends("velk/awt/oryn/MComponentPeer");
  b.constructor("()V", [](vm::Call &) {});
  b.method("handleRepaint", "(IIII)V", [](vm::Call &) { gCalls.fetch_add(1, std::memory_order_relaxed); });
  b.method("action", "()V", [](vm::Call &) { gCalls.fetch_add(1, std::memory_order_relaxed); });
  b.method("block", "()V", [](vm::Call &) {
    std::unique_lock lock(gGateMutex);
    ++gBlockEntries;
    const long releases = gReleases;
    gGateChanged.notify_all();
    gGateChanged.wait(lock, [releases] { return gReleases > releases; });
  });
  b.define();
}

HObject *newTarget() {
  HObject *target = vm::construct("java/awt/Component", "()V");
  HObject *peer = vm::construct("bench/CountingPeer", "()V");
  vm::set_ref(peer, "target", target);
  vm::set_ref(target, "peer", peer);
  return target;
}

CallBackData *newCallBack(HObject *target, const char *method, const char *sig, ULONG words) {
  auto *cd = static_cast<CallBackData *>(awtAlloc(sizeof(CallBackData)));
  cd->jhnd = target;
  cd->methodName = method;
  cd->methodSig = sig;
  cd->parmCount = words;
  return cd;
}

// Keeps the callback thread inside a Java method, so that the queue is the
// benchmark's alone.
class CallBackThreadHeld {
 public:
  explicit CallBackThreadHeld(HObject *target) {
    long entries = 0;
    {
      std::lock_guard lock(gGateMutex);
      entries = gBlockEntries;
    }
    IssueCallBack(newCallBack(target, "block", "()V", 0));
    std::unique_lock lock(gGateMutex);
    gGateChanged.wait(lock, [entries] { return gBlockEntries > entries; });
  }
  ~CallBackThreadHeld() {
    {
      std::lock_guard lock(gGateMutex);
      ++gReleases;
    }
    gGateChanged.notify_all();
  }
};

// ---- the benchmarks --------------------------------------------------------------

void Marshal_NextFocus(benchmark::State &state) {
  for (auto _ : state) vm::call(gPeer, "nextFocus", "()V");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Marshal_NextFocus)->UseRealTime();

void Marshal_GetScreenWidth(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(vm::call(gToolkit, "getScreenWidth", "()I").as_int());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Marshal_GetScreenWidth)->UseRealTime();

void PingPong_CondVar(benchmark::State &state) {
  std::mutex m;
  std::condition_variable cv;
  long ball = 0;  // odd: the other thread's turn
  bool stop = false;
  std::thread other([&] {
    std::unique_lock lock(m);
    for (;;) {
      cv.wait(lock, [&] { return stop || ball % 2 == 1; });
      if (stop) return;
      ++ball;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock lock(m);
    ++ball;
    cv.notify_all();
    cv.wait(lock, [&] { return ball % 2 == 0; });
  }
  {
    std::lock_guard lock(m);
    stop = true;
  }
  cv.notify_all();
  other.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PingPong_CondVar)->UseRealTime();

// Batches of callbacks through the queue and the callback thread.
void CallBack_Throughput(benchmark::State &state) {
  HObject *target = newTarget();
  const long batch = state.range(0);
  for (auto _ : state) {
    const long goal = gCalls.load() + batch;
    for (long i = 0; i < batch; ++i) IssueCallBack(newCallBack(target, "action", "()V", 0));
    while (gCalls.load() < goal) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(CallBack_Throughput)->Arg(256)->UseRealTime();

// Takes the oldest callback request and collapses it, as the callback
// thread does; timer ticks on the way are taken as it takes them.
CallBackData *collapseFirst() {
  for (;;) {
    REQUESTDATA rq{};
    ULONG cb = 0;
    PVOID data = nullptr;
    BYTE prio = 0;
    if (DosReadQueue(callBackQueue, &rq, &cb, &data, 0, DCWW_NOWAIT, &prio, NULLHANDLE) != NO_ERROR)
      return nullptr;
    if (rq.ulData == CALLBACK_REQUEST) return Collapse(static_cast<CallBackData *>(data));
    if (rq.ulData == CALLBACK_TIMER_TICK) tickPending.store(0);
  }
}

// A burst of n repaints of one component: one Collapse merges them all.
void Collapse_BurstOfOneTarget(benchmark::State &state) {
  HObject *target = newTarget();
  CallBackThreadHeld held(target);
  const long n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    for (long i = 0; i < n; ++i) IssueCallBack(newCallBack(target, "handleRepaint", "(IIII)V", 4));
    state.ResumeTiming();
    awtFree(collapseFirst());
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Collapse_BurstOfOneTarget)->RangeMultiplier(4)->Range(16, 4096)->Complexity()->UseRealTime();

// n waiting repaints of other components: Collapse looks at every one of
// them and merges none.
void Collapse_ScanOfOtherTargets(benchmark::State &state) {
  HObject *target = newTarget();
  HObject *other = newTarget();
  CallBackThreadHeld held(target);
  const long n = state.range(0);
  for (long i = 0; i < n; ++i) IssueCallBack(newCallBack(other, "handleRepaint", "(IIII)V", 4));
  for (auto _ : state) awtFree(Collapse(newCallBack(target, "handleRepaint", "(IIII)V", 4)));
  awtFree(collapseFirst());  // the waiting repaints merge into one
  state.SetComplexityN(n);
}
BENCHMARK(Collapse_ScanOfOtherTargets)->RangeMultiplier(4)->Range(16, 4096)->Complexity()->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  const vm::Status started = vm::start();
  if (!started) {
    std::fprintf(stderr, "the VM did not start: %s\n", started.error.c_str());
    return 1;
  }
  defineBenchClasses();
  gToolkit = vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  if (velk::awt::oryn::toolkit() == nullptr || WServer == nullptr || WServer->hwndObject == NULLHANDLE) {
    std::fprintf(stderr, "the toolkit did not start\n");
    vm::exit(1);
  }
  gPeer = vm::new_object("velk/awt/oryn/MComponentPeer");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vm::exit(0);
}
