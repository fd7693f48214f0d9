// The form of awt-demo: a text field, a text area, a list, a choice and two
// scroll bars in a frame of their own, which the scripted session types
// into, selects in and scrolls after the main session.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "facade/awt.hpp"

namespace demo {

struct Form {
  awt::Frame frame{"A form"};
  awt::Panel panel;
  awt::TextField name{"", 20};
  awt::TextArea notes{"Notes:\n", 6, 30};
  awt::List colours{5, awt::List::Selection::Single};
  awt::Choice size;
  awt::Scrollbar horizontal{awt::Orientation::Horizontal, 0, 10, 0, 100};
  awt::Scrollbar vertical{awt::Orientation::Vertical, 50, 10, 0, 100};
};

// Logs every event a component gets under a name.
using EventLogger = std::function<void(awt::Component &, const std::string &)>;

// Makes the form and shows it at the screen point (x, y); null when it
// could not be shown (the reason goes into notes).
std::unique_ptr<Form> showForm(int x, int y, const EventLogger &log, std::vector<std::string> &notes);
// Plays the form's part of the session.
void playForm(Form &form, std::vector<std::string> &notes);

}  // namespace demo
