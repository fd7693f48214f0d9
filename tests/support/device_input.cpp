/*
 * Turns pointer and keyboard actions into simulated QN input and blocks after each one until the
 * QN queues are idle, so that a test sees its effects before the next begins. Clicks and drags are
 * composed of these single steps.
 */
#include "kovaw_test/device_input.hpp"

#include <gtest/gtest.h>

#include "qn/qn_test.h"

namespace kovaw_test {

void idle() { EXPECT_TRUE(qn::test::wait_all_idle()) << "the QN queues did not become idle"; }

void moveTo(POINTL screen) {
  qn::input::mouse_move(screen.x, screen.y);
  idle();
}

void press(int button) {
  qn::input::button_down(button);
  idle();
}

void release(int button) {
  qn::input::button_up(button);
  idle();
}

void click(int button) {
  press(button);
  release(button);
}

void drag(POINTL from, POINTL to) {
  moveTo(from);
  press();
  moveTo(POINTL{(from.x + to.x) / 2, (from.y + to.y) / 2});
  moveTo(to);
  release();
}

void type(const char *text) {
  qn::input::type_text(text);
  idle();
}

void pause() { qn::clock::advance(1000); }

POINTL screenOf(HWND hwnd, POINTL p) {
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  return p;
}

POINTL screenOfJavaPoint(HWND hwnd, LONG x, LONG y) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  // The top row is the highest y: in a window 100 high, Java's y 0 becomes 99 and y 99 becomes 0.
  return screenOf(hwnd, POINTL{x, swp.cy - 1 - y});
}

}  // namespace kovaw_test
