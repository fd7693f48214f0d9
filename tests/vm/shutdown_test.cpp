// The end of the VM: exit functions, the library's detach, and an exit
// that does not wait for threads that never return.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "fake_library.h"
#include "kovai/vm.hpp"

namespace {

std::vector<int> order;
int detachesSeenByExitFunctions = -1;

void first() {
  order.push_back(1);
  detachesSeenByExitFunctions = fake_log()->dll_calls;
}
void second() { order.push_back(2); }

TEST(ShutdownDeathTest, ExitEndsTheProcessThoughThreadsNeverReturn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HObject *key = vm::new_object("java/lang/Object");
        vm::Thread::start("stuck", [key] {
          monitorEnter(key);
          monitorWait(key, -1);  // nobody ever notifies
        });
        sysAtexit([] { std::fputs("exit function ran\n", stderr); });
        vm::exit(7);
      },
      testing::ExitedWithCode(7), "exit function ran");
}

TEST(Shutdown, ExitFunctionsRunOnceNewestFirstThenTheLibraryIsDetached) {
  ASSERT_NE(fake_log(), nullptr);
  ASSERT_EQ(sysAtexit(first), 0);
  ASSERT_EQ(sysAtexit(second), 0);
  EXPECT_EQ(sysAtexit(nullptr), -1);
  vm::shutdown();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(detachesSeenByExitFunctions, 1);  // only the attach so far
  FakeLog *log = fake_log();
  ASSERT_EQ(log->dll_calls, 2);
  EXPECT_EQ(log->dll_reason[1], 0u);
  EXPECT_EQ(log->dll_hmod[1], vm::library_module());
  EXPECT_FALSE(vm::running());

  vm::shutdown();
  EXPECT_EQ(order.size(), 2u);  // once only
  EXPECT_EQ(log->dll_calls, 2);
  EXPECT_EQ(sysAtexit(first), -1);  // too late
}

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  vm::Options options;
  options.library = "VMFAKE";
  if (!vm::start(options)) return 1;
  return RUN_ALL_TESTS();
}
