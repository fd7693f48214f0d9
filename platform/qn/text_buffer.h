// The text of a multi-line edit: bytes in a gap buffer, and the start of
// every line in a second gap structure that meets the first at the last
// edit. An insertion or deletion moves only the bytes (and line starts)
// between the last edit and this one, so typing at one place and appending
// at the end cost the same however much text is held; finding the line of
// a position is a binary search.
//
//   bytes:        [ text before the gap ][ gap ][ text after the gap ]
//   line starts:  before: absolute positions, up to the edit point
//                 after:  distances from the end of the text, nearest last
//
// A line ends with a line feed (0x0A), which belongs to it; the line after
// the last line feed may be empty.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qn {

class TextBuffer {
 public:
  [[nodiscard]] size_t length() const { return bytes_.size() - (gapEnd_ - gapStart_); }
  [[nodiscard]] size_t lineCount() const { return before_.size() + after_.size(); }
  // The first position of line (0 to lineCount() - 1).
  [[nodiscard]] size_t lineStart(size_t line) const;
  // The bytes of line without its line feed.
  [[nodiscard]] size_t lineLength(size_t line) const;
  // The line that holds pos (0 to length(); the end is on the last line).
  [[nodiscard]] size_t lineOf(size_t pos) const;
  [[nodiscard]] char at(size_t pos) const {
    return pos < gapStart_ ? bytes_[pos] : bytes_[pos + gapEnd_ - gapStart_];
  }

  // pos is clamped to the text; erase clamps n to what is there.
  void insert(size_t pos, const char *data, size_t n);
  void erase(size_t pos, size_t n);
  // Copies up to n bytes from pos to out; answers the number copied.
  size_t copy(size_t pos, size_t n, char *out) const;
  [[nodiscard]] std::string text(size_t pos, size_t n) const;

 private:
  void moveGap(size_t pos);
  void moveLineGap(size_t pos);
  void reserve(size_t n);

  std::vector<char> bytes_;
  size_t gapStart_ = 0;
  size_t gapEnd_ = 0;
  std::vector<size_t> before_{0};  // line starts <= the edit point, ascending
  std::vector<size_t> after_;      // length() - start of the lines after it, descending start
};

}  // namespace qn
