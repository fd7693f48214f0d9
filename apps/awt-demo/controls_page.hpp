// The controls page of awt-demo: push buttons in a GridLayout, check boxes,
// a radio group and labels in the three alignments, and a button that opens
// a modal dialog with an OK button that closes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "facade/awt.hpp"

namespace demo {

struct ControlsPage {
  awt::Panel panel;
  std::vector<awt::Button> buttons;  // the grid; the last opens the dialog
  std::vector<awt::Checkbox> boxes;
  awt::CheckboxGroup colours;
  std::vector<awt::Checkbox> radios;
  std::vector<awt::Label> labels;
  std::unique_ptr<awt::Dialog> dialog;  // made on first use
  std::unique_ptr<awt::Button> dialogOk;
};

// Every control's events go to log(name, event) first.
using EventSink = std::function<void(const std::string &who, awt::Event &e)>;

// Builds the page; the dialog belongs to owner.
std::unique_ptr<ControlsPage> makeControlsPage(const awt::Frame &owner, const EventSink &log);

}  // namespace demo
