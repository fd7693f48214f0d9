// Device input for tests, each event followed by a wait until the window
// system's queues are idle again: the window system answers pointer
// queries with the latest position, so input is given one event at a time.
// Points are screen points in the window system's orientation (origin at the
// bottom left).
#pragma once

#include "qn/qn.h"

namespace kovaw_test {

// Waits (a failed expectation when it times out) until every QN queue is idle.
void idle();

void moveTo(POINTL screen);
void press(int button = 1);
void release(int button = 1);
void click(int button = 1);
// Button 1 down at from, a move half-way, a move to `to`, button 1 up.
void drag(POINTL from, POINTL to);
void type(const char *text);
// Moves the manual clock past the double-click time, so that the next click
// starts a new count.
void pause();

// The screen point of a point of a window (in the window's coordinates).
POINTL screenOf(HWND hwnd, POINTL p);
// The screen point of a Java point of a window: counted from the window's
// top left, y growing downward.
POINTL screenOfJavaPoint(HWND hwnd, LONG x, LONG y);

}  // namespace kovaw_test
