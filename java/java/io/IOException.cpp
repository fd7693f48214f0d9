// The exceptions of java.io: IOException and the two the streams raise.
#include "kovai/vm.hpp"

namespace {

// Registers the three exception classes through one builder. Their constructors only pass the call
// on to the superclass, so a message travels up to Throwable, which stores it. The other two
// extend IOException, so code that handles IOException also handles them.
vm::ClassBuilder exceptionClass(const char *name, const char *superclass) {
  return vm::ClassBuilder(name)
      .extends(superclass)
      .constructor("()V", [](vm::Call &c) { c.call_super("<init>", "()V"); })
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/lang/String;)V", c.ref_arg(0)); });
}

const vm::ClassRegistration ioException([] {
  return exceptionClass("java/io/IOException", "java/lang/Exception");
});
const vm::ClassRegistration fileNotFound([] {
  return exceptionClass("java/io/FileNotFoundException", "java/io/IOException");
});
const vm::ClassRegistration endOfFile([] {
  return exceptionClass("java/io/EOFException", "java/io/IOException");
});

}  // namespace
