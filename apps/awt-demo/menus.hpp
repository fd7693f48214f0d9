// The menu bar of awt-demo's frame: File (Open..., a check item, a greyed
// item, a separator, a cascaded Recent menu, Save), Edit, and Help at the
// right end; and the part of the session that opens it with the mouse and
// with F10 and the arrows and chooses from it. The choices reach the frame
// as ACTION_EVENTs with the item's label, which the event log shows.
// Open... shows the file dialog over the demo's own folder of files; the
// file chosen goes to the log and to a label of the frame.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

// Makes the folder the file dialog shows as its drive C: (the same files
// on every run) and points the window system's dialog at it; false when it
// could not be made.
bool makeDialogFolder(const std::filesystem::path &folder);

// What Open... does: shows the file dialog (on the callback thread, which
// waits there until it is closed), then reports the outcome with note and
// in the label, as "Opened C:\notes.txt" or "Nothing opened".
struct OpenFile {
  awt::FileDialog dialog;
  awt::Label shown;
  std::function<void(const std::string &)> note;
  std::atomic<bool> requested{false};  // Open... was chosen
  std::atomic<bool> done{false};       // its show() has returned
};
std::unique_ptr<OpenFile> attachOpenFile(awt::Frame &frame, std::function<void(const std::string &)> note);

// Chooses Open... with F10, writes the screenshot with the dialog open to
// shot (none when empty) and picks the folder's first file by a double
// click in the dialog's file list.
void playOpenFile(OpenFile &open, const std::string &shot, std::vector<std::string> &notes);

// Opens File by a click on the bar, writes the screenshot with it open to
// shot (none when empty), chooses with the keys, then walks to Recent and
// to Help with F10 and the arrows.
void playMenus(const awt::Frame &frame, const std::string &shot, std::vector<std::string> &notes);

}  // namespace demo
