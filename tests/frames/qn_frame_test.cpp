// Frame windows of the window system, as a program and a user meet them:
// WinCreateStdWindow and the create flags, the insets the decorations take,
// what is painted, moving by the title bar and sizing by the border,
// minimise, maximise and restore, closing from the system menu and by
// accelerator, activation and focus, and the rules between owners and the
// windows they own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oryn/oryn.h"
#include "qn_support.hpp"

// The test program's resources: icon 1, a green 16 x 16 image and a red
// 32 x 32 one; a frame's system-menu button shows the small one.
namespace {

// One colour for the whole image, so counting pels of that colour on the screen tells which image
// was drawn and how much of it.
template <ULONG N>
struct SolidImage {
  ULONG cx = N, cy = N, xHotspot = 0, yHotspot = 0;
  ULONG argb[N * N];
  constexpr explicit SolidImage(ULONG pel) : argb{} {
    for (ULONG &p : argb) p = pel;
  }
};

// Registered below as raw bytes with its sizeof, so the order of the members is the format: magic,
// count, then the images. They are all made of ULONGs, which leaves no padding between them. The
// top byte of each colour is alpha and doesn't appear in the screen colours compared later.
struct TestIcon {
  ULONG magic = QN_IMAGESET_MAGIC;
  ULONG count = 2;
  SolidImage<16> small{0xFF00C000u};
  SolidImage<32> large{0xFFE00000u};
};
constexpr TestIcon kIcon{};
constexpr ORYN_RESOURCE kEntries[] = {{RT_ICON, 1, &kIcon, sizeof kIcon}};

}  // namespace

// A const at namespace scope would have internal linkage; extern "C" gives it an external,
// unmangled name that can be found at link time. The size is counted from kEntries, so a new entry
// needs no change here.
extern "C" const ORYN_RESOURCE_DIRECTORY OrynResourceDirectory = {sizeof kEntries / sizeof kEntries[0],
                                                                  kEntries};

namespace frametest {
namespace {

using qn::frame::Part;

// Leaves out FCF_NOMOVEWITHOWNER, so an owned frame with these flags follows its owner. The owner
// tests rely on this difference from kDialogFlags.
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                              FCF_ICON | FCF_NOBYTEALIGN | FCF_TASKLIST;
constexpr ULONG kDialogFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_NOMOVEWITHOWNER | FCF_NOBYTEALIGN;
// No border and no title bar: the client covers the whole frame and the insets are zero.
constexpr ULONG kWindowFlags = FCF_NOMOVEWITHOWNER | FCF_NOBYTEALIGN;

// Colours as screen_pixel gives them, red in the high byte and no alpha, to be compared for
// equality.
constexpr uint32_t kActiveTitle = 0x000080;
constexpr uint32_t kInactiveTitle = 0x808080;
constexpr uint32_t kTitleText = 0xFFFFFF;
constexpr uint32_t kDesktop = 0x004080;
constexpr uint32_t kIconGreen = 0x00C000;

using FrameTest = FrameQnTest;

// Aggregate order is top, bottom, left, right, so {24, 4, 4, 4} has the title row in its first
// number. The Java helper's insets() uses another order.
struct Insets {
  LONG top, bottom, left, right;
  bool operator==(const Insets &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Insets &i) {
  return os << "[" << i.top << "," << i.bottom << "," << i.left << "," << i.right << "]";
}

// Maps both rectangles to the desktop, each as two points, so that the edges can be subtracted.
// The y axis points up, which makes the top inset frame top minus client top: a frame at 100,100
// of 300 x 200 has its top at 300, its client's at 276, giving 24.
Insets insetsOf(HWND frame) {
  RECTL f{}, c{};
  WinQueryWindowRect(frame, &f);
  const HWND client = WinWindowFromID(frame, FID_CLIENT);
  WinQueryWindowRect(client, &c);
  WinMapWindowPoints(frame, HWND_DESKTOP, reinterpret_cast<POINTL *>(&f), 2);
  WinMapWindowPoints(client, HWND_DESKTOP, reinterpret_cast<POINTL *>(&c), 2);
  return Insets{f.yTop - c.yTop, c.yBottom - f.yBottom, c.xLeft - f.xLeft, f.xRight - c.xRight};
}

// How many pels of a frame's rectangle (frame coordinates) have colour rgb.
size_t countOf(HWND frame, const RECTL &r, uint32_t rgb) {
  // Mapping the corner once is enough, since the rest are offsets from it. Pels are read from the
  // screen, so another window lying over the frame would be counted instead; the tests place their
  // frames with that in mind. The right and top edges are exclusive, and an empty rectangle counts
  // 0.
  POINTL origin{0, 0};
  WinMapWindowPoints(frame, HWND_DESKTOP, &origin, 1);
  size_t n = 0;
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x)
      if (qn::test::screen_pixel(origin.x + x, origin.y + y) == rgb) ++n;
  return n;
}

uint32_t pelAt(POINTL screen) { return qn::test::screen_pixel(screen.x, screen.y); }

// ---- creation --------------------------------------------------------------------

TEST_F(FrameTest, AStandardWindowIsAHiddenFrameWithAShownClient) {
  HWND client = 0;
  const HWND frame = ui->run([&] {
    ULONG flags = kFrameFlags;
    return WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, "Title", 0, 0, 1, &client);
  });
  ASSERT_NE(frame, 0u);
  ASSERT_NE(client, 0u);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
  EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
  EXPECT_EQ(WinQueryWindow(frame, QW_PARENT), HWND_DESKTOP);
  EXPECT_FALSE(WinIsWindowVisible(frame));
  // As small as its decorations until it is given a size.
  EXPECT_EQ(positionOf(frame).cx, 8);
  // 28 is the 24 above the client plus the 4 below it, which leaves the client no height.
  EXPECT_EQ(positionOf(frame).cy, 28);
  EXPECT_EQ(insetsOf(frame), (Insets{24, 4, 4, 4}));
  // The style bit belongs to the client alone and is set although the hidden frame keeps it off
  // the screen.
  EXPECT_TRUE(WinQueryWindowULong(client, QWL_STYLE) & WS_VISIBLE);
  const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  for (ULONG fs : {FS_TASKLIST, FS_SIZEBORDER, FS_ICON, FS_NOBYTEALIGN}) EXPECT_TRUE(style & fs) << fs;
  EXPECT_FALSE(style & FS_NOMOVEWITHOWNER);
  char name[32];
  WinQueryClassName(frame, sizeof name, name);
  EXPECT_STREQ(name, WC_FRAME);
  char text[32];
  EXPECT_EQ(WinQueryWindowText(frame, sizeof text, text), 5);
  EXPECT_STREQ(text, "Title");
}

TEST_F(FrameTest, AStandardWindowThatCannotBeMadeLeavesNothing) {
  const size_t before = qn::test::live_window_count();
  ui->run([&] {
    // Starts as a non-zero value so that the check below proves the failed call cleared it.
    HWND client = 1;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, nullptr, kClientClass, "", 0, 0, 1, &client), 0u);
    EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_PARAMETER);
    EXPECT_EQ(client, 0u);
    ULONG flags = kFrameFlags;
    client = 1;
    // Here the flags are valid and the client's class is the one thing wrong, so a frame made
    // before the client fails would have to be destroyed again. The window count at the end shows
    // whether one was left behind.
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "no.such.class", "", 0, 0, 1, &client), 0u);
    EXPECT_EQ(WinGetLastError(0), QNERR_CLASS_NOT_FOUND);
    EXPECT_EQ(client, 0u);
  });
  EXPECT_EQ(qn::test::live_window_count(), before);
}

TEST_F(FrameTest, TheInsetsFollowTheCreateFlags) {
  struct Case {
    ULONG flags;
    Insets insets;
  };
  // The title row adds 20 to the top border: 4 + 20 = 24 with a size border, 3 + 20 = 23 with a
  // dialog border. A plain border takes 1 on each side, and no decorations take nothing.
  const Case cases[] = {
      {kFrameFlags, {24, 4, 4, 4}}, {kDialogFlags, {24, 4, 4, 4}},
      {kWindowFlags, {0, 0, 0, 0}}, {FCF_DLGBORDER | FCF_TITLEBAR, {23, 3, 3, 3}},
      {FCF_BORDER, {1, 1, 1, 1}},
  };
  for (const Case &c : cases) {
    const HWND f = frame(c.flags, 100, 100, 300, 200);
    EXPECT_EQ(insetsOf(f), c.insets) << std::hex << c.flags;
  }
}

TEST_F(FrameTest, AnAttachedMenuBarTakesARowBelowTheTitle) {
  const HWND f = frame(kFrameFlags, 100, 100, 300, 200);
  const HWND menu = ui->run([&] {
    return WinCreateWindow(f, kClientClass, "", WS_VISIBLE, 0, 0, 0, 0, f, HWND_TOP, FID_MENU, nullptr,
                           nullptr);
  });
  ASSERT_NE(menu, 0u);
  EXPECT_EQ(insetsOf(f), (Insets{24, 4, 4, 4}));  // nothing moves before the frame is told
  // Creating the child with FID_MENU changes no layout by itself. This message makes the frame
  // take the menu in, after which the top inset grows by the menu's 20, from 24 to 44.
  EXPECT_EQ(LONGFROMMR(ui->run([&] { return WinSendMsg(f, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID); })),
            TRUE);
  EXPECT_EQ(insetsOf(f), (Insets{44, 4, 4, 4}));
  const SWP m = positionOf(menu);
  EXPECT_EQ(m.x, 4);
  // Positions count from the frame's bottom: the menu covers 156 to 176, just under the 24 of
  // border and title. Its width is 300 less the two borders.
  EXPECT_EQ(m.y, 200 - 24 - 20);
  EXPECT_EQ(m.cx, 292);
  EXPECT_EQ(m.cy, 20);
}

TEST_F(FrameTest, TheClientFollowsTheFrameSize) {
  const HWND f = frame(kFrameFlags, 100, 100, 300, 200);
  // With SWP_SIZE alone the zeros given for position are ignored. The client then gets 500 - 8 =
  // 492 by 400 - 28 = 372.
  ui->run([&] { WinSetWindowPos(f, 0, 0, 0, 500, 400, SWP_SIZE); });
  const SWP c = positionOf(clientOf(f));
  EXPECT_EQ(c.x, 4);
  EXPECT_EQ(c.y, 4);
  EXPECT_EQ(c.cx, 492);
  EXPECT_EQ(c.cy, 400 - 28);
  // Not smaller than the decorations: the client keeps no area, and the
  // insets stay as they are.
  ui->run([&] { WinSetWindowPos(f, 0, 0, 0, 10, 10, SWP_SIZE); });
  // Each direction is limited on its own: a width of 10 is more than the 8 of the borders and is
  // kept, leaving the client 2, while a height of 10 is raised to the 28 that title and borders
  // need.
  EXPECT_EQ(positionOf(f).cx, 10);
  EXPECT_EQ(positionOf(f).cy, 28);
  EXPECT_EQ(positionOf(clientOf(f)).cx, 2);
  EXPECT_EQ(positionOf(clientOf(f)).cy, 0);
  EXPECT_EQ(insetsOf(f), (Insets{24, 4, 4, 4}));
}

// ---- painting ----------------------------------------------------------------------

TEST_F(FrameTest, TheTitleBarShowsWhetherTheFrameIsActive) {
  const HWND a = frame(kFrameFlags, 100, 300, 400, 200, 0, Show::Yes, "Hello");
  const qn::frame::Layout l = layoutOf(a);
  const RECTL text = l.titleBar;
  EXPECT_GT(countOf(a, text, kActiveTitle), 0u);
  EXPECT_GT(countOf(a, text, kTitleText), 10u) << "the title is drawn in white";
  EXPECT_EQ(countOf(a, text, kInactiveTitle), 0u);

  // It starts at x 600 and the first frame ends at 500, so the title bar counted below is not
  // covered.
  frame(kFrameFlags, 600, 100, 300, 200);  // activated: the first one is inactive
  EXPECT_EQ(countOf(a, text, kActiveTitle), 0u);
  EXPECT_GT(countOf(a, text, kInactiveTitle), 0u);
}

TEST_F(FrameTest, ANewTitleIsPaintedAtOnce) {
  const HWND f = frame(kFrameFlags, 100, 300, 400, 200, 0, Show::Yes, "");
  const RECTL text = layoutOf(f).titleBar;
  // An empty title gives no white pels in this rectangle, so those found later must come from the
  // new text.
  EXPECT_EQ(countOf(f, text, kTitleText), 0u);
  ui->run([&] { WinSetWindowText(f, "A title wide enough to see"); });
  idle();
  EXPECT_GT(countOf(f, text, kTitleText), 20u);
}

TEST_F(FrameTest, TheSystemMenuButtonShowsTheIconOfTheRightSize) {
  const HWND withIcon = frame(kFrameFlags, 100, 300, 300, 200);
  const HWND without = frame(kDialogFlags, 500, 300, 300, 200);
  const POINTL iconCentre = centreOf(withIcon, layoutOf(withIcon).systemMenu);
  EXPECT_EQ(pelAt(iconCentre), kIconGreen);
  // An exact count: all 256 pels of the small image are shown, neither scaled nor cut. The red 32
  // x 32 image would give no green at all.
  EXPECT_EQ(countOf(withIcon, layoutOf(withIcon).systemMenu, kIconGreen), 16u * 16u);
  EXPECT_EQ(countOf(without, layoutOf(without).systemMenu, kIconGreen), 0u);
}

TEST_F(FrameTest, BordersAndButtonsArePainted) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  const qn::frame::Layout l = layoutOf(f);
  // The outline of the frame against the desktop.
  EXPECT_EQ(pelAt(screenOf(f, POINTL{0, 100})), 0x000000u);
  // One pel to the left of the frame is still desktop, the column at 0 is the black outline, and
  // the one at 2 is the face of the 4 wide border.
  EXPECT_EQ(pelAt(screenOf(f, POINTL{-1, 100})), kDesktop);
  EXPECT_EQ(pelAt(screenOf(f, POINTL{2, 100})), 0xC0C0C0u);
  // Buttons: a face with a glyph in black.
  EXPECT_GT(countOf(f, l.minButton, 0xC0C0C0), 100u);
  // Lower bounds rather than exact numbers, so the glyphs may change a little in shape. The
  // maximise glyph has to have more black than the minimise one.
  EXPECT_GT(countOf(f, l.minButton, 0x000000), 6u);
  EXPECT_GT(countOf(f, l.maxButton, 0x000000), 30u);
  // A dialog has neither, a plain window no title row at all.
  const HWND d = frame(kDialogFlags, 500, 300, 300, 200);
  // A button the flags don't ask for has an empty rectangle in the layout.
  EXPECT_TRUE(layoutOf(d).minButton.xRight == layoutOf(d).minButton.xLeft);
  EXPECT_TRUE(layoutOf(d).maxButton.xRight == layoutOf(d).maxButton.xLeft);
  const HWND w = frame(kWindowFlags, 100, 50, 300, 200);
  // Row 199 is the topmost of a frame 200 high. With a border or title it would belong to them;
  // here it is already the client's.
  EXPECT_EQ(qn::frame::partAt(w, POINTL{150, 199}), Part::Client);
}

// ---- moving and sizing ------------------------------------------------------------------

TEST_F(FrameTest, DraggingTheTitleBarMovesTheFrame) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  watchFrame(f);
  const POINTL title = centreOf(f, layoutOf(f).titleBar);
  // Down on the screen is a smaller y, so 40 to the right and 30 down takes the frame from 100,300
  // to 140,270.
  drag(title, POINTL{title.x + 40, title.y - 30});
  const SWP swp = positionOf(f);
  EXPECT_EQ(swp.x, 140);
  EXPECT_EQ(swp.y, 270);
  EXPECT_EQ(swp.cx, 300);
  EXPECT_EQ(swp.cy, 200);
  const auto asked = Journal::instance().of(f, WM_QUERYTRACKINFO);
  // The frame asks once per drag, not once for each pointer move, and a drag by the title asks for
  // TF_MOVE and nothing else.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(LONGFROMMP(asked[0].mp1), static_cast<LONG>(TF_MOVE));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << "the drag gives the capture back";
  // Once released, the pointer no longer moves the frame.
  moveTo(POINTL{title.x + 100, title.y});
  EXPECT_EQ(positionOf(f).x, 140);
}

TEST_F(FrameTest, DraggingTheBorderSizesTheFrameFromThatEdge) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  // The bottom right corner: right edge and bottom edge follow.
  drag(screenOf(f, POINTL{298, 1}), screenOf(f, POINTL{348, -39}));
  // The pointer went 50 right and 40 down. The bottom edge goes from 300 to 260 and the height
  // from 200 to 240, so the top edge stays at 500.
  SWP swp = positionOf(f);
  EXPECT_EQ(swp.x, 100);
  EXPECT_EQ(swp.y, 260);
  EXPECT_EQ(swp.cx, 350);
  EXPECT_EQ(swp.cy, 240);
  // The left edge: the right edge stays where it is.
  drag(screenOf(f, POINTL{1, 120}), screenOf(f, POINTL{-29, 120}));
  // The left edge moved 30 out, from 100 to 70, and the width grew by the same 30, which keeps the
  // right edge at 450.
  swp = positionOf(f);
  EXPECT_EQ(swp.x, 70);
  EXPECT_EQ(swp.cx, 380);
  EXPECT_EQ(swp.y, 260);
  EXPECT_EQ(swp.cy, 240);
  // Not smaller than the buttons and a little title.
  drag(screenOf(f, POINTL{378, 120}), screenOf(f, POINTL{-300, 120}));
  swp = positionOf(f);
  EXPECT_EQ(swp.x, 70);
  // 108 in all: two borders of 4, three buttons of 20 and 40 for the title. The drag went far past
  // the left edge, so the width stopped at this limit, and x shows that the left edge wasn't
  // pushed along.
  EXPECT_EQ(swp.cx, 2 * 4 + 3 * 20 + 2 * 20);
  EXPECT_EQ(WinQueryWindowULong(clientOf(f), QWL_STYLE) & WS_VISIBLE, WS_VISIBLE);
  EXPECT_EQ(positionOf(clientOf(f)).cx, swp.cx - 8);
}

TEST_F(FrameTest, ASubclassThatFixesTheTrackingSizeKeepsTheSize) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  watchFrame(f, Tracking::FixedSize);
  // The same drag of the corner as in the test before, which there gave 350 x 240. With the size
  // fixed the position must hold too, since moving the bottom edge would otherwise change y.
  drag(screenOf(f, POINTL{298, 1}), screenOf(f, POINTL{348, -39}));
  SWP swp = positionOf(f);
  EXPECT_EQ(swp.cx, 300);
  EXPECT_EQ(swp.cy, 200);
  EXPECT_EQ(swp.x, 100);
  EXPECT_EQ(swp.y, 300);
  // It can still be moved.
  const POINTL title = centreOf(f, layoutOf(f).titleBar);
  drag(title, POINTL{title.x + 10, title.y + 10});
  swp = positionOf(f);
  EXPECT_EQ(swp.x, 110);
  EXPECT_EQ(swp.y, 310);
}

TEST_F(FrameTest, TheBorderAsksForTheSizingPointers) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  struct Case {
    POINTL at;
    LONG sptr;
  };
  // Points in a 300 x 200 frame with a border of 4: x 1 and 298 lie on the left and right borders,
  // y 1 and 198 on the bottom and top ones. Opposite corners share a pointer, and 150,185 is in
  // the title row, where nothing is sized.
  const Case cases[] = {
      {{1, 100}, SPTR_SIZEWE},   {{298, 100}, SPTR_SIZEWE}, {{150, 1}, SPTR_SIZENS},
      {{150, 198}, SPTR_SIZENS}, {{1, 1}, SPTR_SIZENESW},   {{298, 198}, SPTR_SIZENESW},
      {{1, 198}, SPTR_SIZENWSE}, {{298, 2}, SPTR_SIZENWSE}, {{150, 185}, SPTR_ARROW},
  };
  for (const Case &c : cases) {
    moveTo(screenOf(f, c.at));
    // FALSE asks for the system pointer itself instead of a copy, so the handles can be compared.
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, c.sptr, FALSE))
        << c.at.x << "," << c.at.y;
  }
  // A dialog border (not a size border) sizes nothing.
  const HWND fixed = frame(FCF_TITLEBAR | FCF_DLGBORDER, 500, 100, 200, 100);
  moveTo(screenOf(fixed, POINTL{1, 50}));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  drag(screenOf(fixed, POINTL{1, 50}), screenOf(fixed, POINTL{-40, 50}));
  EXPECT_EQ(positionOf(fixed).cx, 200);
}

// ---- minimise, maximise, restore ---------------------------------------------------

TEST_F(FrameTest, TheMaximiseButtonMaximisesAndRestores) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  watchFrame(f);
  moveTo(centreOf(f, layoutOf(f).maxButton));
  click();
  SWP swp = positionOf(f);
  EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
  EXPECT_EQ(swp.x, 0);
  EXPECT_EQ(swp.y, 0);
  // The test screen is 1024 x 768 and the frame fills it exactly, borders included; the client is
  // narrower by the two borders of 4.
  EXPECT_EQ(swp.cx, 1024);
  EXPECT_EQ(swp.cy, 768);
  EXPECT_EQ(positionOf(clientOf(f)).cx, 1016);
  const auto minmax = Journal::instance().of(f, WM_MINMAXFRAME);
  ASSERT_EQ(minmax.size(), 1u);
  EXPECT_TRUE(minmax[0].swp.fl & SWP_MAXIMIZE);
  auto changed = Journal::instance().of(f, WM_WINDOWPOSCHANGED);
  ASSERT_FALSE(changed.empty());
  const ULONG fl = changed.back().swp.fl;
  // Maximising changes both place and size, so the notification must carry all three flags.
  // Minimising is tested further down to come without SWP_SIZE.
  EXPECT_EQ(fl & (SWP_MAXIMIZE | SWP_MOVE | SWP_SIZE), SWP_MAXIMIZE | SWP_MOVE | SWP_SIZE);

  // Without the pause this click could count as the second half of a double click. The layout is
  // read again because the button has moved with the frame's new size.
  pause();
  moveTo(centreOf(f, layoutOf(f).maxButton));  // now the restore button
  click();
  swp = positionOf(f);
  EXPECT_FALSE(swp.fl & SWP_MAXIMIZE);
  EXPECT_EQ(swp.x, 100);
  EXPECT_EQ(swp.y, 300);
  EXPECT_EQ(swp.cx, 300);
  EXPECT_EQ(swp.cy, 200);
  // Fetched again, as the list above was taken before the restore and doesn't include it.
  changed = Journal::instance().of(f, WM_WINDOWPOSCHANGED);
  EXPECT_EQ(changed.back().swp.fl & (SWP_RESTORE | SWP_MOVE | SWP_SIZE), SWP_RESTORE | SWP_MOVE | SWP_SIZE);
}

TEST_F(FrameTest, ADoubleClickOnTheTitleBarMaximises) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  moveTo(centreOf(f, layoutOf(f).titleBar));
  // No pause between the two clicks, so they make a double click.
  click();
  click();
  EXPECT_TRUE(positionOf(f).fl & SWP_MAXIMIZE);
}

TEST_F(FrameTest, AButtonReleasedElsewhereDoesNothing) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  const POINTL max = centreOf(f, layoutOf(f).maxButton);
  moveTo(max);
  press();
  // The press captures the pointer, so the frame still gets the release when it comes away from
  // the button. It then drops the capture and does nothing else.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), f);
  moveTo(POINTL{max.x - 100, max.y - 100});
  release();
  EXPECT_FALSE(positionOf(f).fl & SWP_MAXIMIZE);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(FrameTest, AHideButtonHidesTheFrame) {
  const HWND f = frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_HIDEBUTTON, 100, 300, 300, 200);
  // The hide button takes the place of the minimise button in the layout, though what it does is
  // hide the frame without setting SWP_MINIMIZE.
  moveTo(centreOf(f, layoutOf(f).minButton));
  click();
  EXPECT_FALSE(WinIsWindowVisible(f));
  EXPECT_FALSE(positionOf(f).fl & SWP_MINIMIZE);
}

TEST_F(FrameTest, MinimisingTakesTheFrameOffTheScreenAndRestoringBringsItBack) {
  // Made first so that there is a visible frame for the activation to go to. It lies clear of f,
  // so the point checked below shows the desktop once f is gone.
  const HWND other = frame(kFrameFlags, 600, 100, 300, 200);
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  watchFrame(f);
  const POINTL inside = centreOf(f, layoutOf(f).titleBar);
  EXPECT_EQ(pelAt(inside), kActiveTitle);
  moveTo(centreOf(f, layoutOf(f).minButton));
  click();
  SWP swp = positionOf(f);
  EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(swp.cx, 300);
  EXPECT_EQ(pelAt(inside), kDesktop);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other) << "the activation moves on";
  const auto changed = Journal::instance().of(f, WM_WINDOWPOSCHANGED);
  EXPECT_FALSE(changed.back().swp.fl & SWP_SIZE) << "minimising changes no size";

  // The command is posted, not sent, so the state is read after idle(). Restoring has to activate
  // the frame again as well as put it back.
  WinPostMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  idle();
  swp = positionOf(f);
  EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(swp.x, 100);
  EXPECT_EQ(swp.y, 300);
  EXPECT_EQ(pelAt(inside), kActiveTitle);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f);
}

TEST_F(FrameTest, AMinimisedFrameLeavesAnIconOnTheDesktopThatRestoresIt) {
  const HWND f = frame(kFrameFlags, 300, 300, 300, 200);
  // Counted with f and its client already there, so each later difference is made up of icons and
  // of what belongs to g.
  const size_t windows = qn::test::live_window_count();
  ui->run([&] { WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE); });
  idle();
  EXPECT_EQ(qn::test::live_window_count(), windows + 1);
  // Along the bottom of the screen, under the other windows: the frame's
  // icon (32 x 32, red) and its title.
  const HWND icon = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
  char name[32];
  WinQueryClassName(icon, sizeof name, name);
  EXPECT_STREQ(name, "QN.FrameIcon");
  const SWP swp = positionOf(icon);
  EXPECT_EQ(swp.x, 8);
  EXPECT_EQ(swp.y, 8);
  // All 1024 pels of the large image, where the system-menu button showed the small one.
  EXPECT_EQ(countOf(icon, RECTL{0, 0, swp.cx, swp.cy}, 0xE00000), 32u * 32u);
  EXPECT_GT(countOf(icon, RECTL{0, 0, swp.cx, swp.cy}, 0xFFFFFF), 10u);
  // A second minimised frame takes the next place.
  const HWND g = frame(kFrameFlags, 300, 300, 300, 200);
  ui->run([&] { WinSetWindowPos(g, 0, 0, 0, 0, 0, SWP_MINIMIZE); });
  idle();
  // The newest icon lies lowest in the window order, so QW_BOTTOM now finds g's. Its x is the 8
  // margin, the first icon's width of 72 and a gap of 8, which is 88.
  EXPECT_EQ(positionOf(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM)).x, 8 + 72 + 8);
  // A double click on the first icon restores its frame; the icon goes.
  moveTo(screenOf(icon, POINTL{30, 30}));
  click();
  click();
  EXPECT_FALSE(positionOf(f).fl & SWP_MINIMIZE);
  EXPECT_FALSE(WinIsWindow(0, icon));
  EXPECT_EQ(qn::test::live_window_count(), windows + 3);  // g, its client and its icon
  // Destroying a minimised frame takes its icon along.
  ui->run([&] { WinDestroyWindow(g); });
  EXPECT_EQ(qn::test::live_window_count(), windows);
}

// ---- closing and system commands -------------------------------------------------------

TEST_F(FrameTest, ADoubleClickOnTheSystemMenuAsksTheClientToClose) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  watchFrame(f);
  moveTo(centreOf(f, layoutOf(f).systemMenu));
  click();
  click();
  const auto commands = Journal::instance().of(f, WM_SYSCOMMAND);
  // The last command is the one examined, so others before it are allowed. The client must get
  // exactly one WM_CLOSE all the same.
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(SHORT1FROMMP(commands.back().mp1), SC_CLOSE);
  EXPECT_EQ(SHORT1FROMMP(commands.back().mp2), CMDSRC_MENU);
  EXPECT_EQ(Journal::instance().of(clientOf(f), WM_CLOSE).size(), 1u);
  EXPECT_TRUE(WinIsWindow(0, f)) << "closing is the client's decision";
}

TEST_F(FrameTest, ACloseForTheFrameGoesToItsClient) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  // Sent to the frame but expected in the client's journal. The client's messages are recorded
  // without watchFrame, which the tests call when they look at the frame's own.
  WinPostMsg(f, WM_CLOSE, MPVOID, MPVOID);
  idle();
  EXPECT_EQ(Journal::instance().of(clientOf(f), WM_CLOSE).size(), 1u);
  WinPostMsg(f, WM_COMMAND, MPFROMSHORT(42), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  idle();
  const auto commands = Journal::instance().of(clientOf(f), WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), 42u);
}

TEST_F(FrameTest, AcceleratorKeysBecomeSystemCommandsOfTheFrame) {
  const HWND f = frame(kFrameFlags, 100, 300, 300, 200);
  watchFrame(f);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), clientOf(f));
  // The key goes to the client, which has the focus, yet the command must arrive at the frame,
  // marked as coming from an accelerator, and lead to one WM_CLOSE for the client.
  qn::input::press_function_key(4, qn::input::Modifiers::Alt);
  idle();
  const auto commands = Journal::instance().of(f, WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), SC_CLOSE);
  EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_ACCELERATOR);
  EXPECT_EQ(Journal::instance().of(clientOf(f), WM_CLOSE).size(), 1u);

  qn::input::press_function_key(9, qn::input::Modifiers::Alt);
  idle();
  EXPECT_TRUE(positionOf(f).fl & SWP_MINIMIZE);

  // A frame without a minimise button stays.
  const HWND d = frame(kDialogFlags, 500, 300, 300, 200);
  // The new dialog is the active window, so the key is meant for it and not for the frame
  // minimised above.
  qn::input::press_function_key(9, qn::input::Modifiers::Alt);
  idle();
  EXPECT_FALSE(positionOf(d).fl & SWP_MINIMIZE);
}

// ---- activation and focus ----------------------------------------------------------------

TEST_F(FrameTest, AnActivatedFrameGivesTheFocusBackWhereItWas) {
  const HWND a = frame(kFrameFlags, 100, 300, 300, 200);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), clientOf(a));
  const HWND field = ui->run([&] {
    return WinCreateWindow(clientOf(a), kClientClass, "", WS_VISIBLE, 10, 10, 50, 20, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  });
  // Moves the focus off the client, so that coming back to the field can be told from merely
  // focusing the client, the place a new frame starts with.
  ui->run([&] { WinSetFocus(HWND_DESKTOP, field); });
  const HWND b = frame(kFrameFlags, 600, 100, 300, 200);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), clientOf(b));
  moveTo(centreOf(a, layoutOf(a).titleBar));
  click();
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
}

TEST_F(FrameTest, AClickOnAFrameBringsItToTheTop) {
  const HWND a = frame(kFrameFlags, 100, 300, 300, 200);
  const HWND b = frame(kFrameFlags, 150, 250, 300, 200);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), b);
  // On the screen this is 120,490, while b starts at x 150 and ends at y 450.
  moveTo(screenOf(a, POINTL{20, 190}));  // a's title bar, not under b
  click();
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), a);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
}

// ---- owners ------------------------------------------------------------------------------

TEST_F(FrameTest, OwnedWindowsStayAboveTheirOwner) {
  const HWND owner = frame(kFrameFlags, 100, 300, 300, 200);
  const HWND owned = frame(kDialogFlags, 150, 350, 200, 100, owner);
  const HWND ownedByOwned = frame(kDialogFlags, 170, 370, 100, 80, owned);
  // Created last, so it is on top and lies over the three others before the owner is activated.
  const HWND other = frame(kFrameFlags, 50, 200, 600, 400);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), other);
  // Activating the owner brings what it owns along, above it.
  ui->run([&] { WinSetActiveWindow(HWND_DESKTOP, owner); });
  idle();
  std::vector<HWND> order;
  // Walks the desktop's children from the top until there is no next one. Just the first four
  // places are checked, so windows further down do no harm.
  for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) order.push_back(w);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], ownedByOwned);
  EXPECT_EQ(order[1], owned);
  EXPECT_EQ(order[2], owner);
  EXPECT_EQ(order[3], other);
  // So does bringing it up without activation.
  ui->run([&] { WinSetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); });
  // other was raised just before, so this has to lift the whole chain over it; the window owned by
  // the owned one must again end on top.
  ui->run([&] { WinSetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); });
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), ownedByOwned);
}

TEST_F(FrameTest, OwnedFramesMoveWithTheirOwnerUnlessTheySayNo) {
  const HWND owner = frame(kFrameFlags, 100, 300, 300, 200);
  const HWND follows = frame(kFrameFlags, 150, 350, 200, 100, owner);
  const HWND stays = frame(kDialogFlags, 500, 350, 200, 100, owner);
  ui->run([&] { WinSetActiveWindow(HWND_DESKTOP, owner); });
  const POINTL title = centreOf(owner, layoutOf(owner).titleBar);
  // The owner goes 50 left and 60 down. The frame that follows keeps its offset, from 150,350 to
  // 100,290, and the dialog stays put because of FCF_NOMOVEWITHOWNER.
  drag(title, POINTL{title.x - 50, title.y - 60});
  EXPECT_EQ(positionOf(owner).x, 50);
  EXPECT_EQ(positionOf(follows).x, 100);
  EXPECT_EQ(positionOf(follows).y, 290);
  EXPECT_EQ(positionOf(stays).x, 500);
  EXPECT_EQ(positionOf(stays).y, 350);
}

TEST_F(FrameTest, FramesThatOwnEachOtherMoveOnce) {
  const HWND a = frame(kFrameFlags, 100, 300, 300, 200);
  const HWND b = frame(kFrameFlags, 500, 300, 300, 200, a);
  ui->run([&] {
    // b already has a as its owner, so this closes a ring. Moving a by 10,10 must carry b along
    // once, from 500,300 to 510,310; going round a second time would give 520, and with no stop at
    // all the move would never end.
    WinSetOwner(a, b);
    WinSetWindowPos(a, 0, 110, 310, 0, 0, SWP_MOVE);
  });
  idle();
  EXPECT_EQ(positionOf(a).x, 110);
  EXPECT_EQ(positionOf(b).x, 510);
  EXPECT_EQ(positionOf(b).y, 310);
  ui->run([&] { WinSetActiveWindow(HWND_DESKTOP, a); });  // raising terminates as well
  idle();
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

// When the active frame goes (hidden, minimised or destroyed), its owner
// or else the frontmost other frame becomes active, and typed keys reach it
// without a click.
TEST_F(FrameTest, TheNextFrameIsActivatedWhenTheActiveOneGoes) {
  const ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON;
  const HWND back = frame(fcf, 50, 400, 300, 200, 0, Show::Yes, "Back");
  const HWND owner = frame(fcf, 100, 300, 300, 200, 0, Show::Yes, "Owner");
  const HWND owned = frame(fcf, 150, 200, 300, 200, owner, Show::Yes, "Owned");
  ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owned);
  // Hiding the active frame hands the activation to its owner. The owner has none of its own, so
  // minimising it next leaves the frontmost remaining frame, and the hidden one is not chosen.
  ui->run([&] { WinShowWindow(owned, FALSE); });
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner);
  ui->run([&] { WinSetWindowPos(owner, 0, 0, 0, 0, 0, SWP_MINIMIZE); });
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), back);
  // Makes owner active again, so that destroying it is tested as the loss of the active frame too.
  ui->run([&] { WinSetWindowPos(owner, 0, 0, 0, 0, 0, SWP_RESTORE); });
  ui->run([&] { WinSetActiveWindow(HWND_DESKTOP, owner); });
  ui->run([&] { WinDestroyWindow(owner); });
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), back);
  EXPECT_TRUE(WinIsWindow(0, back));
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  ASSERT_NE(focus, NULLHANDLE);
  // The focus may rest on the frame or on a window inside it; either way typed keys reach the
  // frame that was activated.
  EXPECT_TRUE(focus == back || WinIsChild(focus, back));
}

}  // namespace
}  // namespace frametest
