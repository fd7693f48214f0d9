// The main of the tests that run on a started VM: gtest's flags taken, the
// VM started (options.library loaded and bound, KOVAW_G by default), every
// test run, and the process ended through the VM's exit, which runs the
// library's exit routine and does not wait for the server and callback
// threads, which never return.
#pragma once

#include "kovai/vm.hpp"

namespace kovaw_test {

[[noreturn]] void runAllTestsOnVm(int argc, char **argv, const vm::Options &options = {});

}  // namespace kovaw_test
