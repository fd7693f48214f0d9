// The toolkit's start-up and event loop: process-wide state loaded at start
// and the functions the loop calls in modules of their own.
#pragma once

#include "kovai/kovai.h"
#include "oryn/os_types.h"

extern "C" {

// The library's module handle, saved by DllMain; its resources are loaded
// through it.
extern HMODULE hmodule;

// Screen size in pels and resolution in dots per inch; 0 until measured.
extern LONG screenWidth;
extern LONG screenHeight;
extern LONG screenResolution;

// The library's string table entries 100, 200, ... 900 (100: the default
// window title), loaded by the event loop.
#define AWT_STRING_SIZE 64
extern char awtstr1[AWT_STRING_SIZE];
extern char awtstr2[AWT_STRING_SIZE];
extern char awtstr3[AWT_STRING_SIZE];
extern char awtstr4[AWT_STRING_SIZE];
extern char awtstr5[AWT_STRING_SIZE];
extern char awtstr6[AWT_STRING_SIZE];
extern char awtstr7[AWT_STRING_SIZE];
extern char awtstr8[AWT_STRING_SIZE];
extern char awtstr9[AWT_STRING_SIZE];

// Pointers 201 (cross hair) and 202 (hand) of the library's resources.
extern HPOINTER awtptr1;
extern HPOINTER awtptr2;

// Prints message 1 of the library's message file when the process is not
// a QN process.
void CheckProcessType(void);
// Measures the screen into screenWidth, screenHeight, screenResolution.
void GetScreenCharacteristics(void);
// Registered with sysAtexit: posts WM_QUIT to the server queue.
void exitRoutine(void);

// Provided by the event, frame and canvas modules. Until those exist the
// library carries stand-in definitions (weak symbols in awt_toolkit) that
// the real ones replace at link time.
ULONG HandleInputEvent(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void wm_quitReceived(void);
MRESULT CanvasWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // extern "C"
