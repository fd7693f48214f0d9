// The toolkit of the façade: start-up, the screen, waiting until the system
// is idle, and the desktop container.
//
// The desktop's peer, a peer of the façade's own, carries a native record
// made here, zero-filled like the library's: it names a window of the façade
// that covers the screen behind every other window and paints the desktop's
// colour, so that the components in it become windows of their own placed
// in screen coordinates. Like a peer window, that window keeps the record in
// its first window word: the controls placed on the desktop subclass it and
// find their owner procedures in the record. There is one window, so one
// record for the life of the process, named by every desktop's peer.
#include <string_view>

#include "facade/internal.hpp"
#include "java/awt/AwtSupport.hpp"
#include "java/awt/Toolkit.hpp"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "qn/qn_test.h"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt_canvas.h"
#include "velk/awt_records.h"

namespace awt {
namespace detail {
namespace {

using namespace java::awt;

constexpr const char *kDesktopPeerClass = "facade/DesktopPeer";
constexpr const char *kComponentPeerClass = "velk/awt/oryn/MComponentPeer";
constexpr const char *kPeerCtorSig = "(Ljava/awt/Component;)V";

// The operations of a peer without a window of its own: nothing to show,
// move, colour or focus.
vm::ClassBuilder windowlessPeer(const char *name) {
  vm::ClassBuilder b(name);
  b.extends(kComponentPeerClass);
  for (const char *op : {"pInitialize", "pShow", "pHide", "pEnable", "pDisable", "requestFocus", "nextFocus"})
    b.method(op, kVoidSig, [](vm::Call &) {});
  for (const char *op : {"setForeground", "setBackground"})
    b.method(op, "(Ljava/awt/Color;)V", [](vm::Call &) {});
  b.method("setFont", "(Ljava/awt/Font;)V", [](vm::Call &) {})
      .method("pReshape", kReshapeSig, [](vm::Call &) {})
      // The record stays with its window.
      .method("pDispose", kVoidSig, [](vm::Call &c) { vm::set_ptr(c.self(), "pData", nullptr); })
      .method("getGraphics", "()Ljava/awt/Graphics;", [](vm::Call &) -> HObject * { return nullptr; });
  return b;
}

// ---- the desktop --------------------------------------------------------------

constexpr const char *kHostClass = "facadeDesktopHost";

MRESULT hostProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r{};
    if (HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r)) {
      GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
      WinFillRect(hps, &r, static_cast<LONG>(qn::config::current().desktopColor));
      WinEndPaint(hps);
    }
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The window behind the desktop container and its record, made once for
// the life of the process on the server thread: controls placed on the
// desktop subclass it with owner procedures that take the server lock, and
// so, like every window the library subclasses, it must be the server
// thread's. A message to the server's object window, answered by a
// procedure of ours put in front of the library's, makes it there.
constexpr ULONG kMakeHostMsg = WM_USER + 0x3F00;  // far above the library's requests
constexpr const char *kServerObjectClass = "awtObjClass";
PFNWP objectProcBefore = nullptr;

// A canvas's record, since the library takes input on the window as a
// canvas's; its target is the first desktop's.
ComponentData *makeHost(HAB hab, HObject *target) {
  if (!WinRegisterClass(hab, kHostClass, hostProc, 0, sizeof(ComponentData *))) return nullptr;
  const qn::config::DesktopConfig screen = qn::config::current();
  // Its painting must leave its children (the desktop's components) and the
  // windows above it alone.
  const HWND w =
      WinCreateWindow(HWND_DESKTOP, kHostClass, "", WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                      screen.width, screen.height, NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
  if (w == NULLHANDLE) return nullptr;
  auto *record = new CanvasData{};
  record->cd.objectType = OBJTYPE_CANVAS;
  record->cd.hwnd = w;
  record->cd.hjava = target;
  if (WinSetWindowPtr(w, QWL_USER, &record->cd)) return &record->cd;
  WinDestroyWindow(w);
  delete record;
  return nullptr;
}

MRESULT objectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kMakeHostMsg) return MRFROMP(makeHost(WinQueryAnchorBlock(hwnd), static_cast<HObject *>(mp1)));
  return objectProcBefore(hwnd, msg, mp1, mp2);
}

// The object window through which the server thread takes requests.
HWND serverObjectWindow() {
  HWND found = NULLHANDLE;
  const HENUM e = WinBeginEnumWindows(HWND_OBJECT);
  for (HWND w = WinGetNextWindow(e); w != NULLHANDLE && found == NULLHANDLE; w = WinGetNextWindow(e)) {
    char name[32] = {};
    if (WinQueryClassName(w, sizeof name, name) > 0 && std::string_view(name) == kServerObjectClass)
      found = w;
  }
  WinEndEnumWindows(e);
  return found;
}

// Null when the window could not be made.
ComponentData *desktopHost(HObject *target) {
  static ComponentData *const host = [target]() -> ComponentData * {
    const HWND server = serverObjectWindow();
    if (server == NULLHANDLE) return nullptr;
    objectProcBefore = WinSubclassWindow(server, objectProc);
    if (objectProcBefore == nullptr) return nullptr;
    return static_cast<ComponentData *>(WinSendMsg(server, kMakeHostMsg, MPFROMP(target), MPVOID));
  }();
  return host;
}

const vm::ClassRegistration desktopPeerClass([] {
  return windowlessPeer(kDesktopPeerClass)
      .constructor(kPeerCtorSig,
                   [](vm::Call &c) {
                     HObject *target = c.ref_arg(0);
                     c.call_super("<init>", kPeerCtorSig, target);
                     if (vm::exception_pending() || target == nullptr) return;
                     vm::set_ref(target, "peer", c.self());
                     vm::call(c.self(), "initialize", kVoidSig);
                   })
      .method("create", "(Lvelk/awt/oryn/MComponentPeer;)V",
              [](vm::Call &c) {
                ComponentData *host = desktopHost(vm::get_ref(c.self(), "target"));
                if (host == nullptr) {
                  vm::throw_exception("java/lang/InternalError", "no window for the desktop");
                  return;
                }
                vm::set_ptr(c.self(), "pData", host);
              })
      // Nothing of Java's is drawn on the desktop itself.
      .method("pRepaint", kReshapeSig, [](vm::Call &) {});
});

// The desktop container: as large as the screen, no layout (its windows
// are placed where the program puts them), visible from the start.
const vm::ClassRegistration desktopClass([] {
  return vm::ClassBuilder(kDesktopClass)
      .extends(kContainerClass)
      .constructor("()V", [](vm::Call &c) { c.call_super("<init>", kVoidSig); })
      .method("addNotify", kVoidSig, [](vm::Call &c) {
        HObject *self = c.self();
        if (vm::get_ref(self, "peer") == nullptr) {
          HObject *tk = defaultToolkit();
          if (tk == nullptr) return;
          const int32_t w = vm::call(tk, "getScreenWidth", "()I").as_int();
          const int32_t h = vm::call(tk, "getScreenHeight", "()I").as_int();
          vm::call(self, "reshape", kReshapeSig, 0, 0, w, h);
          vm::construct(kDesktopPeerClass, kPeerCtorSig, self);
          if (vm::exception_pending()) {
            vm::set_ref(self, "peer", nullptr);
            return;
          }
        }
        c.call_super("addNotify", kVoidSig);
      });
});

// ---- sync ----------------------------------------------------------------------

bool onCallbackThread() {
  const vm::Thread callbacks = velk::awt::oryn::callbackThread();
  const vm::Thread self = vm::Thread::current();
  return callbacks && self && callbacks.sys() == self.sys();
}

}  // namespace

Status ensure_toolkit() {
  if (defaultToolkit() != nullptr) return {};
  if (Status s = status_of_pending("the toolkit did not start"); !s) return s;
  return {false, "the toolkit did not start"};
}

}  // namespace detail

Status Toolkit::start() {
  if (!vm::running()) {
    const vm::Status started = vm::start();
    if (!started) return {false, "the VM did not start: " + started.error};
  }
  if (Status s = detail::ensure_toolkit(); !s) return s;
  return detail::serve_from_environment();
}

bool Toolkit::running() { return velk::awt::oryn::toolkit() != nullptr; }

Size Toolkit::screen_size() {
  HObject *tk = velk::awt::oryn::toolkit();
  if (tk == nullptr) return {};
  return {detail::call(tk, "getScreenWidth", "()I").as_int(),
          detail::call(tk, "getScreenHeight", "()I").as_int()};
}

bool Toolkit::sync(uint32_t timeout_ms) {
  // A handler waiting for the callback thread would wait for itself.
  if (!running() || detail::onCallbackThread()) return false;
  return qn::test::wait_system_idle(timeout_ms);
}

}  // namespace awt
