// A fixture for the tests of the scroll bars, text components, lists and
// choices: a panel on the desktop that holds the controls of one test, the
// window behind a component, and device input aimed at a component's
// points (Java coordinates of the component).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "awt_support.hpp"
#include "kovai/vm.hpp"
#include "qn/qn.h"
#include "qn/qn_test.h"
#include "velk/awt_records.h"

namespace awt_test {

inline HWND windowOf(const awt::Component &c) {
  HObject *peer = vm::get_ref(c.handle(), "peer");
  if (peer == nullptr) return NULLHANDLE;
  const auto *record = static_cast<const ComponentData *>(vm::get_ptr(peer, "pData"));
  return record != nullptr ? record->hwnd : NULLHANDLE;
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(up());
    static awt::Desktop *shown = [] {
      auto *d = new awt::Desktop;
      EXPECT_TRUE(d->show());
      return d;
    }();
    desktop_ = shown;
    // No layout: each test places its controls itself.
    vm::call(panel_.handle(), "setLayout", "(Ljava/awt/LayoutManager;)V", static_cast<HObject *>(nullptr));
    panel_.reshape({40, 40, 600, 500});
    desktop_->add(panel_);
    qn::input::mouse_move(0, 0);
    pause();
    settle();
    log().clear();
  }
  void TearDown() override {
    desktop_->remove(panel_);
    qn::input::mouse_move(0, 0);
    pause();
    settle();
    log().clear();
  }
  // Adds c to the panel at r (the panel's coordinates) and waits until it shows.
  template <class C>
  C &place(C &c, awt::Rect r) {
    panel_.add(c);
    c.reshape(r);
    settle();
    return c;
  }
  // A click at c's point (x, y), and the events it causes.
  void clickAt(const awt::Component &c, int x, int y) {
    moveTo(c, x, y);
    click();
    pause();
    settle();
  }
  // A key pressed and released, and the events it causes.
  void key(UCHAR scan, USHORT vk, qn::input::Modifiers m = qn::input::Modifiers::None) {
    qn::input::press_key(scan, 0, vk, m);
    settle();
  }

  awt::Desktop *desktop_ = nullptr;
  awt::Panel panel_;
};

}  // namespace awt_test
