#include "form.hpp"

#include "qn/qn_test.h"
#include "session.hpp"

namespace demo {

namespace {

constexpr uint32_t kPauseMs = 1500;

void settle(std::vector<std::string> &notes) {
  if (!awt::Toolkit::sync()) notes.push_back("the system did not become idle in time");
}

void clickAt(const awt::Component &c, int x, int y, std::vector<std::string> &notes) {
  const awt::Point p = screenPoint(c, x, y);
  qn::input::mouse_move_from_top(p.x, p.y);
  (void)qn::test::wait_all_idle();
  qn::input::click(1);
  (void)qn::test::wait_all_idle();
  qn::clock::advance(kPauseMs);
  settle(notes);
}

void key(UCHAR scan, USHORT vk, std::vector<std::string> &notes) {
  qn::input::press_key(scan, 0, vk);
  settle(notes);
}

}  // namespace

std::unique_ptr<Form> showForm(int x, int y, const EventLogger &log, std::vector<std::string> &notes) {
  auto form = std::make_unique<Form>();
  Form &f = *form;
  for (const char *c : {"red", "green", "blue", "yellow", "cyan", "magenta", "orange"}) f.colours.add(c);
  for (const char *s : {"small", "medium", "large"}) f.size.add(s);
  f.panel.set_layout(awt::FlowLayout{awt::FlowLayout::Align::Left, 8, 8});
  f.panel.add(f.name);
  f.panel.add(f.size);
  f.panel.add(f.notes);
  f.panel.add(f.colours);
  f.panel.add(f.vertical);
  f.frame.add(f.panel, awt::Border::Center);
  f.frame.add(f.horizontal, awt::Border::South);
  log(f.name, "field");
  log(f.notes, "area");
  log(f.colours, "list");
  log(f.size, "choice");
  log(f.horizontal, "hbar");
  log(f.vertical, "vbar");
  f.frame.resize(560, 300);
  f.frame.move(x, y);
  if (awt::Status s = f.frame.show(); !s) {
    notes.push_back("the form could not be shown: " + s.error);
    return nullptr;
  }
  settle(notes);
  return form;
}

void playForm(Form &f, std::vector<std::string> &notes) {
  // A name, and Enter.
  clickAt(f.name, 10, 10, notes);
  qn::input::type_text("Ada");
  settle(notes);
  // Enter goes down and, once Java has handled it (the field's action comes
  // from its key press), up: otherwise the order of the action and the
  // release in the log would depend on timing.
  qn::input::key_down(0x1C, 0x0D, VK_NEWLINE);
  settle(notes);
  qn::input::key_up(0x1C, 0x0D, VK_NEWLINE);
  settle(notes);
  // A line of notes at the end of the area.
  const awt::Size area = f.notes.size();
  clickAt(f.notes, area.width / 2, area.height - 24, notes);
  qn::input::type_text("likes green");
  settle(notes);
  // A colour by the mouse, the next one by the keys, then a double click.
  clickAt(f.colours, 30, 30, notes);
  key(0x50, VK_DOWN, notes);
  clickAt(f.colours, 30, 50, notes);
  const awt::Point twice = screenPoint(f.colours, 30, 50);
  qn::input::mouse_move_from_top(twice.x, twice.y);
  (void)qn::test::wait_all_idle();
  qn::input::click(1);
  (void)qn::test::wait_all_idle();
  qn::clock::advance(120);
  qn::input::click(1);
  (void)qn::test::wait_all_idle();
  qn::clock::advance(kPauseMs);
  settle(notes);
  // A size from the choice: open it, then take its last item.
  const awt::Size choice = f.size.size();
  clickAt(f.size, choice.width / 3, choice.height / 2, notes);
  // Rows of the list below the entry are the text's height, 6 pels less than the box.
  const int row = choice.height - 6;
  clickAt(f.size, choice.width / 3, choice.height + 2 * row + row / 2, notes);
  qn::clock::advance(100);
  settle(notes);
  // The scroll bars: a line, a page, and the thumb dragged.
  const awt::Size hbar = f.horizontal.size();
  clickAt(f.horizontal, hbar.width - 6, hbar.height / 2, notes);
  clickAt(f.horizontal, hbar.width * 3 / 4, hbar.height / 2, notes);
  const awt::Size vbar = f.vertical.size();
  clickAt(f.vertical, vbar.width / 2, 6, notes);
  if (f.name.text() != "Ada") notes.push_back("the text field holds \"" + f.name.text() + "\"");
}

}  // namespace demo
