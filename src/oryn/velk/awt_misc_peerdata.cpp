// Lookups on peer records shared by the peers, and the registry of window
// ids that lets an owner window tell which kind of control notified it.
#include <cstdint>

#include "oryn/oryn.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"

namespace {

void *asPointer(PFNWP pfn) { return reinterpret_cast<void *>(pfn); }

// The saved owner procedure of each control type.
struct PfnSlot {
  ULONG type;
  PFNWP ComponentData::*slot;
};
constexpr PfnSlot kPfnSlots[] = {
    {OBJTYPE_BUTTON, &ComponentData::pfnButton},       {OBJTYPE_CHECKBOX, &ComponentData::pfnCheckbox},
    {OBJTYPE_LIST, &ComponentData::pfnList},           {OBJTYPE_CHOICE, &ComponentData::pfnChoice},
    {OBJTYPE_MENU, &ComponentData::pfnMenu},           {OBJTYPE_MENUITEM, &ComponentData::pfnMenuItem},
    {OBJTYPE_SCROLLBAR, &ComponentData::pfnScrollbar},
};

PFNWP ComponentData::*pfnSlotOf(ULONG type) {
  for (const PfnSlot &s : kPfnSlots)
    if (s.type == type) return s.slot;
  return nullptr;
}

// The record whose slot holds the saved owner procedure of a type: that of
// the window the procedure subclassed. A frame's controls are its canvas's
// children, so their owner is the canvas; its menu bar is the frame
// window's own, so the menus' owner procedures sit on the frame window and
// must outlive the canvas, which is destroyed first. A frame whose canvas or
// its record could not be made keeps its controls' slots itself: a
// procedure saved nowhere would cut its window off from its own.
ComponentData *ownerRecordOf(ComponentData *xc, ULONG type, ULONG mask) {
  if (xc != nullptr && isFrameRecord(xc) && type != OBJTYPE_MENU && type != OBJTYPE_MENUITEM) {
    AWT_TRACE_MASK(mask, "Component is type Frame");
    ComponentData *canvas = liveRecordOf(frameDataOf(xc)->hwndCanvas);
    return canvas != nullptr ? canvas : xc;
  }
  AWT_TRACE_MASK(mask, "Component not for a frame");
  return xc;
}

// Ids in use, beside idList, so that finding a free id does not walk the
// list once per candidate.
constexpr unsigned kIdCount = 65536;
uint64_t idInUse[kIdCount / 64];

bool isInUse(USHORT id) { return (idInUse[id / 64] >> (id % 64)) & 1u; }
enum class IdUse { Taken, Free };
void markInUse(USHORT id, IdUse use) {
  const uint64_t bit = uint64_t{1} << (id % 64);
  if (use == IdUse::Taken)
    idInUse[id / 64] |= bit;
  else
    idInUse[id / 64] &= ~bit;
}

USHORT nextId(USHORT id) { return id == 65535 ? 1 : static_cast<USHORT>(id + 1); }

void lockIdList() {
  const APIRET rc = DosRequestMutexSem(idListLock, SEM_INDEFINITE_WAIT);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
}

void unlockIdList() { RELEASE_MUTEX(idListLock); }

}  // namespace

ComponentData *liveRecordOf(HWND hwnd) {
  if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return nullptr;
  return static_cast<ComponentData *>(AwtQueryWindowPtrAgainOnFailure(hwnd, 0, AWT_FILE, __LINE__));
}

extern "C" {

IDType *idList = nullptr;
USHORT lastId = 0;
HMTX idListLock = NULLHANDLE;
ULONG idListInitialised = 0;

HWND getClient(ComponentData *xc) {
  AWT_ENTRY(AWT_MASK_SERVICE, "xc=%p", static_cast<void *>(xc));
  HWND reply;
  if (isFrameRecord(xc)) {
    AWT_TRACE("Component is type Frame");
    reply = frameDataOf(xc)->hwndCanvas;
  } else {
    AWT_TRACE("Component not for a frame");
    reply = xc->hwnd;
  }
  AWT_EXIT(1, "reply=%p", asPointer(reply));
  return reply;
}

void setPfn(ULONG type, ComponentData *xc, PFNWP pfn) {
  AWT_ENTRY(AWT_MASK_SERVICE, "type=%lu,xc=%p,pfn=%p", (unsigned long)type, static_cast<void *>(xc),
            asPointer(pfn));
  ComponentData *owner = ownerRecordOf(xc, type, awt_trace_.mask);
  PFNWP ComponentData::*slot = pfnSlotOf(type);
  if (slot == nullptr) {
    AWT_TRACE("*** Unknown object type ***");
  } else if (owner != nullptr) {
    owner->*slot = pfn;
  }
  AWT_EXIT_VOID(1);
}

PFNWP getPfn(ULONG type, ComponentData *xc) {
  AWT_ENTRY(AWT_MASK_SERVICE, "type=%lu,xc=%p", (unsigned long)type, static_cast<void *>(xc));
  ComponentData *owner = ownerRecordOf(xc, type, awt_trace_.mask);
  PFNWP ComponentData::*slot = pfnSlotOf(type);
  PFNWP reply = nullptr;
  if (slot == nullptr)
    AWT_TRACE("*** Unknown object type ***");
  else if (owner != nullptr)
    reply = owner->*slot;
  AWT_EXIT(1, "reply=%p", asPointer(reply));
  return reply;
}

void setFrameCursor(ComponentData *xc) {
  AWT_ENTRY(AWT_MASK_SERVICE, "xc=%p", static_cast<void *>(xc));
  ComponentData *record = xc;
  while (record != nullptr && !isFrameRecord(record))
    record = liveRecordOf(WinQueryWindow(record->hwnd, QW_PARENT));
  const HPOINTER pointer = record != nullptr ? frameDataOf(record)->hpointer : NULLHANDLE;
  if (WinQueryPointer(HWND_DESKTOP) != pointer && !WinSetPointer(HWND_DESKTOP, pointer)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

USHORT allocIDType(ULONG type) {
  AWT_ENTRY(AWT_MASK_SERVICE, "type=%lu", (unsigned long)type);
  if (!idListInitialised) {
    AWT_TRACE("Initialising global data");
    const APIRET rc = DosCreateMutexSem(nullptr, &idListLock, 0, FALSE);
    if (rc != NO_ERROR) ORYN_ERROR(rc);
    idListInitialised = 1;
  }
  lockIdList();

  // Every value after lastId, wrapping after 65535, up to lastId itself is
  // tried at most once.
  USHORT candidate = nextId(lastId);
  for (unsigned tries = 1; isInUse(candidate) && candidate != lastId && tries < kIdCount - 1; ++tries)
    candidate = nextId(candidate);

  USHORT id = 0;
  if (!isInUse(candidate)) {
    IDType *entry = static_cast<IDType *>(awtAlloc(sizeof(IDType)));
    if (entry != nullptr) {
      AWT_TRACE("allocated entry %p", static_cast<void *>(entry));
      entry->id = candidate;
      entry->type = type;
      entry->next = idList;
      idList = entry;
      markInUse(candidate, IdUse::Taken);
      id = candidate;
    }
  }
  // lastId follows the calls, not the ids given.
  lastId = nextId(lastId);

  unlockIdList();
  AWT_EXIT(1, "id=%u", (unsigned)id);
  return id;
}

ULONG queryIDType(USHORT id) {
  AWT_ENTRY(AWT_MASK_SERVICE, "id=%u", (unsigned)id);
  ULONG type = 0;
  if (idListInitialised) {
    lockIdList();
    for (IDType *entry = idList; entry != nullptr; entry = entry->next)
      if (entry->id == id) {
        AWT_TRACE("found entry %p", static_cast<void *>(entry));
        type = entry->type;
        break;
      }
    unlockIdList();
  }
  AWT_EXIT(1, "type=%lu", (unsigned long)type);
  return type;
}

void freeIDType(USHORT id) {
  AWT_ENTRY(AWT_MASK_SERVICE, "id=%u", (unsigned)id);
  if (idListInitialised) {
    lockIdList();
    for (IDType **link = &idList; *link != nullptr; link = &(*link)->next)
      if ((*link)->id == id) {
        IDType *entry = *link;
        AWT_TRACE("freeing entry %p", static_cast<void *>(entry));
        *link = entry->next;
        markInUse(id, IdUse::Free);
        awtFree(entry);
        break;
      }
    unlockIdList();
  }
  AWT_EXIT_VOID(1);
}

}  // extern "C"
