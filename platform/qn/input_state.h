// Device input state: the system input queue, the pointer, the keyboard and
// button states, the double-click tracking, and focus, activation and
// capture. Guarded by the desktop's lock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "qn/qn.h"

namespace qn {

class MessageQueue;

enum class RawKind : uint8_t { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp };

// One device event as it was generated, before it is routed.
struct RawInput {
  RawKind kind = RawKind::MouseMove;
  uint32_t time = 0;
  POINTL pos{};        // screen position of the pointer at the event
  int button = 0;      // 1 to 3
  USHORT kcFlags = 0;  // KC_ flags, modifiers included
  UCHAR scanCode = 0;
  USHORT character = 0;
  USHORT virtualKey = 0;
  UCHAR repeat = 1;
};

struct InputState {
  std::deque<RawInput> events;       // the system input queue
  MessageQueue *inFlight = nullptr;  // took the last event, has not asked again yet

  POINTL pointer{0, 0};  // where the pointer is now
  HPOINTER pointerShape = 0;

  // Key and button states as of the last event taken (WinGetKeyState), and
  // as of the last event generated (WinGetPhysKeyState, modifier tracking).
  // Bit 0x8000 down, 0x0001 toggled.
  std::array<USHORT, 256> keyState{};
  std::array<USHORT, 256> physVirtualKey{};
  std::array<USHORT, 256> physScanCode{};
  USHORT lastKeyDownVk = 0;  // for KC_LONEKEY

  // The last button press delivered, for double clicks.
  struct LastPress {
    int button = 0;
    uint32_t time = 0;
    HWND hwnd = 0;
    POINTL pos{};
    bool wasDouble = false;
    bool valid = false;
  } lastPress;

  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
};

}  // namespace qn
