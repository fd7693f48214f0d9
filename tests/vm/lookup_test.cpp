// Calls by name that repeat: each receiver's class answers with its own
// method, whatever the addresses of the texts, and from many threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support.hpp"

namespace {

using vm_test::define_once;
using vm_test::pending_class;

constexpr int kMany = 40;  // more methods than a class keeps at hand

// Base: who()I 1, base()I 10, m<k>()I k, twice(I)I static.
// Derived overrides who()I with 2 and adds own()I 20.
void defineClasses() {
  // The builder is kept in a variable because the loop below goes on adding methods to it. It must
  // be defined before LookupDerived, which extends it.
  vm::ClassBuilder base("vmtest/LookupBase");
  base.method("who", "()I", [](vm::Call &) { return 1; })
      .method("base", "()I", [](vm::Call &) { return 10; })
      .static_method("twice", "(I)I", [](vm::Call &c) { return 2 * c.int_arg(0); });
  // k is captured by value, so each method returns its own number and not the loop's last one.
  for (int k = 0; k < kMany; ++k) base.method("m" + std::to_string(k), "()I", [k](vm::Call &) { return k; });
  define_once(base);
  define_once(vm::ClassBuilder("vmtest/LookupDerived")
                  .extends("vmtest/LookupBase")
                  .method("who", "()I", [](vm::Call &) { return 2; })
                  .method("own", "()I", [](vm::Call &) { return 20; }));
}

// Calls a method that takes no arguments. A failed lookup gives 0 with an exception pending, so
// where 0 could also be a real result the caller has to look at the exception.
long dyn(HObject *obj, const char *name, const char *sig) {
  return execute_java_dynamic_method(EE(), obj, name, sig);
}

TEST(Lookup, EachReceiverGetsItsClassesMethod) {
  defineClasses();
  HObject *base = vm::new_object("vmtest/LookupBase");
  HObject *derived = vm::new_object("vmtest/LookupDerived");
  // The same texts are used with both receivers in turn and repeatedly, so an answer remembered
  // for one class and wrongly given to the other would show.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(dyn(base, "who", "()I"), 1);
    EXPECT_EQ(dyn(derived, "who", "()I"), 2);
    EXPECT_EQ(dyn(derived, "base", "()I"), 10);
    EXPECT_EQ(dyn(derived, "own", "()I"), 20);
    EXPECT_EQ(vm::call(base, "who", "()I").as_int(), 1);
    EXPECT_EQ(vm::call(derived, "who", "()I").as_int(), 2);
  }
  // A method the subclass adds is not the base's, however often it was found.
  EXPECT_EQ(dyn(base, "own", "()I"), 0);
  // The exception distinguishes a missing method from one that returned 0.
  EXPECT_EQ(pending_class(), "java/lang/NoSuchMethodError");
  exceptionClear(EE());
}

TEST(Lookup, TextsAreReadNotJustTheirAddresses) {
  defineClasses();
  HObject *obj = vm::new_object("vmtest/LookupDerived");
  // Equal texts at other addresses.
  const std::string who = "who", sig = "()I";
  // The literals go first, so the copies that follow repeat a lookup already made with the same
  // characters.
  EXPECT_EQ(dyn(obj, "who", "()I"), 2);
  EXPECT_EQ(dyn(obj, who.c_str(), sig.c_str()), 2);
  // Other texts at an address used before.
  char name[16], signature[16];
  std::strcpy(signature, "()I");
  // The order matters: the second and third cases differ only in the signature, and the last
  // returns to the first after other texts have occupied the buffers.
  const struct {
    const char *name;
    const char *sig;
    long result;
    const char *exception;
  } cases[] = {
      {"who", "()I", 2, ""},   {"own", "()I", 20, ""}, {"own", "()J", 0, "java/lang/NoSuchMethodError"},
      {"base", "()I", 10, ""}, {"who", "()I", 2, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.sig);
    // Both buffers keep their addresses through all the cases while their contents change, so a
    // lookup that compared pointers alone would return the previous method.
    std::strcpy(name, c.name);
    std::strcpy(signature, c.sig);
    EXPECT_EQ(dyn(obj, name, signature), c.result);
    EXPECT_EQ(pending_class(), c.exception);
    // Clearing here keeps the error of the ()J case from being seen by the next one.
    exceptionClear(EE());
  }
  // Statics too.
  ClassClass *cc = vm::find_class("vmtest/LookupBase");
  std::strcpy(name, "twice");
  std::strcpy(signature, "(I)I");
  // For a static call the class takes the place of the receiver and the flag is true; 2 * 5 gives
  // 10.
  EXPECT_EQ(do_execute_java_method(EE(), cc, name, signature, nullptr, true, intptr_t{5}), 10);
  std::strcpy(name, "who");
  std::strcpy(signature, "()I");
  // The class does have who()I, but as an instance method, so a static call does not find it.
  EXPECT_EQ(do_execute_java_method(EE(), cc, name, signature, nullptr, true), 0);
  EXPECT_EQ(pending_class(), "java/lang/NoSuchMethodError");
  exceptionClear(EE());
  EXPECT_EQ(vm::call_static("vmtest/LookupBase", "twice", "(I)I", 7).as_int(), 14);
}

TEST(Lookup, ManyMethodsOfOneClassInTurn) {
  defineClasses();
  HObject *obj = vm::new_object("vmtest/LookupDerived");
  std::vector<std::string> names;
  for (int k = 0; k < kMany; ++k) names.push_back("m" + std::to_string(k));
  int wrong = 0;
  // Three rounds over 40 names make 120 calls, and later rounds return to methods last used 40
  // calls earlier.
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < kMany; ++k) wrong += dyn(obj, names[static_cast<size_t>(k)].c_str(), "()I") != k;
  EXPECT_EQ(wrong, 0);
}

TEST(Lookup, ThreadsCallingAtOnceEachGetTheirMethod) {
  defineClasses();
  HObject *base = vm::new_object("vmtest/LookupBase");
  HObject *derived = vm::new_object("vmtest/LookupDerived");
  std::vector<std::string> names;
  for (int k = 0; k < kMany; ++k) names.push_back("m" + std::to_string(k));
  constexpr int kThreads = 4, kCalls = 400;
  // One counter per thread means no two threads write the same element, so no lock or atomic is
  // needed.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread fetches its own environment, since pending exceptions belong to a thread.
      ExecEnv *ee = EE();
      for (int i = 0; i < kCalls; ++i) {
        // Receivers alternate, and neighbouring threads start on different ones: thread 0 begins
        // with base and thread 1 with derived.
        HObject *obj = (i + t) % 2 == 0 ? base : derived;
        const long who = execute_java_dynamic_method(ee, obj, "who", "()I");
        if (who != (obj == base ? 1 : 2)) ++wrong[static_cast<size_t>(t)];
        // 7 and 40 share no factor, so every 40 calls visit each method once, in a scattered
        // order: thread 1 asks for m1, m8, m15 and so on.
        const int k = (i * 7 + t) % kMany;
        if (execute_java_dynamic_method(ee, obj, names[static_cast<size_t>(k)].c_str(), "()I") != k)
          ++wrong[static_cast<size_t>(t)];
      }
      // A failed lookup of m0 would return the expected 0, so a pending exception is counted as an
      // error as well.
      if (exceptionOccurred(ee)) ++wrong[static_cast<size_t>(t)];
    });
  // Joining comes first because the counters are plain ints that the threads are still changing.
  for (auto &th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
