/*
 * Builds the small java.awt value objects and reads them back into plain C++ structs, so that
 * layout code can do its arithmetic without touching the VM. The readers of a component's sizes
 * and insets call its Java methods and then unpack the answer, while bounds and visibility come
 * straight from fields. Null objects read as zeros or as not visible.
 */
#include "java/awt/AwtSupport.hpp"

namespace java::awt {

HObject *newDimension(int32_t width, int32_t height) {
  return vm::construct(kDimensionClass, "(II)V", width, height);
}

HObject *newInsets(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return vm::construct(kInsetsClass, "(IIII)V", top, left, bottom, right);
}

HObject *newPoint(int32_t x, int32_t y) { return vm::construct(kPointClass, "(II)V", x, y); }

HObject *newRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
  return vm::construct(kRectangleClass, "(IIII)V", x, y, width, height);
}

Size sizeOf(HObject *dimension) {
  if (dimension == nullptr) return {};
  return {vm::get_int(dimension, "width"), vm::get_int(dimension, "height")};
}

Edges edgesOf(HObject *insets) {
  if (insets == nullptr) return {};
  return {vm::get_int(insets, "top"), vm::get_int(insets, "left"), vm::get_int(insets, "bottom"),
          vm::get_int(insets, "right")};
}

// The exception is tested before the result is used, and it stays pending for the caller to deal
// with.
Size preferredSizeOf(HObject *component) {
  const vm::Value d = vm::call(component, "preferredSize", kDimensionResultSig);
  return vm::exception_pending() ? Size{} : sizeOf(d.as_ref());
}

Size minimumSizeOf(HObject *component) {
  const vm::Value d = vm::call(component, "minimumSize", kDimensionResultSig);
  return vm::exception_pending() ? Size{} : sizeOf(d.as_ref());
}

Edges insetsOf(HObject *container) {
  const vm::Value i = vm::call(container, "insets", kInsetsResultSig);
  return vm::exception_pending() ? Edges{} : edgesOf(i.as_ref());
}

Bounds boundsOf(HObject *component) {
  if (component == nullptr) return {};
  return {vm::get_int(component, "x"), vm::get_int(component, "y"), vm::get_int(component, "width"),
          vm::get_int(component, "height")};
}

// Looks at the component's own flag alone, not at its parents'. BorderLayout relies on null
// counting as hidden for its empty regions.
bool isVisible(HObject *component) { return component != nullptr && vm::get_bool(component, "visible"); }

}  // namespace java::awt
