/*
 * Makes its own test pictures and shows them in a window that exercises image drawing. showImages
 * writes a still and an animated GIF through GifWriter, loads them back, adds a computed
 * photograph and two off-screen images, and waits for loading before it shows the frame. From then
 * on paintImages redraws the scene from the shared Images object at every paint. Problems are
 * collected as notes and returned; an empty list means none were met.
 */
#include "images.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "facade/awt.hpp"

namespace demo {
namespace {

constexpr awt::Rect kWindow{540, 380, 470, 370};
constexpr awt::Color kBackdrop{40, 120, 120};

// A GIF file of 8-bit frames, written without compression: a clear code
// before every 254 pixels keeps the codes 9 bits wide.
class GifWriter {
 public:
  // Writes the header and the colour table. The flag byte promises 256 entries, so a shorter
  // palette is filled up with black; otherwise a reader would take frame data for colours.
  GifWriter(int w, int h, const std::vector<uint32_t> &palette) : w_(w), h_(h) {
    put("GIF89a");
    word(w);
    word(h);
    out_.push_back(0xF7);  // global table of 256 entries
    out_.push_back(0);
    out_.push_back(0);
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
      out_.insert(out_.end(),
                  {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
  }
  // Belongs between the constructor and the first frame, as the block applies to the whole file.
  // The zero loop count means repeat without end.
  void loopForever() {
    out_.insert(out_.end(), {0x21, 0xFF, 11});
    put("NETSCAPE2.0");
    out_.insert(out_.end(), {3, 1, 0, 0, 0});
  }
  // One frame of the whole screen; delay in 1/100 s; transparent -1 for none.
  void frame(const std::vector<uint8_t> &pixels, int delay, int transparent) {
    out_.insert(out_.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(transparent >= 0 ? 1 : 0)});
    word(delay);
    out_.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
    out_.push_back(0);
    out_.push_back(0x2C);
    word(0);
    word(0);
    word(w_);
    word(h_);
    out_.push_back(0);
    out_.push_back(8);  // minimum code size
    Bits bits;
    // After a clear code the reader's table grows by one entry per code from the second on. With
    // 254 pixels it gets from 258 to 510 at most, below the 512 at which codes would become 10
    // bits wide.
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (i % 254 == 0) bits.code(256);
      bits.code(pixels[i]);
    }
    bits.code(257);
    const std::vector<uint8_t> data = bits.finish();
    // Image data goes in blocks of at most 255 bytes, each led by its length, and a zero length
    // ends them. The 1600 pixels of a 40 x 40 frame need 7 clear codes and an end code: 1608 codes
    // of 9 bits, or 1809 bytes, in seven full blocks and one of 24.
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      out_.push_back(static_cast<uint8_t>(n));
      out_.insert(out_.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                  data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out_.push_back(0);
  }
  // Appends the closing byte to the buffer itself, so it has to come after the last frame and be
  // called once. A path that cannot be opened gives false.
  bool write(const std::filesystem::path &path) {
    out_.push_back(0x3B);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(out_.data()), static_cast<std::streamsize>(out_.size()));
    return static_cast<bool>(f);
  }

 private:
  struct Bits {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int n = 0;
    // Packs codes lowest bit first and keeps fewer than 8 bits waiting between calls. Code 256
    // followed by code 1 gives the bytes 0x00 and 0x03, with two zero bits left for the next code.
    void code(uint32_t c) {
      acc |= c << n;
      n += 9;
      while (n >= 8) {
        bytes.push_back(static_cast<uint8_t>(acc));
        acc >>= 8;
        n -= 8;
      }
    }
    std::vector<uint8_t> finish() {
      // The last partial byte is filled up with zero bits.
      if (n > 0) bytes.push_back(static_cast<uint8_t>(acc));
      return bytes;
    }
  };
  void put(const char *s) {
    for (; *s; ++s) out_.push_back(static_cast<uint8_t>(*s));
  }
  // GIF numbers are 16 bits, low byte first: 300 becomes 0x2C, 0x01.
  void word(int v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
  }
  int w_, h_;
  std::vector<uint8_t> out_;
};

// A star of 40 x 40 pels in yellow with a red rim; index 0 is transparent.
std::vector<uint8_t> star(int size) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size, 0);
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double a = std::atan2(y - c, x - c), r = std::hypot(x - c, y - c);
      // The cosine makes five points. For size 40, c is 19.5 and the edge swings between 3.95 in
      // the notches and 21.5 at the tips; the outer 3 pels become the rim.
      const double edge = c * (0.55 + 0.45 * std::cos(5 * a)) + 2;
      if (r < edge - 3)
        px[static_cast<size_t>(y) * size + x] = 1;
      else if (r < edge)
        px[static_cast<size_t>(y) * size + x] = 2;
    }
  return px;
}

// A ball at one of four places: the frames of the animation.
std::vector<uint8_t> ballFrame(int size, int k) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size, 3);
  // The ball circles the centre by quarter turns: right, bottom, left, top, since y grows
  // downwards. Each frame uses its own colour index, 4 to 7, over background 3, so the palette
  // needs at least eight entries.
  const double cx = size / 2.0 + (size / 3.0) * std::cos(k * M_PI / 2),
               cy = size / 2.0 + (size / 3.0) * std::sin(k * M_PI / 2);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (std::hypot(x - cx, y - cy) < size / 7.0)
        px[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(4 + k);
  return px;
}

// Smooth colours all over: on an 8-bit screen the dithering shows.
std::vector<uint32_t> photograph(int w, int h) {
  std::vector<uint32_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Divides by w - 1 and h - 1 to reach the full 255 at the far edges, so both sizes must be
      // at least 2.
      const uint32_t r = static_cast<uint32_t>(255 * x / (w - 1)),
                     g = static_cast<uint32_t>(255 * y / (h - 1));
      // Stays between 1 and 255, so it cannot spill into the green bits.
      const uint32_t b = static_cast<uint32_t>(128 + 127 * std::sin((x + y) / 12.0));
      px.push_back(0xFF000000u | r << 16 | g << 8 | b);
    }
  return px;
}

struct Images {
  awt::Image star, animation, photo, offscreen, buffer;
  int frame = 0;
};

void paintImages(awt::Graphics &g, Images &im, const awt::Component &c) {
  const awt::Font label("Helvetica", awt::FontStyle::Plain, 11);
  g.set_font(label);
  auto caption = [&](const char *text, int x, int y) {
    g.set_color(awt::Color(255, 255, 255));
    g.draw_string(text, x, y);
  };
  g.draw_image(im.star, 14, 14, &c);
  caption("transparent GIF", 8, 72);
  g.draw_image(im.animation, 130, 14, &c);
  caption("animated GIF", 124, 72);
  g.draw_image(im.star, {236, 6, 80, 80}, &c);
  caption("scaled 2x", 246, 100);
  g.draw_image(im.star, {340, 14, 40, 40}, awt::Color(255, 255, 255), &c);
  caption("on white", 336, 72);
  g.draw_image(im.photo, 14, 120, &c);
  caption("photograph (dithered at 8 bits)", 14, 236);
  // The off-screen image, and once more in XOR mode with white overlapping
  // it: every pel becomes backdrop xor image xor white.
  g.draw_image(im.offscreen, 240, 124);
  g.set_xor_mode(awt::Color(255, 255, 255));
  g.draw_image(im.offscreen, 290, 154);
  g.set_paint_mode();
  caption("off-screen image, XOR", 240, 236);
  // Double buffering: the scene is drawn off the screen, then copied.
  {
    // The buffer is filled completely at every paint, so nothing of the previous scene shows
    // through.
    awt::Graphics off = im.buffer.graphics();
    off.set_color(awt::Color(250, 240, 200));
    off.fill_rect({0, 0, 200, 60});
    for (int i = 0; i < 8; ++i) {
      off.set_color(awt::Color(static_cast<uint8_t>(30 * i), 80, static_cast<uint8_t>(250 - 30 * i)));
      off.fill_oval({8 + 23 * i, 10 + (i % 2) * 12, 26, 26});
    }
    off.set_color(awt::Color(0, 0, 0));
    off.draw_string("drawn off the screen, copied in one go", 6, 54);
  }
  g.draw_image(im.buffer, 14, 256);
  caption("double-buffered drawing", 14, 330);
}

}  // namespace

std::vector<std::string> showImages(const std::string &outDir) {
  std::vector<std::string> notes;
  const std::filesystem::path dir = std::filesystem::absolute(outDir);
  GifWriter still(40, 40, {0x000000, 0xFFE040, 0xD02020});
  still.frame(star(40), 0, 0);
  std::vector<uint32_t> ballColours = {0, 0, 0, 0xE8E8F0, 0xE04040, 0x40A040, 0x4060E0, 0xE0A020};
  GifWriter moving(48, 48, ballColours);
  moving.loopForever();
  // A delay of 25 hundredths shows each of the four frames for a quarter of a second, one round
  // per second.
  for (int k = 0; k < 4; ++k) moving.frame(ballFrame(48, k), 25, -1);
  if (!still.write(dir / "star.gif") || !moving.write(dir / "ball.gif")) {
    notes.push_back("the GIF files could not be written; no images window");
    return notes;
  }
  // The images, the frame and the canvas are static and never deleted, because the paint handler
  // goes on using them after this function has returned.
  static auto *im = new Images;
  im->star = awt::Image::from_gif_file((dir / "star.gif").string());
  im->animation = awt::Image::from_gif_file((dir / "ball.gif").string());
  im->photo = awt::Image::from_argb(200, 100, photograph(200, 100));
  im->offscreen = awt::Image::offscreen(90, 60);
  im->buffer = awt::Image::offscreen(200, 60);
  if (awt::Graphics og = im->offscreen.graphics()) {
    og.set_color(awt::Color(240, 200, 40));
    og.fill_rect({0, 0, 90, 60});
    og.set_color(awt::Color(200, 30, 30));
    og.fill_oval({15, 5, 60, 50});
  }

  static auto *frame = new awt::Frame("Images");
  static auto *canvas = new awt::Canvas;
  canvas->set_background(kBackdrop);
  canvas->on_paint([](awt::Graphics &g) { paintImages(g, *im, *canvas); });
  frame->add(*canvas, awt::Border::Center);
  frame->reshape(kWindow);
  awt::MediaTracker tracker(*canvas);
  for (const awt::Image *i : {&im->star, &im->animation, &im->photo}) tracker.add(*i);
  // The star is also drawn scaled to 80 x 80, so that size is tracked as well as the natural one.
  tracker.add(im->star, awt::Size{80, 80});
  // A timeout or a load error is only noted, and the window is still shown with what there is.
  if (!tracker.wait_for_all()) notes.push_back("the images did not load in time");
  if (tracker.error_any()) notes.push_back("an image could not be loaded");
  if (awt::Status s = frame->show(); !s) {
    notes.push_back("the images window could not be shown: " + s.error);
    return notes;
  }
  if (!awt::Toolkit::sync()) notes.push_back("the images window did not settle");
  return notes;
}

}  // namespace demo
