// Classes: field layout, method tables, lookup by name.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support.hpp"

namespace {

// Registered before the VM starts, the subclass first: each is defined when
// first looked up, after its superclass.
const vm::ClassRegistration registeredDerived([] {
  // The long d needs two words on top of the superclass's single int word, so an instance takes 1
  // + 2 = 3 words.
  return vm::ClassBuilder("vmtest/RegisteredDerived").extends("vmtest/RegisteredBase").field("d", "J");
});
const vm::ClassRegistration registeredBase([] {
  return vm::ClassBuilder("vmtest/RegisteredBase").field("b", "I");
});
// Only the thread test looks this class up, so its first definition is left for the competing
// threads there.
const vm::ClassRegistration registeredForThreads([] {
  return vm::ClassBuilder("vmtest/RegisteredForThreads").field("t", "I");
});

using vm_test::define_once;

// Each test calls this for itself and so does not depend on another having run first; repeated
// calls must therefore be harmless, which is left to define_once. The words run i at 0, l at 1 and
// 2, s at 3 and z at 4, five in all.
ClassClass *layoutBase() {
  return define_once(vm::ClassBuilder("vmtest/LayoutBase")
                         .field("i", "I")
                         .field("l", "J")
                         .field("s", "Ljava/lang/String;")
                         .field("z", "Z"));
}

// The superclass has to be defined before the builder is used, since a definition naming an
// unknown superclass is refused. With five inherited words, c lands in word 5 and d in word 6.
ClassClass *layoutDerived() {
  layoutBase();
  return define_once(
      vm::ClassBuilder("vmtest/LayoutDerived").extends("vmtest/LayoutBase").field("c", "C").field("d", "I"));
}

TEST(Classes, FieldsFollowTheSuperclassInDeclarationOrderWithLongsTakingTwoWords) {
  ClassClass *base = layoutBase();
  ClassClass *derived = layoutDerived();
  ASSERT_NE(base, nullptr);
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(base->instance_words, 5);
  EXPECT_EQ(derived->instance_words, 7);
  ASSERT_EQ(derived->fields_count, 2);  // declared ones only
  EXPECT_STREQ(derived->fields[0].name, "c");
  // Offsets count words from the start of the whole instance, not from the class's own part, so
  // the first declared field follows the five inherited words.
  EXPECT_EQ(derived->fields[0].offset, 5);
  // The ID hashes the name together with the type; slotOf below relies on the same function for
  // methods.
  EXPECT_EQ(derived->fields[0].ID, NameAndTypeToHash("c", "C"));

  const struct {
    const char *name;
    int word;
  } expected[] = {{"i", 0}, {"l", 1}, {"s", 3}, {"z", 4}, {"c", 5}, {"d", 6}};
  // Every lookup starts from the subclass, so i, l, s and z also show that inherited fields are
  // found and keep the word the superclass gave them.
  for (const auto &e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(vm::Field::find(derived, e.name).word_index(), e.word);
  }
  // An unknown name yields a Field that reports itself invalid, so callers can test it before use.
  EXPECT_FALSE(vm::Field::find(derived, "nope").valid());
}

TEST(Classes, FieldValuesSitInTheirWords) {
  layoutDerived();
  HObject *obj = vm::new_object("vmtest/LayoutDerived");
  ASSERT_NE(obj, nullptr);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(vm_test::words(obj)[k], 0) << "zeroed word " << k;

  vm::set_int(obj, "i", -5);
  vm::set_long(obj, "l", -2);  // 0xFFFFFFFF_FFFFFFFE
  vm::set_bool(obj, "z", true);
  vm::set_int(obj, "d", 77);
  vm::Word *w = vm_test::words(obj);
  EXPECT_EQ(w[0], -5);          // an int is sign-extended
  EXPECT_EQ(w[1], 0xFFFFFFFE);  // low word first
  EXPECT_EQ(w[2], -1);          // then the high word
  EXPECT_EQ(w[4], 1);
  EXPECT_EQ(w[6], 77);
  EXPECT_EQ(vm::get_long(obj, "l"), -2);

  // The two halves differ in every byte, so swapped words would show. The pointer w still refers
  // to the object's own storage and sees the new value without being fetched again.
  vm::set_long(obj, "l", 0x1122334455667788);
  EXPECT_EQ(w[1], 0x55667788);
  EXPECT_EQ(w[2], 0x11223344);
  EXPECT_EQ(vm::get_long(obj, vm::Field::find("vmtest/LayoutDerived", "l")), 0x1122334455667788);
}

TEST(Classes, UnknownFieldsReadZeroAndWriteNothing) {
  layoutDerived();
  HObject *obj = vm::new_object("vmtest/LayoutDerived");
  // One capture spans both the write and the read, so the text found below shows that at least one
  // of them reported the missing field.
  testing::internal::CaptureStderr();
  vm::set_int(obj, "missing", 3);
  EXPECT_EQ(vm::get_int(obj, "missing"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no field missing"), std::string::npos);
  // Here the field is valid and the object is null, the opposite case to the one above; the read
  // still gives 0.
  EXPECT_EQ(vm::get_int(nullptr, vm::Field::find("vmtest/LayoutDerived", "i")), 0);
  vm::set_int(nullptr, vm::Field::find("vmtest/LayoutDerived", "i"), 1);  // no crash
}

// Part of a colour model hierarchy, as the library searches it.
ClassClass *modelBase() {
  // The base adds 1 and the subclass's override adds 2, so the result tells which one ran: an
  // argument of 40 gives 41 or 42.
  return define_once(vm::ClassBuilder("vmtest/ModelBase")
                         .method("getRGB", "(I)I", [](vm::Call &c) { return c.int_arg(0) + 1; })
                         .method("bits", "()I", [](vm::Call &) { return 8; }));
}

ClassClass *modelDerived() {
  modelBase();
  return define_once(vm::ClassBuilder("vmtest/ModelDerived")
                         .extends("vmtest/ModelBase")
                         .method("getRGB", "(I)I", [](vm::Call &c) { return c.int_arg(0) + 2; })
                         .method("extra", "()I", [](vm::Call &) { return 3; }));
}

// Returns the index in the method table of the method with this name and signature, or -1 if there
// is none. Both texts enter the hash, so an overload with another signature does not match.
int slotOf(const ClassClass *cc, const char *name, const char *sig) {
  const unsigned id = NameAndTypeToHash(name, sig);
  // Slot 0 is included and each slot visited is dereferenced, so the table must hold no null
  // entries below methodtable_len.
  for (int k = cc->methodtable_len - 1; k >= 0; --k)
    if (cc->methodtable[k]->fb.ID == id) return k;
  return -1;
}

TEST(Classes, MethodTableHasInheritedSlotsWithOverridesInPlace) {
  ClassClass *base = modelBase();
  ClassClass *derived = modelDerived();
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->methods_count, 2);  // declared ones
  // The override of getRGB reuses the inherited slot and bits is inherited unchanged, so only
  // extra lengthens the table.
  EXPECT_EQ(derived->methodtable_len, base->methodtable_len + 1);

  const int getRGB = slotOf(derived, "getRGB", "(I)I");
  ASSERT_GE(getRGB, 0);
  // Keeping the index equal lets a slot worked out from the superclass select the override in a
  // subclass's table.
  EXPECT_EQ(getRGB, slotOf(base, "getRGB", "(I)I"));
  // The class recorded in the method is the one that declared it, which tells an override from an
  // inherited entry.
  EXPECT_EQ(derived->methodtable[getRGB]->fb.clazz, derived);
  EXPECT_EQ(base->methodtable[getRGB]->fb.clazz, base);

  const int bits = slotOf(derived, "bits", "()I");
  ASSERT_GE(bits, 0);
  EXPECT_EQ(derived->methodtable[bits]->fb.clazz, base);  // inherited as it stands
  EXPECT_EQ(slotOf(derived, "extra", "()I"), derived->methodtable_len - 1);
  EXPECT_EQ(slotOf(base, "extra", "()I"), -1);
  EXPECT_EQ(slotOf(derived, "getRGB", "(II)I"), -1);
}

TEST(Classes, MethodFoundByHashRunsThroughDoExecuteJavaMethod) {
  ClassClass *derived = modelDerived();
  HObject *model = vm::new_object("vmtest/ModelDerived");
  // The slot is taken from the receiver's own class, so the override runs and 40 + 2 gives 42.
  const int slot = slotOf(derived, "getRGB", "(I)I");
  ASSERT_GE(slot, 0);
  const long rgb =
      do_execute_java_method(EE(), model, "getRGB", "(I)I", derived->methodtable[slot], false, intptr_t{40});
  EXPECT_EQ(rgb, 42);
  EXPECT_FALSE(exceptionOccurred(EE()));
  // Without a block the method is looked up by name and signature.
  EXPECT_EQ(do_execute_java_method(EE(), model, "bits", "()I", nullptr, false), 8);
}

TEST(Classes, FindClassByName) {
  modelBase();
  EXPECT_NE(FindClass(EE(), "vmtest/ModelBase", true), nullptr);
  EXPECT_STREQ(FindClass(EE(), "vmtest/ModelBase", true)->name, "vmtest/ModelBase");
  EXPECT_EQ(FindClass(EE(), "vmtest/NoSuchClass", true), nullptr);
  EXPECT_EQ(FindClass(EE(), nullptr, true), nullptr);
  ClassClass *object = FindClass(EE(), "java/lang/Object", true);
  ASSERT_NE(object, nullptr);
  // The root class has no superclass, so a walk up the hierarchy ends here at null.
  EXPECT_EQ(object->superclass, nullptr);
  EXPECT_EQ(FindClass(EE(), "java/lang/String", true)->superclass, object);
}

TEST(Classes, BadDefinitionsAreRefused) {
  modelBase();
  // Building is separate from defining: the faulty builders can all be set up in this table, and
  // each is refused only when define() is called in the loop.
  const struct {
    const char *why;
    vm::ClassBuilder builder;
  } cases[] = {
      {"defined already", vm::ClassBuilder("vmtest/ModelBase")},
      {"no superclass", vm::ClassBuilder("vmtest/Orphan").extends("vmtest/Missing")},
      {"bad field type", vm::ClassBuilder("vmtest/BadField").field("f", "Q")},
      {"unterminated class type", vm::ClassBuilder("vmtest/BadField2").field("f", "Ljava/lang/String")},
      {"field twice", vm::ClassBuilder("vmtest/TwoFields").field("f", "I").field("f", "J")},
      {"bad signature", vm::ClassBuilder("vmtest/BadSig").native_method("m", "(I")},
      {"method twice",
       vm::ClassBuilder("vmtest/TwoMethods").native_method("m", "()V").native_method("m", "()V")},
      {"constructor with result", vm::ClassBuilder("vmtest/BadInit").constructor("()I", [](vm::Call &) {})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.builder.define(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    // The duplicate is left out because modelBase() has already defined that name. For the others,
    // a refusal must leave nothing behind that a later lookup could find.
    if (std::string_view(c.why) != "defined already") {
      EXPECT_EQ(vm::find_class(c.builder.name()), nullptr);
    }
  }
}

TEST(Classes, RegisteredClassesAreFoundWithTheirSuperclassesWhateverTheOrder) {
  // Asking for the subclass first makes the lookup bring in a superclass that was registered after
  // it.
  ClassClass *derived = vm::find_class("vmtest/RegisteredDerived");
  ASSERT_NE(derived, nullptr);
  ClassClass *base = vm::find_class("vmtest/RegisteredBase");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(derived->superclass, base);
  EXPECT_EQ(base->instance_words, 1);
  EXPECT_EQ(derived->instance_words, 3);
  // RegisteredBase names no superclass, yet java/lang/Object is found above it, so that is the
  // default.
  EXPECT_TRUE(vm::is_subclass_of(derived, "java/lang/Object"));
  EXPECT_EQ(vm::find_class("vmtest/NeverRegistered"), nullptr);
}

TEST(Classes, ThreadsAskingForOneRegisteredClassGetTheSameClass) {
  // The vector is sized before any thread starts, so the references handed out stay valid, and
  // each thread writes only its own element without a lock.
  std::vector<ClassClass *> found(4);
  std::vector<std::thread> threads;
  for (auto &f : found) threads.emplace_back([&f] { f = vm::find_class("vmtest/RegisteredForThreads"); });
  // All threads must have finished before their results are read.
  for (auto &t : threads) t.join();
  ASSERT_NE(found[0], nullptr);
  for (ClassClass *f : found) EXPECT_EQ(f, found[0]);
}

TEST(Classes, RegistrationAfterStartDefinesAtOnce) {
  // A second definition of one name is refused, so the check lets this test be repeated in the
  // same process.
  if (vm::find_class("vmtest/Late") == nullptr) {
    // The registration object is destroyed at the end of this block, so the lookup after it also
    // shows that the class outlives it.
    vm::ClassRegistration late([] { return vm::ClassBuilder("vmtest/Late").field("x", "I"); });
  }
  EXPECT_NE(vm::find_class("vmtest/Late"), nullptr);
}

TEST(Classes, InstanceOf) {
  modelDerived();
  HObject *model = vm::new_object("vmtest/ModelDerived");
  EXPECT_TRUE(vm::is_instance_of(model, "vmtest/ModelBase"));
  EXPECT_TRUE(vm::is_instance_of(model, "java/lang/Object"));
  EXPECT_FALSE(vm::is_instance_of(model, "java/lang/String"));
  // Null is an instance of nothing, not even of the root class, as with instanceof in Java.
  EXPECT_FALSE(vm::is_instance_of(nullptr, "java/lang/Object"));
  EXPECT_STREQ(vm::class_name(model), "vmtest/ModelDerived");
  EXPECT_EQ(vm::new_object("vmtest/NoSuchClass"), nullptr);
}

}  // namespace
