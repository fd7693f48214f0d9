// java.lang.Object: the root of every class, with identity, monitors and
// the usual printable form.
#include <cstdio>
#include <string>

#include "kovai/vm.hpp"

namespace {

// Supplies the methods that Java objects inherit. Identity is the object's address: equals
// compares references, and the default hash folds the upper half of the address into the lower.
// The wait and notify methods pass the object on to the VM's monitor functions.
int32_t identityHash(const HObject *self) {
  const auto bits = reinterpret_cast<uintptr_t>(self);
  return static_cast<int32_t>(bits ^ (bits >> 32));
}

std::string dotted(std::string name) {
  for (char &c : name)
    if (c == '/') c = '.';
  return name;
}

const vm::ClassRegistration objectClass([] {
  return vm::ClassBuilder("java/lang/Object")
      .constructor("()V", [](vm::Call &) {})
      .method("hashCode", "()I", [](vm::Call &c) { return identityHash(c.self()); })
      .method("equals", "(Ljava/lang/Object;)Z", [](vm::Call &c) { return c.self() == c.ref_arg(0); })
      .method("toString", "()Ljava/lang/String;",
              [](vm::Call &c) {
                // Called through the VM, so a class that overrides hashCode shows its own hash in
                // the text.
                const int32_t hash = vm::call(c.self(), "hashCode", "()I").as_int();
                char hex[16];
                // The cast prints a negative hash as its 32-bit pattern, -1 as ffffffff; eight
                // digits and the terminator fit in hex.
                std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(hash));
                return vm::make_string(dotted(vm::class_name(c.self())) + "@" + hex);
              })
      .method("wait", "()V", [](vm::Call &c) { monitorWait(c.self(), -1); })
      .method("wait", "(J)V",
              [](vm::Call &c) {
                const int64_t ms = c.long_arg(0);
                if (ms < 0) {
                  vm::throw_exception("java/lang/IllegalArgumentException", "timeout value is negative");
                  return;
                }
                // wait(0) waits without a limit, as in Java.
                monitorWait(c.self(), ms == 0 ? -1 : static_cast<long>(ms));
              })
      .method("notify", "()V", [](vm::Call &c) { monitorNotify(c.self()); })
      .method("notifyAll", "()V", [](vm::Call &c) { monitorNotifyAll(c.self()); });
});

}  // namespace
