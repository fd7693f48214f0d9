/*
 * Records mouse and key input on a canvas and draws the record back. The handlers add to the
 * marks, strokes and text under one mutex and then ask for a repaint; paint copies all three under
 * the same mutex and draws from the copies. The handlers hold a pointer to the Pad, so it has to
 * outlive their use by the canvas.
 */
#include "pad.hpp"

namespace demo {

using awt::Color;
using awt::Event;
using awt::Font;
using awt::FontStyle;

namespace {

const Color kPadPaper{250, 250, 255};
const Color kStroke{0, 128, 0};

}  // namespace

Pad::Pad(awt::Canvas canvas) : canvas_(canvas) {
  canvas_.set_background(kPadPaper);
  canvas_.on_paint([this](awt::Graphics &g) { paint(g); });
  canvas_.on_mouse_down([this](Event &e) {
    {
      // The inner block ends the lock before repaint(), since std::mutex is not recursive and
      // paint takes it as well.
      std::lock_guard lock(mutex_);
      // The second click of a double click counts on the first one's mark.
      if (e.click_count() > 1 && !marks_.empty())
        marks_.back().clicks = e.click_count();
      else
        marks_.push_back({{e.x(), e.y()}, e.click_count()});
      // Each press starts a stroke, even the second of a double click, which adds no mark; drags
      // extend the newest one.
      strokes_.push_back({{e.x(), e.y()}});
    }
    canvas_.repaint();
    return true;
  });
  canvas_.on_mouse_drag([this](Event &e) {
    {
      std::lock_guard lock(mutex_);
      if (!strokes_.empty()) strokes_.back().push_back({e.x(), e.y()});
    }
    canvas_.repaint();
    return true;
  });
  canvas_.on_key_down([this](Event &e) {
    {
      std::lock_guard lock(mutex_);
      const int key = e.key();
      // Removes one character, so the " | " left by Enter takes three presses.
      if (key == 8 && !typed_.empty()) {
        typed_.pop_back();
      } else if (key == 10) {
        typed_ += " | ";
      } else if (key >= 0x20 && key < 0x7F) {
        typed_ += static_cast<char>(key);
      } else if (key >= awt::key::F1 && key <= awt::key::F12) {
        // Counts from F1, so the fifth function key is echoed as [F5].
        typed_ += " [F" + std::to_string(key - awt::key::F1 + 1) + "] ";
      } else {
        // An unused key is reported as not handled and causes no repaint.
        return false;
      }
    }
    canvas_.repaint();
    return true;
  });
}

void Pad::paint(awt::Graphics &g) {
  std::vector<Mark> marks;
  std::vector<std::vector<awt::Point>> strokes;
  std::string typed;
  {
    std::lock_guard lock(mutex_);
    marks = marks_;
    strokes = strokes_;
    typed = typed_;
  }
  const awt::Size size = canvas_.size();
  g.set_color(Color::gray);
  g.draw_rect({0, 0, size.width - 1, size.height - 1});
  g.set_color(Color{96, 32, 32});
  g.set_font(Font("Helvetica", FontStyle::Bold, 14));
  g.draw_string("Input: clicks leave marks, drags leave strokes, keys are echoed", 8, 16);

  g.set_color(kStroke);
  // A stroke of one point is a click without a drag and has no line to draw.
  for (const auto &stroke : strokes)
    if (stroke.size() > 1) g.draw_polygon(stroke);

  g.set_font(Font("Helvetica", FontStyle::Bold, 12));
  for (size_t k = 0; k < marks.size(); ++k) {
    const Mark &m = marks[k];
    g.set_color(m.clicks > 1 ? Color::blue : Color::red);
    if (m.clicks > 1)
      g.draw_oval({m.at.x - 9, m.at.y - 9, 18, 18});
    else
      g.fill_oval({m.at.x - 6, m.at.y - 6, 12, 12});
    g.set_color(Color::black);
    g.draw_string(std::to_string(k + 1) + (m.clicks > 1 ? " (x" + std::to_string(m.clicks) + ")" : ""),
                  m.at.x + 10, m.at.y + 5);
  }

  g.set_color(Color::black);
  g.set_font(Font("Courier", FontStyle::Bold, 18));
  const int baseline = size.height - 14;
  const int width = g.draw_string_width("> " + typed, 8, baseline);
  // Starts one pel after the text: with a width of 66 the caret is at x 75, from 14 above the
  // baseline to 2 below it.
  g.fill_rect({8 + width + 1, baseline - 14, 2, 16});  // the caret
}

}  // namespace demo
