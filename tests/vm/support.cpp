/*
 * Lets tests share one process: a class is defined once and then found by name, and the log is
 * fetched through the loaded library's export.
 */
#include "support.hpp"

#include "fake_library.h"
#include "oryn/oryn.h"

namespace vm_test {

ClassClass *define_once(const vm::ClassBuilder &builder) {
  if (ClassClass *cc = vm::find_class(builder.name()); cc != nullptr) return cc;
  return builder.define();
}

std::string pending_class() {
  auto e = vm::pending_exception();
  return e ? e->class_name : std::string();
}

}  // namespace vm_test

FakeLog *fake_log() {
  PFN fn = nullptr;
  // Null without a library or its export; fixtures assert on this.
  if (vm::library_module() == 0 || DosQueryProcAddr(vm::library_module(), 0, "vmfake_log", &fn) != NO_ERROR)
    return nullptr;
  return reinterpret_cast<vmfake_log_fn>(fn)();
}
