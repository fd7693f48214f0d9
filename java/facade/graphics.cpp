// Graphics of the façade: every operation is the Java graphics' method of
// the same meaning; an empty Graphics does nothing.
#include <vector>

#include "facade/internal.hpp"

namespace awt {
namespace {

using detail::call;

// Forwards drawing to the Java graphics in g_ by way of detail::call, which notes a Java exception
// after the call. owned_ records whether this wrapper has to dispose the Java object: adopt() and
// both create() methods hand out owned ones, borrow() does not. With g_ null the drawing methods
// do nothing and the queries return defaults. The signature strings must match the Java method's
// parameter types, so the four-int one serves lines as well as rectangles, and the six-int one
// serves round rectangles and arcs.
constexpr const char *kRectSig = "(IIII)V";
constexpr const char *kRoundSig = "(IIIIII)V";
constexpr const char *kPolygonSig = "([I[II)V";

}  // namespace

// The wrapper's destructor leaves a borrowed object alone; disposing it stays with the lender.
Graphics Graphics::borrow(HObject *graphics) { return Graphics(graphics, Ownership::Borrowed); }
// Adopt a given Java object once: two owning wrappers would both call its dispose().
Graphics Graphics::adopt(HObject *graphics) { return Graphics(graphics, Ownership::Owned); }

// The source is emptied so that its destructor does not dispose the graphics that now belongs to
// the new wrapper.
Graphics::Graphics(Graphics &&other) noexcept : g_(other.g_), owned_(other.owned_) {
  other.g_ = nullptr;
  other.owned_ = false;
}

Graphics &Graphics::operator=(Graphics &&other) noexcept {
  if (this != &other) {
    // The old graphics is released first, or an owned one would be dropped without its Java
    // dispose(). The self test above keeps a move onto itself from disposing and then clearing the
    // object.
    dispose();
    g_ = other.g_;
    owned_ = other.owned_;
    other.g_ = nullptr;
    other.owned_ = false;
  }
  return *this;
}

Graphics::~Graphics() { dispose(); }

void Graphics::dispose() {
  if (g_ != nullptr && owned_) call(g_, "dispose", "()V");
  // Both fields are cleared even for a borrowed object, so a second dispose(), or the destructor
  // after an explicit one, finds nothing to do.
  g_ = nullptr;
  owned_ = false;
}

Graphics Graphics::create() const {
  if (g_ == nullptr) return {};
  // Java's create() returns a new graphics, so the result is owned even when this wrapper merely
  // borrows its own.
  return adopt(call(g_, "create", "()Ljava/awt/Graphics;").as_ref());
}

Graphics Graphics::create(Rect r) const {
  if (g_ == nullptr) return {};
  return adopt(call(g_, "create", "(IIII)Ljava/awt/Graphics;", r.x, r.y, r.width, r.height).as_ref());
}

void Graphics::set_color(Color c) {
  if (g_ != nullptr) call(g_, "setColor", "(Ljava/awt/Color;)V", c.handle());
}

Color Graphics::color() const {
  if (g_ == nullptr) return {};
  HObject *c = call(g_, "getColor", "()Ljava/awt/Color;").as_ref();
  // A Java int is signed: a value with the top bit set, such as 0xFFFF0000, is read as -65536. The
  // cast brings the bit pattern back for from_rgb.
  return c != nullptr ? Color::from_rgb(static_cast<uint32_t>(vm::get_int(c, "value"))) : Color{};
}

void Graphics::set_font(const Font &f) {
  if (g_ != nullptr) call(g_, "setFont", "(Ljava/awt/Font;)V", f.handle());
}

Font Graphics::font() const {
  return Font::from_handle(g_ != nullptr ? call(g_, "getFont", "()Ljava/awt/Font;").as_ref() : nullptr);
}

// Built from the font in use now; a later set_font is not reflected in metrics already handed out
// by this call.
FontMetrics Graphics::font_metrics() const { return FontMetrics(font()); }

void Graphics::set_paint_mode() {
  if (g_ != nullptr) call(g_, "setPaintMode", "()V");
}

void Graphics::set_xor_mode(Color alternate) {
  if (g_ != nullptr) call(g_, "setXORMode", "(Ljava/awt/Color;)V", alternate.handle());
}

void Graphics::translate(int dx, int dy) {
  if (g_ != nullptr) call(g_, "translate", "(II)V", dx, dy);
}

void Graphics::clip_rect(Rect r) {
  if (g_ != nullptr) call(g_, "clipRect", kRectSig, r.x, r.y, r.width, r.height);
}

Rect Graphics::clip_bounds() const {
  if (g_ == nullptr) return {};
  HObject *r = call(g_, "getClipRect", "()Ljava/awt/Rectangle;").as_ref();
  // Java gives null when no clip is set. The caller gets the same default Rect as from an empty
  // Graphics and cannot tell the two apart.
  if (r == nullptr) return {};
  return {vm::get_int(r, "x"), vm::get_int(r, "y"), vm::get_int(r, "width"), vm::get_int(r, "height")};
}

void Graphics::draw_line(int x1, int y1, int x2, int y2) {
  if (g_ != nullptr) call(g_, "drawLine", kRectSig, x1, y1, x2, y2);
}

void Graphics::draw_rect(Rect r) {
  if (g_ != nullptr) call(g_, "drawRect", kRectSig, r.x, r.y, r.width, r.height);
}

void Graphics::fill_rect(Rect r) {
  if (g_ != nullptr) call(g_, "fillRect", kRectSig, r.x, r.y, r.width, r.height);
}

void Graphics::clear_rect(Rect r) {
  if (g_ != nullptr) call(g_, "clearRect", kRectSig, r.x, r.y, r.width, r.height);
}

void Graphics::draw_round_rect(Rect r, int arc_width, int arc_height) {
  if (g_ != nullptr) call(g_, "drawRoundRect", kRoundSig, r.x, r.y, r.width, r.height, arc_width, arc_height);
}

void Graphics::fill_round_rect(Rect r, int arc_width, int arc_height) {
  if (g_ != nullptr) call(g_, "fillRoundRect", kRoundSig, r.x, r.y, r.width, r.height, arc_width, arc_height);
}

void Graphics::draw_oval(Rect r) {
  if (g_ != nullptr) call(g_, "drawOval", kRectSig, r.x, r.y, r.width, r.height);
}

void Graphics::fill_oval(Rect r) {
  if (g_ != nullptr) call(g_, "fillOval", kRectSig, r.x, r.y, r.width, r.height);
}

// The second angle is a sweep, not an end angle: start 45 with extent 90 ends at 135 degrees.
// fill_arc takes its angles the same way.
void Graphics::draw_arc(Rect r, int start_angle, int extent) {
  if (g_ != nullptr) call(g_, "drawArc", kRoundSig, r.x, r.y, r.width, r.height, start_angle, extent);
}

void Graphics::fill_arc(Rect r, int start_angle, int extent) {
  if (g_ != nullptr) call(g_, "fillArc", kRoundSig, r.x, r.y, r.width, r.height, start_angle, extent);
}

namespace {

// Java takes the coordinates as two parallel arrays: the points (1,2) and (3,4) become xs {1,3}
// and ys {2,4}.
void polygon(HObject *g, const char *method, std::span<const Point> points) {
  if (g == nullptr) return;
  std::vector<int32_t> xs, ys;
  xs.reserve(points.size());
  ys.reserve(points.size());
  for (const Point &p : points) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  HObject *xa = vm::make_int_array(xs);
  HObject *ya = vm::make_int_array(ys);
  // The arrays are not made through detail::call, so a failed allocation is noted here, and the
  // Java method is not called with a null array.
  if (xa == nullptr || ya == nullptr) {
    detail::note_exception();
    return;
  }
  call(g, method, kPolygonSig, xa, ya, static_cast<int32_t>(points.size()));
}

}  // namespace

void Graphics::draw_polygon(std::span<const Point> points) { polygon(g_, "drawPolygon", points); }
void Graphics::fill_polygon(std::span<const Point> points) { polygon(g_, "fillPolygon", points); }

void Graphics::draw_string(std::string_view text, int x, int y) {
  if (g_ != nullptr) call(g_, "drawString", "(Ljava/lang/String;II)V", vm::make_string(text), x, y);
}

int Graphics::draw_string_width(std::string_view text, int x, int y) {
  if (g_ == nullptr) return 0;
  return call(g_, "drawStringWidth", "(Ljava/lang/String;II)I", vm::make_string(text), x, y).as_int();
}

// dx and dy are distances, not a target position: a rectangle at x 10 copied with dx 5 lands at x
// 15.
void Graphics::copy_area(Rect r, int dx, int dy) {
  if (g_ != nullptr) call(g_, "copyArea", "(IIIIII)V", r.x, r.y, r.width, r.height, dx, dy);
}

}  // namespace awt
