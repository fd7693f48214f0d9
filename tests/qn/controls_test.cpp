// The standard button and static controls as a user and their owner see
// them: clicks by the mouse, the space bar and BM_CLICK, the notifications
// of each style, check states, double clicks, text placement and colours;
// WinDrawText; and a list box painted whole from the start.
#include <cstring>
#include <string>

#include "qn/qn_gpi.h"
#include "support.h"

namespace qntest {
namespace {

using ControlsTest = QnTest;

// Each control made by makeControl carries this id, so notificationsOf and commandsOf can check
// that a message names the control it came from.
constexpr USHORT kId = 42;

// The two handles a test needs: input and state queries go to the control, while its WM_COMMAND
// and WM_CONTROL messages are looked up in the journal of the owner.
struct Owned {
  HWND owner = 0;
  HWND control = 0;
};

// A control at (x, y) of a visible top-level recording window at (100, 100),
// which owns it.
Owned makeControl(UiThread &ui, const char *cls, ULONG style, const char *text, LONG cx = 120, LONG cy = 30) {
  // The control sits at (20, 20) inside an owner at (100, 100), so its lower left corner is at
  // (120, 120) on the screen. The pel counts below rely on these numbers.
  Owned o;
  o.owner = ui.createWindow(HWND_DESKTOP, 100, 100, 300, 200);
  o.control = ui.run([&] {
    // The handle o.owner is passed twice, as parent and as owner: the first sets the position, the
    // second decides who is notified. Both windows are made through ui, so one thread serves them.
    return WinCreateWindow(o.owner, cls, text, style | WS_VISIBLE, 20, 20, cx, cy, o.owner, HWND_TOP, kId,
                           nullptr, nullptr);
  });
  return o;
}

// The point of the control's centre on the screen.
void pointAtCentre(const Owned &o, LONG cx = 120, LONG cy = 30) {
  // For the default size this is (100 + 20 + 60, 100 + 20 + 15) = (180, 135). A control made with
  // another size needs the same cx and cy passed here.
  qn::input::mouse_move(100 + 20 + cx / 2, 100 + 20 + cy / 2);
}

// Collects the notification codes in the order they arrived, so a test can compare the whole
// sequence, as in BN_CLICKED followed by BN_DBLCLICKED. The low half of mp1 is the control id, the
// high half the code.
std::vector<USHORT> notificationsOf(HWND owner) {
  std::vector<USHORT> out;
  for (const Received &r : Journal::instance().of(owner, WM_CONTROL)) {
    EXPECT_EQ(SHORT1FROMMP(r.mp1), kId);
    out.push_back(SHORT2FROMMP(r.mp1));
  }
  return out;
}

// Counts WM_COMMAND rather than WM_CONTROL, since a push button reports its clicks as commands.
// Each one must also name a push button as its source in mp2.
size_t commandsOf(HWND owner) {
  size_t n = 0;
  for (const Received &r : Journal::instance().of(owner, WM_COMMAND)) {
    EXPECT_EQ(SHORT1FROMMP(r.mp1), kId);
    EXPECT_EQ(SHORT1FROMMP(r.mp2), CMDSRC_PUSHBUTTON);
    ++n;
  }
  return n;
}

// The query is sent from the window thread through ui.run, and its result is handed back to the
// test thread.
ULONG checkOf(UiThread &ui, HWND control) {
  return ui.run([&] { return static_cast<ULONG>(LONGFROMMR(WinSendMsg(control, BM_QUERYCHECK, 0, 0))); });
}

TEST_F(ControlsTest, PushButtonClickedByTheMouseTellsItsOwnerOnce) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_PUSHBUTTON, "OK");
  pointAtCentre(o);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(o.owner), 1u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), o.control);
  // A press captures the pointer so that the button can follow a drag; a capture left behind after
  // the release would keep mouse input from the other windows.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(ControlsTest, PressDraggedOutOfTheButtonClicksNothing) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_PUSHBUTTON, "OK");
  pointAtCentre(o);
  qn::input::button_down(1);
  // The button covers x 120 to 240 and y 120 to 150, so (300, 300) is well outside it when the
  // release comes.
  qn::input::mouse_move(300, 300);
  qn::input::button_up(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(o.owner), 0u);
  // Dragged back in before the release, it clicks.
  pointAtCentre(o);
  qn::input::button_down(1);
  qn::input::mouse_move(300, 300);
  pointAtCentre(o);
  qn::input::button_up(1);
  ASSERT_TRUE(ui.waitIdle());
  // The count is still only 1 in total: the first, abandoned press added nothing, and the second
  // counts once although the pointer left the button in between.
  EXPECT_EQ(commandsOf(o.owner), 1u);
}

TEST_F(ControlsTest, SpaceBarAndBmClickClickTheFocusedButton) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_PUSHBUTTON, "OK");
  // The space goes to the window with the focus, and no mouse click has put it on the button here,
  // so the test sets it itself.
  ui.run([&] { WinSetFocus(HWND_DESKTOP, o.control); });
  qn::input::type_text(" ");
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(o.owner), 1u);
  ui.run([&] { WinSendMsg(o.control, BM_CLICK, 0, 0); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(o.owner), 2u);
}

TEST_F(ControlsTest, QuickSecondPressOfAPushButtonIsAClickToo) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_PUSHBUTTON, "OK");
  pointAtCentre(o);
  qn::input::click(1);
  // The clock moves by only 50 between the clicks, close enough for a double click. A push button
  // must count both presses, where a check box reports the second as BN_DBLCLICKED.
  qn::clock::advance(50);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(o.owner), 2u);
}

TEST_F(ControlsTest, AutoCheckBoxTogglesItselfAndNotifiesItsOwner) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_AUTOCHECKBOX, "Bold");
  pointAtCentre(o);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(checkOf(ui, o.control), 1u);
  // A long step of the clock keeps the second click from pairing with the first as a double click,
  // which would leave the box checked.
  qn::clock::advance(1000);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(checkOf(ui, o.control), 0u);
  EXPECT_EQ(notificationsOf(o.owner), (std::vector<USHORT>{BN_CLICKED, BN_CLICKED}));
  // Check boxes speak to their owner through WM_CONTROL only; a command as well would make the
  // owner act twice on one click.
  EXPECT_EQ(commandsOf(o.owner), 0u);
}

TEST_F(ControlsTest, RadioButtonLeavesItsCheckToTheOwner) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_RADIOBUTTON, "Red");
  pointAtCentre(o);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  // Unlike the auto check box, this style only reports the click. The owner has to send
  // BM_SETCHECK, and the recording owner does not, so the state stays 0.
  EXPECT_EQ(checkOf(ui, o.control), 0u);
  EXPECT_EQ(notificationsOf(o.owner), (std::vector<USHORT>{BN_CLICKED}));
}

TEST_F(ControlsTest, QuickSecondPressOfACheckBoxIsADoubleClickThatTogglesNothing) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_AUTOCHECKBOX, "Bold");
  pointAtCentre(o);
  qn::input::click(1);
  qn::clock::advance(50);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  // The first click checks the box and the second must not uncheck it, so the state ends at 1, not
  // back at 0.
  EXPECT_EQ(checkOf(ui, o.control), 1u);
  EXPECT_EQ(notificationsOf(o.owner), (std::vector<USHORT>{BN_CLICKED, BN_DBLCLICKED}));
}

TEST_F(ControlsTest, SetCheckChangesTheStateWithoutNotifying) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_AUTOCHECKBOX, "Bold");
  // BM_SETCHECK answers the state before the change, 0 here, while checkOf then reads the new
  // state.
  const ULONG before = ui.run(
      [&] { return static_cast<ULONG>(LONGFROMMR(WinSendMsg(o.control, BM_SETCHECK, MPFROMSHORT(1), 0))); });
  EXPECT_EQ(before, 0u);
  EXPECT_EQ(checkOf(ui, o.control), 1u);
  // Waiting for idle before looking matters in a test for absence: a notification still in a queue
  // would otherwise go unnoticed.
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(notificationsOf(o.owner).empty());
}

TEST_F(ControlsTest, DisabledButtonTakesNoClick) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_BUTTON, BS_PUSHBUTTON, "OK");
  ui.run([&] { WinEnableWindow(o.control, FALSE); });
  pointAtCentre(o);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(commandsOf(o.owner), 0u);
}

// ---- painting ------------------------------------------------------------------

// Pels of the given colour within the control's screen rectangle.
size_t pelsOf(uint32_t rgb, LONG x0, LONG y0, LONG cx, LONG cy) {
  // Reads the screen itself and not the window, so anything drawn over the control counts too. The
  // screen must be up to date, which is why callers wait for idle first.
  size_t n = 0;
  for (LONG y = y0; y < y0 + cy; ++y)
    for (LONG x = x0; x < x0 + cx; ++x) n += qn::test::screen_pixel(x, y) == rgb;
  return n;
}

// The leftmost and rightmost columns that hold a pel of rgb.
std::pair<LONG, LONG> columnsOf(uint32_t rgb, LONG x0, LONG y0, LONG cx, LONG cy) {
  // Both ends stay -1 when the colour is nowhere in the rectangle, which the caller must check
  // before using the span. The scan runs column by column, so the first hit is the leftmost.
  LONG lo = -1, hi = -1;
  for (LONG x = x0; x < x0 + cx; ++x)
    for (LONG y = y0; y < y0 + cy; ++y)
      if (qn::test::screen_pixel(x, y) == rgb) {
        if (lo < 0) lo = x;
        hi = x;
      }
  return {lo, hi};
}

TEST_F(ControlsTest, StaticTextIsPlacedByItsAlignmentInItsColours) {
  UiThread ui;
  const HWND owner = ui.createWindow(HWND_DESKTOP, 100, 100, 600, 300);
  struct Case {
    ULONG align;
    // The three labels are 40 high and start 60 apart, so each can be measured in its own strip
    // without pels of the others.
    LONG y;
  } cases[] = {{DT_LEFT, 20}, {DT_CENTER, 80}, {DT_RIGHT, 140}};
  const BYTE red[3] = {0, 0, 255};  // blue, green, red
  const BYTE yellow[3] = {0, 255, 255};
  for (const Case &c : cases) {
    ui.run([&] {
      const HWND s = WinCreateWindow(owner, WC_STATIC, "Label", SS_TEXT | DT_VCENTER | c.align, 20, c.y, 300,
                                     40, owner, HWND_TOP, 0, nullptr, nullptr);
      // The label is created hidden and shown only after both colours are set, so it is first
      // painted in them. The bytes run blue, green, red, so {0, 0, 255} is 0xFF0000 on the screen.
      WinSetPresParam(s, PP_FOREGROUNDCOLOR, 3, const_cast<BYTE *>(red));
      WinSetPresParam(s, PP_BACKGROUNDCOLOR, 3, const_cast<BYTE *>(yellow));
      WinShowWindow(s, TRUE);
    });
  }
  ASSERT_TRUE(ui.waitIdle());
  std::vector<std::pair<LONG, LONG>> spans;
  for (const Case &c : cases) {
    // More than half of the 300 x 40 rectangle, over 6000 pels, must be background; the text
    // covers the rest.
    EXPECT_GT(pelsOf(0xFFFF00, 120, 100 + c.y, 300, 40), 300u * 40 / 2);
    spans.push_back(columnsOf(0xFF0000, 120, 100 + c.y, 300, 40));
    ASSERT_GE(spans.back().first, 0) << "no text at " << c.y;
  }
  // The same text in the same font has the same width wherever it stands, so the left label's span
  // serves as the measure for the right one.
  const LONG width = spans[0].second - spans[0].first;
  EXPECT_LT(spans[0].first, 120 + 10);                                // left
  EXPECT_NEAR((spans[1].first + spans[1].second) / 2, 120 + 150, 3);  // centred
  EXPECT_GT(spans[2].second, 120 + 300 - 10);                         // right
  EXPECT_EQ(spans[2].second - spans[2].first, width);
}

TEST_F(ControlsTest, StaticTextInheritsItsParentsColours) {
  UiThread ui;
  const HWND owner = ui.createWindow(HWND_DESKTOP, 100, 100, 400, 200);
  const BYTE blue[3] = {255, 0, 0};
  ui.run([&] {
    // The colour is set on the owner alone, which is also the parent. The label has none of its
    // own, so a mostly blue rectangle shows that it was inherited.
    WinSetPresParam(owner, PP_BACKGROUNDCOLOR, 3, const_cast<BYTE *>(blue));
    WinCreateWindow(owner, WC_STATIC, "x", SS_TEXT | WS_VISIBLE, 10, 10, 100, 30, owner, HWND_TOP, 0, nullptr,
                    nullptr);
  });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_GT(pelsOf(0x0000FF, 110, 110, 100, 30), 100u * 30 / 2);
}

TEST_F(ControlsTest, StaticTextOfAnyLengthIsKept) {
  UiThread ui;
  // 70000 characters do not fit in a 16-bit length, so a length cut to 16 bits anywhere on the way
  // would show as a short answer.
  const std::string text(70000, 'w');
  const Owned o = makeControl(ui, WC_STATIC, SS_TEXT, text.c_str());
  std::string back(text.size() + 1, '\0');
  const LONG n =
      ui.run([&] { return WinQueryWindowText(o.control, static_cast<LONG>(back.size()), back.data()); });
  EXPECT_EQ(n, static_cast<LONG>(text.size()));
  ASSERT_TRUE(ui.waitIdle());
}

TEST_F(ControlsTest, ChecksAndPushesShowOnTheScreen) {
  UiThread ui;
  const Owned box = makeControl(ui, WC_BUTTON, BS_AUTOCHECKBOX, "");
  ASSERT_TRUE(ui.waitIdle());
  const uint32_t mark = 0x000000;
  // Black pels are counted in a strip 20 wide at the left edge, where the check mark appears. The
  // empty text keeps letters out of the count, and the count before allows for black already in
  // the box's outline.
  const size_t before = pelsOf(mark, 121, 120, 20, 30);
  ui.run([&] { WinSendMsg(box.control, BM_SETCHECK, MPFROMSHORT(1), 0); });
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_GT(pelsOf(mark, 121, 120, 20, 30), before + 5);
}

// ---- WinDrawText --------------------------------------------------------------------

TEST_F(ControlsTest, DrawTextQueriesExtentsAndBreaksWords) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 400, 100);
  ui.run([&] {
    const HPS hps = WinGetPS(w);
    // Switches the presentation space to RGB colours, so that colour arguments are read as values
    // and not as indexes.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL r{0, 0, 400, 100};
    // A length of -1 means that the text ends at its zero byte. With DT_QUERYEXTENT nothing is
    // drawn: r is replaced by the text's box, centred on (200, 50) in the 400 x 100 rectangle.
    EXPECT_EQ(WinDrawText(hps, -1, "Hello", &r, 0, 0, DT_CENTER | DT_VCENTER | DT_QUERYEXTENT), 5);
    EXPECT_GT(r.xRight - r.xLeft, 10);
    EXPECT_NEAR((r.xLeft + r.xRight) / 2, 200, 1);
    EXPECT_NEAR((r.yBottom + r.yTop) / 2, 50, 1);
    RECTL one{0, 0, 400, 100};
    WinDrawText(hps, -1, "one", &one, 0, 0, DT_QUERYEXTENT);
    // Only "one " fits a box just wider than "one".
    RECTL narrow{0, 0, one.xRight + 2, 100};
    // The answer is the number of characters used, 4 for "one " with its space, so a caller can
    // draw the next line starting at that offset.
    EXPECT_EQ(WinDrawText(hps, -1, "one two three", &narrow, 0, 0, DT_WORDBREAK), 4);
    // A word longer than the box is drawn whole (clipped).
    RECTL tiny{0, 0, 3, 100};
    // At least one word is always consumed, even in a box 3 pels wide; an answer of 0 would keep a
    // caller that draws line by line looping forever.
    EXPECT_EQ(WinDrawText(hps, -1, "one two", &tiny, 0, 0, DT_WORDBREAK), 4);
    // A mnemonic mark is not counted in the extent.
    RECTL plain{0, 0, 400, 100}, marked{0, 0, 400, 100};
    WinDrawText(hps, -1, "File", &plain, 0, 0, DT_QUERYEXTENT);
    WinDrawText(hps, -1, "~File", &marked, 0, 0, DT_QUERYEXTENT | DT_MNEMONIC);
    EXPECT_EQ(plain.xRight - plain.xLeft, marked.xRight - marked.xLeft);
    EXPECT_EQ(WinDrawText(hps, -1, nullptr, &r, 0, 0, 0), 0);
    WinReleasePS(hps);
    EXPECT_EQ(WinDrawText(hps, -1, "x", &r, 0, 0, 0), 0);  // a released space
  });
}

TEST_F(ControlsTest, AListBoxMadeAtItsSizeShowsItsScrollBarAtOnce) {
  UiThread ui;
  const Owned o = makeControl(ui, WC_LISTBOX, 0, "", 120, 100);
  ASSERT_NE(o.control, NULLHANDLE);
  ASSERT_TRUE(ui.waitIdle());
  const qn::config::DesktopConfig cfg = qn::config::current();
  // The whole list box is painted: the bare desktop shows nowhere through
  // it, and the scroll bar's grey arrow buttons stand at its right edge.
  EXPECT_EQ(pelsOf(cfg.desktopColor, 120, 120, 120, 100), 0u);
  // The bar's width is asked from the system, and the strip counted is that many pels wide, ending
  // at the list box's right edge at 240.
  const LONG barCx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  EXPECT_GT(pelsOf(0xC0C0C0, 120 + 120 - barCx, 120, barCx, 100), 0u);
}

}  // namespace
}  // namespace qntest
