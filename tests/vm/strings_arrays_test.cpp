// Strings and arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "support.hpp"

namespace {

TEST(Strings, MadeFromBytesAndReadBack) {
  HObject *s = makeJavaString("Hello", 5);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(vm::class_name(s), "java/lang/String");
  EXPECT_EQ(javaStringLength(s), 5);
  EXPECT_EQ(vm::to_std_string(s), "Hello");
  // Bytes above 127 are characters 128..255, not negative ones.
  HObject *high = vm::make_string(std::string_view("\xe9\xff", 2));
  EXPECT_EQ(vm::to_u16string(high), std::u16string(u"\u00e9\u00ff"));
  EXPECT_EQ(vm::to_std_string(high), "\xe9\xff");
}

TEST(Strings, CopyIsCutToTheBufferAndAlwaysTerminated) {
  HObject *s = makeJavaString("Hello", 5);
  // The size includes the terminator: 5 leaves room for four characters, giving "Hell", and 6 is
  // the first size that holds all of "Hello".
  const struct {
    int size;
    const char *expected;
  } cases[] = {{1, ""}, {2, "H"}, {5, "Hell"}, {6, "Hello"}, {64, "Hello"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    char buf[80];
    // The filler makes stray writes visible. With size 64 the text ends at index 5, and buf[6] to
    // buf[79] must still be 'X', so the unused room is not zeroed either.
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(javaString2CString(s, buf, c.size), buf);
    EXPECT_STREQ(buf, c.expected);
    // Nothing past the terminator or the given size is touched.
    const size_t end = std::strlen(c.expected) + 1;
    for (size_t k = end; k < sizeof buf; ++k) ASSERT_EQ(buf[k], 'X') << k;
  }
}

// A size of zero or less leaves the buffer untouched, while a null string with room to write gives
// an empty, terminated one. The buffer pointer is returned in each case, even when it is null.
TEST(Strings, ZeroSizeNullStringAndNullBufferAreSafe) {
  HObject *s = makeJavaString("Hello", 5);
  char buf[4] = {'X', 'X', 'X', 'X'};
  EXPECT_EQ(javaString2CString(s, buf, 0), buf);
  EXPECT_EQ(buf[0], 'X');  // no room even for the terminator
  EXPECT_EQ(javaString2CString(s, buf, -1), buf);
  EXPECT_EQ(buf[0], 'X');
  EXPECT_EQ(javaString2CString(nullptr, buf, 4), buf);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(javaString2CString(s, nullptr, 4), nullptr);
  EXPECT_EQ(javaStringLength(nullptr), 0);
  EXPECT_EQ(vm::to_std_string(nullptr), "");
}

TEST(Strings, EachCharacterGivesItsLowByte) {
  // The high byte is dropped, with no substitute character: 0x0141 gives 0x41 and 0x20AC gives
  // 0xAC. The copy therefore cannot be turned back into the original string.
  HObject *s = vm::make_string(std::u16string_view(u"\u0141A\u20ac"));
  char buf[8];
  javaString2CString(s, buf, sizeof buf);
  EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0x41);
  EXPECT_EQ(buf[1], 'A');
  EXPECT_EQ(static_cast<unsigned char>(buf[2]), 0xAC);
  EXPECT_EQ(buf[3], '\0');
}

// A string over "abcdef" with the given offset and count.
HObject *window(int32_t offset, int32_t count) {
  // The array keeps its six characters; only the two fields that select from it are changed.
  HObject *s = makeJavaString("abcdef", 6);
  vm::set_int(s, "offset", offset);
  vm::set_int(s, "count", count);
  return s;
}

TEST(Strings, OffsetAndCountSelectTheCharactersAndAreCutToTheArray) {
  // From offset 5 only one character is left, so a count of 10 gives "f". A negative offset gives
  // an empty string and is not moved up to 0. In the last case offset plus count does not fit in
  // 32 bits, so a plain sum would wrap to -2 and pass a check against the array's length.
  const struct {
    int32_t offset, count;
    const char *expected;
  } cases[] = {
      {2, 3, "cde"}, {0, 0, ""},  {5, 10, "f"}, {6, 1, ""},
      {100, 1, ""},  {-1, 3, ""}, {1, -5, ""},  {0x7fffffff, 0x7fffffff, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "," << c.count);
    HObject *s = window(c.offset, c.count);
    char buf[16];
    javaString2CString(s, buf, sizeof buf);
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(javaStringLength(s), static_cast<int>(std::strlen(c.expected)));
    EXPECT_EQ(vm::to_std_string(s), c.expected);
  }
  HObject *noValue = window(0, 3);
  // The count still says 3, but without an array the length is 0.
  vm::set_ref(noValue, "value", nullptr);
  EXPECT_EQ(javaStringLength(noValue), 0);
}

TEST(Strings, BadArgumentsMakeNoString) {
  EXPECT_EQ(makeJavaString("abc", -1), nullptr);
  EXPECT_EQ(makeJavaString(nullptr, 3), nullptr);
  // A null pointer is accepted only together with length 0, and gives a real, empty string.
  HObject *empty = makeJavaString(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(javaStringLength(empty), 0);
}

TEST(Strings, JavaMethods) {
  HObject *a = vm::make_string("AWT");
  HObject *b = vm::make_string("AWT");
  EXPECT_EQ(vm::call(a, "length", "()I").as_int(), 3);
  EXPECT_EQ(vm::call(a, "charAt", "(I)C", 1).as_int(), 'W');
  EXPECT_TRUE(vm::call(a, "equals", "(Ljava/lang/Object;)Z", b).as_bool());
  // Worked through, 65 * 31 + 87 is 2102, and 2102 * 31 + 84 is 65246.
  EXPECT_EQ(vm::call(a, "hashCode", "()I").as_int(), ('A' * 31 + 'W') * 31 + 'T');
  // Valid indexes are 0 to 2, so 3 is the first one past the end.
  vm::call(a, "charAt", "(I)C", 3);
  EXPECT_EQ(vm_test::pending_class(), "java/lang/StringIndexOutOfBoundsException");
  vm::clear_exception();
  HObject *chars = vm::new_array(T_CHAR, 4);
  for (uint16_t &ch : vm::char_elements(chars)) ch = 'z';
  HObject *c = vm::construct("java/lang/String", "([CII)V", chars, 1, 2);
  EXPECT_EQ(vm::to_std_string(c), "zz");
}

TEST(Arrays, NewArraysAreZeroedWithTheirLengthAndType) {
  const struct {
    int type;
    size_t element;
    const char *cls;
  } cases[] = {{T_BYTE, 1, "[B"},  {T_BOOLEAN, 1, "[Z"}, {T_CHAR, 2, "[C"},
               {T_SHORT, 2, "[S"}, {T_INT, 4, "[I"},     {T_FLOAT, 4, "[F"},
               {T_LONG, 8, "[J"},  {T_DOUBLE, 8, "[D"},  {T_CLASS, sizeof(void *), "[Ljava/lang/Object;"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cls);
    HObject *a = ArrayAlloc(c.type, 33);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(obj_length(a), 33);
    EXPECT_EQ(a->type, c.type);
    EXPECT_STREQ(vm::class_name(a), c.cls);
    const auto *bytes = static_cast<const unsigned char *>(unhand(a));
    // The check covers the whole body by element size, for example 33 * 8 = 264 bytes for a long
    // array.
    for (size_t k = 0; k < 33 * c.element; ++k) ASSERT_EQ(bytes[k], 0) << k;
  }
  EXPECT_EQ(vm::byte_elements(ArrayAlloc(T_BYTE, 7)).size(), 7u);
  EXPECT_TRUE(vm::int_elements(ArrayAlloc(T_BYTE, 7)).empty());  // not an int[]
}

TEST(Arrays, ImpossibleArraysAreNull) {
  EXPECT_EQ(ArrayAlloc(T_INT, -1), nullptr);
  EXPECT_EQ(ArrayAlloc(3, 4), nullptr);  // no such type
  EXPECT_EQ(ArrayAlloc(99, 4), nullptr);
  // The body would take 0x7fffffff * 8 = 17179869176 bytes. That does not fit in 32 bits, so the
  // size must not be computed there, where it would wrap.
  EXPECT_EQ(ArrayAlloc(T_LONG, 0x7fffffff), nullptr);  // more than the heap hands out at once
  // Length 0 is no error: it gives an object, not null.
  HObject *empty = ArrayAlloc(T_BYTE, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(obj_length(empty), 0);
}

TEST(Arrays, FromSpans) {
  const int32_t values[] = {1, -2, 3};
  HObject *a = vm::make_int_array(values);
  ASSERT_EQ(obj_length(a), 3);
  EXPECT_EQ(vm::int_elements(a)[1], -2);
  const int8_t bytes[] = {-1, 2};
  EXPECT_EQ(vm::byte_elements(vm::make_byte_array(bytes))[0], -1);
}

TEST(Heap, AllocationFromManyThreadsGivesDistinctZeroedObjects) {
  constexpr int kThreads = 4, kEach = 500;
  // Sized before the threads start, so each thread appends only to its own inner vector and no
  // lock is needed.
  std::vector<std::vector<HObject *>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, t] {
      for (int k = 0; k < kEach; ++k) {
        HObject *a = ArrayAlloc(T_INT, 4);
        // A null is still recorded, and is reported by the main thread after the join.
        if (a != nullptr) static_cast<int32_t *>(unhand(a))[0] = t;
        made[t].push_back(a);
      }
    });
  for (auto &th : threads) th.join();
  std::set<HObject *> all;
  for (int t = 0; t < kThreads; ++t)
    for (HObject *a : made[t]) {
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(static_cast<int32_t *>(unhand(a))[0], t);
      // Element 0 carries the thread's number, so a block shared by two threads would show the
      // wrong one; element 3 was never written and must still be zero.
      EXPECT_EQ(static_cast<int32_t *>(unhand(a))[3], 0);
      all.insert(a);
    }
  // The set drops duplicates, so fewer than 4 * 500 = 2000 entries means that one address was
  // handed out twice.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
