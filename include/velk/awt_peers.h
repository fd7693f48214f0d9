// Records of the control peers whose fields the common component operations
// read: the text field's margins, the choice's collapsed height, the file
// dialog's strings. Each is one zero-filled allocation that begins with the
// ComponentData, stored in the peer's pData and (for kinds with a window) in
// the control's window word 0.
//
// The peers of these kinds own the rest of their behaviour; the fields below
// are the full records as those peers lay them out, so that the common
// operations and the peers agree on one layout. A peer that needs more
// fields adds them at the end.
#pragma once

#include "oryn/os_types.h"
#include "velk/awt_records.h"

extern "C" {

// For the window procedures that free a peer's record at WM_DESTROY: clears
// the pData of the target's peer when it still holds cd. A window is also
// destroyed with its parent, behind its peer's back, and the peer must not
// keep the address of the freed record.
void ForgetPeerRecord(ComponentData *cd);

}  // extern "C"

// objectType OBJTYPE_LIST.
typedef struct ListData {
  ComponentData cd;
  PFNWP pfnwp;          // the list box's own window procedure
  USHORT id;            // window id from the id registry (type OBJTYPE_LIST)
  USHORT lastSelected;  // item most recently reported as newly selected
} ListData;

// objectType OBJTYPE_TEXTFIELD.
typedef struct TextFieldData {
  ComponentData cd;
  PFNWP pfnwp;   // the entry field's own window procedure
  LONG xMargin;  // half the control's width right after creation
  LONG yMargin;  // half its height at the same moment
} TextFieldData;

// objectType OBJTYPE_TEXTAREA.
typedef struct TextAreaData {
  ComponentData cd;
  PFNWP pfnwp;  // the multi-line edit's own window procedure
} TextAreaData;

// objectType OBJTYPE_CHOICE.
typedef struct ChoiceData {
  ComponentData cd;
  USHORT id;          // the combo box's window id (type OBJTYPE_CHOICE)
  PFNWP pfnwp;        // the combo box's own window procedure
  LONG closedHeight;  // height while the list is closed; written by reshape
  BOOL veto;          // the peer itself changes the selection: no callback
} ChoiceData;

// objectType OBJTYPE_FILEDIALOG; hwnd 0, the dialog has no window of its own
// until it is shown. The record owns its three strings (allocated with
// awtAlloc), which dispose frees together with the record.
typedef struct FileDialogData {
  ComponentData cd;
  HWND hwndOwner;   // client window of the parent component
  LONG mode;        // 0 open, anything else save as
  char *title;      // in the window system's code page; "" when none
  char *file;       // initial name or pattern
  char *directory;  // null until setDirectory gives one
  BOOL showing;     // a showing is in progress: a second one does nothing
} FileDialogData;
