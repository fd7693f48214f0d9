// velk.awt.oryn.OrynGraphics: java.awt.Graphics on the native graphics
// records. The fields up to imagerep are read by the natives, in this order.
#include "OrynGraphics.hpp"
#include "kovai/java_int.h"

#include "OrynFontMetrics.hpp"

namespace velk::awt::oryn {
namespace {

constexpr const char *kPeerSig = "(Lvelk/awt/oryn/MComponentPeer;)V";
constexpr const char *kGraphicsSig = "(Lvelk/awt/oryn/OrynGraphics;)V";
constexpr const char *kImageRepSig = "(Lvelk/awt/image/ImageRepresentation;)V";

// Looked up on the first call and kept: the function-local static is initialised once, even when
// threads race for it, and the lookup does not run while the static registrations of this program
// are still being set up.
const vm::Field &fieldForeground() {
  static const vm::Field f = vm::Field::find(kOrynGraphicsClass, "foreground");
  return f;
}
const vm::Field &fieldFont() {
  static const vm::Field f = vm::Field::find(kOrynGraphicsClass, "font");
  return f;
}

// A copy of self: the native side copies the clip, the PS colour and the
// font; the Java fields follow here. The copy draws in paint mode.
HObject *create(vm::Call &c) {
  HObject *self = c.self();
  // The constructor chosen by this signature runs createFromGraphics, so the native record exists
  // before any Java field is copied below.
  HObject *g = vm::construct(kOrynGraphicsClass, kGraphicsSig, self);
  if (g == nullptr || vm::exception_pending()) return nullptr;
  // The words are copied raw, which serves references and ints alike. pData is left out on
  // purpose: it holds the address of the copy's own native record, and overwriting it would make
  // both objects draw through self's record.
  for (const char *name : {"foreground", "font", "originX", "originY", "imagerep"})
    vm::set_word(g, name, vm::get_word(self, name));
  // Comes after the field copy, since it tests the copied colour; a graphics that never had a
  // colour is left in the mode the native side gave it.
  if (vm::get_ref(g, fieldForeground()) != nullptr) vm::call(g, "setPaintMode", "()V");
  return g;
}

// Null is ignored. The comparison is by object identity, so setting the same Color object again
// costs no native call, while an equal colour held in another object goes through to
// pSetForeground.
void setColor(vm::Call &c) {
  HObject *color = c.ref_arg(0);
  if (color == nullptr || color == vm::get_ref(c.self(), fieldForeground())) return;
  vm::set_ref(c.self(), fieldForeground(), color);
  vm::call(c.self(), "pSetForeground", "(Ljava/awt/Color;)V", color);
}

// Works as setColor does: null and the font object already set are skipped, and otherwise the Java
// field changes first and the native record follows through pSetFont.
void setFont(vm::Call &c) {
  HObject *font = c.ref_arg(0);
  if (font == nullptr || font == vm::get_ref(c.self(), fieldFont())) return;
  vm::set_ref(c.self(), fieldFont(), font);
  vm::call(c.self(), "pSetFont", "(Ljava/awt/Font;)V", font);
}

// The Java-visible form without arguments: it makes an empty Rectangle and lets the native
// overload of the same name fill it. A half-filled rectangle is not handed out, as a pending
// exception turns the result into null.
HObject *getClipRect(vm::Call &c) {
  HObject *clip = vm::construct("java/awt/Rectangle", "()V");
  if (clip == nullptr) return nullptr;
  vm::call(c.self(), "getClipRect", "(Ljava/awt/Rectangle;)V", clip);
  return vm::exception_pending() ? nullptr : clip;
}

const vm::ClassRegistration graphicsClass([] {
  return vm::ClassBuilder(kOrynGraphicsClass)
      .extends("java/awt/Graphics")
      .field("pData", "I")  // the native graphics record's address
      .field("foreground", "Ljava/awt/Color;")
      .field("font", "Ljava/awt/Font;")
      .field("originX", "I")
      .field("originY", "I")
      .field("imagerep", "Lvelk/awt/image/ImageRepresentation;")
      .constructor(kPeerSig,
                   [](vm::Call &c) { vm::call(c.self(), "createFromComponent", kPeerSig, c.ref_arg(0)); })
      .constructor(kImageRepSig,
                   [](vm::Call &c) {
                     // Set before the native call, so the field is already in place while
                     // imageCreate runs.
                     vm::set_ref(c.self(), "imagerep", c.ref_arg(0));
                     vm::call(c.self(), "imageCreate", kImageRepSig, c.ref_arg(0));
                   })
      .constructor(kGraphicsSig,
                   [](vm::Call &c) { vm::call(c.self(), "createFromGraphics", kGraphicsSig, c.ref_arg(0)); })
      .method("create", "()Ljava/awt/Graphics;", create)
      .method("translate", "(II)V",
              [](vm::Call &c) {
                // Java int sums: they wrap.
                vm::set_int(c.self(), "originX", jint::add(vm::get_int(c.self(), "originX"), c.int_arg(0)));
                // The translation lives in these two fields alone and no native is called here.
                // Calls add up: from (0, 0), translate(10, 5) and then translate(-3, 2) leave
                // originX at 7 and originY at 7.
                vm::set_int(c.self(), "originY", jint::add(vm::get_int(c.self(), "originY"), c.int_arg(1)));
              })
      .method("getColor", "()Ljava/awt/Color;",
              [](vm::Call &c) { return vm::get_ref(c.self(), fieldForeground()); })
      .method("setColor", "(Ljava/awt/Color;)V", setColor)
      .method("getFont", "()Ljava/awt/Font;", [](vm::Call &c) { return vm::get_ref(c.self(), fieldFont()); })
      .method("setFont", "(Ljava/awt/Font;)V", setFont)
      .method("getFontMetrics", "(Ljava/awt/Font;)Ljava/awt/FontMetrics;",
              [](vm::Call &c) { return fontMetricsFor(c.ref_arg(0)); })
      .method("getClipRect", "()Ljava/awt/Rectangle;", getClipRect)
      .native_method("createFromComponent", kPeerSig)
      .native_method("createFromGraphics", kGraphicsSig)
      .native_method("imageCreate", "(Lvelk/awt/image/ImageRepresentation;)V")
      .native_method("pSetFont", "(Ljava/awt/Font;)V")
      .native_method("pSetForeground", "(Ljava/awt/Color;)V")
      .native_method("dispose", "()V")
      .native_method("setPaintMode", "()V")
      .native_method("setXORMode", "(Ljava/awt/Color;)V")
      .native_method("getClipRect", "(Ljava/awt/Rectangle;)V")
      .native_method("clipRect", "(IIII)V")
      .native_method("clearRect", "(IIII)V")
      .native_method("fillRect", "(IIII)V")
      .native_method("drawRect", "(IIII)V")
      .native_method("drawString", "(Ljava/lang/String;II)V")
      .native_method("drawChars", "([CIIII)V")
      .native_method("drawBytes", "([BIIII)V")
      .native_method("drawStringWidth", "(Ljava/lang/String;II)I")
      .native_method("drawCharsWidth", "([CIIII)I")
      .native_method("drawBytesWidth", "([BIIII)I")
      .native_method("drawLine", "(IIII)V")
      .native_method("copyArea", "(IIIIII)V")
      .native_method("drawRoundRect", "(IIIIII)V")
      .native_method("fillRoundRect", "(IIIIII)V")
      .native_method("drawPolygon", "([I[II)V")
      .native_method("fillPolygon", "([I[II)V")
      .native_method("drawOval", "(IIII)V")
      .native_method("fillOval", "(IIII)V")
      .native_method("drawArc", "(IIIIII)V")
      .native_method("fillArc", "(IIIIII)V");
});

// The nearest component from c upwards whose field is set.
HObject *inherited(HObject *component, const char *field) {
  // The bound makes the walk end even if the parent links form a ring; at most 1000 components are
  // looked at.
  for (int depth = 0; component != nullptr && depth < 1000; ++depth) {
    // Tested before moving up, so a component's own value wins over its parents'.
    if (HObject *v = vm::get_ref(component, field)) return v;
    component = vm::get_ref(component, "parent");
  }
  return nullptr;
}

// A graphics in black and Dialog 12 on g's own PS.
HObject *withDefaults(HObject *g, HObject *color, HObject *font) {
  // Null stands for "nothing inherited" and gets the default; the same goes for the font below.
  if (color == nullptr) color = vm::construct("java/awt/Color", "(III)V", 0, 0, 0);
  if (font == nullptr)
    font = vm::construct("java/awt/Font", "(Ljava/lang/String;II)V", vm::make_string("Dialog"), 0, 12);
  // Goes through the Java setters rather than the fields, so that the field and the native record
  // change together.
  vm::call(g, "setColor", "(Ljava/awt/Color;)V", color);
  vm::call(g, "setFont", "(Ljava/awt/Font;)V", font);
  // One check covers the two objects made above and both setter calls.
  return vm::exception_pending() ? nullptr : g;
}

}  // namespace

HObject *graphicsForImage(HObject *rep) {
  HObject *g = vm::construct(kOrynGraphicsClass, kImageRepSig, rep);
  if (g == nullptr || vm::exception_pending()) return nullptr;
  return withDefaults(g, nullptr, nullptr);
}

// A null peer still reaches the constructor; if that raises nothing, the target is null, inherited
// finds nothing and the defaults apply.
HObject *graphicsForPeer(HObject *peer) {
  HObject *g = vm::construct(kOrynGraphicsClass, kPeerSig, peer);
  if (g == nullptr || vm::exception_pending()) return nullptr;
  HObject *target = peer != nullptr ? vm::get_ref(peer, "target") : nullptr;
  // Colour and font are searched separately: a button with its own font but no colour keeps that
  // font and takes the colour of its nearest parent that has one.
  return withDefaults(g, inherited(target, "foreground"), inherited(target, "font"));
}

}  // namespace velk::awt::oryn
