// Pending exceptions: one per thread, a class name and an optional message,
// raised by SignalError and seen by whoever checks the environment next.
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "internal.h"

namespace vm {

using namespace internal;

// Keeps one pending exception per thread in its Thread::Record: the class name and message there,
// and exceptionKind in the record's ExecEnv, where a value above 0 means pending. SignalError
// fills them, replacing an exception still pending, and exceptionClear resets them. The C++
// functions work on the calling thread, the C ones on the ee they are given.
void throw_exception(const char *cls, const char *message) { SignalError(EE(), cls, message); }

bool exception_pending() { return EE()->exceptionKind > 0; }

std::optional<PendingException> pending_exception() {
  Thread::Record *r = current_record();
  if (r->ee.exceptionKind <= 0) return std::nullopt;
  PendingException e;
  e.class_name = r->exception_class;
  if (r->exception_has_message) e.message = r->exception_message;
  return e;
}

// The names are compared first, so an exception whose class was never defined still matches
// itself; for other names its lookup gives null and the answer is false.
bool PendingException::is_a(std::string_view cls) const {
  if (class_name == cls) return true;
  return is_subclass_of(find_class(class_name), cls);
}

void clear_exception() { exceptionClear(EE()); }

}  // namespace vm

extern "C" {

void SignalError(ExecEnv *ee, const char *ename, const char *message) {
  vm::Thread::Record *r = vm::internal::record_of(ee);
  r->exception_class = ename != nullptr ? ename : "java/lang/InternalError";
  // Kept apart from the text so that an empty message differs from none.
  r->exception_has_message = message != nullptr;
  r->exception_message = message != nullptr ? message : "";
  r->ee.exceptionKind = 1;
}

void exceptionDescribe(ExecEnv *ee) {
  vm::Thread::Record *r = vm::internal::record_of(ee);
  if (r->ee.exceptionKind <= 0) return;
  std::string dotted = r->exception_class;
  for (char &c : dotted)
    if (c == '/') c = '.';
  if (r->exception_has_message)
    std::fprintf(stderr, "Exception in thread \"%s\" %s: %s\n", r->name.c_str(), dotted.c_str(),
                 r->exception_message.c_str());
  else
    std::fprintf(stderr, "Exception in thread \"%s\" %s\n", r->name.c_str(), dotted.c_str());
  std::fflush(stderr);
}

const char *exceptionName(ExecEnv *ee) {
  vm::Thread::Record *r = vm::internal::record_of(ee);
  if (r->ee.exceptionKind <= 0) return nullptr;
  // Class names are few: each is kept once, for good.
  static std::mutex mu;
  static auto *names = new std::set<std::string>;
  std::lock_guard lock(mu);
  // Elements of a std::set do not move, so the pointer outlives exceptionClear and later
  // insertions.
  return names->insert(r->exception_class).first->c_str();
}

void exceptionClear(ExecEnv *ee) {
  vm::Thread::Record *r = vm::internal::record_of(ee);
  r->ee.exceptionKind = 0;
  r->exception_class.clear();
  r->exception_message.clear();
  r->exception_has_message = false;
}

}  // extern "C"
