// The QN window manager: anchor blocks and message queues, messages, window
// classes and the window tree, position and state, text and presentation
// parameters, code pages, resources and pointers, focus and capture, timers,
// accelerator tables and painting. The graphics interface (Gpi, Dev) is in
// qn/qn_gpi.h; device input, configuration and the test clock in
// qn/qn_test.h.
//
// Every value below that callers do not bring with them is this system's
// own. Coordinates are pels, with the origin at the bottom left of a window
// and y growing upward. Calls that fail return FALSE, 0 or a null handle and
// leave an error code for WinGetLastError.
//
// Threads: a window belongs to the thread that created it, and so does its
// message queue. Any thread may post to any queue; WinSendMsg from another
// thread waits until the owning thread takes the message, which it does
// whenever it is inside WinGetMsg, WinPeekMsg or a WinSendMsg of its own.
#pragma once

#include "oryn/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- basic records -----------------------------------------------------
typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

// xRight and yTop are exclusive: (0, 0, 10, 10) covers 100 pels.
typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

typedef LHANDLE HENUM;  // window enumeration
typedef ULONG ERRORID;  // WinGetLastError code, QNERR_...

// Window position and state. fl holds SWP_ flags: the changes asked for in
// WinSetWindowPos, the state (SWP_SHOW, SWP_MINIMIZE, ...) in
// WinQueryWindowPos and in WM_WINDOWPOSCHANGED.
typedef struct _SWP {
  ULONG fl;
  LONG x;  // of the bottom-left corner, in the parent
  LONG y;
  LONG cx;  // size
  LONG cy;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved;
} SWP, *PSWP;

typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;  // WinGetCurrentTime when the message was queued
  POINTL ptl;  // pointer position (desktop) when it was queued
  ULONG reserved;
} QMSG, *PQMSG;

// ---- errors (WinGetLastError) ------------------------------------------
// The last error of the calling thread; reading it clears it.
#define QNERR_OK 0x0000u
#define QNERR_INVALID_HAB 0x2001u
#define QNERR_INVALID_HMQ 0x2002u
#define QNERR_INVALID_HWND 0x2003u
#define QNERR_INVALID_PARAMETER 0x2004u
#define QNERR_NO_MSG_QUEUE 0x2005u  // the thread has no message queue
#define QNERR_QUEUE_EXISTS 0x2006u  // a second queue on one thread
#define QNERR_QUEUE_FULL 0x2007u    // a post to a full queue
#define QNERR_CLASS_NOT_FOUND 0x2008u
#define QNERR_WRONG_THREAD 0x2009u    // the window belongs to another thread
#define QNERR_CREATE_REFUSED 0x200Au  // WM_CREATE answered non-zero
#define QNERR_INVALID_INDEX 0x200Bu   // window word offset out of range
#define QNERR_BUFFER_TOO_SMALL 0x200Cu
#define QNERR_PARAM_NOT_FOUND 0x200Du  // presentation parameter not set
#define QNERR_CODEPAGE_NOT_SUPPORTED 0x200Eu
#define QNERR_RESOURCE_NOT_FOUND 0x200Fu
#define QNERR_INVALID_RESOURCE 0x2010u  // damaged resource data
#define QNERR_INVALID_HPOINTER 0x2011u
#define QNERR_INVALID_HACCEL 0x2012u
#define QNERR_INVALID_HPS 0x2013u
#define QNERR_INVALID_HRGN 0x2014u
#define QNERR_TIMER_NOT_FOUND 0x2015u
#define QNERR_NO_TIMER 0x2016u  // no timer slot left
#define QNERR_OUT_OF_MEMORY 0x2017u
#define QNERR_NOT_IMPLEMENTED 0x2018u
#define QNERR_WINDOW_DESTROYED 0x2019u  // the window died during the call
#define QNERR_INJECTED_FAULT 0x201Au    // made to fail by oryn::fault
#define QNERR_FILEDLG_ROOT 0x2020u      // WinFileDlg: its root folder is missing or unreadable
#define QNERR_FILEDLG_ACTIVE 0x2021u    // WinFileDlg: one is already open on this thread

// ---- reserved window handles -------------------------------------------
#define HWND_DESKTOP ((HWND)0x10u)  // the screen; parent of top-level windows
#define HWND_OBJECT ((HWND)0x11u)   // parent of invisible object windows
#define HWND_TOP ((HWND)0x12u)      // insert-behind: in front of all siblings
#define HWND_BOTTOM ((HWND)0x13u)   // insert-behind: behind all siblings

// ---- anchor blocks and queues ------------------------------------------
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
// cmsg 0 gives the default size (see qn_test.h); a post to a full queue fails
// with QNERR_QUEUE_FULL.
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
// fCancelAlways TRUE: the system never posts WM_QUIT to this queue at shutdown.
BOOL WinCancelShutdown(HMQ hmq, BOOL fCancelAlways);
ULONG WinQueryCp(HMQ hmq);                 // the queue's code page, 850 by default
BOOL WinSetCp(HMQ hmq, ULONG idCodePage);  // 850, 437 or 1004
ERRORID WinGetLastError(HAB hab);          // hab may be 0
ULONG WinGetCurrentTime(HAB hab);          // milliseconds, the system clock
HAB WinQueryAnchorBlock(HWND hwnd);
HMQ WinQueryQueueOfWindow(HWND hwnd);  // the queue of the thread owning hwnd

// ---- messages ----------------------------------------------------------
#define PM_REMOVE 0x0001u
#define PM_NOREMOVE 0x0000u

// FALSE when the message got is WM_QUIT. Filters: hwndFilter 0 takes every
// window's messages; msgFilterFirst = msgFilterLast = 0 takes every message.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinInSendMsg(HAB hab);  // TRUE while the thread serves another thread's send
// Waits until a message arrives for the calling thread's queue.
BOOL WinWaitMsg(HAB hab, ULONG msgFirst, ULONG msgLast);
// Counts of QS_ kinds waiting in the calling thread's queue.
#define QS_POSTMSG 0x0001u
#define QS_SENDMSG 0x0002u
#define QS_PAINT 0x0004u
#define QS_TIMER 0x0008u
#define QS_INPUT 0x0010u
ULONG WinQueryQueueStatus(HWND hwndDesktop);

// ---- window messages ---------------------------------------------------
// Parameters, where a message has any, are described beside it.
#define WM_NULL 0x0000u
#define WM_CREATE 0x0010u   // mp1 control data, mp2 PCREATESTRUCT; non-zero refuses
#define WM_DESTROY 0x0011u  // children have had theirs already
#define WM_ENABLE 0x0012u   // mp1 TRUE enabled
#define WM_SHOW 0x0013u     // mp1 TRUE shown
#define WM_MOVE 0x0014u
#define WM_SIZE 0x0015u              // mp1 old cx, cy; mp2 new cx, cy (2 SHORTs each)
#define WM_ADJUSTWINDOWPOS 0x0016u   // mp1 PSWP, may be changed; before a change
#define WM_WINDOWPOSCHANGED 0x0017u  // mp1 PSWP: [0] the new, [1] the old position
#define WM_SETTEXT 0x0018u           // mp1 PCSZ text; WinDefWindowProc keeps it
#define WM_QUERYTEXT 0x0019u         // mp1 PCHAR buffer, mp2 its size; answers the length
#define WM_QUERYTEXTLENGTH 0x001Au
#define WM_PRESPARAMCHANGED 0x001Bu  // mp1 the PP_ id
#define WM_ACTIVATE 0x0020u          // mp1 TRUE active, mp2 the window deactivated/activated
#define WM_SETFOCUS 0x0021u          // mp1 the other window, mp2 low word TRUE gaining
#define WM_SETSELECTION 0x0022u      // mp1 TRUE selected (frame of the focus window)
#define WM_COMMAND 0x0030u           // mp1 low word command; mp2 low word CMDSRC_, high word TRUE by pointer
#define WM_SYSCOMMAND 0x0031u        // as WM_COMMAND, command SC_
#define WM_HELP 0x0032u              // as WM_COMMAND
#define WM_CONTROL 0x0033u           // mp1 id (low), notification (high); mp2 control data or window
#define WM_CLOSE 0x0034u
#define WM_QUIT 0x0035u
#define WM_TIMER 0x0036u  // mp1 low word timer id
#define WM_PAINT 0x0037u
#define WM_ERASEBACKGROUND 0x0038u  // mp1 HPS, mp2 PRECTL; TRUE asks the system to erase
#define WM_HSCROLL 0x0039u          // mp1 id; mp2 low position, high SB_ code
#define WM_VSCROLL 0x003Au
#define WM_CONTROLPOINTER 0x003Bu  // mp1 id, mp2 HPOINTER; answers the pointer
#define WM_QUERYTRACKINFO 0x0040u  // mp1 tracking flags, mp2 PTRACKINFO
#define WM_TRACKFRAME 0x0041u
#define WM_MINMAXFRAME 0x0042u  // mp1 PSWP
#define WM_UPDATEFRAME 0x0043u  // mp1 FCF_ flags of frame controls changed
#define WM_FORMATFRAME 0x0044u
#define WM_QUERYFRAMECTLCOUNT 0x0045u
#define WM_INITMENU 0x0048u
#define WM_MENUSELECT 0x0049u
#define WM_MENUEND 0x004Au
#define WM_TRANSLATEACCEL 0x004Bu  // mp1 PQMSG; TRUE when it was an accelerator
#define WM_BEGINDRAG 0x004Cu
#define WM_ENDDRAG 0x004Du
#define WM_MOUSEMOVE 0x0060u    // mp1 x (low), y (high) in the window; mp2 high word KC_ flags
#define WM_BUTTON1DOWN 0x0061u  // parameters as WM_MOUSEMOVE
#define WM_BUTTON1UP 0x0062u
#define WM_BUTTON1DBLCLK 0x0063u
#define WM_BUTTON2DOWN 0x0064u
#define WM_BUTTON2UP 0x0065u
#define WM_BUTTON2DBLCLK 0x0066u
#define WM_BUTTON3DOWN 0x0067u
#define WM_BUTTON3UP 0x0068u
#define WM_BUTTON3DBLCLK 0x0069u
#define WM_MOUSEFIRST WM_MOUSEMOVE
#define WM_MOUSELAST WM_BUTTON3DBLCLK
#define WM_CHAR 0x0070u  // see the KC_ layout below
#define WM_USER 0x1000u  // first message free for applications

// WM_CHAR: mp1 = fs (bits 0-15) | repeat count (16-23) | scan code (24-31);
//          mp2 = character (bits 0-15) | virtual key (16-31).
#define KC_NONE 0x0000u
#define KC_CHAR 0x0001u        // the character is valid
#define KC_VIRTUALKEY 0x0002u  // the virtual key is valid
#define KC_SCANCODE 0x0004u    // the scan code is valid
#define KC_SHIFT 0x0008u
#define KC_CTRL 0x0010u
#define KC_ALT 0x0020u
#define KC_KEYUP 0x0040u
#define KC_LONEKEY 0x0080u   // a shift key released with nothing pressed meanwhile
#define KC_PREVDOWN 0x0100u  // the key was already down (auto-repeat)
#define KC_COMPOSITE 0x0200u
#define KC_INVALIDCOMP 0x0400u
#define KC_DEADKEY 0x0800u
#define KC_TOGGLE 0x1000u  // toggles on each press
#define KC_INVALIDCHAR 0x4000u

// Virtual keys.
#define VK_BUTTON1 0x41u
#define VK_BUTTON2 0x42u
#define VK_BUTTON3 0x43u
#define VK_SHIFT 0x48u
#define VK_CTRL 0x49u
#define VK_ALT 0x4Au
#define VK_ALTGRAF 0x4Bu
#define VK_BACKSPACE 0x50u
#define VK_TAB 0x51u
#define VK_BACKTAB 0x52u
#define VK_ESC 0x53u
#define VK_SPACE 0x54u
#define VK_INSERT 0x55u
#define VK_CAPSLOCK 0x58u
#define VK_NUMLOCK 0x59u
#define VK_SCRLLOCK 0x5Au
#define VK_PAUSE 0x5Bu
#define VK_PRINTSCRN 0x5Cu
#define VK_BREAK 0x5Du
#define VK_SYSRQ 0x5Eu
#define VK_NEWLINE 0x08u  // the main Enter key
#define VK_PAGEUP 0x11u
#define VK_PAGEDOWN 0x12u
#define VK_END 0x13u
#define VK_HOME 0x14u
#define VK_LEFT 0x15u
#define VK_UP 0x16u
#define VK_RIGHT 0x17u
#define VK_DOWN 0x18u
#define VK_DELETE 0x1Bu
#define VK_ENTER 0x1Eu  // the keypad Enter key
#define VK_F1 0x20u
#define VK_F2 0x21u
#define VK_F3 0x22u
#define VK_F4 0x23u
#define VK_F5 0x24u
#define VK_F6 0x25u
#define VK_F7 0x26u
#define VK_F8 0x27u
#define VK_F9 0x28u
#define VK_F10 0x29u
#define VK_F11 0x2Au
#define VK_F12 0x2Bu

// Bit 0x8000: the key or button is down; bit 0x0001: toggled on.
LONG WinGetKeyState(HWND hwndDesktop, LONG vkey);
LONG WinGetPhysKeyState(HWND hwndDesktop, LONG scancode);

// Sources of WM_COMMAND, WM_SYSCOMMAND and WM_HELP (low word of mp2).
#define CMDSRC_OTHER 0u
#define CMDSRC_PUSHBUTTON 1u
#define CMDSRC_MENU 2u
#define CMDSRC_ACCELERATOR 3u
#define CMDSRC_FONTDLG 4u
#define CMDSRC_FILEDLG 5u

// System commands (WM_SYSCOMMAND).
#define SC_SIZE 0x0F01u
#define SC_MOVE 0x0F02u
#define SC_MINIMIZE 0x0F03u
#define SC_MAXIMIZE 0x0F04u
#define SC_CLOSE 0x0F05u
#define SC_RESTORE 0x0F06u
#define SC_NEXT 0x0F07u
#define SC_APPMENU 0x0F08u  // F10: the menu bar
#define SC_SYSMENU 0x0F09u  // Shift+F10: the system menu
#define SC_HIDE 0x0F0Au
#define SC_CONTEXTMENU 0x0F0Bu  // Shift+F9
#define SC_HELPKEYS 0x0F0Cu     // Shift+F1
#define SC_HELPGENERAL 0x0F0Du  // F1, as the command of WM_HELP

// ---- window classes ----------------------------------------------------
// Class styles.
#define CS_MOVENOTIFY 0x00000001u
#define CS_SIZEREDRAW 0x00000002u  // the whole window is invalidated when it is sized
#define CS_HITTEST 0x00000004u
#define CS_PUBLIC 0x00000008u
#define CS_FRAME 0x00000010u
#define CS_CLIPCHILDREN 0x00000020u  // drawing leaves the children alone
#define CS_CLIPSIBLINGS 0x00000040u
#define CS_PARENTCLIP 0x00000080u
#define CS_SAVEBITS 0x00000100u
#define CS_SYNCPAINT 0x00000200u  // painted at once when invalidated

// Window words: cbWindowData counts 4-byte words as the original system
// does, but each word holds a full pointer (WinSetWindowPtr). Offsets are
// multiples of 4: offset 0 (QWL_USER) is the first word.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);

typedef struct _CLASSINFO {
  ULONG flClassStyle;
  PFNWP pfnWindowProc;
  ULONG cbWindowData;
} CLASSINFO, *PCLASSINFO;
BOOL WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo);
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch);

// Classes of the standard controls, registered by the window system.
#define WC_FRAME "QN.Frame"
#define WC_TITLEBAR "QN.TitleBar"
#define WC_BUTTON "QN.Button"
#define WC_STATIC "QN.Static"
#define WC_ENTRYFIELD "QN.EntryField"
#define WC_MLE "QN.MultiLineEdit"
#define WC_LISTBOX "QN.ListBox"
#define WC_COMBOBOX "QN.ComboBox"
#define WC_SCROLLBAR "QN.ScrollBar"
#define WC_MENU "QN.Menu"

// ---- window styles -----------------------------------------------------
// The high 16 bits are common to all windows, the low 16 belong to the class.
#define WS_MINIMIZED 0x00010000u
#define WS_MAXIMIZED 0x00020000u
#define WS_GROUP 0x00040000u
#define WS_TABSTOP 0x00080000u
#define WS_ANIMATE 0x00100000u
#define WS_VISIBLE 0x01000000u
#define WS_DISABLED 0x02000000u
#define WS_CLIPCHILDREN 0x04000000u
#define WS_CLIPSIBLINGS 0x08000000u
#define WS_PARENTCLIP 0x10000000u
#define WS_SAVEBITS 0x20000000u
#define WS_SYNCPAINT 0x40000000u

// Presentation parameters given at creation (last argument of
// WinCreateWindow): cb counts the bytes of the PARAM entries that follow.
typedef struct _PARAM {
  ULONG id;    // PP_
  ULONG cb;    // byte count of ab
  BYTE ab[1];  // value; the next PARAM follows at ab + cb
} PARAM, *PPARAM;

typedef struct _PRESPARAMS {
  ULONG cb;
  PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;

// mp2 of WM_CREATE.
typedef struct _CREATESTRUCT {
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

// ---- the window tree ---------------------------------------------------
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
// Destroys the window and its children (each child before its parent, each
// getting WM_DESTROY); the handles are invalid afterwards. Only the owning
// thread may destroy a window.
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
BOOL WinIsChild(HWND hwnd, HWND hwndParent);  // hwndParent is hwnd or an ancestor

#define QW_NEXT 1    // the sibling below
#define QW_PREV 2    // the sibling above
#define QW_TOP 3     // the topmost child
#define QW_BOTTOM 4  // the bottom child
#define QW_OWNER 5
#define QW_PARENT 6
#define QW_NEXTTOP 7  // the next top-level window below, in z-order
#define QW_PREVTOP 8
#define QW_FRAMEOWNER 9
HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);  // 0 removes the owner
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);

// Enumerates the children of hwnd from top to bottom, as they were when the
// enumeration began; windows destroyed meanwhile are skipped.
HENUM WinBeginEnumWindows(HWND hwnd);
HWND WinGetNextWindow(HENUM henum);  // 0 at the end
BOOL WinEndEnumWindows(HENUM henum);

HWND WinWindowFromID(HWND hwndParent, ULONG id);
// The topmost visible window under the point (in hwnd's coordinates): with
// fChildren the deepest descendant, else a direct child of hwnd; hwnd itself
// when no child is there, 0 when the point lies outside hwnd.
HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);

// Window words.
#define QWL_USER 0
#define QWL_STYLE (-20)  // ULONG: the window style
#define QWS_ID (-21)     // USHORT: the window id
#define QWP_PFNWP (-22)  // PVOID: the window procedure
#define QWL_HMQ (-23)    // ULONG: the owning message queue
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
// Sets the bits of flMask in the word (QWL_STYLE or a window word) to
// those of flData.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

// Returns the previous procedure, which the new one calls for what it does
// not handle; 0 on failure.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- position and state ------------------------------------------------
#define SWP_MOVE 0x0001u
#define SWP_SIZE 0x0002u
#define SWP_SHOW 0x0004u
#define SWP_HIDE 0x0008u
#define SWP_ZORDER 0x0010u
#define SWP_ACTIVATE 0x0020u
#define SWP_DEACTIVATE 0x0040u
#define SWP_NOREDRAW 0x0080u
#define SWP_NOADJUST 0x0100u  // no WM_ADJUSTWINDOWPOS
#define SWP_MINIMIZE 0x0200u
#define SWP_MAXIMIZE 0x0400u
#define SWP_RESTORE 0x0800u
#define SWP_FOCUSACTIVATE 0x1000u
#define SWP_FOCUSDEACTIVATE 0x2000u

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinSetMultWindowPos(HAB hab, PSWP pswp, ULONG cswp);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);  // (0, 0, cx, cy)
// Maps points (a RECTL counts as two points) from hwndFrom's coordinates
// to hwndTo's; HWND_DESKTOP is the screen.
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL pptl, LONG cwpt);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);  // it and all its ancestors are shown
// Disabling a window takes the capture from it and from its descendants:
// a disabled window takes no input, and a modal window over it must get
// the clicks meant for it.
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);

#define SV_CXSCREEN 1
#define SV_CYSCREEN 2
#define SV_DBLCLKTIME 3  // milliseconds
#define SV_CXDBLCLK 4    // how far the pointer may move between the clicks
#define SV_CYDBLCLK 5
#define SV_CXBORDER 6
#define SV_CYBORDER 7
#define SV_CXSIZEBORDER 8
#define SV_CYSIZEBORDER 9
#define SV_CXDLGFRAME 10
#define SV_CYDLGFRAME 11
#define SV_CYTITLEBAR 12
#define SV_CYMENU 13
#define SV_CXVSCROLL 14
#define SV_CYHSCROLL 15
#define SV_CXPOINTER 16
#define SV_CYPOINTER 17
#define SV_CXICON 18
#define SV_CYICON 19
#define SV_CMOUSEBUTTONS 20
#define SV_CURSORRATE 21
#define SV_MOUSEPRESENT 22
#define SV_CXMINMAXBUTTON 23
#define SV_CYMINMAXBUTTON 24
#define SV_CSYSVALUES 25
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL WinSetSysValue(HWND hwndDesktop, LONG iSysValue, LONG lValue);

// ---- text and presentation parameters ----------------------------------
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// Copies at most cchBufferMax - 1 bytes and a NUL; answers the count copied.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

// Colours travel as 3 bytes in the order blue, green, red (a ULONG read on
// this machine gives 0x00RRGGBB), fonts as "<points>.<face name>" with the
// terminating NUL.
#define PP_FOREGROUNDCOLOR 1u
#define PP_FOREGROUNDCOLORINDEX 2u
#define PP_BACKGROUNDCOLOR 3u
#define PP_BACKGROUNDCOLORINDEX 4u
#define PP_HILITEFOREGROUNDCOLOR 5u
#define PP_HILITEBACKGROUNDCOLOR 6u
#define PP_DISABLEDFOREGROUNDCOLOR 7u
#define PP_DISABLEDBACKGROUNDCOLOR 8u
#define PP_BORDERCOLOR 9u
#define PP_FONTNAMESIZE 10u
#define PP_ACTIVECOLOR 11u
#define PP_INACTIVECOLOR 12u
#define PP_ACTIVETEXTFGNDCOLOR 13u
#define PP_INACTIVETEXTFGNDCOLOR 14u
#define PP_MENUFOREGROUNDCOLOR 15u
#define PP_MENUBACKGROUNDCOLOR 16u
#define PP_USER 0x8000u

#define QPF_NOINHERIT 0x0001u  // only the window's own value
#define QPF_ID1COLORINDEX 0x0002u
#define QPF_ID2COLORINDEX 0x0004u
#define QPF_PURERGBCOLOR 0x0008u
#define QPF_VALIDFLAGS 0x000Fu

// Sends WM_PRESPARAMCHANGED to the window and to the windows that inherit
// the value from it.
BOOL WinSetPresParam(HWND hwnd, ULONG idAttrType, ULONG cbAttrValueLen, PVOID pAttrValue);
// Looks for idAttrType1, then idAttrType2 (0: none), first on the window
// itself, then (without QPF_NOINHERIT) along the owner chain and, when no
// owner has it, the parent chain; at each window idAttrType1 wins over
// idAttrType2. Copies at most cbAttrValueLen bytes and answers the count
// copied (0 when none is found); *pulAttrTypeFound receives the id found.
ULONG WinQueryPresParam(HWND hwnd, ULONG idAttrType1, ULONG idAttrType2, PULONG pulAttrTypeFound,
                        ULONG cbAttrValueLen, PVOID pAttrValue, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG idAttrType);

// ---- code pages --------------------------------------------------------
// Translates the NUL-terminated pszSrc from cpSrc to cpDst, among 850, 437
// and 1004, through the characters both encode, into pchDst of cbLen bytes:
// at most cbLen - 1 characters and a NUL. A character with no equivalent
// becomes the substitution character 0x1A. Source and destination may be the
// same buffer.
BOOL WinCpTranslateString(HAB hab, ULONG cpSrc, PCSZ pszSrc, ULONG cpDst, ULONG cbLen, PCHAR pchDst);
UCHAR WinCpTranslateChar(HAB hab, ULONG cpSrc, UCHAR chSrc, ULONG cpDst);
ULONG WinQueryCpList(HAB hab, ULONG ccMax, PULONG prgcp);

// ---- resources ---------------------------------------------------------
// Formats of the resources a module carries (oryn.h, OrynResourceDirectory):
//
// RT_STRING, one entry per string id: the string's bytes in code page 850,
// optionally ended by a NUL (the entry's size bounds it either way).
//
// RT_POINTER and RT_ICON, one entry per id: an image set, all fields
// little-endian 32-bit:
//   ULONG magic      QN_IMAGESET_MAGIC
//   ULONG count      number of images, at least 1
//   then count images, each:
//     ULONG cx, cy              size in pels (1 to 256 each)
//     ULONG xHotspot, yHotspot  from the bottom-left pel (pointers)
//     ULONG argb[cx * cy]       0xAARRGGBB, rows bottom-up (QN orientation)
// A pointer uses the first image; an icon keeps every image and the frame
// picks the size it needs.
#define QN_IMAGESET_MAGIC 0x31534951u  // "QIS1"

typedef struct _QNIMAGEHEADER {
  ULONG cx;
  ULONG cy;
  ULONG xHotspot;
  ULONG yHotspot;
} QNIMAGEHEADER;

// Copies the string (at most cchMax - 1 bytes and a NUL); answers its length,
// 0 when there is no such string.
LONG WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PCHAR pchBuffer);

// ---- pointers ----------------------------------------------------------
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_MOVE 4
#define SPTR_SIZENWSE 5
#define SPTR_SIZENESW 6
#define SPTR_SIZEWE 7
#define SPTR_SIZENS 8
#define SPTR_SIZE 9
#define SPTR_ILLEGAL 10
#define SPTR_APPICON 11
#define SPTR_ICONINFORMATION 12
#define SPTR_ICONWARNING 13
#define SPTR_ICONERROR 14
#define SPTR_CPTR 14  // the number of system pointers

HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
HPOINTER WinLoadIcon(HWND hwndDesktop, HMODULE hmod, ULONG idres);  // RT_ICON
BOOL WinDestroyPointer(HPOINTER hptr);                              // system pointers are never destroyed
// fCopy TRUE gives a copy that the caller destroys.
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptr);  // the shape shown now
HPOINTER WinQueryPointer(HWND hwndDesktop);
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);  // screen coordinates
BOOL WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);

// ---- focus, activation, capture ----------------------------------------
// Sends WM_SETFOCUS to the window losing the focus (mp2 FALSE), then to the
// window gaining it (mp2 TRUE); activates the top-level window that holds
// the new focus window. 0 takes the focus away.
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND WinQueryFocus(HWND hwndDesktop);
// Activates a top-level window (WM_ACTIVATE to the old and the new one),
// brings it to the top and gives it the focus unless the focus already is
// inside it.
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);
// While a window holds the capture, all mouse input goes to it. 0 releases;
// so does disabling the window or one of its ancestors.
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop);

// ---- timers ------------------------------------------------------------
// With hwnd 0 the timer belongs to the calling thread's queue and the id is
// chosen by the system (idTimer is ignored); WM_TIMER is then posted with
// hwnd 0. Answers the timer id, 0 on failure. A timer has at most one
// WM_TIMER waiting in a queue at a time.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// ---- accelerator tables ------------------------------------------------
#define AF_CHAR 0x0001u
#define AF_VIRTUALKEY 0x0002u
#define AF_LONEKEY 0x0004u
#define AF_SHIFT 0x0008u
#define AF_ALT 0x0010u
#define AF_CONTROL 0x0020u
#define AF_SCANCODE 0x0040u
#define AF_SYSCOMMAND 0x0100u  // arrives as WM_SYSCOMMAND
#define AF_HELP 0x0200u        // arrives as WM_HELP (else WM_COMMAND)

typedef struct _ACCEL {  // 6 bytes
  USHORT fs;             // AF_
  USHORT key;            // character, virtual key or scan code, by fs
  USHORT cmd;
} ACCEL, *PACCEL;

typedef struct _ACCELTABLE {
  USHORT cAccel;
  USHORT codepage;
  ACCEL aaccel[1];  // cAccel entries
} ACCELTABLE, *PACCELTABLE;

// The byte size of a table of n entries.
#define ACCELTABLE_SIZE(n) (offsetof(ACCELTABLE, aaccel) + (size_t)(n) * sizeof(ACCEL))

// hwnd 0 asks for the system table (which holds F1 help, F10 menu, Shift+F1,
// Shift+F9, Shift+F10, Alt+F4 close and others).
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
// With pAccelTable null answers the byte size of the table; otherwise copies
// at most cbCopyMax bytes and answers the count copied.
ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
HACCEL WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
BOOL WinDestroyAccelTable(HACCEL haccel);
// hwndFrame 0 sets the queue's table.
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
// Looks a WM_CHAR up in the tables of hwndFrame (or the active window's, then
// the system table when haccel is 0) and rewrites the message into the
// command when it matches.
BOOL WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

// ---- painting ----------------------------------------------------------
BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);  // null: all of it
BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
BOOL WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);  // FALSE when nothing is invalid
// Gives a space clipped to the invalid area and validates it; prclPaint
// receives its bounding rectangle. hps 0 asks for a new cached space.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
// lColor in the space's colour mode (an RGB value after LCOLF_RGB).
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
// Sends WM_PAINT to the window and its children that have invalid areas,
// now, on the calling thread.
BOOL WinUpdateWindow(HWND hwnd);
HDC WinOpenWindowDC(HWND hwnd);
HDC WinQueryWindowDC(HWND hwnd);

#define SW_SCROLLCHILDREN 0x0001u  // moves the children that lie in the scrolled area
#define SW_INVALIDATERGN 0x0002u   // invalidates the uncovered area
// Moves the pels of prclScroll (null: the whole window) by (dx, dy), clipped
// to prclClip; the uncovered area goes into hrgnUpdate and prclUpdate when
// given. Answers RGN_ kind of the uncovered area (qn_gpi.h), 0 on error.
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL prclScroll, PRECTL prclClip, HRGN hrgnUpdate,
                     PRECTL prclUpdate, ULONG fs);

// Text flags (WinDrawText, static styles).
#define DT_LEFT 0x0000u
#define DT_TOP 0x0000u
#define DT_CENTER 0x0100u
#define DT_RIGHT 0x0200u
#define DT_VCENTER 0x0400u
#define DT_BOTTOM 0x0800u
#define DT_HALFTONE 0x1000u
#define DT_MNEMONIC 0x2000u
#define DT_WORDBREAK 0x4000u
#define DT_ERASERECT 0x8000u
#define DT_QUERYEXTENT 0x00010000u
#define DT_TEXTATTRS 0x00020000u
#define DT_EXTERNALLEADING 0x00040000u
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd);

// ---- frame windows -----------------------------------------------------
#define FCF_TITLEBAR 0x00000001u
#define FCF_SYSMENU 0x00000002u
#define FCF_MENU 0x00000004u
#define FCF_SIZEBORDER 0x00000008u
#define FCF_MINBUTTON 0x00000010u
#define FCF_MAXBUTTON 0x00000020u
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_VERTSCROLL 0x00000040u
#define FCF_HORZSCROLL 0x00000080u
#define FCF_DLGBORDER 0x00000100u
#define FCF_BORDER 0x00000200u
#define FCF_SHELLPOSITION 0x00000400u
#define FCF_TASKLIST 0x00000800u
#define FCF_NOBYTEALIGN 0x00001000u
#define FCF_NOMOVEWITHOWNER 0x00002000u
#define FCF_ICON 0x00004000u
#define FCF_ACCELTABLE 0x00008000u
#define FCF_HIDEBUTTON 0x00010000u
#define FCF_STANDARD                                                                                 \
  (FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ICON | FCF_ACCELTABLE | \
   FCF_SHELLPOSITION | FCF_TASKLIST)

// Frame styles (low 16 bits of a frame window's style).
#define FS_ICON 0x0001u
#define FS_ACCELTABLE 0x0002u
#define FS_SHELLPOSITION 0x0004u
#define FS_TASKLIST 0x0008u
#define FS_NOBYTEALIGN 0x0010u
#define FS_NOMOVEWITHOWNER 0x0020u
#define FS_SYSMODAL 0x0040u
#define FS_DLGBORDER 0x0080u
#define FS_BORDER 0x0100u
#define FS_SIZEBORDER 0x0200u

// Ids of the frame's own controls.
#define FID_SYSMENU 0x7F01u
#define FID_TITLEBAR 0x7F02u
#define FID_MINMAX 0x7F03u
#define FID_MENU 0x7F04u
#define FID_VERTSCROLL 0x7F05u
#define FID_HORZSCROLL 0x7F06u
#define FID_CLIENT 0x7F10u

// Control data of WC_FRAME.
typedef struct _FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;  // FCF_
  HMODULE hmodResources;
  ULONG idResources;
} FRAMECDATA, *PFRAMECDATA;

// mp2 of WM_QUERYTRACKINFO.
typedef struct _TRACKINFO {
  LONG cxBorder;
  LONG cyBorder;
  LONG cxGrid;
  LONG cyGrid;
  LONG cxKeyboard;
  LONG cyKeyboard;
  RECTL rclTrack;
  RECTL rclBoundary;
  POINTL ptlMinTrackSize;
  POINTL ptlMaxTrackSize;
  ULONG fs;  // TF_
} TRACKINFO, *PTRACKINFO;

#define TF_LEFT 0x0001u
#define TF_TOP 0x0002u
#define TF_RIGHT 0x0004u
#define TF_BOTTOM 0x0008u
#define TF_MOVE 0x000Fu

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        HWND *phwndClient);

// ---- standard controls: buttons ----------------------------------------
#define BS_PUSHBUTTON 0u
#define BS_CHECKBOX 1u
#define BS_AUTOCHECKBOX 2u
#define BS_RADIOBUTTON 3u
#define BS_AUTORADIOBUTTON 4u
#define BS_3STATE 5u
#define BS_AUTO3STATE 6u
#define BS_USERBUTTON 7u
#define BS_PRIMARYSTYLES 0x000Fu
#define BS_DEFAULT 0x0100u
#define BS_NOPOINTERFOCUS 0x0200u
#define BS_NOBORDER 0x0400u

#define BM_CLICK 0x0200u
#define BM_QUERYCHECKINDEX 0x0201u
#define BM_QUERYHILITE 0x0202u
#define BM_SETHILITE 0x0203u
#define BM_QUERYCHECK 0x0204u
#define BM_SETCHECK 0x0205u
#define BM_SETDEFAULT 0x0206u

#define BN_CLICKED 1u
#define BN_DBLCLICKED 2u
#define BN_PAINT 3u

// ---- static controls ---------------------------------------------------
#define SS_TEXT 0x0001u
#define SS_GROUPBOX 0x0002u
#define SS_ICON 0x0003u
#define SS_BITMAP 0x0004u
#define SS_FGNDRECT 0x0005u
#define SS_HALFTONERECT 0x0006u
#define SS_BKGNDRECT 0x0007u
#define SS_FGNDFRAME 0x0008u
#define SS_HALFTONEFRAME 0x0009u
#define SS_BKGNDFRAME 0x000Au
#define SS_SYSICON 0x000Bu
#define SS_AUTOSIZE 0x0040u

// ---- list boxes --------------------------------------------------------
#define LS_MULTIPLESEL 0x0001u
#define LS_OWNERDRAW 0x0002u
#define LS_NOADJUSTPOS 0x0004u
#define LS_HORZSCROLL 0x0008u
#define LS_EXTENDEDSEL 0x0010u

#define LM_QUERYITEMCOUNT 0x0300u
#define LM_INSERTITEM 0x0301u  // mp1 index or LIT_END/LIT_SORT..., mp2 PCSZ; answers the index
#define LM_SETTOPINDEX 0x0302u
#define LM_DELETEITEM 0x0303u      // mp1 index; answers the count left
#define LM_SELECTITEM 0x0304u      // mp1 index (LIT_NONE: all), mp2 TRUE select
#define LM_QUERYSELECTION 0x0305u  // mp1 start after (LIT_FIRST); answers the index or LIT_NONE
#define LM_SETITEMTEXT 0x0306u
#define LM_QUERYITEMTEXTLENGTH 0x0307u
#define LM_QUERYITEMTEXT 0x0308u  // mp1 index (low), buffer size (high); mp2 buffer
#define LM_SETITEMHANDLE 0x0309u  // mp1 index, mp2 handle
#define LM_QUERYITEMHANDLE 0x030Au
#define LM_SEARCHSTRING 0x030Bu
#define LM_SETITEMHEIGHT 0x030Cu
#define LM_QUERYTOPINDEX 0x030Du
#define LM_DELETEALL 0x030Eu

#define LIT_END (-1)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)
#define LIT_ERROR (-10)
#define LIT_MEMERROR (-11)

#define LN_SELECT 1u
#define LN_SETFOCUS 2u
#define LN_KILLFOCUS 3u
#define LN_SCROLL 4u
#define LN_ENTER 5u

// ---- entry fields ------------------------------------------------------
#define ES_LEFT 0x0000u
#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
#define ES_AUTOSCROLL 0x0010u
#define ES_MARGIN 0x0020u
#define ES_READONLY 0x0040u
#define ES_UNREADABLE 0x0080u
#define ES_AUTOTAB 0x0100u
#define ES_COMMAND 0x0200u
#define ES_AUTOSIZE 0x0400u

#define EM_QUERYCHANGED 0x0400u
#define EM_QUERYSEL 0x0401u  // answers min (low word), max (high word)
#define EM_SETSEL 0x0402u    // mp1 min (low), max (high)
#define EM_SETTEXTLIMIT 0x0403u
#define EM_CUT 0x0404u
#define EM_COPY 0x0405u
#define EM_CLEAR 0x0406u
#define EM_PASTE 0x0407u
#define EM_QUERYFIRSTCHAR 0x0408u
#define EM_SETFIRSTCHAR 0x0409u
#define EM_QUERYREADONLY 0x040Au
#define EM_SETREADONLY 0x040Bu  // mp1 TRUE read-only; answers the previous state
#define EM_SETINSERTMODE 0x040Cu

#define EN_SETFOCUS 1u
#define EN_KILLFOCUS 2u
#define EN_CHANGE 3u
#define EN_SCROLL 4u
#define EN_MEMERROR 5u
#define EN_OVERFLOW 6u

typedef struct _ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

// ---- multi-line edit ---------------------------------------------------
#define MLS_BORDER 0x0001u
#define MLS_VSCROLL 0x0002u
#define MLS_HSCROLL 0x0004u
#define MLS_WORDWRAP 0x0008u
#define MLS_READONLY 0x0010u
#define MLS_IGNORETAB 0x0020u
#define MLS_DISABLEUNDO 0x0040u

#define MLM_SETTEXTLIMIT 0x0500u
#define MLM_QUERYTEXTLIMIT 0x0501u
#define MLM_SETFORMATRECT 0x0502u
#define MLM_QUERYFORMATRECT 0x0503u
#define MLM_SETWRAP 0x0504u
#define MLM_QUERYWRAP 0x0505u
#define MLM_SETTABSTOP 0x0506u
#define MLM_QUERYTABSTOP 0x0507u
#define MLM_SETREADONLY 0x0508u
#define MLM_QUERYREADONLY 0x0509u
#define MLM_QUERYCHANGED 0x050Au
#define MLM_SETCHANGED 0x050Bu
#define MLM_QUERYLINECOUNT 0x050Cu
#define MLM_CHARFROMLINE 0x050Du
#define MLM_LINEFROMCHAR 0x050Eu
#define MLM_QUERYLINELENGTH 0x050Fu
#define MLM_QUERYTEXTLENGTH 0x0510u
#define MLM_FORMAT 0x0511u           // mp1 MLFIE_
#define MLM_SETIMPORTEXPORT 0x0512u  // mp1 buffer, mp2 size
#define MLM_IMPORT 0x0513u           // mp1 PLONG insertion point, mp2 PULONG count
#define MLM_EXPORT 0x0514u           // mp1 PLONG start, mp2 PULONG count
#define MLM_DELETE 0x0515u           // mp1 start, mp2 count
#define MLM_QUERYFORMATLINELENGTH 0x0516u
#define MLM_QUERYFORMATTEXTLENGTH 0x0517u  // mp1 start, mp2 length (-1: to the end)
#define MLM_INSERT 0x0518u
#define MLM_SETSEL 0x0519u    // mp1 anchor, mp2 cursor
#define MLM_QUERYSEL 0x051Au  // mp1 MLFQS_
#define MLM_QUERYSELTEXT 0x051Bu
#define MLM_DISABLEREFRESH 0x051Cu
#define MLM_ENABLEREFRESH 0x051Du
#define MLM_SETBACKCOLOR 0x051Eu  // mp1 RGB
#define MLM_QUERYBACKCOLOR 0x051Fu
#define MLM_SETTEXTCOLOR 0x0520u
#define MLM_QUERYTEXTCOLOR 0x0521u
#define MLM_SETFIRSTCHAR 0x0522u
#define MLM_QUERYFIRSTCHAR 0x0523u
#define MLM_CUT 0x0524u
#define MLM_COPY 0x0525u
#define MLM_PASTE 0x0526u
#define MLM_CLEAR 0x0527u
#define MLM_UNDO 0x0528u
#define MLM_RESETUNDO 0x0529u

#define MLFQS_MINMAXSEL 0u
#define MLFQS_MINSEL 1u
#define MLFQS_MAXSEL 2u
#define MLFQS_ANCHORSEL 3u
#define MLFQS_CURSORSEL 4u

#define MLFIE_CFTEXT 0u
#define MLFIE_NOTRANS 1u  // a single LF ends a line
#define MLFIE_WINFMT 2u

#define MLN_OVERFLOW 1u
#define MLN_CHANGE 2u
#define MLN_SETFOCUS 3u
#define MLN_KILLFOCUS 4u

// ---- scroll bars -------------------------------------------------------
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
#define SBS_THUMBSIZE 0x0002u
#define SBS_AUTOTRACK 0x0004u
#define SBS_AUTOSIZE 0x0008u

#define SBM_SETSCROLLBAR 0x0600u  // mp1 position, mp2 first (low), last (high)
#define SBM_SETPOS 0x0601u
#define SBM_QUERYPOS 0x0602u
#define SBM_QUERYRANGE 0x0603u    // answers first (low), last (high)
#define SBM_SETTHUMBSIZE 0x0604u  // mp1 visible (low), total (high)

#define SB_LINEUP 1u
#define SB_LINELEFT 1u
#define SB_LINEDOWN 2u
#define SB_LINERIGHT 2u
#define SB_PAGEUP 3u
#define SB_PAGELEFT 3u
#define SB_PAGEDOWN 4u
#define SB_PAGERIGHT 4u
#define SB_SLIDERTRACK 5u
#define SB_SLIDERPOSITION 6u
#define SB_ENDSCROLL 7u

// ---- combo boxes -------------------------------------------------------
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
#define CBS_DROPDOWNLIST 0x0004u

#define CBM_SHOWLIST 0x0700u  // mp1 TRUE open
#define CBM_HILITE 0x0701u
#define CBM_ISLISTSHOWING 0x0702u

#define CBN_EFCHANGE 1u
#define CBN_EFSCROLL 2u
#define CBN_MEMERROR 3u
#define CBN_LBSELECT 4u
#define CBN_LBSCROLL 5u
#define CBN_SHOWLIST 6u
#define CBN_ENTER 7u

#define CBID_LIST 0x029Cu
#define CBID_EDIT 0x029Bu

// ---- menus -------------------------------------------------------------
#define MIS_TEXT 0x0001u
#define MIS_BITMAP 0x0002u
#define MIS_SEPARATOR 0x0004u
#define MIS_OWNERDRAW 0x0008u
#define MIS_SUBMENU 0x0010u
#define MIS_SYSCOMMAND 0x0020u
#define MIS_HELP 0x0040u
#define MIS_STATIC 0x0080u
#define MIS_BREAK 0x0100u
#define MIS_BREAKSEPARATOR 0x0200u
#define MIS_BUTTONSEPARATOR 0x0400u
#define MIS_FLUSHRIGHT 0x0800u  // on a menu bar: this entry and those after it sit at its right end

#define MIA_CHECKED 0x0001u
#define MIA_DISABLED 0x0002u
#define MIA_HILITED 0x0004u
#define MIA_FRAMED 0x0008u
#define MIA_NODISMISS 0x0010u

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_ERROR (-10)
#define MIT_MEMERROR (-11)

#define MM_INSERTITEM 0x0800u  // mp1 PMENUITEM, mp2 PCSZ text; answers the position
#define MM_DELETEITEM 0x0801u  // mp1 id (low), TRUE search submenus (high)
#define MM_QUERYITEM 0x0802u   // mp1 id (low), search (high); mp2 PMENUITEM
#define MM_SETITEM 0x0803u     // mp1 0 (low), search (high); mp2 PMENUITEM
#define MM_QUERYITEMCOUNT 0x0804u
#define MM_STARTMENUMODE 0x0805u
#define MM_ENDMENUMODE 0x0806u
#define MM_REMOVEITEM 0x0807u
#define MM_SELECTITEM 0x0808u
#define MM_QUERYSELITEMID 0x0809u
#define MM_QUERYITEMTEXT 0x080Au
#define MM_QUERYITEMTEXTLENGTH 0x080Bu
#define MM_SETITEMHANDLE 0x080Cu
#define MM_SETITEMTEXT 0x080Du
#define MM_ITEMPOSITIONFROMID 0x080Eu  // mp1 id (low), search (high)
#define MM_ITEMIDFROMPOSITION 0x080Fu
#define MM_QUERYITEMATTR 0x0810u  // mp1 id (low), search (high); mp2 attribute mask
#define MM_SETITEMATTR 0x0811u    // mp1 id (low), search (high); mp2 mask (low), data (high)
#define MM_ISITEMVALID 0x0812u
#define MM_QUERYITEMRECT 0x0813u

typedef struct _MENUITEM {
  SHORT iPosition;     // MIT_END to append
  USHORT afStyle;      // MIS_
  USHORT afAttribute;  // MIA_
  USHORT id;
  HWND hwndSubMenu;
  uintptr_t hItem;
} MENUITEM, *PMENUITEM;

// A menu window; lpmt, a menu template, may be null for an empty menu.
HWND WinCreateMenu(HWND hwndParent, PVOID lpmt);

// ---- the file dialog ---------------------------------------------------
#define FDS_CENTER 0x0001u
#define FDS_OPEN_DIALOG 0x0002u
#define FDS_SAVEAS_DIALOG 0x0004u
#define FDS_MULTIPLESEL 0x0008u
#define FDS_HELPBUTTON 0x0010u

#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

#define QN_MAXPATH 260

typedef struct _FILEDLG {
  ULONG cbSize;
  ULONG fl;  // FDS_
  ULONG ulUser;
  LONG lReturn;  // DID_OK or DID_CANCEL when the dialog ends, DID_ERROR when it cannot run
  LONG lSRC;     // error detail: the QNERR_ code with DID_ERROR, else 0
  PSZ pszTitle;
  PSZ pszOKButton;
  PSZ pszIDrive;
  LONG x, y;                    // position unless FDS_CENTER
  CHAR szFullFile[QN_MAXPATH];  // in: initial name or pattern; out: the chosen file
} FILEDLG, *PFILEDLG;

// Runs the modal file dialog on the calling thread, which needs a message
// queue; its queue keeps being served meanwhile (paints, timers, posted and
// sent messages), and the owner's top-level window is disabled. Answers the
// dialog window's handle (no longer valid: the dialog is gone when the
// call returns) with lReturn DID_OK (szFullFile: the chosen full name,
// "C:\dir\file") or DID_CANCEL (szFullFile unchanged); 0 on failure, with
// lReturn DID_ERROR and the error in lSRC and WinGetLastError.
//
// The dialog shows the host folder tree below QN_FILEDLG_ROOT (environment
// variable, read at each call; the current folder when unset) as drive C:,
// and never shows or answers a name outside it. szFullFile on entry: an
// optional folder ("C:\dir\" or relative to the root) and a file name or
// a pattern ("*.gif"). fl: FDS_OPEN_DIALOG (the file must exist) or
// FDS_SAVEAS_DIALOG (any name in an existing folder); FDS_CENTER centres
// it on the owner's top-level window (the desktop without one), else x, y
// place its bottom-left corner. pszTitle and pszOKButton replace the
// default title and OK text when given; pszIDrive, FDS_MULTIPLESEL and
// FDS_HELPBUTTON are ignored; the dialog is always a top-level window.
// Errors: QNERR_INVALID_PARAMETER (no record, cbSize too small),
// QNERR_INVALID_HWND, QNERR_FILEDLG_ROOT, QNERR_FILEDLG_ACTIVE (a second
// dialog from inside the first one's loop), QNERR_NO_MSG_QUEUE.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);

#ifdef __cplusplus
}
#endif
