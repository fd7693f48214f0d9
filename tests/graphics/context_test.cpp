// The graphics context through OrynGraphics: creation, colour, paint and
// XOR mode, clip, copyArea, dispose, the frame transform.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "graphics_support.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_graphics.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_records.h"

namespace graphics_test {
namespace {

// Drives OrynGraphics objects by method name through the VM and checks the result from two sides:
// the pels read back from a canvas or bitmap, and the fields of the native record behind the Java
// object's pData. The Context tests share one 120 by 80 canvas that is cleared before each test,
// while the ImageGraphics tests put a hand-made record on a memory space of their own. Both
// fixtures fail a test that leaves an exception untaken, so a provoked exception has to be taken
// before the test ends. Captured trace text and injected failures cover paths that the pels alone
// cannot tell apart.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

using Bounds = std::vector<int32_t>;

// The canvas is static, so its window outlives the single test. A test that destroys its canvas,
// or swaps data attached to the window, must use a canvas of its own or put the old state back.
class Context : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { canvas_ = new TestCanvas(120, 80); }
  static void TearDownTestSuite() {
    delete canvas_;
    canvas_ = nullptr;
  }
  // Many tests count background pels against the full 120 * 80 or take the bounds of one colour
  // over the whole canvas, so pels left by an earlier test would falsify them.
  void SetUp() override { canvas_->clear(); }
  void TearDown() override { EXPECT_EQ(takeException(), ""); }

  // Starts from the canvas's ready-made graphics and replaces its first colour, so red pels can
  // only come from drawing done by the test. The caller disposes the result.
  static HObject *redGraphics() {
    HObject *g = canvas_->graphics();
    vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
    return g;
  }
  static void fillAll(HObject *g) { vm::call(g, "fillRect", "(IIII)V", 0, 0, 120, 80); }
  // An empty vector means that getClipRect returned null. An empty clip is different: it still has
  // four numbers, with width and height 0.
  static Bounds clipOf(HObject *g) {
    HObject *r = vm::call(g, "getClipRect", "()Ljava/awt/Rectangle;").as_ref();
    if (r == nullptr) return {};
    return {vm::get_int(r, "x"), vm::get_int(r, "y"), vm::get_int(r, "width"), vm::get_int(r, "height")};
  }

  static TestCanvas *canvas_;
};

TestCanvas *Context::canvas_ = nullptr;

TEST_F(Context, AGraphicsOfAComponentDrawsInItsWindowWithTheBackgroundAsFirstColour) {
  // The constructor is called directly because canvas_->graphics() hands out a graphics that
  // already has black and a font. Only the bare constructor shows the native starting state, with
  // the background as colour and no font.
  HObject *g =
      vm::construct("velk/awt/oryn/OrynGraphics", "(Lvelk/awt/oryn/MComponentPeer;)V", canvas_->peer());
  ASSERT_NE(g, nullptr);
  auto *rec = graphicRecordOf(g);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->cd.objectType, OBJTYPE_GRAPHICS);
  EXPECT_EQ(rec->cd.hjava, g);
  EXPECT_EQ(rec->gd.hwndParent, canvas_->hwnd());
  EXPECT_EQ(rec->gd.canvas, canvas_->peer());
  EXPECT_EQ(rec->gd.xorColor, 0xFFFFFFu);
  EXPECT_EQ(rec->gd.clipping, 0u);
  EXPECT_EQ(rec->gd.font, nullptr);
  // No foreground yet: the canvas's own background colour.
  EXPECT_EQ(static_cast<uint32_t>(GpiQueryColor(rec->gd.hps)), TestCanvas::kBackground);
  vm::call(g, "dispose", "()V");
}

// Three sources without a native record are tried: a null peer, a peer built for a null component,
// and a graphics whose own pData is still 0. Each has to raise the exception instead of reading
// through a null record.
TEST_F(Context, CreationWithoutAPeerRecordRaisesNullPointer) {
  HObject *g = vm::new_object("velk/awt/oryn/OrynGraphics");
  vm::call(g, "createFromComponent", "(Lvelk/awt/oryn/MComponentPeer;)V", static_cast<HObject *>(nullptr));
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  HObject *bare = vm::construct("velk/awt/oryn/MComponentPeer", "(Ljava/awt/Component;)V",
                                static_cast<HObject *>(nullptr));
  vm::call(g, "createFromComponent", "(Lvelk/awt/oryn/MComponentPeer;)V", bare);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  // The failed calls must have stored nothing. This also makes g a valid source without a record
  // for the next call, where it is both source and target.
  EXPECT_EQ(vm::get_int(g, "pData"), 0);
  vm::call(g, "createFromGraphics", "(Lvelk/awt/oryn/OrynGraphics;)V", g);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
}

TEST_F(Context, ColourAndTranslationApplyToWhatIsDrawn) {
  HObject *g = redGraphics();
  vm::call(g, "translate", "(II)V", 30, 20);
  vm::call(g, "fillRect", "(IIII)V", 0, 0, 2, 2);
  vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(kBlue));
  // Translations add up: (30, 20) followed by (-30, -20) puts the origin back at (0, 0), which is
  // where the blue square must land. The red one stays at (30, 20).
  vm::call(g, "translate", "(II)V", -30, -20);
  vm::call(g, "fillRect", "(IIII)V", 0, 0, 2, 2);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{30, 20, 2, 2}));
  EXPECT_EQ(canvas_->boundsOf(kBlue), (Bounds{0, 0, 2, 2}));
  vm::call(g, "dispose", "()V");
}

// In XOR mode the pels are combined with foreground ^ alternation colour, here 0xFF0000 ^ 0xFFFFFF
// = 0x00FFFF. A red pel becomes 0xFF0000 ^ 0x00FFFF = white, and a second identical fill turns it
// back to red.
TEST_F(Context, XorModeSwapsTheForegroundAndTheAlternationColour) {
  HObject *g = redGraphics();
  vm::call(g, "fillRect", "(IIII)V", 10, 10, 10, 10);
  vm::call(g, "setXORMode", "(Ljava/awt/Color;)V", newColor(kWhite));
  vm::call(g, "fillRect", "(IIII)V", 10, 10, 20, 10);
  EXPECT_EQ(canvas_->boundsOf(kWhite), (Bounds{10, 10, 10, 10}));
  // Elsewhere the background is XORed with red ^ white.
  EXPECT_EQ(canvas_->pixel(25, 15), TestCanvas::kBackground ^ kRed ^ kWhite);
  // The repeated fill cancels the first one everywhere, so only the 10 by 10 square from paint
  // mode differs from the background: 9600 - 100 pels.
  vm::call(g, "fillRect", "(IIII)V", 10, 10, 20, 10);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{10, 10, 10, 10}));
  EXPECT_EQ(canvas_->countOf(TestCanvas::kBackground), 120u * 80u - 100u);
  // Paint mode again: plain red.
  vm::call(g, "setPaintMode", "()V");
  vm::call(g, "fillRect", "(IIII)V", 10, 10, 20, 10);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{10, 10, 20, 10}));
  vm::call(g, "dispose", "()V");
}

TEST_F(Context, ClearRectPaintsTheBackgroundInXorModeToo) {
  HObject *g = redGraphics();
  vm::call(g, "fillRect", "(IIII)V", 0, 0, 8, 4);
  vm::call(g, "setXORMode", "(Ljava/awt/Color;)V", newColor(kWhite));
  // Over red and over the background alike: the background, not an XOR.
  vm::call(g, "clearRect", "(IIII)V", 2, 1, 8, 2);
  EXPECT_EQ(canvas_->picture(0, 0, 11, 4, kRed),
            (std::vector<std::string>{"########...", "##.........", "##.........", "########..."}));
  EXPECT_EQ(canvas_->pixel(3, 1), TestCanvas::kBackground);
  EXPECT_EQ(canvas_->pixel(9, 2), TestCanvas::kBackground);
  EXPECT_EQ(canvas_->countOf(TestCanvas::kBackground), 120u * 80u - 20u);
  // The mode and its colour stay: a fill still swaps red and white.
  vm::call(g, "fillRect", "(IIII)V", 0, 0, 1, 1);
  EXPECT_EQ(canvas_->pixel(0, 0), kWhite);
  vm::call(g, "dispose", "()V");
}

// XORing the same pels twice with the same value gives the old value back, so each figure must
// cover exactly the same pels on both calls. Since every figure removes itself, the next one
// starts on a clean canvas.
TEST_F(Context, EveryPrimitiveDrawnTwiceInXorModeRestoresThePels) {
  HObject *g = redGraphics();
  vm::call(g, "setFont", "(Ljava/awt/Font;)V", newFont("Helvetica", 0, 14));
  vm::call(g, "setXORMode", "(Ljava/awt/Color;)V", newColor(kWhite));
  HObject *xs = newIntArray({5, 60, 30, 90});
  HObject *ys = newIntArray({5, 70, 10, 40});
  const std::vector<std::function<void()>> figures = {
      [&] { vm::call(g, "drawLine", "(IIII)V", 3, 4, 90, 60); },
      [&] { vm::call(g, "drawRect", "(IIII)V", 3, 4, 50, 30); },
      [&] { vm::call(g, "fillRect", "(IIII)V", 3, 4, 50, 30); },
      [&] { vm::call(g, "fillRoundRect", "(IIIIII)V", 3, 4, 50, 30, 10, 10); },
      [&] { vm::call(g, "drawOval", "(IIII)V", 3, 4, 50, 30); },
      [&] { vm::call(g, "fillOval", "(IIII)V", 3, 4, 50, 30); },
      [&] { vm::call(g, "fillArc", "(IIIIII)V", 3, 4, 50, 30, 20, 250); },
      [&] { vm::call(g, "drawPolygon", "([I[II)V", xs, ys, 4); },
      [&] { vm::call(g, "fillPolygon", "([I[II)V", xs, ys, 4); },
      [&] { vm::call(g, "drawString", "(Ljava/lang/String;II)V", vm::make_string("Xor"), 10, 40); },
  };
  for (size_t i = 0; i < figures.size(); ++i) {
    SCOPED_TRACE("figure " + std::to_string(i));
    figures[i]();
    // A figure that drew nothing would pass the check after the second call as well, so the first
    // call must be seen to change at least one pel.
    EXPECT_LT(canvas_->countOf(TestCanvas::kBackground), 120u * 80u);
    figures[i]();
    EXPECT_EQ(canvas_->countOf(TestCanvas::kBackground), 120u * 80u);
  }
  vm::call(g, "dispose", "()V");
}

// The expected mix is 0xFF0000 ^ 0x00FF00 = 0xFFFF00, which the trace prints as ffff00. The other
// lines looked for show that a temporary memory device context was given a presentation space and
// then closed again.
TEST_F(Context, TheXorColourIsComputedByTheDevice) {
  HObject *g = redGraphics();
  // The capture begins after redGraphics(), so the text it holds belongs to the mode change and
  // not to the creation of the graphics.
  kovaz::test::Capture capture(AWT_MASK_NATIVE | AWT_MASK_IMAGE);
  vm::call(g, "setXORMode", "(Ljava/awt/Color;)V", newColor(0x00FF00));
  EXPECT_TRUE(capture.contains("RGB color=ffff00")) << capture.text();
  EXPECT_TRUE(capture.contains("hps = GpiCreatePS(hab, memdc, &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC)"));
  EXPECT_TRUE(capture.contains("DevCloseDC(memdc)"));
  EXPECT_FALSE(capture.contains("*Error*")) << capture.text();
  // A new colour in XOR mode is XORed with the alternation colour too.
  vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(kBlue));
  // The space holds the mixed colour and not the one passed to setColor: 0x0000FF ^ 0x00FF00 =
  // 0x00FFFF.
  EXPECT_EQ(static_cast<uint32_t>(GpiQueryColor(graphicRecordOf(g)->gd.hps)), kBlue ^ 0x00FF00u);
  vm::call(g, "dispose", "()V");
}

// The bare constructor sets no Java colour, so both mode changes fail at first, setXORMode even
// with a valid argument. Once red is set, the remaining exceptions come from the null arguments
// themselves. Each exception is taken at once, so that every check sees only its own.
TEST_F(Context, ModesNeedTheirColours) {
  HObject *g =
      vm::construct("velk/awt/oryn/OrynGraphics", "(Lvelk/awt/oryn/MComponentPeer;)V", canvas_->peer());
  vm::call(g, "setPaintMode", "()V");
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  vm::call(g, "setXORMode", "(Ljava/awt/Color;)V", newColor(kWhite));
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
  vm::call(g, "setXORMode", "(Ljava/awt/Color;)V", static_cast<HObject *>(nullptr));
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  vm::call(g, "pSetForeground", "(Ljava/awt/Color;)V", static_cast<HObject *>(nullptr));
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  vm::call(g, "pSetFont", "(Ljava/awt/Font;)V", static_cast<HObject *>(nullptr));
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  vm::call(g, "dispose", "()V");
}

TEST_F(Context, ClipRectanglesOnlyNarrow) {
  HObject *g = redGraphics();
  kovaz::test::Capture capture(AWT_MASK_NATIVE);
  vm::call(g, "clipRect", "(IIII)V", 10, 10, 20, 20);
  EXPECT_TRUE(capture.contains("First clip rectangle"));
  EXPECT_EQ(clipOf(g), (Bounds{10, 10, 20, 20}));
  fillAll(g);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{10, 10, 20, 20}));
  // Red from the wider fill would keep the bounds at (10, 10, 20, 20) and hide the effect of the
  // narrower clip, so the canvas is wiped before each new clip.
  canvas_->clear();
  // The new rectangle covers x 20 to 60 and y 5 to 15, the old one x 10 to 30 and y 10 to 30. They
  // share x 20 to 30 and y 10 to 15, hence (20, 10, 10, 5).
  vm::call(g, "clipRect", "(IIII)V", 20, 5, 40, 10);
  EXPECT_TRUE(capture.contains("AND'ing together previous & new clip rectangles"));
  EXPECT_EQ(clipOf(g), (Bounds{20, 10, 10, 5}));
  fillAll(g);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{20, 10, 10, 5}));
  canvas_->clear();
  // A wider rectangle does not widen the clip.
  vm::call(g, "clipRect", "(IIII)V", 0, 0, 120, 80);
  EXPECT_EQ(clipOf(g), (Bounds{20, 10, 10, 5}));
  fillAll(g);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{20, 10, 10, 5}));
  vm::call(g, "dispose", "()V");
}

TEST_F(Context, EmptyClipsDrawNothing) {
  // The clips are applied in order to one graphics, and reported is what getClipRect must give
  // afterwards. If either side is zero or negative, both width and height are reported as 0, as
  // with (5, 5, 0, 10). In the last case the third rectangle equals the first, yet an empty clip
  // must not open again.
  struct Case {
    std::vector<Bounds> clips;
    Bounds reported;
  };
  const Case cases[] = {
      {{{5, 5, 0, 10}}, {5, 5, 0, 0}},
      {{{5, 5, 10, -3}}, {5, 5, 0, 0}},
      // Rectangles that do not meet: empty, at the first one's top left.
      {{{0, 0, 10, 10}, {20, 20, 10, 10}}, {0, 0, 0, 0}},
      {{{30, 20, 10, 10}, {0, 0, 10, 10}, {30, 20, 10, 10}}, {30, 20, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.clips));
    HObject *g = redGraphics();
    for (const Bounds &r : c.clips) vm::call(g, "clipRect", "(IIII)V", r[0], r[1], r[2], r[3]);
    fillAll(g);
    EXPECT_EQ(canvas_->countOf(kRed), 0u);
    EXPECT_EQ(clipOf(g), c.reported);
    // A copy sees the same empty clip.
    HObject *copy = vm::call(g, "create", "()Ljava/awt/Graphics;").as_ref();
    fillAll(copy);
    EXPECT_EQ(canvas_->countOf(kRed), 0u);
    vm::call(copy, "dispose", "()V");
    vm::call(g, "dispose", "()V");
  }
}

// clipRect takes coordinates relative to the translated origin, but getClipRect answers without
// that translation: (0, 0) under an origin of (5, 7) comes back as (5, 7). The size is not
// affected.
TEST_F(Context, TheClipIsReportedInWindowCoordinatesWithTheOriginIn) {
  HObject *g = redGraphics();
  vm::call(g, "translate", "(II)V", 5, 7);
  vm::call(g, "clipRect", "(IIII)V", 0, 0, 10, 10);
  EXPECT_EQ(clipOf(g), (Bounds{5, 7, 10, 10}));
  fillAll(g);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{5, 7, 10, 10}));
  vm::call(g, "dispose", "()V");
}

TEST_F(Context, CopiesKeepTheClipColourAndFont) {
  HObject *g = redGraphics();
  HObject *font = newFont("Courier", 1, 16);
  vm::call(g, "setFont", "(Ljava/awt/Font;)V", font);
  // This copy is made before g is clipped, so it must stay unclipped when g is narrowed later. It
  // serves again below as the parent of inner.
  HObject *open = vm::call(g, "create", "()Ljava/awt/Graphics;").as_ref();
  ASSERT_NE(open, nullptr);
  fillAll(open);
  EXPECT_EQ(canvas_->countOf(kRed), 120u * 80u);
  canvas_->clear();

  vm::call(g, "clipRect", "(IIII)V", 40, 30, 15, 12);
  HObject *copy = vm::call(g, "create", "()Ljava/awt/Graphics;").as_ref();
  ASSERT_NE(copy, nullptr);
  auto *src = graphicRecordOf(g);
  auto *rec = graphicRecordOf(copy);
  ASSERT_NE(rec, nullptr);
  // Copies of a window graphics get a presentation space of their own but point to the same font
  // description. The null check after the comparison matters, as two missing fonts would compare
  // equal too.
  EXPECT_NE(rec->gd.hps, src->gd.hps);
  EXPECT_EQ(rec->gd.font, src->gd.font);
  EXPECT_NE(rec->gd.font, nullptr);
  EXPECT_EQ(vm::get_ref(copy, "font"), font);
  EXPECT_EQ(clipOf(copy), (Bounds{40, 30, 15, 12}));
  fillAll(copy);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{40, 30, 15, 12}));
  canvas_->clear();

  // Graphics.create(x, y, w, h): translated there and clipped to the size.
  HObject *inner = vm::call(open, "create", "(IIII)Ljava/awt/Graphics;", 70, 5, 8, 6).as_ref();
  ASSERT_NE(inner, nullptr);
  // The fill runs from -5 to 95 in inner's own coordinates, beyond its area on all four sides.
  // What remains is therefore decided by the clip alone: 8 by 6 pels at (70, 5).
  vm::call(inner, "fillRect", "(IIII)V", -5, -5, 100, 100);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{70, 5, 8, 6}));
  for (HObject *h : {inner, copy, open, g}) vm::call(h, "dispose", "()V");
}

// Uses the copy constructor directly instead of create(). No Java colour is set on the copy by the
// test, so the red must come from the native space of the source.
TEST_F(Context, TheNativeCopyTakesTheColourOfTheSourceSpace) {
  HObject *g = redGraphics();
  HObject *copy = vm::construct("velk/awt/oryn/OrynGraphics", "(Lvelk/awt/oryn/OrynGraphics;)V", g);
  ASSERT_NE(graphicRecordOf(copy), nullptr);
  EXPECT_EQ(static_cast<uint32_t>(GpiQueryColor(graphicRecordOf(copy)->gd.hps)), kRed);
  EXPECT_EQ(graphicRecordOf(copy)->gd.font, graphicRecordOf(g)->gd.font);
  EXPECT_EQ(graphicRecordOf(copy)->gd.xorMode, 0u);
  vm::call(copy, "fillRect", "(IIII)V", 1, 1, 1, 1);
  EXPECT_EQ(canvas_->pixel(1, 1), kRed);
  vm::call(copy, "dispose", "()V");
  vm::call(g, "dispose", "()V");
}

// The XORed foreground would be 0xFF0000 ^ 0xFFFFFF = 0x00FFFF. Pure red pels show that the copy
// received neither that mixed colour nor the XOR mode.
TEST_F(Context, ACopyOfAGraphicsInXorModeDrawsInPaintMode) {
  HObject *g = redGraphics();
  vm::call(g, "setXORMode", "(Ljava/awt/Color;)V", newColor(kWhite));
  HObject *copy = vm::call(g, "create", "()Ljava/awt/Graphics;").as_ref();
  vm::call(copy, "fillRect", "(IIII)V", 0, 0, 3, 3);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{0, 0, 3, 3}));
  vm::call(copy, "dispose", "()V");
  vm::call(g, "dispose", "()V");
}

// The 10 by 10 block goes from (10, 10) to (40, 15). The two blocks do not overlap, so 200 pels
// are red and their common bounds reach from (10, 10) to (50, 25).
TEST_F(Context, CopyAreaMovesPelsAndLeavesTheSource) {
  HObject *g = redGraphics();
  vm::call(g, "fillRect", "(IIII)V", 10, 10, 10, 10);
  vm::call(g, "copyArea", "(IIIIII)V", 10, 10, 10, 10, 30, 5);
  EXPECT_EQ(canvas_->countOf(kRed), 200u);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{10, 10, 40, 15}));
  EXPECT_EQ(canvas_->pixel(40, 15), kRed);
  EXPECT_EQ(canvas_->pixel(49, 24), kRed);
  settle();
  // Counting once more after settle() would reveal a late repaint that wiped part of either block.
  EXPECT_EQ(canvas_->countOf(kRed), 200u);
  vm::call(g, "dispose", "()V");
}

TEST_F(Context, CopyAreaRepaintsOnlyWhatCouldNotBeCopied) {
  HObject *g = redGraphics();
  vm::call(g, "fillRect", "(IIII)V", 40, 10, 30, 10);
  vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(kBlue));
  vm::call(g, "fillRect", "(IIII)V", 110, 10, 10, 10);
  // Columns 110 .. 129 to 40 .. 59: the source beyond the canvas's right
  // edge (120 ..) was not visible, so its destination is repainted.
  vm::call(g, "copyArea", "(IIIIII)V", 110, 10, 20, 10, -70, 0);
  settle();
  // The source at columns 110 to 119 stays blue, so the blue bounds run from column 40 to the
  // right edge, 80 wide.
  EXPECT_EQ(canvas_->boundsOf(kBlue), (Bounds{40, 10, 80, 10}));
  // Row 15 is read from column 38 on, once per colour. Columns 40 to 49 hold the copied blue, 50
  // to 59 were repainted with the background, and 60 to 69 keep the red from before. A repaint of
  // more than the missing part would have erased the copied blue or that red.
  EXPECT_EQ(canvas_->picture(38, 15, 34, 1, kBlue)[0], "..##########......................");
  EXPECT_EQ(canvas_->picture(38, 15, 34, 1, TestCanvas::kBackground)[0],
            "##..........##########..........##");
  EXPECT_EQ(canvas_->picture(38, 15, 34, 1, kRed)[0], "......................##########..");
  vm::call(g, "dispose", "()V");
}

// After dispose() pData is 0. Drawing, clipping and mode calls then return quietly, while
// getClipRect into a given rectangle raises an exception. A second dispose() must be harmless.
TEST_F(Context, ADisposedGraphicsDrawsNothing) {
  HObject *g = redGraphics();
  vm::call(g, "dispose", "()V");
  EXPECT_EQ(vm::get_int(g, "pData"), 0);
  vm::call(g, "fillRect", "(IIII)V", 0, 0, 10, 10);
  vm::call(g, "drawLine", "(IIII)V", 0, 0, 10, 10);
  vm::call(g, "clipRect", "(IIII)V", 0, 0, 10, 10);
  vm::call(g, "copyArea", "(IIIIII)V", 0, 0, 10, 10, 5, 5);
  vm::call(g, "setPaintMode", "()V");
  EXPECT_EQ(takeException(), "");
  EXPECT_EQ(canvas_->countOf(kRed), 0u);
  HObject *r = vm::construct("java/awt/Rectangle", "()V");
  vm::call(g, "getClipRect", "(Ljava/awt/Rectangle;)V", r);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  vm::call(g, "dispose", "()V");
}

// Each round leaves with a clip of a single pel. If that clip survived in anything a later
// graphics takes over, the last fill would not reach all 9600 pels.
TEST_F(Context, DisposingAClippedGraphicsLeavesNoClipBehind) {
  for (int i = 0; i < 3; ++i) {
    HObject *g = redGraphics();
    vm::call(g, "clipRect", "(IIII)V", 0, 0, 1, 1);
    vm::call(g, "dispose", "()V");
  }
  HObject *g = redGraphics();
  fillAll(g);
  EXPECT_EQ(canvas_->countOf(kRed), 120u * 80u);
  vm::call(g, "dispose", "()V");
}

// A graphics made from a frame peer draws in the inner canvas, but Java counts from the outer
// corner of the frame. The insets are therefore subtracted: Java (4, 30) is canvas (0, 0), and a
// clip at (10, 40) is reported at (10 - 4, 40 - 30) = (6, 10).
TEST_F(Context, JavaOriginOfAFrameIsItsOuterCorner) {
  // The canvas as the inner canvas of a frame whose insets are top 30 and
  // left 4: its host carries the frame record.
  FrameRecord frame{};
  frame.cd.objectType = OBJTYPE_FRAME;
  frame.cd.hwnd = canvas_->host();
  frame.fd.hwndClient = canvas_->host();
  frame.fd.hwndCanvas = canvas_->hwnd();
  frame.fd.top = 30;
  frame.fd.left = 4;
  void *hostRecord = nullptr;
  runOnServerThread([&] {
    // The host's own pointer is kept for the end of the test. The frame record is a local variable
    // and the host is shared with other tests, so the host must not go on pointing to it.
    hostRecord = WinQueryWindowPtr(canvas_->host(), 0);
    WinSetWindowPtr(canvas_->host(), 0, &frame);
  });
  HObject *framePeer = vm::construct("velk/awt/oryn/MComponentPeer", "(Ljava/awt/Component;)V",
                                     static_cast<HObject *>(nullptr));
  // A peer built for a null component has no record, so the frame record is attached by hand.
  // Creating the graphics then finds the frame type and its canvas there.
  vm::set_ptr(framePeer, "pData", &frame);
  HObject *g = vm::construct("velk/awt/oryn/OrynGraphics", "(Lvelk/awt/oryn/MComponentPeer;)V", framePeer);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(graphicRecordOf(g)->gd.hwndParent, canvas_->hwnd());
  EXPECT_EQ(TX(g, 0), -4);
  EXPECT_EQ(TY(g, 0), -30);
  vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
  vm::call(g, "fillRect", "(IIII)V", 4, 30, 2, 3);
  EXPECT_EQ(canvas_->boundsOf(kRed), (Bounds{0, 0, 2, 3}));
  vm::call(g, "clipRect", "(IIII)V", 10, 40, 5, 5);
  EXPECT_EQ(clipOf(g), (Bounds{6, 10, 5, 5}));
  vm::call(g, "dispose", "()V");
  runOnServerThread([&] { WinSetWindowPtr(canvas_->host(), 0, hostRecord); });
}

TEST_F(Context, AFailedWindowSystemCallIsReportedAndTheRestStillRuns) {
  HObject *g = redGraphics();
  oryn::test::clear_beeps();
  kovaz::test::Capture capture(AWT_MASK_ERROR);
  // Only the next GpiMove fails, with code 0x201A, which the trace prints in lower case hex. Beeps
  // are cleared and the capture is opened beforehand, so both hold only what this line causes.
  oryn::fault::fail_next("GpiMove", 0x201A);
  vm::call(g, "drawLine", "(IIII)V", 2, 2, 12, 2);
  oryn::fault::clear();
  EXPECT_TRUE(capture.contains("*Error* File:awt_graphics Line:")) << capture.text();
  EXPECT_TRUE(capture.contains("(QN error 201a)")) << capture.text();
  ASSERT_GE(oryn::test::beep_count(), 1u);
  EXPECT_EQ(oryn::test::beeps().back().frequency, 2048u);
  EXPECT_EQ(oryn::test::beeps().back().duration, 100u);
  // The line was still drawn, from wherever the position was.
  EXPECT_EQ(canvas_->pixel(12, 2), kRed);
  vm::call(g, "dispose", "()V");
}

TEST_F(Context, APeersGraphicsStartsInBlackAndDialog12) {
  HObject *g = canvas_->graphics();
  HObject *color = vm::call(g, "getColor", "()Ljava/awt/Color;").as_ref();
  HObject *font = vm::call(g, "getFont", "()Ljava/awt/Font;").as_ref();
  ASSERT_NE(color, nullptr);
  ASSERT_NE(font, nullptr);
  // The mask drops the top byte of the colour value, which is not part of the RGB colour.
  EXPECT_EQ(vm::get_int(color, "value") & 0xFFFFFF, 0);
  EXPECT_EQ(vm::to_std_string(vm::get_ref(font, "name")), "Dialog");
  EXPECT_EQ(vm::get_int(font, "size"), 12);
  EXPECT_NE(graphicRecordOf(g)->gd.font, nullptr);
  vm::call(g, "dispose", "()V");
}

// Each thread has its own graphics and its own 30 column stripe, so the threads share only the
// canvas. Within a stripe x moves by 0 to 19 and y by 0 to 49 under a 10 by 30 rectangle, which
// gives bounds of 19 + 10 = 29 by 49 + 30 = 79. A colour or coordinate mixed up between threads
// would show outside its stripe.
TEST_F(Context, JavaThreadsDrawInTurnIntoOneCanvas) {
  const uint32_t colours[] = {kRed, kBlue, 0x00FF00, 0xFFFF00};
  std::vector<vm::Thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.push_back(vm::Thread::start("drawer", [t, &colours] {
      HObject *g = canvas_->graphics();
      vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(colours[t]));
      for (int i = 0; i < 200; ++i) vm::call(g, "fillRect", "(IIII)V", t * 30 + i % 20, i % 50, 10, 30);
      vm::call(g, "dispose", "()V");
    }));
  for (vm::Thread &t : threads) ASSERT_TRUE(t.wait_until_finished(std::chrono::seconds(30)));
  for (int t = 0; t < 4; ++t) EXPECT_EQ(canvas_->boundsOf(colours[t]), (Bounds{t * 30, 0, 29, 79})) << t;
}

TEST_F(Context, ACopyOfAGraphicsWhoseCanvasIsGoneHasNoRecord) {
  // A private canvas is used because removeNotify takes the window away, and the shared canvas is
  // needed by the other tests.
  TestCanvas own(30, 20);
  HObject *g = own.graphics();
  vm::call(own.canvas(), "removeNotify", "()V");
  HObject *copy = vm::call(g, "create", "()Ljava/awt/Graphics;").as_ref();
  EXPECT_EQ(takeException(), "");
  ASSERT_NE(copy, nullptr);
  // create() still returns a Java object and raises nothing, but the object has no native record.
  // The calls that follow must cope with that, as they do after dispose().
  EXPECT_EQ(graphicRecordOf(copy), nullptr);
  vm::call(copy, "fillRect", "(IIII)V", 0, 0, 5, 5);
  vm::call(copy, "dispose", "()V");
  vm::call(g, "dispose", "()V");
}

TEST_F(Context, WithoutMemoryThereIsNoGraphicsAndNoPolygonBuffer) {
  HObject *g = vm::new_object("velk/awt/oryn/OrynGraphics");
  // The failure goes by the number of allocations and not by the place of the call. So settle()
  // runs before it is armed, and it is switched off with 0 straight after the call under test.
  settle();
  awtAllocFailAt(1);
  vm::call(g, "createFromComponent", "(Lvelk/awt/oryn/MComponentPeer;)V", canvas_->peer());
  awtAllocFailAt(0);
  EXPECT_EQ(takeException(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(graphicRecordOf(g), nullptr);

  HObject *red = redGraphics();
  // The points describe a real triangle, (5, 5), (50, 5) and (5, 40), with the rest repeated at
  // (5, 5). Finding no red pel therefore proves that drawing was abandoned and not that the
  // polygon had no area. The 7000 entries force the point buffer to grow.
  std::vector<int32_t> xs(7000, 5), ys(7000, 5);
  xs[1] = 50;
  ys[2] = 40;
  awtAllocFailAt(1);
  vm::call(red, "fillPolygon", "([I[II)V", newIntArray(xs), newIntArray(ys), 7000);
  awtAllocFailAt(0);
  EXPECT_EQ(takeException(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(canvas_->countOf(kRed), 0u);
  // The buffer is gone; the next polygon has it made again.
  kovaz::test::Capture capture(AWT_MASK_NATIVE);
  vm::call(red, "fillPolygon", "([I[II)V", newIntArray({5, 15, 5}), newIntArray({5, 5, 15}), 3);
  // Three points would have fitted into any buffer kept from before, so this trace line appears
  // only if the block really starts again from nothing.
  EXPECT_TRUE(capture.contains("Points memory block extended to 3 entries")) << capture.text();
  EXPECT_GT(canvas_->countOf(kRed), 0u);
  awtAllocFailAt(1);
  vm::call(red, "drawString", "(Ljava/lang/String;II)V", vm::make_string("no"), 5, 40);
  awtAllocFailAt(0);
  EXPECT_EQ(takeException(), "java/lang/OutOfMemoryError");
  vm::call(red, "dispose", "()V");
}

// Graphics on an image share the image's memory PS; here one is made by
// hand on a memory PS, as the image module will make them.
class ImageGraphics : public ::testing::Test {
 protected:
  // The steps depend on each other: the space needs the device context, the bitmap needs the
  // space, and drawing needs the bitmap selected into it. setColor comes last because it works
  // through the record attached just before.
  void SetUp() override {
    ASSERT_NE(toolkitUp(), nullptr);
    char driver[] = "DISPLAY";
    DEVOPENSTRUC dop{nullptr, driver, nullptr, nullptr, nullptr};
    dc_ = DevOpenDC(NULLHANDLE, OD_MEMORY, "*", 5, reinterpret_cast<PDEVOPENDATA>(&dop), NULLHANDLE);
    SIZEL size{40, 30};
    hps_ = GpiCreatePS(NULLHANDLE, dc_, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 bmi{};
    // A header of 16 bytes ends after cBitCount: three fields of 4 bytes and two of 2. The fields
    // behind it are not passed.
    bmi.cbFix = 16;
    bmi.cx = 40;
    bmi.cy = 30;
    bmi.cPlanes = 1;
    bmi.cBitCount = 24;
    bitmap_ = GpiCreateBitmap(hps_, &bmi, 0, nullptr, nullptr);
    ASSERT_NE(GpiSetBitmap(hps_, bitmap_), HBM_ERROR);
    // Image spaces take RGB colours, as the image module makes them.
    ASSERT_TRUE(GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr));
    g_ = vm::new_object("velk/awt/oryn/OrynGraphics");
    // The record names a space but no window. It comes from the library's allocator, and nothing
    // in this fixture frees it directly; that is left to dispose().
    auto *rec = static_cast<GraphicRecord *>(awtAlloc(sizeof(GraphicRecord)));
    rec->cd.objectType = OBJTYPE_GRAPHICS;
    rec->gd.hps = hps_;
    vm::set_ptr(g_, "pData", rec);
    vm::call(g_, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
  }
  // Takes things down in the reverse order. The graphics goes while its space still exists, the
  // bitmap is deselected before it is deleted, and the space is destroyed before its device
  // context is closed.
  void TearDown() override {
    vm::call(g_, "dispose", "()V");
    EXPECT_EQ(takeException(), "");
    GpiSetBitmap(hps_, NULLHANDLE);
    GpiDeleteBitmap(bitmap_);
    GpiDestroyPS(hps_);
    DevCloseDC(dc_);
  }
  // The pel at Java (x, y) of the bitmap.
  uint32_t pel(int32_t x, int32_t y) const {
    // Gpi counts rows from the bottom while Java counts from the top. With 30 rows, Java row 0 is
    // Gpi row 29.
    POINTL p{x, 29 - y};
    return static_cast<uint32_t>(GpiQueryPel(hps_, &p));
  }

  HDC dc_ = NULLHANDLE;
  HPS hps_ = NULLHANDLE;
  HBITMAP bitmap_ = NULLHANDLE;
  HObject *g_ = nullptr;
};

TEST_F(ImageGraphics, RowsCountFromTheTopOfThePage) {
  auto *rec = graphicRecordOf(g_);
  EXPECT_EQ(grpY2(&rec->gd, 0), 29);
  EXPECT_EQ(grpY2(&rec->gd, 29), 0);
  EXPECT_EQ(TX(g_, 7), 7);
  vm::call(g_, "fillRect", "(IIII)V", 2, 3, 1, 1);
  EXPECT_EQ(pel(2, 3), kRed);
  EXPECT_NE(pel(2, 4), kRed);
}

TEST_F(ImageGraphics, CopyAreaBlitsWithinTheBitmap) {
  kovaz::test::Capture capture(AWT_MASK_NATIVE);
  vm::call(g_, "fillRect", "(IIII)V", 0, 0, 4, 4);
  vm::call(g_, "copyArea", "(IIIIII)V", 0, 0, 4, 4, 10, 20);
  EXPECT_TRUE(capture.contains("off screen scroll"));
  EXPECT_EQ(pel(0, 0), kRed);
  EXPECT_EQ(pel(10, 20), kRed);
  // The copy covers columns 10 to 13 and rows 20 to 23. This is its last pel, and the two checked
  // next lie just beyond its right and bottom edges.
  EXPECT_EQ(pel(13, 23), kRed);
  EXPECT_NE(pel(14, 23), kRed);
  EXPECT_NE(pel(13, 24), kRed);
}

TEST_F(ImageGraphics, ACopyDrawsIntoTheSameImage) {
  vm::call(g_, "clipRect", "(IIII)V", 5, 5, 10, 10);
  HObject *copy = vm::call(g_, "create", "()Ljava/awt/Graphics;").as_ref();
  ASSERT_NE(copy, nullptr);
  auto *rec = graphicRecordOf(copy);
  ASSERT_NE(rec, nullptr);
  // Unlike a copy of a window graphics, this one uses the very same space as its source, since the
  // bitmap is selected there. The clip must hold for the copy as well: columns and rows 5 to 14.
  EXPECT_EQ(rec->gd.hps, hps_);
  EXPECT_EQ(rec->gd.hwndParent, NULLHANDLE);
  vm::call(copy, "fillRect", "(IIII)V", 0, 0, 40, 30);
  EXPECT_EQ(pel(5, 5), kRed);
  EXPECT_EQ(pel(14, 14), kRed);
  EXPECT_NE(pel(4, 5), kRed);
  EXPECT_NE(pel(15, 14), kRed);
  vm::call(copy, "dispose", "()V");
}

}  // namespace
}  // namespace graphics_test
