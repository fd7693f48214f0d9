// Java threads: detached std::threads, each with its ExecEnv and its
// sys_thread_t, and the suspension the VM asks of them through
// sysThreadCheck.
//
// Records are kept for the life of the process (the library keeps the
// sys_thread_t it got from sysThreadSelf for as long as its thread runs).
// A thread the VM does not know still gets an environment of its own from
// EE, so that SignalError works everywhere, but sysThreadSelf gives it null.
#include <cstdio>
#include <thread>

#include "internal.h"

namespace vm::internal {

namespace {

struct Threads {
  std::mutex m;
  std::vector<std::shared_ptr<Thread::Record>> all;  // every Java thread ever made
};

Threads &threads() {
  static Threads *t = new Threads;  // never destroyed: blocked threads may outlive exit
  return *t;
}

thread_local std::shared_ptr<Thread::Record> tls_record;

enum class JavaThread : bool { No = false, Yes = true };

std::shared_ptr<Thread::Record> make_record(std::string name, JavaThread java) {
  auto r = std::make_shared<Thread::Record>();
  r->name = std::move(name);
  r->java = java == JavaThread::Yes;
  r->ee.vm_private = r.get();
  r->sys.vm_private = r.get();
  if (java == JavaThread::Yes) {
    Threads &t = threads();
    std::lock_guard lock(t.m);
    t.all.push_back(r);
  }
  return r;
}

Thread::Record *sys_record(sys_thread_t *t) {
  return t != nullptr ? static_cast<Thread::Record *>(t->vm_private) : nullptr;
}

}  // namespace

Thread::Record *current_record() {
  if (!tls_record) tls_record = make_record("(not a Java thread)", JavaThread::No);
  return tls_record.get();
}

Thread::Record *record_of(ExecEnv *ee) {
  return ee != nullptr ? static_cast<Thread::Record *>(ee->vm_private) : current_record();
}

}  // namespace vm::internal

namespace vm {

using namespace internal;

Thread Thread::start(std::string name, std::function<void()> body) {
  auto r = make_record(std::move(name), JavaThread::Yes);
  std::thread([r, body = std::move(body)]() mutable {
    tls_record = r;
    body();
    if (r->ee.exceptionKind > 0) {
      exceptionDescribe(&r->ee);
      exceptionClear(&r->ee);
    }
    std::lock_guard lock(r->m);
    r->finished = true;
    r->cv.notify_all();
  }).detach();
  return Thread(r);
}

Thread Thread::current() {
  if (tls_record && tls_record->java) return Thread(tls_record);
  return Thread();
}

Thread Thread::attach_current(std::string name) {
  if (tls_record && tls_record->java) return Thread(tls_record);
  // A stranger that already has a pending exception keeps it.
  auto r = make_record(std::move(name), JavaThread::Yes);
  if (tls_record) {
    r->ee.exceptionKind = tls_record->ee.exceptionKind;
    r->exception_class = tls_record->exception_class;
    r->exception_message = tls_record->exception_message;
    r->exception_has_message = tls_record->exception_has_message;
  }
  tls_record = r;
  return Thread(r);
}

const std::string &Thread::name() const { return record_->name; }
sys_thread_t *Thread::sys() const { return record_ ? &record_->sys : nullptr; }
ExecEnv *Thread::env() const { return record_ ? &record_->ee : nullptr; }

void Thread::request_suspend() const {
  std::lock_guard lock(record_->m);
  ++record_->requests;
  record_->requested_at = std::chrono::steady_clock::now();
  __atomic_store_n(&record_->sys.reqSuspend, 1, __ATOMIC_RELEASE);
}

void Thread::resume() const {
  std::lock_guard lock(record_->m);
  __atomic_store_n(&record_->sys.reqSuspend, 0, __ATOMIC_RELEASE);
  record_->cv.notify_all();
}

bool Thread::suspended() const {
  std::lock_guard lock(record_->m);
  return record_->blocked;
}

std::optional<std::chrono::nanoseconds> Thread::wait_until_suspended(
    std::chrono::milliseconds timeout) const {
  Record &r = *record_;
  std::unique_lock lock(r.m);
  const bool arrived =
      r.cv.wait_for(lock, timeout, [&r] { return r.requests > 0 && r.arrivals == r.requests; });
  if (!arrived) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(r.arrived_at - r.requested_at);
}

bool Thread::finished() const {
  std::lock_guard lock(record_->m);
  return record_->finished;
}

bool Thread::wait_until_finished(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(record_->m);
  return record_->cv.wait_for(lock, timeout, [this] { return record_->finished; });
}

HObject *Thread::object() const { return record_ ? record_->java_object.load() : nullptr; }

void Thread::set_object(HObject *obj) const {
  if (record_) record_->java_object = obj;
}

}  // namespace vm

extern "C" {

ExecEnv *EE(void) { return &vm::internal::current_record()->ee; }

sys_thread_t *sysThreadSelf(void) {
  vm::Thread::Record *r = vm::internal::current_record();
  return r->java ? &r->sys : nullptr;
}

void sysThreadCheck(sys_thread_t *t) {
  vm::Thread::Record *r = vm::internal::sys_record(t);
  if (r == nullptr) return;
  std::unique_lock lock(r->m);
  if (__atomic_load_n(&t->reqSuspend, __ATOMIC_ACQUIRE) == 0) return;
  r->blocked = true;
  r->arrived_at = std::chrono::steady_clock::now();
  r->arrivals = r->requests;
  r->cv.notify_all();
  r->cv.wait(lock, [t] { return __atomic_load_n(&t->reqSuspend, __ATOMIC_ACQUIRE) == 0; });
  r->blocked = false;
  r->cv.notify_all();
}

}  // extern "C"
