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

// The native record behind a menu component's peer; null without one.
template <class Record>
Record *recordOf(const awt::MenuComponent &m) {
  HObject *peer = vm::get_ref(m.handle(), "peer");
  // Both peer layouts begin with pData.
  return peer != nullptr
             ? reinterpret_cast<Record *>(unhandAs<Classvelk_awt_oryn_MMenuBarPeer>(peer)->pData.load())
             : nullptr;
}

struct Entry {
  HWND holder = NULLHANDLE;
  USHORT id = 0;
};
Entry entryOf(const awt::Menu &m) {
  const MenuData *md = recordOf<MenuData>(m);
  return md != nullptr ? Entry{md->cd.hwnd, md->id} : Entry{};
}
Entry entryOf(const awt::MenuItem &m) {
  const MenuItemData *item = recordOf<MenuItemData>(m);
  return item != nullptr ? Entry{item->cd.hwnd, item->id} : Entry{};
}

// The pointer to the centre of an entry; false when it has no rectangle.
template <class M>
bool pointAt(const M &m) {
  const Entry e = entryOf(m);
  RECTL r{};
  if (e.holder == NULLHANDLE ||
      !WinSendMsg(e.holder, MM_QUERYITEMRECT, MPFROM2SHORT(e.id, FALSE), MPFROMP(&r)))
    return false;
  kovaw_test::moveTo(
      kovaw_test::screenOf(e.holder, POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2}));
  return true;
}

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

TEST_F(MenuTest, AMenuBarReplacedWhileAPullDownIsOpenClosesIt) {
  choose(file);
  ASSERT_TRUE(shown(file));
  const HWND oldBar = barWindow();
  awt::MenuBar other;
  awt::Menu tools("Tools");
  ASSERT_TRUE(other.add(tools));
  frame->set_menu_bar(&other);
  settle();
  EXPECT_FALSE(WinIsWindow(0, oldBar));
  EXPECT_FALSE(bar.has_peer());
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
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
  ASSERT_NE(barWindow(), 0u);
  EXPECT_EQ(WinQueryWindow(barWindow(), QW_OWNER), WinQueryWindow(barWindow(), QW_PARENT));
  choose(edit);
  choose(wide);
  EXPECT_THAT(log().lines(), ElementsAre("second: action of 1024 characters"));
  second.dispose();
  settle();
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
