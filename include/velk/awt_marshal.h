// The one body of every marshalled native, instantiated per request block
// by the generated natives (awt_if_fncs.cpp), and the object window's typed
// dispatch entry of each built I-function.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kovai/kovai.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

// One marshalled request, everything between the entry and the exit trace of
// its native: the block is handed to the server thread, the caller waits,
// and the exception the server named in the block is raised here.
template <class Block>
void awtMarshal(const AwtTrace &awt_trace_, ULONG requestId, Block &block,
                void (*ifn)(std::type_identity_t<Block> *)) {
  if (WServer == nullptr || WServer->hjava == nullptr) {
    SignalError(nullptr, "java/lang/InternalError", nullptr);
    return;
  }
  HObject *const serverLock = WServer->hjava;
  monitorEnter(serverLock);
  block.exception = nullptr;

  const HEV sem = static_cast<HEV>(threadGetValue(1));
  if (sem == NULLHANDLE) {
    if (threadIsServer()) {
      // Java code run by the server thread: served at once, out of turn.
      if (ifn != nullptr) ifn(&block);
    } else {
      // No record (an OutOfMemoryError is pending) or no semaphore: this
      // thread cannot wait for an answer, so the request is not sent, and
      // the I-function never runs off the server thread.
      AWT_TRACE("No event semaphore for this thread: request not sent");
      ExecEnv *const ee = EE();
      if (ee == nullptr || !exceptionOccurred(ee)) block.exception = "java/lang/InternalError";
    }
  } else if (WServer->hwndObject == NULLHANDLE) {
    block.exception = "java/lang/InternalError";
  } else {
    monitorExit(serverLock);
    ULONG postCount = 0;
    APIRET rc = DosResetEventSem(sem, &postCount);
    if (rc != NO_ERROR) ORYN_ERROR(rc);
    if (rc != NO_ERROR && rc != ERROR_ALREADY_RESET) {
      // A semaphore still posted would end the wait before the answer.
      block.exception = "java/lang/InternalError";
    } else {
      awtAllocSwitchRequest(&block);
      while (!WinPostMsg(WServer->hwndObject, requestId, MPFROMP(&block),
                         reinterpret_cast<MPARAM>(static_cast<uintptr_t>(sem)))) {
        AWT_TRACE("WinPostMsg (Sync) failure: %s", awt_trace_.function);
        rc = DosSleep(200);
        if (rc != NO_ERROR) ORYN_ERROR(rc);
      }
      // The block is the server's until the semaphore is posted.
      while ((rc = WaitForServer(sem)) != NO_ERROR) ORYN_ERROR(rc);
    }
    monitorEnter(serverLock);
  }

  if (block.exception != nullptr) {
    AWT_TRACE("%s", block.exception);
    SignalError(nullptr, block.exception, nullptr);
  }
  monitorExit(serverLock);
}

template <class Block, void (*F)(Block *)>
void dispatchTo(void *block) {
  F(static_cast<Block *>(block));
}
