// Records shared by the library's modules: the native record of every peer
// (ComponentData, with FrameData behind it for top-level windows), the
// window-id registry entry, the server record, the per-thread record and
// the callback request.
//
// Every field is a platform type of its own size or a full word; the byte
// sizes of the original 32-bit layout are not relied upon: use sizeof.
#pragma once

#include <cstdint>

#include "kovai/kovai.h"
#include "oryn/os_types.h"

// ---- peer records ----------------------------------------------------------

// objectType codes: the kind of peer a ComponentData belongs to.
#define OBJTYPE_FRAME 1u     // frame or dialog (top-level window with title bar)
#define OBJTYPE_CANVAS 2u    // canvas, also the canvas inside every top-level window
#define OBJTYPE_GRAPHICS 3u  // OrynGraphics record (header of a GraphicData); no window
#define OBJTYPE_IMAGE 4u     // image record (header of an AwtImage); no window
#define OBJTYPE_LABEL 5u
#define OBJTYPE_BUTTON 6u
#define OBJTYPE_CHECKBOX 7u
#define OBJTYPE_LIST 8u
#define OBJTYPE_TEXTFIELD 9u
#define OBJTYPE_TEXTAREA 10u
#define OBJTYPE_FILEDIALOG 11u
#define OBJTYPE_CHOICE 12u
#define OBJTYPE_MENUBAR 13u
#define OBJTYPE_MENU 14u
#define OBJTYPE_MENUITEM 15u
#define OBJTYPE_SCROLLBAR 16u
#define OBJTYPE_WINDOW 17u  // top-level window without title bar

// The last geometry applied by a reshape, Java coordinates.
typedef struct Dimensions {
  LONG x;
  LONG y;
  LONG w;
  LONG h;
} Dimensions;

// Header of every native peer record. A record is one zero-filled
// allocation (awtAlloc) of a ComponentData followed by the data of its kind;
// its address is the peer's pData and its window's window pointer (word 0).
typedef struct ComponentData {
  ULONG objectType;  // OBJTYPE_...
  HWND hwnd;         // the peer's main window (the frame window for top-level windows)
  HObject *hjava;    // the target java.awt.Component; callbacks go to its current peer
  // The bounds on the screen in Java units (after the origin fix-up): those
  // of the last reshape, and those a user's move or resize gave the window.
  Dimensions dimensions;
  // The window procedure this window had before the peer of each control
  // type subclassed it as owner of its controls; null while not subclassed.
  PFNWP pfnButton;
  PFNWP pfnList;
  PFNWP pfnChoice;
  PFNWP pfnMenu;
  PFNWP pfnMenuItem;
  PFNWP pfnScrollbar;
  PFNWP pfnCheckbox;
} ComponentData;

// Directly behind the ComponentData of a frame record (objectType 1 or 17).
typedef struct FrameData {
  HWND hwndClient;   // client window of the frame
  HWND hwndCanvas;   // canvas inside the client; parent of the frame's child components
  HWND hwndWarning;  // warning window, or null
  HWND hwndMenu;     // menu bar window, or null
  PFNWP pfn;         // the frame window's own procedure, before subclassing
  BOOL resizable;
  BOOL modal;
  ULONG top;  // insets in pels
  ULONG bottom;
  ULONG left;
  ULONG right;
  HPOINTER hpointer;       // pointer shown over the frame's canvases; never null
  struct FrameData *next;  // next live top-level window
} FrameData;

// The frame record: the header and the FrameData behind it, as one allocation.
typedef struct FrameRecord {
  ComponentData cd;
  FrameData fd;
} FrameRecord;

inline bool isFrameRecord(const ComponentData *xc) {
  return xc->objectType == OBJTYPE_FRAME || xc->objectType == OBJTYPE_WINDOW;
}
// The FrameData of a frame record.
inline FrameData *frameDataOf(ComponentData *xc) { return &reinterpret_cast<FrameRecord *>(xc)->fd; }

// One entry of the window-id registry.
typedef struct IDType {
  USHORT id;   // never 0
  ULONG type;  // an objectType
  struct IDType *next;
} IDType;

// ---- server and threads ------------------------------------------------------

// The server record, one per process (WServer), created by the event loop
// and never released.
typedef struct WServerData {
  HAB hab;          // anchor block of the server thread
  HMQ hmq;          // message queue of the server thread
  ULONG tid;        // thread id of the server thread
  HObject *hjava;   // the Java toolkit object; its monitor is the server lock
  HWND hwndObject;  // the hidden object window that receives requests; null until created
} WServerData;

// One per thread that has talked to the server, kept for the thread's life.
typedef struct threadStruct {
  ULONG tid;
  HEV sem;  // what the thread waits on for the server; null on the server thread
  HAB hab;  // the server's own on the server thread
  HMQ hmq;  // the server's own on the server thread
} threadStruct;

// ---- callbacks -------------------------------------------------------------------

// One callback request: a Java method to call on the current peer of the
// target. Allocated by the issuer with awtAlloc; from IssueCallBack on it
// belongs to the queue.
typedef struct CallBackData {
  HObject *jhnd;           // the target java.awt.Component (ComponentData.hjava)
  const char *methodName;  // constant text
  const char *methodSig;   // constant text
  ULONG parmCount;         // argument words used, 0 to 7
  // Argument words: an int, boolean or handle takes one, a long two (low
  // word first).
  intptr_t p1;
  intptr_t p2;
  intptr_t p3;
  intptr_t p4;
  intptr_t p5;
  intptr_t p6;
  intptr_t p7;
} CallBackData;

// Request codes of the callback queue.
#define CALLBACK_REQUEST 0u
#define CALLBACK_TERMINATE 1u
#define CALLBACK_TIMER_TICK 2u
