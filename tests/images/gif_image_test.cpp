// GIF files through Toolkit.getImage: loaded with a MediaTracker, drawn with
// their transparency, and animated GIFs showing their frames in turn.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "gif_fixtures.hpp"
#include "graphics_support.hpp"
#include "java/awt/image/ImageModels.hpp"
#include "kovai/vm.hpp"
#include "qn/qn_test.h"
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

// Animations stepped by the QN clock, moved by hand: the fetcher waits out
// each frame's delay on a timer of that clock.
struct FrameCount {
  std::mutex mu;
  std::condition_variable cv;
  HObject *image = nullptr;  // the one whose frames are counted
  int frames = 0;
};
FrameCount frameCount;

const vm::ClassRegistration frameCounterClass([] {
  return vm::ClassBuilder("imagetest/FrameCounter")
      .extends("java/awt/image/ImageObserver")
      .method("imageUpdate", "(Ljava/awt/Image;IIIII)Z", [](vm::Call &c) {
        std::lock_guard lock(frameCount.mu);
        if ((c.int_arg(1) & kFrameBits) && c.ref_arg(0) == frameCount.image) ++frameCount.frames;
        frameCount.cv.notify_all();
        return true;
      });
});

class GifAnimation : public testing::Test {
 protected:
  static constexpr int kX = 2, kY = 2;  // where the image is drawn

  void SetUp() override {
    qn::clock::set_manual(qn::clock::now());
    std::lock_guard lock(frameCount.mu);
    frameCount.frames = 0;
  }
  void TearDown() override {
    stop();
    qn::clock::set_real();
  }

  // Ends the animation: its fetcher sends nothing more.
  void stop() {
    if (image_ == nullptr) return;
    HObject *rep = vm::get_ref(image_, "baseRep");
    vm::call(vm::get_ref(rep, "src"), "removeConsumer", "(Ljava/awt/image/ImageConsumer;)V", rep);
    image_ = nullptr;
  }

  int frames() {
    std::lock_guard lock(frameCount.mu);
    return frameCount.frames;
  }

  // Starts the animation and waits until its first frame is complete and the
  // fetcher waits out its delay.
  void start(const gif_fixtures::GifSpec &recipe, const std::string &name) {
    image_ = getImage(writeGif(recipe, name));
    ASSERT_NE(image_, nullptr);
    {
      std::lock_guard lock(frameCount.mu);
      frameCount.image = image_;
    }
    observer_ = vm::construct("imagetest/FrameCounter", "()V");
    HObject *g = canvas_.graphics();
    vm::call(g, "drawImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)Z", image_, kX, kY,
             observer_);
    vm::call(g, "dispose", "()V");
    {
      std::unique_lock lock(frameCount.mu);
      ASSERT_TRUE(
          frameCount.cv.wait_for(lock, std::chrono::seconds(60), [] { return frameCount.frames >= 1; }));
    }
    ASSERT_TRUE(qn::test::wait_system_idle());
  }

  // Moves the clock on by ms and waits until the fetcher has done what that
  // made due.
  void advance(uint32_t ms) {
    qn::clock::advance(ms);
    ASSERT_TRUE(qn::test::wait_system_idle());
  }

  // The image drawn afresh on the cleared canvas, as text: each pel as the
  // digit of the nearest colour of the 2-bit palette, '.' for the canvas's
  // background (several shades stand for one colour where the display
  // dithers).
  std::vector<std::string> shown(int w, int h) {
    canvas_.clear();
    HObject *g = canvas_.graphics();
    vm::call(g, "drawImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)Z", image_, kX, kY,
             observer_);
    vm::call(g, "dispose", "()V");
    EXPECT_EQ(takeException(), "");
    std::vector<uint32_t> colours = gif_fixtures::palette(2);
    colours.push_back(TestCanvas::kBackground);
    auto channel = [](uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); };
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
      std::string row;
      for (int x = 0; x < w; ++x) {
        const uint32_t p = canvas_.pixel(kX + x, kY + y);
        size_t best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (size_t i = 0; i < colours.size(); ++i) {
          int d = 0;
          for (int shift : {0, 8, 16}) {
            const int e = channel(p, shift) - channel(colours[i], shift);
            d += e * e;
          }
          if (d < bestDistance) {
            bestDistance = d;
            best = i;
          }
        }
        row += best == 4 ? '.' : static_cast<char>('0' + best);
      }
      rows.push_back(row);
    }
    return rows;
  }

  TestCanvas canvas_{40, 30};
  HObject *image_ = nullptr;
  HObject *observer_ = nullptr;
};

// A frame of colour index c over the whole w x h rectangle at (left, top).
gif_fixtures::Frame solidFrame(int left, int top, int w, int h, uint8_t c, int delay, int disposal = 0) {
  gif_fixtures::Frame f;
  f.image = halves(w, h, w, c, c);
  f.left = left;
  f.top = top;
  f.bits = 2;
  f.delay = delay;
  f.disposal = disposal;
  return f;
}

TEST_F(GifAnimation, FramesFollowEachOtherAfterTheirDelaysOnTheSystemClock) {
  gif_fixtures::GifSpec recipe;
  recipe.globalBits = 2;
  recipe.frames = {solidFrame(0, 0, 4, 2, 1, 20), solidFrame(0, 0, 4, 2, 2, 50),
                   solidFrame(0, 0, 4, 2, 3, 0)};
  start(recipe, "stepped.gif");
  const std::vector<std::string> one(2, "1111"), two(2, "2222"), three(2, "3333");
  EXPECT_EQ(shown(4, 2), one);
  advance(199);  // frame 1 stays for 20/100 s
  EXPECT_EQ(frames(), 1);
  EXPECT_EQ(shown(4, 2), one);
  advance(1);
  EXPECT_EQ(frames(), 2);
  EXPECT_EQ(shown(4, 2), two);
  advance(499);  // frame 2 for 50/100 s
  EXPECT_EQ(shown(4, 2), two);
  advance(1);
  EXPECT_EQ(frames(), 3);
  EXPECT_EQ(shown(4, 2), three);
  advance(9);  // a delay of 0 is shown as 10 ms
  EXPECT_EQ(frames(), 3);
  advance(1);  // and the animation starts again
  EXPECT_EQ(frames(), 4);
  EXPECT_EQ(shown(4, 2), one);
}

// Frame 1 covers the screen with colour 1; frame 2 puts colour 2 into the
// middle; frame 3 puts one pel pair of colour 3 into the top left corner.
// Frame 1 or frame 2 is disposed of by the method under test.
TEST_F(GifAnimation, EachDisposalMethodLeavesWhatTheNextFrameIsDrawnOn) {
  struct Case {
    int first, second;  // disposal methods of frames 1 and 2
    std::vector<std::string> secondShown, thirdShown;
  };
  const std::vector<std::string> overFirst = {"11111111", "11222211", "11222211", "11111111"};
  const std::vector<std::string> alone = {"........", "..2222..", "..2222..", "........"};
  const Case cases[] = {
      // None given, or 1: left in place.
      {0, 0, overFirst, {"33111111", "11222211", "11222211", "11111111"}},
      {0, 1, overFirst, {"33111111", "11222211", "11222211", "11111111"}},
      // 2: its rectangle cleared, so transparent.
      {0, 2, overFirst, {"33111111", "11....11", "11....11", "11111111"}},
      {2, 0, alone, {"33......", "..2222..", "..2222..", "........"}},
      // 3: what was under it put back (nothing, under the first frame).
      {0, 3, overFirst, {"33111111", "11111111", "11111111", "11111111"}},
      {3, 0, alone, {"33......", "..2222..", "..2222..", "........"}},
  };
  for (const Case &c : cases) {
    const std::string name = "disposal" + std::to_string(c.first) + std::to_string(c.second);
    SCOPED_TRACE(name);
    stop();
    SetUp();
    gif_fixtures::GifSpec recipe;
    recipe.globalBits = 2;
    recipe.frames = {solidFrame(0, 0, 8, 4, 1, 10, c.first), solidFrame(2, 1, 4, 2, 2, 10, c.second),
                     solidFrame(0, 0, 2, 1, 3, 10)};
    start(recipe, name + ".gif");
    EXPECT_EQ(shown(8, 4), std::vector<std::string>(4, "11111111"));
    advance(100);
    EXPECT_EQ(frames(), 2);
    EXPECT_EQ(shown(8, 4), c.secondShown);
    advance(100);
    EXPECT_EQ(frames(), 3);
    EXPECT_EQ(shown(8, 4), c.thirdShown);
    // The next pass starts on a cleared screen again.
    advance(100);
    EXPECT_EQ(frames(), 4);
    EXPECT_EQ(shown(8, 4), std::vector<std::string>(4, "11111111"));
  }
}

}  // namespace
}  // namespace graphics_test
