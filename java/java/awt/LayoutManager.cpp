// java.awt.LayoutManager: what a container asks of its layout. The VM calls
// methods by name on the object's class, so the layouts extend this class
// where Java would implement an interface; its own answers are those of a
// layout that places nothing.
#include "java/awt/AwtSupport.hpp"

namespace {

using namespace java::awt;

const vm::ClassRegistration layoutManagerClass([] {
  return vm::ClassBuilder("java/awt/LayoutManager")
      .constructor("()V", [](vm::Call &) {})
      .method("addLayoutComponent", kAddLayoutSig, [](vm::Call &) {})
      .method("removeLayoutComponent", kRemoveLayoutSig, [](vm::Call &) {})
      .method("preferredLayoutSize", kLayoutSizeSig, [](vm::Call &) { return newDimension(0, 0); })
      .method("minimumLayoutSize", kLayoutSizeSig, [](vm::Call &) { return newDimension(0, 0); })
      .method("layoutContainer", kLayoutSig, [](vm::Call &) {});
});

}  // namespace
