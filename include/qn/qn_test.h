// The QN window system's interface for tests, tools and viewers: the desktop
// configuration, the system clock, device input, waiting for idle queues and
// reading the screen. C++ only.
//
// Environment variables read when the desktop is first used (and by
// qn::config::from_environment):
//   QN_SCREEN        "<width>x<height>", default "1024x768"
//   QN_DEPTH         8, 16 or 24 bits per pel, default 24
//   QN_DBLCLKTIME    double-click time in milliseconds, default 500
//   QN_CODEPAGE      code page of new message queues (850, 437, 1004), default 850
//   QN_QUEUE_SIZE    size of a queue made with WinCreateMsgQueue(hab, 0), default 100
// Values that cannot be read are ignored (the default stays).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qn/qn.h"

namespace qn {

namespace config {

struct DesktopConfig {
  int32_t width = 1024;
  int32_t height = 768;
  int bitCount = 24;               // 8 (palette), 16 or 24
  uint32_t doubleClickTime = 500;  // ms, SV_DBLCLKTIME
  uint32_t codePage = 850;         // of new message queues
  uint32_t defaultQueueSize = 100;
  uint32_t desktopColor = 0x004080;  // 0x00RRGGBB the bare desktop is painted with
};

// The defaults above, overridden by the environment variables.
[[nodiscard]] DesktopConfig from_environment();
// The configuration of the current desktop.
[[nodiscard]] DesktopConfig current();
// Replaces the desktop by a new, empty one (windows, classes, timers,
// accelerator tables, pointers, focus, input state and the screen). Refused
// (false) while any message queue exists or the configuration is invalid.
[[nodiscard]] bool reset_desktop(const DesktopConfig &cfg);
// Changes the double-click time of the live desktop.
void set_double_click_time(uint32_t ms);

}  // namespace config

// The system clock behind WinGetCurrentTime, message times, double clicks
// and timers: real milliseconds by default, or a manual clock that only moves
// when a test moves it. Moving it wakes the threads whose timers fall due.
namespace clock {

void set_manual(uint32_t startMs = 0);
void set_real();
[[nodiscard]] bool is_manual();
void set(uint32_t ms);      // manual clock only
void advance(uint32_t ms);  // manual clock only
[[nodiscard]] uint32_t now();

}  // namespace clock

// Device input. Events are queued in the system input queue in order and
// handed out one at a time, as a real window system does: each one goes to
// the window that the state at the moment it reaches the head of the queue
// designates (capture, the window under the pointer, the focus window), and
// is delivered as a posted message on the thread owning that window. The
// next event waits until that thread asks for its next message, so a click
// that moves the focus steers the keys typed after it.
//
// Positions are screen coordinates with y upward (0 is the bottom row); the
// _from_top variants take y counted downward from the top row.
namespace input {

enum class Modifiers : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
constexpr Modifiers operator|(Modifiers a, Modifiers b) {
  return static_cast<Modifiers>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Screen y (upward) of a row counted from the top.
[[nodiscard]] LONG y_from_top(LONG yFromTop);

void mouse_move(LONG x, LONG y);
void mouse_move_from_top(LONG x, LONG yFromTop);
// button 1 (left), 2 (right) or 3 (middle), at the pointer's position.
void button_down(int button);
void button_up(int button);
void click(int button);  // down and up

// A key with its scan code, character (0 for none) and virtual key (0 for
// none). The modifiers are added to those of shift, ctrl and alt keys held
// down (key_down with VK_SHIFT, VK_CTRL, VK_ALT).
void key_down(UCHAR scanCode, USHORT character, USHORT virtualKey = 0, Modifiers modifiers = Modifiers::None);
void key_up(UCHAR scanCode, USHORT character, USHORT virtualKey = 0, Modifiers modifiers = Modifiers::None);
void press_key(UCHAR scanCode, USHORT character, USHORT virtualKey = 0,
               Modifiers modifiers = Modifiers::None);  // down and up
// Presses and releases each printable ASCII character with the scan code of
// a US keyboard (shifted characters with Shift); '\n' is the Enter key.
void type_text(const char *text);

// Scan codes of a US keyboard for a few keys tests need.
inline constexpr UCHAR kScanEnter = 0x1C;
inline constexpr UCHAR kScanShift = 0x2A;
inline constexpr UCHAR kScanCtrl = 0x1D;
inline constexpr UCHAR kScanAlt = 0x38;
inline constexpr UCHAR kScanF1 = 0x3B;
inline constexpr UCHAR kScanF9 = 0x43;
inline constexpr UCHAR kScanF10 = 0x44;
inline constexpr UCHAR kScanF12 = 0x58;
inline constexpr UCHAR kScanHome = 0x47;
inline constexpr UCHAR kScanDelete = 0x53;
// The scan code of an ASCII character on a US keyboard (0 when none) and
// whether it needs Shift.
[[nodiscard]] UCHAR scan_code_of(char c, bool *needsShift = nullptr);

// Function key n (1 to 12): press and release, with modifiers.
void press_function_key(int n, Modifiers modifiers = Modifiers::None);

}  // namespace input

namespace test {

// Waits until the thread owning hmq is blocked waiting for messages with
// nothing to take: no posted or sent message, no due timer, no window to
// paint, and no device input pending anywhere. False after timeoutMs (the
// wait never sleeps; it is woken by the system) or for a dead queue.
[[nodiscard]] bool wait_idle(HMQ hmq, uint32_t timeoutMs = 10000);
// The same for every queue of the desktop at once.
[[nodiscard]] bool wait_all_idle(uint32_t timeoutMs = 10000);
// Every queue of the desktop idle as above and, in the same look, every
// queue of the control program idle (oryn::test::wait_queues_idle): what
// the windows' threads handed on to a reader of such a queue has been
// handled too, and nothing is left that could make more. A thread that
// reads such a queue must not call it.
[[nodiscard]] bool wait_system_idle(uint32_t timeoutMs = 10000);

// The screen: a pel as 0x00RRGGBB (screen coordinates, y upward; 0 outside)
// and the whole framebuffer as a PNG file.
[[nodiscard]] uint32_t screen_pixel(LONG x, LONG y);
[[nodiscard]] bool save_screenshot(const char *path);

// An image for write_png: rows top first, without padding. Without a
// palette 3 bytes a pel (red, green, blue); with one, 1 byte a pel indexing
// its 256 entries 0xAARRGGBB (alpha 0 transparent, 255 opaque).
struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  const uint8_t *pels = nullptr;
  const uint32_t *palette = nullptr;
};
// Writes an 8-bit PNG file (RGB, or colour-mapped with alpha); false on
// failure (nothing usable is left at path then).
[[nodiscard]] bool write_png(const char *path, const PngImage &image);

// The image of a pointer or icon handle (first image for icons).
struct PointerImage {
  uint32_t cx = 0;
  uint32_t cy = 0;
  uint32_t xHotspot = 0;
  uint32_t yHotspot = 0;
  std::vector<uint32_t> argb;  // rows bottom-up
};
[[nodiscard]] bool pointer_image(HPOINTER hptr, PointerImage *out);
// Number of images of an icon (1 for pointers), 0 for a bad handle.
[[nodiscard]] uint32_t pointer_image_count(HPOINTER hptr);

// What the system does when it shuts down: posts WM_QUIT to every queue that
// has not cancelled that with WinCancelShutdown(hmq, TRUE). Answers the
// number of queues it was posted to.
size_t system_shutdown();

// Whether the desktop was built: the first call that needs the window system
// builds it, nothing before (a program that never opens a window has none).
[[nodiscard]] bool desktop_built();

// The number of live windows (desktop and object window not counted).
[[nodiscard]] size_t live_window_count();

// The graphics objects alive now, for tests that check everything comes back.
struct GraphicsCounts {
  size_t presentation_spaces = 0;
  size_t device_contexts = 0;
  size_t bitmaps = 0;
  size_t regions = 0;
};
[[nodiscard]] GraphicsCounts live_graphics_counts();

// Called with every message the system hands to a window procedure (sent,
// dispatched, or the WM_CREATE a window starts with), on the thread that
// runs the procedure, just before it runs; null stops it. The watch must
// not call the window system. For tests that check where messages go.
using DeliveryWatch = void (*)(HWND hwnd, ULONG msg);
void set_delivery_watch(DeliveryWatch watch);

}  // namespace test

}  // namespace qn
