// The allocation layer and its test switch.
#include <gtest/gtest.h>

#include <cstdint>

#include "velk/awt_memory.h"

namespace {

// Exercises the allocator through its public calls, including the process-wide countdown that
// makes one chosen allocation return null.
TEST(Memory, BlocksAreZeroFilled) {
  auto *p = static_cast<unsigned char *>(awtAlloc(4096));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
  awtFree(p);
  awtFree(nullptr);
}

TEST(Memory, EmptyBlocksAreValidAndDistinct) {
  void *a = awtAlloc(0);
  void *b = awtAlloc(0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  awtFree(a);
  awtFree(b);
}

TEST(Memory, TheSwitchFailsExactlyTheNthAllocationOnce) {
  const unsigned long before = awtAllocCount();
  // Counting starts here: with 3 the next two calls succeed, the third returns null and the fourth
  // succeeds again.
  awtAllocFailAt(3);
  void *p1 = awtAlloc(8);
  void *p2 = awtAlloc(8);
  void *p3 = awtAlloc(8);
  void *p4 = awtAlloc(8);
  EXPECT_NE(p1, nullptr);
  EXPECT_NE(p2, nullptr);
  EXPECT_EQ(p3, nullptr);
  EXPECT_NE(p4, nullptr);
  // The refused call is counted too, so four calls add 4, not 3.
  EXPECT_EQ(awtAllocCount(), before + 4);
  awtFree(p1);
  awtFree(p2);
  awtFree(p4);
}

TEST(Memory, TheSwitchCanBeTurnedOff) {
  awtAllocFailAt(1);
  awtAllocFailAt(0);
  void *p = awtAlloc(1);
  EXPECT_NE(p, nullptr);
  awtFree(p);
}

}  // namespace
