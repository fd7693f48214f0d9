// Method calls: execute_java_dynamic_method with every word count the
// callbacks use, longs, constructors, super calls and failed calls.
#include <gtest/gtest.h>

#include "support.hpp"

namespace {

using vm_test::define_once;
using vm_test::pending_class;

// wN takes N ints and returns sum of (k+1) * arg k.
long weighted(vm::Call &c) {
  // The weights make the order matter: (-1, 2) gives -1 + 4 = 3, while the same two swapped would
  // give 0. A plain sum could not tell them apart.
  long sum = 0;
  for (int k = 0; k < c.arg_count(); ++k) sum += (k + 1) * static_cast<long>(c.int_arg(k));
  return sum;
}

// What the last call of "key" received. That method returns nothing, so the tests read its
// arguments from here.
int64_t lastLong = 0;
int32_t lastInts[5] = {};

// Defines vmtest/Calls, whose methods echo or combine their arguments so that a test can tell from
// the result how the words arrived. Each test that uses the class calls this first, so that it
// also works when it is run alone.
ClassClass *callsClass() {
  vm::ClassBuilder b("vmtest/Calls");
  std::string sig = "(";
  for (int n = 0; n <= 7; ++n) {
    // The signature is closed here before the next "I" is appended, so w0 gets "()J", w1 "(I)J"
    // and w7 seven ints.
    b.method("w" + std::to_string(n), sig + ")J", [](vm::Call &c) { return vm::JLong{weighted(c)}; });
    sig += "I";
  }
  b.method("key", "(JIIIII)V",
           [](vm::Call &c) {
             lastLong = c.long_arg(0);
             for (int k = 0; k < 5; ++k) lastInts[k] = c.int_arg(k + 1);
           })
      .method("big", "()J", [](vm::Call &) { return vm::JLong{0x123456789abcdef0}; })
      .method("negative", "()I", [](vm::Call &) { return vm::Word{0x7fffffff00000000 - 3}; })
      .method("flag", "(Z)Z", [](vm::Call &c) { return !c.bool_arg(0); })
      .method("ch", "(C)C", [](vm::Call &c) { return static_cast<int32_t>(c.char_arg(0)) + 1; })
      .method("same", "(Ljava/lang/Object;)Ljava/lang/Object;", [](vm::Call &c) { return c.ref_arg(0); })
      .static_method("twice", "(I)I", [](vm::Call &c) { return 2 * c.int_arg(0); });
  return define_once(b);
}

TEST(Calls, DynamicMethodWithZeroToSevenWords) {
  callsClass();
  HObject *obj = vm::new_object("vmtest/Calls");
  ExecEnv *ee = EE();
  // The dynamic call is variadic and cannot convert its arguments, so they are passed as full
  // words and not as plain ints. The mixed signs would expose a word that lost its sign on the
  // way.
  const intptr_t a = -1, b = 2, c = -3, d = 4, e = 5, f = -6, g = 7;
  const long results[] = {
      execute_java_dynamic_method(ee, obj, "w0", "()J"),
      execute_java_dynamic_method(ee, obj, "w1", "(I)J", a),
      execute_java_dynamic_method(ee, obj, "w2", "(II)J", a, b),
      execute_java_dynamic_method(ee, obj, "w3", "(III)J", a, b, c),
      execute_java_dynamic_method(ee, obj, "w4", "(IIII)J", a, b, c, d),
      execute_java_dynamic_method(ee, obj, "w5", "(IIIII)J", a, b, c, d, e),
      execute_java_dynamic_method(ee, obj, "w6", "(IIIIII)J", a, b, c, d, e, f),
      execute_java_dynamic_method(ee, obj, "w7", "(IIIIIII)J", a, b, c, d, e, f, g),
  };
  // Each sum adds one term to the sum before it: -1, then + 2*2 = 3, then - 3*3 = -6, up to -1 +
  // 7*7 = 48.
  const long expected[] = {0, -1, 3, -6, 10, 35, -1, 48};
  for (int n = 0; n <= 7; ++n) EXPECT_EQ(results[n], expected[n]) << n << " words";
  EXPECT_FALSE(exceptionOccurred(ee));
}

TEST(Calls, IntWordsAreReadAs32BitValues) {
  callsClass();
  HObject *obj = vm::new_object("vmtest/Calls");
  // Only the low 32 bits of an int word count; the upper ones may be anything.
  const intptr_t dirty = static_cast<intptr_t>(0xABCD00000000) | 0xFFFFFFFF;
  // The low half of the word is 0xFFFFFFFF, which is -1 as an int; the 0xABCD above it must not
  // show.
  EXPECT_EQ(execute_java_dynamic_method(EE(), obj, "w1", "(I)J", dirty), -1);
  // The same rule for results: the method returns the word 0x7FFFFFFEFFFFFFFD, whose low half
  // 0xFFFFFFFD is -3.
  EXPECT_EQ(execute_java_dynamic_method(EE(), obj, "negative", "()I"), -3);
  EXPECT_EQ(execute_java_dynamic_method(EE(), obj, "flag", "(Z)Z", intptr_t{1}), 0);
  // A char keeps 16 bits: 0x1FFFE arrives as 0xFFFE, and the method adds 1.
  EXPECT_EQ(execute_java_dynamic_method(EE(), obj, "ch", "(C)C", intptr_t{0x1FFFE}), 0xFFFF);
  // A reference comes back as the whole pointer, so it must not be cut to 32 bits as an int result
  // is.
  EXPECT_EQ(execute_java_dynamic_method(EE(), obj, "same", "(Ljava/lang/Object;)Ljava/lang/Object;", obj),
            reinterpret_cast<long>(obj));
}

TEST(Calls, LongTakesTwoWordsLowFirst) {
  callsClass();
  HObject *obj = vm::new_object("vmtest/Calls");
  // The seven words of a key callback: when (two words), then five ints.
  execute_java_dynamic_method(EE(), obj, "key", "(JIIIII)V", intptr_t{0x89abcdef}, intptr_t{0x01234567},
                              intptr_t{1}, intptr_t{2}, intptr_t{-3}, intptr_t{4}, intptr_t{5});
  // The first word supplied the low half 89abcdef and the second the high half 01234567. The ints
  // checked next show that the long used up exactly two words.
  EXPECT_EQ(lastLong, 0x0123456789abcdef);
  EXPECT_EQ(lastInts[0], 1);
  EXPECT_EQ(lastInts[2], -3);
  EXPECT_EQ(lastInts[4], 5);

  // The typed call takes the long as one JLong argument and not as two words; -2 checks that the
  // sign survives.
  vm::call(obj, "key", "(JIIIII)V", vm::JLong{-2}, 10, 20, 30, 40, 50);
  EXPECT_EQ(lastLong, -2);
  EXPECT_EQ(lastInts[4], 50);

  // A long result comes back whole.
  EXPECT_EQ(execute_java_dynamic_method(EE(), obj, "big", "()J"), 0x123456789abcdef0);
  EXPECT_EQ(vm::call(obj, "big", "()J").as_long(), 0x123456789abcdef0);
}

TEST(Calls, StaticMethods) {
  ClassClass *cc = callsClass();
  EXPECT_EQ(vm::call_static("vmtest/Calls", "twice", "(I)I", 21).as_int(), 42);
  // For a static call the class block stands where the receiver would.
  EXPECT_EQ(do_execute_java_method(EE(), cc, "twice", "(I)I", nullptr, true, intptr_t{-4}), -8);
}

TEST(Calls, FailedCallsLeaveAnExceptionAndGiveZero) {
  callsClass();
  HObject *obj = vm::new_object("vmtest/Calls");
  // The second and third cases differ in what fails to match: w9 does not exist at all, while w0
  // exists but returns J. The return type is thus part of the lookup.
  const struct {
    const char *why;
    HObject *target;
    const char *name;
    const char *sig;
    const char *exception;
  } cases[] = {
      {"null receiver", nullptr, "w0", "()J", "java/lang/NullPointerException"},
      {"no such method", obj, "w9", "()J", "java/lang/NoSuchMethodError"},
      {"other signature", obj, "w0", "()I", "java/lang/NoSuchMethodError"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(execute_java_dynamic_method(EE(), c.target, c.name, c.sig), 0);
    EXPECT_EQ(pending_class(), c.exception);
    // The exception stays pending until it is cleared, and left in place it would carry over into
    // the next case.
    exceptionClear(EE());
  }
  // Typed calls check the words against the signature.
  EXPECT_EQ(vm::call(obj, "w2", "(II)J", 1).as_long(), 0);
  EXPECT_EQ(pending_class(), "java/lang/IllegalArgumentException");
  vm::clear_exception();
}

// Defines a superclass and two subclasses, the superclass first because the others extend it. Its
// constructor sets "made" to 1, which lets a test see whether it ran. Plain declares no
// constructor; Point declares three, none of them without arguments.
ClassClass *pointClasses() {
  define_once(vm::ClassBuilder("vmtest/Shape").field("made", "I").constructor("()V", [](vm::Call &c) {
    vm::set_int(c.self(), "made", 1);
  }));
  define_once(vm::ClassBuilder("vmtest/Plain").extends("vmtest/Shape").field("q", "I"));
  return define_once(vm::ClassBuilder("vmtest/Point")
                         .extends("vmtest/Shape")
                         .field("x", "I")
                         .field("y", "I")
                         .constructor("(II)V",
                                      [](vm::Call &c) {
                                        c.call_super("<init>", "()V");
                                        vm::set_int(c.self(), "x", c.int_arg(0));
                                        vm::set_int(c.self(), "y", c.int_arg(1));
                                      })
                         .constructor("(IIIII)V",
                                      [](vm::Call &c) {
                                        // The first three arguments go into x and the last two
                                        // into y, so the two fields together account for all five.
                                        vm::set_int(c.self(), "x",
                                                    c.int_arg(0) + c.int_arg(1) + c.int_arg(2));
                                        vm::set_int(c.self(), "y", c.int_arg(3) + c.int_arg(4));
                                      })
                         .constructor("(I)V", [](vm::Call &c) {
                           // Lets a test make the constructor itself fail, as opposed to the
                           // lookup of one.
                           if (c.int_arg(0) < 0)
                             vm::throw_exception("java/lang/IllegalArgumentException", "negative");
                         }));
}

TEST(Calls, ConstructorsBySignature) {
  ClassClass *point = pointClasses();
  // Here the signature ends at the parenthesis, without a return type; the constructor declared as
  // "(II)V" must still be found.
  HObject *p = execute_java_constructor(nullptr, "vmtest/Point", nullptr, "(II)", intptr_t{3}, intptr_t{-4});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(vm::get_int(p, "x"), 3);
  EXPECT_EQ(vm::get_int(p, "y"), -4);
  EXPECT_EQ(vm::get_int(p, "made"), 1);  // the superclass's constructor ran

  // The class block in place of the name, and the signature with its V.
  p = execute_java_constructor(nullptr, nullptr, point, "(IIIII)V", intptr_t{32}, intptr_t{0xFF0000},
                               intptr_t{0xFF00}, intptr_t{0xFF}, intptr_t{0});
  ASSERT_NE(p, nullptr);
  // The sum of the first three arguments; y is 0xFF + 0.
  EXPECT_EQ(vm::get_int(p, "x"), 32 + 0xFF0000 + 0xFF00);
  EXPECT_EQ(vm::get_int(p, "y"), 0xFF);

  HObject *q = vm::construct("vmtest/Point", "(II)V", 5, 6);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(vm::get_int(q, "y"), 6);
  EXPECT_FALSE(exceptionOccurred(EE()));
}

TEST(Calls, ClassWithoutConstructorsGetsTheImplicitOne) {
  pointClasses();
  HObject *p = execute_java_constructor(nullptr, "vmtest/Plain", nullptr, "()");
  ASSERT_NE(p, nullptr);
  // The implicit constructor has to run the superclass's, the only place where "made" is set. The
  // field q, which nothing sets, keeps its default of 0.
  EXPECT_EQ(vm::get_int(p, "made"), 1);
  EXPECT_EQ(vm::get_int(p, "q"), 0);
}

// Whether the class, the constructor or the constructor's own code fails, the result is null and
// the exception tells which it was. The "()" case fails although the superclass has such a
// constructor: constructors are not inherited, and a class that declares some gets no implicit
// one.
TEST(Calls, FailedConstructionGivesNull) {
  pointClasses();
  const struct {
    const char *why;
    const char *cls;
    const char *sig;
    const char *exception;
  } cases[] = {
      {"no such constructor", "vmtest/Point", "(J)", "java/lang/NoSuchMethodError"},
      {"no implicit one beside others", "vmtest/Point", "()", "java/lang/NoSuchMethodError"},
      {"no such class", "vmtest/Nowhere", "()", "java/lang/NoClassDefFoundError"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(execute_java_constructor(nullptr, c.cls, nullptr, c.sig), nullptr);
    EXPECT_EQ(pending_class(), c.exception);
    exceptionClear(EE());
  }
  // The constructor is found this time, but throws; the half-made object must not be returned.
  EXPECT_EQ(execute_java_constructor(nullptr, "vmtest/Point", nullptr, "(I)", intptr_t{-1}), nullptr);
  EXPECT_EQ(pending_class(), "java/lang/IllegalArgumentException");
  exceptionClear(EE());
  // With the exception cleared, the same constructor works again for an argument it accepts.
  EXPECT_NE(execute_java_constructor(nullptr, "vmtest/Point", nullptr, "(I)", intptr_t{1}), nullptr);
}

TEST(Calls, SuperCallsRunTheSuperclassImplementation) {
  define_once(vm::ClassBuilder("vmtest/Counter").method("value", "()I", [](vm::Call &) { return 1; }));
  define_once(
      vm::ClassBuilder("vmtest/BiggerCounter")
          .extends("vmtest/Counter")
          .method("value", "()I", [](vm::Call &c) { return 100 + c.call_super("value", "()I").as_int(); }));
  HObject *counter = vm::new_object("vmtest/BiggerCounter");
  // 100 from the subclass and 1 from the superclass. If the super call were dispatched on the
  // object's class instead, the method would call itself without end.
  EXPECT_EQ(vm::call(counter, "value", "()I").as_int(), 101);
}

}  // namespace
