// A module with an exported function and a resource directory.
#include "oryn/oryn.h"

namespace {

const char kTitle[] = "Untitled";
const unsigned char kPointer[] = {1, 2, 3, 4, 5};

const ORYN_RESOURCE kResources[] = {
    {RT_STRING, 100, kTitle, sizeof kTitle},
    {RT_POINTER, 201, kPointer, sizeof kPointer},
};

}  // namespace

const ORYN_RESOURCE_DIRECTORY OrynResourceDirectory = {2, kResources};

extern "C" int oryn_test_module_add(int a, int b) { return a + b; }
