/*
 * Paints a grid of labelled cells, each showing one group of drawing calls, and a block of text
 * samples. paintGallery picks entries from a table of painters, asks cellAt for the place, lets
 * drawCell paint the frame and label, then hands the painter the cell's body rectangle. All
 * painters share one Graphics, so each sets the colours and fonts it needs and must leave the
 * paint mode and clip as it found them. gallerySize gives the canvas size that matches each page
 * and has to change together with the layout constants.
 */
#include "gallery.hpp"

#include <array>
#include <cmath>
#include <string>

namespace demo {
namespace {

using awt::Color;
using awt::Font;
using awt::FontStyle;
using awt::Graphics;
using awt::Point;
using awt::Rect;

// Width and height are the step from one cell to the next and include the gap: the visible frame
// is kMargin smaller, 136 x 128.
constexpr int kCellWidth = 140;
constexpr int kCellHeight = 132;
constexpr int kMargin = 4;
constexpr int kLabelHeight = 16;

const Color kPaper{255, 255, 240};
const Color kInk{32, 32, 64};
const Color kLabelInk{96, 32, 32};
const Color kNavy{0, 0, 128};
const Color kDarkGreen{0, 128, 0};
const Color kPurple{128, 0, 160};

// A cell of the grid: its frame and label; `body` is where it draws.
struct Cell {
  Rect frame;
  Rect body;
};

// Column 1, row 1 gives the frame {144, 136, 136, 128} and the body {150, 156, 124, 102}. The
// painters use fixed offsets up to about 120 x 100, so a smaller cell would let them run over the
// frame.
Cell cellAt(int column, int row) {
  const Rect frame{kMargin + column * kCellWidth, kMargin + row * kCellHeight, kCellWidth - kMargin,
                   kCellHeight - kMargin};
  return {frame,
          {frame.x + 6, frame.y + kLabelHeight + 4, frame.width - 12, frame.height - kLabelHeight - 10}};
}

void drawCell(Graphics &g, const Cell &c, const char *label) {
  g.set_color(kPaper);
  g.fill_rect(c.frame);
  g.set_color(Color::gray);
  // An outline reaches one pel past its width and height, as with Java's drawRect, so both are
  // reduced by one to stay on the filled paper.
  g.draw_rect({c.frame.x, c.frame.y, c.frame.width - 1, c.frame.height - 1});
  g.set_color(kLabelInk);
  g.set_font(Font("Helvetica", FontStyle::Bold, 14));
  g.draw_string(label, c.frame.x + 6, c.frame.y + 14);
}

void lines(Graphics &g, const Rect &b) {
  const std::array<Color, 6> colours{Color::red, Color::orange, kDarkGreen, Color::blue, kPurple, kInk};
  // The first six lines end along the top edge, the other six down the right edge. In a body 124
  // wide and 102 high, k = 5 ends at x + 103 on top and k = 11 at y + 85 on the right.
  for (int k = 0; k < 12; ++k) {
    g.set_color(colours[static_cast<size_t>(k) % colours.size()]);
    // A fan from the lower left corner to the top and right edges.
    const int x = k < 6 ? b.x + k * b.width / 6 : b.x + b.width - 1;
    const int y = k < 6 ? b.y : b.y + (k - 6) * b.height / 6;
    g.draw_line(b.x, b.y + b.height - 1, x, y);
  }
  // One more line along the right half of the bottom edge, where the fan itself never arrives.
  g.set_color(kInk);
  g.draw_line(b.x + b.width / 2, b.y + b.height - 1, b.x + b.width - 1, b.y + b.height - 1);
}

void rectangles(Graphics &g, const Rect &b) {
  g.set_color(Color::blue);
  g.draw_rect({b.x, b.y, 50, 40});
  g.set_color(Color::red);
  g.fill_rect({b.x + 60, b.y, 60, 40});
  g.set_color(kDarkGreen);
  g.fill_rect({b.x, b.y + 50, 120, 40});
  // clearRect cuts a hole in the canvas's background colour.
  g.clear_rect({b.x + 20, b.y + 60, 80, 20});
  g.set_color(kInk);
  g.draw_rect({b.x + 70, b.y + 10, 40, 20});
}

void roundRectangles(Graphics &g, const Rect &b) {
  g.set_color(kPurple);
  g.draw_round_rect({b.x, b.y, 120, 40}, 20, 20);
  g.set_color(Color::orange);
  g.fill_round_rect({b.x, b.y + 50, 55, 40}, 16, 16);
  g.set_color(Color::cyan);
  g.fill_round_rect({b.x + 65, b.y + 50, 55, 40}, 40, 24);
  // The outline repeats the arguments of the fill above, so the two can be compared pel by pel.
  g.set_color(kInk);
  g.draw_round_rect({b.x + 65, b.y + 50, 55, 40}, 40, 24);
}

void ovals(Graphics &g, const Rect &b) {
  g.set_color(Color::blue);
  g.draw_oval({b.x, b.y, 120, 40});
  g.set_color(Color::red);
  g.fill_oval({b.x + 10, b.y + 50, 40, 40});
  g.set_color(kDarkGreen);
  g.fill_oval({b.x + 60, b.y + 55, 60, 30});
  g.set_color(kInk);
  g.draw_oval({b.x + 60, b.y + 55, 60, 30});
}

// Angles are in degrees from three o'clock, and positive extents run counterclockwise. The four
// arcs sit in boxes that shrink inwards, so they do not cross.
void arcs(Graphics &g, const Rect &b) {
  const Rect box{b.x + 10, b.y, 100, 90};
  g.set_color(Color::red);
  g.draw_arc(box, 0, 90);
  g.set_color(kDarkGreen);
  g.draw_arc({box.x + 10, box.y + 10, 80, 70}, 90, 135);
  g.set_color(Color::blue);
  // A negative extent runs clockwise.
  g.draw_arc({box.x + 20, box.y + 20, 60, 50}, 0, -120);
  g.set_color(kPurple);
  g.draw_arc({box.x + 35, box.y + 32, 30, 26}, 45, 270);
}

void pieSlices(Graphics &g, const Rect &b) {
  const Rect box{b.x + 14, b.y, 92, 92};
  // The extents add up to 360, so the slices close the circle without a gap or an overlap.
  const std::array<int, 4> extents{120, 90, 100, 50};
  const std::array<Color, 4> colours{Color::red, Color::yellow, Color::blue, kDarkGreen};
  int start = 90;
  for (size_t k = 0; k < extents.size(); ++k) {
    g.set_color(colours[k]);
    g.fill_arc(box, start, extents[k]);
    // Each slice starts where the last one ended: 90, 210, 300 and 400. The last start is past a
    // full turn and means the same as 40.
    start += extents[k];
  }
  g.set_color(kInk);
  g.draw_oval({box.x, box.y, box.width - 1, box.height - 1});
}

// Returns ten corners 36 degrees apart, alternating between the outer and the inner radius, and an
// eleventh equal to the first to close the outline. As y grows downwards, the angle -pi/2 puts
// corner 0 at the top, at (cx, cy - outer).
std::array<Point, 11> star(int cx, int cy, int outer, int inner) {
  std::array<Point, 11> p{};
  for (int k = 0; k < 10; ++k) {
    const double angle = -M_PI / 2 + k * M_PI / 5;
    const int r = k % 2 == 0 ? outer : inner;
    p[static_cast<size_t>(k)] = {cx + static_cast<int>(std::lround(r * std::cos(angle))),
                                 cy + static_cast<int>(std::lround(r * std::sin(angle)))};
  }
  p[10] = p[0];
  return p;
}

void polygons(Graphics &g, const Rect &b) {
  const auto outline = star(b.x + 30, b.y + 44, 30, 12);
  g.set_color(Color::blue);
  g.draw_polygon(outline);
  // The five-pointed star drawn point to point: even-odd filling leaves
  // its centre open.
  std::array<Point, 6> pentagram{};
  for (int k = 0; k < 5; ++k) {
    // Steps of 144 degrees go to every second tip of a regular pentagon, which makes the edges
    // cross; steps of 72 would give a plain pentagon.
    const double angle = -M_PI / 2 + k * 4 * M_PI / 5;
    pentagram[static_cast<size_t>(k)] = {b.x + 94 + static_cast<int>(std::lround(30 * std::cos(angle))),
                                         b.y + 44 + static_cast<int>(std::lround(30 * std::sin(angle)))};
  }
  pentagram[5] = pentagram[0];
  g.set_color(Color::red);
  g.fill_polygon(pentagram);
  g.set_color(kInk);
  g.draw_polygon(pentagram);
}

void xorDrawing(Graphics &g, const Rect &b) {
  g.set_color(Color::white);
  g.fill_rect({b.x, b.y, b.width, b.height});
  g.set_color(Color::black);
  // The height is the rest, not a second half, so that an odd body height leaves no unpainted row
  // at the bottom.
  g.fill_rect({b.x, b.y + b.height / 2, b.width, b.height - b.height / 2});
  // Blue XOR white: the overlap of the two squares turns back to white,
  // and over black the colours come out inverted.
  g.set_color(Color::blue);
  // The mode stays on the shared Graphics until set_paint_mode at the end; without that call the
  // cells painted next would be drawn in XOR too.
  g.set_xor_mode(Color::white);
  g.fill_rect({b.x + 10, b.y + 8, 60, 60});
  g.fill_rect({b.x + 45, b.y + 30, 60, 60});
  g.fill_oval({b.x + 80, b.y + 4, 40, 40});
  // Drawn twice, a figure leaves no trace.
  g.draw_line(b.x, b.y + b.height - 4, b.x + b.width - 1, b.y + 2);
  g.draw_line(b.x, b.y + b.height - 4, b.x + b.width - 1, b.y + 2);
  g.set_paint_mode();
}

void clipping(Graphics &g, const Rect &b) {
  const Rect clip{b.x + 20, b.y + 15, 80, 60};
  g.set_color(Color::light_gray);
  // The outline lies one pel outside the clip on all four sides, so the clipped drawing below
  // cannot cover it.
  g.draw_rect({clip.x - 1, clip.y - 1, clip.width + 1, clip.height + 1});
  // Clipping only narrows: work on a copy so that the cell's graphics keep
  // their own clip.
  Graphics clipped = g.create();
  clipped.clip_rect(clip);
  clipped.set_color(kDarkGreen);
  clipped.fill_oval({b.x, b.y, 120, 90});
  clipped.set_color(Color::red);
  // The ends run from (0, 0)-(119, 90) to (0, 96)-(119, -6), beyond the body, and the clip cuts
  // them off. All nine lines cross near y + 45, halfway along.
  for (int k = 0; k < 9; ++k) clipped.draw_line(b.x, b.y + k * 12, b.x + 119, b.y + 90 - k * 12);
  clipped.set_color(Color::white);
  clipped.set_font(Font("TimesRoman", FontStyle::Bold, 24));
  clipped.draw_string("clip", b.x + 30, b.y + 55);
}

void copiedArea(Graphics &g, const Rect &b) {
  // A small picture on the left, copied twice to the right and down.
  g.set_color(Color::yellow);
  g.fill_oval({b.x, b.y, 44, 44});
  g.set_color(kInk);
  g.draw_oval({b.x, b.y, 44, 44});
  g.fill_oval({b.x + 12, b.y + 12, 6, 8});
  g.fill_oval({b.x + 27, b.y + 12, 6, 8});
  g.draw_arc({b.x + 10, b.y + 14, 24, 20}, 200, 140);
  // The last two arguments are distances to move, not a target position. The source is 46 pels
  // square to take in the outline's far edge, and moves of (60, 0) and (30, 48) keep both copies
  // clear of it and of each other.
  g.copy_area({b.x, b.y, 46, 46}, 60, 0);
  g.copy_area({b.x, b.y, 46, 46}, 30, 48);
}

void palette(Graphics &g, const Rect &b) {
  const std::array<Color, 12> colours{Color::black, Color::dark_gray, Color::gray,   Color::light_gray,
                                      Color::white, Color::red,       Color::orange, Color::yellow,
                                      Color::green, Color::cyan,      Color::blue,   Color::magenta};
  for (size_t k = 0; k < colours.size(); ++k) {
    // Four swatches to a row: k = 6, orange, lands in column 2, row 1. The step of 30 leaves a gap
    // of about 4 pels between swatches of 26.
    const int column = static_cast<int>(k % 4);
    const int row = static_cast<int>(k / 4);
    const Rect swatch{b.x + column * 30, b.y + row * 30, 26, 26};
    g.set_color(colours[k]);
    g.fill_rect(swatch);
    g.set_color(kInk);
    g.draw_rect(swatch);
  }
}

void metrics(Graphics &g, const Rect &b) {
  const Font font("TimesRoman", FontStyle::Plain, 36);
  const awt::FontMetrics fm(font);
  // Text is placed by its baseline, so the ascent is added to put the upper grey line at b.y + 10
  // whatever font the system supplies.
  const int baseline = b.y + 10 + fm.ascent();
  const int width = fm.string_width("Ag");
  g.set_color(Color::light_gray);
  g.draw_line(b.x, baseline - fm.ascent(), b.x + b.width - 1, baseline - fm.ascent());
  g.draw_line(b.x, baseline + fm.descent(), b.x + b.width - 1, baseline + fm.descent());
  g.set_color(Color::red);
  g.draw_line(b.x, baseline, b.x + b.width - 1, baseline);
  g.set_color(kInk);
  g.set_font(font);
  g.draw_string("Ag", b.x + 4, baseline);
  g.set_color(Color::blue);
  // The blue bar starts at the text's own x and is as long as the measured width, so a wrong
  // measurement shows as a bar too short or too long.
  g.draw_line(b.x + 4, baseline + fm.descent() + 4, b.x + 4 + width - 1, baseline + fm.descent() + 4);
  g.set_font(Font("Helvetica", FontStyle::Plain, 12));
  g.set_color(kInk);
  g.draw_string("ascent " + std::to_string(fm.ascent()) + ", descent " + std::to_string(fm.descent()), b.x,
                b.y + b.height - 2);
}

// Text in every face and style: in one row per face across the whole
// gallery, or (compact) in two rows of two styles per face.
enum class TextLayout { Wide, Compact };
constexpr int kCompactTextWidth = 500;
constexpr int kCompactTextHeight = 296;

// Draws a row or two per face from the top and the line of sizes up from the bottom, so height
// must leave room between them. In the compact layout the last sample row is at 38 + 4 * 40 + 20 =
// 218 and the sizes stand at 296 - 12 = 284.
void text(Graphics &g, int top, int height, TextLayout layout) {
  constexpr std::array<const char *, 5> faces{"Helvetica", "TimesRoman", "Courier", "Dialog", "Symbol"};
  constexpr std::array<FontStyle, 4> styles{FontStyle::Plain, FontStyle::Bold, FontStyle::Italic,
                                            FontStyle::BoldItalic};
  constexpr std::array<const char *, 4> styleNames{"Plain", "Bold", "Italic", "Bold Italic"};
  const bool compact = layout == TextLayout::Compact;
  const Rect area{kMargin, top, compact ? kCompactTextWidth - kMargin : 6 * kCellWidth - kMargin, height};
  g.set_color(kPaper);
  g.fill_rect(area);
  g.set_color(Color::gray);
  g.draw_rect({area.x, area.y, area.width - 1, area.height - 1});
  g.set_color(kLabelInk);
  g.set_font(Font("Helvetica", FontStyle::Bold, 14));
  g.draw_string("Text: every face and style", area.x + 6, area.y + 14);

  const int rowsPerFace = compact ? 2 : 1;
  // Four styles in a row when wide, two when compact. The bold italic sample, s = 3, is then in
  // column 3 of row 0, or in column 1 of row 1.
  const size_t perRow = styles.size() / static_cast<size_t>(rowsPerFace);
  const int rowStep = compact ? 20 : 22;
  for (size_t f = 0; f < faces.size(); ++f) {
    const int faceTop = area.y + 38 + static_cast<int>(f) * rowsPerFace * rowStep;
    g.set_color(kInk);
    g.set_font(Font("Helvetica", FontStyle::Plain, 14));
    g.draw_string(faces[f], area.x + 10, faceTop);
    for (size_t s = 0; s < styles.size(); ++s) {
      g.set_color(s % 2 == 0 ? kNavy : kLabelInk);
      g.set_font(Font(faces[f], styles[s], 14));
      const std::string sample = std::string(styleNames[s]) + " AaBbQq";
      const int column = static_cast<int>(s % perRow);
      const int row = static_cast<int>(s / perRow);
      g.draw_string(sample, area.x + 120 + column * 180, faceTop + row * rowStep);
    }
  }

  // Java font sizes, each shown with its number.
  constexpr std::array<int, 7> sizes{10, 12, 14, 18, 24, 30, 36};
  int x = area.x + 10;
  const int baseline = area.y + area.height - 12;
  g.set_color(kInk);
  g.set_font(Font("Helvetica", FontStyle::Plain, 14));
  // The returned width moves x on, so the samples follow each other without overlapping whatever
  // the real font widths are.
  x += g.draw_string_width("Sizes:", x, baseline) + 12;
  for (int size : sizes) {
    // Sizes 12, 24 and 36 divide by 4 and come out in green TimesRoman, the others in purple
    // Helvetica.
    g.set_color(size % 4 == 0 ? kDarkGreen : kPurple);
    g.set_font(Font(size % 4 == 0 ? "TimesRoman" : "Helvetica", FontStyle::Plain, size));
    x += g.draw_string_width(std::to_string(size), x, baseline) + 16;
  }
}

}  // namespace

awt::Size gallerySize(GalleryPage page) {
  switch (page) {
    case GalleryPage::All:
      return kGallerySize;
    case GalleryPage::ShapesFirst:
    case GalleryPage::ShapesSecond:
      // Three columns and two rows of cells plus the closing margin: 424 x 268.
      return {3 * kCellWidth + kMargin, 2 * kCellHeight + kMargin};
    case GalleryPage::Text:
      return {kCompactTextWidth + kMargin, kCompactTextHeight + 2 * kMargin};
  }
  // Reached only with a value outside the enumerators, which gets the whole gallery's size.
  return kGallerySize;
}

void paintGallery(Graphics &g, GalleryPage page) {
  struct Entry {
    const char *label;
    void (*paint)(Graphics &, const Rect &);
  };
  // The order decides the paging: the first six entries form ShapesFirst and the last six
  // ShapesSecond. A new entry needs the counts below and the grid sizes changed as well.
  constexpr std::array<Entry, 12> entries{{{"Lines", lines},
                                           {"Rectangles", rectangles},
                                           {"Round rects", roundRectangles},
                                           {"Ovals", ovals},
                                           {"Arcs", arcs},
                                           {"Pie slices", pieSlices},
                                           {"Polygons", polygons},
                                           {"XOR mode", xorDrawing},
                                           {"Clipping", clipping},
                                           {"copyArea", copiedArea},
                                           {"Colours", palette},
                                           {"Font metrics", metrics}}};
  if (page == GalleryPage::Text) {
    text(g, kMargin, kCompactTextHeight, TextLayout::Compact);
    return;
  }
  // The whole gallery has six columns; a page of shapes three.
  const size_t first = page == GalleryPage::ShapesSecond ? 6 : 0;
  const size_t count = page == GalleryPage::All ? entries.size() : 6;
  const size_t columns = page == GalleryPage::All ? 6 : 3;
  for (size_t k = 0; k < count; ++k) {
    // Entry 7, the XOR cell, is k = 7 at column 1, row 1 of the whole gallery, but k = 1 at column
    // 1, row 0 of the second page.
    const Cell c = cellAt(static_cast<int>(k % columns), static_cast<int>(k / columns));
    drawCell(g, c, entries[first + k].label);
    entries[first + k].paint(g, c.body);
  }
  // The text strip takes what the two rows of cells leave: it starts at 4 + 264 = 268 and is 476 -
  // 8 - 264 = 204 high, ending one margin above the bottom.
  if (page == GalleryPage::All)
    text(g, kMargin + 2 * kCellHeight, kGallerySize.height - 2 * kMargin - 2 * kCellHeight, TextLayout::Wide);
}

}  // namespace demo
