// The input pad of awt-demo: a canvas on which clicks leave numbered marks
// (a ring for a double click), drags leave strokes, and typed keys are
// echoed as text.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "facade/awt.hpp"

namespace demo {

class Pad {
 public:
  // The canvas, with its handlers installed.
  explicit Pad(awt::Canvas canvas);
  const awt::Canvas &canvas() const { return canvas_; }

 private:
  struct Mark {
    awt::Point at;
    int clicks;
  };
  void paint(awt::Graphics &g);

  awt::Canvas canvas_;
  std::mutex mutex_;  // the handlers run on the callback thread
  std::vector<Mark> marks_;
  std::vector<std::vector<awt::Point>> strokes_;
  std::string typed_;
};

}  // namespace demo
