// Tracing and error reporting of the library.
//
// Every function traces its entry and exit through one helper (AwtTrace,
// declared by AWT_ENTRY), failed system calls are reported through
// ORYN_ERROR / QN_ERROR / CHECK_QN, which capture the source file and line,
// and exceptions go through AwtSignal. Nothing here changes the caller's
// flow: a failure is traced, the speaker beeps, and the caller goes on.
//
// A trace point costs a test of ERZTRACEON and of ERZENABLED32(mask) when
// tracing is off; only then is anything formatted.
#pragma once

#include <array>
#include <cstddef>

#include "kovaz/kovaz.h"
#include "oryn/os_types.h"

// Trace categories, one bit each.
#define AWT_MASK_NATIVE 0x00000001u     // natives and the functions they reach
#define AWT_MASK_SERVICE 0x00000002u    // callback queue, peer data, conversions
#define AWT_MASK_CALLBACK 0x00000004u   // callbacks
#define AWT_MASK_WINPROC 0x00000008u    // window procedures and input events
#define AWT_MASK_IMAGE 0x00000010u      // images, palettes, successful CheckQN calls
#define AWT_MASK_IMAGEDRAW 0x10000000u  // image drawing detail
#define AWT_MASK_COLOR 0x20000000u      // colour matching
#define AWT_MASK_FONT 0x80000000u       // font dumps
#define AWT_MASK_ERROR 0xFFFFFFFFu      // errors and exceptions

namespace awt_diag {

// The name a source file goes by in traces and error texts: no folders, no
// extension ("src/oryn/velk/awt_if_fncs.cpp" -> "awt_if_fncs"). Computed at
// compile time from __FILE__.
template <std::size_t N>
constexpr std::array<char, N> stem(const char (&path)[N]) {
  std::size_t begin = 0;
  std::size_t end = N - 1;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if (path[i] == '/' || path[i] == '\\') begin = i + 1;
  for (std::size_t i = N - 1; i > begin; --i)
    if (path[i - 1] == '.') {
      end = i - 1;
      break;
    }
  std::array<char, N> out{};
  for (std::size_t i = begin; i < end; ++i) out[i - begin] = path[i];
  return out;
}

}  // namespace awt_diag

#define AWT_FILE                                                       \
  ([]() -> const char * {                                              \
    static constexpr auto awt_file_stem_ = ::awt_diag::stem(__FILE__); \
    return awt_file_stem_.data();                                      \
  }())

// True when a trace point of this mask is to be written.
// The trace library switches ERZTRACEON while other threads trace: read it
// as the word it is, atomically, so the switch is no data race.
inline bool AwtTraceOn(ULONG mask) {
  return __atomic_load_n(&ERZTRACEON, __ATOMIC_RELAXED) != 0 && ERZENABLED32(mask) != 0;
}

extern "C" {

// The record writers behind the macros below. The *Fmt forms take a text
// from ERZFMT32 and release it; the *Text forms take a constant text.
void AwtTraceMsgFmt(ULONG mask, char *text);
void AwtTraceEntryFmt(ULONG mask, const char *function, const char *file, char *text);
void AwtTraceEntryText(ULONG mask, const char *function, const char *file, const char *text);
// Exit record: "rsn=%lu:%s" with the reason number of the exit path (1 for
// the normal exit) and the result text ("rc=%lu", "reply=%p", "" for none).
void AwtTraceExitFmt(ULONG mask, const char *function, ULONG rsn, char *result);
void AwtTraceExitText(ULONG mask, const char *function, ULONG rsn, const char *result);
// One data dump record (kind 3) of cb bytes at p.
void AwtTraceDump(ULONG mask, const void *p, ULONG cb);

// A control-program call returned rc != 0: traced, then a 500 ms beep.
void AwtOrynError(const char *file, int line, APIRET rc);
// Releases a module lock (an Oryn mutex semaphore). A lock left held would
// make every later user wait for good: each failed release is reported as
// an Oryn error and tried again, a few times. Answers the last result.
APIRET AwtReleaseMutex(HMTX hmtx, const char *file, int line);
// A window-system call failed: traced with WinGetLastError, then a 100 ms beep.
void AwtQNError(const char *file, int line);
// The same for an error code already taken from WinGetLastError.
void AwtQNErrorOf(const char *file, int line, ULONG error);
// WinSendMsg of a message that may be sent twice (a query, or setting a
// state), whose answer 0 may also mean the send failed: a failed send is
// reported and sent once more. SEND_AGAIN_ON_FAILURE(hwnd, BM_QUERYCHECK, 0, 0).
MRESULT AwtSendAgainOnFailure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const char *file, int line);
#define SEND_AGAIN_ON_FAILURE(hwnd, msg, mp1, mp2) \
  AwtSendAgainOnFailure((hwnd), (msg), (mp1), (mp2), AWT_FILE, __LINE__)
// WinQueryWindow, whose answer 0 (no such window) may also mean it failed:
// a failed query is reported and made once more.
HWND AwtQueryWindowAgainOnFailure(HWND hwnd, LONG cmd, const char *file, int line);
#define QUERY_WINDOW_AGAIN_ON_FAILURE(hwnd, cmd) \
  AwtQueryWindowAgainOnFailure((hwnd), (cmd), AWT_FILE, __LINE__)
// WinQueryWindowPtr, whose answer null may also mean it failed: a failed
// read of a live window's word is reported and made once more.
PVOID AwtQueryWindowPtrAgainOnFailure(HWND hwnd, LONG index, const char *file, int line);
// WinSendMsg of a message that must not be sent twice: a failed send is
// reported (the message is lost, as it would be without the report).
MRESULT AwtSendReportingFailure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const char *file, int line);
#define SEND_REPORTING_FAILURE(hwnd, msg, mp1, mp2) \
  AwtSendReportingFailure((hwnd), (msg), (mp1), (mp2), AWT_FILE, __LINE__)
// Traces one window-system call and its result; reports it when the result
// is the failure value. Returns the result.
ULONG CheckQN(ULONG result, ULONG failValue, const char *text, const char *file, int line);

// "*Exception*: %s" and then SignalError(0, ename, message).
void AwtSignal(const char *ename, const char *message);

}  // extern "C"

#define ORYN_ERROR(rc) AwtOrynError(AWT_FILE, __LINE__, (rc))
#define RELEASE_MUTEX(hmtx) AwtReleaseMutex((hmtx), AWT_FILE, __LINE__)
#define QN_ERROR() AwtQNError(AWT_FILE, __LINE__)
// CHECK_QN(WinInitialize(0), 0, "hab = WinInitialize(0)")
#define CHECK_QN(call, failValue, text) CheckQN((ULONG)(call), (ULONG)(failValue), (text), AWT_FILE, __LINE__)

// Entry and exit of one function. AWT_ENTRY(mask, "self=%p,x=%li", self, x)
// traces the entry under the enclosing function's name and source file and
// sets the mask for the function's other trace points; AWT_EXIT(1,
// "reply=%li", reply) traces an exit with its reason number. The _VOID
// forms are for no parameters and no result.
struct AwtTrace {
  ULONG mask;
  const char *function;
};

#define AWT_ENTRY(mask_, ...)                                                                  \
  const AwtTrace awt_trace_{(mask_), __func__};                                                \
  do {                                                                                         \
    if (AwtTraceOn(awt_trace_.mask))                                                           \
      AwtTraceEntryFmt(awt_trace_.mask, awt_trace_.function, AWT_FILE, ERZFMT32(__VA_ARGS__)); \
  } while (0)

#define AWT_ENTRY_VOID(mask_)                                                                               \
  const AwtTrace awt_trace_{(mask_), __func__};                                                             \
  do {                                                                                                      \
    if (AwtTraceOn(awt_trace_.mask)) AwtTraceEntryText(awt_trace_.mask, awt_trace_.function, AWT_FILE, ""); \
  } while (0)

#define AWT_EXIT(rsn, ...)                                                                 \
  do {                                                                                     \
    if (AwtTraceOn(awt_trace_.mask))                                                       \
      AwtTraceExitFmt(awt_trace_.mask, awt_trace_.function, (rsn), ERZFMT32(__VA_ARGS__)); \
  } while (0)

#define AWT_EXIT_VOID(rsn)                                                                              \
  do {                                                                                                  \
    if (AwtTraceOn(awt_trace_.mask)) AwtTraceExitText(awt_trace_.mask, awt_trace_.function, (rsn), ""); \
  } while (0)

// A message under the enclosing function's mask, and under a given mask.
#define AWT_TRACE(...)                                                                       \
  do {                                                                                       \
    if (AwtTraceOn(awt_trace_.mask)) AwtTraceMsgFmt(awt_trace_.mask, ERZFMT32(__VA_ARGS__)); \
  } while (0)

#define AWT_TRACE_MASK(mask_, ...)                                         \
  do {                                                                     \
    if (AwtTraceOn(mask_)) AwtTraceMsgFmt((mask_), ERZFMT32(__VA_ARGS__)); \
  } while (0)
