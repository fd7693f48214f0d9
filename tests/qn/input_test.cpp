// Device input: hit testing, capture, double clicks, keys and their layout,
// key states, activation and focus on click, accelerators.
#include <cstring>

#include "support.h"

namespace qntest {
namespace {

using InputTest = QnTest;

// Recovers the number packed in a message parameter, so that its fields can be masked and shifted
// out. MPARAM is a pointer type, so the cast goes through uintptr_t before narrowing to ULONG.
ULONG mp(MPARAM m) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(m)); }

TEST_F(InputTest, MouseMessagesGoToTheWindowUnderThePointerInItsCoordinates) {
  UiThread ui;
  const HWND top = ui.createWindow(HWND_DESKTOP, 100, 100, 300, 200);
  // A child's position is relative to its parent: its origin on the screen is (100 + 50, 100 + 50)
  // = (150, 150), so the screen point (170, 180) is (20, 30) in it.
  const HWND child = ui.createWindow(top, 50, 50, 100, 100);
  qn::input::mouse_move(170, 180);  // child (20, 30)
  qn::input::mouse_move(110, 110);  // top (10, 10)
  // The window's messages are handled on the UI thread, so the journal is read only once that
  // thread is idle. The test stops here if it never gets there, as the counts below would mean
  // nothing.
  ASSERT_TRUE(ui.waitIdle());
  auto inChild = Journal::instance().of(child, WM_MOUSEMOVE);
  auto inTop = Journal::instance().of(top, WM_MOUSEMOVE);
  // Asserted rather than expected, because the lines below index element 0.
  ASSERT_EQ(inChild.size(), 1u);
  ASSERT_EQ(inTop.size(), 1u);
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(inChild[0].mp1)), 20);
  EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(inChild[0].mp1)), 30);
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(inTop[0].mp1)), 10);
  POINTL pos;
  EXPECT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &pos));
  EXPECT_EQ(pos.x, 110);
  EXPECT_EQ(pos.y, 110);
  // Screen y counts upwards from the bottom edge, so the top row of this 768-row screen is 767.
  EXPECT_EQ(qn::input::y_from_top(0), 767);
}

TEST_F(InputTest, CaptureTakesAllMouseInputWithNegativeCoordinates) {
  UiThread ui;
  const HWND a = ui.createWindow(HWND_DESKTOP, 100, 100, 100, 100);
  const HWND b = ui.createWindow(HWND_DESKTOP, 400, 100, 100, 100);
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, a));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), a);
  // The point is outside a: only the capture can bring this move and the click to it.
  qn::input::mouse_move(450, 50);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(Journal::instance().of(b, WM_MOUSEMOVE).empty());
  auto moves = Journal::instance().of(a, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  // Relative to a's origin (100, 100), the point (450, 50) is x = 450 - 100 = 350 and y = 50 - 100
  // = -50. Each coordinate travels in 16 bits, so the cast to SHORT is needed to read 0xFFCE as
  // -50.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(moves[0].mp1)), 350);
  EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(moves[0].mp1)), -50);
  EXPECT_EQ(Journal::instance().of(a, WM_BUTTON1UP).size(), 1u);
  // A null window releases the capture and hit testing applies again: (451, 150) lies in b, which
  // spans 400 to 499 across and 100 to 199 up.
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, 0));
  qn::input::mouse_move(451, 150);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(Journal::instance().of(b, WM_MOUSEMOVE).size(), 1u);
}

// A window that held the pointer when its top-level window was disabled
// (a modal window opening over it) must not keep the clicks meant for the
// window on top.
TEST_F(InputTest, DisablingAnAncestorTakesTheCaptureAway) {
  UiThread ui;
  const HWND owner = ui.createWindow(HWND_DESKTOP, 100, 100, 300, 200);
  const HWND inner = ui.createWindow(owner, 10, 10, 100, 100);
  const HWND modal = ui.createWindow(HWND_DESKTOP, 500, 100, 100, 100);
  const HWND other = ui.createWindow(HWND_DESKTOP, 100, 400, 100, 100);
  // The control case comes first: other is not below owner, so disabling owner must leave its
  // capture alone.
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, other));
  ASSERT_TRUE(WinEnableWindow(owner, FALSE));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), other) << "the capture of a window outside stays";
  // Enabled again so that the next disable is a real change of state, this time with the capture
  // on a descendant of owner.
  ASSERT_TRUE(WinEnableWindow(owner, TRUE));
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, inner));
  ASSERT_TRUE(WinEnableWindow(owner, FALSE));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  // The point lies in modal, which starts at (500, 100). Had inner kept the capture, it would have
  // received this click instead.
  qn::input::mouse_move(550, 150);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(Journal::instance().of(inner, WM_BUTTON1DOWN).empty());
  EXPECT_EQ(Journal::instance().of(modal, WM_BUTTON1DOWN).size(), 1u);
}

TEST_F(InputTest, DoubleClicksFollowTheDoubleClickTime) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 200);
  // The pointer stays on this spot for the whole test, so only the time and the button decide what
  // counts as a double click.
  qn::input::mouse_move(50, 50);
  qn::input::click(1);
  // The clock is moved by hand, so the intervals are exact and do not depend on how fast the test
  // runs.
  qn::clock::advance(200);
  qn::input::click(1);  // within 500 ms: double
  qn::clock::advance(200);
  qn::input::click(1);  // a third is a new press
  qn::clock::advance(600);
  qn::input::click(1);  // too late for a double
  qn::input::click(2);
  qn::input::click(1);  // another button came between
  ASSERT_TRUE(ui.waitIdle());
  std::vector<ULONG> buttons;
  // Pointer moves, activation and other traffic are dropped; the range check relies on the button
  // messages having consecutive numbers.
  for (ULONG m : Journal::instance().messagesOf(w)) {
    if (m >= WM_BUTTON1DOWN && m <= WM_BUTTON3DBLCLK) buttons.push_back(m);
  }
  // Six clicks give twelve messages, a press and a release each. Only the second click's press is
  // a double; the last one follows with no time passing and is still a plain press.
  EXPECT_EQ(buttons, (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP,
                                         WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DOWN, WM_BUTTON1UP,
                                         WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON1DOWN, WM_BUTTON1UP}));
}

TEST_F(InputTest, KeysArriveAsCharMessagesLaidOutByTheTable) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 200);
  // Keys go to the focus window, so w must have the focus before any are sent. The call runs on
  // the UI thread, which owns the window.
  ui.run([&] { WinSetFocus(HWND_DESKTOP, w); });
  qn::input::key_down(0x1E, 'a', 0);
  qn::input::key_up(0x1E, 'a', 0);
  // The modifier argument only sets a flag in the message. No Shift or Ctrl key press of its own
  // is recorded, which is why four calls give exactly four WM_CHARs.
  qn::input::key_down(qn::input::kScanHome, 0, VK_HOME, qn::input::Modifiers::Shift);
  qn::input::key_down(0x1E, 'a', 0, qn::input::Modifiers::Ctrl);
  ASSERT_TRUE(ui.waitIdle());
  auto chars = Journal::instance().of(w, WM_CHAR);
  ASSERT_EQ(chars.size(), 4u);
  // One row for each call above, in order. The Ctrl row still carries the character 'a' but not
  // KC_CHAR, so a reader must test the flag and not just the character.
  struct Expect {
    USHORT fs;
    UCHAR scan;
    USHORT ch, vk;
  } expected[] = {
      {KC_CHAR | KC_SCANCODE | KC_TOGGLE, 0x1E, 'a', 0},
      {KC_CHAR | KC_SCANCODE | KC_TOGGLE | KC_KEYUP, 0x1E, 'a', 0},  // the toggle state stays
      {KC_SCANCODE | KC_VIRTUALKEY | KC_SHIFT | KC_TOGGLE, qn::input::kScanHome, 0, VK_HOME},
      {KC_SCANCODE | KC_CTRL, 0x1E, 'a', 0},  // toggled off by this second press
  };
  for (size_t i = 0; i < 4; ++i) {
    // The first parameter holds the flags in bits 0 to 15, the repeat count in 16 to 23 and the
    // scan code from 24 up; the second holds the character in its low half and the virtual key in
    // its high half. For the plain 'a' press the second is 0x00000061.
    const ULONG m1 = mp(chars[i].mp1), m2 = mp(chars[i].mp2);
    EXPECT_EQ(m1 & 0xFFFF, expected[i].fs) << i;
    EXPECT_EQ((m1 >> 16) & 0xFF, 1u) << i;  // repeat count
    EXPECT_EQ(m1 >> 24, expected[i].scan) << i;
    EXPECT_EQ(m2 & 0xFFFF, expected[i].ch) << i;
    EXPECT_EQ(m2 >> 16, expected[i].vk) << i;
  }
}

TEST_F(InputTest, KeyStateIsThatOfTheMessageBeingProcessed) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 200);
  std::vector<LONG> buttonStates;
  // Samples the button from inside the message handler. The events are sent without waiting
  // between them, so the button may already be up again while an earlier message is being handled;
  // the answer must still fit that message.
  Hook hook = [&](const Received &r) -> MRESULT {
    if (r.msg == WM_BUTTON2DOWN || r.msg == WM_MOUSEMOVE || r.msg == WM_BUTTON2UP) {
      buttonStates.push_back(WinGetKeyState(HWND_DESKTOP, VK_BUTTON2));
    }
    return nullptr;
  };
  ui.setHook(w, &hook);
  // Declared after the hook, whose address the window was given, so it is destroyed before both
  // the hook and ui.
  const HookReset reset1(ui, w);
  qn::input::mouse_move(10, 10);
  qn::input::button_down(2);
  qn::input::mouse_move(20, 20);
  qn::input::button_up(2);
  qn::input::mouse_move(30, 30);
  ASSERT_TRUE(ui.waitIdle());
  // In order: move before the press 0, press 0x8000, move while held 0x8000, release 0, move after
  // it 0. A press already counts as down and a release as up in their own handlers.
  EXPECT_EQ(buttonStates, (std::vector<LONG>{0, 0x8000, 0x8000, 0, 0}));
  // Modifier keys show in the mouse messages' flags.
  Journal::instance().clear();
  qn::input::key_down(qn::input::kScanShift, 0, VK_SHIFT);
  qn::input::mouse_move(40, 40);
  qn::input::key_up(qn::input::kScanShift, 0, VK_SHIFT);
  ASSERT_TRUE(ui.waitIdle());
  auto moves = Journal::instance().of(w, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  // The high half of the second parameter carries the keyboard flags. Shift is released right
  // after the move is sent, yet the move still reports it as held.
  EXPECT_EQ(SHORT2FROMMP(moves[0].mp2), KC_SHIFT);
}

TEST_F(InputTest, ClickActivatesTheTopLevelWindowAndMovesFocusInOrder) {
  UiThread ui;
  const HWND left = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 200);
  const HWND right = ui.createWindow(HWND_DESKTOP, 300, 0, 200, 200);
  // On the screen the field starts at (310, 10), so the click at (320, 20) hits it and not the
  // bare part of right.
  const HWND field = ui.createWindow(right, 10, 10, 50, 50);
  ui.run([&] { WinSetFocus(HWND_DESKTOP, left); });
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), left);
  // The field takes the focus on its own press, as a control would.
  Hook takeFocus = [&](const Received &r) -> MRESULT {
    if (r.msg == WM_BUTTON1DOWN) WinSetFocus(HWND_DESKTOP, r.hwnd);
    return nullptr;
  };
  ui.setHook(field, &takeFocus);
  const HookReset reset2(ui, field);
  Journal::instance().clear();
  qn::input::mouse_move(320, 20);
  qn::input::click(1);
  // Typed before anyone looked: still goes where the click put the focus.
  qn::input::type_text("x");
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), right);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), right);
  std::vector<std::pair<HWND, bool>> focus;
  // The low half of the second parameter is nonzero for the window gaining the focus and zero for
  // the one losing it.
  for (const auto &r : Journal::instance().of(WM_SETFOCUS))
    focus.emplace_back(r.hwnd, SHORT1FROMMP(r.mp2) != 0);
  // left loses, right gains (activation), right loses, field gains.
  EXPECT_EQ(focus, (std::vector<std::pair<HWND, bool>>{
                       {left, false}, {right, true}, {right, false}, {field, true}}));
  // Just the deactivation: the journal was cleared after left had become active.
  EXPECT_EQ(Journal::instance().of(left, WM_ACTIVATE).size(), 1u);
  // The press and the release of x both reach the field, though it had no focus yet when the click
  // was sent.
  EXPECT_EQ(Journal::instance().of(field, WM_CHAR).size(), 2u);
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
  UiThread ui;
  const HWND frame = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 200);
  const HWND child = ui.createWindow(frame, 10, 10, 50, 50);
  // Only the frame is disabled. The child is itself enabled, but the click at (20, 20) inside it
  // must reach neither of them.
  ui.run([&] { WinEnableWindow(frame, FALSE); });
  qn::input::mouse_move(20, 20);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(Journal::instance().of(child, WM_BUTTON1DOWN).empty());
  EXPECT_TRUE(Journal::instance().of(frame, WM_BUTTON1DOWN).empty());
  EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

TEST_F(InputTest, FocusMessagesNameTheOtherWindow) {
  UiThread ui;
  const HWND a = ui.createWindow(HWND_DESKTOP, 0, 0, 10, 10);
  const HWND b = ui.createWindow(a, 0, 0, 5, 5);
  ui.run([&] { WinSetFocus(HWND_DESKTOP, a); });
  Journal::instance().clear();
  ui.run([&] { WinSetFocus(HWND_DESKTOP, b); });
  auto f = Journal::instance().of(WM_SETFOCUS);
  ASSERT_EQ(f.size(), 2u);
  // The loser is told first and its message names the window gaining the focus; the gainer's
  // message then names the one that lost it.
  EXPECT_EQ(f[0].hwnd, a);
  EXPECT_EQ(HWNDFROMMP(f[0].mp1), b);
  EXPECT_EQ(f[1].hwnd, b);
  EXPECT_EQ(HWNDFROMMP(f[1].mp1), a);
  // Destroying the focus window hands the focus to its parent.
  ui.run([&] { WinDestroyWindow(b); });
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
}

TEST_F(InputTest, SystemAcceleratorsTurnKeysIntoHelpAndSystemCommands) {
  UiThread ui;
  const HWND frame = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 200);
  const HWND client = ui.createWindow(frame, 0, 0, 200, 200);
  // Swallows system commands so that the Alt+F4 below does not close the frame in the middle of
  // the test; everything else gets default processing.
  Hook keepOpen = [](const Received &r) -> MRESULT {
    return r.msg == WM_SYSCOMMAND ? nullptr : WinDefWindowProc(r.hwnd, r.msg, r.mp1, r.mp2);
  };
  ui.setHook(frame, &keepOpen);
  const HookReset reset3(ui, frame);
  ui.run([&] { WinSetFocus(HWND_DESKTOP, client); });
  qn::input::press_function_key(1);
  qn::input::press_function_key(10, qn::input::Modifiers::Shift);
  qn::input::press_function_key(4, qn::input::Modifiers::Alt);
  ASSERT_TRUE(ui.waitIdle());
  std::vector<QMSG> commands;
  // Looks at the messages as the UI thread's loop fetched them, where a translated key shows up as
  // a command in place of its WM_CHAR.
  for (const QMSG &q : ui.gotMessages()) {
    if (q.msg == WM_HELP || q.msg == WM_SYSCOMMAND || q.msg == WM_COMMAND) commands.push_back(q);
  }
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].msg, WM_HELP);
  // The focus is on client, yet the command is addressed to the frame above it.
  EXPECT_EQ(commands[0].hwnd, frame);
  EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_ACCELERATOR);
  EXPECT_EQ(commands[1].msg, WM_SYSCOMMAND);
  EXPECT_EQ(SHORT1FROMMP(commands[1].mp1), SC_SYSMENU);
  EXPECT_EQ(SHORT1FROMMP(commands[2].mp1), SC_CLOSE);
  // Key releases are not translated; the keys' WM_CHARs are gone.
  EXPECT_EQ(Journal::instance().of(client, WM_CHAR).size(), 3u);
}

// The way a frame edits the system table: the five keys become commands.
TEST_F(InputTest, EditedCopyOfTheSystemTableOnAFrameGivesCommands) {
  UiThread ui;
  const HWND frame = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 200);
  const HWND canvas = ui.createWindow(frame, 0, 0, 200, 200);
  const HACCEL system = WinQueryAccelTable(ui.hab(), 0);
  // Called without a buffer, it returns the size in bytes. The second call then fills a buffer of
  // just that size and must report the same number.
  const ULONG size = WinCopyAccelTable(system, nullptr, 0);
  ASSERT_GT(size, sizeof(ACCELTABLE));
  std::vector<BYTE> buffer(size);
  // Points into buffer, which owns the memory and must neither be resized nor go away while table
  // is in use.
  auto *table = reinterpret_cast<ACCELTABLE *>(buffer.data());
  ASSERT_EQ(WinCopyAccelTable(system, table, size), size);
  // Each edit clears the 0x0200 or 0x0100 bit and keeps the others: 0x0202 becomes 0x0002 and
  // 0x010A becomes 0x000A. With that bit gone the key arrives as WM_COMMAND carrying the new cmd.
  struct Edit {
    USHORT key, from, to, cmd;
  } edits[] = {
      {VK_F1, 0x0202, 0x0002, 0x8001}, {VK_F10, 0x0102, 0x0002, 0x8002}, {VK_F1, 0x010A, 0x000A, 0x8003},
      {VK_F9, 0x010A, 0x000A, 0x8004}, {VK_F10, 0x010A, 0x000A, 0x8005},
  };
  int changed = 0;
  for (USHORT i = 0; i < table->cAccel; ++i) {
    ACCEL &a = table->aaccel[i];
    for (const Edit &e : edits) {
      // Key and flags must both match, since F1 and F10 are each listed twice with different
      // flags. No edited value equals a from value, so an entry cannot be edited twice.
      if (a.key == e.key && a.fs == e.from) {
        a.fs = e.to;
        a.cmd = e.cmd;
        ++changed;
      }
    }
  }
  // Fewer than five would mean that the system table lacks an entry the edits rely on, and the key
  // presses below would then test nothing.
  ASSERT_EQ(changed, 5);
  const HACCEL javaTable = WinCreateAccelTable(ui.hab(), table);
  ASSERT_NE(javaTable, 0u);
  ASSERT_TRUE(WinSetAccelTable(ui.hab(), javaTable, frame));
  // The frame now answers with its own table; until one is set, the system table is the one in
  // force.
  EXPECT_EQ(WinQueryAccelTable(ui.hab(), frame), javaTable);
  Hook keepOpen = [](const Received &r) -> MRESULT {
    return r.msg == WM_SYSCOMMAND ? nullptr : WinDefWindowProc(r.hwnd, r.msg, r.mp1, r.mp2);
  };
  ui.setHook(frame, &keepOpen);
  const HookReset reset4(ui, frame);
  ui.run([&] { WinSetFocus(HWND_DESKTOP, canvas); });
  qn::input::press_function_key(1);
  qn::input::press_function_key(10);
  qn::input::press_function_key(1, qn::input::Modifiers::Shift);
  qn::input::press_function_key(9, qn::input::Modifiers::Shift);
  qn::input::press_function_key(10, qn::input::Modifiers::Shift);
  // Not among the edits, so the copied entry still gives a system command.
  qn::input::press_function_key(4, qn::input::Modifiers::Alt);
  ASSERT_TRUE(ui.waitIdle());
  std::vector<std::pair<ULONG, USHORT>> got;
  for (const QMSG &q : ui.gotMessages()) {
    if (q.msg == WM_COMMAND || q.msg == WM_SYSCOMMAND || q.msg == WM_HELP) {
      EXPECT_EQ(q.hwnd, frame);
      EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_ACCELERATOR);
      got.emplace_back(q.msg, SHORT1FROMMP(q.mp1));
    }
  }
  EXPECT_EQ(got, (std::vector<std::pair<ULONG, USHORT>>{{WM_COMMAND, 0x8001},
                                                        {WM_COMMAND, 0x8002},
                                                        {WM_COMMAND, 0x8003},
                                                        {WM_COMMAND, 0x8004},
                                                        {WM_COMMAND, 0x8005},
                                                        {WM_SYSCOMMAND, SC_CLOSE}}));
  // The system table cannot be destroyed by a caller. The created one can, even though it is still
  // set on the frame.
  EXPECT_FALSE(WinDestroyAccelTable(system));
  EXPECT_TRUE(WinDestroyAccelTable(javaTable));
}

TEST_F(InputTest, TypeTextUsesShiftForUpperCase) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 0, 0, 200, 200);
  ui.run([&] { WinSetFocus(HWND_DESKTOP, w); });
  qn::input::type_text("Hi!\n");
  ASSERT_TRUE(ui.waitIdle());
  std::string typed;
  for (const auto &r : Journal::instance().of(w, WM_CHAR)) {
    const ULONG fs = mp(r.mp1) & 0xFFFF;
    // Releases carry the character too and would double every letter, and the presses of Shift
    // itself have no KC_CHAR. Enter comes through as '\r', which is why the '\n' sent is expected
    // as '\r'.
    if (!(fs & KC_KEYUP) && (fs & KC_CHAR)) typed += static_cast<char>(mp(r.mp2) & 0xFF);
  }
  EXPECT_EQ(typed, "Hi!\r");
  bool needsShift = false;
  EXPECT_EQ(qn::input::scan_code_of('A', &needsShift), 0x1E);
  EXPECT_TRUE(needsShift);
  // needsShift is still true from 'A', so the false expected next proves that the call writes it
  // in both cases.
  EXPECT_EQ(qn::input::scan_code_of('1', &needsShift), 0x02);
  EXPECT_FALSE(needsShift);
}

TEST_F(InputTest, SystemPointersAndThePointerShape) {
  const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  // With FALSE the call hands out the system's own shared pointer, which is why destroying it
  // below is refused.
  const HPOINTER text = WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE);
  ASSERT_NE(arrow, 0u);
  EXPECT_NE(arrow, text);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, text));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), text);
  EXPECT_FALSE(WinDestroyPointer(text));
  // TRUE asks for a private copy, which belongs to the caller and can be destroyed.
  const HPOINTER copy = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, TRUE);
  qn::test::PointerImage img;
  ASSERT_TRUE(qn::test::pointer_image(copy, &img));
  EXPECT_EQ(img.cx, 32u);
  EXPECT_TRUE(WinDestroyPointer(copy));
  // A destroyed handle is no longer accepted as the pointer shape.
  EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, copy));
  // An identifier that names no system pointer yields a null handle.
  EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 99, FALSE), 0u);
}

}  // namespace
}  // namespace qntest
