// The VM's tests run on a started VM with the test library VMFAKE loaded;
// the process ends through the VM's exit.
#include <gtest/gtest.h>

#include <cstdio>

#include "kovai/vm.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vm::Options options;
  options.library = "VMFAKE";
  const vm::Status started = vm::start(options);
  if (!started) {
    std::fprintf(stderr, "the VM did not start: %s\n", started.error.c_str());
    return 1;
  }
  vm::exit(RUN_ALL_TESTS());
}
