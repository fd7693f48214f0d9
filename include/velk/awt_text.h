// Text between Java strings and the window system for the peers (window
// titles, labels, items and text): a Java string as an allocated byte string in
// the window system's code page, and a byte string of the window system as
// a Java string.
#pragma once

#include "kovai/kovai.h"
#include "qn/qn.h"

// The text of a Java string in the server queue's code page ("" for a null
// string), allocated with awtAlloc (the caller frees it with awtFree); null
// without memory. *length receives its byte count when given.
char *qnTextOf(HObject *string, int *length = nullptr);

// A Java string of n bytes of window-system text, converted in place to
// Java's code page (text must hold n + 1 bytes, the last a NUL).
HObject *javaStringOfQnText(char *text, int n);

// WinQueryWindowText into a buffer of size bytes, NUL-terminated: the bytes
// copied. Nothing copied of a text the window has is reported as a QN
// error, and the caller goes on with the empty text.
LONG queryWindowText(HWND hwnd, LONG size, PCHAR buffer);
