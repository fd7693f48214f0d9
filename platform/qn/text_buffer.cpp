/*
 * Edits and reads text held around a movable gap. An edit first brings the byte gap and the line
 * gap to its position, then only adjusts their edges: insert fills the byte gap from the front,
 * erase widens it at the back. Reads leave both gaps where they are and step over them.
 */
#include "text_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qn {

size_t TextBuffer::lineStart(size_t line) const {
  if (line < before_.size()) return before_[line];
  const size_t k = line - before_.size();
  return k < after_.size() ? length() - after_[after_.size() - 1 - k] : length();
}

size_t TextBuffer::lineLength(size_t line) const {
  const size_t start = lineStart(line);
  const size_t end = line + 1 < lineCount() ? lineStart(line + 1) - 1 : length();
  return end - start;
}

size_t TextBuffer::lineOf(size_t pos) const {
  pos = std::min(pos, length());
  // The last line whose start is <= pos.
  size_t lo = 0, hi = lineCount();
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (lineStart(mid) <= pos)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

void TextBuffer::reserve(size_t n) {
  if (gapEnd_ - gapStart_ >= n) return;
  const size_t tail = bytes_.size() - gapEnd_;
  // At least doubling keeps repeated growth cheap; the extra room all goes into the gap.
  const size_t size = std::max(bytes_.size() * 2, length() + n + 64);
  std::vector<char> grown(size);
  std::copy(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(gapStart_), grown.begin());
  std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(gapEnd_), bytes_.end(),
            grown.begin() + static_cast<std::ptrdiff_t>(size - tail));
  bytes_ = std::move(grown);
  gapEnd_ = size - tail;
}

void TextBuffer::moveGap(size_t pos) {
  if (pos < gapStart_) {
    const size_t n = gapStart_ - pos;
    // The two ranges overlap when more bytes move than the gap holds, hence memmove.
    std::memmove(bytes_.data() + gapEnd_ - n, bytes_.data() + pos, n);
    gapStart_ -= n;
    gapEnd_ -= n;
  } else if (pos > gapStart_) {
    const size_t n = pos - gapStart_;
    std::memmove(bytes_.data() + gapStart_, bytes_.data() + gapEnd_, n);
    gapStart_ += n;
    gapEnd_ += n;
  }
}

void TextBuffer::moveLineGap(size_t pos) {
  const size_t len = length();
  while (before_.size() > 1 && before_.back() > pos) {
    after_.push_back(len - before_.back());
    before_.pop_back();
  }
  while (!after_.empty() && len - after_.back() <= pos) {
    before_.push_back(len - after_.back());
    after_.pop_back();
  }
}

void TextBuffer::insert(size_t pos, const char *data, size_t n) {
  if (n == 0) return;
  pos = std::min(pos, length());
  reserve(n);
  moveGap(pos);
  moveLineGap(pos);
  std::memcpy(bytes_.data() + gapStart_, data, n);
  gapStart_ += n;
  // Starts after pos need no update: they are distances from the end, which an insertion before
  // them does not change.
  for (size_t i = 0; i < n; ++i)
    if (data[i] == '\n') before_.push_back(pos + i + 1);
}

void TextBuffer::erase(size_t pos, size_t n) {
  pos = std::min(pos, length());
  n = std::min(n, length() - pos);
  if (n == 0) return;
  moveGap(pos);
  moveLineGap(pos);
  // Taken before gapEnd_ moves, as the distances still refer to the old length. A start at exactly
  // pos + n goes too, because the line feed before it is erased.
  const size_t len = length();
  // The lines that started inside the erased bytes go.
  while (!after_.empty() && len - after_.back() <= pos + n) after_.pop_back();
  gapEnd_ += n;
}

size_t TextBuffer::copy(size_t pos, size_t n, char *out) const {
  pos = std::min(pos, length());
  n = std::min(n, length() - pos);
  if (n == 0) return 0;
  size_t done = 0;
  if (pos < gapStart_) {
    done = std::min(n, gapStart_ - pos);
    std::memcpy(out, bytes_.data() + pos, done);
  }
  // The rest lies behind the gap; pos + done is at or past gapStart_ here.
  if (done < n) std::memcpy(out + done, bytes_.data() + gapEnd_ + (pos + done - gapStart_), n - done);
  return n;
}

std::string TextBuffer::text(size_t pos, size_t n) const {
  pos = std::min(pos, length());
  std::string s(std::min(n, length() - pos), '\0');
  copy(pos, s.size(), s.data());
  return s;
}

}  // namespace qn
