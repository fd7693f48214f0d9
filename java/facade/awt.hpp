// A small typed C++ façade over the AWT classes of the Java side, for
// writing programs without handles, signatures or field names:
//
//   #include "facade/awt.hpp"
//
//   if (auto s = awt::Toolkit::start(); !s) { std::puts(s.error.c_str()); return 1; }
//   awt::Frame frame("Hello");
//   awt::Canvas canvas;
//   canvas.on_paint([](awt::Graphics &g) {
//     g.set_color(awt::Color::red);
//     g.fill_oval({10, 10, 80, 40});
//   });
//   canvas.on_mouse_down([&](awt::Event &e) {
//     std::printf("click at %d,%d\n", e.x(), e.y());
//     return true;  // taken: the event goes no further
//   });
//   frame.add(canvas, awt::Border::Center);
//   frame.resize(320, 240);
//   if (auto s = frame.show(); !s) std::puts(s.error.c_str());
//   if (!awt::Toolkit::sync()) return 1;  // else on the screen and painted
//
// (apps/hello is a whole program of this kind.)
//
// Objects are light handles of Java objects, copied freely; the Java
// objects live as long as the process. Handlers run on the toolkit's
// callback thread, one at a time, as the classic AWT event model calls
// handleEvent, mouseDown, paint, ...: an event handler answers whether it
// took the event; one that did not lets the event go on to the component's
// default handling and then to its parent. Handlers take effect on the
// components made through this façade (Canvas, Panel, Frame).
//
// Failures of the Java side (an exception left by a call) never throw: the
// façade clears them and keeps the last one of the calling thread for
// take_error(); the operations whose failure a program must see return a
// Status.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kovai/kovai.h"

namespace awt {

// ---- values -------------------------------------------------------------

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size &, const Size &) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect &, const Rect &) = default;
};

struct Insets {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  friend bool operator==(const Insets &, const Insets &) = default;
};

// Success, or what went wrong.
struct [[nodiscard]] Status {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
};

// A Java exception that a façade call cleared.
struct Error {
  std::string class_name;  // "java/lang/UnsatisfiedLinkError"
  std::string message;     // may be empty
  std::string text() const;
};
// The last error of the calling thread since the last take_error(), cleared.
std::optional<Error> take_error();

// An sRGB colour, 0x00RRGGBB.
class Color {
 public:
  constexpr Color() = default;
  constexpr Color(uint8_t red, uint8_t green, uint8_t blue)
      : rgb_(static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue) {}
  static constexpr Color from_rgb(uint32_t rgb) {
    Color c;
    c.rgb_ = rgb & 0xFFFFFFu;
    return c;
  }
  constexpr uint32_t rgb() const { return rgb_; }
  constexpr uint8_t r() const { return static_cast<uint8_t>(rgb_ >> 16); }
  constexpr uint8_t g() const { return static_cast<uint8_t>(rgb_ >> 8); }
  constexpr uint8_t b() const { return static_cast<uint8_t>(rgb_); }
  friend constexpr bool operator==(Color, Color) = default;

  // The java.awt.Color of this value (one object per value).
  HObject *handle() const;

  static const Color black, white, gray, light_gray, dark_gray, red, green, blue, yellow, cyan, magenta,
      orange, pink;

 private:
  uint32_t rgb_ = 0;
};

enum class FontStyle : int { Plain = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

// A java.awt.Font: "Helvetica", "TimesRoman", "Courier", "Dialog",
// "Symbol" (other names show as Helvetica). One Java font per distinct
// name, style and size.
class Font {
 public:
  Font(std::string_view name, FontStyle style, int size);
  static Font from_handle(HObject *font);  // null gives Dialog 12
  std::string name() const;
  FontStyle style() const;
  int size() const;
  HObject *handle() const { return font_; }

 private:
  explicit Font(HObject *font) : font_(font) {}
  HObject *font_;
};

// The measurements of a font on the screen, in pels.
class FontMetrics {
 public:
  explicit FontMetrics(const Font &font);
  int ascent() const;
  int descent() const;
  int leading() const;
  int height() const;  // ascent + descent + leading
  int max_advance() const;
  int string_width(std::string_view text) const;  // one byte per character
  int char_width(char c) const;
  HObject *handle() const { return metrics_; }

 private:
  HObject *metrics_;
};

// ---- drawing --------------------------------------------------------------

// A graphics context of a component: coordinates are the component's
// (origin top left, y down), moved by translate(). The one a paint handler
// gets belongs to the caller; those from create() and Component::graphics()
// are this object's and are disposed with it.
class Image;
class Component;

class Graphics {
 public:
  static Graphics borrow(HObject *graphics);  // not disposed by this object
  static Graphics adopt(HObject *graphics);   // disposed by this object
  Graphics() = default;
  Graphics(Graphics &&other) noexcept;
  Graphics &operator=(Graphics &&other) noexcept;
  Graphics(const Graphics &) = delete;
  Graphics &operator=(const Graphics &) = delete;
  ~Graphics();

  explicit operator bool() const { return g_ != nullptr; }
  HObject *handle() const { return g_; }

  // A copy with the same colour, font, translation and clip; create(r)
  // also translates to r's corner and clips to its size.
  Graphics create() const;
  Graphics create(Rect r) const;
  void dispose();

  void set_color(Color c);
  Color color() const;
  void set_font(const Font &f);
  Font font() const;
  FontMetrics font_metrics() const;
  void set_paint_mode();
  // Drawing swaps pels of the current colour and of `alternate`.
  void set_xor_mode(Color alternate);
  void translate(int dx, int dy);
  // Clipping only narrows: the new clip is the old one within r.
  void clip_rect(Rect r);
  Rect clip_bounds() const;  // relative to the component, translation not applied

  void draw_line(int x1, int y1, int x2, int y2);
  void draw_rect(Rect r);  // outlines width + 1 by height + 1 pels
  void fill_rect(Rect r);
  void clear_rect(Rect r);  // in the component's background colour
  void draw_round_rect(Rect r, int arc_width, int arc_height);
  void fill_round_rect(Rect r, int arc_width, int arc_height);
  void draw_oval(Rect r);
  void fill_oval(Rect r);
  // Angles in degrees, counter-clockwise from three o'clock; extent < 0
  // goes clockwise. fill_arc draws a pie slice.
  void draw_arc(Rect r, int start_angle, int extent);
  void fill_arc(Rect r, int start_angle, int extent);
  // Through the points in order; closed only if the last is the first.
  void draw_polygon(std::span<const Point> points);
  void fill_polygon(std::span<const Point> points);  // even-odd rule
  // Text with its baseline starting at (x, y), one byte per character.
  void draw_string(std::string_view text, int x, int y);
  // The same; answers the width drawn.
  int draw_string_width(std::string_view text, int x, int y);
  void copy_area(Rect r, int dx, int dy);
  // The image at (x, y), at its own size or scaled to r; its transparent
  // pixels see-through, or in background. With an observer, the component
  // is repainted as more of the image arrives. True when the image was
  // complete.
  bool draw_image(const Image &img, int x, int y, const Component *observer = nullptr);
  bool draw_image(const Image &img, int x, int y, Color background, const Component *observer = nullptr);
  bool draw_image(const Image &img, Rect r, const Component *observer = nullptr);
  bool draw_image(const Image &img, Rect r, Color background, const Component *observer = nullptr);

 private:
  enum class Ownership { Borrowed, Owned };
  Graphics(HObject *g, Ownership ownership) : g_(g), owned_(ownership == Ownership::Owned) {}
  HObject *g_ = nullptr;
  bool owned_ = false;
};

// ---- events ---------------------------------------------------------------

// java.awt.Event ids.
enum class EventId : int {
  WindowDestroy = 201,
  WindowExpose = 202,
  WindowIconify = 203,
  WindowDeiconify = 204,
  WindowMoved = 205,
  KeyPress = 401,
  KeyRelease = 402,
  KeyAction = 403,
  KeyActionRelease = 404,
  MouseDown = 501,
  MouseUp = 502,
  MouseMove = 503,
  MouseEnter = 504,
  MouseExit = 505,
  MouseDrag = 506,
  ScrollLineUp = 601,
  ScrollLineDown = 602,
  ScrollPageUp = 603,
  ScrollPageDown = 604,
  ScrollAbsolute = 605,
  ListSelect = 701,
  ListDeselect = 702,
  Action = 1001,
  GotFocus = 1004,
  LostFocus = 1005,
};
std::string_view name_of(EventId id);  // "MOUSE_DOWN"; "" for others

// Modifier bits of Event::modifiers().
namespace modifier {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Meta = 4;  // also: the right mouse button
inline constexpr int Alt = 8;   // also: the middle mouse button
}  // namespace modifier

// Key codes of the keys without a character (KeyAction events).
namespace key {
inline constexpr int Home = 1000, End = 1001, PageUp = 1002, PageDown = 1003, Up = 1004, Down = 1005,
                     Left = 1006, Right = 1007, F1 = 1008, F12 = 1019;
inline constexpr int function(int n) { return F1 + n - 1; }  // F1 .. F12
}  // namespace key

// A java.awt.Event as a handler gets it. Changing the key of a key event
// changes what the component's control receives when the event goes on.
class Event {
 public:
  explicit Event(HObject *event) : e_(event) {}
  HObject *handle() const { return e_; }
  HObject *target() const;
  EventId id() const;
  int raw_id() const;
  int x() const;
  int y() const;
  int key() const;
  void set_key(int key);
  int modifiers() const;
  bool shift() const { return (modifiers() & modifier::Shift) != 0; }
  bool ctrl() const { return (modifiers() & modifier::Ctrl) != 0; }
  bool meta() const { return (modifiers() & modifier::Meta) != 0; }
  bool alt() const { return (modifiers() & modifier::Alt) != 0; }
  int click_count() const;
  int64_t when() const;
  // The argument: the value of an Integer (scroll events, list events),
  // else 0; the text of a String (action events of text and choices).
  int int_arg() const;
  std::string string_arg() const;
  // "MOUSE_DOWN x=10 y=20 clicks=1 mods=0", "KEY_PRESS key=97 ('a') ...".
  std::string describe() const;

 private:
  HObject *e_;
};

using EventHandler = std::function<bool(Event &)>;
using PaintHandler = std::function<void(Graphics &)>;
using ResizeHandler = std::function<void(Size)>;

// ---- components -----------------------------------------------------------

enum class Border { North, South, East, West, Center };

struct FlowLayout {
  enum class Align { Left = 0, Center = 1, Right = 2 };
  Align align = Align::Center;
  int hgap = 5;
  int vgap = 5;
};

struct BorderLayout {
  int hgap = 0;
  int vgap = 0;
};

// Equal cells, row by row; rows or cols 0 (not both): as many as needed.
struct GridLayout {
  int rows = 1;
  int cols = 0;
  int hgap = 0;
  int vgap = 0;
};

// Cursor shapes of Frame::set_cursor (java.awt.Frame's constants).
enum class Cursor : int {
  Default = 0,
  Crosshair = 1,
  Text = 2,
  Wait = 3,
  SWResize = 4,
  SEResize = 5,
  NWResize = 6,
  NEResize = 7,
  NResize = 8,
  SResize = 9,
  WResize = 10,
  EResize = 11,
  Hand = 12,
  Move = 13,
};

class Container;

// A java.awt.Component.
class Component {
 public:
  // A handle of any component (handlers then only work on the façade's).
  static Component wrap(HObject *component) { return Component(component); }
  HObject *handle() const { return obj_; }
  bool has_peer() const;

  Rect bounds() const;
  Point location() const;
  Size size() const;
  void move(int x, int y);
  void resize(int width, int height);
  void reshape(Rect r);
  bool visible() const;
  void show();
  void hide();
  bool enabled() const;
  void enable();
  void disable();
  bool showing() const;  // visible with a peer, up to a visible top-level

  void set_foreground(Color c);
  void set_background(Color c);
  void set_font(const Font &f);
  Color foreground() const;  // inherited from the parents; black when none is set
  Color background() const;  // light grey when none is set
  Font font() const;         // Dialog 12 when none is set

  Size preferred_size() const;
  Size minimum_size() const;
  // Sizes the layouts use for this component (façade components only);
  // without them a component prefers its current size.
  void set_preferred_size(Size s);
  void set_minimum_size(Size s);

  void invalidate();
  void validate();
  void repaint();
  void repaint(Rect r);
  void request_focus();
  // A graphics on the component's window; empty without a peer.
  Graphics graphics() const;
  std::optional<Container> parent() const;

  // Handlers. on_event sees every event first (handleEvent); the others
  // are the classic per-kind methods it dispatches to when on_event did not
  // take the event.
  void on_event(EventHandler h);
  void on_mouse_down(EventHandler h);
  void on_mouse_up(EventHandler h);
  void on_mouse_move(EventHandler h);
  void on_mouse_drag(EventHandler h);
  void on_mouse_enter(EventHandler h);
  void on_mouse_exit(EventHandler h);
  void on_key_down(EventHandler h);  // KEY_PRESS and KEY_ACTION
  void on_key_up(EventHandler h);    // KEY_RELEASE and KEY_ACTION_RELEASE
  void on_got_focus(EventHandler h);
  void on_lost_focus(EventHandler h);
  void on_action(EventHandler h);
  // paint draws the component; update is called for repaint() and clears
  // the component before it paints, unless an update handler is set.
  void on_paint(PaintHandler h);
  void on_update(PaintHandler h);

 protected:
  explicit Component(HObject *obj) : obj_(obj) {}
  HObject *obj_;
};

// A component to draw on.
class Canvas : public Component {
 public:
  Canvas();
};

class Container : public Component {
 public:
  static Container wrap(HObject *container) { return Container(container); }
  // Adds c at the end; with a region when the layout is a BorderLayout.
  void add(const Component &c);
  void add(const Component &c, Border region);
  void remove(const Component &c);
  int count() const;
  Component component(int index) const;
  void set_layout(const FlowLayout &layout);
  void set_layout(const BorderLayout &layout);
  void set_layout(const GridLayout &layout);
  Insets insets() const;

 protected:
  explicit Container(HObject *obj) : Component(obj) {}
  friend class Component;
};

// A plain container, laid out in a FlowLayout unless told otherwise.
class Panel : public Container {
 public:
  Panel();
};

// A top-level window with a title bar and a border, laid out in a
// BorderLayout. Its coordinates include the border and the title bar
// (insets()).
class MenuBar;

class Frame : public Container {
 public:
  explicit Frame(std::string_view title = {});
  std::string title() const;
  void set_title(std::string_view title);
  void set_resizable(bool resizable);
  bool resizable() const;
  void set_cursor(Cursor c);
  // Attaches a menu bar (null: the one attached goes); taken from another
  // frame that had it.
  void set_menu_bar(const MenuBar *bar);
  // Makes the peers, lays the frame out and shows it.
  Status show();
  // Sizes the frame to what its layout prefers and lays it out.
  Status pack();
  void dispose();
  // Called (on the callback thread) when the frame has been laid out at a
  // new size, for example after the user resized it.
  void on_resize(ResizeHandler h);
};

// A top-level window with a title bar, owned by a frame. A modal dialog
// disables its frame while it is shown; show() returns at once (modality is
// the owner disabled, nothing waits), and a program thread that must wait
// for the user's answer calls wait_hidden().
class Dialog : public Container {
 public:
  enum class Modal : bool { No = false, Yes = true };
  Dialog(const Frame &owner, std::string_view title, Modal modal);
  std::string title() const;
  void set_title(std::string_view title);
  bool modal() const;
  void set_resizable(bool resizable);
  Status show();
  Status pack();
  void dispose();
  // Blocks until the dialog is hidden (or disposed); true then, false when
  // timeout_ms passed first or when called on the toolkit's callback thread
  // (the one that runs handlers, which would then wait for itself).
  [[nodiscard]] bool wait_hidden(uint32_t timeout_ms = 60000) const;
};

// A top-level window without any decoration (insets all 0), owned by a
// frame; placed in screen coordinates.
class Window : public Container {
 public:
  explicit Window(const Frame &owner);
  Status show();
  Status pack();
  void dispose();
};

// A push button; a press is an action event (on_action) whose arg is the label.
class Button : public Component {
 public:
  explicit Button(std::string_view label = {});
  std::string label() const;
  void set_label(std::string_view label);
};

class CheckboxGroup;

// A check box, or a radio button in a CheckboxGroup (selecting one clears
// the others); a click is an action event after the state has changed.
class Checkbox : public Component {
 public:
  explicit Checkbox(std::string_view label = {}, bool state = false);
  Checkbox(std::string_view label, const CheckboxGroup &group, bool state);
  std::string label() const;
  void set_label(std::string_view label);
  bool state() const;
  void set_state(bool state);
  void set_group(const CheckboxGroup *group);  // null: no group
};

class CheckboxGroup {
 public:
  CheckboxGroup();
  HObject *handle() const { return group_; }
  // The member that is on, if any (a handle of it).
  std::optional<Component> current() const;
  void set_current(const Checkbox &box);

 private:
  HObject *group_;
};

// One line of text, aligned in its bounds.
class Label : public Component {
 public:
  enum class Align : int { Left = 0, Center = 1, Right = 2 };
  explicit Label(std::string_view text = {}, Align align = Align::Left);
  std::string text() const;
  void set_text(std::string_view text);
  Align alignment() const;
  void set_alignment(Align align);
};

// A container that stands for the whole screen: its components are
// top-level windows of their own, placed in screen coordinates (origin top
// left). For programs and tests that need windows but no frames.
class Desktop : public Container {
 public:
  Desktop();
  Status show();
};

// ---- images (images.cpp) ----------------------------------------------------

// A java.awt.Image: pixels of a producer (a GIF file, memory), made native
// when first drawn, or an off-screen image drawn into through graphics().
class Image {
 public:
  Image() = default;
  static Image wrap(HObject *image) { return Image(image); }
  // Toolkit.getImage: a GIF file, decoded on a thread of its own when first
  // asked for; an animated GIF shows its frames in turn.
  static Image from_gif_file(const std::string &path);
  // Pixels 0xAARRGGBB, rows top to bottom (alpha below 128: transparent).
  static Image from_argb(int width, int height, std::span<const uint32_t> pixels);
  // Palette indices with their colours 0x00RRGGBB and a transparent index
  // (-1 for none).
  static Image from_indexed(int width, int height, std::span<const uint8_t> pixels,
                            std::span<const uint32_t> palette, int transparent = -1);
  // Component.createImage(width, height): an off-screen image in the
  // system window colour; empty (with the error noted) for a size <= 0 or
  // beyond what one image may hold.
  static Image offscreen(int width, int height);
  explicit operator bool() const { return img_ != nullptr; }
  HObject *handle() const { return img_; }
  int width() const;   // -1 while not known
  int height() const;  // -1 while not known
  // A graphics drawing into an off-screen image; empty for other images.
  Graphics graphics() const;
  // Releases the native images; the pixels are asked for again when next drawn.
  void flush();

 private:
  explicit Image(HObject *img) : img_(img) {}
  HObject *img_ = nullptr;
};

// java.awt.MediaTracker: waits until images are loaded.
class MediaTracker {
 public:
  explicit MediaTracker(const Component &target);
  void add(const Image &img, int id = 0);
  // The image as drawn scaled to that size.
  void add(const Image &img, Size scaled, int id = 0);
  // Starts loading whatever is not loaded and waits; false when the time
  // ran out first.
  [[nodiscard]] bool wait_for_all(uint32_t timeout_ms = 30000);
  bool error_any() const;

 private:
  HObject *tracker_;
};

// ---- the toolkit --------------------------------------------------------------

class Toolkit {
 public:
  // Starts the VM (with the library KOVAW_G) unless it runs, and the
  // toolkit's server and callback threads.
  static Status start();
  static bool running();
  static Size screen_size();
  // Waits until the window system has nothing left to do and every
  // callback it issued has been called, also those that callbacks caused.
  // False when that did not happen within the time.
  [[nodiscard]] static bool sync(uint32_t timeout_ms = 10000);

  // Serves the desktop live to a browser (qn/qn_live_view.h) at
  // http://127.0.0.1:PORT/ (port 0: a free one), prints one line
  // "serving http://127.0.0.1:PORT/?token=TOKEN" on standard output and
  // returns once the page's quit button was pressed, when quitting is
  // Allowed; otherwise the program runs until it is stopped. Also started
  // by start() when QN_SERVE is set ("PORT" or "ADDRESS:PORT"); a program
  // served so keeps running at its end until it is stopped.
  enum class Quit { Refused, Allowed };
  static Status serve(uint16_t port = 0, Quit quit = Quit::Refused);
};

}  // namespace awt

#include "facade/awt_file_dialog.hpp"
#include "facade/awt_menus.hpp"
#include "facade/awt_text_lists.hpp"
