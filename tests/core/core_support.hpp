// Helpers of the library-core tests: a Java peer class that records the
// callbacks it gets, targets with and without peers, Java threads, and the
// toolkit started once per process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kovai/vm.hpp"
#include "kovaw_test/line_log.hpp"
#include "velk/awt_records.h"

namespace core_test {

inline constexpr const char *kRecordingPeer = "test/RecordingPeer";

// Every call of a RecordingPeer method, as "name(arg,arg,...)" in call order.
class CallLog : public kovaw_test::LineLog {
 public:
  std::vector<std::string> calls() const { return lines(); }
};

CallLog &callLog();

// The gate that RecordingPeer.block()V waits at: block() logs "block()",
// then waits until open() is called. Closed again by close().
void closeGate();
void openGate();

// Defines test/RecordingPeer (a velk/awt/oryn/MComponentPeer that logs the
// callbacks of the callback table) once the VM runs.
void defineTestClasses();

// A java.awt.Component whose peer is a new RecordingPeer (or none).
HObject *newTargetWithPeer();
HObject *newTargetWithoutPeer();

// A CallBackData from awtAlloc for target.
CallBackData *newCallBack(HObject *target, const char *method, const char *sig, std::vector<intptr_t> words);

// Runs body on a new Java thread and waits until it has returned.
void runOnJavaThread(const std::function<void()> &body);

// An anchor block and message queue of the calling thread, made once, with
// the window class "coreTestWindow" (one window word) registered.
HAB testThreadHab();
// A window of that class: child of parent, at (x, y) with size cx x cy.
HWND newTestWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy);

// Code on the server thread: the object window is subclassed (once) so that
// a private message runs fn there, inside the loop's dispatch with the
// server lock held. runOnServerThread waits until fn has returned;
// startOnServerThread only posts.
void runOnServerThread(std::function<void()> fn);
void startOnServerThread(std::function<void()> fn);
// While set, the hook sees every message of the object window first (on the
// server thread) and handles it when it answers true.
using ObjectHook = std::function<bool(ULONG msg, MPARAM mp1, MPARAM mp2)>;
void setObjectHook(ObjectHook hook);

// The toolkit, constructed on the first call (server and callback threads
// running); null when the start-up failed.
HObject *toolkitUp();

}  // namespace core_test
