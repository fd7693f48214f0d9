// The fixture of the peer tests: the toolkit up, the pointer parked on the
// bare desktop, and a plain parent window of the window thread (400 x 300 at
// (100, 100) from the screen's top left) standing for a container, with a
// Java component and peer record.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "peers_support.hpp"
#include "qn/qn_test.h"

namespace peers_test {

class PeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(toolkitUp(), nullptr);
    qn::input::mouse_move(0, 0);
    root = newPlainWindow(HWND_DESKTOP, 100, 100, 400, 300);
    ASSERT_NE(root, NULLHANDLE);
    rootComponent = newPlainComponent(root);
    settle();
    eventLog().clear();
  }

  void TearDown() override {
    setKeyPolicy(nullptr);
    // Callbacks still queued for the canvases are called while they live.
    settle();
    // Each one gone, the rest repaint where it was: settled in between too.
    for (auto c = canvases_.rbegin(); c != canvases_.rend(); ++c) {
      disposeTestCanvas(*c);
      settle();
    }
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, NULLHANDLE);
    for (HWND w : windows_) destroyPlainWindow(w);
    destroyPlainWindow(root);
    qn::input::mouse_move(0, 0);
    settle();
    eventLog().clear();
  }

  // A test canvas inside parent (the root's component by default), disposed
  // at the end.
  TestCanvas &canvas(const std::string &name, int32_t x, int32_t y, int32_t w, int32_t h,
                     HObject *parent = nullptr) {
    canvases_.push_back(
        newTestCanvas(name, parent != nullptr ? parent : rootComponent.component, x, y, w, h));
    return canvases_.back();
  }

  // A plain window of the window thread, destroyed at the end.
  HWND window(HWND parent, LONG x, LONG y, LONG cx, LONG cy, HWND owner = NULLHANDLE) {
    const HWND w = newPlainWindow(parent, x, y, cx, cy, owner);
    windows_.push_back(w);
    return w;
  }

  std::vector<std::string> lines(const std::string &prefix) const { return eventLog().matching(prefix); }

  HWND root = NULLHANDLE;
  PlainComponent rootComponent;

 private:
  std::deque<TestCanvas> canvases_;  // references to them stay valid
  std::vector<HWND> windows_;
};

}  // namespace peers_test
