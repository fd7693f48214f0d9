// Input event translation: QN keyboard messages become Java key callbacks
// and wait, saved, until Java hands the event back; keyboard flags and mouse
// buttons become Java modifier bits; five frame accelerators become keys
// again. Everything here runs on the server thread.
//
// The message loop and every control, label and frame subclass procedure
// pass each message through HandleInputEvent and use the message id it
// returns in place of their own.
#pragma once

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "velk/awt_records.h"

// Private message that re-delivers a saved WM_CHAR (same parameters).
// HandleInputEvent turns it back into WM_CHAR without reporting it again.
#define WM_AWTCHAR (0x1000u + 50u)

// Java modifier bits (java.awt.Event).
#define JAVA_SHIFT_MASK 1
#define JAVA_CTRL_MASK 2
#define JAVA_META_MASK 4
#define JAVA_ALT_MASK 8

// Java key codes (java.awt.Event) that differ from the character.
#define JAVA_KEY_HOME 1000
#define JAVA_KEY_END 1001
#define JAVA_KEY_PGUP 1002
#define JAVA_KEY_PGDN 1003
#define JAVA_KEY_UP 1004
#define JAVA_KEY_DOWN 1005
#define JAVA_KEY_LEFT 1006
#define JAVA_KEY_RIGHT 1007
#define JAVA_KEY_F1 1008  // F1 ... F12 are 1008 ... 1019
#define JAVA_KEY_F12 1019
#define JAVA_KEY_NEWLINE 10
#define JAVA_KEY_DELETE 127

// Java event ids of the key events, which are handed back to the peer.
#define JAVA_KEY_EVENT_FIRST 400
#define JAVA_KEY_PRESS 401
#define JAVA_KEY_RELEASE 402
#define JAVA_KEY_ACTION 403
#define JAVA_KEY_ACTION_RELEASE 404
#define JAVA_KEY_EVENT_LAST 404

// Accelerator commands that the frames put in place of five system keys
// (F1, F10, Shift+F1, Shift+F9, Shift+F10).
#define AWT_ACCEL_FIRST 0x8001u
#define AWT_ACCEL_LAST 0x8005u

// The saved copy of one keyboard message, owned by the Java event that
// carries it in `data` until the event comes back through the peer's
// handleEvent.
//
// Java gets a token for it, not its address: `data` is a Java int, and an
// int argument holds 32 bits however wide a word is, so an address would
// not survive the trip. The token also lets a value Java made up, or one
// handed back twice, be told from a live message.
typedef struct InputEventData {
  HWND hwnd;  // the window the message was meant for
  ULONG msg;  // WM_CHAR
  MPARAM mp1;
  MPARAM mp2;
  LONG token;                   // what Java holds: positive, unique among the saved messages
  struct InputEventData *next;  // the next saved message still out in Java
} InputEventData;

extern "C" {

// Per scan code, the character its last key-down produced, so that a key
// release reports the character of the press.
extern USHORT scanCodeChars[256];

// The id the caller uses in place of msg: msg itself, WM_NULL when Java
// has taken the key, WM_CHAR for a WM_AWTCHAR.
ULONG HandleInputEvent(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// TRUE when the key was reported to Java (the caller swallows it).
BOOL PreKeyDown(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL PreKeyUp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Java modifier bits for the KC_ flags of a WM_CHAR or of a mouse message
// (high word of mp2), with the middle and right buttons as Alt and Meta.
LONG getModifiers(ULONG flags);
// The QN value of a Java key code.
BYTE JavaChar2QN(LONG key);
// Delivers the saved message of a Java event (with the key Java may have
// changed) to its window, then frees it and clears the event's data. An
// event whose data is no saved message's token is left alone.
void DispatchInputEvent(HObject *event);
// The saved message of a token, null when none is out in Java under it.
InputEventData *FindInputEvent(LONG token);
// A key press breaks a sequence of clicks on a canvas.
void ResetClickCount(ComponentData *cd);

// Queues a callback of count argument words (0 to 7) on jhnd. FALSE when no
// request could be allocated; nothing is queued then.
BOOL QueueCallBack(HObject *jhnd, const char *methodName, const char *methodSig, ULONG count,
                   const intptr_t *words);

}  // extern "C"
