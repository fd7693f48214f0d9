// Text areas as a program and a person use them: line ends, inserting and
// replacing, the selection either way round, colours, typing, texts far
// beyond one transfer, a reader and a writer at once, and repainting only
// the line that changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "controls_fixture.hpp"
#include "kovaw_test/device_input.hpp"
#include "kovaw_test/subclass.hpp"

namespace awt_test {
namespace {

// Drives one text area through its own methods, through messages sent straight to its window, and
// through clicks and keys, then compares the text, the selection or the painted height with what
// was expected. Tests begin with area(), which replaces the area_ member with a fresh one and
// places it at 300 by 200; windowOf(area_) and focusAt() come after that. The text and the
// selection are read back through area_ itself, while controlLength() asks the control.
class TextAreaTest : public ControlsTest {
 protected:
  awt::TextArea &area(std::string_view text = {}) {
    area_ = awt::TextArea(text, 8, 30);
    place(area_, {20, 20, 300, 200});
    return area_;
  }
  void focusAt(int x, int y) { clickAt(area_, x, y); }
  // The range from 0 to -1 runs to the end of the text. The count comes from the control rather
  // than from text(), so a line end that only text() had converted would still show here.
  LONG controlLength() {
    return LONGFROMMR(WinSendMsg(windowOf(area_), MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)));
  }
  awt::TextArea area_;
};

TEST_F(TextAreaTest, ACrLfPairBecomesOneLineEndAndALoneCrStays) {
  area();
  area_.set_text("a\r\nb");
  // Four characters go in and the control counts three, so the pair is stored as one line end.
  EXPECT_EQ(controlLength(), 3);
  EXPECT_EQ(area_.text(), "a\nb");
  area_.set_text("a\rb");
  EXPECT_EQ(area_.text(), "a\rb");
  area_.set_text("");
  EXPECT_EQ(area_.text(), "");
  EXPECT_EQ(controlLength(), 0);
}

TEST_F(TextAreaTest, InsertAndReplaceWorkAtTheirPositions) {
  area("ac");
  area_.insert("b", 1);
  EXPECT_EQ(area_.text(), "abc");
  area_.replace("X", 1, 2);
  EXPECT_EQ(area_.text(), "aXc");
  area_.insert("!", 1000);  // past the end: at the end
  // The text is now "aXc!". The start of -4 counts as 0 and the range is empty, so "<" goes in
  // front and nothing is removed.
  area_.replace("<", -4, 0);
  // The text "<aXc!" has 5 characters, so the start of 99 becomes 5, and the end of 3 lies before
  // it.
  area_.replace(">", 99, 3);  // an end before its start: an insertion at the start
  EXPECT_EQ(area_.text(), "<aXc!>");
  area_.append("\nmore");
  EXPECT_EQ(area_.text(), "<aXc!>\nmore");
}

TEST_F(TextAreaTest, NullTextIsRefusedAndTheTextKept) {
  area("keep");
  // The Java methods are called by name and signature with a null reference as the text. Each
  // exception is cleared before the next call, since otherwise a leftover one would satisfy the
  // next check.
  for (const auto &[method, sig] : {std::pair{"setText", "(Ljava/lang/String;)V"}}) {
    vm::call(area_.handle(), method, sig, static_cast<HObject *>(nullptr));
    EXPECT_TRUE(vm::exception_pending());
    vm::clear_exception();
  }
  vm::call(area_.handle(), "insertText", "(Ljava/lang/String;I)V", static_cast<HObject *>(nullptr), 0);
  EXPECT_TRUE(vm::exception_pending());
  vm::clear_exception();
  vm::call(area_.handle(), "replaceText", "(Ljava/lang/String;II)V", static_cast<HObject *>(nullptr), 0, 1);
  EXPECT_TRUE(vm::exception_pending());
  vm::clear_exception();
  EXPECT_EQ(area_.text(), "keep");
}

TEST_F(TextAreaTest, TheSelectionIsReadAsAnchorAndCursor) {
  area("abcdefgh");
  area_.select(2, 5);
  EXPECT_EQ(area_.selection_start(), 2);
  EXPECT_EQ(area_.selection_end(), 5);
  // Right to left with the keys: the start comes after the end.
  focusAt(290, 190);  // the end of the text
  key(0x4B, VK_LEFT, qn::input::Modifiers::Shift);
  key(0x4B, VK_LEFT, qn::input::Modifiers::Shift);
  // The anchor stays at 8, where the click put it, and two steps left take the cursor to 6.
  EXPECT_EQ(area_.selection_start(), 8);
  EXPECT_EQ(area_.selection_end(), 6);
  // A reshape keeps it.
  area_.reshape({20, 20, 320, 210});
  settle();
  EXPECT_EQ(area_.selection_start(), 8);
  EXPECT_EQ(area_.selection_end(), 6);
}

TEST_F(TextAreaTest, ABackgroundColourLosesItsTopByte) {
  area();
  const HWND hwnd = windowOf(area_);
  // The colour goes in by message with its top byte set to 0xFF, and the query gives back only the
  // lower three bytes.
  WinSendMsg(hwnd, MLM_SETBACKCOLOR, MPFROMLONG(static_cast<LONG>(0xFF112233u)), MPVOID);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, MLM_QUERYBACKCOLOR, MPVOID, MPVOID)), 0x112233);
}

TEST_F(TextAreaTest, TypingWithTheEditingKeys) {
  area();
  focusAt(100, 100);
  type("hello\nworld");
  settle();
  EXPECT_EQ(area_.text(), "hello\nworld");
  // Up and End lead to the end of "hello", where the "!" goes in. Ctrl+Home then leads to the
  // start of the whole text, so Delete takes the h.
  key(0x48, VK_UP);
  key(0x4F, VK_END);
  type("!");
  key(qn::input::kScanHome, VK_HOME, qn::input::Modifiers::Ctrl);
  key(qn::input::kScanDelete, VK_DELETE);
  settle();
  EXPECT_EQ(area_.text(), "ello!\nworld");
  key(0x4F, VK_END, qn::input::Modifiers::Ctrl);
  key(0x0E, VK_BACKSPACE);
  EXPECT_EQ(area_.text(), "ello!\nworl");
  area_.set_editable(false);
  type("zz");
  settle();
  EXPECT_EQ(area_.text(), "ello!\nworl");
}

TEST_F(TextAreaTest, AMegabyteRoundTripIsByteExact) {
  area();
  std::string big;
  big.reserve(1 << 20);
  // The running number and the changing line length make a lost, repeated or shifted piece show up
  // in the comparison. The loop may overshoot, so the text is cut to exactly 1 << 20 bytes
  // afterwards.
  for (size_t i = 0; big.size() < (1u << 20); ++i) {
    big += "line " + std::to_string(i) + " ";
    big += std::string(i % 70, static_cast<char>('a' + i % 26));
    big += '\n';
  }
  big.resize(1 << 20);
  area_.set_text(big);
  EXPECT_EQ(controlLength(), 1 << 20);
  const std::string back = area_.text();
  ASSERT_EQ(back.size(), big.size());
  // Compared as a bool, so a mismatch does not print two strings of a megabyte each.
  EXPECT_TRUE(back == big);
  area_.insert(big.substr(0, 70000), 5);  // one insertion longer than a transfer
  EXPECT_EQ(area_.text().substr(5, 70000), big.substr(0, 70000));
}

TEST_F(TextAreaTest, AReaderSeesWholeAppendsWhileAWriterAppends) {
  area();
  const std::string line = "0123456789\n";
  std::atomic<bool> done{false};
  const vm::Thread writer = vm::Thread::start("writer", [&] {
    // After i insertions the text has i lines of 11 characters, so position i * 11 is its end and
    // each insertion is an append.
    for (int i = 0; i < 200; ++i) area_.insert(line, i * static_cast<int>(line.size()));
    done = true;
  });
  int reads = 0;
  while (!done) {
    const std::string seen = area_.text();
    // A read that caught half an append would leave a length that is no multiple of 11. An empty
    // text, before the first append, passes.
    ASSERT_EQ(seen.size() % line.size(), 0u);
    for (size_t at = 0; at < seen.size(); at += line.size())
      ASSERT_EQ(seen.compare(at, line.size(), line), 0);
    ++reads;
  }
  ASSERT_TRUE(writer.wait_until_finished(std::chrono::seconds(30)));
  EXPECT_EQ(area_.text().size(), 200 * line.size());
  // Without a single read the loop above would have checked nothing.
  EXPECT_GT(reads, 0);
}

TEST_F(TextAreaTest, TypingRepaintsOnlyTheLineThatChanged) {
  area("one\ntwo\nthree\nfour\nfive");
  const HWND hwnd = windowOf(area_);
  // Static, so the lambda can use it without capturing anything.
  static std::atomic<LONG> paintedHeight{0};
  kovaw_test::subclassWith(hwnd, [](PFNWP previous, HWND w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
      RECTL r{};
      // The rectangle is queried before the previous procedure runs, because painting validates
      // the update region. The tallest one seen is kept.
      if (WinQueryUpdateRect(w, &r)) paintedHeight = std::max<LONG>(paintedHeight, r.yTop - r.yBottom);
    }
    return previous(w, msg, mp1, mp2);
  });
  focusAt(60, 30);  // the second line
  // Reset after the click, so that paints already seen do not count as caused by typing.
  paintedHeight = 0;
  type("x");
  settle();
  EXPECT_GT(paintedHeight.load(), 0);
  EXPECT_LT(paintedHeight.load(), 40);  // one line, not the 200 pels of the area
  EXPECT_EQ(area_.text().find('x') > 3, true);
}

}  // namespace
}  // namespace awt_test
