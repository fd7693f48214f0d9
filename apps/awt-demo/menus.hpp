// The menu bar of awt-demo's frame: File (Open..., a check item, a greyed
// item, a separator, a cascaded Recent menu, Save), Edit, and Help at the
// right end; and the part of the session that opens it with the mouse and
// with F10 and the arrows and chooses from it. The choices reach the frame
// as ACTION_EVENTs with the item's label, which the event log shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "facade/awt.hpp"

namespace demo {

struct DemoMenus {
  awt::MenuBar bar;
  awt::Menu file{"File"}, recent{"Recent"}, edit{"Edit"}, help{"Help"};
  awt::MenuItem open{"Open..."}, print{"Print"}, save{"Save"}, notes{"notes.txt"}, todo{"todo.txt"};
  awt::MenuItem undo{"Undo"}, about{"About"};
  awt::CheckboxMenuItem wrap{"Word wrap"};
};

// Builds the menus and sets the bar on the frame (before it is shown).
std::unique_ptr<DemoMenus> attachMenus(awt::Frame &frame);

// Opens File by a click on the bar, writes the screenshot with it open to
// shot (none when empty), chooses with the keys, then walks to Recent and
// to Help with F10 and the arrows.
void playMenus(const awt::Frame &frame, const std::string &shot, std::vector<std::string> &notes);

}  // namespace demo
