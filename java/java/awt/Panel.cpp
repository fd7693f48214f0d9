// java.awt.Panel: a plain container in its own window (a canvas window of
// the native side), laid out in a FlowLayout unless told otherwise.
#include "java/awt/AwtSupport.hpp"
#include "java/awt/Toolkit.hpp"

namespace {

using namespace java::awt;

const vm::ClassRegistration panelClass([] {
  return vm::ClassBuilder("java/awt/Panel")
      .extends(kContainerClass)
      .constructor("()V",
                   [](vm::Call &c) {
                     c.call_super("<init>", kVoidSig);
                     HObject *layout = vm::construct("java/awt/FlowLayout", "()V");
                     if (layout != nullptr)
                       vm::call(c.self(), "setLayout", "(Ljava/awt/LayoutManager;)V", layout);
                   })
      .method("addNotify", kVoidSig, [](vm::Call &c) {
        HObject *self = c.self();
        if (vm::get_ref(self, "peer") == nullptr) {
          if (defaultToolkit() == nullptr) return;
          // The peer's constructor sets this panel's peer field.
          vm::construct("velk/awt/oryn/MCanvasPeer", "(Ljava/awt/Component;)V", self);
          if (vm::exception_pending()) {
            vm::set_ref(self, "peer", nullptr);
            return;
          }
        }
        c.call_super("addNotify", kVoidSig);
      });
});

}  // namespace
