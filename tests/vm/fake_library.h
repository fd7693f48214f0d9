// What the test library VMFAKE records, read by the tests through its
// exported vmfake_log().
#pragma once

#include <cstdint>

inline constexpr int kFakeMaxWords = 8;
inline constexpr int kFakeMaxDllCalls = 8;

struct FakeLog {
  int calls = 0;                       // stub calls
  int words = 0;                       // stack words the last stub read
  intptr_t stack[kFakeMaxWords] = {};  // those words
  int dll_calls = 0;
  uint32_t dll_hmod[kFakeMaxDllCalls] = {};
  uint32_t dll_reason[kFakeMaxDllCalls] = {};
};

extern "C" typedef FakeLog *(*vmfake_log_fn)(void);

// The log of the VMFAKE loaded by the VM (null when it is not loaded).
FakeLog *fake_log();
