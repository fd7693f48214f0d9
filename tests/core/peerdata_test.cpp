// Lookups on peer records: the client window, the saved owner procedures
// and the frame's pointer, over a frame -> client -> canvas -> control tree.
#include <gtest/gtest.h>

#include "core_support.hpp"
#include "kovaz/kovaz_test.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_misc.h"

namespace {

// Builds real windows whose window pointers lead to hand-filled records, then asks the lookup
// functions to find their way from one to another. Results are compared with the fixture's own
// fields, and the trace is read where a lookup reports which case it took. The two procedures here
// do no work; they are distinct addresses to store and find again.
MRESULT procA(HWND, ULONG, MPARAM, MPARAM) { return nullptr; }
MRESULT procB(HWND, ULONG, MPARAM, MPARAM) { return nullptr; }

// A top-level window as the frame peer builds it: the frame record on the
// frame and client windows, the canvas and a button in it, and a panel
// (nested canvas) with a button of its own.
class PeerData : public testing::Test {
 protected:
  void SetUp() override {
    frame.cd.objectType = OBJTYPE_FRAME;
    frame.cd.hwnd = core_test::newTestWindow(HWND_DESKTOP, 100, 100, 300, 200);
    const HWND client = core_test::newTestWindow(frame.cd.hwnd, 4, 4, 292, 166);
    frame.fd.hwndClient = client;
    frame.fd.hwndCanvas = core_test::newTestWindow(client, 0, 0, 292, 166);
    frame.fd.top = 30;
    frame.fd.left = 4;
    frame.fd.hpointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    // The frame and its client share one record, while the canvas below them has its own.
    WinSetWindowPtr(frame.cd.hwnd, 0, &frame);
    WinSetWindowPtr(client, 0, &frame);
    canvas.objectType = OBJTYPE_CANVAS;
    canvas.hwnd = frame.fd.hwndCanvas;
    WinSetWindowPtr(canvas.hwnd, 0, &canvas);
    button.objectType = OBJTYPE_BUTTON;
    button.hwnd = core_test::newTestWindow(canvas.hwnd, 10, 10, 50, 20);
    WinSetWindowPtr(button.hwnd, 0, &button);
    panel.objectType = OBJTYPE_CANVAS;
    panel.hwnd = core_test::newTestWindow(canvas.hwnd, 100, 10, 100, 100);
    WinSetWindowPtr(panel.hwnd, 0, &panel);
    inner.objectType = OBJTYPE_BUTTON;
    inner.hwnd = core_test::newTestWindow(panel.hwnd, 5, 5, 20, 20);
    WinSetWindowPtr(inner.hwnd, 0, &inner);
  }
  // Every other window descends from the frame, so destroying it takes them all. The windows hold
  // raw pointers to the fixture's records and must go before those members do.
  void TearDown() override { WinDestroyWindow(frame.cd.hwnd); }

  FrameRecord frame{};
  ComponentData canvas{};
  ComponentData button{};
  ComponentData panel{};
  ComponentData inner{};
};

TEST_F(PeerData, ChildrenOfAFrameGoIntoItsCanvas) {
  kovaz::test::Capture capture(AWT_MASK_SERVICE);
  EXPECT_EQ(getClient(&frame.cd), frame.fd.hwndCanvas);
  EXPECT_TRUE(capture.contains("Component is type Frame"));
  EXPECT_EQ(getClient(&button), button.hwnd);
  EXPECT_TRUE(capture.contains("Component not for a frame"));
}

TEST_F(PeerData, OwnerProceduresAreKeptPerControlTypeAndAFrameUsesItsCanvas) {
  // Set through the frame, the procedure lands in the canvas's record and the frame's own slot
  // stays null.
  setPfn(OBJTYPE_BUTTON, &frame.cd, procA);
  setPfn(OBJTYPE_SCROLLBAR, &panel, procB);
  EXPECT_EQ(canvas.pfnButton, procA);
  EXPECT_EQ(frame.cd.pfnButton, nullptr);
  EXPECT_EQ(getPfn(OBJTYPE_BUTTON, &frame.cd), procA);
  EXPECT_EQ(getPfn(OBJTYPE_BUTTON, &canvas), procA);
  EXPECT_EQ(getPfn(OBJTYPE_LIST, &canvas), nullptr);
  EXPECT_EQ(getPfn(OBJTYPE_SCROLLBAR, &panel), procB);

  // The types are plain numbers here, so a renumbered constant or a crossed slot shows up.
  const struct {
    ULONG type;
    PFNWP ComponentData::*slot;
  } slots[] = {{6, &ComponentData::pfnButton},    {7, &ComponentData::pfnCheckbox},
               {8, &ComponentData::pfnList},      {12, &ComponentData::pfnChoice},
               {14, &ComponentData::pfnMenu},     {15, &ComponentData::pfnMenuItem},
               {16, &ComponentData::pfnScrollbar}};
  for (const auto &s : slots) {
    // A new record each round keeps an earlier round's value from passing for this one's.
    ComponentData xc{};
    xc.objectType = OBJTYPE_CANVAS;
    setPfn(s.type, &xc, procB);
    EXPECT_EQ(xc.*(s.slot), procB) << s.type;
    EXPECT_EQ(getPfn(s.type, &xc), procB) << s.type;
  }
}

TEST_F(PeerData, OtherControlTypesHaveNoSlot) {
  kovaz::test::Capture capture(AWT_MASK_SERVICE);
  setPfn(13, &canvas, procA);
  EXPECT_EQ(getPfn(13, &canvas), nullptr);
  // One message comes from setPfn and one from getPfn.
  EXPECT_EQ(capture.count("*** Unknown object type ***"), 2u) << capture.text();
  EXPECT_TRUE(capture.contains("reply=(nil)") || capture.contains("reply=0x0")) << capture.text();
  // The refused procedure must not have landed in a neighbouring slot either.
  for (PFNWP pfn : {canvas.pfnButton, canvas.pfnList, canvas.pfnChoice, canvas.pfnMenu, canvas.pfnMenuItem,
                    canvas.pfnScrollbar, canvas.pfnCheckbox})
    EXPECT_EQ(pfn, nullptr);
}

TEST_F(PeerData, ACanvasShowsThePointerOfItsFrame) {
  // Starting from the arrow, the wait pointer can only come from the call below. That call begins
  // at the button inside the panel, two canvases below the client.
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  setFrameCursor(&inner);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), frame.fd.hpointer);
  frame.fd.hpointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE);
  setFrameCursor(&canvas);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), frame.fd.hpointer);
}

}  // namespace
