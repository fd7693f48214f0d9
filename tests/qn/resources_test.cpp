// WinLoadString, WinLoadPointer and WinLoadIcon on this program's own
// resources (module handle 0), in the formats qn.h describes.
#include <cstring>
#include <vector>

#include "oryn/oryn.h"
#include "support.h"

namespace {

// An image set of one 2 x 2 pointer with its hot spot at (1, 0), followed by
// a 1 x 1 image (icons keep both).
constexpr ULONG kPointerSet[] = {
    QN_IMAGESET_MAGIC, 2,           2, 2, 1, 0, 0xFF0000FFu, 0xFF00FF00u,
    0xFFFF0000u,       0x00000000u, 1, 1, 0, 0, 0xFFFFFFFFu,
};
// Damaged: claims 16 x 16 pels but holds four.
constexpr ULONG kShortSet[] = {QN_IMAGESET_MAGIC, 1, 16, 16, 0, 0, 1, 2, 3, 4};
constexpr char kUntitled[] = "Untitled";
constexpr char kNoTerminator[4] = {'a', 'b', 'c', 'd'};

constexpr ORYN_RESOURCE kEntries[] = {
    {RT_STRING, 100, kUntitled, sizeof kUntitled},         {RT_STRING, 200, "", 1},
    {RT_STRING, 300, kNoTerminator, sizeof kNoTerminator}, {RT_POINTER, 201, kPointerSet, sizeof kPointerSet},
    {RT_POINTER, 203, kShortSet, sizeof kShortSet},        {RT_ICON, 1, kPointerSet, sizeof kPointerSet},
};

}  // namespace

extern "C" const ORYN_RESOURCE_DIRECTORY OrynResourceDirectory = {sizeof kEntries / sizeof kEntries[0],
                                                                  kEntries};

namespace qntest {
namespace {

using ResourcesTest = QnTest;

TEST_F(ResourcesTest, StringsLoadWithinTheBuffer) {
  char buf[64];
  EXPECT_EQ(WinLoadString(0, 0, 100, sizeof buf, buf), 8);
  EXPECT_STREQ(buf, "Untitled");
  EXPECT_EQ(WinLoadString(0, 0, 100, 5, buf), 4);
  EXPECT_STREQ(buf, "Unti");
  EXPECT_EQ(WinLoadString(0, 0, 200, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "");
  // An entry without a terminator ends with the entry.
  EXPECT_EQ(WinLoadString(0, 0, 300, sizeof buf, buf), 4);
  EXPECT_STREQ(buf, "abcd");
  std::strcpy(buf, "junk");
  EXPECT_EQ(WinLoadString(0, 0, 999, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(WinGetLastError(0), QNERR_RESOURCE_NOT_FOUND);
}

TEST_F(ResourcesTest, PointerAndIconImagesLoad) {
  const HPOINTER p = WinLoadPointer(HWND_DESKTOP, 0, 201);
  ASSERT_NE(p, 0u);
  qn::test::PointerImage img;
  ASSERT_TRUE(qn::test::pointer_image(p, &img));
  EXPECT_EQ(img.cx, 2u);
  EXPECT_EQ(img.cy, 2u);
  EXPECT_EQ(img.xHotspot, 1u);
  EXPECT_EQ(img.argb, (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0}));
  EXPECT_EQ(qn::test::pointer_image_count(p), 2u);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, p));
  EXPECT_TRUE(WinDestroyPointer(p));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  const HPOINTER icon = WinLoadIcon(HWND_DESKTOP, 0, 1);
  EXPECT_EQ(qn::test::pointer_image_count(icon), 2u);
}

TEST_F(ResourcesTest, DamagedOrMissingPointersFailCleanly) {
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 203), 0u);
  EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_RESOURCE);
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 202), 0u);
  EXPECT_EQ(WinGetLastError(0), QNERR_RESOURCE_NOT_FOUND);
}

}  // namespace
}  // namespace qntest
