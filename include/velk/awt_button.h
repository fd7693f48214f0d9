// The button and checkbox peers: a QN button control behind a Java Button
// (a push button) or Checkbox (a check box, or a radio button when it was
// made in a CheckboxGroup). QN tells the control's owner of a click, so each
// peer subclasses the control and, once per parent window, the parent that
// owns its controls; a press or a toggle becomes the callback "action".
#pragma once

#include <cstddef>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "velk/awt_records.h"
#include "velk/java_records.h"

// objectType OBJTYPE_BUTTON.
typedef struct ButtonData {
  ComponentData cd;
  PFNWP pfnwp;  // the control's own window procedure
  USHORT id;    // window id from the id registry (type OBJTYPE_BUTTON)
  struct ButtonData *next;
} ButtonData;

// objectType OBJTYPE_CHECKBOX.
typedef struct CheckboxData {
  ComponentData cd;
  BOOL radio;   // the Checkbox was in a CheckboxGroup when it was made
  PFNWP pfnwp;  // the control's own window procedure
  USHORT id;    // window id from the id registry (type OBJTYPE_CHECKBOX)
  struct CheckboxData *next;
} CheckboxData;

// java.awt.Button
typedef struct Classjava_awt_Button {
  Classjava_awt_Component component;
  HObject *label;  // java.lang.String or null
} Classjava_awt_Button;

// java.awt.Checkbox
typedef struct Classjava_awt_Checkbox {
  Classjava_awt_Component component;
  HObject *label;  // java.lang.String or null
  intptr_t state;
  HObject *group;  // java.awt.CheckboxGroup or null
} Classjava_awt_Checkbox;

extern "C" {

// Live records, newest first, each guarded by its lock (made at the first
// create, after which the Initialised flag is set).
extern ButtonData *buttonList;
extern HMTX buttonListLock;
extern BOOL buttonInitialised;
extern CheckboxData *checkboxList;
extern HMTX checkboxListLock;
extern BOOL checkboxInitialised;

MRESULT ButtonSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ButtonOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT CheckboxSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT CheckboxOwnerSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // extern "C"

// What the create requests of the two peers share, step by step: the list
// lock (made on the first create), a window id, the zero-filled record in
// the peer's pData, the label, the control in the parent's client window,
// the owner subclassing of that window once per control type, and the
// record's header. finish puts the record in the control's window word,
// subclasses the control and links the record into its list, still under
// the lock, answering false when the window word or the subclass failed
// (the control is then destroyed); without a record or a control the id
// and the record go again and the peer keeps none. Answers the Java
// exception class to raise, or null.
struct ButtonKind {
  ULONG objectType;  // OBJTYPE_BUTTON or OBJTYPE_CHECKBOX
  size_t recordSize;
  HMTX *listLock;
  BOOL *initialised;
  PFNWP ownerProc;
  bool (*finish)(ComponentData *cd, USHORT id);
};
const char *createButtonControl(const ButtonKind &kind, HObject *self, HObject *parent, HObject *label,
                                ULONG style);
// setLabel of both peers: the label (null: empty) as the control's text.
const char *setButtonLabel(HObject *self, HObject *label);
void lockButtonList(HMTX lock);
void unlockButtonList(HMTX lock);

// Takes record out of its kind's list (buttonList or checkboxList) under
// the list's lock.
template <class Data>
void unlinkFromButtonList(Data *&list, HMTX lock, Data *record) {
  lockButtonList(lock);
  for (Data **link = &list; *link != nullptr; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      break;
    }
  }
  unlockButtonList(lock);
}
