/*
 * Ends the process with status 1 before a test has run when the VM does not start; otherwise the
 * result of the tests goes to the VM's exit.
 */
#include "kovaw_test/vm_main.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace kovaw_test {

void runAllTestsOnVm(int argc, char **argv, const vm::Options &options) {
  testing::InitGoogleTest(&argc, argv);
  const vm::Status started = vm::start(options);
  if (!started) {
    std::fprintf(stderr, "the VM did not start: %s\n", started.error.c_str());
    std::exit(1);
  }
  vm::exit(RUN_ALL_TESTS());
}

}  // namespace kovaw_test
