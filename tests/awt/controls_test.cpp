// Buttons, check boxes, radio groups, labels, dialogs and plain windows as a
// program and a person see them: pressed by the mouse and the space bar,
// toggled, grouped, relabelled, realigned, shown modal over their frame and
// closed from their own handlers, with the action events that follow; and
// what bad use and a lack of memory leave behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "awt_support.hpp"
#include "kovai/vm.hpp"
#include "kovaw_test/device_input.hpp"
#include "kovaw_test/subclass.hpp"
#include "kovaz/kovaz_test.h"
#include "qn/qn.h"
#include "qn/qn_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_records.h"

namespace awt_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Goes from the Java object to its peer and on to the native record in the peer's pData. Null
// means that the component has no peer or the peer has no record; the out-of-memory tests below
// use this to tell whether a create succeeded.
const ComponentData *recordOf(const awt::Component &c) {
  HObject *peer = vm::get_ref(c.handle(), "peer");
  return peer != nullptr ? static_cast<const ComponentData *>(vm::get_ptr(peer, "pData")) : nullptr;
}

// Looked up afresh at each call, because a control's window can be replaced: a change of a label's
// alignment makes a new one. A test that needs the old handle must save it first.
HWND windowOf(const awt::Component &c) {
  const ComponentData *record = recordOf(c);
  return record != nullptr ? record->hwnd : NULLHANDLE;
}

// The pointer over a Java point of the component's own window.
void pointAt(const awt::Component &c, int x, int y) {
  kovaw_test::moveTo(kovaw_test::screenOfJavaPoint(windowOf(c), x, y));
}
// Needs a component that is already laid out, so call it after show() or validate(): the centre is
// worked out from the current size.
void pointAtCentre(const awt::Component &c) { pointAt(c, c.size().width / 2, c.size().height / 2); }

// Does not wait for the events of the click. The caller calls settle() before it reads the log or
// the state, and may make several clicks first.
void clickOn(const awt::Component &c) {
  pointAtCentre(c);
  click();
  pause();
}

// Logs "<name>: action <arg>" for every action event of c; arg is the
// label of a button, "true" or "false" for a check box.
void logActions(awt::Component &c, const std::string &name) {
  // The name is captured by value: callers pass literals, so the string behind the reference is
  // gone when the first event comes.
  c.on_action([name](awt::Event &e) {
    HObject *arg = vm::get_ref(e.handle(), "arg");
    std::string text = "(null)";
    // The Boolean test comes first, since the other branch takes the argument for a string. The
    // quotes there keep an empty label, '', apart from the missing argument, (null).
    if (arg != nullptr && vm::is_instance_of(arg, "java/lang/Boolean"))
      text = vm::get_bool(arg, "value") ? "true" : "false";
    else if (arg != nullptr)
      text = "'" + vm::to_std_string(arg) + "'";
    log().add(name + ": action " + text);
    return true;
  });
}

// Asks the window itself, not the Java object, so a test can compare this with state() and notice
// when the two disagree.
ULONG checkOf(const awt::Component &c) {
  return static_cast<ULONG>(LONGFROMMR(WinSendMsg(windowOf(c), BM_QUERYCHECK, MPVOID, MPVOID)));
}

std::string textOf(HWND hwnd) {
  // One byte more than the length, for the closing NUL. For "Apply" the buffer has 6 bytes, the
  // query returns 5, and the resize cuts the NUL off again; an empty text goes from 1 byte to 0.
  std::string text(static_cast<size_t>(WinQueryWindowTextLength(hwnd)) + 1, '\0');
  text.resize(static_cast<size_t>(WinQueryWindowText(hwnd, static_cast<LONG>(text.size()), text.data())));
  return text;
}

// The frame is made here but not shown. Most tests add their controls first and then call show(),
// which drops the events that showing causes, so the log holds only what the test itself does.
class ControlsTest : public ::testing::Test {
 protected:
  static constexpr awt::Rect kBounds{100, 80, 420, 300};

  void SetUp() override {
    ASSERT_TRUE(up());
    // Parks the pointer at x 0, left of the frame's left edge at 100, so that the new frame does
    // not appear under it.
    qn::input::mouse_move(0, 0);
    pause();
    frame = std::make_unique<awt::Frame>("Controls");
    frame->set_layout(awt::FlowLayout{});
    frame->reshape(kBounds);
    log().clear();
  }
  void TearDown() override {
    // The frame is null when SetUp stopped at its first assertion or when the test has already
    // destroyed it.
    if (frame) frame->dispose();
    qn::input::mouse_move(0, 0);
    pause();
    // Events still under way are delivered before the log is cleared; otherwise they could turn up
    // in the log of the next test.
    settle();
    log().clear();
  }
  void show() {
    const awt::Status s = frame->show();
    // A failed ASSERT leaves only this helper, not the test that called it; the test then runs on
    // with a frame that is not shown.
    ASSERT_TRUE(s) << s.error;
    settle();
    log().clear();
  }

  std::unique_ptr<awt::Frame> frame;
};

// ---- buttons ------------------------------------------------------------------------

TEST_F(ControlsTest, AButtonPressedByTheMouseOrTheSpaceBarIsOneActionWithItsLabel) {
  awt::Button ok("OK");
  logActions(ok, "ok");
  frame->add(ok);
  show();
  // The layout must have given the button a real size, or the click at its centre would prove
  // nothing.
  EXPECT_GT(ok.size().width, 20);
  EXPECT_GT(ok.size().height, 10);
  clickOn(ok);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("ok: action 'OK'"));
  // The click gave it the focus: the space bar presses it too.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), windowOf(ok));
  // Typed keys go to the window with the focus, wherever the pointer is, so this depends on the
  // focus checked just before.
  type(" ");
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("ok: action 'OK'", "ok: action 'OK'"));
}

TEST_F(ControlsTest, TheParentsOwnProcedureStillSeesThePressAndTheTracesTellOfIt) {
  awt::Panel panel;
  panel.set_preferred_size({200, 60});
  frame->add(panel);
  show();
  // Watched before the button exists, the panel's procedure is what the
  // button peer's owner procedure passes the press on to.
  kovaw_test::subclassWith(windowOf(panel), [](PFNWP previous, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The source of a WM_COMMAND is in the low half of mp2, so commands from menus or accelerator
    // keys are not logged. Every message is then passed on, which keeps the panel working as
    // before.
    if (msg == WM_COMMAND && SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON) log().add("panel: WM_COMMAND");
    return previous(hwnd, msg, mp1, mp2);
  });
  awt::Button b("Traced");
  panel.add(b);
  // The frame was laid out before this button was added, so the panel is laid out again here to
  // give the button a place to be clicked.
  panel.validate();
  settle();
  // Started only after the button exists, so the captured traces come from the click and not from
  // the create.
  kovaz::test::Capture capture(AWT_MASK_WINPROC);
  clickOn(b);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("panel: WM_COMMAND"));
  EXPECT_TRUE(capture.contains("Button pushed...")) << capture.text();
  EXPECT_TRUE(capture.contains("Found xo=")) << capture.text();
}

TEST_F(ControlsTest, APressDraggedOffTheButtonPressesNothing) {
  awt::Button ok("OK");
  logActions(ok, "ok");
  frame->add(ok);
  show();
  pointAtCentre(ok);
  press();
  // Ends 40 units beyond the lower right corner: for a button of 60 by 25 that is the point (100,
  // 65), well outside it when the mouse button is released.
  pointAt(ok, ok.size().width + 40, ok.size().height + 40);
  release();
  settle();
  EXPECT_THAT(log().lines(), IsEmpty());
}

TEST_F(ControlsTest, ANewLabelOfAButtonShowsAndIsTheNextActionsArg) {
  awt::Button b;  // no label: an empty text
  logActions(b, "b");
  frame->add(b);
  show();
  EXPECT_EQ(textOf(windowOf(b)), "");
  b.set_label("Apply");
  // Read without settle(): the window must have the new text by the time set_label returns.
  EXPECT_EQ(textOf(windowOf(b)), "Apply");
  clickOn(b);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("b: action 'Apply'"));
}

// ---- check boxes and radio groups ------------------------------------------------------------

TEST_F(ControlsTest, ACheckBoxClickTogglesItsStateAndReportsIt) {
  awt::Checkbox bold("Bold");
  logActions(bold, "bold");
  frame->add(bold);
  show();
  clickOn(bold);
  settle();
  EXPECT_TRUE(bold.state());
  EXPECT_EQ(checkOf(bold), 1u);
  clickOn(bold);
  settle();
  EXPECT_FALSE(bold.state());
  EXPECT_EQ(checkOf(bold), 0u);
  EXPECT_THAT(log().lines(), ElementsAre("bold: action true", "bold: action false"));
}

TEST_F(ControlsTest, TwoQuickClicksOnACheckBoxToggleItTwice) {
  awt::Checkbox bold("Bold");
  logActions(bold, "bold");
  frame->add(bold);
  show();
  pointAtCentre(bold);
  click();
  // Only 50 ms and no pause() between the clicks, unlike clickOn. The second must still count as a
  // click of its own, so the box goes from off to on and back to off.
  qn::clock::advance(50);
  click();
  settle();
  EXPECT_FALSE(bold.state());
  EXPECT_THAT(log().lines(), ElementsAre("bold: action true", "bold: action false"));
}

TEST_F(ControlsTest, SelectingARadioButtonClearsTheOthersOfItsGroup) {
  awt::CheckboxGroup colours;
  awt::Checkbox red("Red", colours, true), green("Green", colours, false), blue("Blue", colours, false);
  for (auto *c : {&red, &green, &blue}) frame->add(*c);
  logActions(green, "green");
  logActions(blue, "blue");
  show();
  EXPECT_EQ(checkOf(red), 1u);
  clickOn(green);
  settle();
  EXPECT_TRUE(green.state());
  EXPECT_FALSE(red.state());
  EXPECT_EQ(checkOf(red), 0u);
  EXPECT_EQ(checkOf(green), 1u);
  // The handles are compared because current() returns a wrapper of its own; the Java object
  // behind it is what must be the same.
  EXPECT_EQ(colours.current()->handle(), green.handle());
  clickOn(blue);
  settle();
  EXPECT_FALSE(green.state());
  EXPECT_EQ(checkOf(green), 0u);
  // Clicked again, a radio button goes off, and the group has none on.
  clickOn(blue);
  settle();
  EXPECT_FALSE(blue.state());
  EXPECT_EQ(checkOf(blue), 0u);
  EXPECT_FALSE(colours.current().has_value());
  // Green was switched off by the click on blue, yet there is no "green: action false": only the
  // button that was clicked reports an action.
  EXPECT_THAT(log().lines(), ElementsAre("green: action true", "blue: action true", "blue: action false"));
}

TEST_F(ControlsTest, SetStateChecksTheBoxWithoutAnAction) {
  awt::Checkbox box("Box");
  logActions(box, "box");
  frame->add(box);
  show();
  box.set_state(true);
  settle();
  EXPECT_EQ(checkOf(box), 1u);
  EXPECT_THAT(log().lines(), IsEmpty());
}

// Group membership and appearance are separate: the group decides who is switched off, while the
// window's style stays as it was created.
TEST_F(ControlsTest, ACheckBoxMovedBetweenGroupsKeepsItsLookAndJoinsTheNewGroup) {
  awt::CheckboxGroup first, second;
  awt::Checkbox a("A", first, true), plain("Plain", false);
  frame->add(a);
  frame->add(plain);
  show();
  const ULONG plainStyle = WinQueryWindowULong(windowOf(plain), QWL_STYLE) & BS_PRIMARYSTYLES;
  // A is on while it moves, so it leaves the first group with nothing selected and becomes the
  // current one of the second.
  a.set_group(&second);
  EXPECT_FALSE(first.current().has_value());
  EXPECT_EQ(second.current()->handle(), a.handle());
  plain.set_group(&second);
  // Only the primary style bits are compared; they tell a check box from a radio button.
  EXPECT_EQ(WinQueryWindowULong(windowOf(plain), QWL_STYLE) & BS_PRIMARYSTYLES, plainStyle);
  // Plain still looks like a check box, but as a member of the group it now switches A off.
  plain.set_state(true);
  EXPECT_FALSE(a.state());
  EXPECT_EQ(second.current()->handle(), plain.handle());
}

TEST_F(ControlsTest, AButtonAndACheckBoxInOnePanelBothReport) {
  awt::Panel panel;
  awt::Button b("Go");
  awt::Checkbox c("On");
  logActions(b, "b");
  logActions(c, "c");
  panel.add(b);
  panel.add(c);
  frame->add(panel);
  show();
  // Both clicks are made before any settle(), so the panel's window has to tell a button's command
  // from a check box's and report them in the order of the clicks.
  clickOn(b);
  clickOn(c);
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("b: action 'Go'", "c: action true"));
}

// ---- labels ------------------------------------------------------------------------------

TEST_F(ControlsTest, ALabelRealignedKeepsItsTextColoursStateAndPlace) {
  // The alignment change replaces the window, so everything the old one held has to be carried
  // over. The test gives the label a colour, disables it and notes its position, then looks for
  // each of these on the new window.
  awt::Label label("Caption", awt::Label::Align::Left);
  label.set_foreground(awt::Color::red);
  frame->add(label);
  show();
  label.disable();
  const HWND before = windowOf(label);
  SWP was{};
  ASSERT_TRUE(WinQueryWindowPos(before, &was));
  label.set_alignment(awt::Label::Align::Center);
  settle();
  const HWND after = windowOf(label);
  ASSERT_NE(after, NULLHANDLE);
  EXPECT_NE(after, before);
  // The old window must be destroyed, not merely hidden behind the new one.
  EXPECT_FALSE(WinIsWindow(0, before));
  // DT_RIGHT is in the mask so that a leftover alignment bit would show. Bits outside the mask,
  // such as visibility, are checked separately below.
  EXPECT_EQ(WinQueryWindowULong(after, QWL_STYLE) & (DT_CENTER | DT_RIGHT | DT_VCENTER | 0xFF),
            SS_TEXT | DT_VCENTER | DT_CENTER);
  EXPECT_EQ(textOf(after), "Caption");
  EXPECT_TRUE(WinIsWindowVisible(after));
  EXPECT_FALSE(WinIsWindowEnabled(after));
  SWP now{};
  ASSERT_TRUE(WinQueryWindowPos(after, &now));
  EXPECT_EQ(now.x, was.x);
  EXPECT_EQ(now.y, was.y);
  EXPECT_EQ(now.cx, was.cx);
  EXPECT_EQ(now.cy, was.cy);
  BYTE bgr[4] = {};
  ULONG found = 0;
  // Presentation parameters are otherwise inherited from the windows above, so QPF_NOINHERIT is
  // needed to see what the label itself has. The three bytes come as blue, green, red, which puts
  // red at index 2.
  ASSERT_EQ(WinQueryPresParam(after, PP_FOREGROUNDCOLOR, 0, &found, 3, bgr, QPF_NOINHERIT), 3u);
  EXPECT_EQ(bgr[2], 0xFF);
  // Its own colour only: the background still comes from the frame.
  EXPECT_EQ(WinQueryPresParam(after, PP_BACKGROUNDCOLOR, 0, &found, 3, bgr, QPF_NOINHERIT), 0u);
}

TEST_F(ControlsTest, ALabelKeepsItsWholeTextAcrossAChangeOfAlignment) {
  // 300 characters do not fit a 256-byte buffer, so a copy through one of that size would show as
  // a shortened text.
  const std::string longText(300, 'x');
  awt::Label label(longText);
  frame->add(label);
  show();
  label.set_alignment(awt::Label::Align::Right);
  EXPECT_EQ(textOf(windowOf(label)), longText);
}

TEST_F(ControlsTest, LabelsShowNullAndVeryLongTexts) {
  awt::Label empty;
  // 65536 characters, one more than a 16-bit length can hold: cut to 16 bits, the length would
  // become 0.
  const std::string huge(64 * 1024, 'y');
  awt::Label big(huge);
  frame->add(empty);
  frame->add(big);
  show();
  EXPECT_EQ(textOf(windowOf(empty)), "");
  EXPECT_EQ(textOf(windowOf(big)), huge);
  big.set_text("short again");
  EXPECT_EQ(textOf(windowOf(big)), "short again");
}

TEST_F(ControlsTest, AnImproperAlignmentIsRefusedAndChangesNothing) {
  awt::Label label("x", awt::Label::Align::Right);
  frame->add(label);
  show();
  // The setter returns nothing, so the refusal is fetched with take_error() as a Java exception.
  label.set_alignment(static_cast<awt::Label::Align>(7));
  const auto error = awt::take_error();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->class_name, "java/lang/IllegalArgumentException");
  EXPECT_EQ(label.alignment(), awt::Label::Align::Right);
}

TEST_F(ControlsTest, TheLabelPeerTakesAnUnknownAlignmentAsLeft) {
  awt::Label label("x", awt::Label::Align::Right);
  frame->add(label);
  show();
  // Calls the peer directly, past the component's own check, which would have refused 7. The label
  // starts out right-aligned so that the fall back to left is a visible change.
  vm::call(vm::get_ref(label.handle(), "peer"), "setAlignment", "(I)V", 7);
  EXPECT_EQ(WinQueryWindowULong(windowOf(label), QWL_STYLE) & (DT_CENTER | DT_RIGHT), DT_LEFT);
}

// ---- dialogs and windows --------------------------------------------------------------------

TEST_F(ControlsTest, AModalDialogDisablesItsFrameWhileShown) {
  show();
  awt::Dialog dialog(*frame, "Question", awt::Dialog::Modal::Yes);
  dialog.reshape({150, 120, 240, 140});
  ASSERT_TRUE(dialog.show());
  settle();
  EXPECT_FALSE(WinIsWindowEnabled(windowOf(*frame)));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), windowOf(dialog));
  EXPECT_EQ(WinQueryWindow(windowOf(dialog), QW_OWNER), windowOf(*frame));
  // Shown again: still one dialog over a disabled frame.
  ASSERT_TRUE(dialog.show());
  EXPECT_FALSE(WinIsWindowEnabled(windowOf(*frame)));
  // Two calls of show() are undone by a single hide(). If each show added to a count of disables,
  // the frame would stay disabled here.
  dialog.hide();
  settle();
  EXPECT_TRUE(WinIsWindowEnabled(windowOf(*frame)));
  EXPECT_TRUE(dialog.wait_hidden(0));
  dialog.dispose();
}

TEST_F(ControlsTest, ANonModalDialogLeavesItsFrameEnabled) {
  show();
  awt::Dialog dialog(*frame, "Tools", awt::Dialog::Modal::No);
  dialog.reshape({150, 120, 200, 100});
  ASSERT_TRUE(dialog.show());
  settle();
  EXPECT_TRUE(WinIsWindowEnabled(windowOf(*frame)));
  const awt::Insets in = dialog.insets();
  EXPECT_GT(in.top, in.bottom);  // a title bar
  dialog.dispose();
}

// The handler takes down the dialog that holds the very button being handled, while the test's own
// thread waits for the dialog to go.
TEST_F(ControlsTest, AModalDialogClosedFromItsOwnButtonGivesTheFrameBackAndWakesItsWaiter) {
  show();
  awt::Dialog dialog(*frame, "Sure?", awt::Dialog::Modal::Yes);
  dialog.set_layout(awt::FlowLayout{});
  awt::Button yes("Yes");
  // Starts as true, so false can only come from the call inside the handler, made while the dialog
  // is still shown.
  bool waitedOnCallbackThread = true;
  yes.on_action([&](awt::Event &) {
    waitedOnCallbackThread = dialog.wait_hidden(0);
    dialog.dispose();
    log().add("disposed");
    return true;
  });
  dialog.add(yes);
  dialog.reshape({160, 140, 220, 120});
  ASSERT_TRUE(dialog.show());
  settle();
  clickOn(yes);
  EXPECT_TRUE(dialog.wait_hidden(10000));
  // The handler writes its log line after dispose(), so the waiter may wake before the line is
  // there.
  settle();
  EXPECT_FALSE(waitedOnCallbackThread);  // refused: it would wait for itself
  EXPECT_THAT(log().lines(), ElementsAre("disposed"));
  EXPECT_FALSE(dialog.has_peer());
  EXPECT_TRUE(WinIsWindowEnabled(windowOf(*frame)));
  // The keyboard goes on working in the frame without a click.
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), windowOf(*frame));
}

TEST_F(ControlsTest, ADialogWhoseFrameIsDisposedWhileShownLivesOnWithoutOwner) {
  show();
  awt::Dialog dialog(*frame, "Orphan", awt::Dialog::Modal::Yes);
  dialog.reshape({160, 140, 220, 120});
  ASSERT_TRUE(dialog.show());
  settle();
  // Saved now, because after dispose() the component no longer leads to its window and the last
  // check needs the handle.
  const HWND hwnd = windowOf(dialog);
  frame->dispose();
  // The C++ object goes too, so the dialog has to be hidden and disposed of with nothing left of
  // its frame; TearDown then finds a null pointer.
  frame.reset();
  settle();
  EXPECT_TRUE(WinIsWindow(0, hwnd));
  EXPECT_EQ(WinQueryWindow(hwnd, QW_OWNER), NULLHANDLE);
  dialog.hide();
  dialog.dispose();
  settle();
  EXPECT_FALSE(WinIsWindow(0, hwnd));
}

TEST_F(ControlsTest, APlainWindowHasNoDecorationAndIsClickedInItsOwnCoordinates) {
  show();
  awt::Window w(*frame);
  w.on_mouse_down(logging("window", true));
  w.reshape({200, 200, 120, 80});
  ASSERT_TRUE(w.show());
  settle();
  ASSERT_NE(windowOf(w), NULLHANDLE);
  EXPECT_EQ(w.insets(), (awt::Insets{0, 0, 0, 0}));
  EXPECT_EQ(WinQueryWindow(windowOf(w), QW_OWNER), windowOf(*frame));
  // The window starts at (200, 200) and has no insets, so this screen point must arrive as x=30
  // y=20. A border or title bar counted by mistake would shift these numbers.
  qn::input::mouse_move_from_top(200 + 30, 200 + 20);
  kovaw_test::idle();
  click();
  settle();
  EXPECT_THAT(log().matching("window: "), ElementsAre("window: MOUSE_DOWN x=30 y=20 clicks=1 mods=0"));
  w.dispose();
}

// ---- bad use and no memory ------------------------------------------------------------------

TEST_F(ControlsTest, AButtonDisposedWhileItsClickIsInFlightReportsNothing) {
  awt::Button b("Gone");
  logActions(b, "b");
  frame->add(b);
  show();
  // The owner and the id can only be asked of a living window, so they are read before the button
  // is removed.
  const HWND hwnd = windowOf(b);
  const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  const USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  // The button goes before its posted click reaches the owner.
  frame->remove(b);
  ASSERT_FALSE(WinIsWindow(0, hwnd));
  // Posts by hand the message a pushed button sends, with the id of a button that no longer
  // exists. The owner must find no control for it and report nothing.
  WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  settle();
  EXPECT_THAT(log().lines(), IsEmpty());
}

// Each allocation of a control's create fails in turn: the create reports
// OutOfMemoryError and leaves no window and no record; then it succeeds.
template <class Make>
void everyAllocationFails(awt::Frame &frame, Make make) {
  // The frame must already be shown, since add() is expected to create the control's window at
  // once. This count is what each failed round has to return to.
  const size_t windows = qn::test::live_window_count();
  // Counts from 1, because 0 switches the failures off. A create with three allocations fails for
  // n = 1, 2 and 3 and succeeds for n = 4, which ends the loop; the limit of 20 stops a create
  // that never succeeds.
  for (unsigned long n = 1;; ++n) {
    ASSERT_LT(n, 20u) << "the create never succeeded";
    auto c = make();
    awtAllocFailAt(n);
    frame.add(*c);
    // Switched off before anything else runs, so that the checks and the clean-up cannot hit the
    // planned failure.
    awtAllocFailAt(0);
    const auto error = awt::take_error();
    if (!error) {
      EXPECT_NE(recordOf(*c), nullptr);
      frame.remove(*c);
      EXPECT_EQ(qn::test::live_window_count(), windows);
      return;
    }
    EXPECT_EQ(error->class_name, "java/lang/OutOfMemoryError") << n;
    EXPECT_FALSE(c->has_peer()) << n;
    EXPECT_EQ(qn::test::live_window_count(), windows) << n;
    // Taken out before c is destroyed at the end of the round, so each round starts from the same
    // frame.
    frame.remove(*c);
  }
}

TEST_F(ControlsTest, WithoutMemoryAControlIsNotMadeAndLeavesNothingBehind) {
  show();
  {
    // The block ends the trace with it, so a failure message names only the control being tried.
    SCOPED_TRACE("Button");
    everyAllocationFails(*frame, [] { return std::make_unique<awt::Button>("b"); });
  }
  {
    SCOPED_TRACE("Checkbox");
    everyAllocationFails(*frame, [] { return std::make_unique<awt::Checkbox>("c"); });
  }
  {
    SCOPED_TRACE("Label");
    everyAllocationFails(*frame, [] { return std::make_unique<awt::Label>("l"); });
  }
  {
    SCOPED_TRACE("TextField");
    everyAllocationFails(*frame, [] { return std::make_unique<awt::TextField>("t"); });
  }
  {
    SCOPED_TRACE("TextArea");
    everyAllocationFails(*frame, [] { return std::make_unique<awt::TextArea>("a"); });
  }
  {
    SCOPED_TRACE("List");
    everyAllocationFails(*frame, [] { return std::make_unique<awt::List>(); });
  }
  {
    SCOPED_TRACE("Choice");
    everyAllocationFails(*frame, [] { return std::make_unique<awt::Choice>(); });
  }
  {
    SCOPED_TRACE("Scrollbar");
    everyAllocationFails(*frame, [] { return std::make_unique<awt::Scrollbar>(); });
  }
}

// The same loop for windows that stand on their own: pack() brings about the create instead of
// add(), and the error comes back as text in the status instead of through take_error().
template <class TopLevel, class Make>
void everyAllocationOfATopLevelFails(Make make) {
  const size_t windows = qn::test::live_window_count();
  for (unsigned long n = 1;; ++n) {
    ASSERT_LT(n, 20u) << "the create never succeeded";
    TopLevel d = make();
    awtAllocFailAt(n);
    const awt::Status s = d.pack();
    awtAllocFailAt(0);
    if (s) {
      d.dispose();
      settle();
      EXPECT_EQ(qn::test::live_window_count(), windows);
      return;
    }
    EXPECT_NE(s.error.find("OutOfMemoryError"), std::string::npos) << s.error;
    EXPECT_FALSE(d.has_peer()) << n;
    // Windows are counted only after the pending work is done, so that one still being taken down
    // is not counted as left behind.
    settle();
    EXPECT_EQ(qn::test::live_window_count(), windows) << n;
  }
}

TEST_F(ControlsTest, WithoutMemoryADialogOrWindowIsNotMadeAndLeavesNothingBehind) {
  show();
  everyAllocationOfATopLevelFails<awt::Dialog>(
      [&] { return awt::Dialog(*frame, "d", awt::Dialog::Modal::No); });
  everyAllocationOfATopLevelFails<awt::Window>([&] { return awt::Window(*frame); });
}

}  // namespace
}  // namespace awt_test
