#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>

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

bool CheckingConsumer::imageStart(const velk_gif::GifImage &image) {
  seen_.assign(static_cast<size_t>(image.height), false);
  return true;
}

bool CheckingConsumer::row(const velk_gif::GifImage &image, int y, std::span<const uint8_t> pixels) {
  if (y < 0 || y >= image.height || pixels.size() != static_cast<size_t>(image.width) ||
      seen_[static_cast<size_t>(y)])
    std::abort();
  seen_[static_cast<size_t>(y)] = true;
  for (uint8_t p : pixels) sum_ += p;
  return true;
}

void CheckingConsumer::imageEnd(const velk_gif::GifImage &image, velk_gif::ImageEnd end, int rows) {
  if (rows > image.height) std::abort();
  if (end == velk_gif::ImageEnd::Complete && rows != image.height) std::abort();
}

}  // namespace gif_fuzz
