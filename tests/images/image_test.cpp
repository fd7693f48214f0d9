// Images through the Java side in the display depth of the run (QN_DEPTH):
// pixels from a MemoryImageSource through IndexColorModel, DirectColorModel
// and other colour models, drawn plain, scaled, with a background colour
// and in XOR mode; off-screen images drawn into and read back; and the
// bad input every native must survive.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics_support.hpp"
#include "java/awt/image/ImageModels.hpp"
#include "java/awt/image/IndexColorModel.hpp"
#include "kovai/vm.hpp"
#include "qn/qn_gpi.h"
#include "qn/qn_test.h"
#include "velk/awt/image/ImageRepresentation.hpp"
#include "velk/awt_image.h"

namespace graphics_test {
namespace {

using namespace java::awt::image;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0, kYellow = 0xFFFF00;
// The arguments are x, y, width, height, model, pixel array, offset and scansize. In these tests
// the reply is 1 for stored pixels and -1 for a refusal.
constexpr const char *kSetBytes = "(IIIILjava/awt/image/ColorModel;[BII)I";
constexpr const char *kSetInts = "(IIIILjava/awt/image/ColorModel;[III)I";

// The colour the screen shows for an image pixel of colour rgb (0 and 255
// components only, which no depth dithers).
uint32_t shown(uint32_t rgb) {
  // Image colours go through the same DitherMap as the conversion, so the expected value follows
  // the palette or pel format of the run.
  const ULONG p = DitherMap(nullptr, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
  if (screenDepth > 16 || screenDepth <= 8) {
    const RGB2 *c = PixelColor(nullptr, p);
    return uint32_t{c->bRed} << 16 | uint32_t{c->bGreen} << 8 | c->bBlue;
  }
  // 5-6-5 pels, their bits repeated into the low ones.
  const uint32_t r = (p >> 19) & 31, g = (p >> 10) & 63, b = (p >> 3) & 31;
  // Repeating the high bits maps 31 to 31 << 3 | 31 >> 2 = 255. White comes from DitherMap as
  // 0xF8F8F8, so its green is 62, which gives 62 << 2 | 62 >> 4 = 251.
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// The colour the screen shows for a fill of colour rgb (0 and 255
// components only, which every depth holds).
uint32_t filled(uint32_t rgb) {
  // A fill keeps all six green bits: white has g = 63, which gives 255, where shown() gives 251.
  // At depth 16 the two helpers therefore differ for white and must not be swapped: shown() is for
  // converted pixels, filled() for drawing colours.
  if (screenDepth != 16) return rgb;
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

HObject *indexModel(std::vector<uint32_t> colours, int transparent = -1) {
  HObject *m = java_awt_image::makeIndexColorModel(8, colours, transparent);
  EXPECT_NE(m, nullptr);
  return m;
}

HObject *bytes(const std::vector<int> &v) {
  HObject *a = vm::new_array(T_BYTE, static_cast<int>(v.size()));
  // Values from 128 to 255 wrap to negative bytes, the form in which a Java byte array holds them.
  for (size_t i = 0; i < v.size(); ++i) vm::byte_elements(a)[i] = static_cast<int8_t>(v[i]);
  return a;
}

HObject *imageOf(HObject *producer) { return velk::awt::image::newImage(producer); }
// The representation holds the native record in pData, and the native methods are called on it
// rather than on the image.
HObject *repOf(HObject *img) { return vm::get_ref(img, "baseRep"); }

// A width and height of -1 draw the image at its own size.
bool draw(HObject *g, HObject *img, int x, int y, HObject *bg = nullptr, int w = -1, int h = -1) {
  return velk::awt::image::drawImage(g, img, x, y, w, h, bg, nullptr);
}

class Images : public ::testing::Test {
 protected:
  // One canvas serves the whole suite, so a test may rely only on what SetUp restores, not on what
  // an earlier test drew.
  static void SetUpTestSuite() { canvas_ = new TestCanvas(120, 80); }
  static void TearDownTestSuite() {
    delete canvas_;
    canvas_ = nullptr;
  }
  void SetUp() override {
    canvas_->clear();
    g_ = canvas_->graphics();
    ASSERT_NE(g_, nullptr);
    // Read right after clearing, from the corner pel of the 120 x 80 canvas, where no test draws.
    background_ = canvas_->pixel(119, 79);
  }
  void TearDown() override {
    vm::call(g_, "dispose", "()V");
    // An exception still pending here fails the test, so each test has to take the ones it
    // provokes.
    EXPECT_EQ(takeException(), "");
  }
  // Rows of the canvas as text: the character of each pel's colour in
  // legend ('?' for others).
  std::vector<std::string> rows(int x0, int y0, int w, int h,
                                const std::vector<std::pair<uint32_t, char>> &legend) {
    std::vector<std::string> out;
    for (int y = y0; y < y0 + h; ++y) {
      std::string line;
      for (int x = x0; x < x0 + w; ++x) {
        const uint32_t p = canvas_->pixel(x, y);
        char ch = '?';
        // The first match wins: if two legend entries have the same colour at some depth, the
        // earlier letter is used.
        for (const auto &[c, l] : legend)
          if (p == c) {
            ch = l;
            break;
          }
        line += ch;
      }
      out.push_back(line);
    }
    return out;
  }

  static TestCanvas *canvas_;
  HObject *g_ = nullptr;
  uint32_t background_ = 0;
};

TestCanvas *Images::canvas_ = nullptr;

// A 4 x 2 image: red, blue, transparent, white / white, transparent, blue, red.
HObject *smallImage() {
  // Entry 2 is the transparent one. Its green is in no legend, so it would show as '?' if it were
  // ever drawn.
  HObject *model = indexModel({kRed, kBlue, 0x00FF00, kWhite}, 2);
  HObject *src = makeMemoryImageSource(4, 2, model, bytes({0, 1, 2, 3, 3, 2, 1, 0}), 0, 4);
  return imageOf(src);
}

TEST_F(Images, IndexColourImageShowsItsColoursAndLetsTheBackgroundThroughTransparentPixels) {
  HObject *img = smallImage();
  // The pels are read right after this call without any wait, so the memory source must have
  // delivered everything by the time it returns.
  EXPECT_TRUE(draw(g_, img, 10, 5));
  EXPECT_EQ(takeException(), "");
  const std::vector<std::pair<uint32_t, char>> legend = {
      {shown(kRed), 'r'}, {shown(kBlue), 'b'}, {shown(kWhite), 'w'}, {background_, '.'}};
  // The area read is one pel larger on each side than the 4 x 2 image at (10, 5), so a copy that
  // is shifted or too large shows up in the border.
  EXPECT_EQ(rows(9, 4, 6, 4, legend), (std::vector<std::string>{"......", ".rb.w.", ".w.br.", "......"}));
  EXPECT_EQ(vm::get_int(repOf(img), "availinfo") & kAllBits, kAllBits);
}

TEST_F(Images, BackgroundColourFillsTransparentPixelsAndIsPreparedOnce) {
  HObject *img = smallImage();
  HObject *yellow = newColor(kYellow);
  draw(g_, img, 10, 5, yellow);
  // Yellow is looked up with filled() because it is painted as a background and does not come from
  // a converted pixel.
  const std::vector<std::pair<uint32_t, char>> legend = {{shown(kRed), 'r'},
                                                         {shown(kBlue), 'b'},
                                                         {shown(kWhite), 'w'},
                                                         {filled(kYellow), 'y'},
                                                         {background_, '.'}};
  // The copy is exactly the image: no pel around it changes, and the
  // transparent pels sit where they belong.
  EXPECT_EQ(rows(9, 4, 6, 4, legend), (std::vector<std::string>{"......", ".rbyw.", ".wybr.", "......"}));
  // pData is a pointer kept as an integer word. It is valid only while the image is not disposed
  // of; the second draw below must keep the same record.
  auto *image = &reinterpret_cast<ImageRecord *>(vm::get_word(repOf(img), "pData"))->image;
  EXPECT_EQ(image->preparedColour, kYellow);
  // The same colour again at another place: the prepared pels have to serve for both draws.
  draw(g_, img, 30, 5, yellow);
  EXPECT_EQ(image->preparedColour, kYellow);
  EXPECT_EQ(rows(30, 5, 4, 2, legend), (std::vector<std::string>{"rbyw", "wybr"}));
}

TEST_F(Images, XorDrawnTwiceRestoresTheDestination) {
  HObject *img = smallImage();
  canvas_->clear();
  const auto before = canvas_->picture(0, 0, 40, 20, background_);
  // White as the XOR colour stays set for both draws; changing it between them would break the
  // round trip.
  vm::call(g_, "setXORMode", "(Ljava/awt/Color;)V", newColor(kWhite));
  draw(g_, img, 10, 5);
  // Without this check a draw that did nothing would pass, since it too leaves the destination as
  // it was.
  EXPECT_NE(canvas_->picture(0, 0, 40, 20, background_), before);
  draw(g_, img, 10, 5);
  EXPECT_EQ(canvas_->picture(0, 0, 40, 20, background_), before);
  vm::call(g_, "setPaintMode", "()V");
}

TEST_F(Images, DirectColourImageScaledUpShowsBlocks) {
  // An alpha mask of 0 means that the model has no alpha, so pixels such as 0x00FF0000 count as
  // opaque.
  HObject *model = makeDirectColorModel(32, 0xFF0000, 0xFF00, 0xFF, 0);
  HObject *pix = newIntArray({static_cast<int32_t>(kRed), static_cast<int32_t>(kBlue),
                              static_cast<int32_t>(kWhite), static_cast<int32_t>(kBlack)});
  HObject *img = imageOf(makeMemoryImageSource(2, 2, model, pix, 0, 2));
  // Twice the size in each direction: stored column 1 has its centre at 1.5 * 2 / 4 = 0.75, in
  // source column 0, and column 2 at 1.25, in column 1. Each pixel becomes a 2 x 2 block.
  draw(g_, img, 20, 10, nullptr, 4, 4);
  const std::vector<std::pair<uint32_t, char>> legend = {{shown(kRed), 'r'},
                                                         {shown(kBlue), 'b'},
                                                         {shown(kWhite), 'w'},
                                                         {shown(kBlack), 'k'},
                                                         {background_, '.'}};
  EXPECT_EQ(rows(19, 9, 6, 6, legend),
            (std::vector<std::string>{"......", ".rrbb.", ".rrbb.", ".wwkk.", ".wwkk.", "......"}));
}

TEST_F(Images, OffscreenImageStartsInTheWindowColourAndShowsWhatWasDrawnIntoIt) {
  HObject *img = velk::awt::image::newOffscreenImage(8, 6);
  ASSERT_NE(img, nullptr);
  // The whole value is compared, not single bits: an off-screen image has its final state at once,
  // before anything is drawn and without a producer.
  EXPECT_EQ(vm::get_int(repOf(img), "availinfo"), 0x2B);
  HObject *og = vm::call(img, "getGraphics", "()Ljava/awt/Graphics;").as_ref();
  ASSERT_NE(og, nullptr);
  vm::call(og, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
  // Covers columns 2 to 4 and rows 1 and 2 of the image, which is where the r's stand below.
  vm::call(og, "fillRect", "(IIII)V", 2, 1, 3, 2);
  draw(g_, img, 40, 20);
  // This pel shows the image's own (0, 0), outside the red rectangle, so it holds the colour that
  // the image started with.
  const uint32_t window = canvas_->pixel(40, 20);
  EXPECT_EQ(window, filled(kWhite));
  const std::vector<std::pair<uint32_t, char>> legend = {{filled(kRed), 'r'}, {window, 'w'}};
  EXPECT_EQ(rows(40, 20, 8, 4, legend),
            (std::vector<std::string>{"wwwwwwww", "wwrrrwww", "wwrrrwww", "wwwwwwww"}));
  // XOR with white twice gives the destination back.
  const auto before = canvas_->picture(30, 10, 30, 20, background_);
  vm::call(g_, "setXORMode", "(Ljava/awt/Color;)V", newColor(kWhite));
  // The area compared, columns 30 to 59 and rows 10 to 29, encloses the 8 x 6 image at (40, 20),
  // so damage around it is noticed too.
  draw(g_, img, 40, 20);
  draw(g_, img, 40, 20);
  vm::call(g_, "setPaintMode", "()V");
  EXPECT_EQ(canvas_->picture(30, 10, 30, 20, background_), before);
  vm::call(og, "dispose", "()V");
}

// A consumer that records what an off-screen image source sends.
struct Recorded {
  // hints starts at -1, so a source that never calls setHints can be told from one that sends 0.
  int hints = -1, models = 0, rows = 0;
  std::string modelClass;
  std::vector<int32_t> firstRow;
};
// Shared by all instances of the recorder class, since its methods are plain functions without an
// object of their own. A test must reset it before starting a production.
Recorded recorded;

const vm::ClassRegistration recorderClass([] {
  return vm::ClassBuilder("imagetest/Recorder")
      .method("setDimensions", "(II)V", [](vm::Call &) {})
      .method("setHints", "(I)V", [](vm::Call &c) { recorded.hints = c.int_arg(0); })
      .method("setColorModel", "(Ljava/awt/image/ColorModel;)V",
              [](vm::Call &c) {
                ++recorded.models;
                recorded.modelClass = vm::class_name(c.ref_arg(0));
              })
      .method("setPixels", "(IIIILjava/awt/image/ColorModel;[III)V",
              [](vm::Call &c) {
                // rows counts the deliveries of both setPixels forms, but only the int form keeps
                // its first array.
                if (recorded.rows++ == 0) {
                  auto e = vm::int_elements(c.ref_arg(5));
                  recorded.firstRow.assign(e.begin(), e.end());
                }
              })
      .method("setPixels", "(IIIILjava/awt/image/ColorModel;[BII)V", [](vm::Call &) { ++recorded.rows; })
      .method("imageComplete", "(I)V", [](vm::Call &) {});
});

TEST_F(Images, OffscreenSourceSendsTopRowFirst) {
  HObject *img = velk::awt::image::newOffscreenImage(3, 2);
  HObject *og = vm::call(img, "getGraphics", "()Ljava/awt/Graphics;").as_ref();
  vm::call(og, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
  // One red pel in the top left corner: it is in the first delivery only if the top row is sent
  // first.
  vm::call(og, "fillRect", "(IIII)V", 0, 0, 1, 1);
  recorded = Recorded{};
  HObject *src = vm::call(img, "getSource", "()Ljava/awt/image/ImageProducer;").as_ref();
  // The record is checked as soon as this returns, so the whole production has to run inside the
  // call.
  vm::call(src, "startProduction", "(Ljava/awt/image/ImageConsumer;)V",
           vm::construct("imagetest/Recorder", "()V"));
  EXPECT_EQ(takeException(), "");
  EXPECT_EQ(recorded.hints, 14);
  EXPECT_EQ(recorded.models, 1);
  // Two rows give two deliveries, so the source sends one row per call.
  EXPECT_EQ(recorded.rows, 2);
  // Above 8 bits the source sends ints with a direct model. Otherwise it sends an index model, and
  // firstRow may stay empty, so only the class is checked.
  if (screenDepth > 8) {
    EXPECT_EQ(recorded.modelClass, "java/awt/image/DirectColorModel");
    ASSERT_EQ(recorded.firstRow.size(), 3u);
    // The values equal plain RGB colours, so their top byte is 0.
    EXPECT_EQ(static_cast<uint32_t>(recorded.firstRow[0]), filled(kRed));
    EXPECT_EQ(static_cast<uint32_t>(recorded.firstRow[1]), filled(kWhite));
  } else {
    EXPECT_EQ(recorded.modelClass, "java/awt/image/IndexColorModel");
  }
  vm::call(og, "dispose", "()V");
}

// A representation of the given size, its dimensions set as a producer
// would.
HObject *freshRep(int w, int h, int hints = kTopDownLeftRight | kCompleteScanLines) {
  // Without a producer nothing arrives on its own, so the test alone decides which pixels are
  // delivered and when.
  HObject *img = imageOf(nullptr);
  HObject *rep = repOf(img);
  // The size has to be known before pixels come, because the image is made for the full size at
  // the first delivery. The hints are set by then as well, since they choose how it is converted.
  vm::call(rep, "setDimensions", "(II)V", w, h);
  vm::call(rep, "setHints", "(I)V", hints);
  return rep;
}

TEST_F(Images, MorePixelsAfterAPreparedDrawShowWithABlackBackgroundToo) {
  HObject *rep = freshRep(2, 2, kCompleteScanLines);
  HObject *model = indexModel({kRed, kBlue}, 1);
  auto row = [&](int y, std::vector<int> px) {
    vm::call(rep, "setPixels", "(IIIILjava/awt/image/ColorModel;[BII)V", 0, y, 2, 1, model, bytes(px), 0, 2);
  };
  // The second pixel has the transparent index 1, so it is the one that shows the background
  // colour.
  row(0, {0, 1});
  HObject *img = vm::get_ref(rep, "image");
  // This draw prepares the image for yellow while row 1 is still to come.
  draw(g_, img, 80, 40, newColor(kYellow));
  row(1, {0, 0});
  // Black must replace the yellow of the earlier draw, and the new row must be there: an image
  // still prepared as before would show yellow in row 0 or lack row 1.
  draw(g_, img, 80, 40, newColor(kBlack));
  const std::vector<std::pair<uint32_t, char>> legend = {{shown(kRed), 'r'}, {filled(kBlack), 'k'}};
  EXPECT_EQ(rows(80, 40, 2, 2, legend), (std::vector<std::string>{"rk", "rr"}));
}

TEST_F(Images, PixelDeliveryChecksItsArguments) {
  HObject *model = indexModel({kRed, kBlue});
  struct Case {
    const char *name;
    // The first six are passed to the native method and length is the size of the array. An empty
    // exception with the reply -1 is a quiet refusal.
    int x, y, w, h, off, scan, length;
    int reply;
    std::string exception;
  };
  // The last index needed is off + (h - 1) * scan + w - 1. For 4 x 4 with scansize 4 that is 15:
  // it fits 16 elements, but not 15. Offset 13 needs index 16, and scansize -8 from offset 2
  // starts row 1 at -6. With scansize 0x7FFFFFFF row 2 starts at 4294967294, which would wrap to
  // -2 in 32 bits. Bad sizes and rectangles are refused without an exception; bad array positions
  // raise one.
  const Case cases[] = {
      {"width 0", 0, 0, 0, 1, 0, 4, 16, -1, ""},
      {"height negative", 0, 0, 4, -1, 0, 4, 16, -1, ""},
      {"exactly h x scansize", 0, 0, 4, 4, 0, 4, 16, 1, ""},
      {"one short", 0, 0, 4, 4, 0, 4, 15, -1, "java/lang/ArrayIndexOutOfBoundsException"},
      {"negative offset", 0, 0, 4, 1, -1, 4, 16, -1, "java/lang/ArrayIndexOutOfBoundsException"},
      {"offset past the end", 0, 0, 4, 1, 13, 4, 16, -1, "java/lang/ArrayIndexOutOfBoundsException"},
      {"negative scansize leaving the array", 0, 0, 4, 2, 2, -8, 16, -1,
       "java/lang/ArrayIndexOutOfBoundsException"},
      {"scansize that overflows", 0, 0, 4, 3, 0, 0x7FFFFFFF, 16, -1,
       "java/lang/ArrayIndexOutOfBoundsException"},
      {"huge offset", 0, 0, 4, 2, 0x7FFFFFF0, 4, 16, -1, "java/lang/ArrayIndexOutOfBoundsException"},
      {"rectangle outside the image", 2, 0, 4, 1, 0, 4, 16, -1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new representation for each case, so that an image made by an accepted delivery cannot
    // influence the next one.
    HObject *rep = freshRep(4, 4);
    HObject *arr = vm::new_array(T_BYTE, c.length);
    const int32_t reply =
        vm::call(rep, "setBytePixels", kSetBytes, c.x, c.y, c.w, c.h, model, arr, c.off, c.scan).as_int();
    // Taken inside the loop: a pending exception would otherwise be counted against the next case.
    EXPECT_EQ(takeException(), c.exception);
    EXPECT_EQ(reply, c.reply);
  }
  HObject *rep = freshRep(4, 4);
  // The array and the rectangle are valid here, so the null model alone causes the exception.
  EXPECT_EQ(vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 1, 1, nullptr, bytes({0}), 0, 1).as_int(), -1);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
}

TEST_F(Images, PixelValuesBeyondTheModelRaiseIndexOutOfBounds) {
  HObject *rep = freshRep(2, 1);
  HObject *model = indexModel({kRed, kBlue});
  // 256 does not fit an 8-bit index. The int form has to check for this, while a byte cannot hold
  // such a value.
  EXPECT_EQ(vm::call(rep, "setIntPixels", kSetInts, 0, 0, 2, 1, model, newIntArray({0, 256}), 0, 2).as_int(),
            -1);
  EXPECT_EQ(takeException(), "java/lang/ArrayIndexOutOfBoundsException");
  // A model whose arrays are shorter than the pixel value.
  HObject *shortModel = indexModel({kRed, kBlue});
  // The red array now has two entries: pixel 1 is still inside it, pixel 5 is not. The length has
  // to be taken from the arrays themselves.
  vm::set_ref(shortModel, "red", bytes({0, 0}));
  EXPECT_EQ(vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 2, 1, shortModel, bytes({1, 5}), 0, 2).as_int(),
            -1);
  EXPECT_EQ(takeException(), "java/lang/ArrayIndexOutOfBoundsException");
}

const vm::ClassRegistration throwingModelClass([] {
  return vm::ClassBuilder("imagetest/ThrowingModel")
      .extends("java/awt/image/ColorModel")
      .constructor("(I)V", [](vm::Call &c) { c.call_super("<init>", "(I)V", c.int_arg(0)); })
      .method("getRGB", "(I)I", [](vm::Call &) {
        vm::throw_exception("java/lang/ArithmeticException", "no colour");
        return 0;
      });
});

TEST_F(Images, ExceptionOfTheColourModelReachesTheCaller) {
  HObject *rep = freshRep(2, 1);
  HObject *model = vm::construct("imagetest/ThrowingModel", "(I)V", 8);
  EXPECT_EQ(vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 2, 1, model, bytes({1, 2}), 0, 2).as_int(), -1);
  // The model's own exception arrives unchanged and is not turned into an index or memory error.
  EXPECT_EQ(takeException(), "java/lang/ArithmeticException");
}

// A colour model that disposes of the image it is converting for.
HObject *disposedWhileConverting = nullptr;
const vm::ClassRegistration disposingModelClass([] {
  return vm::ClassBuilder("imagetest/DisposingModel")
      .extends("java/awt/image/ColorModel")
      .constructor("(I)V", [](vm::Call &c) { c.call_super("<init>", "(I)V", c.int_arg(0)); })
      .method("getRGB", "(I)I", [](vm::Call &) {
        // Runs in the middle of a conversion, while the native code still uses the image's
        // buffers, so the image can be given up only after the last pixel.
        if (disposedWhileConverting != nullptr) vm::call(disposedWhileConverting, "disposeImage", "()V");
        return static_cast<int32_t>(0xFFFF0000u);
      });
});

TEST_F(Images, ImageDisposedWhileItIsConvertedGoesWhenTheConversionEnds) {
  HObject *rep = freshRep(3, 2);
  disposedWhileConverting = rep;
  HObject *model = vm::construct("imagetest/DisposingModel", "(I)V", 8);
  vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 3, 2, model, bytes({0, 1, 2, 3, 4, 5}), 0, 3);
  // Reset before the second delivery, which uses the same model: otherwise that one would dispose
  // of its image too and pData would be 0 again.
  disposedWhileConverting = nullptr;
  EXPECT_EQ(takeException(), "");
  // The disposal was put off, not forgotten: once the call returns the record is gone.
  EXPECT_EQ(vm::get_word(rep, "pData"), 0);
  // A later delivery makes a new image.
  vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 3, 2, model, bytes({0, 1, 2, 3, 4, 5}), 0, 3);
  EXPECT_NE(vm::get_word(rep, "pData"), 0);
}

TEST_F(Images, HugeClaimsFailAtOnceWithOutOfMemory) {
  // 65535 x 65535 is 4294836225 pels, just under 2^32. With more than one byte per pel the size in
  // bytes no longer fits 32 bits and has to be computed wider.
  HObject *rep = freshRep(65535, 65535);
  HObject *model = indexModel({kRed});
  // Only one pixel is sent, but the store is made for the whole claimed size, so the failure comes
  // at this first delivery.
  EXPECT_EQ(vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 1, 1, model, bytes({0}), 0, 1).as_int(), -1);
  EXPECT_EQ(takeException(), "java/lang/OutOfMemoryError");
  // No half-made record may stay behind, since pData other than 0 stands for an existing image.
  EXPECT_EQ(vm::get_word(rep, "pData"), 0);
  EXPECT_EQ(velk::awt::image::newOffscreenImage(65535, 65535), nullptr);
  EXPECT_EQ(takeException(), "java/lang/OutOfMemoryError");
  // A size of 0 or less is a wrong argument and is told apart from a size that is too large for
  // memory.
  EXPECT_EQ(velk::awt::image::newOffscreenImage(0, 5), nullptr);
  EXPECT_EQ(takeException(), "java/lang/IllegalArgumentException");
  EXPECT_EQ(velk::awt::image::newOffscreenImage(-3, 5), nullptr);
  EXPECT_EQ(takeException(), "java/lang/IllegalArgumentException");
}

TEST_F(Images, PartlyDeliveredImageDrawsOnlyItsDeliveredRows) {
  HObject *rep = freshRep(4, 20);
  HObject *model = indexModel({kRed});
  std::vector<int> zeros(4 * 10, 0);
  vm::call(rep, "setPixels", "(IIIILjava/awt/image/ColorModel;[BII)V", 0, 0, 4, 10, model, bytes(zeros), 0,
           4);
  HObject *img = vm::get_ref(rep, "image");
  draw(g_, img, 50, 30);
  // The bounds are x, y, width and height: 10 rows high, not the 20 of the image, so the rows not
  // yet delivered stay off the screen.
  EXPECT_EQ(canvas_->boundsOf(shown(kRed)), (std::vector<int32_t>{50, 30, 4, 10}));
}

TEST_F(Images, ImageWithoutPixelsDrawsNothing) {
  HObject *rep = freshRep(4, 4);
  // No delivery has been made, so there is no native image yet; drawing then is allowed and
  // changes none of the 120 x 80 pels.
  vm::call(rep, "imageDraw", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", g_, 5, 5, nullptr);
  EXPECT_EQ(takeException(), "");
  EXPECT_EQ(canvas_->countOf(background_), static_cast<size_t>(120 * 80));
  // The missing Graphics is reported even though there would be nothing to draw.
  vm::call(rep, "imageDraw", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", nullptr, 5, 5, nullptr);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
}

TEST_F(Images, DisposedImageIsMadeAgainByTheNextDelivery) {
  HObject *rep = freshRep(2, 2);
  HObject *model = indexModel({kRed});
  vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 2, 2, model, bytes({0, 0, 0, 0}), 0, 2);
  EXPECT_NE(vm::get_word(rep, "pData"), 0);
  vm::call(rep, "disposeImage", "()V");
  EXPECT_EQ(vm::get_word(rep, "pData"), 0);
  // Drawing between the disposal and the next delivery has to cope with pData being 0.
  vm::call(rep, "imageDraw", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", g_, 5, 5, nullptr);
  EXPECT_EQ(canvas_->countOf(shown(kRed)), 0u);
  // The size set by freshRep outlives the disposal, so the delivery needs no new setDimensions to
  // make the image again.
  vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 2, 2, model, bytes({0, 0, 0, 0}), 0, 2);
  EXPECT_NE(vm::get_word(rep, "pData"), 0);
  EXPECT_EQ(takeException(), "");
}

TEST_F(Images, ScanLineModeFillsRowsAboveWithCopies) {
  HObject *rep = freshRep(2, 8, kCompleteScanLines);
  HObject *model = indexModel({kRed, kBlue});
  // Row 5 comes first. Rows 0 to 4 above it are filled with copies of it, so the changed area
  // grows from one row to the six rows 0 to 5.
  vm::call(rep, "setBytePixels", kSetBytes, 0, 5, 2, 1, model, bytes({1, 1}), 0, 2);
  HObject *r = vm::get_ref(rep, "newbits");
  EXPECT_EQ(vm::get_int(r, "y"), 0);
  EXPECT_EQ(vm::get_int(r, "height"), 6);
  // setBytePixels was called directly here, without setPixels, so the test itself notes that some
  // pixels have arrived before it asks for a draw.
  vm::set_int(rep, "availinfo", vm::get_int(rep, "availinfo") | kSomeBits);
  vm::call(rep, "imageDraw", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", g_, 60, 10, nullptr);
  EXPECT_EQ(canvas_->boundsOf(shown(kBlue)), (std::vector<int32_t>{60, 10, 2, 6}));
}

TEST_F(Images, FinishAsksForATopDownResendOnce) {
  HObject *rep = freshRep(2, 2, kCompleteScanLines);
  HObject *model = indexModel({kRed});
  vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 2, 2, model, bytes({0, 0, 0, 0}), 0, 2);
  // The hints lack top-down order, so the first finish asks for the pixels again. The second must
  // not, or the producer would be asked to resend for ever.
  EXPECT_TRUE(vm::call(rep, "finish", "(Z)Z", false).as_bool());
  EXPECT_FALSE(vm::call(rep, "finish", "(Z)Z", false).as_bool());
}

// Red and blue swapped.
const vm::ClassRegistration swapFilterClass([] {
  return vm::ClassBuilder("imagetest/SwapFilter")
      .extends("java/awt/image/RGBImageFilter")
      .method("filterRGB", "(III)I", [](vm::Call &c) {
        const auto v = static_cast<uint32_t>(c.int_arg(2));
        // Alpha and green stay in place while the other two bytes change sides: 0xFFFF0000 becomes
        // 0xFF0000FF. White and fully transparent pixels keep their alpha.
        return static_cast<int32_t>((v & 0xFF00FF00u) | (v >> 16 & 0xFF) | (v & 0xFF) << 16);
      });
});

TEST_F(Images, CroppedAndFilteredImagesShowTheirPart) {
  HObject *src = vm::call(smallImage(), "getSource", "()Ljava/awt/image/ImageProducer;").as_ref();
  // Keeps the left 2 x 2 part of the small image: red and blue above white and transparent.
  HObject *crop = vm::construct("java/awt/image/CropImageFilter", "(IIII)V", 0, 0, 2, 2);
  HObject *cropped =
      imageOf(vm::construct("java/awt/image/FilteredImageSource",
                            "(Ljava/awt/image/ImageProducer;Ljava/awt/image/ImageFilter;)V", src, crop));
  // The second filter reads from the cropped image's source, so both filters are run in a chain.
  HObject *swapped = imageOf(vm::construct(
      "java/awt/image/FilteredImageSource", "(Ljava/awt/image/ImageProducer;Ljava/awt/image/ImageFilter;)V",
      vm::call(cropped, "getSource", "()Ljava/awt/image/ImageProducer;").as_ref(),
      vm::construct("imagetest/SwapFilter", "()V")));
  draw(g_, cropped, 10, 5);
  draw(g_, swapped, 20, 5);
  EXPECT_EQ(takeException(), "");
  EXPECT_EQ(vm::call(cropped, "getWidth", "(Ljava/awt/image/ImageObserver;)I", nullptr).as_int(), 2);
  const std::vector<std::pair<uint32_t, char>> legend = {
      {shown(kRed), 'r'}, {shown(kBlue), 'b'}, {shown(kWhite), 'w'}, {background_, '.'}};
  EXPECT_EQ(rows(9, 4, 4, 4, legend), (std::vector<std::string>{"....", ".rb.", ".w..", "...."}));
  // Red and blue have changed places, white is the same, and the transparent pixel still lets the
  // background through.
  EXPECT_EQ(rows(19, 4, 4, 4, legend), (std::vector<std::string>{"....", ".br.", ".w..", "...."}));
}

TEST_F(Images, RowsDeliveredOutOfOrderOrTwiceEndUpInPlace) {
  // The first mode fills the rows above a delivery with copies, the second does not; the finished
  // image has to be the same.
  for (int hints : {kCompleteScanLines, 0}) {
    SCOPED_TRACE(hints);
    HObject *rep = freshRep(2, 6, hints);
    HObject *model = indexModel({kRed, kBlue});
    auto row = [&](int y, int colour) {
      vm::call(rep, "setPixels", "(IIIILjava/awt/image/ColorModel;[BII)V", 0, y, 2, 1, model,
               bytes({colour, colour}), 0, 2);
    };
    // In scan line mode this also writes blue copies into rows 0 to 3, which the later rows must
    // replace.
    row(4, 1);
    row(1, 0);
    // Sent again after row 1 has arrived: the copies made for row 4 must not cover that real row.
    row(4, 1);
    // Rows 0 and 2 become red, 3 and 5 blue. With the red row 1 and the blue row 4 this gives
    // three red rows above three blue ones.
    for (int y : {0, 2, 3, 5}) row(y, y % 2);
    // Both passes draw at the same place, so without clearing the second could pass on what the
    // first left there.
    canvas_->clear();
    draw(g_, vm::get_ref(rep, "image"), 70, 20);
    const std::vector<std::pair<uint32_t, char>> legend = {{shown(kRed), 'r'}, {shown(kBlue), 'b'}};
    EXPECT_EQ(rows(70, 20, 2, 6, legend), (std::vector<std::string>{"rr", "rr", "rr", "bb", "bb", "bb"}));
  }
  EXPECT_EQ(takeException(), "");
}

// The same model reached through getRGB: the general path of the
// conversion, the reference for the fast paths.
const vm::ClassRegistration slowDirectClass([] {
  return vm::ClassBuilder("imagetest/SlowDirect")
      .extends("java/awt/image/DirectColorModel")
      .constructor("(IIIII)V", [](vm::Call &c) {
        // Only the class differs from DirectColorModel. Any behaviour added here would make the
        // comparison with the fast path meaningless.
        c.call_super("<init>", "(IIIII)V", c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3),
                     c.int_arg(4));
      });
});

const vm::ClassRegistration slowIndexClass([] {
  return vm::ClassBuilder("imagetest/SlowIndex")
      .extends("java/awt/image/IndexColorModel")
      .constructor("(II[B[B[B[B)V", [](vm::Call &c) {
        // The arguments are the bits, the number of entries and the red, green, blue and alpha
        // arrays, passed on unchanged.
        c.call_super("<init>", "(II[B[B[B[B)V", c.int_arg(0), c.int_arg(1), c.ref_arg(2), c.ref_arg(3),
                     c.ref_arg(4), c.ref_arg(5));
      });
});

struct Stored {
  std::vector<uint8_t> data, mask;
  bool operator==(const Stored &) const = default;
};

Stored storedOf(HObject *rep) {
  // The image must exist: a pData of 0 would be read as a pointer here.
  auto *image = &reinterpret_cast<ImageRecord *>(vm::get_word(rep, "pData"))->image;
  Stored s;
  // Whole rows of scanBytes are copied, including any padding at their ends, so the comparison
  // covers those bytes as well.
  s.data.assign(image->dataBuf, image->dataBuf + static_cast<size_t>(image->dstH) * image->scanBytes);
  // An image without a mask gives an empty vector, which differs from a mask that is all opaque.
  // Both paths must therefore agree on whether a mask is made at all.
  if (image->maskBuf != nullptr)
    s.mask.assign(image->maskBuf,
                  image->maskBuf + static_cast<size_t>(image->dstH) * ((image->dstW + 31) / 32 * 4));
  return s;
}

TEST_F(Images, FastPathsStoreWhatTheGeneralPathStores) {
  // A fixed start value gives the same pixels in every run, so a failure can be repeated. The
  // unsigned arithmetic in next wraps at 2^32 by definition.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int hints : {0, kTopDownLeftRight | kCompleteScanLines, kCompleteScanLines}) {
    for (uint32_t alphaMask : {0u, 0xFF000000u}) {
      SCOPED_TRACE("hints " + std::to_string(hints) + " alpha " + std::to_string(alphaMask));
      std::vector<int32_t> pixels(37 * 9);
      // The two calls of next may run in either order. That does no harm, as the array is filled
      // once and then used for both classes.
      for (int32_t &p : pixels) p = static_cast<int32_t>(next() >> 3 ^ next() << 7);
      Stored results[2];
      const char *classes[2] = {"java/awt/image/DirectColorModel", "imagetest/SlowDirect"};
      for (int k = 0; k < 2; ++k) {
        HObject *model = vm::construct(classes[k], "(IIIII)V", 32, 0xFF0000, 0xFF00, 0xFF,
                                       static_cast<int32_t>(alphaMask));
        HObject *rep = freshRep(37, 9, hints);
        // Two deliveries, the second not from column 0.
        HObject *arr = newIntArray(pixels);
        // The left 20 columns of a 37-column array, then the remaining 17 from offset 20 with the
        // same scansize. Column 20 lies in the middle of a mask byte (20 % 8 = 4), so the second
        // delivery must keep the bits that the first one put there.
        EXPECT_EQ(vm::call(rep, "setIntPixels", kSetInts, 0, 0, 20, 9, model, arr, 0, 37).as_int(), 1);
        EXPECT_EQ(vm::call(rep, "setIntPixels", kSetInts, 20, 0, 17, 9, model, arr, 20, 37).as_int(), 1);
        results[k] = storedOf(rep);
      }
      EXPECT_TRUE(results[0] == results[1]);
    }
  }
  EXPECT_EQ(takeException(), "");
}

TEST_F(Images, IndexFastPathStoresWhatTheGeneralPathStores) {
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  std::string reds, greens, blues, alphas;
  for (int i = 0; i < 256; ++i) {
    // Takes the top byte of each number, since the low bits of such a generator repeat after a few
    // steps.
    reds += static_cast<char>(next() >> 24);
    greens += static_cast<char>(next() >> 24);
    blues += static_cast<char>(next() >> 24);
    // Every fifth entry is fully transparent and the others are opaque, so both kinds occur among
    // the pixels and a mask is needed.
    alphas += static_cast<char>(i % 5 == 0 ? 0 : 255);
  }
  std::string pixels;
  // The bytes take values up to 255, and those above 127 are negative in a Java array: the index
  // has to be read as unsigned, -56 as 200.
  for (int i = 0; i < 37 * 9; ++i) pixels += static_cast<char>(next() >> 24);
  for (int hints : {0, kCompleteScanLines}) {
    SCOPED_TRACE("hints " + std::to_string(hints));
    Stored results[2];
    const char *classes[2] = {"java/awt/image/IndexColorModel", "imagetest/SlowIndex"};
    for (int k = 0; k < 2; ++k) {
      // With 256 entries every byte value is a valid index, so no delivery can fail on its random
      // pixels.
      HObject *model = vm::construct(classes[k], "(II[B[B[B[B)V", 8, 256, newByteArray(reds),
                                     newByteArray(greens), newByteArray(blues), newByteArray(alphas));
      HObject *rep = freshRep(37, 9, hints);
      HObject *arr = newByteArray(pixels);
      // Split at column 20 as in the direct colour test, so that the index path too has to start
      // inside a mask byte.
      EXPECT_EQ(vm::call(rep, "setBytePixels", kSetBytes, 0, 0, 20, 9, model, arr, 0, 37).as_int(), 1);
      EXPECT_EQ(vm::call(rep, "setBytePixels", kSetBytes, 20, 0, 17, 9, model, arr, 20, 37).as_int(), 1);
      results[k] = storedOf(rep);
    }
    EXPECT_TRUE(results[0] == results[1]);
  }
  EXPECT_EQ(takeException(), "");
}

// Index mode on the display: the realised palette's own entries.
TEST(ImageColours, IndexModeColourIndexNamesTheRealisedPaletteEntry) {
  ASSERT_NE(toolkitUp(), nullptr);
  const HPS hps = WinGetPS(HWND_DESKTOP);
  const LONG index = GpiQueryColorIndex(hps, 0, 0x336699);
  // Either the depth in use or the configured one may be 8; both mean that the display works with
  // a palette.
  if (screenDepth == 8 || qn::config::current().bitCount == 8) {
    // Indices from 16 on name entries of the realised palette, so the colour must come back from
    // its index unchanged.
    EXPECT_GE(index, 16);
    EXPECT_EQ(GpiQueryRGBColor(hps, 0, index), 0x336699);
  } else {
    // Without a palette only the indices below 16 exist, and 0x336699 is matched to one of them.
    EXPECT_LT(index, 16);
  }
  // Pure red is itself one of the standard colours and keeps its standard index in either case.
  EXPECT_EQ(GpiQueryColorIndex(hps, 0, 0xFF0000), CLR_RED);
  WinReleasePS(hps);
}

}  // namespace
}  // namespace graphics_test
