// java.lang.String: value (char[]), offset and count come first, as the VM
// and the native library read them.
#include <string>

#include "kovai/vm.hpp"

namespace {

// Implements Java strings as a range of UTF-16 units in a char array. The constructors that take
// an array go through initFromChars, which fills the three fields; charAt, equals and hashCode
// work on the text that chars extracts from them, so they depend on the characters and not on
// where these lie in the array.
const vm::Field &valueField() {
  static const vm::Field f = vm::Field::find("java/lang/String", "value");
  return f;
}

// The characters of a string (cut to its array, as the VM reads them).
std::u16string chars(const HObject *s) { return vm::to_u16string(s); }

void initFromChars(HObject *self, HObject *array, int32_t offset, int32_t count) {
  if (array == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return;
  }
  const auto src = vm::char_elements(array);
  // Added in 64 bits, because offset 2147483647 with count 1 would wrap to a negative int32_t and
  // pass the test.
  if (offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > static_cast<int64_t>(src.size())) {
    vm::throw_exception("java/lang/StringIndexOutOfBoundsException");
    return;
  }
  HObject *value = vm::new_array(T_CHAR, count);
  if (value == nullptr) {
    vm::throw_exception("java/lang/OutOfMemoryError");
    return;
  }
  auto dst = vm::char_elements(value);
  // The characters are copied into an array of their own, so later changes to the caller's array
  // do not alter the string. This is also why offset is set to 0 below, whatever offset was passed
  // in.
  for (int32_t k = 0; k < count; ++k) dst[static_cast<size_t>(k)] = src[static_cast<size_t>(offset + k)];
  vm::set_ref(self, valueField(), value);
  vm::set_int(self, "offset", 0);
  vm::set_int(self, "count", count);
}

const vm::ClassRegistration stringClass([] {
  return vm::ClassBuilder("java/lang/String")
      .field("value", "[C")
      .field("offset", "I")
      .field("count", "I")
      .constructor("()V",
                   [](vm::Call &c) {
                     HObject *value = vm::new_array(T_CHAR, 0);
                     if (value == nullptr) vm::throw_exception("java/lang/OutOfMemoryError");
                     vm::set_ref(c.self(), valueField(), value);
                   })
      .constructor("([C)V",
                   [](vm::Call &c) {
                     HObject *a = c.ref_arg(0);
                     initFromChars(c.self(), a, 0, a != nullptr ? obj_length(a) : 0);
                   })
      .constructor("([CII)V",
                   [](vm::Call &c) { initFromChars(c.self(), c.ref_arg(0), c.int_arg(1), c.int_arg(2)); })
      .method("length", "()I", [](vm::Call &c) { return javaStringLength(c.self()); })
      .method("charAt", "(I)C",
              [](vm::Call &c) -> int32_t {
                const std::u16string s = chars(c.self());
                const int32_t i = c.int_arg(0);
                if (i < 0 || static_cast<size_t>(i) >= s.size()) {
                  vm::throw_exception("java/lang/StringIndexOutOfBoundsException");
                  return 0;
                }
                return s[static_cast<size_t>(i)];
              })
      .method("equals", "(Ljava/lang/Object;)Z",
              [](vm::Call &c) {
                HObject *other = c.ref_arg(0);
                // The class test comes before chars, which may only be given a string.
                return other != nullptr && vm::is_instance_of(other, "java/lang/String") &&
                       chars(c.self()) == chars(other);
              })
      .method("hashCode", "()I",
              [](vm::Call &c) {
                // Unsigned arithmetic, so that overflow wraps as Java's int does; in a signed int
                // it would be undefined. For "ab" the result is 31 * 97 + 98 = 3105.
                uint32_t h = 0;
                for (char16_t ch : chars(c.self())) h = 31 * h + ch;
                return static_cast<int32_t>(h);
              })
      .method("toString", "()Ljava/lang/String;", [](vm::Call &c) { return c.self(); });
});

}  // namespace
