// The operations every component peer shares, through the Java side:
// reshape rules per kind, show and hide with modal owners, enable, colours
// and fonts set only when they change, repaint requests, initialisation,
// focus, dispose, and the events handed back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <utility>

#include "java/awt/EventIds.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/oryn_test.h"
#include "peers_fixture.hpp"
#include "velk/awt_font.h"
#include "velk/awt_memory.h"
#include "velk/awt_peers.h"

namespace peers_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ComponentTest = PeersTest;

// Coordinates are those of QN, with y counted from the bottom of the parent to the lower edge. If
// the query fails the test is marked as failed and a zeroed SWP comes back.
SWP positionOf(HWND hwnd) {
  SWP swp{};
  EXPECT_TRUE(WinQueryWindowPos(hwnd, &swp));
  return swp;
}

// ASSERT leaves just this helper, not the test that called it, so a test goes on after a failure
// here.
void reshape(HObject *peer, int32_t x, int32_t y, int32_t w, int32_t h) {
  vm::call(peer, "pReshape", "(IIII)V", x, y, w, h);
  ASSERT_FALSE(vm::exception_pending());
}

// Clears the exception as well as naming it, so the next call into Java starts fresh. An empty
// string means that none was pending, which is how tests check for success.
std::string pendingException() {
  auto e = vm::pending_exception();
  if (!e) return "";
  vm::clear_exception();
  return e->class_name;
}

// ---- a multi-line edit stand-in: a selection, lost whenever it is resized ----

struct Selection {
  LONG anchor = 0;
  LONG cursor = 0;
};
// Guards the selections, which the test sets and reads on its own thread while the window
// procedure uses them on the window thread.
std::mutex mleMutex;
std::map<HWND, Selection> mleSelections;

// Stands in for the edit control by keeping one selection per window. A window not seen before
// gets 0,0, as the map creates its entry on first use. The query and set messages are answered
// here; the rest goes on to the default procedure.
MRESULT fakeMleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::unique_lock lock(mleMutex);
  Selection &sel = mleSelections[hwnd];
  switch (msg) {
    case MLM_QUERYSEL:
      return MRFROMLONG(SHORT1FROMMP(mp1) == MLFQS_ANCHORSEL ? sel.anchor : sel.cursor);
    case MLM_SETSEL:
      sel = {LONGFROMMP(mp1), LONGFROMMP(mp2)};
      return MRFROMLONG(TRUE);
    case MLM_ENABLEREFRESH:
      eventLog().add("mle: refresh on");
      return MRFROMLONG(TRUE);
    case WM_WINDOWPOSCHANGED:
      // Dropping the selection on every size change is what forces the peer to read it before a
      // reshape and put it back afterwards. A pure move leaves it alone.
      if (static_cast<const SWP *>(PVOIDFROMMP(mp1))->fl & SWP_SIZE) sel = {};
      break;
    default:
      break;
  }
  // The default procedure can send further messages to this same window, and std::mutex cannot be
  // locked twice by one thread, so the lock goes first.
  lock.unlock();
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Creates the window on the window thread, since a window's messages are handled by the thread
// that made it. NULLHANDLE comes back if the creation fails.
HWND newFakeMle(HWND parent) {
  HWND made = NULLHANDLE;
  onWindowThread([&] {
    // A static, so the class is registered once however many tests call this.
    static const bool registered = WinRegisterClass(0, "peersTestMle", fakeMleProc, 0, 4);
    (void)registered;
    made = WinCreateWindow(parent, "peersTestMle", "", WS_VISIBLE, 0, 0, 50, 50, NULLHANDLE, HWND_TOP, 0,
                           nullptr, nullptr);
  });
  return made;
}

// ---- reshape ---------------------------------------------------------------------

TEST_F(ComponentTest, AReshapeToTheCurrentBoundsDoesNothing) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  watchAsControl(c.hwnd, "c");
  eventLog().clear();
  reshape(c.peer, 20, 30, 200, 100);
  settle();
  EXPECT_THAT(lines("c: poschanged"), IsEmpty());
  // One pel of difference is enough to reach the window. This also shows that the empty list above
  // came from the skipped reshape and not from a watch that logs nothing.
  reshape(c.peer, 21, 30, 200, 100);
  settle();
  EXPECT_THAT(lines("c: poschanged"), ::testing::Not(IsEmpty()));
}

TEST_F(ComponentTest, AReshapeMovesAndSizesAndKeepsTheVisibility) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  reshape(c.peer, 10, 40, 120, 60);
  SWP swp = positionOf(c.hwnd);
  EXPECT_EQ(swp.x, 10);
  // The root is 300 high. A Java top of 40 and a height of 60 put the lower edge at 300 - 40 - 60
  // = 200.
  EXPECT_EQ(swp.y, 300 - 40 - 60);
  EXPECT_EQ(swp.cx, 120);
  EXPECT_EQ(swp.cy, 60);
  EXPECT_TRUE(WinIsWindowVisible(c.hwnd));

  vm::call(c.peer, "pHide", "()V");
  EXPECT_FALSE(WinIsWindowVisible(c.hwnd));
  // A reshape of a hidden window changes its size but must not bring it up; pShow does that later.
  reshape(c.peer, 11, 41, 121, 61);
  EXPECT_FALSE(WinIsWindowVisible(c.hwnd));
  EXPECT_EQ(positionOf(c.hwnd).cx, 121);
  vm::call(c.peer, "pShow", "()V");
  EXPECT_TRUE(WinIsWindowVisible(c.hwnd));
}

// One requested size and the size expected for it. A 0 in cx or cy stands for the screen's extent,
// which is known only at run time.
struct ScreenClampCase {
  ULONG objectType;
  int32_t w, h;
  LONG cx, cy;  // 0: the screen's
};

class TopLevelReshape : public PeersTest, public ::testing::WithParamInterface<ScreenClampCase> {};

// A size beyond the screen or below zero is replaced by the screen's, for each direction on its
// own: -1 by 300 gives the full width and a height of 300. A size that fits is taken as it is.
TEST_P(TopLevelReshape, SizesAreLimitedToTheScreen) {
  const ScreenClampCase &k = GetParam();
  const qn::config::DesktopConfig screen = qn::config::current();
  const HWND frame = window(HWND_DESKTOP, 0, 0, 100, 100);
  PlainComponent f = newPlainComponent(frame, k.objectType);
  reshape(f.peer, 5, 6, k.w, k.h);
  const SWP swp = positionOf(frame);
  EXPECT_EQ(swp.cx, k.cx != 0 ? k.cx : screen.width);
  EXPECT_EQ(swp.cy, k.cy != 0 ? k.cy : screen.height);
  EXPECT_EQ(swp.x, 5);
  // The position follows the limited height, not the one asked for. At full screen height this
  // gives -6, so the top edge stays 6 below the top of the screen as Java asked.
  EXPECT_EQ(swp.y, screen.height - 6 - swp.cy);
}

INSTANTIATE_TEST_SUITE_P(FramesAndWindows, TopLevelReshape,
                         ::testing::Values(ScreenClampCase{OBJTYPE_FRAME, 5000, 5000, 0, 0},
                                           ScreenClampCase{OBJTYPE_FRAME, -1, 300, 0, 300},
                                           ScreenClampCase{OBJTYPE_WINDOW, 300, -5, 300, 0},
                                           ScreenClampCase{OBJTYPE_WINDOW, 640, 480, 640, 480}),
                         [](const ::testing::TestParamInfo<ScreenClampCase> &param) {
                           const ScreenClampCase &k = param.param;
                           // Test names may hold letters, digits and underscores but no minus
                           // sign, so -1 is spelled out, as in Frame_minus1x300.
                           auto size = [](int32_t v) {
                             return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v);
                           };
                           return std::string(k.objectType == OBJTYPE_FRAME ? "Frame" : "Window") + "_" +
                                  size(k.w) + "x" + size(k.h);
                         });

// Each kind is asked for 100 by 50 at 10,10. The list loses 4 in both directions and moves right
// by 1. The text field loses its margins on both sides: 100 - 2 * 3 = 94 and 50 - 2 * 2 = 46, with
// x at 10 + 3 = 13. The label takes the bounds unchanged.
TEST_F(ComponentTest, ListsAndTextFieldsSitInsideTheirJavaBounds) {
  struct Case {
    ULONG objectType;
    LONG cx, cy, x, qy;  // expected, in the 300-high root
  };
  const Case cases[] = {
      {OBJTYPE_LIST, 96, 46, 11, 300 - 10 - 46 + 1},
      {OBJTYPE_TEXTFIELD, 94, 46, 13, 300 - 10 - 46 + 2},
      {OBJTYPE_LABEL, 100, 50, 10, 300 - 10 - 50},
  };
  for (const Case &k : cases) {
    const HWND w = window(root, 0, 0, 10, 10);
    // Every kind gets a record of the text field's size, large enough for the cast below; the
    // margins are filled in for the text field alone.
    PlainComponent p = newComponentWithRecord(w, k.objectType, sizeof(TextFieldData));
    if (k.objectType == OBJTYPE_TEXTFIELD) {
      auto *tf = reinterpret_cast<TextFieldData *>(p.record);
      tf->xMargin = 3;
      tf->yMargin = 2;
    }
    reshape(p.peer, 10, 10, 100, 50);
    const SWP swp = positionOf(w);
    EXPECT_EQ(swp.cx, k.cx) << "objectType " << k.objectType;
    EXPECT_EQ(swp.cy, k.cy) << "objectType " << k.objectType;
    EXPECT_EQ(swp.x, k.x) << "objectType " << k.objectType;
    EXPECT_EQ(swp.y, k.qy) << "objectType " << k.objectType;
  }
}

TEST_F(ComponentTest, ATextAreaKeepsItsSelectionAcrossAReshape) {
  const HWND mle = newFakeMle(root);
  PlainComponent p = newComponentWithRecord(mle, OBJTYPE_TEXTAREA, sizeof(TextAreaData));
  {
    // Held for this block alone. The reshape sends messages to fakeMleProc on the window thread,
    // which would wait for the mutex without end if it were still locked here.
    std::lock_guard lock(mleMutex);
    mleSelections[mle] = {3, 7};
  }
  reshape(p.peer, 10, 10, 150, 80);
  EXPECT_EQ(positionOf(mle).cx, 150);
  std::lock_guard lock(mleMutex);
  EXPECT_EQ(mleSelections[mle].anchor, 3);
  EXPECT_EQ(mleSelections[mle].cursor, 7);
}

TEST_F(ComponentTest, ShowingATextAreaTurnsItsRefreshOn) {
  const HWND mle = newFakeMle(root);
  PlainComponent p = newComponentWithRecord(mle, OBJTYPE_TEXTAREA, sizeof(TextAreaData));
  vm::call(p.peer, "pShow", "()V");
  EXPECT_THAT(eventLog().matching("mle:"), ElementsAre("mle: refresh on"));
}

// A combo box stand-in: an entry field (id CBID_EDIT) 20 high whose top is
// `gap` pels below the combo box's top.
struct FakeCombo {
  HWND combo;
  PlainComponent peer;
};

// The entry field spans rows 36 to 56, counted from the bottom, so the gap above it is cy - 56: 4
// for a combo box 60 high and 44 for one 100 high. The sizes passed in thus decide the closed
// height the peer works out.
FakeCombo newFakeCombo(HWND parent, LONG cx, LONG cy) {
  FakeCombo f{};
  onWindowThread([&] {
    f.combo = WinCreateWindow(parent, "peersTestPlain", "", WS_VISIBLE, 0, 0, cx, cy, NULLHANDLE, HWND_TOP, 0,
                              nullptr, nullptr);
    // CBID_EDIT is the id by which the entry field of a combo box is looked up, so this child has
    // to carry it.
    WinCreateWindow(f.combo, "peersTestPlain", "", WS_VISIBLE, 0, 36, 80, 20, NULLHANDLE, HWND_TOP, CBID_EDIT,
                    nullptr, nullptr);
  });
  f.peer = newComponentWithRecord(f.combo, OBJTYPE_CHOICE, sizeof(ChoiceData));
  return f;
}

TEST_F(ComponentTest, AChoiceGetsItsClosedHeightWhateverJavaAsks) {
  for (ULONG minor : {30u, 40u}) {
    oryn::test::set_version(5, minor, 0);
    FakeCombo f = newFakeCombo(root, 80, 60);
    kovaz::test::Capture capture(0x1);
    reshape(f.peer.peer, 10, 10, 120, 200);
    // The entry field plus twice the gap of 4 above it; one less on 5.40.
    const LONG expected = minor > 30 ? 27 : 28;
    // With a gap of 4 this is 20 + 2 * 4 = 28, or 27 on the later version. The 200 asked for has
    // no part in it.
    EXPECT_EQ(reinterpret_cast<ChoiceData *>(f.peer.record)->closedHeight, expected);
    const SWP swp = positionOf(f.combo);
    EXPECT_EQ(swp.cy, expected);
    EXPECT_EQ(swp.cx, 120);
    // The lower edge is worked out from the height really used. With 28 it is 300 - 10 - 28 = 262,
    // which keeps the Java top at 10.
    EXPECT_EQ(swp.y, 300 - 10 - expected);
    EXPECT_TRUE(capture.contains("Requested Combo height was 200, using " + std::to_string(expected)));
    onWindowThread([&] { WinDestroyWindow(f.combo); });
  }
  // The version is shared by the whole process, so it is put back for the tests that follow.
  oryn::test::reset_version();
}

TEST_F(ComponentTest, AChoiceNotLaidOutYetIsFirstForcedTo100By100) {
  // A height of 0 leaves no gap to measure, which is what sets off the forced size. The result is
  // 88 + 20 - 1 = 107, with the same 1 taken off as on 5.40.
  FakeCombo f = newFakeCombo(root, 80, 0);
  kovaz::test::Capture capture(0x1);
  reshape(f.peer.peer, 10, 10, 120, 30);
  EXPECT_TRUE(capture.contains("height is 0, forcing resize"));
  // 100 high: the gap above the entry field is 44.
  EXPECT_EQ(reinterpret_cast<ChoiceData *>(f.peer.record)->closedHeight, 2 * 44 + 20 - 1);
  onWindowThread([&] { WinDestroyWindow(f.combo); });
}

// ---- show, hide, enable -----------------------------------------------------------

TEST_F(ComponentTest, AModalDialogDisablesItsOwnerWhileItIsVisible) {
  for (BOOL modal : {TRUE, FALSE}) {
    const HWND owner = window(HWND_DESKTOP, 10, 10, 200, 200);
    newPlainComponent(owner, OBJTYPE_FRAME);
    const HWND dialog = window(HWND_DESKTOP, 50, 50, 100, 100, owner);
    PlainComponent d = newPlainComponent(dialog, OBJTYPE_FRAME);
    frameDataOf(d.record)->modal = modal;
    // Hidden first, so that pShow is a real change and the owner starts out enabled.
    vm::call(d.peer, "pHide", "()V");
    ASSERT_TRUE(WinIsWindowEnabled(owner));

    vm::call(d.peer, "pShow", "()V");
    EXPECT_TRUE(WinIsWindowVisible(dialog));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    // A modal dialog shuts its owner off, one that is not modal leaves it usable. Hiding must
    // leave the owner enabled in both cases.
    EXPECT_EQ(WinIsWindowEnabled(owner), !modal) << "modal " << modal;
    vm::call(d.peer, "pHide", "()V");
    EXPECT_FALSE(WinIsWindowVisible(dialog));
    EXPECT_TRUE(WinIsWindowEnabled(owner));
  }
}

TEST_F(ComponentTest, EnableAndDisable) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  vm::call(c.peer, "pDisable", "()V");
  // Checked without settling: the window has changed by the time the call returns.
  EXPECT_FALSE(WinIsWindowEnabled(c.hwnd));
  vm::call(c.peer, "pEnable", "()V");
  EXPECT_TRUE(WinIsWindowEnabled(c.hwnd));
}

TEST_F(ComponentTest, ADisabledTargetGetsADisabledWindow) {
  HObject *target = vm::construct("java/awt/Canvas", "()V");
  vm::set_ref(target, "parent", rootComponent.component);
  // Set before the peer exists, so no pDisable call is involved; the creation itself has to carry
  // the Java state over to the window.
  vm::set_bool(target, "enabled", false);
  HObject *peer = vm::construct("velk/awt/oryn/MCanvasPeer", "(Ljava/awt/Component;)V", target);
  ASSERT_EQ(pendingException(), "");
  const auto *cd = static_cast<ComponentData *>(vm::get_ptr(peer, "pData"));
  ASSERT_NE(cd, nullptr);
  EXPECT_FALSE(WinIsWindowEnabled(cd->hwnd));
  vm::call(peer, "pDispose", "()V");
}

TEST_F(ComponentTest, InitialisingAPeerWithoutTargetRaisesNullPointer) {
  // The constructor is not run, so the target field is still null when pInitialize looks for it.
  HObject *peer = vm::new_object("velk/awt/oryn/MCanvasPeer");
  vm::call(peer, "pInitialize", "()V");
  EXPECT_EQ(pendingException(), "java/lang/NullPointerException");
}

TEST_F(ComponentTest, RequestFocusGivesTheWindowTheFocus) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  eventLog().clear();
  vm::call(c.peer, "requestFocus", "()V");
  settle();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c.hwnd);
  EXPECT_THAT(lines("c: gotFocus"), ElementsAre("c: gotFocus"));
  vm::call(c.peer, "nextFocus", "()V");
  // nextFocus leaves the focus where it was.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c.hwnd);
}

// ---- colours and fonts ------------------------------------------------------------

HObject *colour(int32_t r, int32_t g, int32_t b) {
  return vm::construct("java/awt/Color", "(III)V", r, g, b);
}

TEST_F(ComponentTest, AColourIsSetOnlyWhenTheWindowHasAnother) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  watchAsControl(c.hwnd, "c");
  eventLog().clear();
  // A new canvas is light grey already.
  vm::call(c.peer, "setBackground", "(Ljava/awt/Color;)V", colour(191, 191, 191));
  vm::call(c.peer, "setBackground", "(Ljava/awt/Color;)V", colour(10, 20, 30));
  vm::call(c.peer, "setBackground", "(Ljava/awt/Color;)V", colour(10, 20, 30));
  vm::call(c.peer, "setForeground", "(Ljava/awt/Color;)V", colour(1, 2, 3));
  vm::call(c.peer, "setForeground", "(Ljava/awt/Color;)V", colour(1, 2, 3));
  settle();
  // Five calls give two changes. The first call matches the grey already there and the second of
  // each equal pair is dropped. The 3 is the background and the 1 the foreground, in the order of
  // the calls.
  EXPECT_THAT(lines("c: presparam"), ElementsAre("c: presparam 3", "c: presparam 1"));
  BYTE bgr[3] = {};
  ULONG found = 0;
  EXPECT_EQ(WinQueryPresParam(c.hwnd, PP_BACKGROUNDCOLOR, 0, &found, 3, bgr, QPF_NOINHERIT), 3u);
  // The window stores a colour as blue, green, red, so 10,20,30 reads back as 30,20,10.
  EXPECT_EQ(bgr[0], 30);
  EXPECT_EQ(bgr[1], 20);
  EXPECT_EQ(bgr[2], 10);
}

TEST_F(ComponentTest, AScrollbarNeverReceivesColours) {
  const HWND w = window(root, 0, 0, 10, 50);
  PlainComponent p = newComponentWithRecord(w, OBJTYPE_SCROLLBAR, sizeof(ComponentData) + 64);
  vm::call(p.peer, "setForeground", "(Ljava/awt/Color;)V", colour(1, 2, 3));
  vm::call(p.peer, "setBackground", "(Ljava/awt/Color;)V", colour(1, 2, 3));
  ULONG found = 0;
  BYTE bgr[3] = {};
  // A result of 0 means that the window has no such parameter. QPF_NOINHERIT keeps a colour of an
  // owner from being found in its place.
  EXPECT_EQ(WinQueryPresParam(w, PP_FOREGROUNDCOLOR, 0, &found, 3, bgr, QPF_NOINHERIT), 0u);
  EXPECT_EQ(WinQueryPresParam(w, PP_BACKGROUNDCOLOR, 0, &found, 3, bgr, QPF_NOINHERIT), 0u);
}

TEST_F(ComponentTest, AFontIsSetOnlyWhenTheWindowHasAnother) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  watchAsControl(c.hwnd, "c");
  eventLog().clear();
  // Builds a new Font on each call, so two equal fonts are never the same object and the peer has
  // to compare what they describe.
  auto font = [](const char *name, int32_t style, int32_t size) {
    return vm::construct("java/awt/Font", "(Ljava/lang/String;II)V", vm::make_string(name), style, size);
  };
  // The second of each pair is a new Font object of the same description;
  // the long name does not fit a 20-byte buffer.
  vm::call(c.peer, "setFont", "(Ljava/awt/Font;)V", font("Helvetica", 0, 12));
  vm::call(c.peer, "setFont", "(Ljava/awt/Font;)V", font("Helvetica", 0, 12));
  vm::call(c.peer, "setFont", "(Ljava/awt/Font;)V", font("TimesRoman", 3, 12));
  vm::call(c.peer, "setFont", "(Ljava/awt/Font;)V", font("TimesRoman", 3, 12));
  ASSERT_EQ(pendingException(), "");
  settle();
  // One line for each pair. If the long name were cut off when read back from the window, the
  // second TimesRoman would look different and add a third.
  EXPECT_THAT(lines("c: presparam"), ElementsAre("c: presparam 10", "c: presparam 10"));
  HObject *f = font("TimesRoman", 3, 12);
  vm::call(c.peer, "setFont", "(Ljava/awt/Font;)V", f);
  const auto *fd = static_cast<const FontData *>(vm::get_ptr(f, "pData"));
  ASSERT_NE(fd, nullptr);
  char current[64] = {};
  ULONG found = 0;
  WinQueryPresParam(c.hwnd, PP_FONTNAMESIZE, 0, &found, sizeof current, current, QPF_NOINHERIT);
  // The native data of the Font and the window must hold the same text, as that comparison decides
  // whether a font is set again.
  EXPECT_STREQ(current, fd->fontNameSize);
}

TEST_F(ComponentTest, NullColoursAndFontsRaiseNullPointer) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  for (const char *m : {"setForeground", "setBackground"}) {
    // The cast gives the null the type of an object argument.
    vm::call(c.peer, m, "(Ljava/awt/Color;)V", static_cast<HObject *>(nullptr));
    EXPECT_EQ(pendingException(), "java/lang/NullPointerException") << m;
  }
  vm::call(c.peer, "setFont", "(Ljava/awt/Font;)V", static_cast<HObject *>(nullptr));
  EXPECT_EQ(pendingException(), "java/lang/NullPointerException");
}

// ---- repaint -----------------------------------------------------------------------

TEST_F(ComponentTest, ARepaintRequestAsksJavaToUpdateTheArea) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  eventLog().clear();
  vm::call(c.peer, "pRepaint", "(IIII)V", 5, 6, 7, 8);
  settle();
  // The rectangle is passed on in Java coordinates exactly as given. It arrives as a repaint, not
  // as an expose, and a paint follows.
  EXPECT_THAT(lines("c: "), ElementsAre("c: repaint 5,6,7,8", "c: paint"));
}

TEST_F(ComponentTest, ARepaintWithoutMemoryRaisesOutOfMemory) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  settle();
  eventLog().clear();
  awtAllocFailAt(1);
  vm::call(c.peer, "pRepaint", "(IIII)V", 5, 6, 7, 8);
  awtAllocFailAt(0);
  EXPECT_EQ(pendingException(), "java/lang/OutOfMemoryError");
  // Gives a request that was queued in spite of the failure the time to show up before the log is
  // checked.
  settle();
  EXPECT_THAT(lines("c: repaint"), IsEmpty());
}

// ---- events handed back --------------------------------------------------------------

TEST_F(ComponentTest, SetDataPutsTheHandleIntoTheEvent) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  HObject *e = newEvent(c.canvas, java::awt::event::KEY_PRESS, 'a', 0);
  const vm::Value reply =
      vm::call(c.peer, "setData", "(ILjava/awt/Event;)Ljava/awt/Event;", vm::Word{1234}, e);
  // The event handed in is itself the result; no new one is made.
  EXPECT_EQ(reply.as_ref(), e);
  EXPECT_EQ(vm::get_word(e, "data"), 1234);
  vm::call(c.peer, "setData", "(ILjava/awt/Event;)Ljava/awt/Event;", vm::Word{1},
           static_cast<HObject *>(nullptr));
  EXPECT_EQ(pendingException(), "java/lang/NullPointerException");
}

TEST_F(ComponentTest, AnEventWithoutNativeDataIsNotHandled) {
  TestCanvas &c = canvas("c", 20, 30, 200, 100);
  HObject *e = newEvent(c.canvas, java::awt::event::KEY_PRESS, 'a', 0);
  // With no native message behind the event there is nothing to pass to the window, so the answer
  // is false and no exception is raised. A null event, in contrast, is an error.
  EXPECT_FALSE(vm::call(c.peer, "handleEvent", "(Ljava/awt/Event;)Z", e).as_bool());
  EXPECT_EQ(pendingException(), "");
  vm::call(c.peer, "handleEvent", "(Ljava/awt/Event;)Z", static_cast<HObject *>(nullptr));
  EXPECT_EQ(pendingException(), "java/lang/NullPointerException");
}

// ---- dispose ---------------------------------------------------------------------------

TEST_F(ComponentTest, AFileDialogIsLeftAloneByAllButDispose) {
  // A file dialog has a record but no window handle here, so the shared operations have to check
  // the object type before they use the handle.
  PlainComponent p = newComponentWithRecord(NULLHANDLE, OBJTYPE_FILEDIALOG, sizeof(FileDialogData));
  auto *fd = reinterpret_cast<FileDialogData *>(p.record);
  // The test does not free these two buffers. They belong to the record, which pDispose takes away
  // at the end.
  fd->title = static_cast<char *>(awtAlloc(8));
  fd->file = static_cast<char *>(awtAlloc(8));
  kovaz::test::Capture capture;
  const size_t beeps = oryn::test::beep_count();
  vm::call(p.peer, "pShow", "()V");
  vm::call(p.peer, "pHide", "()V");
  vm::call(p.peer, "pEnable", "()V");
  vm::call(p.peer, "pReshape", "(IIII)V", 1, 2, 3, 4);
  vm::call(p.peer, "pRepaint", "(IIII)V", 1, 2, 3, 4);
  vm::call(p.peer, "requestFocus", "()V");
  vm::call(p.peer, "setBackground", "(Ljava/awt/Color;)V", colour(1, 2, 3));
  EXPECT_EQ(pendingException(), "");
  EXPECT_EQ(oryn::test::beep_count(), beeps);
  // The trace and the beep count together show that the calls turned back early and did not go on
  // with a null window handle.
  EXPECT_FALSE(capture.contains("Using window handle"));
  vm::call(p.peer, "pDispose", "()V");
  EXPECT_EQ(vm::get_ptr(p.peer, "pData"), nullptr);
}

}  // namespace
}  // namespace peers_test
