// The Oryn control program: semaphores, queues, timers, threads, modules,
// resources, message files and process information.
//
// All calls return NO_ERROR (0) or an error code; the values are this
// system's own. Every call is thread-safe.
#pragma once

#include "oryn/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- return codes ------------------------------------------------------
#define NO_ERROR 0u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_BUFFER_OVERFLOW 111u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_MR_MSG_TOO_LONG 316u
#define ERROR_MR_MID_NOT_FOUND 317u
#define ERROR_RESOURCE_NOT_FOUND 1812u
#define ERROR_DUPLICATE_NAME 285u
#define ERROR_NOT_OWNER 288u
#define ERROR_ALREADY_POSTED 299u
#define ERROR_ALREADY_RESET 300u
#define ERROR_QUE_NAME_NOT_EXIST 343u
#define ERROR_QUE_DUPLICATE 332u
#define ERROR_QUE_EMPTY 342u
#define ERROR_QUE_ELEMENT_NOT_EXIST 345u
#define ERROR_QUE_NO_MEMORY 334u
#define ERROR_TIMEOUT 640u  // a timed wait ran out
#define ERROR_INTERRUPT 95u

// ---- semaphores --------------------------------------------------------
#define SEM_INDEFINITE_WAIT 0xFFFFFFFFu
#define SEM_IMMEDIATE_RETURN 0u
#define DC_SEM_SHARED 0x01u  // may be posted by a timer or another process

APIRET DosCreateEventSem(PCSZ pszName, HEV *phev, ULONG flAttr, BOOL fPosted);
APIRET DosCloseEventSem(HEV hev);
APIRET DosPostEventSem(HEV hev);                      // ERROR_ALREADY_POSTED if it was
APIRET DosResetEventSem(HEV hev, PULONG pulPostCt);  // ERROR_ALREADY_RESET if it was
APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout);     // ERROR_TIMEOUT after ulTimeout ms

// Mutex semaphores are re-entrant for the owning thread.
APIRET DosCreateMutexSem(PCSZ pszName, HMTX *phmtx, ULONG flAttr, BOOL fOwned);
APIRET DosCloseMutexSem(HMTX hmtx);
APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
APIRET DosReleaseMutexSem(HMTX hmtx);  // ERROR_NOT_OWNER from another thread

// ---- queues ------------------------------------------------------------
// First-in-first-out queues of (request code, length, address) entries. The
// data are not copied: the address travels. Names are private to the process.
#define QUE_FIFO 0u
#define DCWW_WAIT 0u
#define DCWW_NOWAIT 1u

typedef struct _REQUESTDATA {
  PID pid;       // process of the writer
  ULONG ulData;  // request code given to DosWriteQueue
} REQUESTDATA, *PREQUESTDATA;

APIRET DosCreateQueue(HQUEUE *phq, ULONG ulPriority, PCSZ pszName);
APIRET DosOpenQueue(PID *ppid, HQUEUE *phq, PCSZ pszName);
APIRET DosCloseQueue(HQUEUE hq);
APIRET DosWriteQueue(HQUEUE hq, ULONG ulRequest, ULONG cbData, PVOID pbData, ULONG ulPriority);
// ulElement 0 reads the first entry; an element code returned by
// DosPeekQueue reads that entry. With DCWW_NOWAIT an empty queue (or a
// missing element) answers ERROR_QUE_EMPTY (ERROR_QUE_ELEMENT_NOT_EXIST).
// hev is posted when an entry arrives while a no-wait read found none.
APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf,
                    ULONG ulElement, BOOL fWait, PBYTE pbPriority, HEV hev);
// *pulElement 0 peeks the first entry, an element code the entry after it;
// on return *pulElement names the entry peeked.
APIRET DosPeekQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf,
                    PULONG pulElement, BOOL fNoWait, PBYTE pbPriority, HEV hev);
APIRET DosQueryQueue(HQUEUE hq, PULONG pcEntries);

// ---- timers, threads, time ---------------------------------------------
// Posts hev every msec milliseconds until stopped.
APIRET DosStartTimer(ULONG msec, HEV hev, HTIMER *phtimer);
APIRET DosStopTimer(HTIMER htimer);

typedef void (*PFNTHREAD)(ULONG);
APIRET DosCreateThread(TID *ptid, PFNTHREAD pfn, ULONG param, ULONG flags, ULONG cbStack);
APIRET DosSleep(ULONG msec);
APIRET DosBeep(ULONG frequency, ULONG duration);  // recorded, never sounded

// ---- process and thread information ------------------------------------
#define PT_QN 3u  // process type of a QN (window-system) process

typedef struct _TIB {
  TID tib_ultid;     // thread id, 1 for the process's first thread
  ULONG tib_ulpri;   // priority
} TIB, *PTIB;

typedef struct _PIB {
  PID pib_ulpid;     // process id
  PID pib_ulppid;    // parent process id
  HMODULE pib_hmte;  // module of the executable
  PCHAR pib_pchcmd;  // command line
  ULONG pib_ultype;  // process type, PT_QN for a QN process
} PIB, *PPIB;

APIRET DosGetInfoBlocks(PTIB *pptib, PPIB *pppib);

#define QSV_VERSION_MAJOR 1u
#define QSV_VERSION_MINOR 2u
#define QSV_VERSION_REVISION 3u
#define QSV_MS_COUNT 4u
#define QSV_MAX 4u
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

// ---- memory ------------------------------------------------------------
APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET DosFreeMem(PVOID pb);

// ---- modules and resources ---------------------------------------------
// A module is a shared object. DosLoadModule takes a module name ("KOVAW_G")
// and finds lib<name>.so along the module path (see platform/oryn); a
// module's Oryn name is its full Oryn path ending in "<NAME>.DLL".
typedef void (*PFN)(void);
APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, HMODULE *phmod);
APIRET DosFreeModule(HMODULE hmod);
APIRET DosQueryModuleHandle(PCSZ pszModName, HMODULE *phmod);  // name with or without ".dll", any case
APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn);

// Resource types.
#define RT_POINTER 1u
#define RT_ICON 2u
#define RT_STRING 3u
#define RT_BITMAP 4u

// A module carries its resources as one exported directory named
// "OrynResourceDirectory".
typedef struct _ORYN_RESOURCE {
  ULONG type;        // RT_...
  ULONG id;          // resource id
  const void *data;  // bytes, in the format of the type (see the QN window system)
  ULONG size;        // byte count
} ORYN_RESOURCE;

typedef struct _ORYN_RESOURCE_DIRECTORY {
  ULONG count;
  const ORYN_RESOURCE *entries;
} ORYN_RESOURCE_DIRECTORY;

APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pcb);
APIRET DosFreeResource(PVOID pb);

// ---- message files and standard handles --------------------------------
// Retrieves message msgNumber of the message file pszFile (an Oryn path),
// inserting pTable[0..cTable-1] for %1..%9. *pcbMsg receives its length.
APIRET DosGetMessage(PCHAR *pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf, ULONG msgNumber,
                     PCSZ pszFile, PULONG pcbMsg);
// Writes a message to a file handle (1 standard output, 2 standard error).
APIRET DosPutMessage(HFILE hfile, ULONG cbMsg, PCHAR pBuf);

#ifdef __cplusplus
}
#endif
