// Helpers of the VM's tests.
#pragma once

#include <string>

#include "kovai/vm.hpp"

namespace vm_test {

// Defines the class unless it is defined already (tests may run in any
// order and more than once in one process).
ClassClass *define_once(const vm::ClassBuilder &builder);

// The raw words of an object.
inline vm::Word *words(HObject *obj) { return static_cast<vm::Word *>(obj->obj); }

// The pending exception's class name, "" when none.
std::string pending_class();

}  // namespace vm_test
