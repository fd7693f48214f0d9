// A program that starts the toolkit, makes one request and ends through the
// VM's exit with the code given as its argument; the shut-down test runs it.
#include <cstdio>
#include <cstdlib>

#include "kovai/vm.hpp"
#include "velk/awt/oryn/MToolkit.hpp"

int main(int argc, char **argv) {
  const int code = argc > 1 ? std::atoi(argv[1]) : 0;
  if (!vm::start()) return 100;
  HObject *toolkit = vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  if (toolkit == nullptr || vm::exception_pending()) vm::exit(101);
  if (vm::call(toolkit, "getScreenWidth", "()I").as_int() <= 0) vm::exit(102);
  vm::exit(code);
}
