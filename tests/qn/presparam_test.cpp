// Presentation parameters: a window's own values, inheritance through the
// owner and parent chains, notifications.
#include <cstring>

#include "support.h"

namespace qntest {
namespace {

using PresParamTest = QnTest;

// Stores the colour as three bytes, lowest first, which puts blue, green and red in that order:
// 0x123456 goes in as 56 34 12.
ULONG setColor(HWND w, ULONG id, ULONG rgb) {
  BYTE bgr[3] = {static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16)};
  return WinSetPresParam(w, id, 3, bgr);
}

// The reverse of setColor. The value fills three of the four bytes of rgb, so rgb has to start at
// zero for the top byte to be clean; 56 34 12 then reads back as 0x123456 on a little-endian
// machine. A length of zero becomes 0xFFFFFFFF, which no three-byte colour can equal.
ULONG queryColor(HWND w, ULONG id, ULONG fs, ULONG *length = nullptr) {
  ULONG rgb = 0, found = 0;
  const ULONG n = WinQueryPresParam(w, id, 0, &found, sizeof rgb, &rgb, fs);
  if (length) *length = n;
  return n ? rgb : 0xFFFFFFFFu;
}

TEST_F(PresParamTest, OwnValueInheritedValueAndNone) {
  UiThread ui;
  const HWND frame = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 100);
  const HWND owner = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 100);
  const HWND child = ui.createWindow(frame, 0, 0, 10, 10);
  // This window has frame as parent and owner as owner, each with a different colour, so the value
  // it inherits shows which chain was searched first.
  const HWND ownedChild = ui.createWindow(frame, 0, 0, 10, 10, WS_VISIBLE, owner);
  ASSERT_TRUE(setColor(frame, PP_BACKGROUNDCOLOR, 0xBFBFBF));
  ASSERT_TRUE(setColor(owner, PP_BACKGROUNDCOLOR, 0x00FF00));

  struct Case {
    HWND w;
    ULONG fs;
    ULONG expected;  // 0xFFFFFFFF: none
  } cases[] = {
      {frame, QPF_NOINHERIT, 0xBFBFBF},
      {child, QPF_NOINHERIT, 0xFFFFFFFF},  // nothing of its own
      {child, 0, 0xBFBFBF},                // from the parent chain
      {ownedChild, 0, 0x00FF00},           // the owner chain comes first
      {ownedChild, QPF_NOINHERIT, 0xFFFFFFFF},
  };
  for (const Case &c : cases)
    EXPECT_EQ(queryColor(c.w, PP_BACKGROUNDCOLOR, c.fs), c.expected) << c.w << " " << c.fs;
  // The last row of the table finds nothing, and its error is the one read here. Keep a failing
  // query last when adding rows.
  EXPECT_EQ(WinGetLastError(0), QNERR_PARAM_NOT_FOUND);

  ASSERT_TRUE(setColor(child, PP_BACKGROUNDCOLOR, 0x123456));
  EXPECT_EQ(queryColor(child, PP_BACKGROUNDCOLOR, QPF_NOINHERIT), 0x123456u);
  // Taking the child's own value away uncovers the frame's again, so the same query goes from
  // 0x123456 to 0xBFBFBF.
  EXPECT_TRUE(WinRemovePresParam(child, PP_BACKGROUNDCOLOR));
  EXPECT_EQ(queryColor(child, PP_BACKGROUNDCOLOR, 0), 0xBFBFBFu);
}

TEST_F(PresParamTest, SecondIdIsTheFallbackAtEachWindow) {
  UiThread ui;
  const HWND parent = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 100);
  const HWND child = ui.createWindow(parent, 0, 0, 10, 10);
  ASSERT_TRUE(setColor(child, PP_FOREGROUNDCOLOR, 0x111111));
  ASSERT_TRUE(setColor(parent, PP_BACKGROUNDCOLOR, 0x222222));
  ULONG rgb = 0, found = 0;
  // The child has only the second id and the parent only the first. Getting 0x111111 shows that
  // both ids are tried at the child before the search moves up; looking for the first id along the
  // whole chain would give 0x222222.
  EXPECT_EQ(WinQueryPresParam(child, PP_BACKGROUNDCOLOR, PP_FOREGROUNDCOLOR, &found, 4, &rgb, 0), 3u);
  EXPECT_EQ(found, PP_FOREGROUNDCOLOR);
  EXPECT_EQ(rgb, 0x111111u);
}

TEST_F(PresParamTest, QueryCopiesNoMoreThanTheBufferAndSaysSo) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
  const char font[] = "10.Helvetica Bold Oblique";
  ASSERT_TRUE(WinSetPresParam(w, PP_FONTNAMESIZE, sizeof font, const_cast<char *>(font)));
  char small[8];
  std::memset(small, 'x', sizeof small);
  ULONG found = 0;
  // The result counts the bytes copied, 8, not the 26 the value holds. The buffer then has
  // "10.Helve" without a terminator, hence memcmp here and a string comparison only for the big
  // buffer.
  EXPECT_EQ(WinQueryPresParam(w, PP_FONTNAMESIZE, 0, &found, sizeof small, small, QPF_NOINHERIT),
            sizeof small);
  EXPECT_EQ(std::memcmp(small, font, sizeof small), 0);
  char big[64] = {};
  EXPECT_EQ(WinQueryPresParam(w, PP_FONTNAMESIZE, 0, &found, sizeof big, big, QPF_NOINHERIT), sizeof font);
  EXPECT_STREQ(big, font);
}

TEST_F(PresParamTest, ChangeNotifiesTheWindowAndItsInheritorsOnly) {
  UiThread ui;
  const HWND frame = ui.createWindow(HWND_DESKTOP, 0, 0, 100, 100);
  const HWND inheriting = ui.createWindow(frame, 0, 0, 10, 10);
  const HWND ownValue = ui.createWindow(frame, 0, 0, 10, 10);
  const HWND grandchild = ui.createWindow(inheriting, 0, 0, 5, 5);
  // Set before the journal is cleared, so the notification this causes itself is not mistaken for
  // one caused by the frame.
  ASSERT_TRUE(setColor(ownValue, PP_BACKGROUNDCOLOR, 0x010101));
  Journal::instance().clear();
  ASSERT_TRUE(setColor(frame, PP_BACKGROUNDCOLOR, 0x020202));
  std::vector<HWND> told;
  // The journal is read as soon as setColor returns, so the test also needs the notifications to
  // be handled before WinSetPresParam comes back.
  for (const auto &r : Journal::instance().of(WM_PRESPARAMCHANGED)) {
    EXPECT_EQ(ULONGFROMMP(r.mp1), PP_BACKGROUNDCOLOR);
    told.push_back(r.hwnd);
  }
  // The three are frame, inheriting and grandchild, which is reached through a parent without a
  // value of its own. The colour ownValue shows does not change, so it must not be told.
  EXPECT_EQ(told.size(), 3u);
  EXPECT_NE(std::find(told.begin(), told.end(), frame), told.end());
  EXPECT_NE(std::find(told.begin(), told.end(), inheriting), told.end());
  EXPECT_NE(std::find(told.begin(), told.end(), grandchild), told.end());
  EXPECT_EQ(std::find(told.begin(), told.end(), ownValue), told.end());
}

TEST_F(PresParamTest, ValuesGivenAtCreation) {
  UiThread ui;
  // cb counts the bytes after itself: two entries of id, length and a four-byte value field make 2
  // * 12 = 24. The lengths say 3, so the fourth byte of each value is padding.
  struct {
    ULONG cb;
    ULONG id1, cb1;
    BYTE v1[4];
    ULONG id2, cb2;
    BYTE v2[4];
  } pp = {24, PP_FOREGROUNDCOLOR, 3, {0x30, 0x20, 0x10, 0}, PP_BACKGROUNDCOLOR, 3, {0x03, 0x02, 0x01, 0}};
  const HWND w = ui.run([&] {
    return WinCreateWindow(HWND_OBJECT, kRecorderClass, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, &pp);
  });
  ASSERT_NE(w, 0u);
  EXPECT_EQ(queryColor(w, PP_FOREGROUNDCOLOR, QPF_NOINHERIT), 0x102030u);
  EXPECT_EQ(queryColor(w, PP_BACKGROUNDCOLOR, QPF_NOINHERIT), 0x010203u);
  // A damaged block (a length running past its end) is cut where it breaks.
  pp.cb2 = 1000;
  const HWND w2 = ui.run([&] {
    return WinCreateWindow(HWND_OBJECT, kRecorderClass, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, &pp);
  });
  // The damage does not make the creation fail. The first entry lies whole within the 24 bytes and
  // is kept; the second claims 1000 bytes and is dropped.
  ASSERT_NE(w2, 0u);
  EXPECT_EQ(queryColor(w2, PP_FOREGROUNDCOLOR, QPF_NOINHERIT), 0x102030u);
  EXPECT_EQ(queryColor(w2, PP_BACKGROUNDCOLOR, QPF_NOINHERIT), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace qntest
