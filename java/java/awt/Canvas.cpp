// java.awt.Canvas: a component that a program draws on. Minimal: it gets
// its peer on addNotify and loses it on removeNotify; the AWT classes
// (containers, the toolkit's createCanvas) extend it.
#include "kovai/vm.hpp"

namespace {

const vm::ClassRegistration canvasClass([] {
  return vm::ClassBuilder("java/awt/Canvas")
      .extends("java/awt/Component")
      .constructor("()V", [](vm::Call &c) { c.call_super("<init>", "()V"); })
      .method("addNotify", "()V",
              [](vm::Call &c) {
                HObject *self = c.self();
                if (vm::get_ref(self, "peer") != nullptr) return;
                HObject *peer = vm::construct("velk/awt/oryn/MCanvasPeer", "(Ljava/awt/Component;)V", self);
                vm::set_ref(self, "peer", vm::exception_pending() ? nullptr : peer);
              })
      .method("removeNotify", "()V", [](vm::Call &c) {
        HObject *self = c.self();
        if (HObject *peer = vm::get_ref(self, "peer")) {
          vm::call(peer, "pDispose", "()V");
          vm::set_ref(self, "peer", nullptr);
        }
      });
});

}  // namespace
