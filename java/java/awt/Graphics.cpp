// java.awt.Graphics: the abstract drawing context. It declares no fields, so
// that a toolkit's graphics class lays its own out from the first word;
// the drawing operations themselves are the toolkit class's.
//
// Minimal for now: the AWT classes built later extend it (draw3DRect,
// fill3DRect, drawPolygon(Polygon), drawImage, ...).
#include "kovai/vm.hpp"
#include "velk/awt/image/ImageRepresentation.hpp"

namespace {

const vm::ClassRegistration graphicsClass([] {
  return vm::ClassBuilder("java/awt/Graphics")
      .constructor("()V", [](vm::Call &) {})
      // A copy translated to (x, y) and clipped to width x height there.
      .method("create", "(IIII)Ljava/awt/Graphics;",
              [](vm::Call &c) -> HObject * {
                HObject *g = vm::call(c.self(), "create", "()Ljava/awt/Graphics;").as_ref();
                if (g == nullptr || vm::exception_pending()) return nullptr;
                vm::call(g, "translate", "(II)V", c.int_arg(0), c.int_arg(1));
                vm::call(g, "clipRect", "(IIII)V", 0, 0, c.int_arg(2), c.int_arg(3));
                return g;
              })
      // drawImage: own size or scaled, transparent pixels see-through or in
      // a background colour.
      .method("drawImage", "(Ljava/awt/Image;IILjava/awt/image/ImageObserver;)Z",
              [](vm::Call &c) {
                return velk::awt::image::drawImage(c.self(), c.ref_arg(0), c.int_arg(1), c.int_arg(2), -1, -1,
                                                   nullptr, c.ref_arg(3));
              })
      .method("drawImage", "(Ljava/awt/Image;IILjava/awt/Color;Ljava/awt/image/ImageObserver;)Z",
              [](vm::Call &c) {
                return velk::awt::image::drawImage(c.self(), c.ref_arg(0), c.int_arg(1), c.int_arg(2), -1, -1,
                                                   c.ref_arg(3), c.ref_arg(4));
              })
      .method("drawImage", "(Ljava/awt/Image;IIIILjava/awt/image/ImageObserver;)Z",
              [](vm::Call &c) {
                return velk::awt::image::drawImage(c.self(), c.ref_arg(0), c.int_arg(1), c.int_arg(2),
                                                   c.int_arg(3), c.int_arg(4), nullptr, c.ref_arg(5));
              })
      .method("drawImage", "(Ljava/awt/Image;IIIILjava/awt/Color;Ljava/awt/image/ImageObserver;)Z",
              [](vm::Call &c) {
                return velk::awt::image::drawImage(c.self(), c.ref_arg(0), c.int_arg(1), c.int_arg(2),
                                                   c.int_arg(3), c.int_arg(4), c.ref_arg(5), c.ref_arg(6));
              })
      .method("getFontMetrics", "()Ljava/awt/FontMetrics;", [](vm::Call &c) -> HObject * {
        HObject *font = vm::call(c.self(), "getFont", "()Ljava/awt/Font;").as_ref();
        return vm::call(c.self(), "getFontMetrics", "(Ljava/awt/Font;)Ljava/awt/FontMetrics;", font).as_ref();
      });
});

}  // namespace
