// java.io.ByteArrayInputStream: a stream over a byte array. Fields, in
// order: buf ([B), pos (next index), count (one past the last readable
// index), mark.
#include <algorithm>
#include <cstring>
#include <vector>

#include "java/io/InputStream.hpp"
#include "java/io/streams_internal.hpp"
#include "kovai/vm.hpp"

namespace {

// Reads bytes from a Java byte array, moving pos forward until it reaches count. Both constructors
// go through init, which forces the requested range into the array, so the reading methods rely on
// pos and count without checking buf again. The single-byte read and readBytes share pos and may
// be mixed freely. mark saves pos and reset restores it. java_io::read calls readBytes directly,
// and fromBytes builds such a stream from C++ memory.
struct Fields {
  vm::Field buf, pos, count;
};

// Looked up on the first call, not when the program loads: a constant at namespace scope here
// would be set before the registration further down has run.
const Fields &fields() {
  static const Fields f{vm::Field::find("java/io/ByteArrayInputStream", "buf"),
                        vm::Field::find("java/io/ByteArrayInputStream", "pos"),
                        vm::Field::find("java/io/ByteArrayInputStream", "count")};
  return f;
}

// Bad ranges are cut to fit, not refused. With an array of 10, offset 4 and length 20 become 4 and
// 6, so count is 10. The offset is clamped first because the upper bound for length, size -
// offset, must not be negative.
void init(vm::Call &c, HObject *buf, int32_t offset, int32_t length) {
  if (buf == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return;
  }
  const int32_t size = obj_length(buf);
  offset = std::clamp(offset, 0, size);
  length = std::clamp(length, 0, size - offset);
  vm::set_ref(c.self(), fields().buf, buf);
  vm::set_int(c.self(), fields().pos, offset);
  vm::set_int(c.self(), fields().count, offset + length);
  // Starting mark at the offset makes a reset without an earlier mark return to the first byte of
  // the range.
  vm::set_int(c.self(), "mark", offset);
}

}  // namespace

namespace java_io {

int32_t readBytes(HObject *self, HObject *b, int32_t off, int32_t len) {
  if (!checkRange(b, off, len)) return -1;
  const int32_t pos = vm::get_int(self, fields().pos);
  const int32_t left = vm::get_int(self, fields().count) - pos;
  // Tested before the end of the data, so a request for no bytes gives 0 even when nothing is
  // left.
  if (len == 0) return 0;
  if (left <= 0) return -1;
  // With pos 8, count 10 and len 5, left is 2: two bytes are copied, pos becomes 10 and the next
  // call returns -1.
  const int32_t n = std::min(len, left);
  HObject *buf = vm::get_ref(self, fields().buf);
  std::memcpy(vm::byte_elements(b).data() + off, vm::byte_elements(buf).data() + pos, static_cast<size_t>(n));
  vm::set_int(self, fields().pos, pos + n);
  return n;
}

}  // namespace java_io

namespace {

const vm::ClassRegistration byteArrayInputStreamClass([] {
  return vm::ClassBuilder("java/io/ByteArrayInputStream")
      .extends("java/io/InputStream")
      .field("buf", "[B")
      .field("pos", "I")
      .field("count", "I")
      .field("mark", "I")
      .constructor("([B)V",
                   [](vm::Call &c) {
                     HObject *b = c.ref_arg(0);
                     init(c, b, 0, b != nullptr ? obj_length(b) : 0);
                   })
      .constructor("([BII)V", [](vm::Call &c) { init(c, c.ref_arg(0), c.int_arg(1), c.int_arg(2)); })
      .method("read", "()I",
              [](vm::Call &c) -> int32_t {
                const int32_t pos = vm::get_int(c.self(), fields().pos);
                if (pos >= vm::get_int(c.self(), fields().count)) return -1;
                vm::set_int(c.self(), fields().pos, pos + 1);
                HObject *buf = vm::get_ref(c.self(), fields().buf);
                // The cast to unsigned keeps a stored 0xFF as 255, distinct from the -1 that marks
                // the end.
                return static_cast<uint8_t>(vm::byte_elements(buf)[static_cast<size_t>(pos)]);
              })
      .method(
          "read", "([BII)I",
          [](vm::Call &c) { return java_io::readBytes(c.self(), c.ref_arg(0), c.int_arg(1), c.int_arg(2)); })
      .method("available", "()I",
              [](vm::Call &c) {
                return std::max(vm::get_int(c.self(), fields().count) - vm::get_int(c.self(), fields().pos),
                                0);
              })
      .method("mark", "(I)V",
              [](vm::Call &c) { vm::set_int(c.self(), "mark", vm::get_int(c.self(), fields().pos)); })
      .method("reset", "()V",
              [](vm::Call &c) { vm::set_int(c.self(), fields().pos, vm::get_int(c.self(), "mark")); });
});

}  // namespace

namespace java_io {

HObject *fromBytes(std::span<const uint8_t> bytes) {
  HObject *array = vm::new_array(T_BYTE, static_cast<int>(bytes.size()));
  if (array == nullptr) return nullptr;
  // An empty span may hold a null pointer, which memcpy must not be given even for a size of 0.
  if (!bytes.empty()) std::memcpy(vm::byte_elements(array).data(), bytes.data(), bytes.size());
  return vm::construct("java/io/ByteArrayInputStream", "([B)V", array);
}

}  // namespace java_io
