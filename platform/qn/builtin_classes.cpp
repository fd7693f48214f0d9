/*
 * Collects the window classes offered by the control modules into one constant table, built on the
 * first call and shared by later callers.
 */
#include "builtin_classes.h"

namespace qn {

const std::vector<WindowClass> &builtinClasses() {
  static const std::vector<WindowClass> classes{
      frameWindowClass(), frameIconClass(),  buttonControlClass(), staticControlClass(),
      scrollBarClass(),   entryFieldClass(), listBoxClass(),       multiLineEditClass(),
      comboBoxClass(),    menuClass(),       fileDialogClass(),
  };
  return classes;
}

}  // namespace qn
