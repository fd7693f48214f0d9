// Base types shared by the Oryn control program, the QN window system, the
// VM and the library.
//
// Words: the original system is 32-bit. Here a "word" (a Java field, a stack
// item, a request-block field, a message parameter) is pointer sized, while
// the platform's integer types keep their sizes. Handles are 32-bit values
// handed out by the stand-ins, never raw pointers, so a stale handle is
// detected instead of dereferenced.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef ULONG BOOL;
typedef ULONG APIRET;
typedef void *PVOID;
typedef PVOID *PPVOID;
typedef char *PSZ;
typedef const char *PCSZ;
typedef ULONG *PULONG;
typedef LONG *PLONG;
typedef USHORT *PUSHORT;
typedef BYTE *PBYTE;
typedef CHAR *PCHAR;
typedef LONG FIXED;  // 16.16 fixed point

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULLHANDLE
#define NULLHANDLE 0u
#endif

// Every handle is a 32-bit value of the layer that issued it.
typedef ULONG LHANDLE;

// Oryn control program.
typedef LHANDLE HEV;      // event semaphore
typedef LHANDLE HMTX;     // mutex semaphore
typedef LHANDLE HQUEUE;   // queue
typedef LHANDLE HMODULE;  // loaded module
typedef LHANDLE HTIMER;   // timer
typedef LHANDLE HFILE;    // file handle (0 stdin, 1 stdout, 2 stderr)
typedef ULONG PID;
typedef ULONG TID;

// QN window system and graphics.
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HRGN;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HACCEL;

// Message parameters and results are full words.
typedef void *MPARAM;
typedef void *MRESULT;
typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

// Packing and unpacking of message parameters.
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMLONG(l) ((MPARAM)(intptr_t)(LONG)(l))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMSH2CH(s, c1, c2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(c1)) << 16) | (((ULONG)(UCHAR)(c2)) << 24)))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define LONGFROMMP(mp) ((LONG)(intptr_t)(mp))
#define ULONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(ULONG)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)(((ULONG)(uintptr_t)(mp)) >> 16))
#define CHAR3FROMMP(mp) ((UCHAR)(((ULONG)(uintptr_t)(mp)) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)(((ULONG)(uintptr_t)(mp)) >> 24))
#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMLONG(l) ((MRESULT)(intptr_t)(LONG)(l))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define LONGFROMMR(mr) ((LONG)(intptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(ULONG)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)(((ULONG)(uintptr_t)(mr)) >> 16))

// Oryn paths use backslashes and a drive letter; see platform/oryn for how
// they map onto the host file system.
