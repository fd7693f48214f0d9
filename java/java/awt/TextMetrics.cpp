/*
 * Measures a component's text by asking its font's metrics for a character width and a line
 * height, building a default font if the component has none.
 */
#include "java/awt/TextMetrics.hpp"

#include "velk/awt/oryn/OrynFontMetrics.hpp"

namespace java::awt {

TextMetrics textMetricsOf(HObject *component) {
  HObject *font = vm::call(component, "getFont", "()Ljava/awt/Font;").as_ref();
  // A null font may also mean that getFont threw; no default is built then.
  if (font == nullptr && !vm::exception_pending())
    font = vm::construct("java/awt/Font", "(Ljava/lang/String;II)V", vm::make_string("Dialog"), 0, 12);
  if (font == nullptr || vm::exception_pending()) return {};
  HObject *metrics = velk::awt::oryn::fontMetricsFor(font);
  if (metrics == nullptr) return {};
  TextMetrics m;
  m.charWidth = vm::call(metrics, "charWidth", "(C)I", static_cast<int32_t>('0')).as_int();
  m.lineHeight = vm::call(metrics, "getHeight", "()I").as_int();
  return m;
}

}  // namespace java::awt
