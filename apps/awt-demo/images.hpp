// The demo's images window: a GIF with transparency on a coloured
// background, an animated GIF, an image scaled, a photograph-like image
// (dithered on an 8-bit screen), an off-screen image drawn with XOR, and a
// double-buffered drawing. The GIF files are written into the output
// folder first and read back through Toolkit.getImage.
#pragma once

#include <string>
#include <vector>

namespace demo {

// Shows the window on top of the others and waits until its images are
// loaded and painted; answers what could not be done.
std::vector<std::string> showImages(const std::string &outDir);

}  // namespace demo
