// The frame peer tests run on a started VM with the library loaded; the
// process ends through the VM's exit, which does not wait for the server and
// callback threads, which never return.
#include <gtest/gtest.h>

#include <cstdio>

#include "kovai/vm.hpp"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  const vm::Status started = vm::start();
  if (!started) {
    std::fprintf(stderr, "the VM did not start: %s\n", started.error.c_str());
    return 1;
  }
  vm::exit(RUN_ALL_TESTS());
}
