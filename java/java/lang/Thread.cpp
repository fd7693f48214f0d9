// java.lang.Thread: a Java thread object over vm::Thread. start() runs
// run() on a new Java thread; run() calls the target's run() when there is
// a target.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "kovai/vm.hpp"

namespace {

// Connects Java Thread objects with the VM's threads. The constructors all go through initThread;
// startThread then starts a VM thread that ties itself to the Java object and calls run.
// currentThread goes the other way, from the running VM thread to its object, and creates one if
// there is none. The started field is what limits an object to one start.
constexpr const char *kThread = "java/lang/Thread";

int nextThreadNumber() {
  // Atomic because several threads may create unnamed threads at the same time, and each needs its
  // own number.
  static std::atomic<int> n{0};
  return n++;
}

void initThread(HObject *self, HObject *target, HObject *name) {
  vm::set_ref(self, "target", target);
  if (name == nullptr) name = vm::make_string("Thread-" + std::to_string(nextThreadNumber()));
  vm::set_ref(self, "name", name);
  vm::set_int(self, "priority", 5);
}

void startThread(vm::Call &c) {
  HObject *self = c.self();
  {
    // The test and the setting of started happen under the object's lock, so of two simultaneous
    // calls only one gets through. The lock is released before the thread is started.
    vm::Synchronized lock(self);
    if (vm::get_bool(self, "started")) {
      vm::throw_exception("java/lang/IllegalThreadStateException");
      return;
    }
    vm::set_bool(self, "started", true);
  }
  vm::Thread::start(vm::to_std_string(vm::get_ref(self, "name")), [self] {
    // Done before run, so that currentThread inside run finds this object and does not make a
    // second one.
    vm::Thread::current().set_object(self);
    vm::call(self, "run", "()V");
  });
}

HObject *currentThread(vm::Call &) {
  vm::Thread t = vm::Thread::current();
  if (!t) return nullptr;
  if (HObject *obj = t.object(); obj != nullptr) return obj;
  // A thread the VM started without an object (the main thread, a thread
  // started from C++) gets one on first asking.
  HObject *obj = vm::new_object(kThread);
  if (obj == nullptr) return nullptr;
  initThread(obj, nullptr, vm::make_string(t.name()));
  // This thread is already running, so a later start on the object must raise
  // IllegalThreadStateException.
  vm::set_bool(obj, "started", true);
  t.set_object(obj);
  return obj;
}

const vm::ClassRegistration threadClass([] {
  return vm::ClassBuilder(kThread)
      .field("name", "Ljava/lang/String;")
      .field("priority", "I")
      .field("daemon", "Z")
      .field("target", "Ljava/lang/Runnable;")
      .field("started", "Z")
      .constructor("()V", [](vm::Call &c) { initThread(c.self(), nullptr, nullptr); })
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { initThread(c.self(), nullptr, c.ref_arg(0)); })
      .constructor("(Ljava/lang/Runnable;)V",
                   [](vm::Call &c) { initThread(c.self(), c.ref_arg(0), nullptr); })
      .constructor("(Ljava/lang/Runnable;Ljava/lang/String;)V",
                   [](vm::Call &c) { initThread(c.self(), c.ref_arg(0), c.ref_arg(1)); })
      .method("start", "()V", startThread)
      .method("run", "()V",
              [](vm::Call &c) {
                // Without a target run does nothing; a subclass that overrides run replaces this
                // choice altogether.
                if (HObject *target = vm::get_ref(c.self(), "target"); target != nullptr)
                  vm::call(target, "run", "()V");
              })
      .method("getName", "()Ljava/lang/String;", [](vm::Call &c) { return vm::get_ref(c.self(), "name"); })
      .method("setDaemon", "(Z)V", [](vm::Call &c) { vm::set_bool(c.self(), "daemon", c.bool_arg(0)); })
      .static_method("currentThread", "()Ljava/lang/Thread;", currentThread)
      .static_method("sleep", "(J)V", [](vm::Call &c) {
        const int64_t ms = c.long_arg(0);
        if (ms < 0) {
          vm::throw_exception("java/lang/IllegalArgumentException", "timeout value is negative");
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      });
});

}  // namespace
