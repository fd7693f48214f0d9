// Lists as a program and a person use them: selections by mouse, keys and
// program reported per item in index order, double clicks and Enter as
// ACTION_EVENT, deleting, switching the mode, scrolling.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls_fixture.hpp"
#include "kovaw_test/device_input.hpp"

namespace awt_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test builds a fresh list through list(), drives it by device input, program calls or keys,
// lets the work finish with settle(), and then compares the shared log with what the list and its
// control window hold. Because list() clears the log last, a test sees only events it caused
// itself. The fixed row height set there is what itemPoint() relies on to turn an index into a
// screen point.
constexpr LONG kRow = 20;

class ListTest : public ControlsTest {
 protected:
  // Items are one letter each and start over after z, so index 4 reads "e" and index 26 reads "a"
  // again. The row height goes to the window, so it can be sent only after place().
  awt::List &list(awt::List::Selection mode, int items = 6) {
    list_ = awt::List(4, mode);
    for (int i = 0; i < items; ++i) list_.add(std::string(1, static_cast<char>('a' + i % 26)));
    list_.on_event(logging("list"));
    place(list_, {20, 20, 200, 124});
    WinSendMsg(windowOf(list_), LM_SETITEMHEIGHT, MPFROMLONG(kRow), MPVOID);
    settle();
    log().clear();
    return list_;
  }
  // A point of item i, as the list box shows it now.
  POINTL itemPoint(int i) {
    // The current top index is asked for each time, so clicks still land after scrolling: with 11
    // on top, item 12 lies at y = 1 + 20 + 10 = 31. An item above the top gives a point outside
    // the list.
    const LONG top = LONGFROMMR(WinSendMsg(windowOf(list_), LM_QUERYTOPINDEX, MPVOID, MPVOID));
    return kovaw_test::screenOfJavaPoint(windowOf(list_), 30, 1 + (i - top) * kRow + kRow / 2);
  }
  void clickItem(int i) {
    kovaw_test::moveTo(itemPoint(i));
    click();
    // Keeps this click apart from the next one; two clicks without a pause between them make a
    // double click.
    pause();
    settle();
  }
  // Reads the text from the window itself, so a test can compare it with what the awt::List says.
  std::string controlItem(int i) {
    char text[32] = {};
    WinSendMsg(windowOf(list_), LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
    return text;
  }
  awt::List list_;
};

TEST_F(ListTest, ASingleSelectionMovesWithTheClicksLosingItemFirst) {
  list(awt::List::Selection::Single);
  clickItem(2);
  clickItem(4);
  EXPECT_THAT(log().lines(),
              ElementsAre("list: LIST_SELECT arg=2", "list: LIST_DESELECT arg=2", "list: LIST_SELECT arg=4"));
  EXPECT_EQ(list_.selected_index(), 4);
  EXPECT_FALSE(list_.selected(2));
}

TEST_F(ListTest, AMultipleSelectionTogglesOneItemPerClick) {
  list(awt::List::Selection::Multiple);
  clickItem(3);
  clickItem(1);
  clickItem(3);
  EXPECT_THAT(log().lines(),
              ElementsAre("list: LIST_SELECT arg=3", "list: LIST_SELECT arg=1", "list: LIST_DESELECT arg=3"));
  EXPECT_THAT(list_.selected_indexes(), ElementsAre(1));
}

TEST_F(ListTest, ADoubleClickIsAnActionWithTheItemsText) {
  list(awt::List::Selection::Single);
  // Selects the item first; the pause at its end keeps this click out of the double click, so just
  // one action is expected.
  clickItem(4);
  kovaw_test::moveTo(itemPoint(4));
  click();
  click();
  pause();
  settle();
  EXPECT_THAT(log().matching("list: ACTION"), ElementsAre("list: ACTION_EVENT arg=\"e\""));
}

TEST_F(ListTest, KeysMoveTheSelectionAndEnterActs) {
  list(awt::List::Selection::Single);
  clickItem(1);
  key(0x50, VK_DOWN);
  key(qn::input::kScanEnter, VK_NEWLINE);
  // Selections are gathered first and actions appended, so the order between the two kinds isn't
  // checked.
  std::vector<std::string> seen = log().matching("list: LIST");
  for (const std::string &line : log().matching("list: ACTION")) seen.push_back(line);
  EXPECT_THAT(seen, ElementsAre("list: LIST_SELECT arg=1", "list: LIST_DESELECT arg=1",
                                "list: LIST_SELECT arg=2", "list: ACTION_EVENT arg=\"c\""));
}

TEST_F(ListTest, TheProgramsSelectionIsReportedLikeTheUsers) {
  list(awt::List::Selection::Single);
  list_.select(0);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("list: LIST_SELECT arg=0"));
  EXPECT_TRUE(list_.selected(0));
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(windowOf(list_), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)) ==
              0);
}

TEST_F(ListTest, DeletingARangeLeavesTheOthersInOrder) {
  list(awt::List::Selection::Single);
  // Both ends are included: c, d and e go, and f moves from index 5 to 2.
  list_.remove(2, 4);
  settle();
  ASSERT_EQ(list_.count(), 3);
  EXPECT_EQ(list_.item(2), "f");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(windowOf(list_), LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 3);
  EXPECT_EQ(controlItem(0), "a");
  EXPECT_EQ(controlItem(1), "b");
  EXPECT_EQ(controlItem(2), "f");
}

TEST_F(ListTest, LeavingMultipleSelectionDeselectsEveryItem) {
  list(awt::List::Selection::Multiple);
  clickItem(1);
  clickItem(3);
  log().clear();
  list_.set_multiple(false);
  settle();
  // From the last item down, each deselection reported as it happens.
  EXPECT_THAT(log().lines(), ElementsAre("list: LIST_DESELECT arg=3", "list: LIST_DESELECT arg=1"));
  EXPECT_THAT(list_.selected_indexes(), IsEmpty());
  // Two clicks now leave only the second item selected, which shows that single selection is in
  // force.
  clickItem(0);
  clickItem(2);
  EXPECT_THAT(list_.selected_indexes(), ElementsAre(2));
}

TEST_F(ListTest, MakeVisibleAndTheScrollBarScroll) {
  // Thirty rows of 20 pels overflow the list's height of 124, so item 10 can become the top row.
  list(awt::List::Selection::Single, 30);
  list_.make_visible(10);
  settle();
  const HWND hwnd = windowOf(list_);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYTOPINDEX, MPVOID, MPVOID)), 10);
  // The lower arrow of the list's own scroll bar, at its bottom right.
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
  // Window coordinates count up from the bottom left, so y = 8 is near the lower edge.
  kovaw_test::moveTo(kovaw_test::screenOf(hwnd, POINTL{swp.cx - 8, 8}));
  click();
  pause();
  settle();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYTOPINDEX, MPVOID, MPVOID)), 11);
  clickItem(12);
  EXPECT_THAT(log().lines(), ElementsAre("list: LIST_SELECT arg=12"));
}

TEST_F(ListTest, BadIndexesAreRefusedOrIgnored) {
  list(awt::List::Selection::Single, 0);
  list_.select(0);  // an empty list: nothing to select
  list_.select(-1);
  list_.make_visible(5);
  settle();
  EXPECT_THAT(log().lines(), IsEmpty());
  EXPECT_EQ(list_.selected_index(), -1);
  // Called on the Java object directly to see the exception itself; it is cleared before the next
  // call so that the second check can't pass on the first one's exception.
  vm::call(list_.handle(), "getItem", "(I)Ljava/lang/String;", 5);
  ASSERT_TRUE(vm::exception_pending());
  vm::clear_exception();
  vm::call(list_.handle(), "addItem", "(Ljava/lang/String;)V", static_cast<HObject *>(nullptr));
  ASSERT_TRUE(vm::exception_pending());
  vm::clear_exception();
  list_.add("x", 99);  // past the end: appended
  list_.add("w", -5);
  EXPECT_EQ(list_.count(), 2);
  EXPECT_EQ(list_.item(1), "w");
  list_.remove(1, 0);  // end before start: nothing
  EXPECT_EQ(list_.count(), 2);
}

}  // namespace
}  // namespace awt_test
