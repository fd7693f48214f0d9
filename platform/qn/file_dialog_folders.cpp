/*
 * Turns Oryn names into host paths below one root folder and lists what lies there. parseName
 * splits typed text, walk follows its folders one by one from a resolved starting folder, and
 * kindOf sorts each entry into a kind and hands back its resolved path, which becomes the next
 * folder. list asks the same kindOf, so links count alike in listings and typed names. contains,
 * parentOf and orynPathOf compare or cut path text only, so they need resolved paths.
 */
#include "file_dialog_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace qn::filedlg {

namespace {

std::optional<std::string> realPath(const std::string &path) {
  // Given null, realpath allocates its result with malloc, hence free as the deleter; a path that
  // does not exist yields nullopt.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::string childOf(const std::string &folder, const std::string &name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Letters in either case together, then by bytes, so that the order is total.
bool orynLess(const std::string &a, const std::string &b) {
  const auto folded = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                    [](char x, char y) { return foldCase(x) == foldCase(y); });
  // One name is the start of the other, case aside: "ab" goes before "ABC" by length, "README"
  // before "readme" by bytes.
  if (folded.first == a.end() || folded.second == b.end()) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  }
  return static_cast<unsigned char>(foldCase(*folded.first)) <
         static_cast<unsigned char>(foldCase(*folded.second));
}

bool matchesExactly(std::string_view pattern, std::string_view name) {
  // Greedy with one backtracking point: the last '*' seen.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // Lets the star take one more character and retries: for "*.gif" on "a.b.gif", the 'g' fails
      // against 'b', so the star grows from "a" to "a." and matching resumes at 'b'.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::optional<FolderTree> FolderTree::open(const std::string &hostRoot) {
  const std::optional<std::string> root = realPath(hostRoot.empty() ? std::string(".") : hostRoot);
  if (!root) return std::nullopt;
  struct stat st {};
  if (stat(root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  // A folder can exist and still be unreadable, and list would show that as empty, so opening it
  // once here makes such a root fail.
  DIR *dir = opendir(root->c_str());
  if (dir == nullptr) return std::nullopt;
  closedir(dir);
  return FolderTree(*root);
}

bool FolderTree::contains(const std::string &resolved) const {
  if (root_ == "/") return !resolved.empty() && resolved[0] == '/';
  // The character after the prefix must be a slash: with root "/srv/a", "/srv/ab" is outside. Root
  // "/" has its own case because "/etc" holds no second slash there.
  return resolved == root_ ||
         (resolved.size() > root_.size() && resolved.compare(0, root_.size(), root_) == 0 &&
          resolved[root_.size()] == '/');
}

std::optional<std::string> FolderTree::resolveInside(const std::string &hostPath) const {
  std::optional<std::string> resolved = realPath(hostPath);
  if (!resolved || !contains(*resolved)) return std::nullopt;
  return resolved;
}

std::string FolderTree::orynPathOf(const std::string &resolved) const {
  // With root "/srv/a", "/srv/a/sub" leaves "/sub" and becomes "C:\sub"; the root itself leaves
  // nothing and becomes "C:\".
  std::string rest = root_ == "/" ? resolved : resolved.substr(std::min(root_.size(), resolved.size()));
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return "C:" + (rest.empty() ? std::string("\\") : rest);
}

std::optional<std::string> FolderTree::parentOf(const std::string &resolved) const {
  if (resolved == root_ || !contains(resolved)) return std::nullopt;
  const size_t slash = resolved.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  std::string parent = slash == 0 ? std::string("/") : resolved.substr(0, slash);
  if (!contains(parent)) return std::nullopt;
  return parent;
}

OrynName parseName(std::string_view text) {
  OrynName name;
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    name.absolute = true;
    name.otherDrive = foldCase(text[0]) != 'C';
    text.remove_prefix(2);
  }
  if (!text.empty() && isSeparator(text[0])) name.absolute = true;
  size_t start = 0;
  // Runs one step past the end so that the last part is closed too: "\sub\a.txt" gives folder
  // "sub" and last "a.txt", while "sub\" gives an empty last, which names the folder itself.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isSeparator(text[i])) continue;
    const std::string_view part = text.substr(start, i - start);
    if (i == text.size()) {
      name.last = std::string(part);
    } else if (!part.empty()) {
      name.folders.emplace_back(part);
    }
    start = i + 1;
  }
  // These lead to folders, so they are left for walk to follow.
  if (name.last == "." || name.last == "..") {
    name.folders.push_back(std::move(name.last));
    name.last.clear();
  }
  return name;
}

std::optional<std::string> walk(const FolderTree &tree, const std::string &current,
                                const std::vector<std::string> &folders) {
  std::string at = current;
  for (const std::string &part : folders) {
    if (part == ".") continue;
    if (part == "..") {
      // The root has no parent, so a ".." there fails the whole walk.
      std::optional<std::string> up = tree.parentOf(at);
      if (!up) return std::nullopt;
      at = std::move(*up);
      continue;
    }
    std::string resolved;
    if (kindOf(tree, at, spellingOf(at, part), &resolved) != EntryKind::Folder) return std::nullopt;
    // Goes on from the resolved path, so after a link a ".." leads to the parent of its target,
    // not back to the folder holding the link.
    at = std::move(resolved);
  }
  return at;
}

bool isOrynName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?';
  });
}

bool hasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool matches(std::string_view pattern, std::string_view name) {
  if (matchesExactly(pattern, name)) return true;
  if (name.find('.') != std::string_view::npos) return false;
  // A name without a dot is tried again with one at its end, so "*.*" matches "README" as
  // "README.".
  return matchesExactly(pattern, std::string(name) + ".");
}

std::string spellingOf(const std::string &folder, const std::string &name) {
  struct stat st {};
  if (lstat(childOf(folder, name).c_str(), &st) == 0 || errno != ENOENT) return name;
  DIR *dir = opendir(folder.c_str());
  if (dir == nullptr) return name;
  std::string found;
  int count = 0;
  while (const dirent *entry = readdir(dir)) {
    const std::string_view other = entry->d_name;
    if (other.size() == name.size() &&
        std::equal(other.begin(), other.end(), name.begin(),
                   [](char x, char y) { return foldCase(x) == foldCase(y); })) {
      found = other;
      ++count;
    }
  }
  closedir(dir);
  // Two candidates, such as "Readme" and "README" for "readme", leave the typed name, which kindOf
  // then reports as missing.
  return count == 1 ? found : name;
}

EntryKind kindOf(const FolderTree &tree, const std::string &folder, const std::string &name,
                 std::string *resolved) {
  const std::string path = childOf(folder, name);
  struct stat st {};
  // Only ENOENT means the name is free; a lookup refused for lack of permission counts as Other,
  // so that save-as does not choose it as a new file.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? EntryKind::Missing : EntryKind::Other;
  std::string real = path;
  if (S_ISLNK(st.st_mode)) {
    // A link counts by what it leads to, and only inside the tree; one that
    // leads nowhere might be made to lead anywhere, so it counts as outside.
    std::optional<std::string> target = tree.resolveInside(path);
    if (!target || stat(target->c_str(), &st) != 0) return EntryKind::Outside;
    real = std::move(*target);
  }
  if (resolved) *resolved = real;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  return EntryKind::Other;
}

Listing list(const FolderTree &tree, const std::string &folder, std::string_view pattern) {
  Listing out;
  DIR *dir = opendir(folder.c_str());
  if (dir == nullptr) return out;
  while (const dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isOrynName(name)) continue;
    // The pattern filters files only; folders are listed whatever it is.
    switch (kindOf(tree, folder, name)) {
      case EntryKind::Folder:
        out.folders.push_back(name);
        break;
      case EntryKind::File:
        if (matches(pattern, name)) out.files.push_back(name);
        break;
      default:
        break;
    }
  }
  closedir(dir);
  std::sort(out.folders.begin(), out.folders.end(), orynLess);
  std::sort(out.files.begin(), out.files.end(), orynLess);
  return out;
}

}  // namespace qn::filedlg
