// Pending exceptions: raised by C++ methods and natives, seen by callers,
// described and cleared.
#include <gtest/gtest.h>

#include <thread>

#include "support.hpp"

namespace {

using vm_test::define_once;
using vm_test::pending_class;

// Supplies three ways to fail: check raises with a message for negative arguments and otherwise
// doubles them, bare raises without a message, and outer runs into an exception raised by a method
// it calls.
ClassClass *raiser() {
  return define_once(
      vm::ClassBuilder("vmtest/Raiser")
          .method("check", "(I)I",
                  [](vm::Call &c) {
                    if (c.int_arg(0) < 0) {
                      vm::throw_exception("java/lang/IllegalArgumentException", "negative");
                      // Raising only marks the exception as pending and C++ execution goes on, so
                      // the method has to return by itself. The caller then receives this 0.
                      return 0;
                    }
                    return 2 * c.int_arg(0);
                  })
          .method("bare", "()V", [](vm::Call &) { SignalError(nullptr, "java/lang/InternalError", nullptr); })
          .method("outer", "()I", [](vm::Call &c) {
            // Control comes back here even though check raised, so the outcome must be asked for
            // explicitly. The exception is not cleared and stays pending for the caller of outer.
            vm::call(c.self(), "check", "(I)I", -1);
            return vm::exception_pending() ? -1 : 1;
          }));
}

TEST(Exceptions, RaisedInACppMethodIsPendingForTheCaller) {
  raiser();
  HObject *obj = vm::new_object("vmtest/Raiser");
  ExecEnv *ee = EE();
  EXPECT_EQ(execute_java_dynamic_method(ee, obj, "check", "(I)I", intptr_t{4}), 8);
  EXPECT_FALSE(exceptionOccurred(ee));

  EXPECT_EQ(execute_java_dynamic_method(ee, obj, "check", "(I)I", intptr_t{-1}), 0);
  ASSERT_TRUE(exceptionOccurred(ee));
  EXPECT_GT(ee->exceptionKind, 0);
  // The result is empty when nothing is pending, so it is tested before its class name and message
  // are read.
  auto e = vm::pending_exception();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->class_name, "java/lang/IllegalArgumentException");
  EXPECT_EQ(e->message, "negative");
  exceptionClear(ee);
  EXPECT_FALSE(exceptionOccurred(ee));
  EXPECT_FALSE(vm::pending_exception());

  // A C++ method sees what a method it called raised.
  EXPECT_EQ(vm::call(obj, "outer", "()I").as_int(), -1);
  // Left pending, the exception from outer would carry over into whatever runs next on this
  // thread.
  vm::clear_exception();
}

TEST(Exceptions, DescribePrintsThreadClassAndMessage) {
  raiser();
  HObject *obj = vm::new_object("vmtest/Raiser");
  vm::call(obj, "check", "(I)I", -1);
  testing::internal::CaptureStderr();
  exceptionDescribe(EE());
  // The description prints the class name with dots, although the exception was raised under a
  // name with slashes.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Exception in thread \"main\" java.lang.IllegalArgumentException: negative\n");
  EXPECT_TRUE(exceptionOccurred(EE()));  // describing does not clear
  exceptionClear(EE());

  vm::call(obj, "bare", "()V");
  // A null message is kept as an absent one, not as an empty text, and the description then leaves
  // out the colon too.
  EXPECT_FALSE(vm::pending_exception()->message);
  testing::internal::CaptureStderr();
  exceptionDescribe(EE());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exception in thread \"main\" java.lang.InternalError\n");
  exceptionClear(EE());

  testing::internal::CaptureStderr();
  exceptionDescribe(EE());  // nothing pending: nothing printed
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Exceptions, EachThreadHasItsOwn) {
  SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);  // null: the calling thread's
  EXPECT_EQ(pending_class(), "java/lang/OutOfMemoryError");
  // Starting from true makes the check below fail unless the other thread really ran and found
  // nothing pending.
  bool otherSawOne = true;
  vm::Thread t = vm::Thread::start("other", [&] {
    otherSawOne = exceptionOccurred(EE());
    SignalError(nullptr, "java/lang/InternalError", "there");
  });
  // The flag is read only after the other thread has finished, and the time limit keeps a stuck
  // thread from hanging the test.
  ASSERT_TRUE(t.wait_until_finished(std::chrono::seconds(10)));
  EXPECT_FALSE(otherSawOne);
  EXPECT_EQ(pending_class(), "java/lang/OutOfMemoryError");
  exceptionClear(EE());
}

TEST(Exceptions, ClassHierarchyOfPendingExceptions) {
  SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
  // The exception is fetched before clearing, and what was fetched remains usable for the checks
  // afterwards.
  auto e = vm::pending_exception();
  exceptionClear(EE());
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->is_a("java/lang/ArrayIndexOutOfBoundsException"));
  EXPECT_TRUE(e->is_a("java/lang/IndexOutOfBoundsException"));
  EXPECT_TRUE(e->is_a("java/lang/RuntimeException"));
  EXPECT_TRUE(e->is_a("java/lang/Throwable"));
  EXPECT_FALSE(e->is_a("java/lang/Error"));
  // For a class that does not exist, only the name itself can match: no superclasses are known, so
  // even Throwable is denied.
  const vm::PendingException unknown{"vmtest/NoSuchException", std::nullopt};
  EXPECT_TRUE(unknown.is_a("vmtest/NoSuchException"));
  EXPECT_FALSE(unknown.is_a("java/lang/Throwable"));
}

TEST(Exceptions, ClassesTheLibraryNamesExist) {
  for (const char *name : {"java/lang/NullPointerException", "java/lang/OutOfMemoryError",
                           "java/lang/InternalError", "java/lang/IllegalArgumentException",
                           "java/lang/ArrayIndexOutOfBoundsException", "java/lang/UnsatisfiedLinkError"}) {
    SCOPED_TRACE(name);
    // Each of these classes needs a constructor taking a String, and the text passed must come
    // back from getMessage.
    HObject *t = vm::construct(name, "(Ljava/lang/String;)V", vm::make_string("why"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(vm::is_instance_of(t, "java/lang/Throwable"));
    // The expected text is derived from the name, for example java/lang/InternalError gives
    // "java.lang.InternalError: why".
    std::string dotted = name;
    for (char &c : dotted)
      if (c == '/') c = '.';
    EXPECT_EQ(vm::to_std_string(vm::call(t, "toString", "()Ljava/lang/String;").as_ref()), dotted + ": why");
    EXPECT_EQ(vm::to_std_string(vm::call(t, "getMessage", "()Ljava/lang/String;").as_ref()), "why");
  }
}

}  // namespace
