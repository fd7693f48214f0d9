// The interface of qn_test.h: configuration, clock, device input, idle waits
// and the screen.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "desktop.h"
#include "errors.h"
#include "gfx/engine.h"
#include "oryn/oryn_test.h"

namespace qn {

namespace {

// Reads bit 0x8000, which is set while a key is down, and ignores the toggle in bit 0x0001. The
// callers hold d.mu, since the table changes with every key and button event.
USHORT heldModifiers(const InputState &in) {
  USHORT fs = 0;
  if (in.physVirtualKey[VK_SHIFT] & 0x8000) fs |= KC_SHIFT;
  if (in.physVirtualKey[VK_CTRL] & 0x8000) fs |= KC_CTRL;
  if (in.physVirtualKey[VK_ALT] & 0x8000) fs |= KC_ALT;
  return fs;
}

USHORT modifierFlags(input::Modifiers m) {
  const auto bits = static_cast<unsigned>(m);
  USHORT fs = 0;
  if (bits & static_cast<unsigned>(input::Modifiers::Shift)) fs |= KC_SHIFT;
  if (bits & static_cast<unsigned>(input::Modifiers::Ctrl)) fs |= KC_CTRL;
  if (bits & static_cast<unsigned>(input::Modifiers::Alt)) fs |= KC_ALT;
  return fs;
}

bool isModifierKey(USHORT vk) { return vk == VK_SHIFT || vk == VK_CTRL || vk == VK_ALT; }

enum class Press : bool { Up = false, Down = true };

// The key tables are changed first and the event is built from them afterwards, all under one
// lock, so the flags in a queued event match the state it leaves behind. A vk of 0 means the key
// has a scan code only: the virtual key table is then left alone and KC_VIRTUALKEY stays off.
void queueKey(Press press, UCHAR scan, USHORT ch, USHORT vk, input::Modifiers modifiers) {
  const bool down = press == Press::Down;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  InputState &in = d.input;
  USHORT fs = KC_SCANCODE;
  if (vk) fs |= KC_VIRTUALKEY;
  // Sampled before the table changes; read later, a first press would look like a repeat and get
  // KC_PREVDOWN.
  const bool wasDown = in.physScanCode[scan] & 0x8000;
  if (down) {
    // The toggle bit flips on the way from up to down only, so auto-repeat leaves it alone. From
    // 0, press, repeat, release, press gives 0x8001, 0x8001, 0x0001, 0x8000.
    if (!wasDown) in.physScanCode[scan] ^= 0x0001;
    in.physScanCode[scan] |= 0x8000;
    if (vk) {
      if (!(in.physVirtualKey[vk & 0xFF] & 0x8000)) in.physVirtualKey[vk & 0xFF] ^= 0x0001;
      in.physVirtualKey[vk & 0xFF] |= 0x8000;
    }
    if (wasDown) fs |= KC_PREVDOWN;
    if (in.physScanCode[scan] & 0x0001) fs |= KC_TOGGLE;
  } else {
    fs |= KC_KEYUP;
    // Clears the down bit and keeps the toggle bit, which the next press needs.
    in.physScanCode[scan] &= static_cast<USHORT>(~0x8000u);
    if (vk) in.physVirtualKey[vk & 0xFF] &= static_cast<USHORT>(~0x8000u);
    // A modifier released with no other key pressed since it went down. Every key down overwrites
    // lastKeyDownVk, with 0 for a key that has no virtual key, so Shift down, a down, a up, Shift
    // up is not a lone Shift.
    if (isModifierKey(vk) && in.lastKeyDownVk == vk) fs |= KC_LONEKEY;
    if (in.physScanCode[scan] & 0x0001) fs |= KC_TOGGLE;
  }
  // The caller's modifiers mark this one event and leave the key tables as they are. The tables
  // are already updated, so the release of Shift no longer counts Shift as held.
  USHORT mods = static_cast<USHORT>(heldModifiers(in) | modifierFlags(modifiers));
  // A modifier key's own message carries its state as it was pressed.
  if (down && vk == VK_SHIFT) mods |= KC_SHIFT;
  if (down && vk == VK_CTRL) mods |= KC_CTRL;
  if (down && vk == VK_ALT) mods |= KC_ALT;
  fs |= mods;
  // With Ctrl or Alt the event keeps its character code but is not flagged as a character, so Ctrl
  // with c does not read as typed text.
  if (ch && !(mods & (KC_CTRL | KC_ALT))) fs |= KC_CHAR;
  if (down) in.lastKeyDownVk = vk;

  RawInput e;
  e.kind = down ? RawKind::KeyDown : RawKind::KeyUp;
  // Stamped from the desktop's clock, so under a manual clock event times move only when the test
  // moves them.
  e.time = d.clock.now();
  e.pos = in.pointer;
  e.kcFlags = fs;
  e.scanCode = scan;
  e.character = ch;
  e.virtualKey = vk;
  d.queueInput(e);
}

// Buttons other than 1 to 3 are ignored. They share the virtual key table with the keyboard but
// use only its down bit, with no toggle.
void queueButton(Press press, int button) {
  if (button < 1 || button > 3) return;
  const bool down = press == Press::Down;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const USHORT vk = button == 1 ? VK_BUTTON1 : button == 2 ? VK_BUTTON2 : VK_BUTTON3;
  if (down) {
    d.input.physVirtualKey[vk] |= 0x8000;
  } else {
    d.input.physVirtualKey[vk] &= static_cast<USHORT>(~0x8000u);
  }
  RawInput e;
  e.kind = down ? RawKind::ButtonDown : RawKind::ButtonUp;
  e.time = d.clock.now();
  // A button event takes no position of its own: it happens where the pointer is, so a test moves
  // the pointer first.
  e.pos = d.input.pointer;
  e.button = button;
  e.kcFlags = heldModifiers(d.input);
  d.queueInput(e);
}

}  // namespace

// ---- configuration -----------------------------------------------------------

namespace config {

DesktopConfig from_environment() { return configFromEnvironment(); }

DesktopConfig current() {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.cfg;
}

// Refused while any message queue exists. The check and the rebuild share one hold of the lock, so
// the answer still holds when the rebuild starts.
bool reset_desktop(const DesktopConfig &cfg) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  if (d.queues.size() > 0) return false;
  return d.rebuild(cfg);
}

// The setting is held twice, in the configuration and in the system values; both change under one
// lock so that they agree.
void set_double_click_time(uint32_t ms) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  d.cfg.doubleClickTime = ms;
  d.sysValues[SV_DBLCLKTIME] = static_cast<LONG>(ms);
}

}  // namespace config

// ---- clock -------------------------------------------------------------------------

namespace clock {

// Each change of the clock wakes the queues, so that threads waiting on a time look at it again
// instead of sleeping on by the old one.
void set_manual(uint32_t startMs) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  d.clock.setManual(startMs);
  d.wakeAllQueues();
}

void set_real() {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  d.clock.setReal();
  d.wakeAllQueues();
}

bool is_manual() { return Desktop::current().clock.isManual(); }

void set(uint32_t ms) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  d.clock.set(ms);
  d.wakeAllQueues();
}

void advance(uint32_t ms) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  d.clock.advance(ms);
  d.wakeAllQueues();
}

uint32_t now() { return Desktop::current().clock.now(); }

}  // namespace clock

// ---- device input -------------------------------------------------------------------

namespace input {

// Turns a row counted from the top into the bottom-up y used here. The 1 is there because rows
// count from 0: with a height of 480, row 0 becomes 479 and row 479 becomes 0.
LONG y_from_top(LONG yFromTop) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.cfg.height - 1 - yFromTop;
}

void mouse_move(LONG x, LONG y) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  d.setPointerPos(x, y);
  RawInput e;
  e.kind = RawKind::MouseMove;
  e.time = d.clock.now();
  // Takes the position setPointerPos stored, not x and y, so the event and the pointer state
  // cannot differ.
  e.pos = d.input.pointer;
  e.kcFlags = heldModifiers(d.input);
  d.queueInput(e);
}

void mouse_move_from_top(LONG x, LONG yFromTop) { mouse_move(x, y_from_top(yFromTop)); }

void button_down(int button) { queueButton(Press::Down, button); }
void button_up(int button) { queueButton(Press::Up, button); }

// Two separate events, each queued under its own hold of the lock, so input from another thread
// may come between them.
void click(int button) {
  button_down(button);
  button_up(button);
}

void key_down(UCHAR scanCode, USHORT character, USHORT virtualKey, Modifiers modifiers) {
  queueKey(Press::Down, scanCode, character, virtualKey, modifiers);
}

void key_up(UCHAR scanCode, USHORT character, USHORT virtualKey, Modifiers modifiers) {
  queueKey(Press::Up, scanCode, character, virtualKey, modifiers);
}

void press_key(UCHAR scanCode, USHORT character, USHORT virtualKey, Modifiers modifiers) {
  key_down(scanCode, character, virtualKey, modifiers);
  key_up(scanCode, character, virtualKey, modifiers);
}

// Answers the scan code of the key that types c on this layout, or 0 when there is none.
// needsShift may be null; otherwise it is written in every case, false for an unknown character.
UCHAR scan_code_of(char c, bool *needsShift) {
  static constexpr const char *kRows[][2] = {
      {"`1234567890-=", "~!@#$%^&*()_+"},
      {"qwertyuiop[]", "QWERTYUIOP{}"},
      {"asdfghjkl;'", "ASDFGHJKL:\""},
      {"zxcvbnm,./", "ZXCVBNM<>?"},
  };
  static constexpr UCHAR kFirst[] = {0x29, 0x10, 0x1E, 0x2C};
  if (needsShift) *needsShift = false;
  // Space, backslash and bar are in none of the row strings, so they are answered before the
  // search.
  if (c == ' ') return 0x39;
  if (c == '\\') return 0x2B;
  if (c == '|') {
    if (needsShift) *needsShift = true;
    return 0x2B;
  }
  for (int row = 0; row < 4; ++row) {
    for (int shifted = 0; shifted < 2; ++shifted) {
      const char *keys = kRows[row][shifted];
      for (int i = 0; keys[i]; ++i) {
        if (keys[i] != c) continue;
        if (needsShift) *needsShift = shifted != 0;
        // The top row starts with ` at 0x29 and goes on with 1 at 0x02.
        if (row == 0) return i == 0 ? 0x29 : static_cast<UCHAR>(0x01 + i);
        // Keys in a row have consecutive codes: D is at index 2 of the shifted third row, so it
        // gives 0x1E + 2 = 0x20 with Shift needed.
        return static_cast<UCHAR>(kFirst[row] + i);
      }
    }
  }
  return 0;
}

// Types each character as a full press and release. A null text does nothing, and characters
// without a key on the layout are skipped silently.
void type_text(const char *text) {
  if (!text) return;
  for (const char *p = text; *p; ++p) {
    const char c = *p;
    if (c == '\n') {
      press_key(kScanEnter, 0x0D, VK_NEWLINE);
      continue;
    }
    if (c == '\t') {
      press_key(0x0F, 0x09, VK_TAB);
      continue;
    }
    if (c == '\b') {
      press_key(0x0E, 0x08, VK_BACKSPACE);
      continue;
    }
    bool shift = false;
    const UCHAR scan = scan_code_of(c, &shift);
    if (!scan) continue;
    const auto ch = static_cast<USHORT>(static_cast<unsigned char>(c));
    // Among the characters that come this far only the space has a virtual key; the others go out
    // by scan code and character.
    const USHORT vk = c == ' ' ? VK_SPACE : 0;
    // Shift is pressed as a key of its own, so heldModifiers finds it down for the character. An A
    // makes four events: Shift down, A down, A up, Shift up.
    if (shift) key_down(kScanShift, 0, VK_SHIFT);
    press_key(scan, ch, vk);
    if (shift) key_up(kScanShift, 0, VK_SHIFT);
  }
}

void press_function_key(int n, Modifiers modifiers) {
  if (n < 1 || n > 12) return;
  // The codes are not consecutive over all twelve keys: F1 to F10 are 0x3B to 0x44, then F11 and
  // F12 are 0x57 and 0x58.
  const UCHAR scan = n <= 10 ? static_cast<UCHAR>(0x3A + n) : static_cast<UCHAR>(0x57 + (n - 11));
  press_key(scan, 0, static_cast<USHORT>(VK_F1 + n - 1), modifiers);
}

}  // namespace input

// ---- waiting and the screen -------------------------------------------------------------

namespace test {

// False when the time runs out or the queue does not exist. The deadline is on the steady clock,
// not the desktop's, so a manual clock that stands still does not stop the timeout.
bool wait_idle(HMQ hmq, uint32_t timeoutMs) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Looked up afresh on each pass: waiting gives up the lock, and the queue may be destroyed
    // meanwhile.
    MessageQueue *q = d.queueOf(hmq);
    if (!q) return false;
    if (d.isIdle(*q)) return true;
    if (d.idleChanged.wait_until(lk, deadline) == std::cv_status::timeout) {
      // One last look, as the queue may have become idle just as the time ran out.
      q = d.queueOf(hmq);
      return q && d.isIdle(*q);
    }
  }
}

bool wait_all_idle(uint32_t timeoutMs) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto allIdle = [&] {
    // Device input still waiting or being handed over will make work for some queue, so the
    // desktop is busy even if every queue looks idle.
    if (!d.input.events.empty() || d.input.inFlight) return false;
    bool idle = true;
    d.queues.forEach([&](HMQ, MessageQueue &q) {
      // Queues without pumps set are left out, so they cannot hold up the wait.
      if (q.pumps && !d.isIdle(q)) idle = false;
    });
    return idle;
  };
  for (;;) {
    if (allIdle()) return true;
    if (d.idleChanged.wait_until(lk, deadline) == std::cv_status::timeout) return allIdle();
  }
}

// Both waits draw on one deadline, so the rounds together keep to timeoutMs rather than each
// getting it anew.
bool wait_system_idle(uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto left = [&] {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Held at 0 once the deadline has passed; a negative count cast to unsigned would become a
    // wait of weeks.
    return static_cast<uint32_t>(std::max<int64_t>(0, ms.count()));
  };
  // Each side may hand the other more work; both idle in one look is the end.
  for (;;) {
    if (!wait_all_idle(left()) || !oryn::test::wait_queues_idle(left())) return false;
    // The waits above run one after the other, so the desktop may be busy again by the time the
    // second ends. Zero timeouts make this a check without waiting.
    if (wait_all_idle(0) && oryn::test::wait_queues_idle(0)) return true;
    if (left() == 0) return false;
  }
}

// Answers 0 when the pel cannot be copied, which a caller cannot tell from a pel whose value is 0.
uint32_t screen_pixel(LONG x, LONG y) {
  std::vector<uint32_t> pel;
  return screen::copy_rgb(screen::Area{x, y, 1, 1}, pel) ? pel[0] : 0;
}

bool save_screenshot(const char *path) { return screen::save_png(path); }

// Gives the first image only, even when the pointer has several; out is untouched when the answer
// is false.
bool pointer_image(HPOINTER hptr, PointerImage *out) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const PointerShape *p = d.pointers.get(hptr);
  if (!p || p->images.empty() || !out) return false;
  *out = p->images.front();
  return true;
}

uint32_t pointer_image_count(HPOINTER hptr) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const PointerShape *p = d.pointers.get(hptr);
  return p ? static_cast<uint32_t>(p->images.size()) : 0;
}

// Posts WM_QUIT to each queue that has not cancelled shutdown and counts the posts that succeeded.
// It does not wait for the queues to end.
size_t system_shutdown() {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  size_t posted = 0;
  d.queues.forEach([&](HMQ, MessageQueue &q) {
    if (!q.cancelShutdown && d.post(q, 0, WM_QUIT, nullptr, nullptr)) ++posted;
  });
  return posted;
}

bool desktop_built() { return Desktop::existing() != nullptr; }

// These tables belong to the graphics engine and have its mutex, not the desktop's; one hold makes
// the four counts fit together.
GraphicsCounts live_graphics_counts() {
  gfx::Engine &e = gfx::Engine::instance();
  std::lock_guard lock(e.mutex);
  return {e.spaces.size(), e.dcs.size(), e.bitmaps.size(), e.regions.size()};
}

// Counts the windows in the handle table; the desktop and object roots live outside it and are not
// included.
size_t live_window_count() {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.tree.count();
}

}  // namespace test

}  // namespace qn
