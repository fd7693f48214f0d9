// Classes, the window tree, words, procedures and subclassing, destruction,
// positions and their notifications.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "support.h"

namespace qntest {
namespace {

using WindowsTest = QnTest;

TEST_F(WindowsTest, WindowWordsFollowTheClassSizeAndHoldPointers) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  int cookie = 0;
  EXPECT_TRUE(WinSetWindowPtr(w, QWL_USER, &cookie));
  EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &cookie);
  EXPECT_TRUE(WinSetWindowULong(w, 4, 0xDEADBEEF));
  EXPECT_EQ(WinQueryWindowULong(w, 4), 0xDEADBEEFu);
  // Word 4 is where the recorder class keeps its hook pointer, so the test value has to go before
  // the window handles another message, or it would be called as a hook.
  WinSetWindowULong(w, 4, 0);
  // The class has 8 bytes: offset 8 is outside.
  EXPECT_FALSE(WinSetWindowPtr(w, 8, &cookie));
  EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_INDEX);
  EXPECT_EQ(WinQueryWindowPtr(w, -4), nullptr);
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 0);
}

TEST_F(WindowsTest, SetWindowBitsChangesTheStyle) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0x0001);
  EXPECT_TRUE(WinSetWindowBits(w, QWL_STYLE, 0, 0x0001));
  EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE) & 0xFFFF, 0u);
  // Only the bits of the mask change: 0x0003 under the mask 0x0002 sets bit 1, and bit 0 stays
  // clear although the data has it set.
  EXPECT_TRUE(WinSetWindowBits(w, QWL_STYLE, 0x0003, 0x0002));
  EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE) & 0xFFFF, 0x0002u);
}

// Two subclass procedures, each of which notes its call and passes the message to the procedure it
// replaced. The state is static because a PFNWP is a plain function pointer and can carry none.
// Filtering on WM_USER + 7 keeps other messages out of the list.
struct Chain {
  static inline std::vector<std::string> calls;
  static inline PFNWP first = nullptr;
  static inline PFNWP second = nullptr;
  static MRESULT outer(HWND h, ULONG m, MPARAM a, MPARAM b) {
    if (m == WM_USER + 7) calls.push_back("outer");
    return second(h, m, a, b);
  }
  static MRESULT inner(HWND h, ULONG m, MPARAM a, MPARAM b) {
    if (m == WM_USER + 7) calls.push_back("inner");
    return first(h, m, a, b);
  }
};

TEST_F(WindowsTest, SubclassChainRunsNewestFirstDownToTheClassProcedure) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  Chain::calls.clear();
  // The replaced procedure is known only once the call returns, yet the new one needs it for its
  // next message. The test therefore sends nothing to the window until both pointers are stored.
  Chain::first = WinSubclassWindow(w, Chain::inner);
  EXPECT_EQ(Chain::first, recorderProc);
  Chain::second = WinSubclassWindow(w, Chain::outer);
  EXPECT_EQ(Chain::second, Chain::inner);
  ui.run([&] { WinSendMsg(w, WM_USER + 7, nullptr, nullptr); });
  EXPECT_EQ(Chain::calls, (std::vector<std::string>{"outer", "inner"}));
  EXPECT_EQ(Journal::instance().of(w, WM_USER + 7).size(), 1u);
  EXPECT_EQ(WinQueryWindowPtr(w, QWP_PFNWP), reinterpret_cast<PVOID>(Chain::outer));
}

TEST_F(WindowsTest, DestroyTakesChildrenFirstAndInvalidatesEveryHandle) {
  UiThread ui;
  const HWND top = ui.createWindow(HWND_DESKTOP, 10, 10, 200, 200);
  const HWND a = ui.createWindow(top, 0, 0, 50, 50);
  const HWND a1 = ui.createWindow(a, 0, 0, 10, 10);
  const HWND b = ui.createWindow(top, 60, 0, 50, 50);
  const size_t before = qn::test::live_window_count();
  // Drops what creation recorded, so that the WM_DESTROY entries read below come from this
  // destruction alone.
  Journal::instance().clear();
  EXPECT_TRUE(ui.run([&] { return WinDestroyWindow(top); }));
  std::vector<HWND> order;
  for (const auto &r : Journal::instance().of(WM_DESTROY)) order.push_back(r.hwnd);
  // Each window after its own children.
  ASSERT_EQ(order.size(), 4u);
  auto pos = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
  // Only child before parent is required: a and b are siblings, and either may go first.
  EXPECT_LT(pos(a1), pos(a));
  EXPECT_LT(pos(a), pos(top));
  EXPECT_LT(pos(b), pos(top));
  for (HWND h : {top, a, a1, b}) {
    EXPECT_FALSE(WinIsWindow(0, h));
    // A change through a dead handle fails and sets the error, which is read right after it; the
    // query below just returns null.
    EXPECT_FALSE(WinShowWindow(h, TRUE));
    EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_HWND);
    EXPECT_EQ(WinQueryWindowPtr(h, 0), nullptr);
  }
  EXPECT_EQ(qn::test::live_window_count(), before - 4);
}

TEST_F(WindowsTest, WindowsStayUsableDuringTheirOwnDestroy) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  int cookie = 0;
  WinSetWindowPtr(w, 0, &cookie);
  PVOID seen = nullptr;
  Hook hook = [&](const Received &r) -> MRESULT {
    // Reads the window word from inside WM_DESTROY, when the handle and its words must still work.
    // If the message never came, seen would stay null and the test would fail.
    if (r.msg == WM_DESTROY) seen = WinQueryWindowPtr(r.hwnd, 0);
    return nullptr;
  };
  ui.setHook(w, &hook);
  // Declared last and so destroyed first, while the hook and the thread still exist. Here the
  // window is already gone by then, and the WinIsWindow check in the destructor skips the reset.
  const HookReset reset1(ui, w);
  ui.run([&] { WinDestroyWindow(w); });
  EXPECT_EQ(seen, &cookie);
}

TEST_F(WindowsTest, OnlyTheOwningThreadDestroys) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  // Called directly on the test's thread, not through ui.run, so the caller is not the thread that
  // made the window. The refusal must leave the window alive.
  EXPECT_FALSE(WinDestroyWindow(w));
  EXPECT_EQ(WinGetLastError(0), QNERR_WRONG_THREAD);
  EXPECT_TRUE(WinIsWindow(0, w));
}

TEST_F(WindowsTest, OwnedWindowsSurviveTheirOwnerWithoutIt) {
  UiThread ui;
  const HWND owner = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 100);
  // Both windows have the desktop as parent, so destroying the owner does not reach this one
  // through the tree. Only the owner link joins them, and that must read 0 afterwards instead of a
  // dead handle.
  const HWND owned = ui.createWindow(HWND_DESKTOP, 0, 0, 50, 50, WS_VISIBLE, owner);
  EXPECT_EQ(WinQueryWindow(owned, QW_OWNER), owner);
  ui.run([&] { WinDestroyWindow(owner); });
  EXPECT_TRUE(WinIsWindow(0, owned));
  EXPECT_EQ(WinQueryWindow(owned, QW_OWNER), 0u);
}

TEST_F(WindowsTest, TheDesktopAsOwnerMeansNoOwner) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 10, 10, WS_VISIBLE, HWND_DESKTOP);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(WinQueryWindow(w, QW_OWNER), 0u);
  EXPECT_TRUE(WinSetOwner(w, HWND_DESKTOP));
  EXPECT_EQ(WinQueryWindow(w, QW_OWNER), 0u);
}

TEST_F(WindowsTest, CreateRefusedByWmCreateLeavesNoWindow) {
  UiThread ui;
  static constexpr const char *kRefusing = "qntest.Refusing";
  const size_t before = qn::test::live_window_count();
  const HWND w = ui.run([&] {
    WinRegisterClass(
        ui.hab(), kRefusing,
        [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
          // A nonzero answer to WM_CREATE refuses the creation: WinCreateWindow then returns 0,
          // and the half-made window must not stay in the live count.
          if (m == WM_CREATE) return reinterpret_cast<MRESULT>(1);
          return WinDefWindowProc(h, m, a, b);
        },
        0, 0);
    return WinCreateWindow(HWND_DESKTOP, kRefusing, "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 0, nullptr,
                           nullptr);
  });
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(qn::test::live_window_count(), before);
  // An unknown class also gives 0, this time without any window procedure being involved.
  EXPECT_EQ(ui.run([&] {
    return WinCreateWindow(HWND_DESKTOP, "no such class", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr,
                           nullptr);
  }),
            0u);
}

TEST_F(WindowsTest, CreateDeliversControlDataTextAndCreateStruct) {
  UiThread ui;
  int ctl = 5;
  CREATESTRUCT seen{};
  PVOID seenCtl = nullptr;
  std::string seenText;
  // A window procedure has to be a lambda without captures, so it can reach the test's hook only
  // through a static. setHook would not do: it needs a handle, and WM_CREATE arrives before
  // WinCreateWindow has returned one.
  static Hook *current = nullptr;
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg == WM_CREATE) {
      seenCtl = r.mp1;
      seen = *static_cast<CREATESTRUCT *>(r.mp2);
      // Copying the CREATESTRUCT copies only the pointer to the text, so the characters are taken
      // here, while the creation is still running.
      seenText = seen.pszText;
    }
    return nullptr;
  };
  // Has to be set before the run below, as WM_CREATE is delivered inside it.
  current = &hook;
  static constexpr const char *kClass = "qntest.CreateSpy";
  const HWND w = ui.run([&] {
    WinRegisterClass(
        ui.hab(), kClass,
        [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
          Received r{h, m, a, b, SWP{}};
          if (current) (*current)(r);
          return WinDefWindowProc(h, m, a, b);
        },
        0, 0);
    return WinCreateWindow(HWND_DESKTOP, kClass, "hello", 0, 1, 2, 30, 40, 0, HWND_TOP, 77, &ctl, nullptr);
  });
  // The window outlives this point and can still get messages while ui shuts down, after the local
  // hook has gone out of scope. Clearing the pointer keeps the class procedure from calling a dead
  // object.
  current = nullptr;
  ASSERT_NE(w, 0u);
  EXPECT_EQ(seenCtl, &ctl);
  EXPECT_EQ(seen.id, 77u);
  EXPECT_EQ(seen.cx, 30);
  EXPECT_EQ(seen.cy, 40);
  EXPECT_EQ(seenText, "hello");
  char text[16];
  // The returned length counts the 5 characters without the terminator.
  EXPECT_EQ(WinQueryWindowText(w, sizeof text, text), 5);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 77);
}

TEST_F(WindowsTest, TreeQueriesAndZOrder) {
  UiThread ui;
  const HWND parent = ui.createWindow(HWND_DESKTOP, 0, 0, 300, 300);
  const HWND first = ui.createWindow(parent, 0, 0, 10, 10, WS_VISIBLE, 0, 1);
  const HWND second = ui.createWindow(parent, 0, 0, 10, 10, WS_VISIBLE, 0, 2);  // on top
  EXPECT_EQ(WinQueryWindow(first, QW_PARENT), parent);
  EXPECT_EQ(WinQueryWindow(parent, QW_PARENT), HWND_DESKTOP);
  EXPECT_EQ(WinQueryWindow(parent, QW_TOP), second);
  EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), first);
  // QW_NEXT steps down the z-order and QW_PREV steps up. A new child starts on top, so second
  // comes before first.
  EXPECT_EQ(WinQueryWindow(second, QW_NEXT), first);
  EXPECT_EQ(WinQueryWindow(first, QW_PREV), second);
  EXPECT_EQ(WinWindowFromID(parent, 1), first);
  EXPECT_EQ(WinWindowFromID(parent, 3), 0u);
  // SWP_ZORDER is the only flag, so the zeros for position and size are ignored and just the order
  // changes.
  ui.run([&] { WinSetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); });
  EXPECT_EQ(WinQueryWindow(parent, QW_TOP), first);
  EXPECT_TRUE(WinIsChild(first, parent));
  EXPECT_FALSE(WinIsChild(parent, first));
  EXPECT_TRUE(WinSetOwner(first, second));
  EXPECT_EQ(WinQueryWindow(first, QW_OWNER), second);
  EXPECT_TRUE(WinSetOwner(first, 0));
  EXPECT_EQ(WinQueryWindow(first, QW_OWNER), 0u);
}

TEST_F(WindowsTest, EnumerationSeesTheChildrenOfItsStartAndSkipsTheDestroyed) {
  UiThread ui;
  const HWND parent = ui.createWindow(HWND_DESKTOP, 0, 0, 300, 300);
  const HWND a = ui.createWindow(parent, 0, 0, 10, 10);
  const HWND b = ui.createWindow(parent, 0, 0, 10, 10);
  const HWND c = ui.createWindow(parent, 0, 0, 10, 10);
  // The enumeration runs from the top down, and the last child created is on top: the full order
  // would be c, b, a.
  const HENUM e = WinBeginEnumWindows(parent);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(WinGetNextWindow(e), c);
  // b would be the next one returned. Destroying it in the middle of the enumeration must lead on
  // to a, not to a dead handle or an early end.
  ui.run([&] { WinDestroyWindow(b); });
  EXPECT_EQ(WinGetNextWindow(e), a);
  EXPECT_EQ(WinGetNextWindow(e), 0u);
  EXPECT_TRUE(WinEndEnumWindows(e));
  // The first call ended the enumeration, so its handle is no longer valid.
  EXPECT_FALSE(WinEndEnumWindows(e));
}

TEST_F(WindowsTest, WindowFromPointWithAndWithoutChildren) {
  UiThread ui;
  const HWND top = ui.createWindow(HWND_DESKTOP, 100, 100, 200, 200);
  const HWND child = ui.createWindow(top, 10, 10, 50, 50);
  const HWND grandchild = ui.createWindow(child, 5, 5, 10, 10);
  const HWND hidden = ui.createWindow(top, 100, 100, 50, 50, 0);
  // Points are relative to the window in "in". On the desktop the grandchild starts at 100 + 10 +
  // 5 = 115 and ends before 125, so 120 hits it; relative to top it covers 15 to 25, so 20 hits it
  // and 12 reaches only the child. Without children the search stops at the direct child of the
  // start window. A hidden window is passed over, and a point outside the start window gives 0.
  struct Case {
    HWND in;
    POINTL pt;
    BOOL children;
    HWND expected;
  } cases[] = {
      {HWND_DESKTOP, {120, 120}, TRUE, grandchild},
      {HWND_DESKTOP, {120, 120}, FALSE, top},
      {top, {20, 20}, TRUE, grandchild},
      {top, {20, 20}, FALSE, child},
      {top, {12, 12}, TRUE, child},
      {top, {120, 120}, TRUE, top},  // over the hidden child
      {top, {250, 20}, TRUE, 0},     // outside
      {HWND_DESKTOP, {5, 5}, TRUE, HWND_DESKTOP},
  };
  for (const Case &c : cases) {
    // The call takes a pointer to a changeable point, and the case is const.
    POINTL pt = c.pt;
    EXPECT_EQ(WinWindowFromPoint(c.in, &pt, c.children), c.expected) << c.pt.x << "," << c.pt.y;
  }
  (void)hidden;
}

TEST_F(WindowsTest, MapWindowPointsBetweenWindowsAndTheScreen) {
  UiThread ui;
  const HWND top = ui.createWindow(HWND_DESKTOP, 100, 50, 200, 200);
  const HWND child = ui.createWindow(top, 10, 20, 50, 50);
  POINTL pts[2] = {{0, 0}, {5, 5}};
  // The origins along the parent chain add up: x is 100 + 10 = 110 and y is 50 + 20 = 70, so the
  // second point's x becomes 115.
  EXPECT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, pts, 2));
  EXPECT_EQ(pts[0].x, 110);
  EXPECT_EQ(pts[0].y, 70);
  EXPECT_EQ(pts[1].x, 115);
  // The count of 1 converts the first point only: 110 - 100 = 10 and 70 - 50 = 20, which is where
  // the child lies in top.
  EXPECT_TRUE(WinMapWindowPoints(HWND_DESKTOP, top, pts, 1));
  EXPECT_EQ(pts[0].x, 10);
  EXPECT_EQ(pts[0].y, 20);
  RECTL r;
  // The rectangle is in the window's own coordinates, so its right and top edges equal the width
  // and height wherever the window lies.
  EXPECT_TRUE(WinQueryWindowRect(child, &r));
  EXPECT_EQ(r.xRight, 50);
  EXPECT_EQ(r.yTop, 50);
}

TEST_F(WindowsTest, SetWindowPosReportsTheNewPositionAndKeepsState) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 10, 10, 0);
  Journal::instance().clear();
  // Only the size counts here: without SWP_MOVE the zeros for x and y do not move the window. The
  // next call is the reverse case, where the zero size is ignored.
  ui.run([&] { WinSetWindowPos(w, 0, 0, 0, 100, 60, SWP_SIZE); });
  ui.run([&] { WinSetWindowPos(w, 0, 30, 40, 0, 0, SWP_MOVE | SWP_SHOW); });
  auto changes = Journal::instance().of(w, WM_WINDOWPOSCHANGED);
  ASSERT_EQ(changes.size(), 2u);
  // The flags are compared as a whole, so a notification that also claimed a move or a show would
  // fail.
  EXPECT_EQ(changes[0].swp.fl, SWP_SIZE);
  EXPECT_EQ(changes[0].swp.cx, 100);
  EXPECT_EQ(changes[0].swp.cy, 60);
  EXPECT_EQ(changes[1].swp.fl, SWP_MOVE | SWP_SHOW);
  EXPECT_EQ(changes[1].swp.x, 30);
  EXPECT_EQ(changes[1].swp.y, 40);
  // The second call moved and showed the window at an unchanged size, so it must not add a
  // WM_SIZE.
  EXPECT_EQ(Journal::instance().of(w, WM_SIZE).size(), 1u);
  SWP swp;
  EXPECT_TRUE(WinQueryWindowPos(w, &swp));
  EXPECT_EQ(swp.fl & SWP_SHOW, SWP_SHOW);
  EXPECT_EQ(swp.x, 30);
  EXPECT_EQ(swp.cx, 100);
  EXPECT_TRUE(WinIsWindowVisible(w));
  ui.run([&] { WinShowWindow(w, FALSE); });
  EXPECT_TRUE(WinQueryWindowPos(w, &swp));
  EXPECT_EQ(swp.fl & (SWP_SHOW | SWP_HIDE), SWP_HIDE);
  // Minimise and restore bring back the old rectangle.
  ui.run([&] { WinSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MAXIMIZE); });
  // The maximised window takes the desktop's width of 1024, while its former place has to be
  // remembered for the restore, which brings back x 30 and width 100.
  EXPECT_TRUE(WinQueryWindowPos(w, &swp));
  EXPECT_EQ(swp.cx, 1024);
  EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
  ui.run([&] { WinSetWindowPos(w, 0, 0, 0, 0, 0, SWP_RESTORE); });
  EXPECT_TRUE(WinQueryWindowPos(w, &swp));
  EXPECT_EQ(swp.cx, 100);
  EXPECT_EQ(swp.x, 30);
  EXPECT_FALSE(swp.fl & SWP_MAXIMIZE);
  SWP desk;
  EXPECT_TRUE(WinQueryWindowPos(HWND_DESKTOP, &desk));
  EXPECT_EQ(desk.cy, 768);
}

TEST_F(WindowsTest, EnableWindowNotifiesOnChangeOnly) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  EXPECT_TRUE(WinIsWindowEnabled(w));
  ui.run([&] { WinEnableWindow(w, FALSE); });
  ui.run([&] { WinEnableWindow(w, FALSE); });
  EXPECT_FALSE(WinIsWindowEnabled(w));
  ui.run([&] { WinEnableWindow(w, TRUE); });
  EXPECT_TRUE(WinIsWindowEnabled(w));
  // Three calls but two changes: the second disable finds the window already disabled and sends
  // nothing.
  EXPECT_EQ(Journal::instance().of(w, WM_ENABLE).size(), 2u);
}

TEST_F(WindowsTest, SystemValuesComeFromTheConfiguration) {
  auto cfg = defaultConfig();
  cfg.width = 800;
  cfg.height = 600;
  cfg.doubleClickTime = 321;
  // A reset is refused while a message queue exists, so this test makes no UiThread.
  ASSERT_TRUE(qn::config::reset_desktop(cfg));
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 800);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 600);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME), 321);
  // 0 can also be a real value, so the error is what tells an unknown index apart.
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, 999), 0);
  EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_PARAMETER);
}

TEST_F(WindowsTest, ConfigurationFromTheEnvironmentWithDefaultsForBadValues) {
  // A null pointer means the variable is unset. Each variable falls back to its default on its
  // own, but the screen size does so as a whole: in "99999x10" the height goes back to 768 too. An
  // upper-case X is accepted, and a double-click time of 0 is a valid value, not a missing one.
  struct Case {
    const char *screen, *depth, *dblclk, *cp;
    int32_t w, h;
    int bits;
    uint32_t dbl, codePage;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, 1024, 768, 24, 500, 850},
      {"640x480", "8", "250", "1004", 640, 480, 8, 250, 1004},
      {"800X600", "16", "0", "437", 800, 600, 16, 0, 437},
      {"640x", "12", "-5", "1252", 1024, 768, 24, 500, 850},
      {"99999x10", "24x", "abc", "", 1024, 768, 24, 500, 850},
  };
  auto put = [](const char *name, const char *value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  // Each round sets or clears all four variables, so nothing is carried over from the case before.
  for (const Case &c : cases) {
    put("QN_SCREEN", c.screen);
    put("QN_DEPTH", c.depth);
    put("QN_DBLCLKTIME", c.dblclk);
    put("QN_CODEPAGE", c.cp);
    const auto cfg = qn::config::from_environment();
    EXPECT_EQ(cfg.width, c.w) << (c.screen ? c.screen : "-");
    EXPECT_EQ(cfg.height, c.h);
    EXPECT_EQ(cfg.bitCount, c.bits);
    EXPECT_EQ(cfg.doubleClickTime, c.dbl);
    EXPECT_EQ(cfg.codePage, c.codePage);
  }
  // The environment belongs to the whole process, so the variables are removed before another test
  // can read them.
  for (const char *name : {"QN_SCREEN", "QN_DEPTH", "QN_DBLCLKTIME", "QN_CODEPAGE"}) unsetenv(name);
}

TEST_F(WindowsTest, ResetIsRefusedWhileAQueueExists) {
  UiThread ui;
  EXPECT_FALSE(qn::config::reset_desktop(defaultConfig()));
}

TEST_F(WindowsTest, WindowTextGoesThroughTheWindowProcedure) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  EXPECT_TRUE(WinSetWindowText(w, "Untitled"));
  // Room for four characters and the terminator: the copy is cut to "Unti", while the length query
  // still reports all 8.
  char buf[5];
  EXPECT_EQ(WinQueryWindowText(w, sizeof buf, buf), 4);
  EXPECT_STREQ(buf, "Unti");
  EXPECT_EQ(WinQueryWindowTextLength(w), 8);
  // The text was set from another thread, yet it reached the recorder as exactly one WM_SETTEXT.
  EXPECT_EQ(Journal::instance().of(w, WM_SETTEXT).size(), 1u);
}

}  // namespace
}  // namespace qntest
