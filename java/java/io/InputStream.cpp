// java.io.InputStream: the byte stream that readers such as the GIF decoder
// pull from. Subclasses override read()I and, for speed, read([BII)I.
#include "java/io/InputStream.hpp"
#include "java/io/streams_internal.hpp"

#include "kovai/vm.hpp"

namespace java_io {

bool checkRange(HObject *b, int32_t off, int32_t len) {
  if (b == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return false;
  }
  const int64_t size = obj_length(b);
  if (off < 0 || len < 0 || static_cast<int64_t>(off) + len > size) {
    vm::throw_exception("java/lang/ArrayIndexOutOfBoundsException");
    return false;
  }
  return true;
}

}  // namespace java_io

namespace {

using java_io::checkRange;

const vm::ClassRegistration inputStreamClass([] {
  return vm::ClassBuilder("java/io/InputStream")
      .constructor("()V", [](vm::Call &) {})
      // The stream of no bytes; subclasses give the real one.
      .method("read", "()I", [](vm::Call &) { return -1; })
      .method("read", "([BII)I",
              [](vm::Call &c) -> int32_t {
                HObject *b = c.ref_arg(0);
                const int32_t off = c.int_arg(1), len = c.int_arg(2);
                if (!checkRange(b, off, len)) return -1;
                if (len == 0) return 0;
                std::span<int8_t> bytes = vm::byte_elements(b);
                int32_t n = 0;
                while (n < len) {
                  const int32_t v = vm::call(c.self(), "read", "()I").as_int();
                  // The result of a call that raised an exception means nothing, so this comes
                  // before the test of v. Bytes already stored are still counted in the return
                  // value, with the exception left pending.
                  if (vm::exception_pending()) return n > 0 ? n : -1;
                  if (v < 0) break;
                  bytes[static_cast<size_t>(off + n)] = static_cast<int8_t>(v);
                  ++n;
                }
                return n > 0 ? n : -1;
              })
      .method("read", "([B)I",
              [](vm::Call &c) -> int32_t {
                HObject *b = c.ref_arg(0);
                if (b == nullptr) {
                  vm::throw_exception("java/lang/NullPointerException");
                  return -1;
                }
                return vm::call(c.self(), "read", "([BII)I", b, 0, obj_length(b)).as_int();
              })
      .method("available", "()I", [](vm::Call &) { return 0; })
      .method("close", "()V", [](vm::Call &) {});
});

}  // namespace

namespace java_io {

void close(HObject *stream) {
  if (stream != nullptr) vm::call(stream, "close", "()V");
}

int32_t read(HObject *stream, HObject *b, int32_t off, int32_t len) {
  static const ClassClass *const fileClass = vm::find_class("java/io/FileInputStream");
  static const ClassClass *const bytesClass = vm::find_class("java/io/ByteArrayInputStream");
  // The class is compared for identity, so a subclass fails both tests and takes the dispatched
  // call below.
  if (stream != nullptr && obj_classblock(stream) == bytesClass) return readBytes(stream, b, off, len);
  if (stream != nullptr && obj_classblock(stream) == fileClass) return readFile(stream, b, off, len);
  return vm::call(stream, "read", "([BII)I", b, off, len).as_int();
}

}  // namespace java_io
