// The small lookups every peer module makes: a handle shown as a pointer in
// traces, the component record behind a window, the record behind a peer;
// and the one way a peer reports a message to its Java target.
// One definition here keeps the modules from drifting apart.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_event.h"
#include "velk/awt_misc.h"
#include "velk/awt_records.h"
#include "velk/java_records.h"

// The server's anchor block; none before the server record exists.
inline HAB serverHab() { return WServer != nullptr ? WServer->hab : NULLHANDLE; }

// A Java object or record as traces print it.
inline void *P(const void *p) { return const_cast<void *>(p); }

// A window or presentation handle as traces print it.
inline void *asPointer(ULONG handle) { return reinterpret_cast<void *>(static_cast<uintptr_t>(handle)); }

// The component record a peer window keeps in its first window word; none
// for a null window.
inline ComponentData *recordOf(HWND hwnd) {
  return hwnd == NULLHANDLE ? nullptr : static_cast<ComponentData *>(WinQueryWindowPtr(hwnd, 0));
}

// recordOf for a window that keeps a record while it lives (a control, a
// canvas, a frame), in its procedures: a failed read of the window word is
// reported and tried once more, as the message would otherwise go without
// the peer's handling (or, for a frame, to the default procedure instead of
// its own). Null, unreported, for a window whose record or itself went.
ComponentData *liveRecordOf(HWND hwnd);

inline Classvelk_awt_oryn_MComponentPeer *peerFields(HObject *peer) {
  return unhandAs<Classvelk_awt_oryn_MComponentPeer>(peer);
}

// The component record of a peer object; none for a null peer.
inline ComponentData *recordOfPeer(HObject *peer) {
  return peer == nullptr ? nullptr : reinterpret_cast<ComponentData *>(peerFields(peer)->pData.load());
}

// Queues a callback on the component's target. Without memory for it the
// message is still processed; Java only misses the event.
inline void report(const ComponentData *cd, const char *method, const char *sig,
                   std::initializer_list<intptr_t> words) {
  if (!QueueCallBack(cd->hjava, method, sig, static_cast<ULONG>(words.size()), words.begin()))
    AwtSignal("java/lang/OutOfMemoryError", nullptr);
}
