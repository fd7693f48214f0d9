// VMFAKE: a small native library for the VM's tests, shaped like KOVAW_G:
// a DllMain and stubs exported by name that record how the VM called them.
#include <cstdint>
#include <cstring>

#include "fake_library.h"
#include "kovai/kovai.h"

namespace {

FakeLog fakeLog;

void record(stack_item *p, int words) {
  fakeLog.calls++;
  fakeLog.words = words;
  for (int k = 0; k < words && k < kFakeMaxWords; ++k) fakeLog.stack[k] = p[k].i;
}

}  // namespace

extern "C" {

FakeLog *vmfake_log(void) { return &fakeLog; }

uint32_t DllMain(uint32_t hmod, uint32_t reason) {
  if (fakeLog.dll_calls < kFakeMaxDllCalls) {
    fakeLog.dll_hmod[fakeLog.dll_calls] = hmod;
    fakeLog.dll_reason[fakeLog.dll_calls] = reason;
  }
  fakeLog.dll_calls++;
  return 1;
}

// add(II)I
stack_item *Java_vmtest_Natives_add_stub(stack_item *p, ExecEnv *) {
  record(p, 3);
  p[0].i = static_cast<int32_t>(p[1].i) + static_cast<int32_t>(p[2].i);
  return p + 1;
}

// record(IJLjava/lang/Object;C)V: self and five argument words.
stack_item *Java_vmtest_Natives_record_stub(stack_item *p, ExecEnv *) {
  record(p, 6);
  return p;
}

// nothing()Ljava/lang/Object;: a null result still takes word 0.
stack_item *Java_vmtest_Natives_nothing_stub(stack_item *p, ExecEnv *) {
  record(p, 1);
  p[0].p = nullptr;
  return p + 1;
}

// zero()I
stack_item *Java_vmtest_Natives_zero_stub(stack_item *p, ExecEnv *) {
  record(p, 1);
  p[0].i = 0;
  return p + 1;
}

// static makeColorModel()Ljava/lang/String;: there is no self word to read.
stack_item *Java_vmtest_Natives_makeColorModel_stub(stack_item *p, ExecEnv *) {
  fakeLog.calls++;
  fakeLog.words = 0;
  p[0].p = makeJavaString("model", 5);
  return p + 1;
}

// badStack()I: forgets to advance the stack.
stack_item *Java_vmtest_Natives_badStack_stub(stack_item *p, ExecEnv *) {
  record(p, 1);
  p[0].i = 5;
  return p;
}

// raise()V: leaves an exception pending, as natives do.
stack_item *Java_vmtest_Natives_raise_stub(stack_item *p, ExecEnv *) {
  record(p, 1);
  SignalError(nullptr, "java/lang/IllegalArgumentException", "from native");
  return p;
}

}  // extern "C"
