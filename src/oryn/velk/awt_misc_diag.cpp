// Tracing and the error conventions: every trace record and every error
// report of the library is written here.
#include <cstdio>

#include "kovai/kovai.h"
#include "kovaz/kovaz.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"

namespace {

// Errors are formatted into a buffer of this size, not through the trace
// library, so that a report still goes out when memory is short.
constexpr std::size_t kErrorTextSize = 256;

void releaseText(char *text) {
  if (text != nullptr) DosFreeMem(text);
}

void writeMessage(ULONG mask, const char *text) {
  if (AwtTraceOn(mask)) ERZTRACE32(ERZ_KIND_MESSAGE, mask, text, nullptr, nullptr);
}

}  // namespace

extern "C" {

void AwtTraceMsgFmt(ULONG mask, char *text) {
  ERZTRACE32(ERZ_KIND_MESSAGE, mask, text, nullptr, nullptr);
  releaseText(text);
}

void AwtTraceEntryFmt(ULONG mask, const char *function, const char *file, char *text) {
  ERZTRACE32(ERZ_KIND_ENTRY, mask, function, text, file);
  releaseText(text);
}

void AwtTraceEntryText(ULONG mask, const char *function, const char *file, const char *text) {
  ERZTRACE32(ERZ_KIND_ENTRY, mask, function, text, file);
}

void AwtTraceExitText(ULONG mask, const char *function, ULONG rsn, const char *result) {
  // A result that could not be formatted is shown as empty rather than
  // handed to %s as a null pointer.
  char *text = ERZFMT32("rsn=%lu:%s", (unsigned long)rsn, result != nullptr ? result : "");
  ERZTRACE32(ERZ_KIND_EXIT, mask, function, text, nullptr);
  releaseText(text);
}

void AwtTraceExitFmt(ULONG mask, const char *function, ULONG rsn, char *result) {
  AwtTraceExitText(mask, function, rsn, result);
  releaseText(result);
}

void AwtTraceDump(ULONG mask, const void *p, ULONG cb) {
  if (AwtTraceOn(mask)) ERZTRACE32(ERZ_KIND_DUMP, mask, p, &cb, nullptr);
}

void AwtOrynError(const char *file, int line, APIRET rc) {
  char text[kErrorTextSize];
  std::snprintf(text, sizeof text, "*Error* File:%s Line:%i (Oryn error) rc=%lu", file, line,
                (unsigned long)rc);
  writeMessage(AWT_MASK_ERROR, text);
  DosBeep(2048, 500);
}

void AwtQNError(const char *file, int line) {
  char text[kErrorTextSize];
  std::snprintf(text, sizeof text, "*Error* File:%s Line:%i (QN error %x)", file, line,
                (unsigned)WinGetLastError(NULLHANDLE));
  writeMessage(AWT_MASK_ERROR, text);
  DosBeep(2048, 100);
}

ULONG CheckQN(ULONG result, ULONG failValue, const char *text, const char *file, int line) {
  AWT_TRACE_MASK(AWT_MASK_IMAGE, "QN call: %s(%d) %s returns %#x", file, line, text, (unsigned)result);
  if (result == failValue) {
    AWT_TRACE_MASK(AWT_MASK_ERROR, "*Error*: %x %s(%d) %s", (unsigned)WinGetLastError(NULLHANDLE),
                   file, line, text);
    DosBeep(2048, 100);
  }
  return result;
}

void AwtSignal(const char *ename, const char *message) {
  AWT_TRACE_MASK(AWT_MASK_ERROR, "*Exception*: %s", ename);
  SignalError(nullptr, ename, message);
}

}  // extern "C"
