// Menus as a program and a person see them: a menu bar on a frame, opened
// with the mouse and with F10 and the arrows; plain, checkbox, disabled and
// cascaded items chosen, each one ACTION_EVENT with its label at the frame;
// the help menu kept at the right; and bad use: items added to a disposed
// menu, a bar replaced or a frame disposed while a pull-down is open, and
// ten thousand items.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "awt_support.hpp"
#include "kovai/vm.hpp"
#include "kovaw_test/device_input.hpp"
#include "menu_support.hpp"
#include "qn/qn.h"
#include "qn/qn_test.h"
#include "velk/awt_frame.h"
#include "velk/awt_memory.h"
#include "velk/awt_menu.h"
#include "velk/awt_records.h"

namespace awt_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

template <class M>
void choose(const M &m) {
  ASSERT_TRUE(pointAt(m));
  click();
  settle();
}

bool shown(const awt::Menu &m) {
  const MenuData *md = recordOf<MenuData>(m);
  return md != nullptr && md->hwndSubMenu != NULLHANDLE && WinIsWindowVisible(md->hwndSubMenu);
}

std::vector<std::string> barLabels(HWND bar) {
  std::vector<std::string> out;
  const LONG n = LONGFROMMR(WinSendMsg(bar, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (LONG i = 0; i < n; ++i) {
    const USHORT id = SHORT1FROMMR(WinSendMsg(bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
    char text[64] = {};
    WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
    out.emplace_back(text);
  }
  return out;
}

void key(UCHAR scan, USHORT vk) {
  qn::input::press_key(scan, 0, vk);
  settle();
}
void down() { key(0x50, VK_DOWN); }
void right() { key(0x4D, VK_RIGHT); }
void enter() {
  qn::input::press_key(qn::input::kScanEnter, '\r', VK_NEWLINE);
  settle();
}
void f10() {
  qn::input::press_function_key(10);
  settle();
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(up());
    qn::input::mouse_move(0, 0);
    pause();
    frame = std::make_unique<awt::Frame>("Menus");
    frame->set_layout(awt::FlowLayout{});
    frame->reshape({100, 80, 420, 300});
    frame->on_action([](awt::Event &e) {
      log().add("action '" + e.string_arg() + "'");
      return true;
    });
    ASSERT_TRUE(bar.add(file));
    ASSERT_TRUE(file.add(open));
    ASSERT_TRUE(file.add(bold));
    ASSERT_TRUE(file.add(grey));
    grey.set_enabled(false);
    file.add_separator();
    ASSERT_TRUE(file.add(more));
    ASSERT_TRUE(more.add(deep));
    ASSERT_TRUE(bar.add(edit));
    bar.set_help_menu(help);
    ASSERT_TRUE(bar.add(view));
    frame->set_menu_bar(&bar);
    const awt::Status s = frame->show();
    ASSERT_TRUE(s) << s.error;
    settle();
    log().clear();
  }
  void TearDown() override {
    if (frame) frame->dispose();
    qn::input::mouse_move(0, 0);
    pause();
    settle();
    log().clear();
  }
  HWND barWindow() const { return recordOf<MenuBarData>(bar) ? recordOf<MenuBarData>(bar)->cd.hwnd : 0; }

  std::unique_ptr<awt::Frame> frame;
  awt::MenuBar bar;
  awt::Menu file{"File"}, more{"More"}, edit{"Edit"}, help{"Help"}, view{"View"};
  awt::MenuItem open{"Open"}, grey{"Grey"}, deep{"Deep"};
  awt::CheckboxMenuItem bold{"Bold"};
};

TEST_F(MenuTest, TheBarShowsBelowTheTitleWithTheHelpMenuLastAndTheInsetsGrow) {
  const HWND hwnd = barWindow();
  ASSERT_NE(hwnd, 0u);
  EXPECT_TRUE(WinIsWindowVisible(hwnd));
  EXPECT_THAT(barLabels(hwnd), ElementsAre("File", "Edit", "View", "Help"));
  const awt::Insets in = frame->insets();
  EXPECT_GE(in.top, 20 + WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
  // Ids: menus from 32, items from 32768.
  EXPECT_GE(entryOf(file).id, MENU_ID_FIRST);
  EXPECT_LT(entryOf(file).id, MENU_ID_END);
  EXPECT_GE(entryOf(open).id, MENUITEM_ID_FIRST);
}

// The bar's rectangle of a menu's entry, in the bar's coordinates.
RECTL entryRect(const awt::Menu &m) {
  const Entry e = entryOf(m);
  RECTL r{};
  WinSendMsg(e.holder, MM_QUERYITEMRECT, MPFROM2SHORT(e.id, FALSE), MPFROMP(&r));
  return r;
}

// Pels of a rectangle of a window (its coordinates) unlike the colour given.
int inkIn(HWND hwnd, RECTL r, uint32_t back) {
  WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
  int n = 0;
  for (LONG y = r.yBottom + 2; y < r.yTop - 1; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x) n += qn::test::screen_pixel(x, y) != back;
  return n;
}

TEST_F(MenuTest, TheHelpMenuIsDrawnAndChosenAtTheRightEndAndTheKeysKeepTheBarOrder) {
  const HWND hwnd = barWindow();
  SWP barPos{};
  WinQueryWindowPos(hwnd, &barPos);
  const RECTL v = entryRect(view), h = entryRect(help);
  EXPECT_EQ(h.xRight, barPos.cx);
  EXPECT_GT(h.xLeft, v.xRight + 100);
  POINTL gap = kovaw_test::screenOf(hwnd, POINTL{(v.xRight + h.xLeft) / 2, barPos.cy / 2});
  const uint32_t back = qn::test::screen_pixel(gap.x, gap.y);
  EXPECT_GT(inkIn(hwnd, h, back), 10);
  EXPECT_EQ(inkIn(hwnd, RECTL{v.xRight + 1, 0, h.xLeft - 1, barPos.cy}, back), 0);
  // Help has no items: a click at the right end chooses it.
  choose(help);
  EXPECT_THAT(log().lines(), ElementsAre("action 'Help'"));
  // F10 and Right: File, Edit, View, Help, then File again.
  f10();
  std::vector<USHORT> walked;
  for (int i = 0; i < 4; ++i) {
    right();
    walked.push_back(SHORT1FROMMR(WinSendMsg(hwnd, MM_QUERYSELITEMID, MPVOID, MPVOID)));
  }
  EXPECT_THAT(walked, ElementsAre(entryOf(edit).id, entryOf(view).id, entryOf(help).id, entryOf(file).id));
  key(0x01, VK_ESC);
  // A menu added later lands left of Help, which keeps the right end of a wider frame.
  awt::Menu tools("Tools");
  ASSERT_TRUE(bar.add(tools));
  frame->reshape({100, 80, 520, 300});
  settle();
  WinQueryWindowPos(hwnd, &barPos);
  EXPECT_THAT(barLabels(hwnd), ElementsAre("File", "Edit", "View", "Tools", "Help"));
  EXPECT_EQ(entryRect(help).xRight, barPos.cx);
  EXPECT_EQ(entryRect(help).xLeft - h.xLeft, 100);
  EXPECT_GT(inkIn(hwnd, entryRect(help), back), 10);
  EXPECT_EQ(inkIn(hwnd, RECTL{entryRect(tools).xRight + 1, 0, entryRect(help).xLeft - 1, barPos.cy}, back),
            0);
  choose(help);
  EXPECT_THAT(log().lines(), ElementsAre("action 'Help'", "action 'Help'"));
}

// Another help menu set on a bar on the screen takes the right end; the
// one before leaves the bar.
TEST_F(MenuTest, AHelpMenuSetWhileShownMovesToTheRightEnd) {
  bar.set_help_menu(edit);
  settle();
  const HWND hwnd = barWindow();
  SWP barPos{};
  WinQueryWindowPos(hwnd, &barPos);
  EXPECT_THAT(barLabels(hwnd), ElementsAre("File", "View", "Edit"));
  EXPECT_FALSE(help.has_peer());
  EXPECT_EQ(entryRect(edit).xRight, barPos.cx);
  EXPECT_LT(entryRect(view).xRight + 100, entryRect(edit).xLeft);
  choose(edit);
  EXPECT_THAT(log().lines(), ElementsAre("action 'Edit'"));
}

TEST_F(MenuTest, AClickOpensTheMenuAndAClickOnAnItemIsOneActionWithItsLabel) {
  choose(file);
  EXPECT_TRUE(shown(file));
  choose(open);
  EXPECT_FALSE(shown(file));
  EXPECT_THAT(log().lines(), ElementsAre("action 'Open'"));
  // A menu without items is chosen from the bar itself.
  choose(edit);
  EXPECT_THAT(log().lines(), ElementsAre("action 'Open'", "action 'Edit'"));
}

TEST_F(MenuTest, ACheckboxItemTakesTheStateItAsksForAndShowsTheMark) {
  const Entry e = entryOf(bold);
  choose(file);
  choose(bold);
  EXPECT_TRUE(bold.state());
  EXPECT_EQ(
      LONGFROMMR(WinSendMsg(e.holder, MM_QUERYITEMATTR, MPFROM2SHORT(e.id, FALSE), MPFROMSHORT(MIA_CHECKED))),
      MIA_CHECKED);
  choose(file);
  choose(bold);
  EXPECT_FALSE(bold.state());
  EXPECT_THAT(log().lines(), ElementsAre("action 'Bold'", "action 'Bold'"));
}

TEST_F(MenuTest, ADisabledItemChoosesNothingUntilEnabled) {
  choose(file);
  choose(grey);
  EXPECT_TRUE(shown(file));
  EXPECT_THAT(log().lines(), IsEmpty());
  qn::input::mouse_move(2, 2);
  click();
  settle();
  EXPECT_FALSE(shown(file));
  grey.set_enabled(true);
  choose(file);
  choose(grey);
  EXPECT_THAT(log().lines(), ElementsAre("action 'Grey'"));
}

TEST_F(MenuTest, ACascadedItemReportsExactlyOnce) {
  choose(file);
  ASSERT_TRUE(pointAt(more));
  settle();
  EXPECT_TRUE(shown(more));
  choose(deep);
  EXPECT_THAT(log().lines(), ElementsAre("action 'Deep'"));
  EXPECT_FALSE(shown(more));
  EXPECT_FALSE(shown(file));
}

// Every item of a cascade, and a cascaded menu without items, chosen by
// the mouse and by the keys: one action each, however deep.
TEST_F(MenuTest, EveryCascadedChoiceReportsExactlyOnceByMouseAndByKeys) {
  awt::Menu deeper("Deeper"), empty("Empty");
  awt::MenuItem bottom("Bottom");
  ASSERT_TRUE(more.add(deeper));
  ASSERT_TRUE(deeper.add(bottom));
  ASSERT_TRUE(file.add(empty));
  settle();
  choose(file);
  ASSERT_TRUE(pointAt(more));
  settle();
  ASSERT_TRUE(pointAt(deeper));
  settle();
  ASSERT_TRUE(shown(deeper));
  choose(bottom);
  choose(file);
  choose(empty);
  choose(file);
  ASSERT_TRUE(pointAt(more));
  settle();
  choose(deep);
  EXPECT_THAT(log().lines(), ElementsAre("action 'Bottom'", "action 'Empty'", "action 'Deep'"));
  log().clear();
  f10();
  down();
  for (int i = 0; i < 3; ++i) down();  // to More
  right();
  down();  // Deeper
  right();
  enter();  // Bottom
  f10();
  down();
  for (int i = 0; i < 4; ++i) down();  // to Empty
  enter();
  EXPECT_THAT(log().lines(), ElementsAre("action 'Bottom'", "action 'Empty'"));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(MenuTest, F10AndTheArrowsOpenTheMenusAndEnterChooses) {
  f10();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), barWindow());
  down();  // File opens on Open
  EXPECT_TRUE(shown(file));
  down();  // Bold
  enter();
  EXPECT_THAT(log().lines(), ElementsAre("action 'Bold'"));
  EXPECT_TRUE(bold.state());
  f10();
  down();
  for (int i = 0; i < 3; ++i) down();  // Bold, Grey, More (past the separator)
  right();
  EXPECT_TRUE(shown(more));
  enter();
  EXPECT_THAT(log().lines(), ElementsAre("action 'Bold'", "action 'Deep'"));
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), barWindow());
}

TEST_F(MenuTest, ItemsAddedToADisposedMenuMakeNoEntryAndDisposingTwiceDoesNothing) {
  file.remove_notify();
  EXPECT_FALSE(file.has_peer());
  EXPECT_THAT(barLabels(barWindow()), ElementsAre("Edit", "View", "Help"));
  awt::MenuItem late("Late");
  EXPECT_TRUE(file.add(late));
  EXPECT_FALSE(late.has_peer());
  file.remove_notify();
  // The next menu made takes the id the disposed one had.
  awt::Menu again("Again");
  ASSERT_TRUE(bar.add(again));
  EXPECT_EQ(entryOf(again).id, MENU_ID_FIRST);
}

// The bar's window goes under peers Java still holds: an item added then
// raises IllegalStateException and makes nothing; the stale peers' enable
// and dispose do nothing.
TEST_F(MenuTest, AnItemAddedToAMenuWhoseWindowWentRaisesIllegalState) {
  vm::call(vm::get_ref(bar.handle(), "peer"), "dispose", "()V");
  settle();
  ASSERT_TRUE(file.has_peer());
  EXPECT_EQ(recordOf<MenuData>(file), nullptr);
  awt::MenuItem late("Late");
  const awt::Status s = file.add(late);
  EXPECT_FALSE(s);
  EXPECT_THAT(s.error, ::testing::HasSubstr("IllegalStateException"));
  EXPECT_EQ(recordOf<MenuItemData>(late), nullptr);
  file.set_enabled(false);
  file.remove_notify();
  EXPECT_FALSE(file.has_peer());
  EXPECT_FALSE(late.has_peer());
}

TEST_F(MenuTest, AMenuBarReplacedWhileAPullDownIsOpenClosesIt) {
  choose(file);
  ASSERT_TRUE(shown(file));
  const HWND oldBar = barWindow();
  // The button goes down on Open; the bar goes before it comes up.
  ASSERT_TRUE(pointAt(open));
  qn::input::button_down(1);
  settle();
  const Entry openEntry = entryOf(open);
  awt::MenuBar other;
  awt::Menu tools("Tools");
  ASSERT_TRUE(other.add(tools));
  frame->set_menu_bar(&other);
  settle();
  EXPECT_FALSE(WinIsWindow(0, oldBar));
  EXPECT_FALSE(bar.has_peer());
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  EXPECT_FALSE(WinIsWindow(0, openEntry.holder));
  // The release where Open was, and a late command of its id at the frame, choose nothing.
  qn::input::button_up(1);
  WinPostMsg(WinQueryWindow(barWindow(), QW_OWNER), WM_COMMAND, MPFROMSHORT(openEntry.id),
             MPFROM2SHORT(CMDSRC_MENU, TRUE));
  settle();
  EXPECT_THAT(log().lines(), IsEmpty());
  ASSERT_TRUE(other.has_peer());
  choose(tools);
  EXPECT_THAT(log().lines(), ElementsAre("action 'Tools'"));
}

TEST_F(MenuTest, AFrameDisposedWhileItsMenuIsOpenReleasesEverything) {
  choose(file);
  ASSERT_TRUE(pointAt(more));
  settle();
  ASSERT_TRUE(shown(more));
  const HWND pullDown = recordOf<MenuData>(file)->hwndSubMenu;
  frame->dispose();
  settle();
  frame.reset();
  EXPECT_FALSE(WinIsWindow(0, pullDown));
  EXPECT_FALSE(bar.has_peer());
  EXPECT_FALSE(file.has_peer());
  EXPECT_FALSE(deep.has_peer());
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  // A click where the pull-downs were reaches no menu and calls nothing.
  click();
  settle();
  EXPECT_THAT(log().lines(), IsEmpty());
}

// The menus' owner procedures sit on the frame window, which is destroyed
// after its inner canvas: the frame must still get its WM_DESTROY and free
// its record, with or without the bar still set.
TEST_F(MenuTest, AFrameThatHadAMenuBarFreesItsRecordWhenDisposed) {
  for (const bool keepBar : {true, false}) {
    SCOPED_TRACE(keepBar ? "bar set" : "bar removed first");
    const unsigned long before = awtAllocLive();
    awt::Frame other("Other");
    other.reshape({150, 120, 300, 200});
    awt::MenuBar otherBar;
    awt::Menu menu("Menu");
    ASSERT_TRUE(menu.add(awt::MenuItem("Item")));
    ASSERT_TRUE(otherBar.add(menu));
    other.set_menu_bar(&otherBar);
    ASSERT_TRUE(other.show());
    settle();
    const auto *record =
        static_cast<const FrameData *>(vm::get_ptr(vm::get_ref(other.handle(), "peer"), "pData"));
    ASSERT_NE(record, nullptr);
    if (!keepBar) other.set_menu_bar(nullptr);
    settle();
    other.dispose();
    settle();
    for (const FrameData *f = frameList; f != nullptr; f = f->next) EXPECT_NE(f, record) << "still listed";
    EXPECT_EQ(awtAllocLive(), before);
  }
}

TEST_F(MenuTest, ABarSetOnASecondFrameMovesThereAndA1KiBLabelIsChosenWhole) {
  const std::string longLabel(1024, 'x');
  awt::MenuItem wide(longLabel);
  ASSERT_TRUE(edit.add(wide));
  const HWND firstBar = barWindow();
  const int withBar = frame->insets().top;
  awt::Frame second("Second");
  second.reshape({200, 150, 300, 200});
  second.on_action([](awt::Event &e) {
    log().add("second: action of " + std::to_string(e.string_arg().size()) + " characters");
    return true;
  });
  second.set_menu_bar(&bar);
  ASSERT_TRUE(second.show());
  settle();
  EXPECT_FALSE(WinIsWindow(0, firstBar));
  // The first frame gives the bar's row back to its client.
  EXPECT_EQ(frame->insets().top, withBar - WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
  EXPECT_EQ(second.insets().top, withBar);
  ASSERT_NE(barWindow(), 0u);
  EXPECT_EQ(WinQueryWindow(barWindow(), QW_OWNER), WinQueryWindow(barWindow(), QW_PARENT));
  choose(edit);
  choose(wide);
  EXPECT_THAT(log().lines(), ElementsAre("second: action of 1024 characters"));
  second.dispose();
  settle();
}

// Labels of 1 KiB: a pull-down is no wider than the screen (the text cut at
// its edge), a bar entry runs past the bar's end with the help menu after
// it, still reached by the keys; each choice reports its whole label.
TEST_F(MenuTest, LabelsOf1KiBAreCutAtTheScreensEdgeAndChosenWhole) {
  frame->on_action([](awt::Event &e) {
    log().add("action of " + std::to_string(e.string_arg().size()) + " characters");
    return true;
  });
  awt::MenuItem wide(std::string(1024, 'x'));
  awt::Menu tall(std::string(1024, 'm'));
  ASSERT_TRUE(edit.add(wide));
  ASSERT_TRUE(bar.add(tall));
  settle();
  EXPECT_THAT(barLabels(barWindow()), ElementsAre("File", "Edit", "View", std::string(63, 'm'), "Help"));
  choose(edit);
  ASSERT_TRUE(shown(edit));
  SWP pd{};
  WinQueryWindowPos(recordOf<MenuData>(edit)->hwndSubMenu, &pd);
  EXPECT_GE(pd.x, 0);
  EXPECT_LE(pd.x + pd.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
  choose(wide);
  // The long entry is chosen where the bar shows it.
  const RECTL t = entryRect(tall);
  kovaw_test::moveTo(kovaw_test::screenOf(barWindow(), POINTL{t.xLeft + 20, (t.yBottom + t.yTop) / 2}));
  click();
  settle();
  EXPECT_EQ(entryRect(help).xLeft, t.xRight);
  f10();
  key(0x4B, VK_LEFT);  // from File round to Help
  enter();
  EXPECT_THAT(log().lines(), ElementsAre("action of 1024 characters", "action of 1024 characters",
                                         "action of 4 characters"));
}

TEST_F(MenuTest, TenThousandItemsInOneMenu) {
  constexpr int kItems = 10000;
  std::vector<std::unique_ptr<awt::MenuItem>> items;
  for (int i = 0; i < kItems; ++i) {
    items.push_back(std::make_unique<awt::MenuItem>("Item " + std::to_string(i)));
    ASSERT_TRUE(more.add(*items.back()));
  }
  settle();
  EXPECT_EQ(more.count(), 10001);
  EXPECT_EQ(entryOf(*items.back()).id, MENUITEM_ID_FIRST + 10004);
  f10();
  down();
  for (int i = 0; i < 3; ++i) down();  // to More
  right();
  key(0x48, VK_UP);  // wraps to the last
  enter();
  EXPECT_THAT(log().lines(), ElementsAre("action 'Item 9999'"));
}

}  // namespace
}  // namespace awt_test
