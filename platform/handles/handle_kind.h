// Every kind of handle the stand-ins hand out, in one list: a handle carries
// its kind, so a handle of one kind is never valid as another, whichever of
// the control program, the window manager or the graphics engine made it.
#pragma once

#include <cstdint>

namespace handles {

enum class Kind : uint32_t {
  // the control program
  EventSem = 1,
  MutexSem,
  Queue,
  Timer,
  Module,
  // the window manager
  Window,
  AnchorBlock,
  MessageQueue,
  AccelTable,
  Pointer,
  Enumeration,
  // the graphics engine
  PresentationSpace,
  DeviceContext,
  Region,
  Bitmap,
  Last = Bitmap,
};

// The kind bits of a handle: 1 .. 31.
inline constexpr uint32_t kKindBits = 5;
static_assert(static_cast<uint32_t>(Kind::Last) < (1u << kKindBits));

// The kind a handle claims to be (not whether it names a live object).
[[nodiscard]] constexpr uint32_t kindBitsOf(uint32_t handle) { return handle >> (32 - kKindBits); }

}  // namespace handles
