// The menu bar and its pull-downs as a person and the frame's client see
// them: the bar below the title, pull-downs opened by a press, by F10 and
// the arrows, shown above the other windows; a choice as one WM_COMMAND
// climbing the owners to the client; separators, greyed and checked items;
// Esc and a press outside closing; items and pull-downs going while open.
#include <algorithm>
#include <string>

#include "qn/qn_gpi.h"
#include "support.h"

namespace qntest {
namespace {

using MenuTest = QnTest;

constexpr USHORT kFile = 10, kMore = 11, kGo = 12;
constexpr USHORT kOpen = 100, kGrey = 101, kTicked = 102, kDeep = 200, kSep = 103;

struct Menus {
  HWND frame = 0, client = 0, bar = 0, file = 0, more = 0;
};

HWND pullDown(HWND holder) {
  return WinCreateWindow(holder, WC_MENU, "", 0, 0, 0, 0, 0, holder, HWND_TOP, 0, nullptr, nullptr);
}

void insert(HWND menu, USHORT id, const char *text, USHORT style = MIS_TEXT, USHORT attr = 0, HWND sub = 0) {
  MENUITEM mi{};
  mi.iPosition = MIT_END;
  mi.afStyle = static_cast<USHORT>(style | (sub ? MIS_SUBMENU : 0));
  mi.afAttribute = attr;
  mi.id = id;
  mi.hwndSubMenu = sub;
  WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}

// A frame at (100, 100) of 400 x 300 with a recording client and the bar
// File (Open, separator, Grey (disabled), Ticked (checked), More > Deep), Go.
Menus makeMenus(UiThread &ui) {
  return ui.run([] {
    Menus m;
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    m.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecorderClass, "Menus", 0, 0, 0, &m.client);
    m.bar = WinCreateMenu(m.frame, nullptr);
    insert(m.bar, kFile, "File");
    insert(m.bar, kGo, "Go");
    m.file = pullDown(m.bar);
    MENUITEM mi{};
    WinSendMsg(m.bar, MM_QUERYITEM, MPFROM2SHORT(kFile, FALSE), MPFROMP(&mi));
    mi.afStyle |= MIS_SUBMENU;
    mi.hwndSubMenu = m.file;
    WinSendMsg(m.bar, MM_SETITEM, MPFROM2SHORT(0, FALSE), MPFROMP(&mi));
    insert(m.file, kOpen, "Open");
    insert(m.file, kSep, nullptr, MIS_SEPARATOR);
    insert(m.file, kGrey, "Grey", MIS_TEXT, MIA_DISABLED);
    insert(m.file, kTicked, "Ticked", MIS_TEXT, MIA_CHECKED);
    m.more = pullDown(m.file);
    insert(m.file, kMore, "More", MIS_TEXT, 0, m.more);
    insert(m.more, kDeep, "Deep");
    WinShowWindow(m.bar, TRUE);
    WinSendMsg(m.frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
    WinSetWindowPos(m.frame, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    return m;
  });
}

// The centre of an item on the screen (search: in the pull-downs below too).
POINTL centreOf(UiThread &ui, HWND menu, USHORT id) {
  return ui.run([&] {
    RECTL r{};
    WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r));
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(menu, HWND_DESKTOP, &p, 1);
    return p;
  });
}

void moveTo(POINTL p) { qn::input::mouse_move(p.x, p.y); }

std::vector<USHORT> commandsOf(HWND client) {
  std::vector<USHORT> out;
  for (const Received &r : Journal::instance().of(client, WM_COMMAND)) {
    EXPECT_EQ(SHORT1FROMMP(r.mp2), CMDSRC_MENU);
    out.push_back(SHORT1FROMMP(r.mp1));
  }
  return out;
}

bool shown(HWND hwnd) { return WinIsWindowVisible(hwnd) != FALSE; }

TEST_F(MenuTest, TheBarSitsBelowTheTitleAndMovesTheClientDown) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  ASSERT_TRUE(ui.waitIdle());
  SWP bar{}, client{};
  WinQueryWindowPos(m.bar, &bar);
  WinQueryWindowPos(m.client, &client);
  EXPECT_EQ(bar.cy, WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
  EXPECT_EQ(client.y + client.cy, bar.y);
  EXPECT_FALSE(shown(m.file));
}

TEST_F(MenuTest, APressOpensThePullDownAboveOtherWindowsAndAReleaseOnAnItemChoosesIt) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  // A window on top of the frame where the pull-down opens.
  const HWND cover = ui.createWindow(HWND_DESKTOP, 100, 100, 300, 250);
  ASSERT_TRUE(ui.waitIdle());
  moveTo(centreOf(ui, m.bar, kFile));
  qn::input::button_down(1);
  ASSERT_TRUE(ui.waitIdle());
  ASSERT_TRUE(shown(m.file));
  EXPECT_EQ(WinQueryWindow(m.file, QW_PARENT), HWND_DESKTOP);
  const POINTL open = centreOf(ui, m.file, kOpen);
  POINTL inCover = open;
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &inCover, FALSE), m.file);
  // Painted in the menu colour, as the bar is right of its entries.
  SWP bar{};
  WinQueryWindowPos(m.bar, &bar);
  POINTL barSpot{bar.x + bar.cx - 4, bar.y + bar.cy / 2};
  WinMapWindowPoints(m.frame, HWND_DESKTOP, &barSpot, 1);
  EXPECT_EQ(qn::test::screen_pixel(open.x + 30, open.y), qn::test::screen_pixel(barSpot.x, barSpot.y));
  moveTo(open);
  qn::input::button_up(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_FALSE(shown(m.file));
  EXPECT_EQ(WinQueryWindow(m.file, QW_PARENT), m.bar);
  EXPECT_EQ(commandsOf(m.client), std::vector<USHORT>{kOpen});
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  (void)cover;
}

TEST_F(MenuTest, ACascadedItemClimbsEveryOwnerOnceToTheClient) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  ASSERT_TRUE(ui.waitIdle());
  // Watch the command pass the File pull-down and the bar.
  int seenByFile = 0, seenByBar = 0;
  static PFNWP fileProc, barProc;
  static int *fileCount, *barCount;
  fileCount = &seenByFile;
  barCount = &seenByBar;
  ui.run([&] {
    fileProc = WinSubclassWindow(m.file, [](HWND h, ULONG msg, MPARAM a, MPARAM b) -> MRESULT {
      if (msg == WM_COMMAND) ++*fileCount;
      return fileProc(h, msg, a, b);
    });
    barProc = WinSubclassWindow(m.bar, [](HWND h, ULONG msg, MPARAM a, MPARAM b) -> MRESULT {
      if (msg == WM_COMMAND) ++*barCount;
      return barProc(h, msg, a, b);
    });
  });
  moveTo(centreOf(ui, m.bar, kFile));
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  moveTo(centreOf(ui, m.file, kMore));
  ASSERT_TRUE(ui.waitIdle());
  ASSERT_TRUE(shown(m.more));
  moveTo(centreOf(ui, m.more, kDeep));
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(m.client), std::vector<USHORT>{kDeep});
  EXPECT_EQ(seenByFile, 1);
  EXPECT_EQ(seenByBar, 1);
  EXPECT_FALSE(shown(m.more));
  EXPECT_FALSE(shown(m.file));
}

TEST_F(MenuTest, GreyItemsSeparatorsAndCascadesChooseNothing) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  ASSERT_TRUE(ui.waitIdle());
  moveTo(centreOf(ui, m.bar, kFile));
  qn::input::click(1);
  for (USHORT id : {kGrey, kSep, kMore}) {
    moveTo(centreOf(ui, m.file, id));
    qn::input::click(1);
    ASSERT_TRUE(ui.waitIdle());
    EXPECT_TRUE(shown(m.file)) << id;
  }
  EXPECT_TRUE(commandsOf(m.client).empty());
  // A press outside every menu closes them all.
  qn::input::mouse_move(600, 600);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_FALSE(shown(m.file));
  EXPECT_FALSE(shown(m.more));
  EXPECT_TRUE(commandsOf(m.client).empty());
}

TEST_F(MenuTest, F10AndTheArrowsOpenWalkAndChooseEscCloses) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  ASSERT_TRUE(ui.waitIdle());
  ui.run([&] { WinSetFocus(HWND_DESKTOP, m.client); });
  qn::input::press_function_key(10);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m.bar);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_QUERYSELITEMID, 0, 0)), kFile);
  qn::input::press_key(0x50, 0, VK_DOWN);  // opens File on Open
  ASSERT_TRUE(ui.waitIdle());
  ASSERT_TRUE(shown(m.file));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(m.file, MM_QUERYSELITEMID, 0, 0)), kOpen);
  qn::input::press_key(0x50, 0, VK_DOWN);  // past the separator to Grey
  qn::input::press_key(0x50, 0, VK_DOWN);  // Ticked
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(LONGFROMMR(WinSendMsg(m.file, MM_QUERYSELITEMID, 0, 0)), kTicked);
  qn::input::press_key(0x50, 0, VK_DOWN);   // More
  qn::input::press_key(0x4D, 0, VK_RIGHT);  // opens More
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(shown(m.more));
  qn::input::press_key(0x01, 0x1B, VK_ESC);  // closes More only
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_FALSE(shown(m.more));
  EXPECT_TRUE(shown(m.file));
  qn::input::press_key(0x48, 0, VK_UP);  // Ticked
  qn::input::press_key(qn::input::kScanEnter, '\r', VK_NEWLINE);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_FALSE(shown(m.file));
  EXPECT_EQ(commandsOf(m.client), std::vector<USHORT>{kTicked});
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m.client);
  // Right from File goes to Go, which chooses itself on Enter.
  qn::input::press_function_key(10);
  qn::input::press_key(0x4D, 0, VK_RIGHT);
  qn::input::press_key(qn::input::kScanEnter, '\r', VK_NEWLINE);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(m.client), (std::vector<USHORT>{kTicked, kGo}));
  // Esc on the bar leaves menu mode.
  qn::input::press_function_key(10);
  qn::input::press_key(0x01, 0x1B, VK_ESC);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m.client);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(MenuTest, AltPressedAndReleasedAloneStartsAndEndsMenuMode) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  ASSERT_TRUE(ui.waitIdle());
  ui.run([&] { WinSetFocus(HWND_DESKTOP, m.client); });
  qn::input::press_key(qn::input::kScanAlt, 0, VK_ALT);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m.bar);
  qn::input::press_key(qn::input::kScanAlt, 0, VK_ALT);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m.client);
  EXPECT_TRUE(commandsOf(m.client).empty());
}

TEST_F(MenuTest, AttributesAndItemsAnswerTheirMessages) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  ui.run([&] {
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_QUERYITEMATTR, MPFROM2SHORT(kGrey, TRUE), MPFROMSHORT(0xFFFF))),
              MIA_DISABLED);
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(m.bar, MM_QUERYITEMATTR, MPFROM2SHORT(kGrey, FALSE), MPFROMSHORT(0xFFFF))), 0);
    WinSendMsg(m.bar, MM_SETITEMATTR, MPFROM2SHORT(kGrey, TRUE),
               MPFROM2SHORT(MIA_DISABLED | MIA_CHECKED, MIA_CHECKED));
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(m.file, MM_QUERYITEMATTR, MPFROM2SHORT(kGrey, FALSE), MPFROMSHORT(0xFFFF))),
        MIA_CHECKED);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(kGo, FALSE), 0)), 1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(kDeep, FALSE), 0)), MIT_NONE);
    MENUITEM mi{};
    mi.iPosition = 1;
    mi.afStyle = MIS_TEXT;
    mi.id = 13;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("Edit"))), 1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(2), 0)), kGo);
    char text[8] = {};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_QUERYITEMTEXT, MPFROM2SHORT(13, sizeof text), MPFROMP(text))),
              4);
    EXPECT_STREQ(text, "Edit");
    // Deleting File takes its pull-downs.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_DELETEITEM, MPFROM2SHORT(kFile, FALSE), 0)), 2);
    EXPECT_FALSE(WinIsWindow(0, m.file));
    EXPECT_FALSE(WinIsWindow(0, m.more));
  });
}

TEST_F(MenuTest, AnOpenPullDownDeletedOrAFrameDestroyedWhileOpenLeavesNothingBehind) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  ASSERT_TRUE(ui.waitIdle());
  moveTo(centreOf(ui, m.bar, kFile));
  qn::input::click(1);
  moveTo(centreOf(ui, m.file, kMore));
  ASSERT_TRUE(ui.waitIdle());
  ASSERT_TRUE(shown(m.more));
  ui.run([&] { WinSendMsg(m.file, MM_DELETEITEM, MPFROM2SHORT(kMore, FALSE), 0); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_FALSE(WinIsWindow(0, m.more));
  EXPECT_TRUE(shown(m.file));
  // The frame goes while File is open on the desktop: File goes with it.
  ui.run([&] { WinDestroyWindow(m.frame); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_FALSE(WinIsWindow(0, m.file));
  EXPECT_FALSE(WinIsWindow(0, m.bar));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(MenuTest, TenThousandItemsOpenAndTheLastOneIsChosenByTheKeys) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  ui.run([&] {
    for (USHORT i = 0; i < 10000; ++i) insert(m.more, static_cast<USHORT>(1000 + i), "Item");
  });
  ASSERT_TRUE(ui.waitIdle());
  ui.run([&] { WinSetFocus(HWND_DESKTOP, m.client); });
  qn::input::press_function_key(10);
  qn::input::press_key(0x50, 0, VK_DOWN);
  for (int i = 0; i < 3; ++i) qn::input::press_key(0x50, 0, VK_DOWN);  // to More
  qn::input::press_key(0x4D, 0, VK_RIGHT);
  qn::input::press_key(0x48, 0, VK_UP);  // wraps to the last
  qn::input::press_key(qn::input::kScanEnter, '\r', VK_NEWLINE);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(m.client), std::vector<USHORT>{1000 + 9999});
}

// The bar's rectangle of an entry, in the bar's coordinates.
RECTL rectOf(UiThread &ui, HWND menu, USHORT id) {
  return ui.run([&] {
    RECTL r{};
    WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r));
    return r;
  });
}

// Pels of a rectangle of the bar (bar coordinates) unlike the colour given.
int inkIn(HWND bar, RECTL r, uint32_t back) {
  WinMapWindowPoints(bar, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
  int n = 0;
  for (LONG y = r.yBottom + 2; y < r.yTop - 1; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x) n += qn::test::screen_pixel(x, y) != back;
  return n;
}

TEST_F(MenuTest, AFlushRightEntryIsDrawnAndHitAtTheRightEndAndTheKeysKeepTheOrder) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  constexpr USHORT kHelp = 14, kAbout = 300;
  const HWND help = ui.run([&] {
    const HWND sub = pullDown(m.bar);
    insert(m.bar, kHelp, "Help", MIS_TEXT | MIS_FLUSHRIGHT, 0, sub);
    insert(sub, kAbout, "About");
    return sub;
  });
  ASSERT_TRUE(ui.waitIdle());
  const RECTL go = rectOf(ui, m.bar, kGo), h = rectOf(ui, m.bar, kHelp);
  SWP bar{};
  WinQueryWindowPos(m.bar, &bar);
  EXPECT_EQ(h.xRight, bar.cx);
  EXPECT_GT(h.xLeft, go.xRight + 100);
  // Painted there: text in the entry, nothing between Go and Help.
  POINTL gapSpot{(go.xRight + h.xLeft) / 2, bar.cy / 2};
  WinMapWindowPoints(m.bar, HWND_DESKTOP, &gapSpot, 1);
  const uint32_t back = qn::test::screen_pixel(gapSpot.x, gapSpot.y);
  EXPECT_GT(inkIn(m.bar, h, back), 10);
  EXPECT_EQ(inkIn(m.bar, RECTL{go.xRight + 1, 0, h.xLeft - 1, bar.cy}, back), 0);
  // Hit there: a press opens its pull-down below it, a release on About chooses it.
  moveTo(centreOf(ui, m.bar, kHelp));
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  ASSERT_TRUE(shown(help));
  SWP pd{};
  WinQueryWindowPos(help, &pd);
  POINTL left{h.xLeft, 0};
  WinMapWindowPoints(m.bar, HWND_DESKTOP, &left, 1);
  EXPECT_EQ(pd.x, std::min<LONG>(left.x, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - pd.cx));
  EXPECT_EQ(pd.y + pd.cy, left.y);
  moveTo(centreOf(ui, help, kAbout));
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(m.client), std::vector<USHORT>{kAbout});
  // The keys walk File, Go, Help and wrap to File.
  ui.run([&] { WinSetFocus(HWND_DESKTOP, m.client); });
  qn::input::press_function_key(10);
  for (USHORT want : {kGo, kHelp, kFile}) {
    qn::input::press_key(0x4D, 0, VK_RIGHT);
    ASSERT_TRUE(ui.waitIdle());
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m.bar, MM_QUERYSELITEMID, 0, 0)), want);
  }
  qn::input::press_key(0x01, 0x1B, VK_ESC);
  // A wider frame takes the entry to its new right end, and paints it there.
  ui.run([&] { WinSetWindowPos(m.frame, NULLHANDLE, 0, 0, 600, 300, SWP_SIZE); });
  ASSERT_TRUE(ui.waitIdle());
  WinQueryWindowPos(m.bar, &bar);
  const RECTL wide = rectOf(ui, m.bar, kHelp);
  EXPECT_EQ(wide.xRight, bar.cx);
  EXPECT_EQ(wide.xLeft - h.xLeft, 200);
  EXPECT_GT(inkIn(m.bar, wide, back), 10);
  EXPECT_EQ(inkIn(m.bar, RECTL{go.xRight + 1, 0, wide.xLeft - 1, bar.cy}, back), 0);
}

// An entry too wide for the bar: the flush-right ones follow it, never over it.
TEST_F(MenuTest, FlushRightEntriesNeverCoverThoseLeftOfThem) {
  UiThread ui;
  const Menus m = makeMenus(ui);
  constexpr USHORT kWide = 15, kHelp = 14;
  ui.run([&] {
    insert(m.bar, kWide, std::string(1024, 'w').c_str());
    insert(m.bar, kHelp, "Help", MIS_TEXT | MIS_FLUSHRIGHT);
  });
  ASSERT_TRUE(ui.waitIdle());
  const RECTL w = rectOf(ui, m.bar, kWide), h = rectOf(ui, m.bar, kHelp);
  EXPECT_EQ(h.xLeft, w.xRight);
  EXPECT_LE(h.xRight, 32767);
}

}  // namespace
}  // namespace qntest
