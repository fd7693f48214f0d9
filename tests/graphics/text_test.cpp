// Text through OrynGraphics: drawn by the font's widths, measured by the
// width variants, with the argument checks of Strings, char[] and byte[].
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "graphics_support.hpp"
#include "velk/awt_font.h"
#include "velk/awt_graphics.h"

namespace graphics_test {
namespace {

constexpr uint32_t kRed = 0xFF0000;

// setFont comes before getFontMetrics, so metrics_ describes font_, the same font the graphics
// draws with. The tests compare three views of its widths: the table in the font's data, the
// metrics object and the results of the drawing calls.
class Text : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { canvas_ = new TestCanvas(160, 60); }
  static void TearDownTestSuite() {
    delete canvas_;
    canvas_ = nullptr;
  }
  void SetUp() override {
    canvas_->clear();
    g_ = canvas_->graphics();
    vm::call(g_, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
    font_ = newFont("Helvetica", 0, 16);
    vm::call(g_, "setFont", "(Ljava/awt/Font;)V", font_);
    metrics_ = vm::call(g_, "getFontMetrics", "()Ljava/awt/FontMetrics;").as_ref();
    ASSERT_NE(metrics_, nullptr);
  }
  void TearDown() override {
    vm::call(g_, "dispose", "()V");
    EXPECT_EQ(takeException(), "");
  }
  // The width the font's table gives the bytes.
  int32_t tableWidth(const std::string &bytes) const {
    auto *fd = static_cast<FontData *>(vm::get_ptr(font_, "pData"));
    int32_t sum = 0;
    // The unsigned byte keeps the index from going negative: 0xE9 reads entry 233.
    for (unsigned char b : bytes) sum += fd->widths[b];
    return sum;
  }
  // Asks the Java metrics instead of adding up the table, so the two can be checked against each
  // other.
  int32_t stringWidth(const char *s) const {
    return vm::call(metrics_, "stringWidth", "(Ljava/lang/String;)I", vm::make_string(s)).as_int();
  }

  static TestCanvas *canvas_;
  HObject *g_ = nullptr;
  HObject *font_ = nullptr;
  HObject *metrics_ = nullptr;
};

TestCanvas *Text::canvas_ = nullptr;

TEST_F(Text, AStringIsDrawnFromItsBaselineWithinItsWidth) {
  const int32_t width =
      vm::call(g_, "drawStringWidth", "(Ljava/lang/String;II)I", vm::make_string("Hello"), 10, 40).as_int();
  EXPECT_EQ(width, tableWidth("Hello"));
  EXPECT_EQ(width, stringWidth("Hello"));
  const auto bounds = canvas_->boundsOf(kRed);
  ASSERT_TRUE(bounds.has_value());
  const int32_t ascent = vm::call(metrics_, "getAscent", "()I").as_int();
  const int32_t descent = vm::call(metrics_, "getDescent", "()I").as_int();
  // The text's origin is x = 10, so no pel may lie left of it, nor at or beyond 10 + width.
  EXPECT_GE((*bounds)[0], 10);
  EXPECT_LE((*bounds)[0] + (*bounds)[2], 10 + width);
  EXPECT_GE((*bounds)[1], 40 - ascent);
  // y + h is the row after the last red one. Baseline row 40 is itself covered, hence the + 1; the
  // limit of 41 below therefore means that nothing lies under row 40.
  EXPECT_LE((*bounds)[1] + (*bounds)[3], 40 + descent + 1);
  // Nothing of "Hello" hangs below the baseline.
  EXPECT_LE((*bounds)[1] + (*bounds)[3], 41);
}

TEST_F(Text, TheWidthVariantsMeasureWhatTheyDraw) {
  const std::u16string chars = u"Width";
  const int32_t expected = tableWidth("Width");
  EXPECT_EQ(vm::call(g_, "drawCharsWidth", "([CIIII)I", newCharArray(chars), 0, 5, 5, 30).as_int(), expected);
  // Offset 1 and length 5 skip the x at either end, so a call that ignored the offset or the
  // length would measure another width.
  EXPECT_EQ(vm::call(g_, "drawBytesWidth", "([BIIII)I", newByteArray("xWidthx"), 1, 5, 5, 50).as_int(),
            expected);
  EXPECT_EQ(vm::call(g_, "drawStringWidth", "(Ljava/lang/String;II)I", vm::make_string(""), 5, 50).as_int(),
            0);
  // Offset 1 and length 3 of "Width" select "idt".
  EXPECT_EQ(vm::call(metrics_, "charsWidth", "([CII)I", newCharArray(chars), 1, 3).as_int(),
            tableWidth("idt"));
  EXPECT_EQ(vm::call(metrics_, "bytesWidth", "([BII)I", newByteArray("Width"), 0, 5).as_int(), expected);
}

TEST_F(Text, CharactersAbove255AreDrawnAsTheirLowByte) {
  // U+0141 and U+0142 have the low bytes 0x41 and 0x42, which are A and B.
  EXPECT_EQ(vm::call(g_, "drawCharsWidth", "([CIIII)I", newCharArray(u"\u0141\u0142"), 0, 2, 5, 30).as_int(),
            tableWidth("AB"));
  const auto wide = canvas_->picture(0, 0, 40, 40, kRed);
  canvas_->clear();
  // Drawn at the same origin as the characters above, after a clear, so the two pictures must
  // match pel for pel.
  vm::call(g_, "drawString", "(Ljava/lang/String;II)V", vm::make_string("AB"), 5, 30);
  EXPECT_EQ(canvas_->picture(0, 0, 40, 40, kRed), wide);
  // Two blank pictures would be equal too, so this makes sure something was drawn.
  EXPECT_GT(canvas_->countOf(kRed), 0u);
}

// An empty exception stands for a valid range, matching what takeException returns when none is
// pending.
struct ArrayCase {
  int32_t offset, length;
  const char *exception;
};

// A range may end at the array's end and may be empty there, as with {5, 0}. The INT_MAX cases are
// ranges whose end overflows: 1 + 2147483647 wraps to a negative 32-bit number, which would pass a
// plain comparison of offset + length with the array's length.
TEST_F(Text, ArrayBoundsAreChecked) {
  // Arrays of 5 elements.
  const ArrayCase cases[] = {
      {0, 5, ""},
      {2, 3, ""},
      {5, 0, ""},
      {2, 4, "java/lang/ArrayIndexOutOfBoundsException"},
      {-1, 2, "java/lang/ArrayIndexOutOfBoundsException"},
      {1, -1, "java/lang/ArrayIndexOutOfBoundsException"},
      {INT_MAX, 1, "java/lang/ArrayIndexOutOfBoundsException"},
      {1, INT_MAX, "java/lang/ArrayIndexOutOfBoundsException"},
  };
  for (const ArrayCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "," + std::to_string(c.length));
    const bool bad = *c.exception != '\0';
    canvas_->clear();
    vm::call(g_, "drawChars", "([CIIII)V", newCharArray(u"ABCDE"), c.offset, c.length, 5, 40);
    // Taken after every call, so that each exception is matched to the call that raised it and the
    // next call starts with none pending.
    EXPECT_EQ(takeException(), c.exception);
    vm::call(g_, "drawBytes", "([BIIII)V", newByteArray("ABCDE"), c.offset, c.length, 5, 40);
    EXPECT_EQ(takeException(), c.exception);
    // The reverse is not asserted for valid ranges, because {5, 0} is valid and leaves the canvas
    // blank as well.
    if (bad) {
      EXPECT_EQ(canvas_->countOf(kRed), 0u);
    }
    const int32_t w1 =
        vm::call(g_, "drawCharsWidth", "([CIIII)I", newCharArray(u"ABCDE"), c.offset, c.length, 5, 40)
            .as_int();
    EXPECT_EQ(takeException(), c.exception);
    const int32_t w2 =
        vm::call(metrics_, "charsWidth", "([CII)I", newCharArray(u"ABCDE"), c.offset, c.length).as_int();
    EXPECT_EQ(takeException(), c.exception);
    const int32_t w3 =
        vm::call(metrics_, "bytesWidth", "([BII)I", newByteArray("ABCDE"), c.offset, c.length).as_int();
    EXPECT_EQ(takeException(), c.exception);
    // The failing cases must not reach substr, which throws for an offset past the end, such as
    // INT_MAX or -1 converted to size_t.
    const int32_t expected = bad ? 0
                                 : tableWidth(std::string("ABCDE").substr(static_cast<size_t>(c.offset),
                                                                          static_cast<size_t>(c.length)));
    EXPECT_EQ(w1, expected);
    EXPECT_EQ(w2, expected);
    EXPECT_EQ(w3, expected);
  }
}

TEST_F(Text, NullTextsRaiseNullPointerAndMeasureZero) {
  // A typed variable, so that the calls receive a null object reference and not a bare nullptr.
  HObject *none = nullptr;
  vm::call(g_, "drawString", "(Ljava/lang/String;II)V", none, 5, 40);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  EXPECT_EQ(vm::call(g_, "drawStringWidth", "(Ljava/lang/String;II)I", none, 5, 40).as_int(), 0);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  // Offset 0 and length 0 would be a valid range of any array, so the exception can come only from
  // the null itself.
  EXPECT_EQ(vm::call(g_, "drawCharsWidth", "([CIIII)I", none, 0, 0, 5, 40).as_int(), 0);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  EXPECT_EQ(vm::call(g_, "drawBytesWidth", "([BIIII)I", none, 0, 0, 5, 40).as_int(), 0);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  EXPECT_EQ(vm::call(metrics_, "stringWidth", "(Ljava/lang/String;)I", none).as_int(), 0);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  EXPECT_EQ(vm::call(metrics_, "charsWidth", "([CII)I", none, 0, 0).as_int(), 0);
  EXPECT_EQ(takeException(), "java/lang/NullPointerException");
  // Counted once at the end, since nothing clears the canvas between the calls: a pel drawn by any
  // of them would still show.
  EXPECT_EQ(canvas_->countOf(kRed), 0u);
}

// canvas_->graphics() comes with a font already set, so this graphics is constructed directly on
// the peer and given only a colour.
TEST_F(Text, WithoutAFontNothingIsDrawnOrMeasured) {
  HObject *bare =
      vm::construct("velk/awt/oryn/OrynGraphics", "(Lvelk/awt/oryn/MComponentPeer;)V", canvas_->peer());
  vm::call(bare, "setColor", "(Ljava/awt/Color;)V", newColor(kRed));
  EXPECT_EQ(
      vm::call(bare, "drawStringWidth", "(Ljava/lang/String;II)I", vm::make_string("Hi"), 5, 40).as_int(), 0);
  // Unlike a null text, a missing font raises nothing: the call just returns 0.
  EXPECT_EQ(takeException(), "");
  EXPECT_EQ(canvas_->countOf(kRed), 0u);
  vm::call(bare, "dispose", "()V");
}

TEST_F(Text, StringsAreMeasuredByTheBytesTheyAreDrawnWith) {
  EXPECT_EQ(stringWidth(""), 0);
  // Twice the single width means that no adjustment is made between neighbouring characters.
  EXPECT_EQ(stringWidth("AA"),
            2 * vm::call(metrics_, "charWidth", "(C)I", static_cast<uint16_t>('A')).as_int());
  // A character outside ASCII is measured as drawn, by its Java byte.
  const std::string accented = "caf\xE9";
  HObject *s = vm::make_string(accented);
  // The last character is the single byte 0xE9, so both calls must add its table entry and not
  // those of a longer encoding.
  EXPECT_EQ(vm::call(metrics_, "stringWidth", "(Ljava/lang/String;)I", s).as_int(), tableWidth(accented));
  EXPECT_EQ(vm::call(g_, "drawStringWidth", "(Ljava/lang/String;II)I", s, 5, 40).as_int(),
            tableWidth(accented));
}

}  // namespace
}  // namespace graphics_test
