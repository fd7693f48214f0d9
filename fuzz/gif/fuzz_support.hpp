// What both GIF fuzz targets share: the VM started once, and a consumer that
// checks what the decoder promises about the rows it delivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "velk/awt/image/GifImageDecoder.hpp"

namespace gif_fuzz {

// Starts the VM with the library on the first call; aborts if it cannot.
void startVm();

// The largest input the targets take (run_fuzzers.sh passes it as -max_len).
constexpr size_t kMaxInput = 65536;

// One ByteArrayInputStream over one array for all inputs: the VM never
// collects objects, so each run reuses them instead of making new ones.
class ReusedStream {
 public:
  ReusedStream();
  // The stream, positioned at the start of a copy of the bytes (cut to kMaxInput).
  HObject *over(const uint8_t *data, size_t size);

 private:
  HObject *array_;
  HObject *stream_;
};

// Aborts when a row lies outside its image, has the wrong width, or comes
// twice; touches every pixel so that a bad buffer shows under ASan.
class CheckingConsumer : public velk_gif::GifConsumer {
 public:
  bool imageStart(const velk_gif::GifImage &image) override;
  bool row(const velk_gif::GifImage &image, int y, std::span<const uint8_t> pixels) override;
  void imageEnd(const velk_gif::GifImage &image, velk_gif::ImageEnd end, int rows) override;

 private:
  std::vector<bool> seen_;
  unsigned sum_ = 0;
};

}  // namespace gif_fuzz
