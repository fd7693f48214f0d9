#include "java/awt/Toolkit.hpp"

#include <mutex>

#include "velk/awt/oryn/MToolkit.hpp"

namespace java::awt {

HObject *defaultToolkit() {
  // One start-up at a time: a second thread waits and then finds the first's.
  static std::mutex startMutex;
  std::lock_guard lock(startMutex);
  if (HObject *tk = velk::awt::oryn::toolkit()) return tk;
  vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  return vm::exception_pending() ? nullptr : velk::awt::oryn::toolkit();
}

}  // namespace java::awt
