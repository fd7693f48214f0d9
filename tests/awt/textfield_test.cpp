// Text fields as a program and a person use them: typing with the editing
// keys, Enter as ACTION_EVENT, the selection, the text limit, and echo mode,
// which re-creates the control with everything carried over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls_fixture.hpp"
#include "kovaw_test/device_input.hpp"

namespace awt_test {
namespace {

using ::testing::ElementsAre;

// Drives one single-line field with clicks and keys and checks its text, its selection, the logged
// events and, for echo mode, the window underneath. field() replaces the field_ member, hooks its
// action event to the log under the name "field" and places it; focus() and windowOf(field_) need
// that done first. settle() stands between input and the checks that depend on queued events being
// handled.
class TextFieldTest : public ControlsTest {
 protected:
  awt::TextField &field(std::string_view text = {}) {
    field_ = awt::TextField(text, 20);
    field_.on_action(logging("field"));
    place(field_, {20, 20, 300, 30});
    return field_;
  }
  // The click lands near the right edge, beyond the short texts used here, so the cursor ends up
  // behind the last character.
  void focus() { clickAt(field_, 290, 15); }
  awt::TextField field_;
};

TEST_F(TextFieldTest, TypedTextArrivesAsKeysAndInTheField) {
  field();
  // Logged under a name of its own, so matching("keys") is not mixed with the action lines.
  field_.on_key_down(logging("keys"));
  focus();
  type("hi");
  settle();
  EXPECT_EQ(field_.text(), "hi");
  EXPECT_THAT(log().matching("keys"),
              ElementsAre("keys: KEY_PRESS key=104 ('h') mods=0", "keys: KEY_PRESS key=105 ('i') mods=0"));
}

TEST_F(TextFieldTest, EnterPostsOneActionWithTheTextPerPress) {
  field("hello");
  focus();
  type("\n");
  type("\n");
  settle();
  // Two presses give two events, each with the whole text, and no line end enters the field.
  EXPECT_THAT(log().matching("field"),
              ElementsAre("field: ACTION_EVENT arg=\"hello\"", "field: ACTION_EVENT arg=\"hello\""));
  EXPECT_EQ(field_.text(), "hello");
}

TEST_F(TextFieldTest, TheEditingKeysEditAtTheCursor) {
  field();
  focus();
  type("abcd");
  // Two steps left take the cursor from 4 to 2, between b and c, so Backspace removes the b.
  key(0x4B, VK_LEFT);
  key(0x4B, VK_LEFT);
  key(0x0E, VK_BACKSPACE);  // the b
  EXPECT_EQ(field_.text(), "acd");
  key(qn::input::kScanHome, VK_HOME);
  key(qn::input::kScanDelete, VK_DELETE);  // the a
  EXPECT_EQ(field_.text(), "cd");
  key(0x4F, VK_END, qn::input::Modifiers::Shift);  // selects cd
  EXPECT_EQ(field_.selected_text(), "cd");
  // A typed character replaces the selection, here the whole text.
  type("X");
  settle();
  EXPECT_EQ(field_.text(), "X");
  key(qn::input::kScanHome, VK_HOME);
  key(0x52, VK_INSERT);  // overtype
  // The Y overwrites the X and the Z is added behind it; inserting would have given "YZX".
  type("YZ");
  settle();
  EXPECT_EQ(field_.text(), "YZ");
}

TEST_F(TextFieldTest, TheSelectionIsReadBackAndClampedIntoTheText) {
  field("abcdefgh");
  field_.select(2, 5);
  EXPECT_EQ(field_.selection_start(), 2);
  EXPECT_EQ(field_.selection_end(), 5);
  EXPECT_EQ(field_.selected_text(), "cde");
  // Both ends are brought into the text: -3 becomes 0 and 99 becomes 8, its length.
  field_.select(-3, 99);
  EXPECT_EQ(field_.selection_start(), 0);
  EXPECT_EQ(field_.selection_end(), 8);
  // The end is raised to the start, which leaves an empty selection at 6 and not the range from 2
  // to 6.
  field_.select(6, 2);  // end before start
  EXPECT_EQ(field_.selection_start(), 6);
  EXPECT_EQ(field_.selection_end(), 6);
}

TEST_F(TextFieldTest, EmptyTextAndAFullFieldReadBackWhole) {
  field("x");
  field_.set_text("");
  EXPECT_EQ(field_.text(), "");
  const std::string full(256, 'f');
  field_.set_text(full);
  EXPECT_EQ(field_.text(), full);
  std::string longer(300, 'g');
  // Index 255 is the last place within the limit of 256. The different letter there shows that the
  // last character that fits is neither dropped nor overwritten.
  longer[255] = 'e';
  field_.set_text(longer);  // the limit applies; what fits is intact
  EXPECT_EQ(field_.text(), longer.substr(0, 256));
}

TEST_F(TextFieldTest, ANullTextIsRefused) {
  field("keep");
  vm::call(field_.handle(), "setText", "(Ljava/lang/String;)V", static_cast<HObject *>(nullptr));
  EXPECT_TRUE(vm::exception_pending());
  vm::clear_exception();
  EXPECT_EQ(field_.text(), "keep");
}

TEST_F(TextFieldTest, AReadOnlyFieldTakesNoTyping) {
  field("fixed");
  field_.set_editable(false);
  focus();
  type("zz");
  key(0x0E, VK_BACKSPACE);
  EXPECT_EQ(field_.text(), "fixed");
  // Typing works again without another click, so the field kept the focus while it was read-only.
  field_.set_editable(true);
  type("!");
  settle();
  EXPECT_EQ(field_.text(), "fixed!");
}

TEST_F(TextFieldTest, EchoModeMakesANewMaskedFieldWithEverythingCarriedOver) {
  field("hello");
  // Set before the switch, so that the new window can be checked for a colour it was not given
  // directly by the test.
  field_.set_background(awt::Color::red);
  settle();
  const HWND before = windowOf(field_);
  SWP old{};
  ASSERT_TRUE(WinQueryWindowPos(before, &old));
  field_.set_echo_char(u'*');
  settle();
  const HWND after = windowOf(field_);
  ASSERT_NE(after, NULLHANDLE);
  // A different handle shows that the control was re-created and not merely restyled.
  EXPECT_NE(after, before);
  EXPECT_NE(WinQueryWindowULong(after, QWL_STYLE) & ES_UNREADABLE, 0u);
  EXPECT_EQ(field_.text(), "hello");
  BYTE bgr[4] = {};
  ULONG found = 0;
  // QPF_NOINHERIT leaves out colours of the owner, so the red must be set on this window itself.
  // The bytes come as blue, green, red, which puts red at index 2.
  EXPECT_EQ(WinQueryPresParam(after, PP_BACKGROUNDCOLOR, 0, &found, 3, bgr, QPF_NOINHERIT), 3u);
  EXPECT_EQ(bgr[2], 0xFF);
  SWP now{};
  ASSERT_TRUE(WinQueryWindowPos(after, &now));
  EXPECT_EQ(now.x, old.x);
  EXPECT_EQ(now.y, old.y);
  EXPECT_EQ(now.cx, old.cx);
  EXPECT_EQ(now.cy, old.cy);
  EXPECT_TRUE(WinIsWindowVisible(after));
  focus();
  key(0x4F, VK_END);
  type("!");
  settle();
  EXPECT_EQ(field_.text(), "hello!");  // still editable

  field_.set_echo_char(u'\u0100');  // no low byte: readable again
  settle();
  // The window is looked up again, because a change of echo mode can replace it and leave an older
  // handle stale.
  EXPECT_EQ(WinQueryWindowULong(windowOf(field_), QWL_STYLE) & ES_UNREADABLE, 0u);
  EXPECT_EQ(field_.text(), "hello!");
}

TEST_F(TextFieldTest, TheMousePlacesTheCursorAndDragsASelection) {
  field("abcdef");
  // The drag runs from the left edge to well past the last letter, so it covers all six
  // characters.
  kovaw_test::drag(kovaw_test::screenOfJavaPoint(windowOf(field_), 1, 15),
                   kovaw_test::screenOfJavaPoint(windowOf(field_), 280, 15));
  settle();
  EXPECT_EQ(field_.selection_start(), 0);
  EXPECT_EQ(field_.selection_end(), 6);
}

}  // namespace
}  // namespace awt_test
