#include "menus.hpp"

#include "qn/qn_test.h"

namespace demo {
namespace {

void idle(std::vector<std::string> &notes) {
  if (!awt::Toolkit::sync()) notes.push_back("the system did not become idle in time");
}

void key(UCHAR scan, USHORT vk, std::vector<std::string> &notes) {
  qn::input::press_key(scan, 0, vk);
  idle(notes);
}
void down(std::vector<std::string> &notes) { key(0x50, VK_DOWN, notes); }
// F10 goes to Java first and comes back to open the menu bar: its release
// waits for that, so that it always reaches the menu bar, never Java.
void f10(std::vector<std::string> &notes) {
  qn::input::key_down(qn::input::kScanF10, 0, VK_F10);
  idle(notes);
  qn::input::key_up(qn::input::kScanF10, 0, VK_F10);
  idle(notes);
}
void enter(std::vector<std::string> &notes) {
  qn::input::press_key(qn::input::kScanEnter, '\r', VK_NEWLINE);
  idle(notes);
}

}  // namespace

std::unique_ptr<DemoMenus> attachMenus(awt::Frame &frame) {
  auto m = std::make_unique<DemoMenus>();
  (void)m->file.add(m->open);
  (void)m->file.add(m->wrap);
  (void)m->file.add(m->print);
  m->print.set_enabled(false);
  m->file.add_separator();
  (void)m->file.add(m->recent);
  (void)m->recent.add(m->notes);
  (void)m->recent.add(m->todo);
  (void)m->file.add(m->save);
  (void)m->edit.add(m->undo);
  (void)m->help.add(m->about);
  (void)m->bar.add(m->file);
  m->bar.set_help_menu(m->help);
  (void)m->bar.add(m->edit);  // goes left of Help
  frame.set_menu_bar(&m->bar);
  return m;
}

void playMenus(const awt::Frame &frame, const std::string &shot, std::vector<std::string> &notes) {
  // File is the bar's first entry: just above the client area, at its left.
  const awt::Rect r = frame.bounds();
  const awt::Insets in = frame.insets();
  const int barHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  qn::input::mouse_move_from_top(r.x + in.left + 12, r.y + in.top - barHeight / 2);
  idle(notes);
  qn::input::click(1);
  idle(notes);
  if (!shot.empty() && !qn::test::save_screenshot(shot.c_str())) notes.push_back("cannot write " + shot);
  down(notes);  // Open...
  down(notes);  // Word wrap
  enter(notes);
  // F10, then down into File and on to the cascaded Recent menu.
  f10(notes);
  down(notes);                              // File opens on Open...
  for (int i = 0; i < 3; ++i) down(notes);  // Word wrap, Print (greyed), Recent
  key(0x4D, VK_RIGHT, notes);               // Recent opens on notes.txt
  down(notes);                              // todo.txt
  enter(notes);
  // F10, left from File wraps to Help at the right end.
  f10(notes);
  key(0x4B, VK_LEFT, notes);
  down(notes);  // About
  enter(notes);
}

}  // namespace demo
