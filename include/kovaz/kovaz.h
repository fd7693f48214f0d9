// The trace library: four imports. Every trace point tests ERZTRACEON, then
// ERZENABLED32(mask), and only then formats and writes.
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
void ERZTRACE32(ULONG kind, ULONG mask, const void *a, const void *b, const void *c);

#ifdef __cplusplus
}
#endif
