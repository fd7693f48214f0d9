// The stub tests run on a started VM with KOVAW_G loaded (the toolkit is
// not started); the process ends through the VM's exit.
#include <gtest/gtest.h>

#include <cstdio>

#include "kovai/vm.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const vm::Status started = vm::start();
  if (!started) {
    std::fprintf(stderr, "the VM did not start: %s\n", started.error.c_str());
    return 1;
  }
  vm::exit(RUN_ALL_TESTS());
}
