// The making of a control peer's window and record, shared by the peers
// whose control is a QN control window in the parent's client window: the
// zero-filled record in the peer's pData, the window id, the control, the
// owner's subclass once per owner and kind, then the record's header, its
// window word and the control's own subclass. What a kind adds between the
// two halves (presentation, its own fields) stays with the peer.
#pragma once

#include <cstddef>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "qn/qn.h"
#include "velk/awt_records.h"

// Where a control's window id comes from.
enum class ControlId {
  Registry,  // allocIDType for the kind, given back when the control fails
  Own,       // the peer's own (0 for none), passed to startControl
};

struct ControlKind {
  ULONG objectType;
  PCSZ windowClass;
  size_t recordSize;
  ControlId id;
  PFNWP ownerProc;    // the owner's subclass, once per owner and kind; null: the owner is left alone
  PFNWP controlProc;  // the control's own subclass
};

// The window of a control, as the kind asks for it.
struct ControlWindow {
  ULONG style = 0;
  PCSZ text = "";
  PVOID ctlData = nullptr;
  USHORT id = 0;  // with ControlId::Own
};

struct NewControl {
  ComponentData *record = nullptr;  // zero-filled, in the peer's pData; null when memory ran out
  HWND hwnd = NULLHANDLE;           // NULLHANDLE when the window system refused
  USHORT id = 0;
  const char *exception = nullptr;  // "java/lang/OutOfMemoryError" without a record or id, else null

  bool made() const { return record != nullptr && hwnd != NULLHANDLE; }
};

// The first half: record, id, control in hwndParent and the subclass of
// owner (the parent's record) for the kind.
NewControl startControl(const ControlKind &kind, HObject *self, ComponentData *owner, HWND hwndParent,
                        const ControlWindow &window);

// The second half. When the control was made: the record's header, its
// window word and the control's subclass, answering the procedure it
// replaced. Otherwise (also when the window word would not take the record:
// the control is destroyed, its hwnd cleared) the registry id and the
// record go again, the peer keeps none, and the answer is null.
PFNWP finishControlWindow(const ControlKind &kind, HObject *self, NewControl &control);

// What an owner's subclass for a kind ends with: the message to the
// owner's window procedure before that subclass (0 when there is none).
MRESULT callOwnerPrevious(ULONG objectType, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// finishControlWindow for a record with a pfnwp field: the finished
// record, or null when the control was not made.
template <class Data>
Data *finishControl(const ControlKind &kind, HObject *self, NewControl &control) {
  const PFNWP previous = finishControlWindow(kind, self, control);
  if (!control.made()) return nullptr;
  Data *record = reinterpret_cast<Data *>(control.record);
  record->pfnwp = previous;
  return record;
}
