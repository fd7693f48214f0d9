// velk.awt.image: Image (the toolkit's java.awt.Image), ImageRepresentation
// (an image at one size, the consumer of its producer's pixels, backed by a
// native image) and OffScreenImageSource (the producer of an off-screen
// image's pixels).
//
// ImageRepresentation fields, in this order (the natives read them):
// watchers, pData, src, image, tag, srcW, srcH, width, height, hints,
// availinfo, offscreen, newbits, consuming, numWaiters. Its observers are
// kept on the C++ side (watchers stays null).
//
// Fields written while natives may read them on the server thread
// (availinfo, sizes, hints) are written under the server lock.
#include "velk/awt/image/ImageRepresentation.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "java/awt/image/ImageModels.hpp"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt/oryn/OrynGraphics.hpp"

namespace velk::awt::image {
namespace {

using namespace java::awt::image;

constexpr const char *kRepSig = "(Lvelk/awt/image/Image;II)V";
constexpr const char *kDrawSig = "(Ljava/awt/Graphics;IILjava/awt/Color;Ljava/awt/image/ImageObserver;)Z";
constexpr const char *kUpdateSig = "(Ljava/awt/Image;IIIII)Z";

// Observers of each representation, keyed by the representation object. The mutex guards the whole
// map and is not recursive, so no observer may be called while it is held.
struct Watchers {
  std::mutex mu;
  std::map<HObject *, std::vector<HObject *>> byRep;
};
// Built on first use and never destroyed, so a thread still running while the process exits finds
// the mutex and the map intact.
Watchers &watchers() {
  static auto *w = new Watchers;
  return *w;
}

// Scaled representations of each image, by requested size.
struct Reps {
  std::mutex mu;
  // Keyed by the size as requested, not as resolved: (200, -1) and (200, 100) are separate entries
  // even if both end up 200 by 100. The image's base representation is not kept here but in its
  // baseRep field.
  std::map<HObject *, std::map<std::pair<int32_t, int32_t>, HObject *>> byImage;
};
Reps &reps() {
  static auto *r = new Reps;
  return *r;
}

void addWatcher(HObject *rep, HObject *observer) {
  if (observer == nullptr) return;
  Watchers &w = watchers();
  std::lock_guard lock(w.mu);
  auto &list = w.byRep[rep];
  // Listed once per representation, so drawing repeatedly with the same observer does not multiply
  // its callbacks.
  if (std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

// Tells every observer; those answering false are dropped.
void notifyWatchers(HObject *rep, int32_t flags, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The list is copied under the lock and the calls are made without it: an imageUpdate that draws
  // the image again comes back through addWatcher, which would deadlock on the same mutex.
  std::vector<HObject *> list;
  {
    Watchers &ws = watchers();
    std::lock_guard lock(ws.mu);
    list = ws.byRep[rep];
  }
  HObject *image = vm::get_ref(rep, "image");
  std::vector<HObject *> done;
  for (HObject *o : list) {
    const bool more = vm::call(o, "imageUpdate", kUpdateSig, image, flags, x, y, w, h).as_bool();
    // An exception from one observer is cleared here, so that the remaining ones are still told
    // and the producer delivering the pixels does not take it for a failure of its consumer.
    if (vm::exception_pending()) vm::clear_exception();
    if (!more) done.push_back(o);
  }
  // The finished observers are erased from the current list rather than the copy being written
  // back, which keeps those that were added while the calls ran.
  if (!done.empty()) {
    Watchers &ws = watchers();
    std::lock_guard lock(ws.mu);
    auto &l = ws.byRep[rep];
    for (HObject *o : done) l.erase(std::remove(l.begin(), l.end(), o), l.end());
  }
}

// Writes fields the server thread reads under the server lock.
template <class F>
void underServerLock(F &&f) {
  // The server lock is the toolkit object's monitor. Before there is a toolkit there is no monitor
  // to take, and f runs directly.
  if (HObject *tk = velk::awt::oryn::toolkit()) {
    vm::Synchronized lock(tk);
    f();
  } else {
    f();
  }
}

// Reading and writing availinfo happen under one hold of the lock, so bits set from two threads at
// once are both kept. Bits are only added; an image starts over by getting a new representation,
// as flush does.
void orAvailinfo(HObject *rep, int32_t bits) {
  underServerLock([&] { vm::set_int(rep, "availinfo", vm::get_int(rep, "availinfo") | bits); });
}

void setDimensions(vm::Call &c) {
  HObject *self = c.self();
  const int32_t w = c.int_arg(0), h = c.int_arg(1);
  // The sizes and the bits announcing them change under one hold of the lock, so a reader that
  // takes it never sees kWidth or kHeight with the old sizes.
  underServerLock([&] {
    vm::set_int(self, "srcW", w);
    vm::set_int(self, "srcH", h);
    int32_t width = vm::get_int(self, "width"), height = vm::get_int(self, "height");
    // A size not asked for keeps the aspect of the source.
    if (width < 0 && height < 0) {
      width = w;
      height = h;
    } else if (width < 0) {
      // For a request of (-1, 150) and a 400x300 source this gives 400 * 150 / 300 = 200. The
      // product is formed in 64 bits because two large sizes can overflow 32, and an empty source
      // gives 0 instead of a division by zero.
      width = h > 0 ? static_cast<int32_t>(static_cast<int64_t>(w) * height / h) : 0;
    } else if (height < 0) {
      height = w > 0 ? static_cast<int32_t>(static_cast<int64_t>(h) * width / w) : 0;
    }
    vm::set_int(self, "width", width);
    vm::set_int(self, "height", height);
    vm::set_int(self, "availinfo", vm::get_int(self, "availinfo") | kWidth | kHeight);
  });
  // Sent after underServerLock has returned, so that this function does not hold the server lock
  // while observers run their own code.
  notifyWatchers(self, kWidth | kHeight, 0, 0, vm::get_int(self, "width"), vm::get_int(self, "height"));
}

// Common path of both setPixels overloads; native and sig choose the byte or the int version. Only
// a reply of 1 counts as pixels stored: any other reply ends the call without setting kSomeBits or
// telling observers. An exception stays pending for the producer to see, and the feeder in
// GifImageSource drops its consumer on one.
void setPixels(vm::Call &c, const char *native, const char *sig) {
  HObject *self = c.self();
  const int32_t reply = vm::call(self, native, sig, c.int_arg(0), c.int_arg(1), c.int_arg(2), c.int_arg(3),
                                 c.ref_arg(4), c.ref_arg(5), c.int_arg(6), c.int_arg(7))
                            .as_int();
  if (vm::exception_pending() || reply != 1) return;
  orAvailinfo(self, kSomeBits);
  // The area reported to observers is the one left in newbits after the native call, not the
  // rectangle passed in.
  HObject *r = vm::get_ref(self, "newbits");
  notifyWatchers(self, kSomeBits, vm::get_int(r, "x"), vm::get_int(r, "y"), vm::get_int(r, "width"),
                 vm::get_int(r, "height"));
}

void imageComplete(vm::Call &c) {
  HObject *self = c.self();
  const int32_t status = c.int_arg(0);
  HObject *src = vm::get_ref(self, "src");
  if (status == kStaticImageDone || status == kSingleFrameDone) {
    // Runs before any completion bit is set, so observers hear of the end only after the native
    // image is finished. Errors and aborts skip it.
    const bool resend = vm::call(self, "finish", "(Z)Z", false).as_bool();
    // Returns with no bit set and the exception pending. The GifImageSource feeder reacts by
    // calling imageComplete again with kImageError, which skips finish and goes through the
    // failure path below.
    if (vm::exception_pending()) return;
    if (resend && status == kStaticImageDone && src != nullptr) {
      // Not delivered top-down: asked for once more in that order, so
      // that it is dithered. A producer that sends again ends that
      // delivery itself; one that does not leaves the image as it is,
      // complete.
      vm::call(src, "requestTopDownLeftRightResend", "(Ljava/awt/image/ImageConsumer;)V", self);
      // A producer that resends within the call above has already run a nested imageComplete on
      // this object, which set kAllBits and told the observers. Going on would report the end
      // twice. GifImageSource ignores the request, so its images carry on from here.
      if (vm::exception_pending() || (vm::get_int(self, "availinfo") & kAllBits)) return;
    }
  }
  // A status that is none of the three named ones counts as a plain abort, without kError.
  const int32_t flags = status == kStaticImageDone   ? kAllBits
                        : status == kSingleFrameDone ? kFrameBits
                        : status == kImageError      ? kError | kAbort
                                                     : kAbort;
  orAvailinfo(self, flags);
  // After a single frame the representation stays registered and consuming, because more frames
  // follow. Any other status ends the delivery; for a GifImageSource the removal is also what
  // makes its fetcher stop.
  if (status != kSingleFrameDone) {
    vm::set_bool(self, "consuming", false);
    if (src != nullptr) vm::call(src, "removeConsumer", "(Ljava/awt/image/ImageConsumer;)V", self);
  }
  notifyWatchers(self, flags, 0, 0, vm::get_int(self, "width"), vm::get_int(self, "height"));
}

// Starts the producer once, unless the image is complete or off-screen.
void startProduction(HObject *rep) {
  // A failed or aborted representation is not tried again; flush replaces it with a fresh one.
  // kFrameBits is not tested, since a running animation is already covered by consuming.
  if (vm::get_bool(rep, "offscreen") || vm::get_bool(rep, "consuming") ||
      (vm::get_int(rep, "availinfo") & (kAllBits | kError | kAbort)))
    return;
  HObject *src = vm::get_ref(rep, "src");
  if (src == nullptr) return;
  // Set before the call because a producer may deliver everything inside it, as
  // OffScreenImageSource does. imageComplete then clears the flag, and setting it afterwards would
  // leave it on for good.
  vm::set_bool(rep, "consuming", true);
  vm::call(src, "startProduction", "(Ljava/awt/image/ImageConsumer;)V", rep);
}

bool drawImage(vm::Call &c) {
  HObject *self = c.self();
  // The observer is added before production starts, or it would miss the notifications of a
  // producer that delivers within the call.
  addWatcher(self, c.ref_arg(4));
  startProduction(self);
  vm::call(self, "imageDraw", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", c.ref_arg(0), c.int_arg(1),
           c.int_arg(2), c.ref_arg(3));
  // Draws whatever has arrived so far and answers true only once kAllBits is set. An animation
  // sets only kFrameBits, so it keeps answering false.
  return (vm::get_int(self, "availinfo") & kAllBits) != 0;
}

const vm::ClassRegistration representationClass([] {
  return vm::ClassBuilder(kImageRepresentationClass)
      .extends("java/awt/image/ImageConsumer")
      .field("watchers", "Ljava/lang/Object;")
      .field("pData", "I")
      .field("src", "Ljava/awt/image/ImageProducer;")
      .field("image", "Lvelk/awt/image/Image;")
      .field("tag", "Ljava/lang/Object;")
      .field("srcW", "I")
      .field("srcH", "I")
      .field("width", "I")
      .field("height", "I")
      .field("hints", "I")
      .field("availinfo", "I")
      .field("offscreen", "Z")
      .field("newbits", "Ljava/awt/Rectangle;")
      .field("consuming", "Z")
      .field("numWaiters", "I")
      .constructor(kRepSig,
                   [](vm::Call &c) {
                     HObject *self = c.self();
                     HObject *image = c.ref_arg(0);
                     vm::set_ref(self, "image", image);
                     vm::set_ref(self, "src", vm::get_ref(image, "source"));
                     // Either size may be -1, meaning not asked for, until setDimensions works it
                     // out from the source.
                     vm::set_int(self, "width", c.int_arg(1));
                     vm::set_int(self, "height", c.int_arg(2));
                     vm::set_ref(self, "newbits", vm::construct("java/awt/Rectangle", "()V"));
                   })
      .method("setDimensions", "(II)V", setDimensions)
      .method("setProperties", "(Ljava/lang/Object;)V", [](vm::Call &) {})
      .method("setColorModel", "(Ljava/awt/image/ColorModel;)V", [](vm::Call &) {})
      .method("setHints", "(I)V",
              [](vm::Call &c) { underServerLock([&] { vm::set_int(c.self(), "hints", c.int_arg(0)); }); })
      .method("setPixels", "(IIIILjava/awt/image/ColorModel;[BII)V",
              [](vm::Call &c) { setPixels(c, "setBytePixels", "(IIIILjava/awt/image/ColorModel;[BII)I"); })
      .method("setPixels", "(IIIILjava/awt/image/ColorModel;[III)V",
              [](vm::Call &c) { setPixels(c, "setIntPixels", "(IIIILjava/awt/image/ColorModel;[III)I"); })
      .method("imageComplete", "(I)V", imageComplete)
      .method("drawImage", kDrawSig, drawImage)
      .method("check", "(Ljava/awt/image/ImageObserver;)I",
              [](vm::Call &c) {
                // Unlike prepare, this registers the observer and reports the bits without
                // starting production.
                addWatcher(c.self(), c.ref_arg(0));
                return vm::get_int(c.self(), "availinfo");
              })
      .method("prepare", "(Ljava/awt/image/ImageObserver;)Z",
              [](vm::Call &c) {
                addWatcher(c.self(), c.ref_arg(0));
                startProduction(c.self());
                // Read after startProduction, so a producer that completes within the call already
                // yields true.
                return (vm::get_int(c.self(), "availinfo") & kAllBits) != 0;
              })
      .native_method("offscreenInit", "()V")
      .native_method("setBytePixels", "(IIIILjava/awt/image/ColorModel;[BII)I")
      .native_method("setIntPixels", "(IIIILjava/awt/image/ColorModel;[III)I")
      .native_method("finish", "(Z)Z")
      .native_method("imageDraw", "(Ljava/awt/Graphics;IILjava/awt/Color;)V")
      .native_method("disposeImage", "()V");
});

const vm::ClassRegistration offScreenSourceClass([] {
  // Delivers synchronously on the calling thread: dimensions, pixels, then completion. theConsumer
  // holds the one consumer being served and is null between deliveries.
  auto produce = [](vm::Call &c) {
    HObject *self = c.self();
    HObject *ic = c.ref_arg(0);
    if (ic == nullptr) return;
    vm::set_ref(self, "theConsumer", ic);
    vm::call(ic, "setDimensions", "(II)V", vm::get_int(self, "width"), vm::get_int(self, "height"));
    if (!vm::exception_pending()) vm::call(self, "sendPixels", "()V");
    // Read again because the consumer may have removed itself during the delivery, in which case
    // it gets no imageComplete.
    HObject *still = vm::get_ref(self, "theConsumer");
    if (!vm::exception_pending() && still != nullptr)
      vm::call(still, "imageComplete", "(I)V", kStaticImageDone);
    vm::set_ref(self, "theConsumer", nullptr);
  };
  return vm::ClassBuilder(kOffScreenImageSourceClass)
      .extends("java/awt/image/ImageProducer")
      .field("width", "I")
      .field("height", "I")
      .field("baseIR", "Lvelk/awt/image/ImageRepresentation;")
      .field("theConsumer", "Ljava/awt/image/ImageConsumer;")
      .constructor("(Lvelk/awt/image/ImageRepresentation;)V",
                   [](vm::Call &c) {
                     HObject *ir = c.ref_arg(0);
                     vm::set_ref(c.self(), "baseIR", ir);
                     vm::set_int(c.self(), "width", vm::get_int(ir, "width"));
                     vm::set_int(c.self(), "height", vm::get_int(ir, "height"));
                   })
      .method("addConsumer", "(Ljava/awt/image/ImageConsumer;)V", produce)
      .method("startProduction", "(Ljava/awt/image/ImageConsumer;)V", produce)
      .method("requestTopDownLeftRightResend", "(Ljava/awt/image/ImageConsumer;)V", [](vm::Call &) {})
      .method("isConsumer", "(Ljava/awt/image/ImageConsumer;)Z",
              [](vm::Call &c) { return vm::get_ref(c.self(), "theConsumer") == c.ref_arg(0); })
      .method("removeConsumer", "(Ljava/awt/image/ImageConsumer;)V",
              [](vm::Call &c) {
                // Only the consumer being served can be removed; a call with another one leaves
                // the delivery alone.
                if (vm::get_ref(c.self(), "theConsumer") == c.ref_arg(0))
                  vm::set_ref(c.self(), "theConsumer", nullptr);
              })
      .native_method("sendPixels", "()V");
});

// The representation of img at the size asked for (-1, -1: its own).
HObject *repFor(HObject *img, int32_t w, int32_t h) {
  HObject *base = vm::get_ref(img, "baseRep");
  // An off-screen image has a single representation, whatever size is asked for. Otherwise one
  // negative size is still a scaled request: (100, -1) goes on to the lookup below.
  if ((w < 0 && h < 0) || vm::get_bool(img, "offscreen")) return base;
  // The image's own size is the image itself.
  if ((vm::get_int(base, "availinfo") & (kWidth | kHeight)) == (kWidth | kHeight) &&
      w == vm::get_int(base, "srcW") && h == vm::get_int(base, "srcH"))
    return base;
  Reps &r = reps();
  {
    std::lock_guard lock(r.mu);
    auto &m = r.byImage[img];
    if (auto it = m.find({w, h}); it != m.end()) return it->second;
  }
  // Constructed without holding the lock, since this runs VM code.
  HObject *rep = vm::construct(kImageRepresentationClass, kRepSig, img, w, h);
  if (rep == nullptr) return nullptr;
  std::lock_guard lock(r.mu);
  // Two threads may both have missed in the lookup and built a representation. emplace keeps the
  // entry that got in first, and both callers return that one.
  return r.byImage[img].emplace(std::make_pair(w, h), rep).first->second;
}

// Returns the source size, not the scaled one, or -1 while it is unknown; the observer then hears
// of it from setDimensions.
int32_t sizeOf(vm::Call &c, const char *field, int32_t bit) {
  HObject *rep = vm::get_ref(c.self(), "baseRep");
  addWatcher(rep, c.ref_arg(0));
  if ((vm::get_int(rep, "availinfo") & bit) == 0) startProduction(rep);
  // The bit is tested afresh because startProduction may have delivered the dimensions before
  // returning.
  return (vm::get_int(rep, "availinfo") & bit) ? vm::get_int(rep, field) : -1;
}

const vm::ClassRegistration javaImageClass([] {
  return vm::ClassBuilder("java/awt/Image").constructor("()V", [](vm::Call &) {});
});

const vm::ClassRegistration imageClass([] {
  return vm::ClassBuilder(kImageClass)
      .extends("java/awt/Image")
      .field("source", "Ljava/awt/image/ImageProducer;")
      .field("baseRep", "Lvelk/awt/image/ImageRepresentation;")
      .field("offscreen", "Z")
      .constructor("(Ljava/awt/image/ImageProducer;)V",
                   [](vm::Call &c) {
                     // source must be set before the representation is constructed, because that
                     // constructor copies it into src.
                     vm::set_ref(c.self(), "source", c.ref_arg(0));
                     vm::set_ref(c.self(), "baseRep",
                                 vm::construct(kImageRepresentationClass, kRepSig, c.self(), -1, -1));
                   })
      .constructor("(II)V",
                   [](vm::Call &c) {
                     HObject *self = c.self();
                     vm::set_bool(self, "offscreen", true);
                     HObject *rep =
                         vm::construct(kImageRepresentationClass, kRepSig, self, c.int_arg(0), c.int_arg(1));
                     if (rep == nullptr) return;
                     vm::set_ref(self, "baseRep", rep);
                     // Keeps startProduction from ever asking the source for pixels, as this
                     // representation is itself where they are kept.
                     vm::set_bool(rep, "offscreen", true);
                     vm::set_int(rep, "srcW", c.int_arg(0));
                     vm::set_int(rep, "srcH", c.int_arg(1));
                     vm::call(rep, "offscreenInit", "()V");
                     if (vm::exception_pending()) return;
                     vm::set_ref(self, "source",
                                 vm::construct(kOffScreenImageSourceClass,
                                               "(Lvelk/awt/image/ImageRepresentation;)V", rep));
                     // Filled in by hand: when the representation was constructed the image had no
                     // source yet, and the source in turn needs the finished representation.
                     vm::set_ref(rep, "src", vm::get_ref(self, "source"));
                   })
      .method("getWidth", "(Ljava/awt/image/ImageObserver;)I",
              [](vm::Call &c) { return sizeOf(c, "srcW", kWidth); })
      .method("getHeight", "(Ljava/awt/image/ImageObserver;)I",
              [](vm::Call &c) { return sizeOf(c, "srcH", kHeight); })
      .method("getSource", "()Ljava/awt/image/ImageProducer;",
              [](vm::Call &c) { return vm::get_ref(c.self(), "source"); })
      .method("getGraphics", "()Ljava/awt/Graphics;",
              [](vm::Call &c) -> HObject * {
                if (!vm::get_bool(c.self(), "offscreen")) {
                  vm::throw_exception("java/lang/IllegalAccessError",
                                      "getGraphics() only valid for off-screen images");
                  return nullptr;
                }
                return velk::awt::oryn::graphicsForImage(vm::get_ref(c.self(), "baseRep"));
              })
      .method("getImageRep", "(II)Lvelk/awt/image/ImageRepresentation;",
              [](vm::Call &c) { return repFor(c.self(), c.int_arg(0), c.int_arg(1)); })
      .method("flush", "()V", [](vm::Call &c) {
        HObject *self = c.self();
        // Off-screen pixels exist only in the representation, so no producer could deliver them
        // again after a dispose.
        if (vm::get_bool(self, "offscreen")) return;
        std::vector<HObject *> all{vm::get_ref(self, "baseRep")};
        {
          Reps &r = reps();
          std::lock_guard lock(r.mu);
          // The scaled representations are collected and forgotten under the lock, then disposed
          // of after it is released.
          for (auto &[size, rep] : r.byImage[self]) all.push_back(rep);
          r.byImage.erase(self);
        }
        for (HObject *rep : all) vm::call(rep, "disposeImage", "()V");
        // The new base has no availinfo bits, so the next draw, prepare or size query starts
        // production again, also after an earlier error. Observers of the old representations are
        // not carried over.
        vm::set_ref(self, "baseRep", vm::construct(kImageRepresentationClass, kRepSig, self, -1, -1));
      });
});

}  // namespace

// Nothing is read yet; production begins with the first draw, prepare or size query.
HObject *newImage(HObject *producer) {
  return vm::construct(kImageClass, "(Ljava/awt/image/ImageProducer;)V", producer);
}

HObject *newOffscreenImage(int32_t width, int32_t height) {
  HObject *img = vm::construct(kImageClass, "(II)V", width, height);
  // On failure the exception stays pending for the caller along with the null result.
  return vm::exception_pending() ? nullptr : img;
}

bool drawImage(HObject *graphics, HObject *img, int32_t x, int32_t y, int32_t width, int32_t height,
               HObject *background, HObject *observer) {
  if (img == nullptr) {
    vm::throw_exception("java/lang/NullPointerException");
    return false;
  }
  // An empty target needs no pixels and counts as complete, so no representation is made and
  // production does not start. Negative sizes pass on to getImageRep, where they mean not asked
  // for.
  if (width == 0 || height == 0) return true;
  HObject *rep =
      vm::call(img, "getImageRep", "(II)Lvelk/awt/image/ImageRepresentation;", width, height).as_ref();
  if (rep == nullptr) return false;
  return vm::call(rep, "drawImage", kDrawSig, graphics, x, y, background, observer).as_bool();
}

}  // namespace velk::awt::image
