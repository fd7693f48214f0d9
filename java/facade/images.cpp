// Images of the façade: each is the Java image of the same meaning; the
// producers are MemoryImageSource (pixels from memory) and the GIF source
// of Toolkit.getImage.
#include <vector>

#include "facade/internal.hpp"
#include "java/awt/image/ImageModels.hpp"
#include "java/awt/image/IndexColorModel.hpp"
#include "velk/awt/image/ImageRepresentation.hpp"

namespace awt {
namespace {

using detail::call;

// Draws images, creates them from GIF files, pixels in memory or as offscreen surfaces, and
// follows their loading with a Java MediaTracker. The in-memory builders copy the pixels into a
// Java array, pair it with a colour model in a memory image source and make the image from that
// source. Drawing and creation use native helpers instead of detail::call, hence the explicit
// note_exception() calls after them. Failures show up as an empty Image, and drawing without a
// graphics or an image returns false.
constexpr const char *kObserverSig = "(Ljava/awt/image/ImageObserver;)I";

HObject *observerOf(const Component *c) { return c != nullptr ? c->handle() : nullptr; }

bool draw(HObject *g, const Image &img, Rect r, HObject *background, const Component *observer) {
  if (g == nullptr || !img) return false;
  const bool done = velk::awt::image::drawImage(g, img.handle(), r.x, r.y, r.width, r.height, background,
                                                observerOf(observer));
  detail::note_exception();
  return done;
}

}  // namespace

bool Graphics::draw_image(const Image &img, int x, int y, const Component *observer) {
  // The -1 pair says that no size was given; the overloads that take a Rect pass its width and
  // height instead.
  return draw(g_, img, {x, y, -1, -1}, nullptr, observer);
}
bool Graphics::draw_image(const Image &img, int x, int y, Color background, const Component *observer) {
  return draw(g_, img, {x, y, -1, -1}, background.handle(), observer);
}
bool Graphics::draw_image(const Image &img, Rect r, const Component *observer) {
  return draw(g_, img, r, nullptr, observer);
}
bool Graphics::draw_image(const Image &img, Rect r, Color background, const Component *observer) {
  return draw(g_, img, r, background.handle(), observer);
}

Image Image::from_gif_file(const std::string &path) {
  HObject *img = velk::awt::image::imageOfGifFile(path);
  detail::note_exception();
  return Image(img);
}

Image Image::from_argb(int width, int height, std::span<const uint32_t> pixels) {
  // The sign tests come first because a negative int cast to size_t turns huge. The product is
  // formed in size_t since 70000 x 70000 is 4.9 billion, beyond a 32-bit int. Surplus pixels are
  // accepted.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return Image();
  HObject *array = vm::new_array(T_INT, static_cast<int>(pixels.size()));
  if (array == nullptr) return Image();
  // Java's int elements are signed; viewing them as uint32_t copies the bits of the packed pixels
  // unchanged.
  std::copy(pixels.begin(), pixels.end(), reinterpret_cast<uint32_t *>(vm::int_elements(array).data()));
  // The masks are red, green, blue, then alpha: pixel 0x80FF0000 is full red with alpha 0x80.
  HObject *model = java::awt::image::makeDirectColorModel(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
  // Offset 0 and a scan length of width mean rows without gaps: at width 4, pixel (1,2) is element
  // 2 * 4 + 1 = 9.
  HObject *source = java::awt::image::makeMemoryImageSource(width, height, model, array, 0, width);
  detail::note_exception();
  return source != nullptr ? Image(velk::awt::image::newImage(source)) : Image();
}

Image Image::from_indexed(int width, int height, std::span<const uint8_t> pixels,
                          std::span<const uint32_t> palette, int transparent) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return Image();
  HObject *array = vm::new_array(T_BYTE, static_cast<int>(pixels.size()));
  if (array == nullptr) return Image();
  std::copy(pixels.begin(), pixels.end(), reinterpret_cast<uint8_t *>(vm::byte_elements(array).data()));
  HObject *model = java_awt_image::makeIndexColorModel(8, palette, transparent);
  // Without a colour model no source is attempted, and the null source then leads to an empty
  // Image.
  HObject *source = model != nullptr
                        ? java::awt::image::makeMemoryImageSource(width, height, model, array, 0, width)
                        : nullptr;
  detail::note_exception();
  return source != nullptr ? Image(velk::awt::image::newImage(source)) : Image();
}

Image Image::offscreen(int width, int height) {
  HObject *img = velk::awt::image::newOffscreenImage(width, height);
  detail::note_exception();
  return Image(img);
}

int Image::width() const {
  // Java also answers -1 while a width is not yet known, so -1 means either no image or no size so
  // far. height() works alike.
  return img_ != nullptr ? call(img_, "getWidth", kObserverSig, nullptr).as_int() : -1;
}
int Image::height() const {
  return img_ != nullptr ? call(img_, "getHeight", kObserverSig, nullptr).as_int() : -1;
}

Graphics Image::graphics() const {
  // Images not flagged offscreen give an empty Graphics, on which drawing does nothing. For the
  // others the new graphics is adopted, so it is disposed with the returned wrapper.
  if (img_ == nullptr || !vm::get_bool(img_, "offscreen")) return Graphics();
  return Graphics::adopt(call(img_, "getGraphics", "()Ljava/awt/Graphics;").as_ref());
}

void Image::flush() {
  if (img_ != nullptr) call(img_, "flush", "()V");
}

MediaTracker::MediaTracker(const Component &target)
    : tracker_(detail::construct("java/awt/MediaTracker", "(Ljava/awt/Component;)V", target.handle())) {}

void MediaTracker::add(const Image &img, int id) {
  // An empty image is left out, so it neither holds up wait_for_all() nor counts as an error.
  if (tracker_ != nullptr && img) call(tracker_, "addImage", "(Ljava/awt/Image;I)V", img.handle(), id);
}

// The Java method wants the id before the size, the reverse of the parameter order here.
void MediaTracker::add(const Image &img, Size scaled, int id) {
  if (tracker_ != nullptr && img)
    call(tracker_, "addImage", "(Ljava/awt/Image;III)V", img.handle(), id, scaled.width, scaled.height);
}

// The signature's J is a 64-bit long, so the timeout is wrapped as a JLong. Widening from unsigned
// keeps 0xFFFFFFFF positive, as 4294967295. The result is also false when there is no tracker.
bool MediaTracker::wait_for_all(uint32_t timeout_ms) {
  return tracker_ != nullptr &&
         detail::call(tracker_, "waitForAll", "(J)Z", vm::JLong{static_cast<int64_t>(timeout_ms)}).as_bool();
}

bool MediaTracker::error_any() const {
  return tracker_ != nullptr && call(tracker_, "isErrorAny", "()Z").as_bool();
}

}  // namespace awt
