// The peer tests run on a started VM with the library loaded; the process
// ends through the VM's exit, which does not wait for the server and
// callback threads, which never return.
#include <gtest/gtest.h>

#include <cstdio>

#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  // The first trace capture turns tracing on for good; the library's
  // threads read that switch as a plain word, so it is turned on before
  // they exist (with nothing recorded until a test captures).
  { kovaz::test::Capture before_threads(0); }
  const vm::Status started = vm::start();
  if (!started) {
    std::fprintf(stderr, "the VM did not start: %s\n", started.error.c_str());
    return 1;
  }
  vm::exit(RUN_ALL_TESTS());
}
