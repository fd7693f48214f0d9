// The multi-line edit's text store against a plain string: random inserts
// and deletions anywhere keep the bytes and every line start the same.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text_buffer.h"

namespace {

void expectSame(const qn::TextBuffer &b, const std::string &s) {
  ASSERT_EQ(b.length(), s.size());
  ASSERT_EQ(b.text(0, s.size()), s);
  size_t line = 0, start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    ASSERT_EQ(b.lineOf(i), line) << i;
    if (i < s.size() && s[i] == '\n') {
      ASSERT_EQ(b.lineLength(line), i - start);
      ++line;
      start = i + 1;
      ASSERT_EQ(b.lineStart(line), start);
    }
  }
  ASSERT_EQ(b.lineCount(), line + 1);
}

TEST(TextBuffer, RandomEditsMatchAPlainString) {
  std::mt19937 rng(7);
  qn::TextBuffer b;
  std::string s;
  const char alphabet[] = "ab\n";
  for (int round = 0; round < 2000; ++round) {
    const size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
    if (rng() % 3 != 0) {
      std::string piece(rng() % 5 + 1, 'x');
      for (char &c : piece) c = alphabet[rng() % 3];
      b.insert(pos, piece.data(), piece.size());
      s.insert(pos, piece);
    } else {
      const size_t n = rng() % 6;
      b.erase(pos, n);
      s.erase(pos, std::min(n, s.size() - pos));
    }
    if (round % 50 == 0) expectSame(b, s);
  }
  expectSame(b, s);
}

TEST(TextBuffer, OutOfRangeEditsAreClamped) {
  qn::TextBuffer b;
  b.insert(100, "ab\ncd", 5);
  // The insert at 100 landed at 0 of the empty buffer, so of the 100 bytes to erase from 4 on only
  // the "d" exists.
  b.erase(4, 100);
  expectSame(b, "ab\nc");
  b.erase(99, 3);
  expectSame(b, "ab\nc");
  EXPECT_EQ(b.lineOf(1000), 1u);
}

}  // namespace
