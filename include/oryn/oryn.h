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
#define ERROR_INVALID_ADDRESS 480u     // DosFreeMem of memory it did not hand out
#define ERROR_BAD_MODULE 190u          // a module file was found but could not be loaded
#define ERROR_MAX_THRDS_REACHED 170u   // no thread could be started
#define ERROR_QUE_INVALID_NAME 350u    // a queue name not starting with "\QUEUES\"
#define ERROR_MR_INV_MSGF_FORMAT 360u  // a damaged message file
#define ERROR_MR_INV_IVCOUNT 361u      // more than 9 insertion texts

// ---- semaphores --------------------------------------------------------
#define SEM_INDEFINITE_WAIT 0xFFFFFFFFu
#define SEM_IMMEDIATE_RETURN 0u
#define DC_SEM_SHARED 0x01u  // may be posted by a timer or another process

// Names are optional; a second semaphore of the same name (any case) is
// refused with ERROR_DUPLICATE_NAME. Closing a semaphore wakes its waiters
// with ERROR_INVALID_HANDLE.
APIRET DosCreateEventSem(PCSZ pszName, HEV *phev, ULONG flAttr, BOOL fPosted);
APIRET DosCloseEventSem(HEV hev);
APIRET DosPostEventSem(HEV hev);                     // ERROR_ALREADY_POSTED if it was
APIRET DosResetEventSem(HEV hev, PULONG pulPostCt);  // ERROR_ALREADY_RESET if it was
APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout);    // ERROR_TIMEOUT after ulTimeout ms

// Mutex semaphores are re-entrant for the owning thread.
APIRET DosCreateMutexSem(PCSZ pszName, HMTX *phmtx, ULONG flAttr, BOOL fOwned);
APIRET DosCloseMutexSem(HMTX hmtx);
APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
APIRET DosReleaseMutexSem(HMTX hmtx);  // ERROR_NOT_OWNER from another thread

// ---- queues ------------------------------------------------------------
// First-in-first-out queues of (request code, length, address, priority)
// entries. The data are not copied: the address travels. Names are private
// to the process, start with "\QUEUES\" and compare in any case. Every
// entry gets an element code when written: codes are never 0 and grow along
// the queue, so an element code also marks a position after its entry has
// been read. A queue holds at most 1048576 entries (then ERROR_QUE_NO_MEMORY).
#define QUE_FIFO 0u
#define DCWW_WAIT 0u
#define DCWW_NOWAIT 1u

typedef struct _REQUESTDATA {
  PID pid;       // process of the writer
  ULONG ulData;  // request code given to DosWriteQueue
} REQUESTDATA, *PREQUESTDATA;

// ulPriority must be QUE_FIFO. pszName may be null for a queue without name.
APIRET DosCreateQueue(HQUEUE *phq, ULONG ulPriority, PCSZ pszName);
// Answers the queue's handle and the process id of its owner (this process).
APIRET DosOpenQueue(PID *ppid, HQUEUE *phq, PCSZ pszName);
APIRET DosCloseQueue(HQUEUE hq);
APIRET DosWriteQueue(HQUEUE hq, ULONG ulRequest, ULONG cbData, PVOID pbData, ULONG ulPriority);
// ulElement 0 reads the first entry; an element code returned by
// DosPeekQueue reads that entry (ERROR_QUE_ELEMENT_NOT_EXIST when it is no
// longer there, waiting or not). fWait DCWW_WAIT waits for an entry;
// DCWW_NOWAIT answers ERROR_QUE_EMPTY on an empty queue. After a no-wait
// read or peek that found nothing, hev (when not 0) is posted by the next
// write. pRequest, pcbData, ppbuf and pbPriority may each be null.
APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG ulElement,
                    BOOL fWait, PBYTE pbPriority, HEV hev);
// *pulElement 0 peeks the first entry, an element code the entry after that
// position (also when that entry has been read meanwhile); on return
// *pulElement names the entry peeked, which stays in the queue. fNoWait
// DCWW_NOWAIT answers ERROR_QUE_EMPTY when there is no such entry, DCWW_WAIT
// waits for one.
APIRET DosPeekQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, PULONG pulElement,
                    BOOL fNoWait, PBYTE pbPriority, HEV hev);
APIRET DosQueryQueue(HQUEUE hq, PULONG pcEntries);

// ---- timers, threads, time ---------------------------------------------
// Posts hev every msec milliseconds (msec > 0) until stopped. One system
// thread serves every timer; a timer whose semaphore is closed stops.
APIRET DosStartTimer(ULONG msec, HEV hev, HTIMER *phtimer);
APIRET DosStopTimer(HTIMER htimer);

// Threads start at once (flags CREATE_READY) and end when pfn returns;
// cbStack is taken as a hint only.
#define CREATE_READY 0u
typedef void (*PFNTHREAD)(ULONG);
APIRET DosCreateThread(TID *ptid, PFNTHREAD pfn, ULONG param, ULONG flags, ULONG cbStack);
APIRET DosSleep(ULONG msec);
APIRET DosBeep(ULONG frequency, ULONG duration);  // recorded, never sounded

// ---- process and thread information ------------------------------------
// Thread ids are small numbers, unique in the process and stable for a
// thread's life, handed out in the order in which threads first use the
// system (the first one gets 1). The process type is PT_QN unless the
// environment variable ORYN_PROCESS_TYPE gives another number (or a test
// sets one, oryn/oryn_test.h). The executable is module handle 0.
#define PT_FULLSCREEN 0u
#define PT_WINDOWABLEVIO 2u
#define PT_QN 3u  // process type of a QN (window-system) process

typedef struct _TIB {
  TID tib_ultid;    // thread id, 1 for the process's first thread
  ULONG tib_ulpri;  // priority
} TIB, *PTIB;

typedef struct _PIB {
  PID pib_ulpid;     // process id
  PID pib_ulppid;    // parent process id
  HMODULE pib_hmte;  // module of the executable
  PCHAR pib_pchcmd;  // command line
  ULONG pib_ultype;  // process type, PT_QN for a QN process
} PIB, *PPIB;

// Either pointer may be null. The blocks stay valid: the TIB for the life of
// its thread, the PIB for the process. pib_pchcmd holds the program name, a
// null, the arguments joined by spaces, and two nulls.
APIRET DosGetInfoBlocks(PTIB *pptib, PPIB *pppib);

#define QSV_VERSION_MAJOR 1u
#define QSV_VERSION_MINOR 2u
#define QSV_VERSION_REVISION 3u
#define QSV_MS_COUNT 4u
#define QSV_NUMPROCESSORS 5u
#define QSV_MAX 5u
// Fills one ULONG per item from iStart to iLast (1 to QSV_MAX): the version
// (default 5.40.0, settable for tests), the milliseconds since the system
// started in this process and the number of processors the process may run
// on.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

// ---- memory ------------------------------------------------------------
// Memory is zero-filled and committed whatever the flags. DosFreeMem of an
// address that DosAllocMem did not hand out answers ERROR_INVALID_ADDRESS.
#define PAG_READ 0x01u
#define PAG_WRITE 0x02u
#define PAG_COMMIT 0x10u
APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET DosFreeMem(PVOID pb);

// ---- modules and resources ---------------------------------------------
// A module is a shared object. DosLoadModule takes a module name ("KOVAW_G",
// with or without ".DLL") and looks for lib<name>.so, first with the name as
// given and then in upper case, in each folder of the module path: the host
// folders of the environment variable ORYN_LIBPATH (separated by ':'), then
// the folder of the control program's own library (where the build puts
// every library). A name holding a backslash is an Oryn path and is looked
// for in its own folder only. Loading a module again counts a reference.
// A module's Oryn name is its full Oryn path with the file part
// "<NAME>.DLL", e.g. "C:\work\main\build\lib\KOVAW_G.DLL".
// On failure pszFailName receives the name, or the loader's reason when the
// file was found but could not be loaded (ERROR_BAD_MODULE).
typedef void (*PFN)(void);
APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, HMODULE *phmod);
APIRET DosFreeModule(HMODULE hmod);
// Finds a loaded module by its name: the file part of a name or path, with
// or without ".dll", in any case ("kovaw_g.dll" finds KOVAW_G). Libraries
// the process was linked with count as loaded.
APIRET DosQueryModuleHandle(PCSZ pszModName, HMODULE *phmod);
// The module's Oryn name, null-terminated (ERROR_BUFFER_OVERFLOW when cbName
// is too small); module 0 is the executable.
APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);
// By name only (ordinals are not supported: ERROR_INVALID_PARAMETER).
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

// Defined by a module that has resources (this declaration gives the
// definition its external linkage in C++):
//   const ORYN_RESOURCE_DIRECTORY OrynResourceDirectory = {count, entries};
extern const ORYN_RESOURCE_DIRECTORY OrynResourceDirectory;

// DosGetResource answers the address of the data in the module itself; they
// stay valid while the module is loaded. DosFreeResource only checks pb.
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pcb);
APIRET DosFreeResource(PVOID pb);

// ---- message files and standard handles --------------------------------
// Message file format (a text file, read as bytes):
//   - Lines end with LF; a CR before the LF is dropped.
//   - An empty line, or a line whose first byte is '#', is a comment.
//   - Every other line is a message: its number as exactly four decimal
//     digits (0000 to 9999), then either the end of the line (an empty
//     message) or one space followed by the message text, up to the end of
//     the line. A number appears at most once.
//   - In the text, "\n" stands for a line feed, "\t" for a tab and "\\" for
//     a backslash; a backslash before anything else stays as it is.
//   - "%1" to "%9" are replaced by the insertion texts pTable[0] to [8]; a
//     number beyond cTable stays as written. "%%" is one percent sign; any
//     other percent sign stays as it is.
//   - The message does not end with a line break unless its text says so.
// Example:
//   # kovah.msg
//   0001 This program must be run as a QN program.
//   0002 File %1 not found.\nTry again.
// Any other line makes the file damaged (ERROR_MR_INV_MSGF_FORMAT); so does a
// file above 1 MiB.
//
// DosGetMessage retrieves message msgNumber of the message file pszFile (an
// Oryn path), inserting pTable[0..cTable-1] (cTable at most 9). *pcbMsg
// receives its length in bytes; a null follows it when there is room. A
// message longer than cbBuf is cut to cbBuf bytes and answers
// ERROR_MR_MSG_TOO_LONG. A missing file answers ERROR_FILE_NOT_FOUND, a
// missing message ERROR_MR_MID_NOT_FOUND.
APIRET DosGetMessage(PCHAR *pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf, ULONG msgNumber, PCSZ pszFile,
                     PULONG pcbMsg);
// Writes a message to a file handle (1 standard output, 2 standard error).
APIRET DosPutMessage(HFILE hfile, ULONG cbMsg, PCHAR pBuf);

#ifdef __cplusplus
}
#endif
