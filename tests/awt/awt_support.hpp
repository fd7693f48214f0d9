// Helpers of the AWT tests: the toolkit started once (on the manual QN
// clock), waiting until everything is idle, a log of what handlers saw,
// the screen in a component's coordinates, and device input aimed at
// points of components.
#pragma once

#include <string>
#include <vector>

#include "facade/awt.hpp"
#include "kovaw_test/device_input.hpp"
#include "kovaw_test/line_log.hpp"

namespace awt_test {

// Starts the toolkit on first use; false when it did not start.
bool up();

// Waits until the window system and the callback thread are idle.
void settle();

using Log = kovaw_test::LineLog;
Log &log();

// An event handler that logs "<name>: <event>" and answers `taken`.
awt::EventHandler logging(const std::string &name, bool taken = false);

// Where a component's point is on the screen, counted from the top left.
awt::Point screenPoint(const awt::Component &c, int x, int y);
// The pel at a component's point, 0x00RRGGBB.
uint32_t pixel(const awt::Component &c, int x, int y);
// How many pels of the component's area have colour rgb.
size_t countOf(const awt::Component &c, uint32_t rgb);

// Device input at a component's point; each waits until the window system
// has taken it, as the pointer position is answered from the latest event.
void moveTo(const awt::Component &c, int x, int y);
using kovaw_test::click;
using kovaw_test::pause;
using kovaw_test::press;
using kovaw_test::release;
using kovaw_test::type;

}  // namespace awt_test
