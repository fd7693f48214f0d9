// java.io.FileInputStream: a stream over a host file, through stdio so that
// single-byte reads are buffered. Field `fd` holds the FILE * (0 once
// closed).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "java/io/InputStream.hpp"
#include "java/io/streams_internal.hpp"
#include "kovai/vm.hpp"

namespace {

// Reads a host file for Java code, keeping the open FILE * in the Java object's fd field. The
// constructor opens the file and stores the pointer; both reads fetch it through fileOf and raise
// IOException when it is null, which is the state close leaves behind. End of file and a failed
// read look alike in stdio's results, so each read asks ferror which it was and leaves the error
// case to readFailed.
const vm::Field &fdField() {
  static const vm::Field f = vm::Field::find("java/io/FileInputStream", "fd");
  return f;
}

FILE *fileOf(HObject *self) { return static_cast<FILE *>(vm::get_ptr(self, fdField())); }

void readFailed(FILE *f) {
  // The error flag of a FILE stays set until cleared; left alone, it would make a later plain end
  // of file look like another failure.
  std::clearerr(f);
  vm::throw_exception("java/io/IOException", std::strerror(errno));
}

}  // namespace

namespace java_io {

int32_t readFile(HObject *self, HObject *b, int32_t off, int32_t len) {
  FILE *f = fileOf(self);
  if (f == nullptr) {
    vm::throw_exception("java/io/IOException", "stream closed");
    return -1;
  }
  if (!checkRange(b, off, len)) return -1;
  // Without this, fread's count of 0 would be turned into -1 below and reported as the end of the
  // file.
  if (len == 0) return 0;
  const size_t n = std::fread(vm::byte_elements(b).data() + off, 1, static_cast<size_t>(len), f);
  // An error that comes after some bytes were read is not raised by this call: those bytes are
  // returned first.
  if (n == 0 && std::ferror(f)) {
    readFailed(f);
    return -1;
  }
  return n > 0 ? static_cast<int32_t>(n) : -1;
}

}  // namespace java_io

namespace {

const vm::ClassRegistration fileInputStreamClass([] {
  return vm::ClassBuilder("java/io/FileInputStream")
      .extends("java/io/InputStream")
      .field("fd", "I")
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) {
                     HObject *name = c.ref_arg(0);
                     if (name == nullptr) {
                       vm::throw_exception("java/lang/NullPointerException");
                       return;
                     }
                     const std::string path = vm::to_std_string(name);
                     FILE *f = std::fopen(path.c_str(), "rb");
                     if (f == nullptr) {
                       const std::string text = path + " (" + std::strerror(errno) + ")";
                       vm::throw_exception("java/io/FileNotFoundException", text.c_str());
                       return;
                     }
                     // Reached only after a successful open, so a failed constructor stores no
                     // pointer.
                     vm::set_ptr(c.self(), fdField(), f);
                   })
      .method("read", "()I",
              [](vm::Call &c) -> int32_t {
                FILE *f = fileOf(c.self());
                if (f == nullptr) {
                  vm::throw_exception("java/io/IOException", "stream closed");
                  return -1;
                }
                const int v = std::fgetc(f);
                // fgetc gives 0 to 255 for a byte, so a 0xFF in the file is 255 and cannot be
                // confused with EOF.
                if (v == EOF && std::ferror(f)) {
                  readFailed(f);
                  return -1;
                }
                return v == EOF ? -1 : v;
              })
      .method(
          "read", "([BII)I",
          [](vm::Call &c) { return java_io::readFile(c.self(), c.ref_arg(0), c.int_arg(1), c.int_arg(2)); })
      .method("close", "()V", [](vm::Call &c) {
        // Setting fd to null after fclose makes a second close do nothing and keeps the reads from
        // using the freed FILE.
        if (FILE *f = fileOf(c.self()); f != nullptr) {
          std::fclose(f);
          vm::set_ptr(c.self(), fdField(), nullptr);
        }
      });
});

}  // namespace

namespace java_io {

HObject *openFile(const std::string &path) {
  return vm::construct("java/io/FileInputStream", "(Ljava/lang/String;)V", vm::make_string(path));
}

}  // namespace java_io
