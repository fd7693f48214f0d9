// The whole GIF reader on arbitrary bytes: header, colour tables,
// extensions and every image through parseImage.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gif_fuzz::startVm();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HObject *stream = java_io::fromBytes({data, size});
  gif_fuzz::CheckingConsumer consumer;
  velk_gif::decodeGif(stream, consumer);
  vm::clear_exception();
  return 0;
}
