// The GIF decoder against giflib: each file decoded whole, into one image
// buffer per image, by parseImage through the VM (BM_ParseImage) and by
// DGifSlurp from memory (BM_Giflib). The "MP/s" counter is megapixels per
// second. After the usual report a table gives giflib's CPU time over
// parseImage's for each image (above 1: parseImage is faster).
//
//   photo:  1024 x 768, 256 colours, smooth gradients with noise (short strings)
//   flat:   1024 x 768, a few colours in large areas (long strings)
//   photo_interlaced: the photo stored interlaced
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "gif_fixtures.hpp"
#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"
#include "velk/awt/image/GifImageDecoder.hpp"

namespace {

struct Input {
  std::vector<uint8_t> file;
  double pixels = 0;  // per decode
};

std::map<std::string, Input> &inputs() {
  static std::map<std::string, Input> m;
  return m;
}

void addGenerated(const std::string &name, gif_fixtures::Indexed image, bool interlaced) {
  gif_fixtures::GifSpec recipe;
  const double pixels = static_cast<double>(image.width) * image.height;
  recipe.frames.push_back({.image = std::move(image), .interlaced = interlaced});
  inputs()[name] = {gif_fixtures::encode(recipe).value(), pixels};
}

// Copies every row to its place, as a consumer that keeps the image does.
class Keep : public velk_gif::GifConsumer {
 public:
  bool imageStart(const velk_gif::GifImage &image) override {
    width_ = image.width;
    pixels_.resize(static_cast<size_t>(image.width) * image.height);
    return true;
  }
  bool row(const velk_gif::GifImage &, int y, std::span<const uint8_t> p) override {
    std::memcpy(pixels_.data() + static_cast<size_t>(y) * width_, p.data(), p.size());
    return true;
  }

 private:
  int width_ = 0;
  std::vector<uint8_t> pixels_;
};

void BM_ParseImage(benchmark::State &state, const std::string &name) {
  const Input &in = inputs().at(name);
  // One array for the file, as a program holding it in memory would.
  HObject *array = vm::new_array(T_BYTE, static_cast<int>(in.file.size()));
  std::memcpy(vm::byte_elements(array).data(), in.file.data(), in.file.size());
  Keep keep;
  for (auto _ : state) {
    HObject *stream = vm::construct("java/io/ByteArrayInputStream", "([B)V", array);
    const auto r = velk_gif::decodeGif(stream, keep);
    if (r.status == velk_gif::DecodeStatus::Failed) state.SkipWithError(r.message.c_str());
  }
  state.counters["MP/s"] = benchmark::Counter(in.pixels * 1e-6 * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

struct Memory {
  const std::vector<uint8_t> *data;
  size_t pos;
};

int readMemory(GifFileType *gif, GifByteType *buf, int n) {
  auto *m = static_cast<Memory *>(gif->UserData);
  const size_t k = std::min(static_cast<size_t>(n), m->data->size() - m->pos);
  std::memcpy(buf, m->data->data() + m->pos, k);
  m->pos += k;
  return static_cast<int>(k);
}

void BM_Giflib(benchmark::State &state, const std::string &name) {
  const Input &in = inputs().at(name);
  for (auto _ : state) {
    Memory m{&in.file, 0};
    int error = 0;
    GifFileType *gif = DGifOpen(&m, readMemory, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib refused the file");
    if (gif != nullptr) DGifCloseFile(gif, &error);
  }
  state.counters["MP/s"] = benchmark::Counter(in.pixels * 1e-6 * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

// Collects the times and prints giflib's over parseImage's per image.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the medians count.
    for (const Run &r : runs)
      if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
        times_[r.run_name.str()] = r.GetAdjustedCPUTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-18s %14s %14s %14s\n", "image", "giflib (us)", "parseImage", "giflib / ours");
    for (const auto &[name, in] : inputs()) {
      auto ours = times_.find("BM_ParseImage/" + name), peer = times_.find("BM_Giflib/" + name);
      if (ours == times_.end() || peer == times_.end() || ours->second == 0) continue;
      std::printf("%-18s %14.1f %14.1f %14.3f\n", name.c_str(), peer->second / 1e3, ours->second / 1e3,
                  peer->second / ours->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char **argv) {
  const vm::Status started = vm::start();
  if (!started) {
    std::fprintf(stderr, "the VM did not start: %s\n", started.error.c_str());
    return 1;
  }
  addGenerated("photo", gif_fixtures::photographic(1024, 768, 1), false);
  addGenerated("photo_interlaced", gif_fixtures::photographic(1024, 768, 1), true);
  addGenerated("flat", gif_fixtures::flat(1024, 768, 2), false);
  for (const auto &[name, in] : inputs()) {
    benchmark::RegisterBenchmark(("BM_ParseImage/" + name).c_str(), BM_ParseImage, name);
    benchmark::RegisterBenchmark(("BM_Giflib/" + name).c_str(), BM_Giflib, name);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  vm::exit(0);
}
