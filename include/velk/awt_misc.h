// The shared services of the library: the server record and the server
// lock, per-thread records, the callback queue and thread, the peer-record
// lookups and the window-id registry, coordinate and text conversion.
#pragma once

#include <atomic>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_records.h"

// Declared here so that this header needs neither awt_font.h nor
// awt_graphics.h; both records are plain structs, so these declarations
// match their definitions.
struct FontData;
struct GraphicData;

extern "C" {

// ---- server dispatch (awt_misc_server) ---------------------------------------

// The server record; null until the event loop creates it.
extern WServerData *WServer;
// 1 while the server thread holds the server lock through EnterServer.
extern ULONG serverEntered;

// The Oryn thread id of the calling thread; 0 (reported) when the
// information blocks cannot be had.
ULONG currentTid(void);
// Creates the calling thread's threadStruct.
void threadAllocStore(void);
// A value of the calling thread's record, created first if need be: id 0
// tid, 1 sem, 2 hab, 3 hmq; anything else 0. A sem of 0 means the caller is
// the server thread (or has no record: see threadIsServer).
ULONG threadGetValue(ULONG id);
// Whether the calling thread is the server thread.
bool threadIsServer(void);
// Server-thread only: takes the server lock unless it is already held
// through EnterServer; the token says whether ExitServer is to leave it.
ULONG EnterServer(void);
void ExitServer(ULONG token);
// Waits for sem without an overall limit, letting the VM suspend the thread
// every 51 ms. Returns the last semaphore result.
APIRET WaitForServer(HEV sem);
// Procedure of the object window class "awtObjClass".
MRESULT ObjectWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- callback queue and thread (awt_misc_callback) -----------------------------

extern HQUEUE callBackQueue;
extern std::atomic<ULONG> tickPending;  // a timer tick waits in the queue
extern HEV peekSem;

// Creates the callback queue "\QUEUES\ORVIKAWT-<pid>".
void CallBackThreadQ(void);
// Queues cd (allocated with awtAlloc), which belongs to the queue from now
// on; released when it cannot be queued.
void IssueCallBack(CallBackData *cd);
// The callback thread's loop; returns only after a termination request.
void CallBackThread(void);
// The request to call in place of cd: merges later repaints of cd's target
// into it, adopts the latest later scroll request.
CallBackData *Collapse(CallBackData *cd);
// Calls cd's method on the current peer of its target.
void MakeCallBack(ExecEnv *ee, CallBackData *cd);
// Body of the timer thread.
void CallBackTimer(ULONG unused);

// ---- peer data and id registry (awt_misc_peerdata) -----------------------------

extern IDType *idList;
extern USHORT lastId;
extern HMTX idListLock;
extern ULONG idListInitialised;

// The window in which child components of xc's peer are created.
HWND getClient(ComponentData *xc);
// The saved owner procedure of control type type of xc's window.
void setPfn(ULONG type, ComponentData *xc, PFNWP pfn);
PFNWP getPfn(ULONG type, ComponentData *xc);
// Shows the pointer of the frame that contains xc's peer.
void setFrameCursor(ComponentData *xc);
// A new window id for a control of objectType type, 0 when none is free.
USHORT allocIDType(ULONG type);
ULONG queryIDType(USHORT id);
void freeIDType(USHORT id);

// ---- coordinates and text (awt_misc_convert) -----------------------------------

extern std::atomic<ULONG> qnCodePage;

// QN y of hwnd's bottom edge in its parent for the Java y of its top edge.
LONG cnvY(HWND hwnd, LONG y);
// QN row inside hwnd for the Java row y.
LONG grpY(HWND hwnd, LONG y);
// Shifts a position given relative to a top-level window's outer corner
// into its client area, for a component directly inside it.
void TopLevelOriginFixup(HWND hwnd, LONG *x, LONG *y);
// Window text conversion in place, between Java text (code page 1004) and
// the server queue's code page.
char *translate(char *string, ULONG sCp, ULONG dCp);
char *java2qn(char *string);
char *qn2java(char *string);
// The character of a key message, from the server queue's code page to the
// Java character it stands for (its code page 1004 byte, which for Latin-1
// letters is the Unicode value); 0 when Java text has no such character.
USHORT keyCharToJava(UCHAR ch);
// A Java character (0-255) back to the server queue's code page; the
// substitution character 0x1A when the code page lacks it.
UCHAR keyCharToQN(UCHAR ch);
// Total advance of text with the widths of the font cache entry xo (each
// byte indexes xo->widths as an unsigned char).
LONG StringLength(FontData *xo, const char *text);
// Draws text at ppointl (QN coordinates of xo's space) with every character
// placed by the width of xo's current font, xo->font, which must be set;
// the array of advances comes from awtAlloc. FALSE when nothing was drawn.
BOOL DrawString(GraphicData *xo, POINTL *ppointl, const char *text);

// ---- font dumps (awt_misc_diag), mask bit 31 --------------------------------------

// One trace message per field, flags in hex; the PANOSE record of the
// metrics follows, indented by four, all of its bytes.

void DumpFontAttrs(const FATTRS *pfa);
void DumpFontMetrics(const FONTMETRICS *pfm);

}  // extern "C"

// The code page of Java text in byte form.
#define JAVA_CODEPAGE 1004u
