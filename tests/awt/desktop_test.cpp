// Controls placed straight on the desktop container, with no panel or frame
// between: their owner procedures subclass the desktop's own window, which
// keeps its record like a peer window and belongs to the server thread, so
// clicks on the bare desktop, on the controls and Java threads asking the
// server at the same time all go on; a second desktop shares the window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "awt_support.hpp"
#include "controls_fixture.hpp"
#include "kovai/vm.hpp"
#include "qn/qn.h"
#include "qn/qn_test.h"

namespace awt_test {
namespace {

HWND desktopWindowOf(const awt::Desktop &d) {
  HObject *peer = vm::get_ref(d.handle(), "peer");
  const auto *record =
      peer != nullptr ? static_cast<const ComponentData *>(vm::get_ptr(peer, "pData")) : nullptr;
  return record != nullptr ? record->hwnd : NULLHANDLE;
}

TEST(DesktopControls, ButtonsAndCheckBoxesOnTheDesktopItselfAnswerOnceEach) {
  ASSERT_TRUE(up());
  awt::Desktop first, second;
  ASSERT_TRUE(first.show());
  ASSERT_TRUE(second.show());
  const HWND host = desktopWindowOf(first);
  ASSERT_NE(host, NULLHANDLE);
  EXPECT_EQ(desktopWindowOf(second), host);
  EXPECT_EQ(WinQueryWindowPtr(host, QWL_USER), vm::get_ptr(vm::get_ref(first.handle(), "peer"), "pData"));

  std::atomic<int> pressed{0}, pressedOnSecond{0}, toggled{0};
  awt::Button button("on the desktop");
  button.reshape({40, 40, 120, 30});
  button.on_action([&](awt::Event &) { return pressed.fetch_add(1), true; });
  first.add(button);
  awt::Checkbox box("box");
  box.reshape({40, 90, 120, 30});
  box.on_action([&](awt::Event &) { return toggled.fetch_add(1), true; });
  first.add(box);
  awt::Button other("on the second");
  other.reshape({200, 40, 120, 30});
  other.on_action([&](awt::Event &) { return pressedOnSecond.fetch_add(1), true; });
  second.add(other);
  settle();

  // A Java thread keeps the server busy while the bare desktop is clicked
  // (activating and repainting the desktop's window) and the controls are.
  constexpr int kQuestions = 200;
  std::atomic<int> answers{0};
  vm::Thread asker = vm::Thread::start("asker", [&] {
    for (int k = 0; k < kQuestions; ++k) {
      if (awt::Toolkit::screen_size().width > 0) answers.fetch_add(1);
      first.repaint();
    }
  });
  for (int k = 0; k < 3; ++k) {
    qn::input::mouse_move_from_top(600, 600);
    kovaw_test::idle();
    click();
    pause();
    moveTo(button, 60, 15);
    click();
    pause();
    moveTo(box, 20, 15);
    click();
    pause();
    moveTo(other, 60, 15);
    click();
    pause();
  }
  ASSERT_TRUE(asker.wait_until_finished(std::chrono::seconds(30)));
  settle();
  EXPECT_EQ(pressed.load(), 3);
  EXPECT_EQ(toggled.load(), 3);
  EXPECT_EQ(pressedOnSecond.load(), 3);
  EXPECT_EQ(answers.load(), kQuestions);
  // The desktop's window still paints itself: its owner procedures pass
  // what they do not handle on.
  EXPECT_EQ(qn::test::screen_pixel(700, qn::input::y_from_top(700)), qn::config::current().desktopColor);
  first.remove(button);
  first.remove(box);
  second.remove(other);
  settle();
}

}  // namespace
}  // namespace awt_test
