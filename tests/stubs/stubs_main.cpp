// The stub tests run on a started VM with KOVAW_G loaded (the toolkit is
// not started).
#include "kovaw_test/vm_main.hpp"

int main(int argc, char **argv) { kovaw_test::runAllTestsOnVm(argc, argv); }
