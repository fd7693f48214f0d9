// The single-byte code pages of the system (850, 437, 1004) as mappings of
// their bytes to Unicode, and translation between them through the
// characters both encode. The one table of the system: the window manager
// translates texts with it and the graphics engine finds glyphs with it.
// They agree byte for byte with the C library's CP437, CP850 and CP1004.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qn {

class CodePage {
 public:
  static constexpr uint8_t kSubstitute = 0x1A;
  static constexpr uint16_t kNoCharacter = 0xFFFF;

  // Null for a code page the system does not know.
  [[nodiscard]] static const CodePage *find(uint32_t id);

  [[nodiscard]] uint32_t id() const { return id_; }
  // The Unicode character of a byte; kNoCharacter for a byte without one.
  [[nodiscard]] uint16_t toUnicode(uint8_t byte) const { return toUnicode_[byte]; }
  // The byte of a Unicode character, if the code page has it.
  [[nodiscard]] std::optional<uint8_t> fromUnicode(uint16_t ch) const;

  // The byte of `to` for byte b of `from`; kSubstitute when `to` lacks it.
  [[nodiscard]] static uint8_t translate(const CodePage &from, const CodePage &to, uint8_t b);

  CodePage(uint32_t id, const std::array<uint16_t, 128> &upperHalf);

 private:
  uint32_t id_;
  std::array<uint16_t, 256> toUnicode_{};
  // Sorted (unicode, byte) pairs for the reverse look-up.
  std::array<uint32_t, 256> reverse_{};
};

}  // namespace qn
