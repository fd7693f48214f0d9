/*
 * Builds the list of standard control classes once, on first request.
 */
#include "standard_controls.h"

namespace qn {

const std::vector<WindowClass> &standardControlClasses() {
  static const std::vector<WindowClass> classes{
      controls::scrollBarClass(),
  };
  return classes;
}

}  // namespace qn
