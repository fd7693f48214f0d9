// velk.awt.image.GifImageSource: the producer of a GIF file's pixels, as
// Toolkit.getImage gives it. Production runs on a Java thread of its own
// ("Image Fetcher") for each consumer, which reads the file through
// GifImageDecoder.
//
// The first image streams its rows to the consumers as they are decoded,
// with the file's IndexColorModel (so an interlaced image shows coarse
// first). A file with more images is an animation: every later frame is
// laid over the frames before it (its transparent pixels keep what was
// there, disposal 2 clears its rectangle afterwards, 3 puts back what was
// under it), each whole frame is sent as ARGB rows and ended with
// SINGLEFRAMEDONE, after the delay of the frame shown before it; the
// animation then starts again from the file, as long as there are
// consumers. A still image ends with STATICIMAGEDONE, a file that cannot
// be decoded with IMAGEERROR.
//
// The delays are waited out on the window system's clock, with a timer of
// the fetcher's own message queue: a program that moves the clock by hand
// steps the animation, and a wait for idle queues sees a fetcher between
// frames as idle and one that is composing a frame as busy.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "java/awt/image/ImageModels.hpp"
#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"
#include "qn/qn.h"
#include "velk/awt/image/GifImageDecoder.hpp"
#include "velk/awt/image/ImageRepresentation.hpp"

namespace velk::awt::image {
namespace {

using namespace java::awt::image;

constexpr const char *kClass = "velk/awt/image/GifImageSource";
constexpr const char *kConsumerSig = "(Ljava/awt/image/ImageConsumer;)V";
constexpr const char *kBytesSig = "(IIIILjava/awt/image/ColorModel;[BII)V";
constexpr const char *kIntsSig = "(IIIILjava/awt/image/ColorModel;[III)V";
// The shortest pause between frames: delays of 0 and 1 (1/100 s) are
// shown as 10, as browsers do.
constexpr int kMinDelay = 10;
// Pixels of the composed frame at most (64 MiB of ARGB).
constexpr int64_t kMaxCanvas = 16 * 1024 * 1024;

// The consumers of each source, kept on the C++ side.
struct Consumers {
  std::mutex mu;
  std::vector<std::pair<HObject *, HObject *>> list;  // (source, consumer), each with its fetcher
};
Consumers &consumers() {
  static auto *c = new Consumers;
  return *c;
}

std::vector<HObject *> consumersOf(HObject *source) {
  Consumers &c = consumers();
  std::lock_guard lock(c.mu);
  std::vector<HObject *> out;
  for (auto &[s, ic] : c.list)
    if (s == source) out.push_back(ic);
  return out;
}

void removeConsumer(HObject *source, HObject *ic) {
  Consumers &c = consumers();
  std::lock_guard lock(c.mu);
  std::erase(c.list, std::make_pair(source, ic));
}

bool registered(HObject *source, HObject *ic) {
  Consumers &c = consumers();
  std::lock_guard lock(c.mu);
  return std::find(c.list.begin(), c.list.end(), std::make_pair(source, ic)) != c.list.end();
}

// The fetcher thread's waits on the window system's clock. The thread's
// message queue is usually there already (its first marshalled native made
// it); otherwise one is made for the waits and ended with the fetcher.
class FrameClock {
 public:
  FrameClock() = default;
  FrameClock(const FrameClock &) = delete;
  FrameClock &operator=(const FrameClock &) = delete;
  ~FrameClock() {
    if (ownQueue_) WinDestroyMsgQueue(ownQueue_);
    if (hab_) WinTerminate(hab_);
  }

  // Starts the wait for ms from now. From here on the thread's queue counts
  // in waits for idle queues: busy until the thread waits in finish().
  void start(uint32_t ms) {
    ms_ = ms;
    timer_ = ready() ? WinStartTimer(hab_, NULLHANDLE, 0, ms) : 0;
    QMSG msg{};
    if (timer_ != 0) WinPeekMsg(hab_, &msg, NULLHANDLE, WM_TIMER, WM_TIMER, PM_NOREMOVE);
  }

  // Returns once the clock has moved on by the time given to start(); in
  // real time when the thread can have no queue or timer.
  void finish() {
    if (timer_ == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
      return;
    }
    QMSG msg{};
    while (WinGetMsg(hab_, &msg, NULLHANDLE, WM_TIMER, WM_TIMER))
      if (msg.hwnd == NULLHANDLE && SHORT1FROMMP(msg.mp1) == timer_) break;
    WinStopTimer(hab_, NULLHANDLE, timer_);
    timer_ = 0;
  }

 private:
  bool ready() {
    if (hab_ == NULLHANDLE && !failed_) {
      hab_ = WinInitialize(0);
      if (hab_ != NULLHANDLE) {
        ownQueue_ = WinCreateMsgQueue(hab_, 0);
        failed_ = ownQueue_ == NULLHANDLE && WinGetLastError(hab_) != QNERR_QUEUE_EXISTS;
      }
      failed_ = failed_ || hab_ == NULLHANDLE;
    }
    return !failed_;
  }

  HAB hab_ = NULLHANDLE;
  HMQ ownQueue_ = NULLHANDLE;
  bool failed_ = false;
  ULONG timer_ = 0;
  uint32_t ms_ = 0;
};

class Feeder : public velk_gif::GifConsumer {
 public:
  Feeder(HObject *source, HObject *consumer) : source_(source), consumer_(consumer) {}

  // Calls fn on the consumer while it is one; one that raises is told the
  // image failed (so that those waiting for it, a MediaTracker, hear of the
  // end) and dropped.
  template <class F>
  void each(F &&fn) {
    if (!registered(source_, consumer_)) return;
    fn(consumer_);
    if (vm::exception_pending()) {
      vm::clear_exception();
      removeConsumer(source_, consumer_);
      vm::call(consumer_, "imageComplete", "(I)V", kImageError);
      vm::clear_exception();
    }
  }

  int frames() const { return frames_; }

  void screen(const velk_gif::GifScreen &s) override {
    std::fill(canvas_.begin(), canvas_.end(), 0u);
    if (pass_ > 0) return;
    // The logical screen, bounded as one image is: beyond the ceiling the
    // consumers still hear the claim and fail on it at once.
    width_ = std::max(s.width, 1);
    height_ = std::max(s.height, 1);
    canvas_.assign(
        static_cast<int64_t>(width_) * height_ <= kMaxCanvas ? static_cast<size_t>(width_) * height_ : 0, 0);
    each([&](HObject *ic) { vm::call(ic, "setDimensions", "(II)V", width_, height_); });
  }

  bool imageStart(const velk_gif::GifImage &image) override {
    if (!registered(source_, consumer_)) return false;
    if (frames_ >= 1) endFrame();
    ++frames_;
    current_ = image;
    saved_.clear();
    if (image.disposal == 3) saved_ = canvas_;
    if (frames_ == 1 && pass_ == 0) {
      const int32_t hints = image.interlaced ? kCompleteScanLines | kSinglePass
                                             : kTopDownLeftRight | kCompleteScanLines | kSinglePass;
      each([&](HObject *ic) {
        vm::call(ic, "setColorModel", "(Ljava/awt/image/ColorModel;)V", image.model);
        vm::call(ic, "setHints", "(I)V", hints);
      });
      row_ = vm::new_array(T_BYTE, width_);
    }
    return row_ != nullptr;
  }

  bool row(const velk_gif::GifImage &image, int y, std::span<const uint8_t> pixels) override {
    const int top = image.top + y;
    if (top < 0 || top >= height_ || image.left >= width_) return true;
    const int w = std::min(static_cast<int>(pixels.size()), width_ - image.left);
    uint32_t *dst =
        canvas_.empty() ? nullptr : canvas_.data() + static_cast<size_t>(top) * width_ + image.left;
    for (int x = 0; x < w && dst != nullptr; ++x) {
      const uint8_t v = pixels[static_cast<size_t>(x)];
      if (v == image.transparent || v >= image.colors.size()) continue;
      dst[x] = 0xFF000000u | image.colors[v];
    }
    if (frames_ == 1 && pass_ == 0 && w > 0) {
      std::copy_n(pixels.begin(), w, reinterpret_cast<uint8_t *>(vm::byte_elements(row_).data()));
      each([&](HObject *ic) {
        vm::call(ic, "setPixels", kBytesSig, image.left, top, w, 1, image.model, row_, 0, w);
      });
    }
    return registered(source_, consumer_);
  }

  // The frame before the one starting now: sent whole (after the first,
  // which was streamed), ended, shown for its delay, then disposed of.
  void endFrame() {
    if (frames_ > 1 || pass_ > 0) sendCanvas();
    // The delay runs from the moment the frame is complete.
    clock_.start(static_cast<uint32_t>(std::max(current_.delay * 10, kMinDelay)));
    each([&](HObject *ic) { vm::call(ic, "imageComplete", "(I)V", kSingleFrameDone); });
    clock_.finish();
    if (canvas_.empty()) return;
    if (current_.disposal == 2) {
      for (int y = std::max(current_.top, 0); y < std::min(current_.top + current_.height, height_); ++y)
        for (int x = std::max(current_.left, 0); x < std::min(current_.left + current_.width, width_); ++x)
          canvas_[static_cast<size_t>(y) * width_ + x] = 0;
    } else if (current_.disposal == 3 && !saved_.empty()) {
      canvas_ = saved_;
    }
  }

  void sendCanvas() {
    if (canvas_.empty()) return;
    if (argb_ == nullptr) {
      argb_ = makeDirectColorModel(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
      ints_ = vm::new_array(T_INT, width_ * height_);
      if (argb_ == nullptr || ints_ == nullptr) return;
      each([&](HObject *ic) {
        vm::call(ic, "setColorModel", "(Ljava/awt/image/ColorModel;)V", argb_);
        vm::call(ic, "setHints", "(I)V", kTopDownLeftRight | kCompleteScanLines | kSinglePass);
      });
    }
    std::copy(canvas_.begin(), canvas_.end(), reinterpret_cast<uint32_t *>(vm::int_elements(ints_).data()));
    each([&](HObject *ic) {
      vm::call(ic, "setPixels", kIntsSig, 0, 0, width_, height_, argb_, ints_, 0, width_);
    });
  }

  // Ends one pass over the file: true when the animation goes on.
  bool finishPass(const velk_gif::DecodeResult &result) {
    if (frames_ <= 1 && pass_ == 0) {
      const int32_t status = result.status == velk_gif::DecodeStatus::Failed ? kImageError : kStaticImageDone;
      each([&](HObject *ic) { vm::call(ic, "imageComplete", "(I)V", status); });
      return false;
    }
    endFrame();
    ++pass_;
    frames_ = 0;
    return registered(source_, consumer_);
  }

 private:
  HObject *source_, *consumer_;
  int width_ = 1, height_ = 1;
  int frames_ = 0, pass_ = 0;
  velk_gif::GifImage current_;
  std::vector<uint32_t> canvas_, saved_;
  HObject *row_ = nullptr, *argb_ = nullptr, *ints_ = nullptr;
  FrameClock clock_;
};

// Decodes the file for one consumer, as often as an animation goes on.
void fetch(HObject *source, HObject *consumer) {
  const std::string path = vm::to_std_string(vm::get_ref(source, "path"));
  Feeder feeder(source, consumer);
  velk_gif::GifReader reader;
  for (;;) {
    HObject *stream = java_io::openFile(path);
    velk_gif::DecodeResult result;
    if (stream == nullptr) {
      vm::clear_exception();
      result.status = velk_gif::DecodeStatus::Failed;
    } else {
      result = reader.decode(stream, feeder);
    }
    if (!feeder.finishPass(result)) break;
  }
  removeConsumer(source, consumer);
}

void startProduction(vm::Call &c) {
  HObject *self = c.self();
  HObject *ic = c.ref_arg(0);
  if (ic == nullptr) return;
  {
    Consumers &cs = consumers();
    std::lock_guard lock(cs.mu);
    if (std::find(cs.list.begin(), cs.list.end(), std::make_pair(self, ic)) != cs.list.end()) return;
    cs.list.emplace_back(self, ic);
  }
  vm::Thread::start("Image Fetcher", [self, ic] { fetch(self, ic); });
}

const vm::ClassRegistration gifSourceClass([] {
  return vm::ClassBuilder(kClass)
      .extends("java/awt/image/ImageProducer")
      .field("path", "Ljava/lang/String;")
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { vm::set_ref(c.self(), "path", c.ref_arg(0)); })
      .method("addConsumer", kConsumerSig, startProduction)
      .method("startProduction", kConsumerSig, startProduction)
      .method("isConsumer", "(Ljava/awt/image/ImageConsumer;)Z",
              [](vm::Call &c) {
                const auto list = consumersOf(c.self());
                return std::find(list.begin(), list.end(), c.ref_arg(0)) != list.end();
              })
      .method("removeConsumer", kConsumerSig, [](vm::Call &c) { removeConsumer(c.self(), c.ref_arg(0)); })
      // Rows come top-down already, or interlaced; nothing is sent again.
      .method("requestTopDownLeftRightResend", kConsumerSig, [](vm::Call &) {});
});

}  // namespace

HObject *imageOfGifFile(const std::string &path) {
  HObject *source = vm::construct(kClass, "(Ljava/lang/String;)V", vm::make_string(path));
  return source != nullptr ? newImage(source) : nullptr;
}

}  // namespace velk::awt::image
