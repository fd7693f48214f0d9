/*
 * Turns text lines from the page into input events. parseInput checks one line and fills an
 * InputMessage, and deliver passes it to the input functions, using mapKey to turn a key's code
 * and character into a scan code, character and virtual key. No state is kept between messages. A
 * malformed line gives no message, and deliver answers false when it passed nothing on.
 */
#include "input_mapping.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "qn/qn_test.h"

namespace qn::live_view {

namespace {

// Longer lines are not messages of the page.
constexpr size_t kMaxLine = 128;

// Splits at single spaces and answers an empty list for bad spacing, which parseInput rejects: "m
// 10 20" gives three words, "m  10 20" none. The words point into line and must not outlive it.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    const size_t end = std::min(line.find(' ', i), line.size());
    if (end == i) return {};  // two spaces, or a leading one
    out.push_back(line.substr(i, end - i));
    i = end + 1;
    if (end + 1 == line.size()) return {};  // a trailing space
  }
  return out;
}

template <class T>
std::optional<T> number(std::string_view s) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be a number that fits T: "12x", an empty word and an overflowing value all
  // fail, and a minus sign passes only for signed types.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The stroke lists scan code, character and virtual key in that order; the character is 0 for keys
// that produce none.
struct NamedKey {
  std::string_view code;
  KeyStroke stroke;
};

// Keys whose code names them, with the scan codes of a US keyboard.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {input::kScanEnter, 0x0D, VK_NEWLINE}},
    {"NumpadEnter", {input::kScanEnter, 0x0D, VK_ENTER}},
    {"Backspace", {0x0E, 0x08, VK_BACKSPACE}},
    {"Tab", {0x0F, 0x09, VK_TAB}},
    {"Escape", {0x01, 0x1B, VK_ESC}},
    {"Space", {0x39, ' ', VK_SPACE}},
    {"ShiftLeft", {input::kScanShift, 0, VK_SHIFT}},
    {"ShiftRight", {0x36, 0, VK_SHIFT}},
    {"ControlLeft", {input::kScanCtrl, 0, VK_CTRL}},
    {"ControlRight", {input::kScanCtrl, 0, VK_CTRL}},
    {"AltLeft", {input::kScanAlt, 0, VK_ALT}},
    {"AltRight", {input::kScanAlt, 0, VK_ALTGRAF}},
    {"CapsLock", {0x3A, 0, VK_CAPSLOCK}},
    {"Insert", {0x52, 0, VK_INSERT}},
    {"Delete", {input::kScanDelete, 0, VK_DELETE}},
    {"Home", {input::kScanHome, 0, VK_HOME}},
    {"End", {0x4F, 0, VK_END}},
    {"PageUp", {0x49, 0, VK_PAGEUP}},
    {"PageDown", {0x51, 0, VK_PAGEDOWN}},
    {"ArrowUp", {0x48, 0, VK_UP}},
    {"ArrowDown", {0x50, 0, VK_DOWN}},
    {"ArrowLeft", {0x4B, 0, VK_LEFT}},
    {"ArrowRight", {0x4D, 0, VK_RIGHT}},
};

}  // namespace

std::optional<InputMessage> parseInput(std::string_view line) {
  if (line.empty() || line.size() > kMaxLine) return std::nullopt;
  const std::vector<std::string_view> w = words(line);
  if (w.empty()) return std::nullopt;
  InputMessage m;
  if (w[0] == "m" && w.size() == 3) {
    // Negative or too large positions are accepted here, because deliver clamps them to the
    // screen.
    const auto x = number<int32_t>(w[1]), y = number<int32_t>(w[2]);
    if (!x || !y) return std::nullopt;
    m.kind = InputMessage::Kind::Move;
    m.x = *x;
    m.y = *y;
    return m;
  }
  if ((w[0] == "d" || w[0] == "u") && w.size() == 2) {
    const auto b = number<int>(w[1]);
    if (!b || *b < 1 || *b > 3) return std::nullopt;
    m.kind = w[0] == "d" ? InputMessage::Kind::ButtonDown : InputMessage::Kind::ButtonUp;
    m.button = *b;
    return m;
  }
  if (w[0] == "k" && w.size() == 4 && (w[1] == "d" || w[1] == "u")) {
    const auto c = number<uint32_t>(w[3]);
    // 0x10FFFF is the highest Unicode code point.
    if (!c || *c > 0x10FFFF) return std::nullopt;
    for (char ch : w[2])
      if (!std::isalnum(static_cast<unsigned char>(ch))) return std::nullopt;
    m.kind = w[1] == "d" ? InputMessage::Kind::KeyDown : InputMessage::Kind::KeyUp;
    // Copied into a string, as the word is only a view into the caller's line. Whether the code
    // names a known key is not checked until mapKey.
    m.code = std::string(w[2]);
    m.character = *c;
    return m;
  }
  if (w[0] == "ping" && w.size() == 2) {
    const auto n = number<uint64_t>(w[1]);
    if (!n) return std::nullopt;
    m.kind = InputMessage::Kind::Ping;
    m.ping = *n;
    return m;
  }
  if (w[0] == "quit" && w.size() == 1) {
    m.kind = InputMessage::Kind::Quit;
    return m;
  }
  return std::nullopt;
}

std::optional<KeyStroke> mapKey(std::string_view code, uint32_t character) {
  // The table goes first, so for a named key the character sent by the page is ignored.
  for (const NamedKey &k : kNamedKeys)
    if (k.code == code) return k.stroke;
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    const auto n = number<int>(code.substr(1));
    if (n && *n >= 1 && *n <= 12) {
      // The scan codes are not contiguous: F1 to F10 are 0x3B to 0x44, F11 and F12 are 0x57 and
      // 0x58.
      const UCHAR scan = *n <= 10 ? static_cast<UCHAR>(0x3A + *n) : static_cast<UCHAR>(0x57 + (*n - 11));
      return KeyStroke{scan, 0, static_cast<USHORT>(VK_F1 + *n - 1)};
    }
  }
  // A character key: its place on a US keyboard comes from the character.
  if (character >= 0x20 && character < 0x7F) {
    const UCHAR scan = input::scan_code_of(static_cast<char>(character));
    if (scan != 0) return KeyStroke{scan, static_cast<USHORT>(character), 0};
  }
  return std::nullopt;
}

bool deliver(const InputMessage &m, int32_t screenWidth, int32_t screenHeight) {
  using Kind = InputMessage::Kind;
  switch (m.kind) {
    case Kind::Move:
      // Without a size the upper bound of the clamp would be below 0, which std::clamp does not
      // allow. On a screen 640 wide, x 700 becomes 639 and -5 becomes 0.
      if (screenWidth <= 0 || screenHeight <= 0) return false;
      input::mouse_move_from_top(std::clamp(m.x, 0, screenWidth - 1), std::clamp(m.y, 0, screenHeight - 1));
      return true;
    case Kind::ButtonDown:
      input::button_down(m.button);
      return true;
    case Kind::ButtonUp:
      input::button_up(m.button);
      return true;
    case Kind::KeyDown:
    case Kind::KeyUp: {
      const std::optional<KeyStroke> k = mapKey(m.code, m.character);
      // A key without a mapping sends nothing, neither for its press nor for its release.
      if (!k) return false;
      if (m.kind == Kind::KeyDown)
        input::key_down(k->scanCode, k->character, k->virtualKey);
      else
        input::key_up(k->scanCode, k->character, k->virtualKey);
      return true;
    }
    // These are not device input; false leaves them to the caller.
    case Kind::Ping:
    case Kind::Quit:
      return false;
  }
  return false;
}

}  // namespace qn::live_view
