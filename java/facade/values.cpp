// Errors, colours, fonts and font metrics of the façade.
#include <map>
#include <mutex>
#include <tuple>

#include "facade/internal.hpp"
#include "velk/awt/oryn/OrynFontMetrics.hpp"

namespace awt {
namespace {

// One slot per thread, so an error noted on one thread never shows up in another thread's
// take_error. It holds a single error: a newer one overwrites an older one that nobody has taken.
thread_local std::optional<Error> lastError;

}  // namespace

std::string Error::text() const {
  std::string t = class_name;
  if (!message.empty()) t += ": " + message;
  return t;
}

std::optional<Error> take_error() {
  std::optional<Error> e = std::move(lastError);
  // Moving from an optional leaves it engaged with a moved-from value. Without this reset a second
  // call would report an error again instead of none.
  lastError.reset();
  return e;
}

namespace detail {

// Moves the VM's pending exception into lastError and clears it, so later VM calls on this thread
// start with none pending. With nothing pending it returns false and leaves an older, untaken
// error in place.
bool note_exception() {
  std::optional<vm::PendingException> e = vm::pending_exception();
  if (!e) return false;
  lastError = Error{e->class_name, e->message.value_or("")};
  vm::clear_exception();
  return true;
}

// The default Status counts as success, which is how ensure_toolkit reads it. On failure the text
// is built from the error note_exception has just stored, and that error stays there for
// take_error.
Status status_of_pending(const char *what) {
  if (!note_exception()) return {};
  return {false, std::string(what) + ": " + lastError->text()};
}

}  // namespace detail

// ---- colours ------------------------------------------------------------------

const Color Color::black{0, 0, 0};
const Color Color::white{255, 255, 255};
const Color Color::gray{128, 128, 128};
const Color Color::light_gray{192, 192, 192};
const Color Color::dark_gray{64, 64, 64};
const Color Color::red{255, 0, 0};
const Color Color::green{0, 255, 0};
const Color Color::blue{0, 0, 255};
const Color Color::yellow{255, 255, 0};
const Color Color::cyan{0, 255, 255};
const Color Color::magenta{255, 0, 255};
const Color Color::orange{255, 200, 0};
const Color Color::pink{255, 175, 175};

HObject *Color::handle() const {
  // Java objects are never collected: one per value, not one per use.
  static std::mutex mutex;
  static std::map<uint32_t, HObject *> made;
  // Held across the construction too, so two threads asking for the same new colour cannot each
  // make an object for it.
  std::lock_guard lock(mutex);
  if (auto it = made.find(rgb_); it != made.end()) return it->second;
  HObject *c = detail::construct("java/awt/Color", "(I)V", static_cast<int32_t>(rgb_));
  // A failed construction is not remembered, so the next call for this value tries again.
  if (c != nullptr) made.emplace(rgb_, c);
  return c;
}

// ---- fonts ----------------------------------------------------------------------

Font::Font(std::string_view name, FontStyle style, int size) : font_(nullptr) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, int, int>, HObject *> made;
  // Name, style and size together make the key: Dialog plain 12 and Dialog plain 13 are two Java
  // objects, while a repeated request for either gets the one already made.
  const auto key = std::make_tuple(std::string(name), static_cast<int>(style), size);
  std::lock_guard lock(mutex);
  if (auto it = made.find(key); it != made.end()) {
    font_ = it->second;
    return;
  }
  font_ = detail::construct("java/awt/Font", "(Ljava/lang/String;II)V", vm::make_string(name),
                            static_cast<int32_t>(style), static_cast<int32_t>(size));
  if (font_ != nullptr) made.emplace(key, font_);
}

// Null falls back to a plain 12-point Dialog from the constructor's cache. Other handles are
// wrapped as they are and do not enter that cache.
Font Font::from_handle(HObject *font) {
  if (font == nullptr) return Font("Dialog", FontStyle::Plain, 12);
  return Font(font);
}

std::string Font::name() const { return vm::to_std_string(vm::get_ref(font_, "name")); }
FontStyle Font::style() const { return static_cast<FontStyle>(vm::get_int(font_, "style")); }
int Font::size() const { return vm::get_int(font_, "size"); }

// The lookup runs in the initialiser, before the body, so an exception it raises is pending by the
// time note_exception collects it. When metrics_ is null, the measurements below answer 0.
FontMetrics::FontMetrics(const Font &font) : metrics_(velk::awt::oryn::fontMetricsFor(font.handle())) {
  detail::note_exception();
}

namespace {

int metric(HObject *metrics, const char *getter) {
  return metrics != nullptr ? detail::call(metrics, getter, "()I").as_int() : 0;
}

}  // namespace

int FontMetrics::ascent() const { return metric(metrics_, "getAscent"); }
int FontMetrics::descent() const { return metric(metrics_, "getDescent"); }
int FontMetrics::leading() const { return metric(metrics_, "getLeading"); }
int FontMetrics::height() const { return metric(metrics_, "getHeight"); }
int FontMetrics::max_advance() const { return metric(metrics_, "getMaxAdvance"); }

int FontMetrics::string_width(std::string_view text) const {
  if (metrics_ == nullptr) return 0;
  return detail::call(metrics_, "stringWidth", "(Ljava/lang/String;)I", vm::make_string(text)).as_int();
}

int FontMetrics::char_width(char c) const {
  if (metrics_ == nullptr) return 0;
  // Going through unsigned char stops sign extension where char is signed: the byte 0xE9 would
  // otherwise widen to 0xFFE9 instead of the Java char 0x00E9.
  return detail::call(metrics_, "charWidth", "(C)I", static_cast<uint16_t>(static_cast<unsigned char>(c)))
      .as_int();
}

}  // namespace awt
