// The page's input messages, one a line, and how they become the window
// system's device input (qn::input):
//   m X Y          the pointer to (X, Y), page pels from the top left
//   d B / u B      button B pressed / released (1 left, 2 right, 3 middle)
//   k d CODE CHAR  a key pressed: the browser's KeyboardEvent.code and the
//   k u CODE CHAR  character it types (a Unicode value, 0 for none); released
//   ping N         answered with "pong N" on the sender's event stream
//   quit           the page's quit button
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qn/qn.h"

namespace qn::live_view {

struct InputMessage {
  enum class Kind { Move, ButtonDown, ButtonUp, KeyDown, KeyUp, Ping, Quit } kind = Kind::Move;
  int32_t x = 0, y = 0;  // Move
  int button = 0;        // ButtonDown, ButtonUp
  std::string code;      // KeyDown, KeyUp
  uint32_t character = 0;
  uint64_t ping = 0;
};

// Nothing for a line that is not one of the messages above.
[[nodiscard]] std::optional<InputMessage> parseInput(std::string_view line);

// What a key is to the window system: its scan code on a US keyboard, the
// character (0 for none) and the virtual key (0 for none).
struct KeyStroke {
  UCHAR scanCode = 0;
  USHORT character = 0;
  USHORT virtualKey = 0;
};
// Nothing for keys the window system has no scan code for, and for
// characters beyond ASCII.
[[nodiscard]] std::optional<KeyStroke> mapKey(std::string_view code, uint32_t character);

// Gives a move, button or key message to the window system's device input,
// moves clamped to the screen. False when there is nothing to give (a key
// without mapping, a ping, a quit).
bool deliver(const InputMessage &m, int32_t screenWidth, int32_t screenHeight);

}  // namespace qn::live_view
