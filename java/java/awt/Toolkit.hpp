// The toolkit of the AWT classes: velk.awt.oryn.MToolkit, started once per
// process on first use (its server and callback threads then run for the
// life of the process).
#pragma once

#include "kovai/vm.hpp"

namespace java::awt {

// The running toolkit, started now if it was not; null when it could not
// start (an exception is pending).
HObject *defaultToolkit();

}  // namespace java::awt
