// The peer tests run on a started VM with the library loaded.
#include "kovaw_test/vm_main.hpp"
#include "kovaz/kovaz_test.h"

int main(int argc, char **argv) {
  // The first trace capture turns tracing on for good; the library's
  // threads read that switch as a plain word, so it is turned on before
  // they exist (with nothing recorded until a test captures).
  { kovaz::test::Capture before_threads(0); }
  kovaw_test::runAllTestsOnVm(argc, argv);
}
