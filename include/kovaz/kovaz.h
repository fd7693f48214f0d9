// The trace library: four imports. Every trace point tests ERZTRACEON, then
// ERZENABLED32(mask), and only then formats and writes.
//
// Configuration, read when the library is loaded:
//   KOVAZ_TRACE       the enabled categories: a mask in hex ("0x1f") or
//                     decimal ("31"), or "all"; unset, empty, 0 or unreadable
//                     (a warning on stderr): tracing off.
//   KOVAZ_TRACE_FILE  host path of the output, opened for appending; unset or
//                     not openable (a warning): standard error.
// Output: one line per record, the writer's Oryn thread id first:
//   [3] DllMain
//   [3] > velk_awt_oryn_MToolkit_init(self=0x..,parent=0x..) awt_toolkit
//   [3]   a message text
//   [3]   dump 20 bytes at 0x...
//   [3]     0000  01 02 03 ...  |...|
//   [3] < velk_awt_oryn_MToolkit_init rsn=1:
// Tests capture records in memory instead: kovaz/kovaz_test.h.
#pragma once

#include "oryn/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Record kinds of ERZTRACE32.
#define ERZ_KIND_DLLMAIN 0u  // a "DllMain", b and c null
#define ERZ_KIND_ENTRY 1u    // a function name, b parameters text, c source file
#define ERZ_KIND_MESSAGE 2u  // a message text
#define ERZ_KIND_DUMP 3u     // a data pointer, b pointer to a 32-bit byte count
#define ERZ_KIND_EXIT 4u     // a function name, b "rsn=%lu:%s" text

extern volatile ULONG ERZTRACEON;  // non-zero while tracing is on

ULONG ERZENABLED32(ULONG mask);  // non-zero when any category of mask is on
// Formats like printf into memory of the trace library; release it with
// DosFreeMem. Null when no memory could be had.
char *ERZFMT32(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes the record when its category is on (the DllMain record, which has
// none, whenever any category is on). Texts are written as they are, never
// used as formats; a null text is empty.
void ERZTRACE32(ULONG kind, ULONG mask, const void *a, const void *b, const void *c);

#ifdef __cplusplus
}
#endif
