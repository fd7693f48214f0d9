// Helpers of the menu tests: the native record behind a menu component's
// peer, the menu window and id of its entry, and the pointer moved onto it.
#pragma once

#include "awt_support.hpp"
#include "kovai/vm.hpp"
#include "kovaw_test/device_input.hpp"
#include "qn/qn.h"
#include "velk/awt_menu.h"
#include "velk/awt_records.h"

namespace awt_test {

// The native record behind a menu component's peer; null without one.
template <class Record>
Record *recordOf(const awt::MenuComponent &m) {
  HObject *peer = vm::get_ref(m.handle(), "peer");
  // Both peer layouts begin with pData.
  return peer != nullptr
             ? reinterpret_cast<Record *>(unhandAs<Classvelk_awt_oryn_MMenuBarPeer>(peer)->pData.load())
             : nullptr;
}

struct Entry {
  HWND holder = NULLHANDLE;
  USHORT id = 0;
};
inline Entry entryOf(const awt::Menu &m) {
  const MenuData *md = recordOf<MenuData>(m);
  return md != nullptr ? Entry{md->cd.hwnd, md->id} : Entry{};
}
inline Entry entryOf(const awt::MenuItem &m) {
  const MenuItemData *item = recordOf<MenuItemData>(m);
  return item != nullptr ? Entry{item->cd.hwnd, item->id} : Entry{};
}

// The pointer to the centre of an entry; false when it has no rectangle.
template <class M>
bool pointAt(const M &m) {
  const Entry e = entryOf(m);
  RECTL r{};
  if (e.holder == NULLHANDLE ||
      !WinSendMsg(e.holder, MM_QUERYITEMRECT, MPFROM2SHORT(e.id, FALSE), MPFROMP(&r)))
    return false;
  kovaw_test::moveTo(
      kovaw_test::screenOf(e.holder, POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2}));
  return true;
}

}  // namespace awt_test
