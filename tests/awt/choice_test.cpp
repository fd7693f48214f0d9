// Choices as a program and a person use them: picking from the open list
// reports only changes made by the user, the combo box grows while its list
// is open and shrinks back on the timer, keys open it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls_fixture.hpp"
#include "kovaw_test/device_input.hpp"

namespace awt_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ChoiceTest : public ControlsTest {
 protected:
  awt::Choice &choice(int items, awt::Rect r = {20, 20, 150, 30}) {
    for (int i = 0; i < items; ++i) choice_.add(std::string(1, static_cast<char>('a' + i)));
    choice_.on_action(logging("choice"));
    place(choice_, r);
    return choice_;
  }
  HWND combo() { return windowOf(choice_); }
  HWND child(ULONG id) { return WinWindowFromID(combo(), id); }
  SWP pos(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }
  void open() {
    const SWP entry = pos(child(CBID_EDIT));
    kovaw_test::moveTo(kovaw_test::screenOf(child(CBID_EDIT), POINTL{entry.cx / 2, entry.cy / 2}));
    click();
    pause();
    settle();
  }
  // Opens the list and picks item i, then lets the timer shrink the box.
  void pick(int i) {
    const LONG item = pos(child(CBID_LIST)).cy;
    open();
    kovaw_test::moveTo(kovaw_test::screenOfJavaPoint(child(CBID_LIST), 20, 1 + i * item + item / 2));
    click();
    pause();
    qn::clock::advance(100);
    settle();
  }
  awt::Choice choice_;
};

TEST_F(ChoiceTest, OnlyTheUsersChangesAreReported) {
  choice(3);
  EXPECT_EQ(choice_.selected_index(), 0);
  pick(1);
  pick(1);
  pick(2);
  EXPECT_THAT(log().lines(), ElementsAre("choice: ACTION_EVENT arg=\"b\"", "choice: ACTION_EVENT arg=\"c\""));
  EXPECT_EQ(choice_.selected_index(), 2);
  EXPECT_EQ(choice_.selected_item(), "c");
}

TEST_F(ChoiceTest, TheProgramsSelectIsNotReportedNorTheUsersRepeatOfIt) {
  choice(3);
  choice_.select(2);
  settle();
  pick(2);
  EXPECT_THAT(log().lines(), IsEmpty());
  EXPECT_EQ(choice_.selected_index(), 2);
}

TEST_F(ChoiceTest, TheBoxGrowsDownWhileOpenAndShrinksBackOnTheTimer) {
  choice(5);
  const SWP closed = pos(combo());
  const LONG item = pos(child(CBID_LIST)).cy;
  ASSERT_GT(item, 0);
  open();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(combo(), CBM_ISLISTSHOWING, MPVOID, MPVOID)), TRUE);
  const SWP opened = pos(combo());
  EXPECT_EQ(opened.cy, item * 5 + closed.cy);
  EXPECT_EQ(opened.y + opened.cy, closed.y + closed.cy);  // the top edge stays
  // A click elsewhere closes the list; within 100 ms the box is as before.
  moveTo(panel_, 500, 400);
  click();
  pause();
  qn::clock::advance(100);
  settle();
  const SWP back = pos(combo());
  EXPECT_EQ(back.cy, closed.cy);
  EXPECT_EQ(back.y, closed.y);
  EXPECT_THAT(log().lines(), IsEmpty());
}

TEST_F(ChoiceTest, AltDownOpensAndUpDownChoose) {
  choice(3);
  open();  // the focus, and open
  moveTo(panel_, 500, 400);
  click();
  pause();
  qn::clock::advance(100);
  settle();
  qn::input::press_key(0x50, 0, VK_DOWN, qn::input::Modifiers::Alt);
  settle();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(combo(), CBM_ISLISTSHOWING, MPVOID, MPVOID)), TRUE);
  qn::input::press_key(qn::input::kScanEnter, 0, VK_NEWLINE);
  qn::clock::advance(100);
  settle();
  qn::input::press_key(0x50, 0, VK_DOWN);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("choice: ACTION_EVENT arg=\"b\""));
}

TEST_F(ChoiceTest, BadItemsAndPositionsAreRefused) {
  choice(2);
  vm::call(choice_.handle(), "addItem", "(Ljava/lang/String;)V", static_cast<HObject *>(nullptr));
  EXPECT_TRUE(vm::exception_pending());
  vm::clear_exception();
  vm::call(choice_.handle(), "select", "(I)V", 7);
  EXPECT_TRUE(vm::exception_pending());
  vm::clear_exception();
  EXPECT_EQ(choice_.count(), 2);
  EXPECT_EQ(choice_.selected_index(), 0);
  choice_.remove(0);
  settle();
  EXPECT_EQ(choice_.count(), 1);
  EXPECT_EQ(choice_.item(0), "b");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(combo(), LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 1);
}

}  // namespace
}  // namespace awt_test
