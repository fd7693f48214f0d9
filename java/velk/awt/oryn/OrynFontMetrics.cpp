// velk.awt.oryn.OrynFontMetrics: java.awt.FontMetrics filled by the native
// side. The fields are read and written by the natives, in this order
// (java.awt.FontMetrics declares `font` before them).
#include "OrynFontMetrics.hpp"

#include <map>
#include <mutex>

namespace velk::awt::oryn {
namespace {

std::mutex tableMutex;
std::map<HObject *, HObject *> table;  // Font -> its metrics; objects are never collected

int32_t intField(vm::Call &c, const char *name) { return vm::get_int(c.self(), name); }

const vm::ClassRegistration fontMetricsClass([] {
  vm::ClassBuilder b(kOrynFontMetricsClass);
  b.extends("java/awt/FontMetrics")
      .field("widths", "[I")
      .field("ascent", "I")
      .field("descent", "I")
      .field("leading", "I")
      .field("height", "I")
      .field("maxAscent", "I")
      .field("maxDescent", "I")
      .field("maxHeight", "I")
      .field("maxAdvance", "I")
      .constructor("(Ljava/awt/Font;)V",
                   [](vm::Call &c) {
                     vm::set_ref(c.self(), "font", c.ref_arg(0));
                     vm::call(c.self(), "init", "()V");
                   })
      .method("getWidths", "()[I", [](vm::Call &c) { return vm::get_ref(c.self(), "widths"); })
      // Characters are measured by their low byte, as charsWidth does.
      .method("charWidth", "(I)I",
              [](vm::Call &c) -> int32_t {
                const auto widths = vm::int_elements(vm::get_ref(c.self(), "widths"));
                const auto index = static_cast<size_t>(c.int_arg(0) & 0xFF);
                return index < widths.size() ? widths[index] : 0;
              })
      .method("charWidth", "(C)I",
              [](vm::Call &c) -> int32_t {
                const auto widths = vm::int_elements(vm::get_ref(c.self(), "widths"));
                const auto index = static_cast<size_t>(c.char_arg(0) & 0xFF);
                return index < widths.size() ? widths[index] : 0;
              })
      .native_method("stringWidth", "(Ljava/lang/String;)I")
      .native_method("charsWidth", "([CII)I")
      .native_method("bytesWidth", "([BII)I")
      .native_method("init", "()V")
      .static_method("getFontMetrics", "(Ljava/awt/Font;)Ljava/awt/FontMetrics;",
                     [](vm::Call &c) { return fontMetricsFor(c.ref_arg(0)); });
  for (const char *name :
       {"ascent", "descent", "leading", "height", "maxAscent", "maxDescent", "maxHeight", "maxAdvance"}) {
    std::string getter = std::string("get") + static_cast<char>(name[0] - 'a' + 'A') + (name + 1);
    b.method(getter, "()I", [name](vm::Call &c) { return intField(c, name); });
  }
  return b;
});

}  // namespace

HObject *fontMetricsFor(HObject *font) {
  if (font == nullptr) return nullptr;
  {
    std::lock_guard lock(tableMutex);
    if (auto it = table.find(font); it != table.end()) return it->second;
  }
  // Made outside the table's lock: init takes the server lock, which Java
  // code may hold while it asks for metrics. Of two made at once the first
  // stored wins.
  HObject *fm = vm::construct(kOrynFontMetricsClass, "(Ljava/awt/Font;)V", font);
  if (fm == nullptr || vm::exception_pending()) return nullptr;
  std::lock_guard lock(tableMutex);
  return table.emplace(font, fm).first->second;
}

}  // namespace velk::awt::oryn
