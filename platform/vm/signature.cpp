// Java descriptors: how many words a method's arguments take and where
// each parameter starts.
#include <bit>
#include <cstdio>

#include "internal.h"

namespace vm::internal {

namespace {

// Length of the field descriptor at the front of s; 0 when there is none.
size_t field_descriptor_length(std::string_view s) {
  // Skips the array dimensions: "[[I" has length 3, while "[[" alone has no element type and gives
  // 0.
  size_t i = 0;
  while (i < s.size() && s[i] == '[') ++i;
  if (i == s.size()) return 0;
  switch (s[i]) {
    case 'B':
    case 'C':
    case 'D':
    case 'F':
    case 'I':
    case 'J':
    case 'S':
    case 'Z':
      return i + 1;
    case 'L': {
      const size_t end = s.find(';', i + 1);
      if (end == std::string_view::npos || end == i + 1) return 0;
      return end + 1;
    }
    default:
      return 0;
  }
}

}  // namespace

bool valid_field_signature(std::string_view sig) {
  // The descriptor must use up the whole string, so "II" is refused: its first descriptor is 1
  // long, the string 2.
  return !sig.empty() && field_descriptor_length(sig) == sig.size();
}

int field_words(std::string_view sig) { return (sig == "J" || sig == "D") ? 2 : 1; }

// "(IJ[B)V" gives params I, J, [ with offsets 0, 1, 3 and 4 words. Only the first character is
// kept, so an array takes one word, even "[J". After a false return, out may be partly filled.
bool parse_method_signature(std::string_view sig, Signature &out) {
  out = Signature{};
  if (sig.empty() || sig.front() != '(') return false;
  size_t i = 1;
  while (i < sig.size() && sig[i] != ')') {
    const size_t n = field_descriptor_length(sig.substr(i));
    if (n == 0) return false;
    const char type = sig[i];
    out.params.push_back(type);
    out.offsets.push_back(out.words);
    out.words += (type == 'J' || type == 'D') ? 2 : 1;
    i += n;
  }
  if (i == sig.size()) return false;  // no ')'
  const std::string_view rest = sig.substr(i + 1);
  if (rest.empty() || rest == "V") {
    out.result = 'V';
    return true;
  }
  if (!valid_field_signature(rest)) return false;
  out.result = rest.front();
  return true;
}

std::string normalised_signature(std::string_view sig) {
  std::string s(sig);
  if (!s.empty() && s.back() == ')') s += 'V';
  return s;
}

bool expand_arguments(const Signature &sig, const Word *args, int n, uint32_t long_mask, Word *out) {
  if (n < 0) return false;
  // Drops mask bits beyond the arguments. Shifting a 32-bit value by 32 is undefined, hence the
  // separate case.
  const uint32_t longs = n >= 32 ? long_mask : long_mask & ((1u << n) - 1);
  // For "(IJ)V" with n 2 and mask binary 10, 2 + 1 equals the 3 words expected. Checked before any
  // write, so out needs room for sig.words words.
  if (n + std::popcount(longs) != sig.words) return false;
  int w = 0;
  for (int k = 0; k < n; ++k) {
    if (k < 32 && (long_mask & (1u << k)) != 0) {
      const auto v = static_cast<int64_t>(args[k]);
      out[w++] = long_low_word(v);
      out[w++] = long_high_word(v);
    } else {
      out[w++] = args[k];
    }
  }
  // Runs after the expansion because offsets count words, not arguments.
  for (size_t p = 0; p < sig.params.size(); ++p) {
    const char t = sig.params[p];
    if (t == 'J' || t == 'D') continue;
    Word &v = out[sig.offsets[p]];
    v = canonical_word(t, v);
  }
  return true;
}

}  // namespace vm::internal
