// Focus, activation, capture, key states, pointers and accelerator tables.
#include <algorithm>
#include <cstring>

#include "desktop.h"
#include "errors.h"
#include "oryn/oryn.h"

using namespace qn;

namespace {

// Reads an image set resource (see qn.h) with every size checked.
bool parseImageSet(const BYTE *data, ULONG size, PointerShape *out) {
  // Refuses a read that would pass the end of the data. memcpy is used because the offset need not
  // be aligned for a ULONG.
  auto readU32 = [&](size_t offset, ULONG *v) {
    if (offset + 4 > size) return false;
    std::memcpy(v, data + offset, 4);
    return true;
  };
  ULONG magic = 0, count = 0;
  // The order matters: magic and count are judged only after both were read. The limit of 64
  // images also bounds the work a damaged header can cause.
  if (!readU32(0, &magic) || !readU32(4, &count) || magic != QN_IMAGESET_MAGIC || count == 0 || count > 64) {
    return false;
  }
  size_t offset = 8;
  for (ULONG i = 0; i < count; ++i) {
    ULONG cx = 0, cy = 0, hx = 0, hy = 0;
    if (!readU32(offset, &cx) || !readU32(offset + 4, &cy) || !readU32(offset + 8, &hx) ||
        !readU32(offset + 12, &hy)) {
      return false;
    }
    // With both sides at most 256, an image takes at most 256 * 256 * 4 = 262144 bytes, so the
    // sums below cannot overflow. The hot spot must lie inside the image.
    if (cx == 0 || cy == 0 || cx > 256 || cy > 256 || hx >= cx || hy >= cy) return false;
    offset += 16;
    const size_t bytes = static_cast<size_t>(cx) * cy * 4;
    // Checked before the pixel buffer is allocated. A set with one 32 by 32 image needs 8 bytes of
    // header, 16 of image header and 4096 of pixels, 4120 in all; bytes beyond the last image are
    // ignored.
    if (offset + bytes > size) return false;
    test::PointerImage img;
    img.cx = cx;
    img.cy = cy;
    img.xHotspot = hx;
    img.yHotspot = hy;
    img.argb.resize(static_cast<size_t>(cx) * cy);
    std::memcpy(img.argb.data(), data + offset, bytes);
    offset += bytes;
    // A failure in a later image leaves the earlier ones in out, so the caller must discard the
    // shape when the result is false.
    out->images.push_back(std::move(img));
  }
  return true;
}

// Loads and parses the resource without the desktop lock and takes it only to add the finished
// shape to the table. Returns 0 with the last error set on failure.
HPOINTER loadImageSet(HMODULE hmod, ULONG type, ULONG id) {
  PVOID data = nullptr;
  ULONG size = 0;
  if (DosQueryResourceSize(hmod, type, id, &size) != NO_ERROR ||
      DosGetResource(hmod, type, id, &data) != NO_ERROR || !data) {
    setLastError(QNERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  auto shape = std::make_unique<PointerShape>();
  const bool ok = parseImageSet(static_cast<const BYTE *>(data), size, shape.get());
  // The pixels have been copied into the shape, so the resource can go at once, whether parsing
  // succeeded or not.
  DosFreeResource(data);
  if (!ok) {
    setLastError(QNERR_INVALID_RESOURCE);
    return 0;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const HPOINTER h = d.pointers.add(std::move(shape));
  if (!h) setLastError(QNERR_OUT_OF_MEMORY);
  return h;
}

}  // namespace

extern "C" {

// ---- focus, activation, capture ----------------------------------------------------

BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
  if (injectedFault("WinSetFocus")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.setFocus(lk, hwndNewFocus) ? TRUE : FALSE;
}

HWND WinQueryFocus(HWND) {
  if (injectedFault("WinQueryFocus")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // The stored handle may name a window that no longer exists; the lookup turns it into 0. The
  // queries for the active window and the capture do the same.
  return d.tree.find(d.input.focus) ? d.input.focus : 0;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
  if (injectedFault("WinSetActiveWindow")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.setActive(lk, hwnd, AndFocus::Yes) ? TRUE : FALSE;
}

HWND WinQueryActiveWindow(HWND) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.tree.find(d.input.active) ? d.input.active : 0;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
  if (injectedFault("WinSetCapture")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // Either value gives up the capture, whoever holds it.
  if (hwnd == 0 || hwnd == HWND_DESKTOP) {
    d.input.capture = 0;
  } else {
    if (!d.window(hwnd)) return FALSE;
    d.input.capture = hwnd;
  }
  // Reached on release as well as on a new capture, and even if the holder is unchanged.
  d.wakeAllQueues();
  return TRUE;
}

HWND WinQueryCapture(HWND) {
  if (injectedFault("WinQueryCapture")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.tree.find(d.input.capture) ? d.input.capture : 0;
}

LONG WinGetKeyState(HWND, LONG vkey) {
  // The value serves as an array index, and a negative one would become a huge size_t. An error
  // returns 0, so only the last error tells it apart from a state of 0.
  if (vkey < 0 || vkey > 0xFF) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.input.keyState[static_cast<size_t>(vkey)];
}

LONG WinGetPhysKeyState(HWND, LONG scancode) {
  if (scancode < 0 || scancode > 0xFF) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.input.physScanCode[static_cast<size_t>(scancode)];
}

// ---- pointers -------------------------------------------------------------------------

HPOINTER WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
  if (injectedFault("WinLoadPointer")) return 0;
  return loadImageSet(hmod, RT_POINTER, idres);
}

HPOINTER WinLoadIcon(HWND, HMODULE hmod, ULONG idres) {
  if (injectedFault("WinLoadIcon")) return 0;
  return loadImageSet(hmod, RT_ICON, idres);
}

BOOL WinDestroyPointer(HPOINTER hptr) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  PointerShape *p = d.pointers.get(hptr);
  // System pointers are refused like unknown handles, as they are shared by all callers of
  // WinQuerySysPointer.
  if (!p || p->system) {
    setLastError(QNERR_INVALID_HPOINTER);
    return FALSE;
  }
  // Switch to the arrow before the removal, so that the current shape never names a pointer that
  // is gone.
  if (d.input.pointerShape == hptr) d.setPointerShape(d.systemPointers[SPTR_ARROW]);
  d.pointers.remove(hptr);
  return TRUE;
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL fCopy) {
  if (injectedFault("WinQuerySysPointer")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // Identifiers start at 1, so 0 is refused although it could index the array.
  if (iptr < 1 || iptr > SPTR_CPTR) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  const HPOINTER system = d.systemPointers[static_cast<size_t>(iptr)];
  // Without fCopy the caller gets the shared handle, which WinDestroyPointer refuses to destroy.
  if (!fCopy) return system;
  auto copy = std::make_unique<PointerShape>(*d.pointers.get(system));
  // The copied flag would make WinDestroyPointer reject the copy, and the caller could never free
  // it.
  copy->system = false;
  return d.pointers.add(std::move(copy));
}

BOOL WinSetPointer(HWND, HPOINTER hptr) {
  if (injectedFault("WinSetPointer")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // 0 is accepted and passed on without a lookup.
  if (hptr && !d.pointers.get(hptr)) {
    setLastError(QNERR_INVALID_HPOINTER);
    return FALSE;
  }
  d.setPointerShape(hptr);
  return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
  if (injectedFault("WinQueryPointer")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  return d.input.pointerShape;
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
  if (injectedFault("WinQueryPointerPos")) return FALSE;
  if (!pptl) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  *pptl = d.input.pointer;
  return TRUE;
}

BOOL WinSetPointerPos(HWND, LONG x, LONG y) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  d.setPointerPos(x, y);
  RawInput move;
  move.kind = RawKind::MouseMove;
  move.time = d.clock.now();
  // Read back from the desktop after setPointerPos instead of using x and y, so the event carries
  // the position actually stored.
  move.pos = d.input.pointer;
  d.queueInput(move);
  return TRUE;
}

// ---- accelerator tables ------------------------------------------------------------------

HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame) {
  if (injectedFault("WinQueryAccelTable")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // Without a frame window the system table is meant. For a window, the result is 0 when it has no
  // table of its own.
  if (!hwndFrame) {
    (void)hab;
    return d.systemAccel;
  }
  Window *w = d.window(hwndFrame);
  return w ? w->accel : 0;
}

// With a null pAccelTable this returns the size needed for the whole table, so a caller can ask
// first, allocate, and call again.
ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax) {
  if (injectedFault("WinCopyAccelTable")) return 0;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const AccelTable *t = d.accelTables.get(haccel);
  if (!t) {
    setLastError(QNERR_INVALID_HACCEL);
    return 0;
  }
  const size_t size = ACCELTABLE_SIZE(t->entries.size());
  if (!pAccelTable) return static_cast<ULONG>(size);
  const size_t header = offsetof(ACCELTABLE, aaccel);
  // Also keeps the subtraction below from wrapping around, since cbCopyMax is unsigned.
  if (cbCopyMax < header) {
    setLastError(QNERR_BUFFER_TOO_SMALL);
    return 0;
  }
  // Only whole entries are copied. For a table of 5 entries and room for the header plus two and a
  // half, fit is 2, cAccel becomes 2, and the result is the size of the header and two entries.
  const size_t fit = std::min(t->entries.size(), (cbCopyMax - header) / sizeof(ACCEL));
  pAccelTable->cAccel = static_cast<USHORT>(fit);
  pAccelTable->codepage = t->codepage;
  std::memcpy(pAccelTable->aaccel, t->entries.data(), fit * sizeof(ACCEL));
  return static_cast<ULONG>(header + fit * sizeof(ACCEL));
}

HACCEL WinCreateAccelTable(HAB, PACCELTABLE pAccelTable) {
  if (injectedFault("WinCreateAccelTable")) return 0;
  if (!pAccelTable) {
    setLastError(QNERR_INVALID_PARAMETER);
    return 0;
  }
  auto t = std::make_unique<AccelTable>();
  t->codepage = pAccelTable->codepage;
  // The entries are copied, so the caller may free its buffer afterwards. cAccel is taken at its
  // word: the array must really hold that many entries.
  t->entries.assign(pAccelTable->aaccel, pAccelTable->aaccel + pAccelTable->cAccel);
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const HACCEL h = d.accelTables.add(std::move(t));
  if (!h) setLastError(QNERR_OUT_OF_MEMORY);
  return h;
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  const AccelTable *t = d.accelTables.get(haccel);
  // The system table stays for the life of the desktop's users; to the caller it looks like an
  // invalid handle.
  if (!t || t->system) {
    setLastError(QNERR_INVALID_HACCEL);
    return FALSE;
  }
  // Windows and queues that refer to the table are not visited here; translateAccel skips a handle
  // that has no table.
  d.accelTables.remove(haccel);
  return TRUE;
}

BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame) {
  if (injectedFault("WinSetAccelTable")) return FALSE;
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  // 0 is allowed and takes the table away from the window or queue.
  if (haccel && !d.accelTables.get(haccel)) {
    setLastError(QNERR_INVALID_HACCEL);
    return FALSE;
  }
  if (hwndFrame) {
    Window *w = d.window(hwndFrame);
    if (!w) return FALSE;
    w->accel = haccel;
    return TRUE;
  }
  // Without a frame the table goes to the queue of the anchor block, where translateAccel finds it
  // when it is called without a table.
  AnchorBlock *ab = d.anchorBlock(hab);
  MessageQueue *q = ab ? d.queueOf(ab->hmq) : nullptr;
  if (!q) {
    setLastError(QNERR_NO_MSG_QUEUE);
    return FALSE;
  }
  q->accel = haccel;
  return TRUE;
}

BOOL WinTranslateAccel(HAB, HWND hwnd, HACCEL haccel, PQMSG pqmsg) {
  Desktop &d = Desktop::current();
  Lock lk(d.mu);
  Window *w = d.window(hwnd);
  if (!w || !pqmsg) return FALSE;
  if (haccel && !d.accelTables.get(haccel)) {
    setLastError(QNERR_INVALID_HACCEL);
    return FALSE;
  }
  // With haccel 0 the window's queue, not the calling thread's, supplies the first table to
  // search.
  return d.translateAccel(hwnd, haccel, w->queue, pqmsg) ? TRUE : FALSE;
}

}  // extern "C"
