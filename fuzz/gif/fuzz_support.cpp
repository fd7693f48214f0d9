/*
 * Gives the GIF fuzz targets a running VM, a Java stream refilled in place for each input, and a
 * consumer that turns broken row delivery into an abort. startVm must run before a ReusedStream is
 * built, as its constructor allocates VM objects. imageStart must precede an image's rows, because
 * it sizes the flags that row tests and sets.
 */
#include "fuzz_support.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kovai/vm.hpp"

namespace gif_fuzz {

void startVm() {
  if (vm::running()) return;
  const vm::Status s = vm::start();
  if (!s) {
    std::fprintf(stderr, "the VM did not start: %s\n", s.error.c_str());
    std::abort();
  }
}

ReusedStream::ReusedStream()
    : array_(vm::new_array(T_BYTE, static_cast<int>(kMaxInput))),
      stream_(vm::construct("java/io/ByteArrayInputStream", "([B)V", array_)) {
  if (stream_ == nullptr) std::abort();
}

HObject *ReusedStream::over(const uint8_t *data, size_t size) {
  size = std::min(size, kMaxInput);
  if (size > 0) std::memcpy(vm::byte_elements(array_).data(), data, size);
  // The stream's fields, as ByteArrayInputStream declares them.
  vm::set_int(stream_, "pos", 0);
  // Ends reading at this input: after 500 bytes, a 10-byte input leaves 490 old ones in the array,
  // beyond count.
  vm::set_int(stream_, "count", static_cast<int32_t>(size));
  vm::set_int(stream_, "mark", 0);
  return stream_;
}

bool CheckingConsumer::imageStart(const velk_gif::GifImage &image) {
  seen_.assign(static_cast<size_t>(image.height), false);
  return true;
}

bool CheckingConsumer::row(const velk_gif::GifImage &image, int y, std::span<const uint8_t> pixels) {
  // The range tests come first, so seen_ is never indexed outside the image.
  if (y < 0 || y >= image.height || pixels.size() != static_cast<size_t>(image.width) ||
      seen_[static_cast<size_t>(y)])
    std::abort();
  seen_[static_cast<size_t>(y)] = true;
  for (uint8_t p : pixels) sum_ += p;
  return true;
}

void CheckingConsumer::imageEnd(const velk_gif::GifImage &image, velk_gif::ImageEnd end, int rows) {
  if (rows > image.height) std::abort();
  // A complete image delivered every row; one without pixels delivers none.
  const int expected = image.width > 0 ? image.height : 0;
  // A 0 x 5 image must complete with 0 rows, a 4 x 5 one with 5.
  if (end == velk_gif::ImageEnd::Complete && rows != expected) std::abort();
}

}  // namespace gif_fuzz
