// velk.awt.oryn.MToolkit: starts the server thread and the callback thread
// of the native side and answers the toolkit's questions through natives.
#include "MToolkit.hpp"

#include <memory>
#include <mutex>
#include <optional>

#include "kovai/kovai.h"
#include "velk/awt/image/ImageRepresentation.hpp"

namespace velk::awt::oryn {
namespace {

std::mutex startMutex;
HObject *firstToolkit = nullptr;
vm::Thread firstServerThread;
vm::Thread firstCallbackThread;
std::once_flag callbackStarted;

// How the server thread's event loop ended, when it did: the loop returns
// only after a failed start-up, with the exception it raised.
struct LoopEnd {
  bool ended = false;
  std::optional<vm::PendingException> cause;
};

void construct(vm::Call &c) {
  HObject *self = c.self();
  vm::call(self, "init", "(Ljava/lang/Object;)V", static_cast<HObject *>(nullptr));
  if (vm::exception_pending()) return;

  vm::Thread server;
  auto end = std::make_shared<LoopEnd>();
  {
    // The loop notifies the toolkit object once it is ready (or has failed);
    // holding the monitor from before the thread starts means that
    // notification cannot come before the wait. A loop that returns (a
    // failed start-up) notifies as well, so the wait always ends.
    vm::Synchronized lock(self);
    server = vm::Thread::start("AWT-EventLoop", [self, end] {
      vm::call(self, "eventLoop", "()V");
      vm::Synchronized done(self);
      end->ended = true;
      end->cause = vm::pending_exception();
      vm::clear_exception();
      done.notify_all();
    });
    lock.wait();
    // A failed start-up raises on the server thread before it notifies, and
    // the loop then returns: wait for that return to take its cause. The
    // server thread cannot touch its exception while this thread holds the
    // monitor, and a loop that is ready raises nothing.
    if (!end->ended && exceptionOccurred(server.env()))
      while (!end->ended) lock.wait();
  }
  if (end->ended) {
    // Reported here, on the constructing thread; a later construction may
    // try again.
    if (end->cause)
      vm::throw_exception(end->cause->class_name.c_str(),
                          end->cause->message ? end->cause->message->c_str() : nullptr);
    else
      vm::throw_exception("java/lang/InternalError", "the event loop ended");
    return;
  }
  // One callback thread per process reads the one callback queue, also when
  // a toolkit is started again after a failed start.
  vm::Thread callbacks;
  std::call_once(callbackStarted, [self, &callbacks] {
    callbacks = vm::Thread::start("AWT-Callback", [self] { vm::call(self, "callbackLoop", "()V"); });
  });

  std::lock_guard guard(startMutex);
  if (firstToolkit == nullptr) {
    firstToolkit = self;
    firstServerThread = server;
  }
  if (callbacks) firstCallbackThread = callbacks;
}

const vm::ClassRegistration toolkitClass([] {
  return vm::ClassBuilder(kMToolkitClass)
      .constructor("()V", construct)
      .method("getImage", "(Ljava/lang/String;)Ljava/awt/Image;",
              [](vm::Call &c) { return velk::awt::image::imageOfGifFile(vm::to_std_string(c.ref_arg(0))); })
      // The peer of a file dialog; its constructor sets the target's peer.
      .method("createFileDialog", "(Ljava/awt/FileDialog;)Ljava/awt/peer/FileDialogPeer;",
              [](vm::Call &c) {
                return vm::construct("velk/awt/oryn/MFileDialogPeer", "(Ljava/awt/FileDialog;)V",
                                     c.ref_arg(0));
              })
      .native_method("init", "(Ljava/lang/Object;)V")
      .native_method("eventLoop", "()V")
      .native_method("callbackLoop", "()V")
      .static_native_method("makeColorModel", "()Ljava/awt/image/ColorModel;")
      .native_method("getScreenResolution", "()I")
      .native_method("getScreenWidth", "()I")
      .native_method("getScreenHeight", "()I")
      .native_method("sync", "()V");
});

}  // namespace

HObject *toolkit() {
  std::lock_guard guard(startMutex);
  return firstToolkit;
}

vm::Thread serverThread() {
  std::lock_guard guard(startMutex);
  return firstServerThread;
}

vm::Thread callbackThread() {
  std::lock_guard guard(startMutex);
  return firstCallbackThread;
}

}  // namespace velk::awt::oryn
