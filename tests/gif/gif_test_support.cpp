/*
 * Runs the GIF decoder in two ways and records what it delivers. decodeBytes sends a whole file
 * through decodeGif into a Collector, while parse calls parseImage alone on a harness object whose
 * sendPixels stores each row. The harness callback has no argument for the test's data, so parse
 * shares it through three file-level pointers, set before the call and reset after it. Runs of
 * parse must therefore not nest or overlap between threads.
 */
#include "gif_test_support.hpp"

#include <cstring>

#include "java/io/InputStream.hpp"

namespace gif_test {

namespace {

// Fills a Decoded that it does not own. imageStart opens a new entry in images, pixels and
// rowOrder, and row writes to the last one, so a row must follow the start of its image.
class Collector : public velk_gif::GifConsumer {
 public:
  explicit Collector(Decoded &d) : d_(d) {}
  void screen(const velk_gif::GifScreen &s) override { d_.screen = s; }
  bool imageStart(const velk_gif::GifImage &image) override {
    d_.images.push_back(image);
    d_.pixels.push_back(
        {image.width, image.height, std::vector<uint8_t>(static_cast<size_t>(image.width) * image.height)});
    d_.rowOrder.emplace_back();
    return true;
  }
  bool row(const velk_gif::GifImage &image, int y, std::span<const uint8_t> pixels) override {
    auto &p = d_.pixels.back();
    // Placed by y and not by arrival, so interlaced rows land where they belong; rowOrder keeps
    // the order of arrival.
    std::memcpy(p.pixels.data() + static_cast<size_t>(y) * image.width, pixels.data(), pixels.size());
    d_.rowOrder.back().push_back(y);
    return true;
  }
  void imageEnd(const velk_gif::GifImage &, velk_gif::ImageEnd end, int) override { d_.ends.push_back(end); }
  void comment(const std::string &text) override { d_.comments.push_back(text); }

 private:
  Decoded &d_;
};

// The run parse() is recording.
ParseRun *current = nullptr;
// sendPixels uses this and its two neighbours without a null check, so the method may run only
// inside parse.
const ParseCall *currentCall = nullptr;
HObject *currentStream = nullptr;

const vm::ClassRegistration harnessClass([] {
  return vm::ClassBuilder("test/ParseHarness")
      .extends("velk/awt/image/GifImageDecoder")
      .constructor("(Ljava/io/InputStream;)V",
                   [](vm::Call &c) { c.call_super("<init>", "(Ljava/io/InputStream;)V", c.ref_arg(0)); })
      .method("sendPixels", "(II[B)I", [](vm::Call &c) -> int32_t {
        // The raising call records nothing: with throwAfterRows 2, two rows are stored and the
        // third call raises; with 0 the first does.
        if (currentCall->throwAfterRows >= 0 &&
            static_cast<int>(current->ys.size()) >= currentCall->throwAfterRows) {
          vm::throw_exception("java/lang/IllegalArgumentException", "from sendPixels");
          return 1;
        }
        current->ys.push_back(c.int_arg(0));
        // Taken during the callback to show how far the stream had been read when this row was
        // delivered.
        current->bytesLeftAtRow.push_back(vm::get_int(currentStream, "count") -
                                          vm::get_int(currentStream, "pos"));
        auto bytes = vm::byte_elements(c.ref_arg(2));
        // Copied, since parse supplies one row array for the whole image.
        current->rows.emplace_back(reinterpret_cast<const uint8_t *>(bytes.data()),
                                   reinterpret_cast<const uint8_t *>(bytes.data()) + c.int_arg(1));
        return currentCall->answer;
      });
});

// A stream whose read()I raises after a number of bytes.
const vm::ClassRegistration failingStreamClass([] {
  return vm::ClassBuilder("test/FailingStream")
      .extends("java/io/ByteArrayInputStream")
      .field("failAfter", "I")
      .constructor("([BI)V",
                   [](vm::Call &c) {
                     c.call_super("<init>", "([B)V", c.ref_arg(0));
                     vm::set_int(c.self(), "failAfter", c.int_arg(1));
                   })
      .method("read", "()I", [](vm::Call &c) -> int32_t {
        // failAfter counts down by one per call: with 3, three reads pass and the fourth raises.
        // Only the single-byte read is replaced, so the inherited count and pos fields still tell
        // parse what is left.
        const int32_t left = vm::get_int(c.self(), "failAfter");
        if (left <= 0) {
          vm::throw_exception("java/io/IOException", "read failed");
          return -1;
        }
        vm::set_int(c.self(), "failAfter", left - 1);
        return c.call_super("read", "()I").as_int();
      });
});

}  // namespace

Decoded decodeBytes(const std::vector<uint8_t> &file) {
  Decoded d;
  Collector collector(d);
  HObject *stream = java_io::fromBytes(file);
  d.result = velk_gif::decodeGif(stream, collector);
  return d;
}

ParseRun parse(const ParseCall &call) {
  ParseRun run;
  current = &run;
  currentCall = &call;
  HObject *array = vm::new_array(T_BYTE, static_cast<int>(call.data.size()));
  // Skipped for empty data, whose pointer may be null.
  if (!call.data.empty()) std::memcpy(vm::byte_elements(array).data(), call.data.data(), call.data.size());
  HObject *stream = call.failReadAfter >= 0
                        ? vm::construct("test/FailingStream", "([BI)V", array, call.failReadAfter)
                        : vm::construct("java/io/ByteArrayInputStream", "([B)V", array);
  currentStream = stream;
  HObject *harness = vm::construct("test/ParseHarness", "(Ljava/io/InputStream;)V", stream);
  // 256 bytes hold the longest sub-block, 255. The row array gets at least one element, so a width
  // of zero or less can still be passed on to parseImage.
  HObject *block = call.nullBlockBuffer ? nullptr : vm::new_array(T_BYTE, 256);
  HObject *row = call.nullRowBuffer ? nullptr : vm::new_array(T_BYTE, std::max(call.width, 1));
  // A marker: a status of -1 afterwards means that parseImage left the field alone or set that
  // value.
  vm::set_int(harness, "parseStatus", -1);
  run.result = vm::call(harness, "parseImage", "(IIII[B[B)Z", call.width, call.height, call.interlaced,
                        call.minCodeSize, block, row)
                   .as_int();
  // Only the class name is kept, and the exception is cleared so that it doesn't reach the field
  // reads below or the next test.
  if (auto e = vm::pending_exception()) {
    run.exception = e->class_name;
    vm::clear_exception();
  }
  run.status = vm::get_int(harness, "parseStatus");
  run.bytesLeft = vm::get_int(stream, "count") - vm::get_int(stream, "pos");
  // run and call are gone once the caller is done, so no pointer to them may remain.
  current = nullptr;
  currentCall = nullptr;
  currentStream = nullptr;
  return run;
}

}  // namespace gif_test
