/*
 * Gives a component its image methods. Making an image is handed to the image package, while
 * loading and its state are asked of the image's baseRep, together with the observer to be told.
 * imageUpdate is the observer's side: it turns arriving data into repaints and says whether more
 * is wanted.
 */
#include "java/awt/ComponentImages.hpp"

#include "java/awt/image/ImageModels.hpp"
#include "velk/awt/image/ImageRepresentation.hpp"

namespace java::awt {

using namespace java::awt::image;

void addComponentImageMethods(vm::ClassBuilder &component) {
  component
      .method("createImage", "(Ljava/awt/image/ImageProducer;)Ljava/awt/Image;",
              [](vm::Call &c) { return velk::awt::image::newImage(c.ref_arg(0)); })
      .method("createImage", "(II)Ljava/awt/Image;",
              [](vm::Call &c) { return velk::awt::image::newOffscreenImage(c.int_arg(0), c.int_arg(1)); })
      .method("prepareImage", "(Ljava/awt/Image;Ljava/awt/image/ImageObserver;)Z",
              [](vm::Call &c) -> bool {
                // No image counts as ready, so the caller does not wait for one; checkImage
                // answers a null image with no flags set.
                if (c.ref_arg(0) == nullptr) return true;
                HObject *rep = vm::get_ref(c.ref_arg(0), "baseRep");
                return vm::call(rep, "prepare", "(Ljava/awt/image/ImageObserver;)Z", c.ref_arg(1)).as_bool();
              })
      .method("checkImage", "(Ljava/awt/Image;Ljava/awt/image/ImageObserver;)I",
              [](vm::Call &c) -> int32_t {
                if (c.ref_arg(0) == nullptr) return 0;
                HObject *rep = vm::get_ref(c.ref_arg(0), "baseRep");
                return vm::call(rep, "check", "(Ljava/awt/image/ImageObserver;)I", c.ref_arg(1)).as_int();
              })
      // Repaints as pixels, frames and the whole image arrive; wants more
      // until the image is complete or failed.
      .method("imageUpdate", "(Ljava/awt/Image;IIIII)Z", [](vm::Call &c) {
        const int32_t flags = c.int_arg(1);
        // kFrameBits gives a repaint and true, kAllBits a repaint and false, kError alone false
        // without a repaint.
        if (flags & (kSomeBits | kFrameBits | kAllBits)) vm::call(c.self(), "repaint", "()V");
        return (flags & (kAllBits | kError | kAbort)) == 0;
      });
}

}  // namespace java::awt
