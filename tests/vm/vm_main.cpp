// The VM's tests run on a started VM with the test library VMFAKE loaded.
#include "kovaw_test/vm_main.hpp"

int main(int argc, char **argv) {
  vm::Options options;
  options.library = "VMFAKE";
  kovaw_test::runAllTestsOnVm(argc, argv, options);
}
