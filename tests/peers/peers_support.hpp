// Helpers of the peer tests: the toolkit started once, a window thread that
// owns the plain parent windows a test places canvases in, Java canvases
// that log the AWT events they get, a control procedure that logs what a
// control receives, and a way to wait until the system has nothing left to
// do (QN queues idle and every callback called).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kovai/vm.hpp"
#include "kovaw_test/device_input.hpp"
#include "kovaw_test/line_log.hpp"
#include "qn/qn.h"
#include "velk/awt_canvas.h"
#include "velk/awt_records.h"

namespace peers_test {

// What the Java side and the windows report, one line each, in order:
// "<name>: mouseDown 10,20 clicks=1 mods=0", "<name>: control char=61 vk=0".
using EventLog = kovaw_test::LineLog;

EventLog &eventLog();

// The toolkit, started on first use; the manual QN clock from then on.
HObject *toolkitUp();

// Waits until the QN queues are idle and the callback queue has called
// everything queued before, a few rounds, so that the effects of callbacks
// are included.
void settle();

// Runs fn on the window thread (which pumps its queue) and waits for it.
void onWindowThread(const std::function<void()> &fn);

// A window of the window thread with window words: at the Java position
// (x, y) from the screen's top left, cx x cy, visible, owned by owner.
HWND newPlainWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy, HWND owner = NULLHANDLE);
void destroyPlainWindow(HWND hwnd);

// A Java component with a peer whose native record (allocated here, a
// CanvasData, or a frame record for objectType 1 or 17) stands for hwnd.
struct PlainComponent {
  HObject *component = nullptr;
  HObject *peer = nullptr;
  ComponentData *record = nullptr;
};
PlainComponent newPlainComponent(HWND hwnd, ULONG objectType = OBJTYPE_CANVAS);
// A record of cb bytes for a peer of another kind, at hwnd.
PlainComponent newComponentWithRecord(HWND hwnd, ULONG objectType, size_t cb);

// What a test canvas does with a key: nothing (the handler returns false
// and the key goes on), or what the function does (its result: taken).
using KeyPolicy = std::function<bool(HObject *event)>;
void setKeyPolicy(KeyPolicy policy);

// A test canvas ("test/RecordingCanvas", a java.awt.Canvas named `name`)
// with a logging peer, at Java (x, y) w x h inside parent.
struct TestCanvas {
  HObject *canvas = nullptr;
  HObject *peer = nullptr;
  HWND hwnd = NULLHANDLE;
  CanvasData *record() const;
};
TestCanvas newTestCanvas(const std::string &name, HObject *parent, int32_t x, int32_t y, int32_t w,
                         int32_t h);
void disposeTestCanvas(TestCanvas &c);

// Subclasses hwnd (on the server thread's behalf) as a control would be:
// every message passes HandleInputEvent, and the WM_CHARs the control then
// gets are logged as "<name>: control char=%x vk=%x fs=%x" (fs without
// KC_TOGGLE); WM_COMMAND,
// WM_WINDOWPOSCHANGED and WM_PRESPARAMCHANGED as "<name>: command %x",
// "<name>: poschanged", "<name>: presparam %u".
void watchAsControl(HWND hwnd, const std::string &name);

// Screen position (QN orientation) of a Java point of a window.
POINTL screenPointOf(HWND hwnd, LONG x, LONG y);

// Device input, each waiting until the QN queues are idle again: the
// window system answers pointer queries with the latest position, so input
// is given one event at a time.
using kovaw_test::click;
using kovaw_test::idle;
using kovaw_test::press;
using kovaw_test::release;
void moveTo(HWND hwnd, LONG x, LONG y);

// Makes a java.awt.Event with the given id, key and data.
HObject *newEvent(HObject *target, int32_t id, int32_t key, vm::Word data);

}  // namespace peers_test
