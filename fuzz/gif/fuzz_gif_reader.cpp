// The whole GIF reader on arbitrary bytes: header, colour tables,
// extensions and every image through parseImage.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "kovai/vm.hpp"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gif_fuzz::startVm();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static gif_fuzz::ReusedStream stream;
  static velk_gif::GifReader reader;
  gif_fuzz::CheckingConsumer consumer;
  reader.decode(stream.over(data, size), consumer);
  vm::clear_exception();
  return 0;
}
