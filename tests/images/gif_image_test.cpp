// GIF files through Toolkit.getImage: loaded with a MediaTracker, drawn with
// their transparency, and animated GIFs showing their frames in turn.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include <unistd.h>

#include "gif_fixtures.hpp"
#include "graphics_support.hpp"
#include "java/awt/image/ImageModels.hpp"
#include "kovai/vm.hpp"
#include "velk/awt/oryn/MToolkit.hpp"

namespace graphics_test {
namespace {

using namespace java::awt::image;

std::string writeGif(const gif_fixtures::GifSpec &recipe, const std::string &name) {
  const auto bytes = gif_fixtures::encode(recipe);
  EXPECT_TRUE(bytes.has_value());
  // Named after the process: the same test runs at each depth at once.
  const std::string path = testing::TempDir() + std::to_string(getpid()) + "-" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return path;
}

// A w x h frame: colour index a left of column split, b from it on.
gif_fixtures::Indexed halves(int w, int h, int split, uint8_t a, uint8_t b) {
  gif_fixtures::Indexed img{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.pixels.push_back(x < split ? a : b);
  return img;
}

HObject *getImage(const std::string &path) {
  return vm::call(velk::awt::oryn::toolkit(), "getImage", "(Ljava/lang/String;)Ljava/awt/Image;",
                  vm::make_string(path))
      .as_ref();
}

// An observer that counts the frames and complete images it hears of.
struct FrameLog {
  std::mutex mu;
  std::condition_variable cv;
  int frames = 0, complete = 0;
  // With holdFirst, the producer is kept at the first frame (its update
  // waits) until the test lets it go on: the test then sees that frame
  // however late it looks.
  bool holdFirst = false;
  bool waitFrames(int n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return frames >= n; });
  }
  void releaseFirst() {
    std::lock_guard lock(mu);
    holdFirst = false;
    cv.notify_all();
  }
};
FrameLog frameLog;

const vm::ClassRegistration frameObserverClass([] {
  return vm::ClassBuilder("imagetest/FrameObserver")
      .extends("java/awt/image/ImageObserver")
      .method("imageUpdate", "(Ljava/awt/Image;IIIII)Z", [](vm::Call &c) {
        std::unique_lock lock(frameLog.mu);
        if (c.int_arg(1) & kFrameBits) ++frameLog.frames;
        if (c.int_arg(1) & kAllBits) ++frameLog.complete;
        frameLog.cv.notify_all();
        if (frameLog.frames == 1)
          frameLog.cv.wait_for(lock, std::chrono::seconds(60), [] { return !frameLog.holdFirst; });
        return true;
      });
});

TEST(GifImages, TransparentGifShowsTheBackgroundThroughItsTransparentPixels) {
  TestCanvas canvas(60, 40);
  HObject *g = canvas.graphics();
  const uint32_t background = canvas.pixel(59, 39);
  gif_fixtures::GifSpec recipe;
  gif_fixtures::Frame f;
  f.image = halves(10, 6, 4, 1, 3);
  f.bits = 2;
  f.transparent = 1;
  recipe.globalBits = 2;
  recipe.frames.push_back(f);
  HObject *img = getImage(writeGif(recipe, "transparent.gif"));
  ASSERT_NE(img, nullptr);
  HObject *tracker = vm::construct("java/awt/MediaTracker", "(Ljava/awt/Component;)V", canvas.canvas());
  vm::call(tracker, "addImage", "(Ljava/awt/Image;I)V", img, 0);
  vm::call(tracker, "waitForAll", "()V");
  EXPECT_TRUE(vm::call(tracker, "checkAll", "()Z").as_bool());
  EXPECT_EQ(vm::call(img, "getWidth", "(Ljava/awt/image/ImageObserver;)I", nullptr).as_int(), 10);
  EXPECT_EQ(vm::call(img, "getHeight", "(Ljava/awt/image/ImageObserver;)I", nullptr).as_int(), 6);
  vm::call(g, "drawImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)Z", img, 5, 5, nullptr);
  EXPECT_EQ(takeException(), "");
  for (int y = 5; y < 11; ++y) {
    for (int x = 5; x < 9; ++x) EXPECT_EQ(canvas.pixel(x, y), background) << x << "," << y;
    for (int x = 9; x < 15; ++x) EXPECT_NE(canvas.pixel(x, y), background) << x << "," << y;
  }
  vm::call(g, "dispose", "()V");
}

TEST(GifImages, InterlacedGifCompletes) {
  TestCanvas canvas(40, 40);
  gif_fixtures::GifSpec recipe;
  gif_fixtures::Frame f;
  f.image = halves(16, 16, 8, 1, 2);
  f.bits = 2;
  f.interlaced = true;
  recipe.globalBits = 2;
  recipe.frames.push_back(f);
  HObject *img = getImage(writeGif(recipe, "interlaced.gif"));
  HObject *tracker = vm::construct("java/awt/MediaTracker", "(Ljava/awt/Component;)V", canvas.canvas());
  vm::call(tracker, "addImage", "(Ljava/awt/Image;I)V", img, 0);
  vm::call(tracker, "waitForAll", "()V");
  EXPECT_TRUE(vm::call(tracker, "checkAll", "()Z").as_bool());
  EXPECT_FALSE(vm::call(tracker, "isErrorAny", "()Z").as_bool());
  HObject *g = canvas.graphics();
  vm::call(g, "drawImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)Z", img, 0, 0, nullptr);
  EXPECT_NE(canvas.pixel(2, 15), canvas.pixel(12, 15));
  EXPECT_EQ(takeException(), "");
  vm::call(g, "dispose", "()V");
}

TEST(GifImages, TheSameFileAtTwoSizesLoadsForBoth) {
  TestCanvas canvas(60, 40);
  gif_fixtures::GifSpec recipe;
  gif_fixtures::Frame f;
  f.image = halves(10, 6, 4, 1, 3);
  f.bits = 2;
  recipe.globalBits = 2;
  recipe.frames.push_back(f);
  HObject *img = getImage(writeGif(recipe, "two-sizes.gif"));
  HObject *tracker = vm::construct("java/awt/MediaTracker", "(Ljava/awt/Component;)V", canvas.canvas());
  vm::call(tracker, "addImage", "(Ljava/awt/Image;I)V", img, 0);
  vm::call(tracker, "addImage", "(Ljava/awt/Image;III)V", img, 0, 20, 12);
  EXPECT_TRUE(vm::call(tracker, "waitForAll", "(J)Z", vm::JLong{60000}).as_bool());
  EXPECT_TRUE(vm::call(tracker, "checkAll", "()Z").as_bool());
  EXPECT_EQ(takeException(), "");
}

TEST(GifImages, MissingFileFailsAndTheTrackerSaysSo) {
  TestCanvas canvas(20, 20);
  HObject *img = getImage(testing::TempDir() + "no-such-file.gif");
  HObject *tracker = vm::construct("java/awt/MediaTracker", "(Ljava/awt/Component;)V", canvas.canvas());
  vm::call(tracker, "addImage", "(Ljava/awt/Image;I)V", img, 0);
  vm::call(tracker, "waitForAll", "()V");
  EXPECT_TRUE(vm::call(tracker, "isErrorAny", "()Z").as_bool());
  EXPECT_EQ(takeException(), "");
}

TEST(GifImages, AnimatedGifShowsItsFramesInTurn) {
  TestCanvas canvas(40, 30);
  HObject *g = canvas.graphics();
  gif_fixtures::GifSpec recipe;
  recipe.globalBits = 2;
  gif_fixtures::Frame first;
  first.image = halves(8, 4, 8, 1, 1);  // all colour 1
  first.bits = 2;
  first.delay = 0;
  gif_fixtures::Frame second = first;
  second.image = halves(8, 4, 0, 2, 2);  // all colour 2
  second.delay = 500;                    // 5 s: still shown when the test looks
  recipe.frames = {first, second};
  HObject *img = getImage(writeGif(recipe, "animated.gif"));
  HObject *observer = vm::construct("imagetest/FrameObserver", "()V");
  {
    std::lock_guard lock(frameLog.mu);
    frameLog.frames = frameLog.complete = 0;
    frameLog.holdFirst = true;
  }
  vm::call(g, "drawImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)Z", img, 2, 2, observer);
  ASSERT_TRUE(frameLog.waitFrames(1));
  vm::call(g, "drawImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)Z", img, 2, 2, observer);
  // The colours of the frame's pels (several where the display dithers).
  auto colours = [&] {
    std::set<uint32_t> out;
    for (int y = 2; y < 6; ++y)
      for (int x = 2; x < 10; ++x) out.insert(canvas.pixel(x, y));
    return out;
  };
  const std::set<uint32_t> firstColours = colours();
  frameLog.releaseFirst();
  ASSERT_TRUE(frameLog.waitFrames(2));
  vm::call(g, "drawImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)Z", img, 2, 2, observer);
  const std::set<uint32_t> secondColours = colours();
  for (uint32_t c : secondColours) EXPECT_EQ(firstColours.count(c), 0u) << std::hex << c;
  EXPECT_EQ(frameLog.complete, 0);
  vm::call(g, "dispose", "()V");
}

}  // namespace
}  // namespace graphics_test
