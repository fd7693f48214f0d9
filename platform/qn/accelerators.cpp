// Accelerator tables: the system table and the translation of key presses
// into commands.
#include <cctype>

#include "desktop.h"

namespace qn {

// Builds the built-in accelerator table and turns key messages into commands. A WM_CHAR message is
// unpacked into flags, scan code, character and virtual key, then compared with the entries of one
// or two tables in order. The first match rewrites the message in place as a command, system
// command or help request; without a match the message stays as it was.
HACCEL Desktop::makeSystemAccelTable() {
  auto table = std::make_unique<AccelTable>();
  table->codepage = 850;
  table->system = true;
  const USHORT vkSys = AF_VIRTUALKEY | AF_SYSCOMMAND;
  table->entries = {
      {AF_VIRTUALKEY | AF_HELP, VK_F1, SC_HELPGENERAL},
      {vkSys, VK_F10, SC_APPMENU},
      {vkSys | AF_SHIFT, VK_F1, SC_HELPKEYS},
      {vkSys | AF_SHIFT, VK_F9, SC_CONTEXTMENU},
      {vkSys | AF_SHIFT, VK_F10, SC_SYSMENU},
      {vkSys | AF_ALT, VK_F4, SC_CLOSE},
      {vkSys | AF_ALT, VK_F5, SC_RESTORE},
      {vkSys | AF_ALT, VK_F7, SC_MOVE},
      {vkSys | AF_ALT, VK_F8, SC_SIZE},
      {vkSys | AF_ALT, VK_F9, SC_MINIMIZE},
      {vkSys | AF_ALT, VK_F10, SC_MAXIMIZE},
      {vkSys | AF_ALT, VK_F11, SC_HIDE},
  };
  return accelTables.add(std::move(table));
}

static bool entryMatches(const ACCEL &e, USHORT fs, UCHAR scan, USHORT ch, USHORT vk) {
  const bool keyUp = fs & KC_KEYUP;
  // A lone-key entry fires on release, and only if the key was flagged as pressed alone; other
  // entries ignore releases.
  if (e.fs & AF_LONEKEY) {
    if (!keyUp || !(fs & KC_LONEKEY)) return false;
  } else if (keyUp) {
    return false;
  }
  // Modifiers must agree both ways: an Alt+F4 entry does not match Ctrl+Alt+F4.
  if (((e.fs & AF_SHIFT) != 0) != ((fs & KC_SHIFT) != 0)) return false;
  if (((e.fs & AF_CONTROL) != 0) != ((fs & KC_CTRL) != 0)) return false;
  if (((e.fs & AF_ALT) != 0) != ((fs & KC_ALT) != 0)) return false;
  if (e.fs & AF_VIRTUALKEY) return (fs & KC_VIRTUALKEY) && vk == e.key;
  if (e.fs & AF_SCANCODE) return (fs & KC_SCANCODE) && scan == e.key;
  const int c = ch & 0xFF;
  // Case is ignored, but the Shift test above still applies.
  return c != 0 && std::tolower(c) == std::tolower(e.key & 0xFF);
}

bool Desktop::translateAccel(HWND target, HACCEL haccel, MessageQueue *q, QMSG *msg) {
  if (!msg || msg->msg != WM_CHAR) return false;
  const ULONG mp1 = static_cast<ULONG>(reinterpret_cast<uintptr_t>(msg->mp1));
  const ULONG mp2 = static_cast<ULONG>(reinterpret_cast<uintptr_t>(msg->mp2));
  const USHORT fs = static_cast<USHORT>(mp1 & 0xFFFF);
  const UCHAR scan = static_cast<UCHAR>(mp1 >> 24);
  const USHORT ch = static_cast<USHORT>(mp2 & 0xFFFF);
  // The high half of mp2: 0x00230041 gives vk 0x23 and ch 0x41.
  const USHORT vk = static_cast<USHORT>(mp2 >> 16);
  HACCEL tables[2] = {haccel, 0};
  // An explicit table is searched alone. Otherwise the queue's table comes first, so its entries
  // override system ones for the same key.
  if (!haccel) {
    tables[0] = q ? q->accel : 0;
    tables[1] = systemAccel;
  }
  for (HACCEL h : tables) {
    const AccelTable *table = accelTables.get(h);
    if (!table) continue;
    for (const ACCEL &e : table->entries) {
      if (!entryMatches(e, fs, scan, ch, vk)) continue;
      msg->hwnd = target;
      // AF_SYSCOMMAND wins if an entry also has AF_HELP.
      msg->msg = (e.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (e.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
      msg->mp1 = MPFROMSHORT(e.cmd);
      msg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
      return true;
    }
  }
  return false;
}

}  // namespace qn
