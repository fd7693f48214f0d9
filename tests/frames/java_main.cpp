// The frame peer tests run on a started VM with the library loaded.
#include "kovaw_test/vm_main.hpp"

int main(int argc, char **argv) { kovaw_test::runAllTestsOnVm(argc, argv); }
