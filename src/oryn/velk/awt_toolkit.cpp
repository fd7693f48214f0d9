// The toolkit's natives: the process check and the callback queue at init,
// the server thread's start-up and message loop, the callback thread's
// entry, and the screen measurements the toolkit asks for.
#include <cstdint>
#include <cstring>

#include "kovai/kovai.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_requests.h"
#include "velk/awt_toolkit.h"
#include "velk/libstubs.h"

namespace {

// The server queue holds this many messages; a post beyond them fails and
// is retried by the caller.
constexpr LONG kServerQueueSize = 25;
// The loop's timer lets the VM suspend the server thread five times a second.
constexpr ULONG kSuspendTimerMs = 200;

struct WindowClass {
  const char *name;
  PFNWP proc;
  ULONG style;
  ULONG windowWords;  // bytes
};

char *const kStrings[] = {awtstr1, awtstr2, awtstr3, awtstr4, awtstr5, awtstr6, awtstr7, awtstr8, awtstr9};

void notifyToolkit(HObject *self) {
  monitorEnter(self);
  monitorNotify(self);
  monitorExit(self);
}

// The message file lies two folders above the library: for
// "C:\x\lib\KOVAW_G.DLL" it is "C:\x\lib\kovah.msg".
constexpr const char kMessageFile[] = "\\lib\\kovah.msg";
constexpr ULONG kModuleNameSize = 259;

// Cuts path at its last backslash; false when it has none.
bool cutAtLastBackslash(char *path) {
  char *last = std::strrchr(path, '\\');
  if (last == nullptr) return false;
  *last = '\0';
  return true;
}

}  // namespace

extern "C" {

LONG screenWidth = 0;
LONG screenHeight = 0;
LONG screenResolution = 0;

char awtstr1[AWT_STRING_SIZE];
char awtstr2[AWT_STRING_SIZE];
char awtstr3[AWT_STRING_SIZE];
char awtstr4[AWT_STRING_SIZE];
char awtstr5[AWT_STRING_SIZE];
char awtstr6[AWT_STRING_SIZE];
char awtstr7[AWT_STRING_SIZE];
char awtstr8[AWT_STRING_SIZE];
char awtstr9[AWT_STRING_SIZE];

HPOINTER awtptr1 = NULLHANDLE;
HPOINTER awtptr2 = NULLHANDLE;

void CheckProcessType(void) {
  AWT_ENTRY_VOID(AWT_MASK_NATIVE);
  PTIB ptib = nullptr;
  PPIB ppib = nullptr;
  APIRET rc = DosGetInfoBlocks(&ptib, &ppib);
  if (rc != NO_ERROR) {
    ORYN_ERROR(rc);
    AWT_EXIT_VOID(2);
    return;
  }
  if (ppib->pib_ultype == PT_QN) {
    AWT_EXIT_VOID(3);
    return;
  }
  HMODULE hmod = NULLHANDLE;
  if (DosQueryModuleHandle("kovaw"
                           "_g"
                           ".dll",
                           &hmod) != NO_ERROR) {
    AWT_EXIT_VOID(4);
    return;
  }
  char path[kModuleNameSize + sizeof kMessageFile] = {};
  rc = DosQueryModuleName(hmod, kModuleNameSize, path);
  if (rc != NO_ERROR) {
    ORYN_ERROR(rc);
    AWT_EXIT_VOID(5);
    return;
  }
  // A name without two folders above it cannot lead to the message file.
  path[kModuleNameSize - 1] = '\0';
  if (!cutAtLastBackslash(path) || !cutAtLastBackslash(path)) {
    AWT_EXIT_VOID(6);
    return;
  }
  std::strcat(path, kMessageFile);
  char message[256];
  ULONG length = 0;
  rc = DosGetMessage(nullptr, 0, message, sizeof message, 1, path, &length);
  if (rc != NO_ERROR) {
    ORYN_ERROR(rc);
    AWT_EXIT_VOID(7);
    return;
  }
  char lineFeed[] = "\n";
  DosPutMessage(2, 1, lineFeed);
  DosPutMessage(2, length, message);
  DosPutMessage(2, 1, lineFeed);
  AWT_EXIT_VOID(1);
}

void exitRoutine(void) {
  AWT_ENTRY_VOID(AWT_MASK_NATIVE);
  if (WServer != nullptr && !WinPostQueueMsg(WServer->hmq, WM_QUIT, MPVOID, MPVOID)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

void GetScreenCharacteristics(void) {
  AWT_ENTRY_VOID(AWT_MASK_NATIVE);
  const HDC hdc = WinOpenWindowDC(HWND_DESKTOP);
  if (hdc == NULLHANDLE) QN_ERROR();
  // A failed query leaves its value as it was; one still 0 is measured
  // again at the next request.
  LONG value = 0;
  if (DevQueryCaps(hdc, CAPS_WIDTH, 1, &value))
    screenWidth = value;
  else
    QN_ERROR();
  if (DevQueryCaps(hdc, CAPS_HEIGHT, 1, &value))
    screenHeight = value;
  else
    QN_ERROR();
  // Pels per metre to dots per inch, truncated; only a value just measured
  // is converted, never one kept from before.
  if (DevQueryCaps(hdc, CAPS_HORIZONTAL_RESOLUTION, 1, &value))
    screenResolution = static_cast<LONG>(static_cast<double>(value) * 25.4 / 1000.0);
  else
    QN_ERROR();
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_MToolkit_init(HObject *self, HObject *parent) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,parent=%p", static_cast<void *>(self), static_cast<void *>(parent));
  CheckProcessType();
  CallBackThreadQ();
  // Without the queue no event could reach Java: the start-up ends here,
  // and a later init tries again.
  if (callBackQueue == NULLHANDLE) {
    AwtSignal("java/lang/InternalError", "DosCreateQueue failed");
    AWT_EXIT_VOID(2);
    return;
  }
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_MToolkit_sync(HObject *self) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p", static_cast<void *>(self));
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_MToolkit_callbackLoop(HObject *self) {
  AWT_ENTRY(AWT_MASK_CALLBACK, "self=%p", static_cast<void *>(self));
  CallBackThread();
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_MToolkit_eventLoop(HObject *self) {
  AWT_ENTRY(AWT_MASK_NATIVE, "hawt=%p", static_cast<void *>(self));
  sys_thread_t *const vmThread = sysThreadSelf();

  if (WServer == nullptr) {
    WServer = static_cast<WServerData *>(awtAlloc(sizeof(WServerData)));
    if (WServer == nullptr) {
      AwtSignal("java/lang/OutOfMemoryError", nullptr);
      AWT_EXIT_VOID(2);
      return;
    }
  }
  WServerData *const server = WServer;

  const HAB hab = CHECK_QN(WinInitialize(0), 0, "hab = WinInitialize(0)");
  server->hab = hab;
  AWT_TRACE("WinInitialize hab=%p", asPointer(hab));
  if (hab == NULLHANDLE) AwtSignal("java/lang/InternalError", "WinInitialize failed");

  const HMQ hmq = CHECK_QN(WinCreateMsgQueue(hab, kServerQueueSize), 0, "hmq = WinCreateMsgQueue(hab,25)");
  server->hmq = hmq;
  AWT_TRACE("WinCreateMsgQueue hmq=%p", asPointer(hmq));
  if (hmq == NULLHANDLE) {
    AwtSignal("java/lang/InternalError", "WinCreateMsgQueue failed, use 'kovaqn'");
    notifyToolkit(self);
  } else {
    // From here on the server lock exists.
    server->tid = currentTid();
    server->hjava = self;

    const WindowClass classes[] = {
        {"awtCdwClass", CanvasWindowProc, CS_CLIPCHILDREN, 4},
        {"awtTdwClass", ClientWindowProc, 0, 4},
        {"awtObjClass", ObjectWndProc, 0, 0},
    };
    for (const WindowClass &c : classes) {
      const BOOL ok = WinRegisterClass(hab, c.name, c.proc, c.style, c.windowWords);
      AWT_TRACE("Class '%s' register %s", c.name, ok ? "ok" : "failed");
      if (!ok) QN_ERROR();
    }

    for (ULONG i = 0; i < 9; ++i) WinLoadString(hab, hmodule, (i + 1) * 100, AWT_STRING_SIZE, kStrings[i]);
    awtptr1 = WinLoadPointer(HWND_DESKTOP, hmodule, 201);
    awtptr2 = WinLoadPointer(HWND_DESKTOP, hmodule, 202);

    server->hwndObject = WinCreateWindow(HWND_OBJECT, "awtObjClass", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                         HWND_BOTTOM, 0, nullptr, nullptr);
    AWT_TRACE("Created object window hwnd=%p", asPointer(server->hwndObject));
    if (server->hwndObject == NULLHANDLE) {
      QN_ERROR();
      AwtSignal("java/lang/InternalError", "QN initialisation failed, use 'kovaqn'");
      notifyToolkit(self);
    } else {
      sysAtexit(exitRoutine);
      notifyToolkit(self);
      const ULONG timerId = WinStartTimer(hab, NULLHANDLE, 0, kSuspendTimerMs);
      if (timerId == 0) QN_ERROR();
      AWT_TRACE("Entering QN Get/Dispatch loop...");

      // The loop never ends; the server thread ends with the process.
      for (;;) {
        QMSG qmsg{};
        WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
        if (qmsg.msg == WM_TIMER && qmsg.hwnd == NULLHANDLE && timerId != 0 &&
            SHORT1FROMMP(qmsg.mp1) == timerId) {
          if (sysThreadSuspendRequested(vmThread) != 0) sysThreadCheck(vmThread);
          continue;
        }
        if (qmsg.msg == WM_QUIT) {
          wm_quitReceived();
          continue;
        }
        const ULONG token = EnterServer();
        qmsg.msg = HandleInputEvent(qmsg.hwnd, qmsg.msg, qmsg.mp1, qmsg.mp2);
        WinDispatchMsg(hab, &qmsg);
        ExitServer(token);
      }
    }
    if (!WinDestroyMsgQueue(hmq)) QN_ERROR();
  }
  if (!WinTerminate(hab)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MToolkit_getScreenWidth(Dvelk_awt_oryn_MToolkit_getScreenWidth *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (screenWidth == 0) GetScreenCharacteristics();
  block->reply = screenWidth;
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MToolkit_getScreenHeight(Dvelk_awt_oryn_MToolkit_getScreenHeight *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (screenHeight == 0) GetScreenCharacteristics();
  block->reply = screenHeight;
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MToolkit_getScreenResolution(Dvelk_awt_oryn_MToolkit_getScreenResolution *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (screenResolution == 0) GetScreenCharacteristics();
  block->reply = screenResolution;
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MToolkit_makeColorModel(Dvelk_awt_oryn_MToolkit_makeColorModel *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  AWT_EXIT_VOID(1);
}

}  // extern "C"
