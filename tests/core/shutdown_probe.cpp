// A program that starts the toolkit, makes one request and ends through the
// VM's exit with the code given as its argument; the shut-down test runs it.
// With "leak" as its second argument it loses 4 KiB first.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kovai/vm.hpp"
#include "velk/awt/oryn/MToolkit.hpp"

int main(int argc, char **argv) {
  const int code = argc > 1 ? std::atoi(argv[1]) : 0;
  if (!vm::start()) return 100;
  HObject *toolkit = vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  if (toolkit == nullptr || vm::exception_pending()) vm::exit(101);
  if (vm::call(toolkit, "getScreenWidth", "()I").as_int() <= 0) vm::exit(102);
  if (argc > 2 && std::strcmp(argv[2], "leak") == 0) {
    // Only a pointer that no longer exists anywhere counts as lost.
    void *volatile lost = std::malloc(4096);
    std::memset(lost, 1, 4096);
    lost = nullptr;
  }
  vm::exit(code);
}
