// The façade's file dialog (included by facade/awt.hpp): the window
// system's file dialog over a frame, in which the person chooses a file to
// load or a name to save under.
//
//   awt::FileDialog open(frame, "Open a file");
//   open.set_directory("C:\\DOCS");
//   if (open.show() && open.file()) use(*open.directory() + *open.file());
//
// show() blocks until the person has chosen or cancelled, also when it is
// called by a handler (the dialog then runs while the handler waits). A
// show() while the same dialog is up already does nothing. While a file
// dialog is up, other threads' AWT calls wait until it has closed. The
// directory and name it starts from are cut to 259 characters together.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace awt {

class FileDialog : public Component {
 public:
  enum class Mode : int { Load = 0, Save = 1 };
  FileDialog(const Frame &owner, std::string_view title, Mode mode = Mode::Load);
  Mode mode() const;
  std::string title() const;
  void set_title(std::string_view title);
  // The directory the dialog starts in (and, after a choice, the chosen
  // file's, ending in a separator); none until one is set or chosen.
  std::optional<std::string> directory() const;
  void set_directory(std::string_view directory);
  // The name the dialog starts with (a pattern such as "*.txt" in Load
  // mode), and after show() the name chosen; none after a cancel.
  std::optional<std::string> file() const;
  void set_file(std::string_view file);
  // Shows the dialog and returns once it is closed; an error when it could
  // not be shown.
  Status show();
  void dispose();
};

}  // namespace awt
