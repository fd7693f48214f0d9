// Coordinates (Java top-down to QN bottom-up, the frame origin fix-up) and
// the run-by-run code-page translation of window texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core_support.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_font.h"
#include "velk/awt_misc.h"

namespace {

class Convert : public testing::Test {
 protected:
  void SetUp() override { oryn::test::clear_beeps(); }
  // Faults go first, so that one still armed cannot hit a call made while the windows are
  // destroyed.
  void TearDown() override {
    oryn::fault::clear();
    for (HWND h : windows) WinDestroyWindow(h);
  }
  HWND window(HWND parent, LONG x, LONG y, LONG cx, LONG cy) {
    const HWND h = core_test::newTestWindow(parent, x, y, cx, cy);
    // Only windows made straight on the desktop are kept for TearDown; a child goes when its
    // parent is destroyed, so listing it too would destroy it twice.
    if (parent == HWND_DESKTOP) windows.push_back(h);
    return h;
  }
  std::vector<HWND> windows;
};

// A row y in a window of height 100 becomes 100 - 1 - y, so 40 gives 59 and the first and last
// rows change places.
TEST_F(Convert, RowsInsideAWindowCountFromTheOtherEnd) {
  const HWND w = window(HWND_DESKTOP, 0, 0, 50, 100);
  EXPECT_EQ(grpY(w, 0), 99);
  EXPECT_EQ(grpY(w, 99), 0);
  EXPECT_EQ(grpY(w, 40), 59);
}

// An edge, unlike a row, needs no minus one: parent height 200 less y less the child's own height
// 30 gives 170 for y = 0 and 145 for y = 25. The child's height must be set before the call, since
// it enters the result.
TEST_F(Convert, AWindowsTopEdgeBecomesItsBottomEdge) {
  const HWND parent = window(HWND_DESKTOP, 0, 0, 300, 200);
  const HWND child = core_test::newTestWindow(parent, 0, 0, 40, 30);
  EXPECT_EQ(cnvY(child, 0), 170);
  EXPECT_EQ(cnvY(child, 25), 145);
}

TEST_F(Convert, AWindowWithoutParentIsReportedAndGivesZero) {
  EXPECT_EQ(cnvY(HWND_DESKTOP, 10), 0);
  // The zero alone could pass for a real coordinate, so the single beep is what shows that the
  // error was reported.
  EXPECT_EQ(oryn::test::beeps().size(), 1u);
}

ComponentData record(ULONG type, HWND hwnd) {
  ComponentData r{};
  r.objectType = type;
  r.hwnd = hwnd;
  return r;
}

// The window words point into these records, so the object has to stay in place while the fix-up
// is called.
struct Fixup {
  FrameRecord frame{};
  ComponentData canvas{};
  ComponentData panel{};
  ComponentData button{};
  ComponentData nested{};
};

// The windows are nested as frame, client, canvas, then button and panel side by side, with the
// last button inside the panel. Both top-level types must behave alike.
TEST_F(Convert, OnlyComponentsDirectlyInATopLevelWindowAreShifted) {
  for (ULONG type : {OBJTYPE_FRAME, OBJTYPE_WINDOW}) {
    Fixup f;
    f.frame.cd.objectType = type;
    f.frame.fd.top = 30;
    f.frame.fd.left = 4;
    f.frame.cd.hwnd = window(HWND_DESKTOP, 0, 0, 400, 300);
    const HWND client = core_test::newTestWindow(f.frame.cd.hwnd, 4, 4, 392, 266);
    // The client has no record of its own: its window word leads to the frame's record, which
    // holds the insets.
    WinSetWindowPtr(client, 0, &f.frame);
    f.canvas = record(OBJTYPE_CANVAS, core_test::newTestWindow(client, 0, 0, 392, 266));
    WinSetWindowPtr(f.canvas.hwnd, 0, &f.canvas);
    f.button = record(OBJTYPE_BUTTON, core_test::newTestWindow(f.canvas.hwnd, 0, 0, 40, 20));
    WinSetWindowPtr(f.button.hwnd, 0, &f.button);
    f.panel = record(OBJTYPE_CANVAS, core_test::newTestWindow(f.canvas.hwnd, 50, 50, 100, 100));
    WinSetWindowPtr(f.panel.hwnd, 0, &f.panel);
    f.nested = record(OBJTYPE_BUTTON, core_test::newTestWindow(f.panel.hwnd, 0, 0, 40, 20));
    WinSetWindowPtr(f.nested.hwnd, 0, &f.nested);

    kovaz::test::Capture capture(AWT_MASK_SERVICE);
    LONG x = 10, y = 40;
    TopLevelOriginFixup(f.button.hwnd, &x, &y);
    // The left inset 4 is taken from 10 and the top inset 30 from 40.
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 10);
    EXPECT_TRUE(capture.contains("Origin before (10,40)")) << capture.text();
    EXPECT_TRUE(capture.contains("Origin after (6,10)"));
    // The call wrote its result through the pointers, so the start values are set again. The three
    // calls that follow must leave them as they are.
    x = 10, y = 40;
    // This button's parent is the panel, one level below the frame's canvas, so the insets do not
    // apply to it.
    TopLevelOriginFixup(f.nested.hwnd, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 40);
    TopLevelOriginFixup(f.frame.cd.hwnd, &x, &y);  // the frame itself
    TopLevelOriginFixup(f.canvas.hwnd, &x, &y);    // its canvas
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 40);
  }
}

// 'é' is 0xE9 in code page 1004 and 0x82 in code page 850.
TEST_F(Convert, ControlBytesSplitTheTextIntoRunsTranslatedOneByOne) {
  char text[] = "\xE9\t\xE9\r\n";
  EXPECT_EQ(translate(text, 1004, 850), text);
  EXPECT_STREQ(text, "\x82\t\x82\r\n");

  // Three translations: the two letters and the empty run before the LF.
  for (unsigned failing = 1; failing <= 4; ++failing) {
    // The translation is done in place, so each round needs fresh text in code page 1004.
    char again[] = "\xE9\t\xE9\r\n";
    oryn::fault::clear();
    oryn::fault::fail_after("WinCpTranslateString", failing - 1, ERROR_INVALID_PARAMETER);
    translate(again, 1004, 850);
    // With failing = 2, one call passes and the second one fails. With 4, three calls pass and the
    // fault is still waiting, which proves that there is no fourth translation.
    EXPECT_EQ(oryn::fault::triggered("WinCpTranslateString"), failing <= 3 ? 1u : 0u) << failing;
  }
}

TEST_F(Convert, AFailedRunIsReportedAndTheOthersAreStillTranslated) {
  char text[] = "\xE9\xE9\x08\xE9";
  // The first run is the two letters before the backspace. The letter after it is a run of its own
  // and must still come out as 0x82.
  oryn::fault::fail_next("WinCpTranslateString", ERROR_INVALID_PARAMETER);
  translate(text, 1004, 850);
  EXPECT_EQ(oryn::test::beeps().size(), 1u);
  EXPECT_EQ(text[2], '\x08');
  EXPECT_EQ(text[3], '\x82');
}

TEST_F(Convert, AnEmptyTextIsNotTranslated) {
  char text[] = "";
  // The armed fault serves as a detector: a count of zero triggers shows that the function was not
  // called.
  oryn::fault::fail_next("WinCpTranslateString", ERROR_INVALID_PARAMETER);
  EXPECT_EQ(translate(text, 1004, 850), text);
  EXPECT_EQ(oryn::fault::triggered("WinCpTranslateString"), 0u);
}

TEST_F(Convert, StringLengthAddsTheCachedWidths) {
  FontData font{};
  font.widths[0x61] = 7;  // 'a'
  // The index is above 127, so the byte must be taken as unsigned; as a negative char it would
  // point before the table. The last sum is 7 + 9 = 16.
  font.widths[0xE9] = 9;
  EXPECT_EQ(StringLength(&font, ""), 0);
  EXPECT_EQ(StringLength(&font, "aa"), 14);
  EXPECT_EQ(StringLength(&font, "a\xE9"), 16);
}

}  // namespace
