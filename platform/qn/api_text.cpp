// The default window procedure, window text, presentation parameters, code
// pages and string resources.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "code_page.h"
#include "desktop.h"
#include "errors.h"
#include "oryn/oryn.h"

using namespace qn;

namespace {

// Largest value in bytes that WinSetPresParam accepts: 4096 passes and 4097 is refused.
constexpr ULONG kMaxPresParam = 4096;

enum class Inheriting : bool { No = false, Yes = true };

// Where a window finds a presentation parameter: itself, then (inheriting)
// its owners, then its parents.
const std::vector<BYTE> *findPresParam(Desktop &d, Window &w, ULONG id1, ULONG id2, Inheriting inherit,
                                       ULONG *found, Window **source) {
  // Within one window id1 wins over id2, and a zero id is skipped. Nearness counts for more than
  // that order: if w has id2 and its owner has id1, the value of id2 on w is returned.
  auto at = [&](Window &x) -> const std::vector<BYTE> * {
    for (ULONG id : {id1, id2}) {
      if (!id) continue;
      auto it = x.presParams.find(id);
      if (it != x.presParams.end()) {
        if (found) *found = id;
        if (source) *source = &x;
        return &it->second;
      }
    }
    return nullptr;
  };
  if (const auto *v = at(w)) return v;
  if (inherit == Inheriting::No) return nullptr;
  // Owner links can form a ring, since WinSetOwner accepts any valid window, so the walk stops
  // after 256 owners. The parent walk below needs no such limit because WinSetParent refuses a
  // parent from the window's own subtree.
  int guard = 0;
  for (Window *o = d.tree.find(w.owner); o && !d.tree.isRoot(*o) && guard < 256;
       o = d.tree.find(o->owner), ++guard) {
    if (const auto *v = at(*o)) return v;
  }
  // This walk starts from the parent of w again, not from the last owner reached; parents of
  // owners are not searched.
  for (Window *p = w.parent; p && !d.tree.isRoot(*p); p = p->parent) {
    if (const auto *v = at(*p)) return v;
  }
  return nullptr;
}

// The windows that see a change of id on w: w itself and those that
// inherit the value from it.
std::vector<HWND> presParamAudience(Desktop &d, Window &w, ULONG id) {
  std::vector<HWND> out{w.hwnd};
  // Plain pointers are enough here because no message is sent while the list is in use. The
  // callers, which do send, get handles instead.
  std::vector<Window *> all;
  auto collect = [&](Window &x) {
    if (!d.tree.isRoot(x)) all.push_back(&x);
  };
  d.tree.forEachInSubtree(d.tree.desktop(), collect);
  d.tree.forEachInSubtree(d.tree.objectRoot(), collect);
  for (Window *x : all) {
    // A window holding its own value for id is not affected by a change on w.
    if (x == &w || x->presParams.count(id)) continue;
    Window *source = nullptr;
    // The lookup must end at w itself. If some nearer owner or parent also sets id, that one hides
    // w and the window is left out.
    if (findPresParam(d, *x, id, 0, Inheriting::Yes, nullptr, &source) && source == &w)
      out.push_back(x->hwnd);
  }
  return out;
}

// cchMax counts the terminator. "Hello" with cchMax 4 stores "Hel" and returns 3; with cchMax 1
// just the terminator is stored and 0 is returned.
LONG copyText(const std::string &text, LONG cchMax, PCHAR buffer) {
  if (!buffer || cchMax <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(cchMax - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LONG>(n);
}

}  // namespace

extern "C" {

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.tree.find(hwnd);
  if (!w) {
    setLastError(QNERR_INVALID_HWND);
    return nullptr;
  }
  switch (msg) {
    case WM_SETTEXT:
      // The text is copied into the window, so the sender's buffer need not outlive the message.
      // Null clears the text.
      w->text = mp1 ? static_cast<const char *>(mp1) : "";
      return reinterpret_cast<MRESULT>(TRUE);
    case WM_QUERYTEXT:
      return MRFROMLONG(copyText(w->text, LONGFROMMP(mp2), static_cast<PCHAR>(mp1)));
    case WM_QUERYTEXTLENGTH:
      return MRFROMLONG(static_cast<LONG>(w->text.size()));
    case WM_CLOSE:
      // Closing by default posts WM_QUIT to the window's queue and does not destroy the window
      // itself.
      if (w->queue) d.post(*w->queue, hwnd, WM_QUIT, nullptr, nullptr);
      return nullptr;
    case WM_SYSCOMMAND:
      // SC_CLOSE becomes a posted WM_CLOSE, so the window's own procedure gets to decide about it
      // later, from its queue.
      if (SHORT1FROMMP(mp1) == SC_CLOSE && w->queue) d.post(*w->queue, hwnd, WM_CLOSE, nullptr, nullptr);
      return nullptr;
    case WM_TRANSLATEACCEL: {
      auto *qmsg = static_cast<QMSG *>(mp1);
      // A window with its own accelerator table uses that and asks no further. Otherwise the
      // message climbs from parent to parent until a top-level window is reached, which tries the
      // translation with table 0.
      if (w->accel)
        return reinterpret_cast<MRESULT>(d.translateAccel(hwnd, w->accel, w->queue, qmsg) ? 1 : 0);
      if (w->parent && !d.tree.isRoot(*w->parent)) return d.send(lk, w->parent->hwnd, msg, mp1, mp2);
      if (d.tree.isRoot(*w)) return nullptr;
      return reinterpret_cast<MRESULT>(d.translateAccel(hwnd, 0, w->queue, qmsg) ? 1 : 0);
    }
    case WM_PAINT: {
      // WinBeginPaint takes the lock itself, so it is given up first.
      lk.unlock();
      RECTL r;
      // The begin and end pair draws nothing of its own, but WinBeginPaint empties the invalid
      // region. Without it the window would stay invalid after its WM_PAINT was handled.
      if (HPS hps = WinBeginPaint(hwnd, 0, &r)) WinEndPaint(hps);
      return nullptr;
    }
    case WM_MOUSEMOVE:
      // The size check keeps the index inside the table when no arrow pointer has been loaded.
      if (d.systemPointers.size() > SPTR_ARROW) d.setPointerShape(d.systemPointers[SPTR_ARROW]);
      return reinterpret_cast<MRESULT>(TRUE);
    case WM_WINDOWPOSCHANGED: {
      const auto *swp = static_cast<const SWP *>(mp1);
      if (!swp) return nullptr;
      // mp1 points to two entries, the new position first and the old one second, as
      // WinSetWindowPos lays them out in its change array.
      const SWP &now = swp[0];
      const SWP &old = swp[1];
      // The flag alone is not enough: a resize from 100 by 50 to 100 by 50 sends no WM_SIZE. When
      // both size and position differ, WM_SIZE goes out before WM_MOVE.
      if ((now.fl & SWP_SIZE) && (now.cx != old.cx || now.cy != old.cy)) {
        d.send(lk, hwnd, WM_SIZE, MPFROM2SHORT(old.cx, old.cy), MPFROM2SHORT(now.cx, now.cy));
      }
      if ((now.fl & SWP_MOVE) && (now.x != old.x || now.y != old.y))
        d.send(lk, hwnd, WM_MOVE, nullptr, nullptr);
      return nullptr;
    }
    case WM_CHAR: {
      // F10, or Alt pressed and released alone, that no window answered
      // starts the menu bar of the window's frame.
      const USHORT fs = SHORT1FROMMP(mp1);
      const USHORT vk = SHORT2FROMMP(mp2);
      const bool f10 = !(fs & (KC_KEYUP | KC_SHIFT | KC_CTRL | KC_ALT)) && vk == VK_F10;
      const bool loneAlt = (fs & KC_KEYUP) && (fs & KC_LONEKEY) && vk == VK_ALT;
      if (!(fs & KC_VIRTUALKEY) || !(f10 || loneAlt)) return nullptr;
      Window *top = d.tree.topLevelOf(*w);
      if (!top) return nullptr;
      // The handle is copied out while the lock still protects top; the calls that follow take the
      // lock themselves.
      const HWND frame = top->hwnd;
      lk.unlock();
      const HWND menu = WinWindowFromID(frame, FID_MENU);
      // A menu that is missing, hidden or already has the focus is left alone, so repeating the
      // key does not start menu mode a second time.
      if (!menu || !WinIsWindowVisible(menu) || WinQueryFocus(HWND_DESKTOP) == menu) return nullptr;
      return WinSendMsg(menu, MM_STARTMENUMODE, MPFROMSHORT(FALSE), MPVOID);
    }
    case WM_CONTROLPOINTER:
      return mp2;
    case WM_ERASEBACKGROUND:
    case WM_CREATE:
    default:
      return nullptr;
  }
}

// ---- text ---------------------------------------------------------------------

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  if (injectedFault("WinSetWindowText")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  if (!d.window(hwnd)) return FALSE;
  bool delivered = false;
  // The text travels as a message, so a window procedure that keeps its text elsewhere can take
  // it. Success needs both delivery and a nonzero answer; delivered separates a lost message from
  // a refusal.
  const MRESULT r =
      d.send(lk, hwnd, WM_SETTEXT, const_cast<char *>(pszText ? pszText : ""), nullptr, &delivered);
  return delivered && r ? TRUE : FALSE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
  if (injectedFault("WinQueryWindowText")) return 0;
  // Ending the buffer first means that an invalid window leaves an empty string behind rather than
  // old contents.
  if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = '\0';
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  if (!d.window(hwnd) || !pchBuffer || cchBufferMax <= 0) return 0;
  const LONG n = LONGFROMMR(d.send(lk, hwnd, WM_QUERYTEXT, pchBuffer, MPFROMLONG(cchBufferMax)));
  // The answer comes from the window's procedure and may be out of range. With a buffer of 10, an
  // answer of 50 is returned as 9 and a negative one as 0.
  return std::clamp<LONG>(n, 0, cchBufferMax - 1);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  if (!d.window(hwnd)) return 0;
  // The length is asked of the window by message, so it agrees with what the same procedure gives
  // for WM_QUERYTEXT rather than with w->text.
  return LONGFROMMR(d.send(lk, hwnd, WM_QUERYTEXTLENGTH, nullptr, nullptr));
}

// ---- presentation parameters -----------------------------------------------------

BOOL WinSetPresParam(HWND hwnd, ULONG idAttrType, ULONG cbAttrValueLen, PVOID pAttrValue) {
  if (injectedFault("WinSetPresParam")) return FALSE;
  // A null pointer is accepted together with length 0, which stores an empty value. That still
  // counts as present and hides an inherited one.
  if (!idAttrType || cbAttrValueLen > kMaxPresParam || (!pAttrValue && cbAttrValueLen)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return FALSE;
  const auto *bytes = static_cast<const BYTE *>(pAttrValue);
  w->presParams[idAttrType] = std::vector<BYTE>(bytes, bytes + cbAttrValueLen);
  // The list is fixed before the first message goes out, with w at its head. Each handle is
  // checked again because an earlier receiver may have destroyed a later one.
  for (HWND h : presParamAudience(d, *w, idAttrType)) {
    if (d.tree.find(h))
      d.send(lk, h, WM_PRESPARAMCHANGED, reinterpret_cast<MPARAM>(static_cast<uintptr_t>(idAttrType)),
             nullptr);
  }
  return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG idAttrType1, ULONG idAttrType2, PULONG pulAttrTypeFound,
                        ULONG cbAttrValueLen, PVOID pAttrValue, ULONG fs) {
  if (injectedFault("WinQueryPresParam")) return 0;
  // Cleared up front, so a failed query reports type 0.
  if (pulAttrTypeFound) *pulAttrTypeFound = 0;
  if (fs & ~QPF_VALIDFLAGS) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return 0;
  ULONG found = 0;
  const std::vector<BYTE> *value =
      findPresParam(d, *w, idAttrType1, idAttrType2, (fs & QPF_NOINHERIT) ? Inheriting::No : Inheriting::Yes,
                    &found, nullptr);
  if (!value) {
    setLastError(QNERR_PARAM_NOT_FOUND);
    return 0;
  }
  if (pulAttrTypeFound) *pulAttrTypeFound = found;
  // The value is cut to the caller's buffer: 12 bytes into a buffer of 8 copies and returns 8.
  // With a null buffer 0 is returned, but the found type is still set, which shows that the
  // parameter exists.
  const ULONG n = std::min<ULONG>(static_cast<ULONG>(value->size()), pAttrValue ? cbAttrValueLen : 0);
  if (n) std::memcpy(pAttrValue, value->data(), n);
  return n;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG idAttrType) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w) return FALSE;
  if (!w->presParams.count(idAttrType)) {
    setLastError(QNERR_PARAM_NOT_FOUND);
    return FALSE;
  }
  // The audience must be worked out before the erase. Afterwards no lookup would end at w, and the
  // windows that inherited the value would not be told.
  const std::vector<HWND> audience = presParamAudience(d, *w, idAttrType);
  w->presParams.erase(idAttrType);
  for (HWND h : audience) {
    if (d.tree.find(h))
      d.send(lk, h, WM_PRESPARAMCHANGED, reinterpret_cast<MPARAM>(static_cast<uintptr_t>(idAttrType)),
             nullptr);
  }
  return TRUE;
}

// ---- code pages -------------------------------------------------------------------

BOOL WinCpTranslateString(HAB, ULONG cpSrc, PCSZ pszSrc, ULONG cpDst, ULONG cbLen, PCHAR pchDst) {
  if (injectedFault("WinCpTranslateString")) return FALSE;
  if (!pszSrc || !pchDst || cbLen == 0) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  const CodePage *from = CodePage::find(cpSrc);
  const CodePage *to = CodePage::find(cpDst);
  if (!from || !to) {
    setLastError(QNERR_CODEPAGE_NOT_SUPPORTED);
    return FALSE;
  }
  ULONG i = 0;
  // One place is kept for the terminator: with cbLen 4, "Hello" yields three translated characters
  // and a zero. Cutting the text short still counts as success.
  for (; i + 1 < cbLen; ++i) {
    const auto b = static_cast<uint8_t>(pszSrc[i]);
    if (b == 0) break;
    pchDst[i] = static_cast<char>(CodePage::translate(*from, *to, b));
  }
  pchDst[i] = '\0';
  return TRUE;
}

// Here 0 with an error set means an unknown code page.
UCHAR WinCpTranslateChar(HAB, ULONG cpSrc, UCHAR chSrc, ULONG cpDst) {
  const CodePage *from = CodePage::find(cpSrc);
  const CodePage *to = CodePage::find(cpDst);
  if (!from || !to) {
    setLastError(QNERR_CODEPAGE_NOT_SUPPORTED);
    return 0;
  }
  return CodePage::translate(*from, *to, chSrc);
}

ULONG WinQueryCpList(HAB, ULONG ccMax, PULONG prgcp) {
  static constexpr ULONG kList[] = {850, 437, 1004};
  // ccMax limits what is written, not what is returned: with ccMax 2 two entries are stored and 3
  // comes back. A caller can pass null first to learn how much room it needs.
  const ULONG n = std::min<ULONG>(ccMax, 3);
  for (ULONG i = 0; prgcp && i < n; ++i) prgcp[i] = kList[i];
  return 3;
}

// ---- strings ---------------------------------------------------------------------------

LONG WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PCHAR pchBuffer) {
  if (pchBuffer && cchMax > 0) pchBuffer[0] = '\0';
  if (injectedFault("WinLoadString")) return 0;
  if (!pchBuffer || cchMax <= 0) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  PVOID data = nullptr;
  ULONG size = 0;
  // The size is fetched as well as the data because the string in the resource need not end with a
  // zero; strnlen stops at whichever comes first.
  if (DosQueryResourceSize(hmod, RT_STRING, id, &size) != NO_ERROR ||
      DosGetResource(hmod, RT_STRING, id, &data) != NO_ERROR || !data) {
    setLastError(QNERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  const auto *bytes = static_cast<const char *>(data);
  const size_t length = strnlen(bytes, size);
  const size_t n = std::min(length, static_cast<size_t>(cchMax - 1));
  std::memcpy(pchBuffer, bytes, n);
  pchBuffer[n] = '\0';
  // The resource is released after the copy, so the caller's buffer does not depend on it.
  DosFreeResource(data);
  return static_cast<LONG>(n);
}

}  // extern "C"
