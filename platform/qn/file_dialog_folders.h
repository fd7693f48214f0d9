// What the file dialog knows of the host file system: the folder tree it
// may show (a host folder standing for the drive root "C:\"), the Oryn form
// of the folders inside it, names typed in Oryn form, wildcard patterns, and
// sorted listings.
//
// Every folder this module hands out is resolved (symbolic links followed,
// "." and ".." gone) and checked to lie inside the resolved root, so that
// no name, link or ".." leads the dialog outside it. Nothing here opens,
// creates or changes a file: it reads folders and the kinds of their
// entries only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn::filedlg {

class FolderTree {
 public:
  // The tree below hostRoot (resolved); none when it does not exist, is no
  // folder or cannot be read.
  [[nodiscard]] static std::optional<FolderTree> open(const std::string &hostRoot);

  [[nodiscard]] const std::string &root() const { return root_; }
  // Whether a resolved host path is the root or lies below it.
  [[nodiscard]] bool contains(const std::string &resolved) const;
  // The resolved host path, when it exists and lies inside the tree.
  [[nodiscard]] std::optional<std::string> resolveInside(const std::string &hostPath) const;
  // The Oryn form of a resolved folder inside the tree: the root is "C:\",
  // root/a/b is "C:\a\b".
  [[nodiscard]] std::string orynPathOf(const std::string &resolved) const;
  // The parent of a resolved folder inside the tree; none for the root.
  [[nodiscard]] std::optional<std::string> parentOf(const std::string &resolved) const;

 private:
  explicit FolderTree(std::string root) : root_(std::move(root)) {}
  std::string root_;
};

// A name the dialog was given or the user typed, in Oryn form: an optional
// drive, folders separated by backslashes (or slashes), and a last part
// that may be empty ("C:\work\" names the folder only).
struct OrynName {
  bool absolute = false;    // starts at the root: a drive or a leading separator
  bool otherDrive = false;  // a drive other than C:
  std::vector<std::string> folders;
  std::string last;
};
[[nodiscard]] OrynName parseName(std::string_view text);

// The folder an OrynName's folder parts lead to from `current` (or from the
// root when it is absolute): "." stays, ".." goes up, each other part must
// be a folder inside the tree (found in either case, spellingOf). None when a part does not exist or would
// leave the tree (".." above the root, a link outside).
[[nodiscard]] std::optional<std::string> walk(const FolderTree &tree, const std::string &current,
                                              const std::vector<std::string> &folders);

// Whether a host file name can be shown and handed back in Oryn form: no
// separator, drive colon, wildcard or control character.
[[nodiscard]] bool isOrynName(std::string_view name);
[[nodiscard]] bool hasWildcard(std::string_view text);
// Oryn matching: '*' any run of characters, '?' one character, letters in
// either case; a name without a dot matches as if it ended in one, so "*.*"
// matches every name.
[[nodiscard]] bool matches(std::string_view pattern, std::string_view name);

// The subfolders and the files matching `pattern` of a resolved folder,
// each sorted (letters in either case together, then by bytes). Entries
// outside the tree (links), names Oryn cannot carry and anything that is
// neither a folder nor a regular file are left out; a folder that cannot be
// read lists as empty.
struct Listing {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};
[[nodiscard]] Listing list(const FolderTree &tree, const std::string &folder, std::string_view pattern);

// The host's spelling of a name in a resolved folder: the name itself when
// it exists, else the one entry equal to it with letters in either case (as
// Oryn finds names); the name unchanged when there is none or more than one.
[[nodiscard]] std::string spellingOf(const std::string &folder, const std::string &name);

// What a name in a resolved folder of the tree is.
enum class EntryKind { Missing, Folder, File, Other, Outside };
[[nodiscard]] EntryKind kindOf(const FolderTree &tree, const std::string &folder, const std::string &name,
                               std::string *resolved = nullptr);

}  // namespace qn::filedlg
