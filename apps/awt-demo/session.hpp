// The scripted session of awt-demo: device input through the window
// system, as a user would give it, each step waiting until the system has
// answered it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls_page.hpp"
#include "facade/awt.hpp"

namespace demo {

struct Scene {
  awt::Container top;               // the frame, or the panel standing for it
  std::optional<awt::Frame> frame;  // set when there is a real frame
  awt::Canvas gallery;              // the first page
  awt::Canvas pad;
  // The row of page buttons above the pages; tabs[k] shows page k.
  std::vector<awt::Button> tabs;
  ControlsPage *controls = nullptr;  // the page of controls, when there is one
  size_t controlsTab = 0;
  std::string dialogShot;  // where the screenshot with the dialog goes; empty: none
};

// Plays the session; answers what could not be done as planned (empty when
// everything was).
std::vector<std::string> playSession(Scene &scene);

// Where a component's point is on the screen, counted from the top left.
awt::Point screenPoint(const awt::Component &c, int x, int y);

}  // namespace demo
