// The window-id registry.
#include <gtest/gtest.h>

#include <vector>

#include "kovaz/kovaz_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

namespace {

// Each test starts from an empty registry whose next id is 1, and leaves it
// empty.
class IdRegistry : public testing::Test {
 protected:
  void SetUp() override { release(); }
  void TearDown() override { release(); }
  // Freeing the head until the list is empty relies on freeIDType unlinking the entry. With lastId
  // back at 0 the next id is 1.
  static void release() {
    while (idList != nullptr) freeIDType(idList->id);
    lastId = 0;
  }
};

TEST_F(IdRegistry, IdsCountUpAndAFreedIdIsNotGivenAgainAtOnce) {
  EXPECT_EQ(allocIDType(OBJTYPE_BUTTON), 1);
  EXPECT_EQ(allocIDType(OBJTYPE_LIST), 2);
  freeIDType(1);
  // Id 1 is free again, but the search goes on from the last id and gives 3.
  EXPECT_EQ(allocIDType(OBJTYPE_BUTTON), 3);
  EXPECT_EQ(queryIDType(1), 0u);
  EXPECT_EQ(queryIDType(2), OBJTYPE_LIST);
  EXPECT_EQ(queryIDType(3), OBJTYPE_BUTTON);
}

TEST_F(IdRegistry, LastIdFollowsTheCallsNotTheIdsGiven) {
  ASSERT_EQ(allocIDType(OBJTYPE_BUTTON), 1);
  ASSERT_EQ(allocIDType(OBJTYPE_BUTTON), 2);
  // The next search tries 1 and 2, finds both in use and gives 3, yet lastId moves by just one, to
  // 1. The call after that starts at 2 and ends at 4.
  lastId = 0;
  EXPECT_EQ(allocIDType(OBJTYPE_CHOICE), 3);
  EXPECT_EQ(lastId, 1);
  EXPECT_EQ(allocIDType(OBJTYPE_CHOICE), 4);
  EXPECT_EQ(lastId, 2);
}

TEST_F(IdRegistry, IdsWrapAfter65535AndSkipThoseInUse) {
  ASSERT_EQ(allocIDType(OBJTYPE_BUTTON), 1);
  // The next call reaches 65535; the one after wraps past 0, which means no id, and skips 1.
  lastId = 65534;
  EXPECT_EQ(allocIDType(OBJTYPE_BUTTON), 65535);
  EXPECT_EQ(allocIDType(OBJTYPE_BUTTON), 2);  // 1 is in use
}

TEST_F(IdRegistry, WhenEveryIdIsInUseNoneIsGivenAndNothingAdded) {
  for (unsigned i = 1; i <= 65535; ++i) ASSERT_EQ(allocIDType(OBJTYPE_LIST), i);
  const IDType *head = idList;
  EXPECT_EQ(allocIDType(OBJTYPE_LIST), 0);
  // The unchanged head shows that the refused call added no entry.
  EXPECT_EQ(idList, head);
  // With a single gap left, the search must find it wherever it starts.
  freeIDType(40000);
  EXPECT_EQ(allocIDType(OBJTYPE_BUTTON), 40000);
  EXPECT_EQ(queryIDType(40000), OBJTYPE_BUTTON);
}

TEST_F(IdRegistry, UnknownIdsAreNotFoundAndFreeingThemChangesNothing) {
  ASSERT_EQ(allocIDType(OBJTYPE_CHECKBOX), 1);
  EXPECT_EQ(queryIDType(77), 0u);
  freeIDType(77);
  EXPECT_EQ(queryIDType(1), OBJTYPE_CHECKBOX);
}

TEST_F(IdRegistry, NoMemoryGivesNoIdButStillAdvances) {
  // The first allocation fails, so id 1 is used up without being given and the next call gets 2.
  awtAllocFailAt(1);
  EXPECT_EQ(allocIDType(OBJTYPE_BUTTON), 0);
  EXPECT_EQ(lastId, 1);
  EXPECT_EQ(allocIDType(OBJTYPE_BUTTON), 2);
}

TEST_F(IdRegistry, Traces) {
  kovaz::test::Capture capture(AWT_MASK_SERVICE);
  const USHORT id = allocIDType(OBJTYPE_SCROLLBAR);
  queryIDType(id);
  freeIDType(id);
  EXPECT_TRUE(capture.contains("type=16")) << capture.text();
  EXPECT_TRUE(capture.contains("rsn=1:id=1"));
  EXPECT_TRUE(capture.contains("allocated entry 0x"));
  EXPECT_TRUE(capture.contains("found entry 0x"));
  EXPECT_TRUE(capture.contains("rsn=1:type=16"));
  EXPECT_TRUE(capture.contains("freeing entry 0x"));
}

}  // namespace
