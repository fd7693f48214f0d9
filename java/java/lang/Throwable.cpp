// java.lang.Throwable and the exception and error classes that the VM and
// the native library name. SignalError records a pending exception by
// class name; these classes give the names their place in the hierarchy
// (PendingException::is_a) and let Java-side code make exception objects.
#include <string>

#include "kovai/vm.hpp"

namespace {

// Builds the exception hierarchy under Throwable. Throwable itself is registered with its message
// field and its methods; the classes below it come from the table kSubclasses, which Registrations
// walks while the program loads. A constructor call on any of them climbs through call_super until
// Throwable stores the message, so getMessage and toString need no version of their own in the
// subclasses.
std::string dotted(std::string name) {
  for (char &c : name)
    if (c == '/') c = '.';
  return name;
}

const vm::ClassRegistration throwableClass([] {
  return vm::ClassBuilder("java/lang/Throwable")
      .field("detailMessage", "Ljava/lang/String;")
      .constructor("()V", [](vm::Call &) {})
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) { vm::set_ref(c.self(), "detailMessage", c.ref_arg(0)); })
      .method("getMessage", "()Ljava/lang/String;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "detailMessage"); })
      .method("toString", "()Ljava/lang/String;", [](vm::Call &c) {
        std::string text = dotted(vm::class_name(c.self()));
        // Reads the field itself, so an overridden getMessage does not affect the text. An
        // IOException with the message "stream closed" gives "java.io.IOException: stream closed",
        // and one without a message gives the class name alone.
        if (HObject *message = vm::get_ref(c.self(), "detailMessage"); message != nullptr)
          text += ": " + vm::to_std_string(message);
        return vm::make_string(text);
      });
});

// Each subclass only forwards its two constructors to its superclass.
struct Subclass {
  // Both names are in the VM's form, with slashes; toString turns them into dots.
  const char *name;
  const char *superclass;
};

// A superclass from this table stands in an earlier row than the classes that extend it. Keep that
// order when adding a row, so that it is registered first.
constexpr Subclass kSubclasses[] = {
    {"java/lang/Exception", "java/lang/Throwable"},
    {"java/lang/Error", "java/lang/Throwable"},
    {"java/lang/RuntimeException", "java/lang/Exception"},
    {"java/lang/InterruptedException", "java/lang/Exception"},
    {"java/lang/NullPointerException", "java/lang/RuntimeException"},
    {"java/lang/IllegalArgumentException", "java/lang/RuntimeException"},
    {"java/lang/IllegalThreadStateException", "java/lang/IllegalArgumentException"},
    {"java/lang/IllegalMonitorStateException", "java/lang/RuntimeException"},
    {"java/lang/IndexOutOfBoundsException", "java/lang/RuntimeException"},
    {"java/lang/ArrayIndexOutOfBoundsException", "java/lang/IndexOutOfBoundsException"},
    {"java/lang/StringIndexOutOfBoundsException", "java/lang/IndexOutOfBoundsException"},
    {"java/lang/LinkageError", "java/lang/Error"},
    {"java/lang/UnsatisfiedLinkError", "java/lang/LinkageError"},
    {"java/lang/NoClassDefFoundError", "java/lang/LinkageError"},
    {"java/lang/IncompatibleClassChangeError", "java/lang/LinkageError"},
    {"java/lang/NoSuchMethodError", "java/lang/IncompatibleClassChangeError"},
    {"java/lang/NoSuchFieldError", "java/lang/IncompatibleClassChangeError"},
    {"java/lang/VirtualMachineError", "java/lang/Error"},
    {"java/lang/OutOfMemoryError", "java/lang/VirtualMachineError"},
    {"java/lang/InternalError", "java/lang/VirtualMachineError"},
};

// Both constructors are needed in each class, since Java constructors are not inherited.
vm::ClassBuilder subclass(const Subclass &s) {
  return vm::ClassBuilder(s.name)
      .extends(s.superclass)
      .constructor("()V", [](vm::Call &c) { c.call_super("<init>", "()V"); })
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/lang/String;)V", c.ref_arg(0)); });
}

struct Registrations {
  Registrations() {
    // The lambda holds a reference to the row, not to a copy. That holds good for as long as the
    // program runs because kSubclasses has static storage.
    for (const Subclass &s : kSubclasses) vm::ClassRegistration([&s] { return subclass(s); });
  }
} const registrations;

}  // namespace
