// Natives: bound at their first call to the stub of a loaded library by
// name, called with the operand stack, checked on return.
#include <gtest/gtest.h>

#include "fake_library.h"
#include "oryn/oryn.h"
#include "oryn/oryn_path.h"
#include "support.hpp"

namespace {

using vm_test::define_once;
using vm_test::pending_class;

// Called from every SetUp, so only the first call in the process defines the class. The name and
// signature given here pick the stub: missing has none in the library, which the test of
// UnsatisfiedLinkError relies on.
ClassClass *nativesClass() {
  return define_once(vm::ClassBuilder("vmtest/Natives")
                         .native_method("add", "(II)I")
                         .native_method("record", "(IJLjava/lang/Object;C)V")
                         .native_method("nothing", "()Ljava/lang/Object;")
                         .native_method("zero", "()I")
                         .static_native_method("makeColorModel", "()Ljava/lang/String;")
                         .native_method("badStack", "()I")
                         .native_method("raise", "()V")
                         .native_method("missing", "(I)V"));
}

class Natives : public testing::Test {
 protected:
  void SetUp() override {
    nativesClass();
    log = fake_log();
    ASSERT_NE(log, nullptr) << "VMFAKE is not loaded";
    obj = vm::new_object("vmtest/Natives");
    // The log lives as long as the library and its count keeps growing from test to test, so tests
    // compare with this starting value and never with zero.
    calls = log->calls;
  }
  FakeLog *log = nullptr;
  HObject *obj = nullptr;
  int calls = 0;
};

TEST_F(Natives, TheLoaderCalledDllMainWithAttach) {
  ASSERT_GE(log->dll_calls, 1);
  EXPECT_EQ(log->dll_reason[0], 1u);
  EXPECT_EQ(log->dll_hmod[0], vm::library_module());
  EXPECT_NE(vm::library_module(), 0u);
}

TEST_F(Natives, StubGetsSelfThenTheArgumentWordsAndItsResultIsWordZero) {
  // The sum 42 comes back through the same stack that carried the arguments: self in word 0, 40 in
  // word 1 and 2 in word 2.
  EXPECT_EQ(execute_java_dynamic_method(EE(), obj, "add", "(II)I", intptr_t{40}, intptr_t{2}), 42);
  EXPECT_EQ(log->calls, calls + 1);
  // The log holds one stack, so these words are read before the next add replaces them.
  EXPECT_EQ(log->stack[0], reinterpret_cast<intptr_t>(obj));
  EXPECT_EQ(log->stack[1], 40);
  EXPECT_EQ(log->stack[2], 2);
  EXPECT_EQ(vm::call(obj, "add", "(II)I", -5, 2).as_int(), -3);
  EXPECT_EQ(pending_class(), "");
}

TEST_F(Natives, EveryArgumentTakesItsWordsALongTwo) {
  HObject *other = vm::new_object("java/lang/Object");
  // The long 0x0000000500000006 fills words 2 and 3 with 6 and 5, which pushes the reference to
  // word 4 and the character to word 5. A long counted as one word would shift both.
  vm::call(obj, "record", "(IJLjava/lang/Object;C)V", -7, vm::JLong{0x0000000500000006}, other,
           uint16_t{0x41});
  EXPECT_FALSE(exceptionOccurred(EE()));
  EXPECT_EQ(log->stack[0], reinterpret_cast<intptr_t>(obj));
  EXPECT_EQ(log->stack[1], -7);
  EXPECT_EQ(log->stack[2], 6);  // low word first
  EXPECT_EQ(log->stack[3], 5);
  EXPECT_EQ(log->stack[4], reinterpret_cast<intptr_t>(other));
  EXPECT_EQ(log->stack[5], 0x41);
}

TEST_F(Natives, NullAndZeroResultsAreResultsToo) {
  // A failed call also gives 0, as the tests of badStack and missing show, so only the exception
  // check below tells a real null or zero from a failure.
  EXPECT_EQ(vm::call(obj, "nothing", "()Ljava/lang/Object;").as_ref(), nullptr);
  EXPECT_EQ(vm::call(obj, "zero", "()I").as_int(), 0);
  EXPECT_FALSE(exceptionOccurred(EE()));  // both returned p + 1
  EXPECT_EQ(log->calls, calls + 2);
}

TEST_F(Natives, TheStaticNativeGetsNoSelfWord) {
  const vm::Value v = vm::call_static("vmtest/Natives", "makeColorModel", "()Ljava/lang/String;");
  EXPECT_FALSE(exceptionOccurred(EE()));
  EXPECT_EQ(vm::to_std_string(v.as_ref()), "model");
  EXPECT_EQ(log->calls, calls + 1);
}

TEST_F(Natives, AStubThatReturnsTheWrongStackRaisesInternalError) {
  // What the VM writes to stderr during this call is captured and dropped, to keep it out of the
  // test's output.
  testing::internal::CaptureStderr();
  EXPECT_EQ(vm::call(obj, "badStack", "()I").as_int(), 0);
  testing::internal::GetCapturedStderr();
  auto e = vm::pending_exception();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->class_name, "java/lang/InternalError");
  EXPECT_NE(e->message->find("Java_vmtest_Natives_badStack_stub"), std::string::npos);
  // The tests share one thread and its environment, so an exception left pending here would show
  // up in the next test.
  vm::clear_exception();
}

TEST_F(Natives, AnExceptionLeftByTheNativeReachesTheCaller) {
  // The stub itself returns normally; the exception it left in the environment is what the caller
  // finds.
  execute_java_dynamic_method(EE(), obj, "raise", "()V");
  auto e = vm::pending_exception();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->class_name, "java/lang/IllegalArgumentException");
  EXPECT_EQ(e->message, "from native");
  vm::clear_exception();
}

TEST_F(Natives, ANativeWithoutStubRaisesUnsatisfiedLinkError) {
  for (int round = 0; round < 2; ++round) {  // not only at the first call
    EXPECT_EQ(execute_java_dynamic_method(EE(), obj, "missing", "(I)V", intptr_t{1}), 0);
    auto e = vm::pending_exception();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->class_name, "java/lang/UnsatisfiedLinkError");
    EXPECT_EQ(e->message, "Java_vmtest_Natives_missing_stub");
    // Cleared in each round, so that the exception seen in the second round must have been raised
    // by the second call.
    vm::clear_exception();
  }
  // No stub ran in either round, so the count has not moved.
  EXPECT_EQ(log->calls, calls);
}

TEST_F(Natives, ANativeOverridesAndIsInheritedLikeAnyMethod) {
  define_once(
      vm::ClassBuilder("vmtest/MoreNatives").extends("vmtest/Natives").method("zero", "()I", [](vm::Call &) {
        return 7;
      }));
  HObject *more = vm::new_object("vmtest/MoreNatives");
  EXPECT_EQ(vm::call(more, "zero", "()I").as_int(), 7);
  EXPECT_EQ(vm::call(more, "add", "(II)I", 1, 1).as_int(), 2);  // the inherited native
  // The self word is the object of the subclass, although the native was declared in its parent.
  EXPECT_EQ(log->stack[0], reinterpret_cast<intptr_t>(more));
}

TEST(Library, LoadingFailsCleanly) {
  const vm::Status s = vm::load_library("NOSUCHLIB_G");
  EXPECT_FALSE(s);
  EXPECT_NE(s.error.find("NOSUCHLIB_G"), std::string::npos);
  EXPECT_TRUE(vm::load_library("VMFAKE"));  // loaded already: nothing happens
  // Still 1: asking again for a loaded library does not call its entry point a second time.
  EXPECT_EQ(fake_log()->dll_calls, 1);

  // The same library by its host path ("/.../libVMFAKE.so").
  char name[512];
  ASSERT_EQ(DosQueryModuleName(vm::library_module(), sizeof name, name), NO_ERROR);
  std::string host = oryn::path::to_host(name);  // ".../VMFAKE.DLL"
  // The last part of the path is replaced: ".../VMFAKE.DLL" becomes ".../libVMFAKE.so" in the same
  // directory.
  host = host.substr(0, host.rfind('/')) + "/libVMFAKE.so";
  EXPECT_TRUE(vm::load_library(host)) << host;
  // An unchanged count shows that the host path was recognised as the module already loaded under
  // its short name.
  EXPECT_EQ(fake_log()->dll_calls, 1);
  EXPECT_FALSE(vm::load_library(host.substr(0, host.rfind('/')) + "/libNOSUCH.so"));
}

}  // namespace
